// The command router: a handler that throws still answers its caller exactly once, and calls from
// many threads at once each get their own answer exactly once, on either side of the loop.
#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "app/command_router.h"
#include "../support/recording_shell.h"

namespace zivo {
namespace {

using test::RecordingShell;

// Every answer a call got, in order.
class Answers {
 public:
  Reply reply_for(const std::string& key) {
    return [this, key](Result<Json> result) {
      const std::lock_guard lock(mutex_);
      answers_[key].push_back(result.ok() ? "ok " + result.value().dump() : "error " + result.error());
    };
  }
  std::map<std::string, std::vector<std::string>> all() const {
    const std::lock_guard lock(mutex_);
    return answers_;
  }

 private:
  mutable std::mutex mutex_;
  std::map<std::string, std::vector<std::string>> answers_;
};

// Threads a handler leaves behind, held until the call has been answered.
struct Late {
  std::shared_future<void> released;
  std::vector<std::thread> threads;
};

struct ThrowingCase {
  const char* what;
  // Called with the reply; may answer, throw, or both.
  std::function<void(Reply, Late&)> handler;
  std::string answer;  // the one answer the caller must get, without the command's name
};

TEST(CommandRouter, AHandlerThatThrowsAnswersWithTheCommandNamedExactlyOnce) {
  const std::vector<ThrowingCase> cases = {
      {"throws an exception", [](Reply, auto&) { throw std::runtime_error("disk on fire"); },
       "error {cmd} failed: disk on fire"},
      {"throws something else", [](Reply, auto&) { throw 42; }, "error {cmd} failed"},
      {"answers, then throws",
       [](Reply reply, auto&) {
         reply(Json(true));
         throw std::runtime_error("too late");
       },
       "ok true"},
      {"throws, then answers late from another thread",
       [](Reply reply, Late& late) {
         late.threads.emplace_back([reply, released = late.released] {
           released.wait();
           reply(Json(true));
         });
         throw std::runtime_error("gave up");
       },
       "error {cmd} failed: gave up"},
  };
  // One command that runs on the loop and one that runs on the pool.
  for (const char* cmd : {"get_eco_sleep", "get_launch_at_startup"}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(cmd) + ": " + c.what);
      RecordingShell shell;
      Answers answers;
      std::promise<void> release;
      Late late{release.get_future().share(), {}};
      {
        TaskPool pool(2);
        CommandRouter router(shell, pool);
        router.add(cmd, [&](const CommandCall&, Reply reply) { c.handler(std::move(reply), late); });
        router.call("main", cmd, Json(), std::nullopt, answers.reply_for("call"));
        shell.run_posted();
      }  // the pool drains here
      release.set_value();
      for (auto& thread : late.threads) thread.join();
      shell.run_posted();

      std::string expected = c.answer;
      if (const auto at = expected.find("{cmd}"); at != std::string::npos) expected.replace(at, 5, cmd);
      EXPECT_EQ(answers.all()["call"], std::vector<std::string>{expected});
    }
  }
}

TEST(CommandRouter, CallsFromManyThreadsEachGetTheirOwnAnswerExactlyOnce) {
  constexpr int kCallers = 4;
  constexpr int kCallsEach = 150;
  RecordingShell shell;
  Answers answers;
  std::atomic<int> answered{0};
  {
    TaskPool repliers(2);  // where handlers that wait on the platform answer from
    TaskPool pool(4);
    CommandRouter router(shell, pool);
    // A loop command that answers at once, and a task command that answers from another thread
    // every other time, as the handlers that wait on the platform do.
    router.add("open_external_url", [&](const CommandCall& call, Reply reply) {
      reply(call.params.at("url"));
      ++answered;
    });
    router.add("copy_clipboard_text", [&](const CommandCall& call, Reply reply) {
      const Json text = call.params.at("text");
      if (text.get<std::string>().back() % 2 == 0) {
        reply(text);
        ++answered;
        return;
      }
      repliers.submit([reply, text, &answered] {
        reply(text);
        ++answered;
      });
    });

    std::vector<std::thread> callers;
    for (int t = 0; t < kCallers; ++t) {
      callers.emplace_back([&, t] {
        for (int i = 0; i < kCallsEach; ++i) {
          const std::string key = std::to_string(t) + "-" + std::to_string(i);
          if (i % 2 == 0) {
            router.call("main", "open_external_url", Json{{"url", key}}, std::nullopt, answers.reply_for(key));
          } else {
            router.call("taskbar", "copy_clipboard_text", Json{{"text", key}}, std::nullopt, answers.reply_for(key));
          }
        }
      });
    }
    // The test is the event loop meanwhile.
    while (answered < kCallers * kCallsEach) {
      if (shell.run_posted() == 0) std::this_thread::yield();
    }
    for (auto& caller : callers) caller.join();
  }
  shell.run_posted();

  const auto all = answers.all();
  ASSERT_EQ(all.size(), static_cast<std::size_t>(kCallers * kCallsEach));
  for (const auto& [key, got] : all) {
    EXPECT_EQ(got, std::vector<std::string>{"ok \"" + key + "\""}) << key;
  }
}

}  // namespace
}  // namespace zivo
