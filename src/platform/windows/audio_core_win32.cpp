// The audio endpoints over Windows Core Audio: the console-role default render and capture
// endpoints, their volume, mute and meter, the capture endpoint's sessions for "in use", and the
// policy-configuration object for switching the default output.
#include <audiopolicy.h>
#include <endpointvolume.h>
#include <mmdeviceapi.h>
#include <windows.h>

#include <array>
#include <string>
#include <vector>

#include "core/audio/audio_state.h"
#include "platform/windows/com_apartment.h"
#include "platform/windows/core_audio_declarations.h"
#include "platform/windows/wide.h"
#include "ports/audio_endpoints.h"

namespace zivo {
namespace {

// PKEY_Device_FriendlyName, spelled out so no GUID library is needed.
constexpr PROPERTYKEY kFriendlyName{{0xa45c254e, 0xdf1c, 0x4efd, {0x80, 0x20, 0x67, 0xd1, 0x46, 0xa8, 0x50, 0xe0}}, 14};

// Every call joins the calling thread to COM first and then creates a fresh enumerator, so nothing
// is cached between calls. When creation fails, it returns null and writes the HRESULT to `failed`
// if one was given, which lets default_endpoint report the system's text.
ComPtr<IMMDeviceEnumerator> device_enumerator(HRESULT* failed = nullptr) {
  join_com_apartment();
  ComPtr<IMMDeviceEnumerator> enumerator;
  const HRESULT hr = CoCreateInstance(__uuidof(MMDeviceEnumerator), nullptr, CLSCTX_ALL, __uuidof(IMMDeviceEnumerator),
                                      com_out(enumerator));
  if (FAILED(hr)) {
    if (failed != nullptr) *failed = hr;
    return nullptr;
  }
  return enumerator;
}

// The console-role default endpoint of one direction, or the failure's text.
Result<ComPtr<IMMDevice>> default_endpoint(EDataFlow flow) {
  HRESULT hr = S_OK;
  // `hr` receives the creation failure only when the enumerator is null, so the text below always
  // describes a real failure.
  auto enumerator = device_enumerator(&hr);
  if (!enumerator) return fail(hresult_text(hr));
  ComPtr<IMMDevice> device;
  // Only the console role is read. Output switching in set_default_output sets three roles, but
  // this file reads back just this one.
  hr = enumerator->GetDefaultAudioEndpoint(flow, eConsole, device.GetAddressOf());
  if (FAILED(hr)) return fail(hresult_text(hr));
  return device;
}

// Chains default_endpoint and Activate, so a failure at either step reaches the caller as that
// step's HRESULT text.
Result<ComPtr<IAudioEndpointVolume>> endpoint_volume(EDataFlow flow) {
  auto device = default_endpoint(flow);
  if (!device) return fail(device.error());
  ComPtr<IAudioEndpointVolume> volume;
  const HRESULT hr = device.value()->Activate(__uuidof(IAudioEndpointVolume), CLSCTX_ALL, nullptr, com_out(volume));
  if (FAILED(hr)) return fail(hresult_text(hr));
  return volume;
}

// Returns an empty string when the id cannot be read. output_devices skips such devices. The id
// buffer is allocated by COM and freed here after it is narrowed.
std::string device_id(IMMDevice* device) {
  LPWSTR id = nullptr;
  if (FAILED(device->GetId(&id)) || id == nullptr) return {};
  std::string text = narrow(id);
  CoTaskMemFree(id);
  return text;
}

std::string friendly_name(IMMDevice* device) {
  ComPtr<IPropertyStore> store;
  if (FAILED(device->OpenPropertyStore(STGM_READ, store.GetAddressOf()))) return {};
  // PropVariantInit is needed so that PropVariantClear below is valid even when GetValue fails and
  // leaves the value untouched.
  PROPVARIANT value;
  PropVariantInit(&value);
  std::string name;
  // Only a non-null wide string is accepted. Any other variant type leaves the name empty.
  if (SUCCEEDED(store->GetValue(kFriendlyName, &value)) && value.vt == VT_LPWSTR && value.pwszVal != nullptr) {
    name = narrow(value.pwszVal);
  }
  PropVariantClear(&value);
  return name;
}

// At least one session on the endpoint is active: some program records from it.
bool has_active_session(IMMDevice* device) {
  ComPtr<IAudioSessionManager2> manager;
  if (FAILED(device->Activate(__uuidof(IAudioSessionManager2), CLSCTX_ALL, nullptr, com_out(manager)))) return false;
  ComPtr<IAudioSessionEnumerator> sessions;
  if (FAILED(manager->GetSessionEnumerator(sessions.GetAddressOf()))) return false;
  // A session whose GetSession or GetState call fails is skipped rather than ending the scan. Only
  // a failure to get the manager, enumerator or count returns false.
  int count = 0;
  if (FAILED(sessions->GetCount(&count))) return false;
  for (int i = 0; i < count; ++i) {
    ComPtr<IAudioSessionControl> session;
    // Starts as inactive so that a failed GetState can never count as active.
    AudioSessionState state = AudioSessionStateInactive;
    if (SUCCEEDED(sessions->GetSession(i, session.GetAddressOf())) && SUCCEEDED(session->GetState(&state)) &&
        state == AudioSessionStateActive) {
      return true;
    }
  }
  return false;
}

class CoreAudioEndpoints : public AudioEndpoints {
 public:
  // Each field is written only when its own call succeeds, so a failed call leaves that field at
  // AudioState's default. A missing render endpoint leaves the volume, mute and peak at their
  // defaults. A missing capture endpoint does the same for the microphone fields. Nothing here
  // reports an error.
  AudioState read_state() override {
    AudioState state;
    if (auto render = default_endpoint(eRender)) {
      IMMDevice* device = render.value().Get();
      ComPtr<IAudioEndpointVolume> volume;
      if (SUCCEEDED(device->Activate(__uuidof(IAudioEndpointVolume), CLSCTX_ALL, nullptr, com_out(volume)))) {
        float level = 0;
        // An unreadable level becomes kUnreadableVolume through unit_level, not 0, so it stays
        // apart from a real silent setting.
        if (SUCCEEDED(volume->GetMasterVolumeLevelScalar(&level))) state.master_volume = unit_level(level, kUnreadableVolume);
        BOOL muted = FALSE;
        if (SUCCEEDED(volume->GetMute(&muted))) state.master_muted = muted != FALSE;
      }
      ComPtr<AudioMeter> meter;
      // The meter goes through the hand-declared interface id and vtable from
      // core_audio_declarations.h. An unreadable peak falls back to 0.
      if (SUCCEEDED(device->Activate(kAudioMeterInterface, CLSCTX_ALL, nullptr, com_out(meter)))) {
        float peak = 0;
        if (SUCCEEDED(meter->GetPeakValue(&peak))) state.output_peak = unit_level(peak, 0.0f);
      }
    }
    if (auto capture = default_endpoint(eCapture)) {
      IMMDevice* device = capture.value().Get();
      ComPtr<IAudioEndpointVolume> volume;
      if (SUCCEEDED(device->Activate(__uuidof(IAudioEndpointVolume), CLSCTX_ALL, nullptr, com_out(volume)))) {
        BOOL muted = FALSE;
        if (SUCCEEDED(volume->GetMute(&muted))) state.mic_muted = muted != FALSE;
      }
      // This is false both when no program records and when the session query fails.
      state.mic_in_use = has_active_session(device);
    }
    return state;
  }

