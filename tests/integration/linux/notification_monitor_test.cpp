// The desktop notification source on the test session bus, where dbusmock's notification daemon
// answers notify-send (scripts/test-peers.sh): Zivo monitors the Notify calls without taking part.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <mutex>
#include <string>
#include <vector>

#include "../../support/child_process.h"
#include "../../support/test_peers.h"
#include "ports/notification_sources.h"

namespace zivo {
namespace {

using test::ChildProcess;
using test::wait_until;

// Collects the notices the monitor delivers; the listener may run on another thread than the test,
// so every access goes through the mutex.
class Received {
 public:
  void add(const DesktopNotice& notice) {
    std::lock_guard lock(mutex_);
    notices_.push_back(notice);
  }
  // Returns a copy taken under the lock, so callers can iterate it while new notices keep
  // arriving.
  std::vector<DesktopNotice> all() const {
    std::lock_guard lock(mutex_);
    return notices_;
  }
  // Scans the snapshot from all(), so a notice added during the scan is seen only by the next
  // call.
  bool has_summary(const std::string& summary) const {
    for (const auto& n : all()) {
      if (n.summary == summary) return true;
    }
    return false;
  }

 private:
  // Mutable so that the const readers all() and has_summary() can lock it.
  mutable std::mutex mutex_;
  std::vector<DesktopNotice> notices_;
};

// Sends and waits for the daemon's answer, so the call has passed the bus when this returns.
void notify(const std::vector<std::string>& args) {
  // Builds the command line with notify-send first and the arguments unchanged after it: {"-a",
  // "probe", "ready?"} becomes notify-send -a probe ready?.
  std::vector<std::string> argv = {"notify-send"};
  argv.insert(argv.end(), args.begin(), args.end());
  ChildProcess sender(argv);
  ASSERT_TRUE(sender.started());
  // A nonzero exit or no exit within ten seconds fails the test but lets it continue.
  EXPECT_EQ(sender.wait_exit(std::chrono::seconds(10)), 0);
}

// The monitor becomes one asynchronously: send until a notice comes through.
void wait_until_listening(DesktopNotifications& source, const Received& received) {
  // Each poll that has not yet seen a probe sends one more "ready?" notice; once more than 50 are
  // sent the lambda returns true to end the wait, and the assert below then tells success from
  // giving up.
  int sent = 0;
  ASSERT_TRUE(wait_until([&] {
    if (received.has_summary("ready?")) return true;
    // A monitor that stopped on its own would never see a probe, so this reports it on the first
    // poll rather than after every attempt.
    EXPECT_TRUE(source.running());
    notify({"-a", "probe", "ready?"});
    return ++sent > 50;
  }));
  ASSERT_TRUE(received.has_summary("ready?"));
}

class DesktopNotificationMonitor : public ::testing::Test {
 protected:
  // Without the test peers the test is skipped; a missing notify-send fails the test in CI and
  // skips it elsewhere.
  void SetUp() override {
    ZIVO_REQUIRE_TEST_PEERS();
    if (!test::program_on_path("notify-send")) {
      if (test::running_in_ci()) FAIL() << "notify-send missing (libnotify-bin)";
      GTEST_SKIP() << "notify-send missing (libnotify-bin)";
    }
    source_ = make_system_desktop_notifications();
    ASSERT_NE(source_, nullptr);
  }

  std::unique_ptr<DesktopNotifications> source_;
  Received received_;
};

TEST_F(DesktopNotificationMonitor, SeesEachNotifyCallWithAppSummaryAndBody) {
  // The listener only appends to received_; the checks read it later through its locked accessors.
  source_->start([this](const DesktopNotice& n) { received_.add(n); });
  wait_until_listening(*source_, received_);

  // The body carries markup and an entity, and the checks below expect it back byte for byte,
  // neither rendered nor unescaped.
  notify({"-a", "Evolution", "New mail from Ana", "<b>Lunch</b> at 1? &amp; <a href=\"https://x\">see</a>"});
  notify({"Plain title"});
  // Waiting for the second notice is enough because the index checks below also expect the notices
  // in the order they were sent.
  ASSERT_TRUE(wait_until([&] { return received_.has_summary("Plain title"); }));

  // Several probe notices may have arrived while waiting for the monitor to listen, so they are
  // dropped by summary before counting.
  const auto all = received_.all();
  std::vector<DesktopNotice> ours;
  for (const auto& n : all) {
    if (n.summary != "ready?") ours.push_back(n);
  }
  // Exactly two means that no call was missed and none was reported twice.
  ASSERT_EQ(ours.size(), 2u) << "each call once";
  EXPECT_EQ(ours[0].app_name, "Evolution");
  EXPECT_EQ(ours[0].summary, "New mail from Ana");
  EXPECT_EQ(ours[0].body, "<b>Lunch</b> at 1? &amp; <a href=\"https://x\">see</a>");
  EXPECT_EQ(ours[1].summary, "Plain title");
  // When notify-send is given only a summary, the body arrives as the empty string.
  EXPECT_EQ(ours[1].body, "");
  EXPECT_TRUE(source_->running());

  // After stop the listener is never called, and a new start listens again.
  source_->stop();
  EXPECT_FALSE(source_->running());
  // notify returns only after the daemon answered, so an unchanged size right after it shows that
  // the stopped monitor passed nothing on.
  const auto count = received_.all().size();
  notify({"while stopped"});
  EXPECT_EQ(received_.all().size(), count);
  source_->start([this](const DesktopNotice& n) { received_.add(n); });
  notify({"-a", "probe", "ready?"});
  // Any notice beyond count shows that the restarted monitor listens again.
  ASSERT_TRUE(wait_until([&] { return received_.all().size() > count; }));
  // The notice sent while stopped must not turn up late after the restart either.
  EXPECT_FALSE(received_.has_summary("while stopped"));
  source_->stop();
}

TEST_F(DesktopNotificationMonitor, GivesUpWithoutABusAndCanBeStartedAgain) {
  // Kept so that the real address can be restored before the second start.
  const std::string real = getenv("DBUS_SESSION_BUS_ADDRESS");
  // No socket exists at this path, so the monitor cannot connect.
  setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/zivo-bus", 1);
  source_->start([this](const DesktopNotice& n) { received_.add(n); });
  // Without a bus, the monitor must leave the running state by itself within five seconds.
  ASSERT_TRUE(wait_until([&] { return !source_->running(); }, std::chrono::seconds(5)));

  setenv("DBUS_SESSION_BUS_ADDRESS", real.c_str(), 1);
  // Starting again with the real address shows that the failed start left nothing behind that
  // blocks a new one.
  source_->start([this](const DesktopNotice& n) { received_.add(n); });
  wait_until_listening(*source_, received_);
  source_->stop();
  source_->stop();  // idempotent
}

}  // namespace
}  // namespace zivo
