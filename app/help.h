// What lumafix says for --help and --version, before it looks at the
// directory or touches any file.
#pragma once

#include <string>
#include <vector>

namespace lumafix {

// True when the command line is exactly --help, -h (or /? on Windows) or
// --version; the usage text or the version line has then been printed.
// Every other command line keeps its meaning (an INI file name, [...],
// #...).
bool AnswerHelpOrVersion(const std::vector<std::string>& arguments);

}  // namespace lumafix
