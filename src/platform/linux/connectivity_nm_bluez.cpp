// Wi-Fi from NetworkManager and Bluetooth from BlueZ, both on the system bus. A service that is
// missing reads as "no interface" or "no radio"; one that lets a call time out is left alone for a
// while so the status poll loop is not held up by it again and again.
#include "core/system/system_services.h"
#include "platform/linux/gdbus_calls.h"
#include "platform/linux/system_linux.h"

namespace zivo {
namespace {

constexpr const char* kNetworkManagerName = "org.freedesktop.NetworkManager";
constexpr const char* kNetworkManagerPath = "/org/freedesktop/NetworkManager";
constexpr const char* kDeviceInterface = "org.freedesktop.NetworkManager.Device";
constexpr const char* kWirelessInterface = "org.freedesktop.NetworkManager.Device.Wireless";
constexpr const char* kAccessPointInterface = "org.freedesktop.NetworkManager.AccessPoint";
constexpr guint32 kWifiDeviceType = 2;     // NM_DEVICE_TYPE_WIFI
constexpr guint32 kActivatedState = 100;   // NM_DEVICE_STATE_ACTIVATED

constexpr const char* kBluezName = "org.bluez";
constexpr const char* kObjectManagerInterface = "org.freedesktop.DBus.ObjectManager";
constexpr const char* kAdapterInterface = "org.bluez.Adapter1";
constexpr const char* kBluetoothDeviceInterface = "org.bluez.Device1";

using gdbus::VariantPtr;

// Returns nullopt for a missing key or a non-uint32 value. Comparing nullopt with a constant is
// unequal, so such a device is skipped.
std::optional<guint32> uint_of(GVariant* dictionary, const char* key) {
  const VariantPtr value = gdbus::lookup(dictionary, key);
  if (!value || !g_variant_is_of_type(value.get(), G_VARIANT_TYPE_UINT32)) return std::nullopt;
  return g_variant_get_uint32(value.get());
}

// A missing or non-boolean value reads as false.
bool flag_of(GVariant* dictionary, const char* key) {
  const VariantPtr value = gdbus::lookup(dictionary, key);
  return value && g_variant_is_of_type(value.get(), G_VARIANT_TYPE_BOOLEAN) && g_variant_get_boolean(value.get());
}

// Every D-Bus call goes through call or get_all, so a timeout from either silences that service
// for kSilentServicePauseMs.
class NmBluezConnectivity final : public ConnectivitySource {
 public:
  // The bus is built from the given address, gdbus::system_bus_address and the system bus call
  // timeout.
  explicit NmBluezConnectivity(std::string bus_address)
      : bus_(std::move(bus_address), gdbus::system_bus_address, kSystemBusCallTimeoutMs) {}

  // has_interface is set by any Wi-Fi device. connection comes from the first activated Wi-Fi
  // device whose access point reads. The loop stops there, so later devices are not queried.
  WifiFacts wifi() override {
    WifiFacts facts;
    const gdbus::Connection connection = reachable(kNetworkManagerName);
    if (!connection) return facts;
    gdbus::CallResult devices = call(connection, kNetworkManagerName, kNetworkManagerPath, kNetworkManagerName,
                                     "GetDevices", nullptr, G_VARIANT_TYPE("(ao)"));
    if (!devices.reply) return facts;
    GVariantIter* paths = nullptr;
    g_variant_get(devices.reply.get(), "(ao)", &paths);
    const gchar* path = nullptr;
    while (g_variant_iter_next(paths, "&o", &path)) {
      const VariantPtr device = get_all(connection, kNetworkManagerName, path, kDeviceInterface);
      // get_all returns null once the service is silenced, so a timeout mid-loop skips every
      // remaining device.
      if (!device || uint_of(device.get(), "DeviceType") != kWifiDeviceType) continue;
      facts.has_interface = true;
      if (uint_of(device.get(), "State") != kActivatedState) continue;
      if (auto link = connection_of(connection, path)) {
        facts.connection = std::move(link);
        break;
      }
    }
    g_variant_iter_free(paths);
    return facts;
  }