  // `level` is passed on unchecked. If the system refuses a level, the refusal comes back as its
  // HRESULT text.
  Status set_volume(float level) override {
    auto volume = endpoint_volume(eRender);
    if (!volume) return fail(volume.error());
    const HRESULT hr = volume.value()->SetMasterVolumeLevelScalar(level, nullptr);
    if (FAILED(hr)) return fail(hresult_text(hr));
    return ok_status();
  }

  // Unlike read_state, every failure is returned instead of falling back to a default.
  Result<bool> mic_muted() override {
    auto volume = endpoint_volume(eCapture);
    if (!volume) return fail(volume.error());
    BOOL muted = FALSE;
    const HRESULT hr = volume.value()->GetMute(&muted);
    if (FAILED(hr)) return fail(hresult_text(hr));
    return muted != FALSE;
  }

  Status set_mic_muted(bool muted) override {
    auto volume = endpoint_volume(eCapture);
    if (!volume) return fail(volume.error());
    const HRESULT hr = volume.value()->SetMute(muted ? TRUE : FALSE, nullptr);
    if (FAILED(hr)) return fail(hresult_text(hr));
    return ok_status();
  }

  // Returns an empty list when the enumerator, the collection or the count cannot be had. A single
  // device whose item or id fails is skipped. If the default id cannot be read, it stays empty and
  // no device is marked default.
  std::vector<AudioOutputDevice> output_devices() override {
    std::vector<AudioOutputDevice> devices;
    auto enumerator = device_enumerator();
    if (!enumerator) return devices;
    std::string default_id;
    ComPtr<IMMDevice> default_device;
    if (SUCCEEDED(enumerator->GetDefaultAudioEndpoint(eRender, eConsole, default_device.GetAddressOf()))) {
      default_id = device_id(default_device.Get());
    }
    ComPtr<IMMDeviceCollection> collection;
    if (FAILED(enumerator->EnumAudioEndpoints(eRender, DEVICE_STATE_ACTIVE, collection.GetAddressOf()))) return devices;
    UINT count = 0;
    if (FAILED(collection->GetCount(&count))) return devices;
    for (UINT i = 0; i < count; ++i) {
      ComPtr<IMMDevice> device;
      if (FAILED(collection->Item(i, device.GetAddressOf()))) continue;
      const std::string id = device_id(device.Get());
      if (id.empty()) continue;
      // The friendly name is empty on any failure and then goes through output_name_or_default.
      devices.push_back({id, output_name_or_default(friendly_name(device.Get())), !default_id.empty() && id == default_id});
    }
    return devices;
  }

