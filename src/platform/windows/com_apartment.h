#pragma once
// COM for the Core Audio adapters: every thread that calls them joins the multithreaded apartment
// once, on its first call, and leaves it when it ends. Failures travel as the system's message.
#include <objbase.h>
#include <wrl/client.h>

#include <string>

namespace zivo {

using Microsoft::WRL::ComPtr;

void join_com_apartment();

// The system's message for an HRESULT, as "message (0x8007xxxx)".
std::string hresult_text(HRESULT hr);

// The out-parameter of an activation call that takes void**.
template <class T>
void** com_out(ComPtr<T>& pointer) {
  return reinterpret_cast<void**>(pointer.ReleaseAndGetAddressOf());
}

}  // namespace zivo
