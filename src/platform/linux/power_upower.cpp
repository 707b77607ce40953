// Battery and mains on Linux: UPower's OnBattery and display device on the system bus, else the
// kernel's own power supplies in /sys when UPower does not answer.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/system/proc_files.h"
#include "core/system/system_services.h"
#include "platform/linux/gdbus_calls.h"
#include "platform/linux/system_linux.h"

namespace zivo {
namespace {

// kUpowerName is the destination, the daemon's property interface and the key UPower's silence is
// kept under.
constexpr const char* kUpowerName = "org.freedesktop.UPower";
constexpr const char* kUpowerPath = "/org/freedesktop/UPower";
constexpr const char* kDisplayDevicePath = "/org/freedesktop/UPower/devices/DisplayDevice";
constexpr const char* kDeviceInterface = "org.freedesktop.UPower.Device";

// An empty string when the file is missing or unreadable.
std::string first_line(const std::filesystem::path& file) {
  std::ifstream in(file);
  std::string line;
  std::getline(in, line);
  return line;
}

// The whole file goes to parse_sysfs_number; a file that cannot be opened gives nothing.
std::optional<std::int64_t> number_in(const std::filesystem::path& file) {
  std::ifstream in(file);
  if (!in) return std::nullopt;
  std::ostringstream text;
  text << in.rdbuf();
  return parse_sysfs_number(text.str());
}

// Any non-zero number is true; a missing or unparsable file gives nothing.
std::optional<bool> flag_in(const std::filesystem::path& file) {
  const auto value = number_in(file);
  if (!value) return std::nullopt;
  return *value != 0;
}

class UpowerPowerSource final : public PowerSource {
 public:
  explicit UpowerPowerSource(LinuxPowerOptions options)
      : options_(std::move(options)), bus_(options_.bus_address, gdbus::system_bus_address, kSystemBusCallTimeoutMs) {}

  // The sysfs supplies are used whenever UPower gives nothing: while it is silent, with no bus, on
  // a failed call or when OnBattery is not a boolean.
  PowerStatus power_status() override {
    if (auto status = from_upower()) return *status;
    return from_supplies();
  }

 private:
  // The display device is asked only after the daemon answered; both calls share one error, so a
  // time-out in either one marks UPower silent for kSilentServicePauseMs.
  std::optional<PowerStatus> from_upower() {
    if (silent_.silent(kUpowerName)) return std::nullopt;
    const gdbus::Connection connection = bus_.get();
    if (!connection) return std::nullopt;
    gdbus::ErrorPtr error;
    const gdbus::VariantPtr daemon =
        gdbus::get_all(connection.get(), kUpowerName, kUpowerPath, kUpowerName, kSystemBusCallTimeoutMs, &error);
    const gdbus::VariantPtr display = daemon ? gdbus::get_all(connection.get(), kUpowerName, kDisplayDevicePath,
                                                              kDeviceInterface, kSystemBusCallTimeoutMs, &error)
                                             : nullptr;
    if (!daemon || !display) {
      if (error && gdbus::timed_out(error.get())) silent_.mark(kUpowerName);
      return std::nullopt;
    }
    const gdbus::VariantPtr on_battery = gdbus::lookup(daemon.get(), "OnBattery");
    const gdbus::VariantPtr type = gdbus::lookup(display.get(), "Type");
    const gdbus::VariantPtr present = gdbus::lookup(display.get(), "IsPresent");
    const gdbus::VariantPtr percentage = gdbus::lookup(display.get(), "Percentage");
    const auto is = [](const gdbus::VariantPtr& value, const GVariantType* kind) {
      return value && g_variant_is_of_type(value.get(), kind);
    };
    if (!is(on_battery, G_VARIANT_TYPE_BOOLEAN)) return std::nullopt;
    // A missing or mistyped Type reads as 0, IsPresent as false and Percentage as 100.
    return power_status_from_upower(g_variant_get_boolean(on_battery.get()),
                                    is(type, G_VARIANT_TYPE_UINT32) ? g_variant_get_uint32(type.get()) : 0,
                                    is(present, G_VARIANT_TYPE_BOOLEAN) && g_variant_get_boolean(present.get()),
                                    is(percentage, G_VARIANT_TYPE_DOUBLE) ? g_variant_get_double(percentage.get()) : 100);
  }

  PowerStatus from_supplies() const {
    // By name, so the first battery is BAT0 whatever order the folder lists them in.
    std::vector<std::filesystem::path> folders;
    std::error_code error;
    // An error opening or stepping through the folder ends the listing, so the supplies seen may
    // be empty; each file is then read on its own, and a missing one gives an empty or absent
    // fact.
    for (std::filesystem::directory_iterator it(options_.supplies_folder, error), end; !error && it != end;
         it.increment(error)) {
      folders.push_back(it->path());
    }
    std::sort(folders.begin(), folders.end());
    std::vector<PowerSupplyFacts> supplies;
    for (const auto& folder : folders) {
      PowerSupplyFacts facts;
      facts.type = first_line(folder / "type");
      facts.scope = first_line(folder / "scope");
      facts.status = first_line(folder / "status");
      facts.online = flag_in(folder / "online");
      facts.present = flag_in(folder / "present");
      facts.capacity = number_in(folder / "capacity");
      supplies.push_back(std::move(facts));
    }
    return power_status_from_supplies(supplies);
  }

  LinuxPowerOptions options_;
  gdbus::BusConnection bus_;
  // How long UPower is skipped after a time-out.
  gdbus::SilentPeers silent_{std::chrono::milliseconds(kSilentServicePauseMs)};
};

}  // namespace

std::unique_ptr<PowerSource> make_linux_power_source(LinuxPowerOptions options) {
  return std::make_unique<UpowerPowerSource>(std::move(options));
}

}  // namespace zivo
