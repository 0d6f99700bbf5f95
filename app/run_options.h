// lumafix's own options, taken from its arguments before the rest is the
// command text of settings: --engine ENGINE, which names the Quake 2
// engine where nothing beside baseq2 tells it, and --undo, which puts the
// game back as it was before lumafix.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "settings/quake2_engine.h"

namespace lumafix {

struct RunOptions {
  // --engine and the word of an engine of the table; nothing when not
  // given.
  std::optional<Quake2Engine> engine;
  // --undo.
  bool undo = false;
  // The arguments that are not options, in their order.
  std::vector<std::string> rest;
};

// The options among `arguments`, or the refusal's line for a bad one
// ("--engine takes original, yamagi or q2pro", "--undo takes no
// settings").
struct ParsedOptions {
  RunOptions options;
  std::optional<std::string> refusal;
};
ParsedOptions ParseRunOptions(const std::vector<std::string>& arguments);

}  // namespace lumafix
