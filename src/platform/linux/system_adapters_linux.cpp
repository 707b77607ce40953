// The System panel's adapters for both Linux hosts.
#include "platform/linux/system_linux.h"

namespace zivo {

SystemAdapters make_system_adapters() {
  SystemAdapters adapters;
  adapters.info = make_proc_system_info();
  adapters.processes = make_signal_process_control();
  adapters.power = make_linux_power_source({});
  adapters.connectivity = make_linux_connectivity({});
  adapters.controls = make_linux_system_controls({});
  return adapters;
}

}  // namespace zivo
