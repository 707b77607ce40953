#pragma once
// The Linux kernel's text files behind the telemetry: /proc/stat, /proc/meminfo, a process's
// status, /proc/net/tcp and the links in /proc/PID/fd. Readers take the text and give nothing for
// what does not parse, so a kernel that formats a line differently degrades a figure instead of
// failing the command.
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "core/system/telemetry.h"

namespace zivo {

// The "cpu" line: busy is everything but idle and iowait.
std::optional<ProcessorTimes> parse_proc_stat(std::string_view text);

// MemTotal and MemAvailable (kB in the file are KiB).
std::optional<MemoryTotals> parse_meminfo(std::string_view text);

// VmRSS of /proc/PID/status, in bytes; kernel threads have none.
std::optional<std::uint64_t> parse_status_resident_bytes(std::string_view text);

// A listening IPv4 socket of /proc/net/tcp: state 0A, in file order.
struct ProcTcpListener {
  std::uint16_t port = 0;
  std::uint64_t inode = 0;
  bool operator==(const ProcTcpListener&) const = default;
};
std::vector<ProcTcpListener> parse_proc_net_tcp_listeners(std::string_view text);

// The inode of a link target "socket:[12345]".
std::optional<std::uint64_t> parse_socket_link(std::string_view target);

// /proc/PID/comm without its line end.
std::string_view trim_comm(std::string_view text);

// A /sys/class/power_supply value file: "1", "0", or a number.
std::optional<std::int64_t> parse_sysfs_number(std::string_view text);

}  // namespace zivo