  // The policy object is created as IUnknown and then queried for the hand-declared interface id.
  // The `!policy` check also covers a query that succeeds but yields null.
  Status set_default_output(const std::string& id) override {
    join_com_apartment();
    ComPtr<IUnknown> object;
    HRESULT hr = CoCreateInstance(kPolicyConfigClass, nullptr, CLSCTX_ALL, IID_IUnknown, com_out(object));
    if (FAILED(hr)) return fail(hresult_text(hr));
    ComPtr<IPolicyConfig> policy;
    if (FAILED(object->QueryInterface(kPolicyConfigInterface, com_out(policy))) || !policy) {
      return fail(std::string(kPolicyInterfaceUnavailable));
    }
    const std::wstring wide_id = widen(id);
    // Every role is tried; the error reported is the last one that failed.
    HRESULT last_failure = S_OK;
    // A failure for one role does not stop the others. For example, if console and multimedia
    // switch but communications fails, two roles have already changed and a failure is still
    // returned.
    for (ERole role : {eConsole, eMultimedia, eCommunications}) {
      hr = policy->SetDefaultEndpoint(wide_id.c_str(), role);
      if (FAILED(hr)) last_failure = hr;
    }
    if (FAILED(last_failure)) return fail(switch_failed_text(static_cast<std::uint32_t>(last_failure)));
    return ok_status();
  }
};

}  // namespace

// Each call builds a new, stateless adapter.
std::unique_ptr<AudioEndpoints> make_system_audio_endpoints() { return std::make_unique<CoreAudioEndpoints>(); }

}  // namespace zivo