  // has_radio is set by any object with an Adapter1 interface. Each Device1 with Connected true
  // adds a name, Alias first and then Name. A device with neither adds an empty name.
  BluetoothFacts bluetooth() override {
    BluetoothFacts facts;
    const gdbus::Connection connection = reachable(kBluezName);
    if (!connection) return facts;
    gdbus::CallResult objects = call(connection, kBluezName, "/", kObjectManagerInterface, "GetManagedObjects", nullptr,
                                     G_VARIANT_TYPE("(a{oa{sa{sv}}})"));
    if (!objects.reply) return facts;
    GVariantIter* entries = nullptr;
    g_variant_get(objects.reply.get(), "(a{oa{sa{sv}}})", &entries);
    const gchar* path = nullptr;
    GVariant* interfaces = nullptr;
    while (g_variant_iter_next(entries, "{&o@a{sa{sv}}}", &path, &interfaces)) {
      // Takes over the reference that g_variant_iter_next returned, so each interfaces dictionary
      // is released at the end of its turn.
      const VariantPtr owned(interfaces);
      if (VariantPtr adapter{g_variant_lookup_value(interfaces, kAdapterInterface, G_VARIANT_TYPE_VARDICT)}) {
        facts.has_radio = true;
      }
      const VariantPtr device{g_variant_lookup_value(interfaces, kBluetoothDeviceInterface, G_VARIANT_TYPE_VARDICT)};
      if (!device || !flag_of(device.get(), "Connected")) continue;
      // BlueZ fills Alias from the name (or the address) unless the user renamed the device.
      std::string name = gdbus::text_value(gdbus::lookup(device.get(), "Alias").get());
      if (name.empty()) name = gdbus::text_value(gdbus::lookup(device.get(), "Name").get());
      facts.connected_names.push_back(std::move(name));
    }
    g_variant_iter_free(entries);
    return facts;
  }

 private:
  // The access point a connected Wi-Fi device is associated with: its SSID bytes and strength.
  std::optional<WifiConnection> connection_of(const gdbus::Connection& connection, const char* device_path) {
    const VariantPtr wireless = get_all(connection, kNetworkManagerName, device_path, kWirelessInterface);
    const std::string access_point = gdbus::text_value(gdbus::lookup(wireless.get(), "ActiveAccessPoint").get());
    if (access_point.empty() || access_point == "/") return std::nullopt;
    const VariantPtr point = get_all(connection, kNetworkManagerName, access_point.c_str(), kAccessPointInterface);
    const VariantPtr ssid = gdbus::lookup(point.get(), "Ssid");
    const VariantPtr strength = gdbus::lookup(point.get(), "Strength");
    if (!ssid || !g_variant_is_of_type(ssid.get(), G_VARIANT_TYPE_BYTESTRING)) return std::nullopt;
    gsize length = 0;
    const auto* bytes = static_cast<const char*>(g_variant_get_fixed_array(ssid.get(), &length, 1));
    WifiConnection link;
    // SSID bytes carry no terminator and may hold any value, so they are copied by length.
    link.ssid.assign(bytes != nullptr ? bytes : "", bytes != nullptr ? length : 0);
    if (strength && g_variant_is_of_type(strength.get(), G_VARIANT_TYPE_BYTE)) link.signal_percent = g_variant_get_byte(strength.get());
    return link;
  }

  // A silenced service yields a null connection, and callers then return default facts.
  gdbus::Connection reachable(const char* service) {
    if (silent_.silent(service)) return nullptr;
    return bus_.get();
  }

  // Only a timeout silences the service. Other errors are returned to the caller as they are.
  gdbus::CallResult call(const gdbus::Connection& connection, const char* service, const char* path, const char* interface,
                         const char* method, GVariant* parameters, const GVariantType* reply_type) {
    gdbus::CallResult result =
        gdbus::call(connection.get(), service, path, interface, method, parameters, reply_type, kSystemBusCallTimeoutMs);
    if (result.error && gdbus::timed_out(result.error.get())) silent_.mark(service);
    return result;
  }

  // Returns null for a silenced service without calling. Like call, it silences the service only
  // on a timeout.
  VariantPtr get_all(const gdbus::Connection& connection, const char* service, const char* path, const char* interface) {
    if (silent_.silent(service)) return nullptr;
    gdbus::ErrorPtr error;
    VariantPtr all = gdbus::get_all(connection.get(), service, path, interface, kSystemBusCallTimeoutMs, &error);
    if (error && gdbus::timed_out(error.get())) silent_.mark(service);
    return all;
  }

  gdbus::BusConnection bus_;
  // Tracks which services timed out and how long each stays silenced.
  gdbus::SilentPeers silent_{std::chrono::milliseconds(kSilentServicePauseMs)};
};

}  // namespace

// The Linux ConnectivitySource factory. bus_address is handed straight to the bus connection.
std::unique_ptr<ConnectivitySource> make_linux_connectivity(std::string bus_address) {
  return std::make_unique<NmBluezConnectivity>(std::move(bus_address));
}

}  // namespace zivo
