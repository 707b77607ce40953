/*
 * Joins each calling thread to COM once, through a thread-local object whose destructor runs
 * CoUninitialize at thread exit, and turns HRESULTs into readable text. An already-initialized
 * thread gets a success code and is balanced by the destructor. A thread in another apartment
 * fails the call, stays unjoined and never uninitializes.
 */
#include "platform/windows/com_apartment.h"

#include <cstdint>

#include "core/audio/audio_state.h"
#include "platform/windows/wide.h"

namespace zivo {
namespace {

struct Apartment {
  // A thread that already chose the single-threaded apartment keeps it; Core Audio works there too.
  Apartment() : joined(SUCCEEDED(CoInitializeEx(nullptr, COINIT_MULTITHREADED))) {}
  ~Apartment() {
    if (joined) CoUninitialize();
  }
  bool joined;
};

}  // namespace

// The thread-local is constructed only on a thread's first call, so later calls do nothing.
void join_com_apartment() { thread_local Apartment apartment; }

std::string hresult_text(HRESULT hr) {
  wchar_t* buffer = nullptr;
  const DWORD length = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
      static_cast<DWORD>(hr), 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
  // Used when the system has no message for the code.
  std::wstring message = length > 0 && buffer != nullptr ? std::wstring(buffer, length) : L"Audio device error";
  if (buffer != nullptr) LocalFree(buffer);
  while (!message.empty() && (message.back() == L'\n' || message.back() == L'\r' || message.back() == L' ')) {
    message.pop_back();
  }
  return platform_error_text(narrow(message), static_cast<std::uint32_t>(hr));
}

}  // namespace zivo
