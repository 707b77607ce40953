/*
 * Registers the System panel's commands on the router and adds connectivity and power duties to
 * the status loop, all reading through SystemPorts that may be null. A power action first restores
 * the taskbar on the shell loop and waits a bounded time before acting. The duties emit only on
 * change and count what they send for add_debug.
 */
#include "app/system/system_feature.h"

#include <future>

#include "core/events/event_names.h"
#include "core/shell/windows.h"

namespace zivo {
namespace {

// The taskbar is shown again before the machine sleeps or goes down; a loop that does not answer
// in this time must not hold the action back.
constexpr std::chrono::milliseconds kRestoreWait{2000};

}  // namespace

SystemFeature::SystemFeature(AppContext& context, SystemPorts ports, std::function<void()> restore_all, SampleWait wait)
    : context_(context), ports_(ports), restore_all_(std::move(restore_all)), wait_(std::move(wait)) {
  // Task commands: each runs on a blocking worker and waits for the platform there.
  context_.router.add("get_system_telemetry", answer_with([this](const CommandCall&) -> Result<Json> {
                        // The lock is held for the whole reading, so concurrent calls queue up
                        // rather than interleave their samples.
                        std::lock_guard lock(telemetry_mutex_);
                        return to_json(read_system_telemetry(ports_.info, ports_.power, wait_));
                      }));

  context_.router.add("kill_process_by_pid", answer_with([this](const CommandCall& call) -> Result<Json> {
                        // A bad pid argument fails with pid_argument's text before any process is
                        // touched.
                        const Result<std::uint32_t> pid = pid_argument(call.params["pid"]);
                        if (!pid) return fail(pid.error());
                        ProcessControl* processes = ports_.processes;
                        // Without process control, the answer is the not-found text.
                        if (processes == nullptr) return fail(std::string(kProcessNotFoundText));
                        // end_process_refused compares the pid with the app's own pid, so a pid
                        // can be refused before any attempt to end it.
                        if (end_process_refused(pid.value(), processes->own_pid())) {
                          return fail(std::string(kProtectedProcessText));
                        }
                        // Text comes back only for a failed outcome; otherwise the command answers
                        // an empty Json.
                        if (auto failed = end_process_failure_text(processes->end_process(pid.value()))) {
                          return fail(*failed);
                        }
                        return Json();
                      }));

  context_.router.add("get_connectivity_status", answer_with([this](const CommandCall&) -> Result<Json> {
                        return to_json(read_connectivity(ports_.connectivity, ports_.power));
                      }));

  context_.router.add("system_power_action", answer_with([this](const CommandCall& call) -> Result<Json> {
                        const Status done = power_action(call.params["action"].get<std::string>());
                        if (!done) return fail(done.error());
                        return Json();
                      }));

  // Loop commands: starting a settings program returns at once.
  context_.router.add("open_system_settings_uri", answer_with([this](const CommandCall& call) -> Result<Json> {
                        const std::string address = call.params["uri"].get<std::string>();
                        // The address is checked before the controls are consulted, so a rejected
                        // address fails even on a host that has controls.
                        if (!settings_address_allowed(address)) return fail(std::string(kUnsupportedSettingsText));
                        if (ports_.controls == nullptr) return fail(std::string(kNoSettingsAppText));
                        const Status opened = ports_.controls->open_settings(address);
                        if (!opened) return fail(opened.error());
                        return Json();
                      }));

  context_.router.add("open_windows_quick_settings", answer_with([this](const CommandCall&) -> Result<Json> {
                        if (ports_.controls == nullptr) return fail(std::string(kNoQuickSettingsText));
                        const Status opened = ports_.controls->open_quick_settings();
                        if (!opened) return fail(opened.error());
                        return Json();
                      }));

  // The readers capture this, so each duty reads the ports through this feature.
  connectivity_duty_ = std::make_shared<ConnectivityStatusDuty>(
      context_.bus, [this] { return read_connectivity(ports_.connectivity, ports_.power); });
  context_.status_loop.add_duty(connectivity_duty_);
  power_duty_ = std::make_shared<PowerStatusDuty>(context_.bus, [this] { return read_power(ports_.power); });
  context_.status_loop.add_duty(power_duty_);
}

SystemFeature::~SystemFeature() = default;

Status SystemFeature::power_action(const std::string& text) {
  // Whatever the action, even one that is refused: the user must never be left without a taskbar.
  restore_all_on_loop();
  // An unknown action name fails only after the restore has already run.
  const std::optional<PowerAction> action = power_action_named(text);
  if (!action) return fail(unsupported_power_action_text(text));
  if (ports_.controls == nullptr) return fail(power_action_failure_text(*action, kNoPowerControlsText));
  const Status started = ports_.controls->power_action(*action);
  if (!started) return fail(power_action_failure_text(*action, started.error()));
  return ok_status();
}

void SystemFeature::restore_all_on_loop() {
  if (!restore_all_) return;
  // The promise is shared with the posted task, so it stays alive if the wait times out and this
  // function returns first.
  auto done = std::make_shared<std::promise<void>>();
  std::future<void> finished = done->get_future();
  // The task holds its own copy of restore_all_ instead of reading it through this feature.
  context_.shell.post([restore = restore_all_, done] {
    restore();
    done->set_value();
  });
  // On timeout the action goes ahead, and the restore may still be pending on the loop.
  finished.wait_for(kRestoreWait);
}

void SystemFeature::add_debug(Json& snapshot) const {
  Json system = Json::object();
  system["info"] = ports_.info != nullptr;
  // Both duties are created in the constructor, so these pointers are set here.
  system["connectivity_sent"] = connectivity_duty_->sent();
  system["power_toasts"] = power_duty_->sent();
  snapshot["system"] = std::move(system);
}

// Reads on every due pass but emits only when connectivity_changed reports a change against
// memory_; sent_ counts the emissions.
void ConnectivityStatusDuty::run(const StatusLoopView&) {
  const ConnectivityStatus status = read_();
  if (!connectivity_changed(memory_, status)) return;
  bus_.emit_to(kTaskbarLabel, events::kConnectivity, to_json(status));
  ++sent_;
}

void PowerStatusDuty::run(const StatusLoopView&) {
  const PowerStatus status = read_();
  // Same pattern as the connectivity duty, but the event goes to the notch and power_changed
  // decides whether to send.
  if (!power_changed(memory_, status)) return;
  bus_.emit_to(kNotchLabel, events::kPowerToast, to_json(status));
  ++sent_;
}

}  // namespace zivo
