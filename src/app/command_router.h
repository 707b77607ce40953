#pragma once
// Runs a page's command where the command table says: "loop" commands on the event-loop thread,
// "task" commands on the worker pool. Arguments are checked before any handler runs.
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "app/task_pool.h"
#include "core/commands/command_table.h"
#include "ports/page_bridge.h"
#include "ports/shell.h"

namespace zivo {

struct CommandCall {
  std::string caller;  // label of the calling window
  Json params;         // checked arguments, keyed by the native parameter names
  std::optional<CallOrder> order;  // where the call stands in its page's sending order, if known
};

// Calls `reply` exactly once, from any thread, possibly after returning.
using CommandHandler = std::function<void(const CommandCall&, Reply)>;

// For handlers that answer at once.
CommandHandler answer_with(std::function<Result<Json>(const CommandCall&)> handler);

class CommandRouter {
 public:
  CommandRouter(Shell& shell, TaskPool& pool) : shell_(shell), pool_(pool) {}

  // Start-up only; later calls are not synchronised with `call`.
  void add(std::string_view name, CommandHandler handler);
  bool has_handler(std::string_view name) const;

  void call(std::string_view caller, std::string_view cmd, const Json& args, const std::optional<CallOrder>& order,
            Reply reply) const;

 private:
  Shell& shell_;
  TaskPool& pool_;
  std::map<std::string, CommandHandler, std::less<>> handlers_;
};

}  // namespace zivo
