#pragma once
// The System panel: get_system_telemetry and kill_process_by_pid, get_connectivity_status,
// system_power_action, open_system_settings_uri and open_windows_quick_settings, and the status
// poll loop's connectivity duty ("zivo://connectivity" to the taskbar) and power duty
// ("zivo://power-toast" to the notch).
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

#include "app/feature.h"
#include "app/system/system_readings.h"
#include "core/system/connectivity.h"
#include "ports/system.h"

namespace zivo {

class ConnectivityStatusDuty;
class PowerStatusDuty;

class SystemFeature : public Feature {
 public:
  // `restore_all` shows the native taskbar and restores the work area; it runs on the event loop
  // before every power action. Null ports: this host lacks them and the commands answer their
  // degraded records or failure texts.
  SystemFeature(AppContext& context, SystemPorts ports, std::function<void()> restore_all,
                SampleWait wait = sleep_for_sample);
  ~SystemFeature() override;

  void add_debug(Json& snapshot) const override;

 private:
  Status power_action(const std::string& text);
  void restore_all_on_loop();

  AppContext& context_;
  SystemPorts ports_;
  std::function<void()> restore_all_;
  SampleWait wait_;
  // One telemetry reading at a time: its two processor samples are 80 ms apart.
  std::mutex telemetry_mutex_;
  std::shared_ptr<ConnectivityStatusDuty> connectivity_duty_;
  std::shared_ptr<PowerStatusDuty> power_duty_;
};

// "zivo://connectivity" to the taskbar while it shows, when what it shows changed.
class ConnectivityStatusDuty : public StatusDuty {
 public:
  using Read = std::function<ConnectivityStatus()>;
  ConnectivityStatusDuty(EventBus& bus, Read read) : bus_(bus), read_(std::move(read)) {}
  bool due(const StatusLoopView& view) const override { return connectivity_duty_due(view); }
  void run(const StatusLoopView& view) override;
  int sent() const { return sent_; }

 private:
  EventBus& bus_;
  Read read_;
  ConnectivityDutyMemory memory_;
  std::atomic<int> sent_{0};
};

// "zivo://power-toast" to the notch when the charger is plugged in or out.
class PowerStatusDuty : public StatusDuty {
 public:
  using Read = std::function<PowerStatus()>;
  PowerStatusDuty(EventBus& bus, Read read) : bus_(bus), read_(std::move(read)) {}
  bool due(const StatusLoopView& view) const override { return power_duty_due(memory_, view); }
  void run(const StatusLoopView& view) override;
  int sent() const { return sent_; }

 private:
  EventBus& bus_;
  Read read_;
  PowerDutyMemory memory_;
  std::atomic<int> sent_{0};
};

}  // namespace zivo
