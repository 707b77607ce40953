/*
 * Dispatches page commands. A call is checked against the command table, matched to a registered
 * handler and then queued on the event loop or the task pool, so call itself never runs a handler.
 * Every failure before queueing answers the reply at once.
 */
#include "app/command_router.h"

#include <atomic>
#include <exception>
#include <memory>

#include "app/commands/pending_commands.h"

namespace zivo {
namespace {

// A handler that throws still answers its caller, with the command named in the text.
void run_guarded(const CommandHandler& handler, const CommandCall& call, const std::string& name,
                 const Reply& reply) {
  // Shared flag so the first reply wins: a handler that replied and then threw does not answer
  // twice.
  auto answered = std::make_shared<std::atomic<bool>>(false);
  Reply once = [answered, reply](Result<Json> result) {
    if (!answered->exchange(true)) reply(std::move(result));
  };
  try {
    handler(call, once);
  } catch (const std::exception& error) {
    once(fail(name + " failed: " + error.what()));
  } catch (...) {
    once(fail(name + " failed"));
  }
}

}  // namespace

CommandHandler answer_with(std::function<Result<Json>(const CommandCall&)> handler) {
  return [handler = std::move(handler)](const CommandCall& call, Reply reply) { reply(handler(call)); };
}

void CommandRouter::add(std::string_view name, CommandHandler handler) {
  handlers_[std::string(name)] = std::move(handler);
}

bool CommandRouter::has_handler(std::string_view name) const { return handlers_.contains(name); }

void CommandRouter::call(std::string_view caller, std::string_view cmd, const Json& args,
                         const std::optional<CallOrder>& order, Reply reply) const {
  const CommandSpec* command = find_command(cmd);
  // Order of checks: unknown name, bad arguments, then no handler, which gives the not-available
  // text.
  if (command == nullptr) return reply(fail(unknown_command_text(cmd)));
  auto params = check_command_args(*command, args);
  if (!params) return reply(fail(params.error()));
  const auto found = handlers_.find(cmd);
  if (found == handlers_.end()) return reply(fail(not_available_text(cmd)));

  // The handler is copied into the job, so a later add for the same name does not change a command
  // already queued.
  auto job = [handler = found->second, call = CommandCall{std::string(caller), std::move(params).value(), order},
              name = std::string(cmd), reply = std::move(reply)] { run_guarded(handler, call, name, reply); };
  if (command->runs == RunsOn::Loop) {
    shell_.post(std::move(job));
  } else {
    pool_.submit(std::move(job));
  }
}

}  // namespace zivo
