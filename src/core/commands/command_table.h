#pragma once
// The whole command vocabulary between the pages and the native half: names, argument keys as the
// pages send them, argument JSON types, result kinds and where each command runs.
#include <span>
#include <string>
#include <string_view>

#include "core/common/json.h"
#include "core/common/result.h"

namespace zivo {

enum class ArgType {
  Boolean,
  Number,   // any JSON number
  Integer,  // a JSON integer (no fraction)
  Text,
  TextList,
  Object,  // a record; its own reader checks the fields
};

struct ArgSpec {
  std::string_view key;    // page side, lower camel case
  std::string_view param;  // native side, snake case
  ArgType type;
  bool nullable = false;  // "X or null": may also be null or left out
};

enum class RunsOn { Loop, Task };

enum class ResultKind { Nothing, Boolean, Integer, Text, Record, List, Map, NoReturn };

struct CommandSpec {
  std::string_view name;
  std::span<const ArgSpec> args;
  ResultKind result;
  RunsOn runs;
};

std::span<const CommandSpec> all_commands();
const CommandSpec* find_command(std::string_view name);

// Text for a name that is not in the table.
std::string unknown_command_text(std::string_view name);

// Checks `args` (a JSON object, or null/absent for none) against the command's keys and returns
// an object keyed by the native parameter names. Extra keys are ignored. Missing keys and wrong
// JSON types are refused with a text naming the command and the key.
Result<Json> check_command_args(const CommandSpec& command, const Json& args);

}  // namespace zivo
