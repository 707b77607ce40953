// The three notification commands through the application, and desktop notifications reaching the
// same store and events through the watcher.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <future>
#include <random>

#include "app_platform_fakes.h"
#include "app/app.h"
#include "app/notifications/notification_watcher.h"

namespace zivo {
namespace {

// Decodes every delivered message as JSON and keeps, in delivery order, only events whose name
// contains win-notif, so other app events don't disturb the counts.
std::vector<std::pair<std::string, Json>> events_of(const test::RecordingShell& shell) {
  std::vector<std::pair<std::string, Json>> out;
  for (const auto& d : shell.deliveries()) {
    const Json message = Json::parse(d.message);
    if (message.at("event").get<std::string>().find("win-notif") != std::string::npos) {
      out.emplace_back(message.at("event").get<std::string>(), message.at("payload"));
    }
  }
  return out;
}

// Each test gets a fresh App that writes under its own temp folder, named with a random number so
// that runs don't share files.
class NotificationCommands : public ::testing::Test {
 protected:
  NotificationCommands()
      : folder_(std::filesystem::temp_directory_path() / ("zivo-notif-cmd-" + std::to_string(std::random_device()()))),
        app_(shell_, {launcher_, memory_, startup_entry_}, app_paths(folder_), default_state()) {}
  // Removes the temp folder and everything the App wrote into it.
  ~NotificationCommands() override { std::filesystem::remove_all(folder_); }

  // Sends the command from the main window with empty arguments and runs the shell's posted tasks
  // every 2 ms until the reply is set. This lets replies that depend on posted work complete on
  // this thread. The promise is shared so that the callback can hold it.
  Result<Json> call(std::string_view cmd) {
    auto promise = std::make_shared<std::promise<Result<Json>>>();
    auto answer = promise->get_future();
    app_.on_call("main", cmd, Json::object(), std::nullopt, [promise](Result<Json> result) { promise->set_value(std::move(result)); });
    while (answer.wait_for(std::chrono::milliseconds(2)) != std::future_status::ready) shell_.run_posted();
    return answer.get();
  }

  std::filesystem::path folder_;
  test::WindowShell shell_;
  test::RecordingLauncher launcher_;
  test::CountingMemory memory_;
  test::MemoryStartupEntry startup_entry_;
  // Declared last because members are built in declaration order, and the App is constructed from
  // the folder and the fakes above.
  App app_;
};

TEST_F(NotificationCommands, DemoIsStoredOnceAnnouncedAndClearedWithoutAnEvent) {
  EXPECT_EQ(call("get_notifications").value(), Json::array());

  const auto demo = call("trigger_demo_notification");
  ASSERT_TRUE(demo) << demo.error();
  EXPECT_EQ(demo.value().at("app_name"), "Zivo");
  EXPECT_EQ(demo.value().at("title"), "Notification Redirect Active");
  // The demo's id is its timestamp negated.
  EXPECT_EQ(demo.value().at("id").get<std::int64_t>(), -demo.value().at("timestamp").get<std::int64_t>());
  auto events = events_of(shell_);
  // Triggering announces twice: the notification itself, then the whole list that now holds it.
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0], (std::pair<std::string, Json>{"zivo://win-notif", demo.value()}));
  EXPECT_EQ(events[1], (std::pair<std::string, Json>{"zivo://win-notif-list", Json::array({demo.value()})}));
  EXPECT_EQ(call("get_notifications").value(), Json::array({demo.value()}));

  // Clearing empties the store, and the event count stays at the two from the demo.
  ASSERT_TRUE(call("clear_notifications"));
  EXPECT_EQ(call("get_notifications").value(), Json::array());
  EXPECT_EQ(events_of(shell_).size(), 2u) << "clearing emits nothing";
}

// A desktop source the test feeds by hand.
class HandDesktop : public DesktopNotifications {
 public:
  // Counts starts and keeps the listener, so the test can call it directly in place of the
  // source's own thread.
  void start(Listener listener) override {
    ++starts;
    this->listener = std::move(listener);
    running_ = true;
  }
  bool running() const override { return running_; }
  void stop() override { running_ = false; }
  Listener listener;
  bool running_ = false;
  int starts = 0;
};

TEST(DesktopNotificationsThroughTheWatcher, QueuedOnTheSourcesThreadAnnouncedOnTheNextTick) {
  test::RecordingShell shell;
  EventBus bus(shell);
  AppState state{default_state()};
  NotificationStore store;
  HandDesktop desktop;
  // The clock always returns 50 for timestamps, and the first tick starts the desktop source.
  NotificationWatcher watcher(state, bus, store, {nullptr, nullptr, &desktop}, [] { return std::uint64_t{50}; });
  watcher.tick();
  ASSERT_EQ(desktop.starts, 1);

  // Markup is stripped from the first body, and the all-empty notification gets the default title.
  desktop.listener({"Evolution", "Lunch", "at <b>one</b>"});
  desktop.listener({"", "", ""});
  EXPECT_TRUE(events_of(shell).empty()) << "nothing leaves from the source's thread";
  watcher.tick();
  const auto events = events_of(shell);
  // Each notification is followed by a list event, so events[2] is the second notification and
  // events[3] is a list of both.
  ASSERT_EQ(events.size(), 4u);
  EXPECT_EQ(events[0].second.at("app_name"), "Evolution");
  EXPECT_EQ(events[0].second.at("body"), "at one");
  EXPECT_EQ(events[2].second.at("title"), "New Notification");
  EXPECT_EQ(events[3].second.size(), 2u);
  EXPECT_NE(events[0].second.at("id"), events[2].second.at("id"));

  // Capture off drops them; a source that gave up is started again a few seconds later.
  state.capture_windows_notifs = false;
  // With capture off, this notification is dropped; marking the source stopped makes the watcher
  // start it again within kDesktopRetryTicks ticks.
  desktop.listener({"x", "y", "z"});
  desktop.running_ = false;
  for (std::uint64_t i = 0; i < kDesktopRetryTicks; ++i) watcher.tick();
  EXPECT_EQ(events_of(shell).size(), 4u);
  EXPECT_EQ(desktop.starts, 2);

  // A flood keeps the newest.
  state.capture_windows_notifs = true;
  // A hundred queued in one tick leave the store at its cap, with the last one queued at the
  // front.
  for (int i = 0; i < 100; ++i) desktop.listener({"app", "n" + std::to_string(i), ""});
  watcher.tick();
  EXPECT_EQ(store.list().size(), kNotificationStoreCap);
  EXPECT_EQ(store.list().front().title, "n99");
}

}  // namespace
}  // namespace zivo
