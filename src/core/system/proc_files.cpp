/*
 * Parses Linux kernel text files into figures without throwing. Each reader walks the text line by
 * line with for_each_line, splits lines into blank-separated fields, and converts numbers with
 * from_chars. A field that does not parse gives nothing. kib_field serves both meminfo and status
 * lines, turning KiB into bytes behind an overflow guard. The socket helpers give listening ports
 * with their inodes, and the inodes found in fd link targets.
 */
#include "core/system/proc_files.h"

#include <charconv>
#include <limits>

namespace zivo {
namespace {

constexpr std::string_view kBlanks = " \t";
constexpr std::string_view kListenState = "0A";
constexpr std::uint64_t kBytesPerKib = 1024;

// Splits on runs of blanks; stops after `max` fields.
std::vector<std::string_view> fields_of(std::string_view line, std::size_t max = 32) {
  std::vector<std::string_view> fields;
  std::size_t pos = line.find_first_not_of(kBlanks);
  while (pos != std::string_view::npos && fields.size() < max) {
    const std::size_t end = line.find_first_of(kBlanks, pos);
    fields.push_back(line.substr(pos, end == std::string_view::npos ? std::string_view::npos : end - pos));
    pos = end == std::string_view::npos ? end : line.find_first_not_of(kBlanks, end);
  }
  return fields;
}

template <class Visit>
void for_each_line(std::string_view text, Visit visit) {
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    const std::string_view line = text.substr(0, end);
    if (!visit(line)) return;
    if (end == std::string_view::npos) return;
    text.remove_prefix(end + 1);
  }
}

template <class T>
std::optional<T> number_of(std::string_view text, int base = 10) {
  T value{};
  const char* end = text.data() + text.size();
  const auto [ptr, error] = std::from_chars(text.data(), end, value, base);
  // Base 16 takes digits without a "0x" prefix. An unsigned T refuses a minus sign.
  if (error != std::errc() || ptr != end || text.empty()) return std::nullopt;
  return value;
}

// "Name:   12345 kB" for `name`, in bytes.
std::optional<std::uint64_t> kib_field(std::string_view line, std::string_view name) {
  // The colon must follow the name directly, so "MemTotalX:" and "MemTotal :" do not match.
  if (!line.starts_with(name) || line.size() <= name.size() || line[name.size()] != ':') return std::nullopt;
  // Asking for up to 3 fields makes a line with extra text have 3 and fail the size check.
  const auto fields = fields_of(line.substr(name.size() + 1), 3);
  if (fields.size() != 2 || fields[1] != "kB") return std::nullopt;
  const auto kib = number_of<std::uint64_t>(fields[0]);
  // Values above max/1024 are refused so the multiplication cannot wrap.
  if (!kib || *kib > std::numeric_limits<std::uint64_t>::max() / kBytesPerKib) return std::nullopt;
  return *kib * kBytesPerKib;
}

}  // namespace

std::optional<ProcessorTimes> parse_proc_stat(std::string_view text) {
  std::optional<ProcessorTimes> times;
  for_each_line(text, [&](std::string_view line) {
    const auto fields = fields_of(line, 9);
    // Only the aggregate "cpu" line matches. "cpu0" and the other per-processor lines differ in
    // fields[0] and are skipped.
    if (fields.empty() || fields[0] != "cpu") return true;
    // user nice system idle iowait irq softirq steal; guest time is already inside user and nice.
    if (fields.size() < 5) return false;
    std::uint64_t total = 0, idle = 0;
    for (std::size_t i = 1; i < fields.size(); ++i) {
      const auto value = number_of<std::uint64_t>(fields[i]);
      // Each value is at most max/16, and with at most 8 values the sum stays below max.
      if (!value || *value > std::numeric_limits<std::uint64_t>::max() / 16) return false;
      total += *value;
      // Fields 4 and 5 are idle and iowait.
      if (i == 4 || i == 5) idle += *value;
    }
    // Example: "cpu 10 0 5 80 5 0 0 0" gives total 100, idle 85 and busy 15.
    times = ProcessorTimes{total - idle, total};
    // The walk ends after the first cpu line, whether it parsed or not.
    return false;
  });
  return times;
}

std::optional<MemoryTotals> parse_meminfo(std::string_view text) {
  std::optional<std::uint64_t> total, available;
  for_each_line(text, [&](std::string_view line) {
    if (auto value = kib_field(line, "MemTotal")) total = value;
    if (auto value = kib_field(line, "MemAvailable")) available = value;
    // The walk stops once both values are found, in whichever order they appear.
    return !(total && available);
  });
  if (!total || !available) return std::nullopt;
  return MemoryTotals{*total, *available};
}

std::optional<std::uint64_t> parse_status_resident_bytes(std::string_view text) {
  std::optional<std::uint64_t> resident;
  for_each_line(text, [&](std::string_view line) {
    // Every line overwrites the value, so it stays set only when VmRSS matched, which also ends
    // the walk.
    resident = kib_field(line, "VmRSS");
    return !resident;
  });
  return resident;
}

std::vector<ProcTcpListener> parse_proc_net_tcp_listeners(std::string_view text) {
  std::vector<ProcTcpListener> listeners;
  for_each_line(text, [&](std::string_view line) {
    // sl local_address rem_address st tx:rx tr:when retrnsmt uid timeout inode ...; the heading
    // line fails the checks below like any other odd line.
    const auto fields = fields_of(line, 10);
    // Ten fields are needed because the inode is fields[9]. The heading line fails the state
    // check.
    if (fields.size() < 10 || fields[3] != kListenState) return true;
    const std::string_view local = fields[1];
    const std::size_t colon = local.rfind(':');
    // IPv4 only: an 8-digit address.
    if (colon != 8) return true;
    const auto port = number_of<std::uint16_t>(local.substr(colon + 1), 16);
    const auto inode = number_of<std::uint64_t>(fields[9]);
    // The port must be exactly four hex digits: "1F90" gives 8080.
    if (port && inode && local.size() - colon - 1 == 4) listeners.push_back({*port, *inode});
    return true;
  });
  return listeners;
}

std::optional<std::uint64_t> parse_socket_link(std::string_view target) {
  constexpr std::string_view kPrefix = "socket:[";
  if (!target.starts_with(kPrefix) || !target.ends_with(']')) return std::nullopt;
  // "socket:[12345]" gives 12345, while "socket:[]" and "pipe:[7]" give nothing.
  return number_of<std::uint64_t>(target.substr(kPrefix.size(), target.size() - kPrefix.size() - 1));
}

std::string_view trim_comm(std::string_view text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == '\0')) text.remove_suffix(1);
  return text;
}

std::optional<std::int64_t> parse_sysfs_number(std::string_view text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.remove_suffix(1);
  return number_of<std::int64_t>(text);
}

}  // namespace zivo
