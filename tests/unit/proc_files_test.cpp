// Reading the kernel's /proc texts, including the odd ones: a figure that does not parse is absent,
// never a wrong number and never a crash.
#include "core/system/proc_files.h"

#include <gtest/gtest.h>

#include <string>

namespace zivo {
namespace {

// The total sums the first eight numbers of the aggregate cpu line: 100+5+50+800+40+3+2+0 = 1000.
// The trailing 7 and 0 are left out. Busy is that total less idle 800 and iowait 40, which gives
// 160. The cpu0 and intr lines do not change the result.
TEST(ProcStat, BusyIsAllButIdleAndIowait) {
  const auto times = parse_proc_stat(
      "cpu  100 5 50 800 40 3 2 0 7 0\n"
      "cpu0 50 2 25 400 20 1 1 0 0 0\n"
      "intr 12345\n");
  ASSERT_TRUE(times);
  EXPECT_EQ(times->total, 1000u);
  EXPECT_EQ(times->busy, 160u);
}

TEST(ProcStat, OddContentGivesNothing) {
  // Each text is odd in a different way: empty, a bare label, too few numbers, a non-number, an
  // oversized first value, a minus sign, or only a per-core line with no aggregate cpu line.
  for (const char* text : {"", "cpu\n", "cpu  1 2 3\n", "cpu  1 2 x 4 5 6 7 8\n", "cpu0 1 2 3 4 5 6 7 8\n",
                           "cpu  99999999999999999999999 1 1 1 1\n", "cpu  -1 2 3 4 5 6 7 8\n"}) {
    EXPECT_FALSE(parse_proc_stat(text)) << text;
  }
}

TEST(Meminfo, TotalAndAvailableInBytes) {
  // Figures are given in kB and come back multiplied by 1024. MemFree sits between the two keys
  // and is passed over.
  const auto memory = parse_meminfo("MemTotal:       16318412 kB\nMemFree:  100 kB\nMemAvailable:    8159206 kB\n");
  ASSERT_TRUE(memory);
  EXPECT_EQ(memory->total_bytes, 16318412ull * 1024);
  EXPECT_EQ(memory->available_bytes, 8159206ull * 1024);
  // Each rejected text lacks a usable pair: MemAvailable missing, a unit other than kB, a
  // non-number, a key that only starts with MemTotal, or a value past 64 bits.
  for (const char* text : {"", "MemTotal: 100 kB\n", "MemTotal: 100 MB\nMemAvailable: 5 kB\n",
                           "MemTotal: lots kB\nMemAvailable: 5 kB\n", "MemTotalX: 1 kB\nMemAvailable: 5 kB\n",
                           "MemTotal: 99999999999999999999 kB\nMemAvailable: 5 kB\n"}) {
    EXPECT_FALSE(parse_meminfo(text)) << text;
  }
}

TEST(ProcessStatus, ResidentSetInBytesAndNoneForKernelThreads) {
  // VmRSS is found among the other lines and scaled from kB to bytes. A status with no VmRSS line,
  // as for kthreadd here, or with an empty value gives nullopt.
  EXPECT_EQ(parse_status_resident_bytes("Name:\tnode\nVmPeak:\t 9 kB\nVmRSS:\t   45056 kB\nThreads: 7\n"), 45056ull * 1024);
  EXPECT_EQ(parse_status_resident_bytes("Name:\tkthreadd\nThreads: 1\n"), std::nullopt);
  EXPECT_EQ(parse_status_resident_bytes("VmRSS:\n"), std::nullopt);
}

// Only rows in state 0A are kept, so the row in state 01 with inode 999 is dropped. The hex local
// port becomes decimal (1F90 to 8080, FFFF to 65535), and the inode is the tenth
// whitespace-separated field.
TEST(ProcNetTcp, ListenersInFileOrderWithTheirInodes) {
  const std::string table =
      "  sl  local_address rem_address   st tx_queue rx_queue tr tm->when retrnsmt   uid  timeout inode\n"
      "   0: 0100007F:1F90 00000000:0000 0A 00000000:00000000 00:00000000 00000000     0        0 31337 1 0 100 0 0 10 0\n"
      "   1: 00000000:0016 00000000:0000 0A 00000000:00000000 00:00000000 00000000     0        0 222 1 0 100 0 0 10 0\n"
      "   2: 0100007F:1F90 0100007F:D2A4 01 00000000:00000000 00:00000000 00000000  1000        0 999 1 0 20 4 0 10 -1\n"
      "   3: 00000000:FFFF 00000000:0000 0A 00000000:00000000 00:00000000 00000000  1000        0 444 1 0 100 0 0 10 0\n";
  EXPECT_EQ(parse_proc_net_tcp_listeners(table),
            (std::vector<ProcTcpListener>{{8080, 31337}, {22, 222}, {65535, 444}}));
}

TEST(ProcNetTcp, OddLinesAreSkipped) {
  const std::string table =
      "garbage\n"
      "   0: 0100007F:1F9 00000000:0000 0A 0:0 00:0 0 0 0 1\n"            // short port
      "   1: 0100007F:1F9G0 00000000:0000 0A 0:0 00:0 0 0 0 2\n"          // not hex
      "   2: 0000000000000000FFFF00000100007F:1F90 0:0 0A 0:0 00:0 0 0 0 3\n"  // an IPv6 line
      "   3: 0100007F:1F90 00000000:0000 0A 0:0 00:0 0 0 0 notanumber\n"
      "   4: 0100007F:1F90 00000000:0000 0A\n"
      "   5: 0100007F:0BB8 00000000:0000 0A 0:0 00:0 0 0 0 77";  // no final line end
  // Only the last row survives. Its port 0BB8 is 3000, and it still counts without a final
  // newline. The other rows are skipped one by one rather than failing the whole table.
  EXPECT_EQ(parse_proc_net_tcp_listeners(table), (std::vector<ProcTcpListener>{{3000, 77}}));
  EXPECT_TRUE(parse_proc_net_tcp_listeners("").empty());
}

TEST(ProcLinks, SocketInodesAndCommNames) {
  // Only the full socket:[digits] form yields an inode. Other link targets, or an empty, unclosed
  // or non-numeric bracket, give nullopt.
  EXPECT_EQ(parse_socket_link("socket:[31337]"), 31337u);
  for (const char* odd : {"pipe:[31337]", "socket:[]", "socket:[12", "socket:[1x]", "/dev/null", "anon_inode:[eventfd]"}) {
    EXPECT_EQ(parse_socket_link(odd), std::nullopt) << odd;
  }
  // trim_comm drops the trailing newline but keeps the space inside a name. parse_sysfs_number
  // reads a numeric value and gives nullopt for a word such as Full.
  EXPECT_EQ(trim_comm("python3\n"), "python3");
  EXPECT_EQ(trim_comm("my server\n"), "my server");
  EXPECT_EQ(parse_sysfs_number("57\n"), 57);
  EXPECT_EQ(parse_sysfs_number("Full\n"), std::nullopt);
}

}  // namespace
}  // namespace zivo
