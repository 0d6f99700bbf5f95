#include "app/run_options.h"

namespace lumafix {

ParsedOptions ParseRunOptions(const std::vector<std::string>& arguments) {
  ParsedOptions parsed;
  RunOptions& options = parsed.options;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    if (argument == "--undo") {
      options.undo = true;
    } else if (argument == "--engine" || argument.starts_with("--engine=")) {
      std::string word;
      if (argument == "--engine") {
        if (i + 1 < arguments.size()) word = arguments[++i];
      } else {
        word = argument.substr(9);
      }
      options.engine = EngineOfOption(word);
      if (!options.engine) {
        parsed.refusal = "--engine takes " + EngineOptionWords();
        return parsed;
      }
    } else {
      options.rest.push_back(argument);
    }
  }
  // What --undo puts back follows from the folder; settings given with it
  // would be taken for a run.
  if (options.undo && !options.rest.empty()) {
    parsed.refusal = "--undo takes no settings: run lumafix --undo alone";
  }
  return parsed;
}

}  // namespace lumafix
