// Loopback capture over WASAPI: the default render endpoint's mix, captured in shared mode with the
// loopback flag (no driver, no effect on playback), drained packet by packet without waiting.
#include <audioclient.h>
#include <mmdeviceapi.h>
#include <windows.h>

#include "platform/windows/com_apartment.h"
#include "ports/loopback_capture.h"

namespace zivo {
namespace {

// 60 ms of buffer in 100-nanosecond units: more than one 64 ms poll's worth never piles up.
constexpr REFERENCE_TIME kBufferDuration = 600000;
// Reported when GetMixFormat succeeds yet hands back no format.
constexpr const char* kNullMixFormat = "Null WASAPI mix format";

// Holds the endpoint's audio client and its capture service between open() and close(); drain()
// needs a successful open() first.
class WasapiLoopbackCapture : public LoopbackCapture {
 public:
  ~WasapiLoopbackCapture() override { close(); }

  Result<CaptureFormat> open() override {
    // Closing first lets open() be called again on a live capture without leaking or
    // double-starting the previous stream.
    close();
    join_com_apartment();
    ComPtr<IMMDeviceEnumerator> enumerator;
    HRESULT hr = CoCreateInstance(__uuidof(MMDeviceEnumerator), nullptr, CLSCTX_ALL, __uuidof(IMMDeviceEnumerator),
                                  com_out(enumerator));
    if (FAILED(hr)) return fail(hresult_text(hr));
    ComPtr<IMMDevice> device;
    hr = enumerator->GetDefaultAudioEndpoint(eRender, eConsole, device.GetAddressOf());
    if (FAILED(hr)) return fail(hresult_text(hr));
    hr = device->Activate(__uuidof(IAudioClient), CLSCTX_ALL, nullptr, com_out(client_));
    // From here on client_ may be set, so failures go through opening_failed, which also releases
    // it; the enumerator and device are locals released on return.
    if (FAILED(hr)) return opening_failed(hresult_text(hr));
    WAVEFORMATEX* mix = nullptr;
    hr = client_->GetMixFormat(&mix);
    if (FAILED(hr)) return opening_failed(hresult_text(hr));
    if (mix == nullptr) return opening_failed(kNullMixFormat);
    // The format is read out before the mix block is freed below; Initialize also reads mix, so
    // the free waits until after it.
    const CaptureFormat format{mix->nChannels, static_cast<int>(mix->nSamplesPerSec),
                               sample_kind_of(mix->wFormatTag, mix->wBitsPerSample)};
    hr = client_->Initialize(AUDCLNT_SHAREMODE_SHARED, AUDCLNT_STREAMFLAGS_LOOPBACK, kBufferDuration, 0, mix, nullptr);
    CoTaskMemFree(mix);
    if (FAILED(hr)) return opening_failed(hresult_text(hr));
    hr = client_->GetService(__uuidof(IAudioCaptureClient), com_out(capture_));
    if (FAILED(hr)) return opening_failed(hresult_text(hr));
    hr = client_->Start();
    if (FAILED(hr)) return opening_failed(hresult_text(hr));
    started_ = true;
    return format;
  }

  Status drain(const std::function<void(const CapturePacket&)>& take) override {
    if (!capture_) return fail("Capture not open");
    UINT32 next = 0;
    HRESULT hr = capture_->GetNextPacketSize(&next);
    // Each packet's buffer is valid only between GetBuffer and ReleaseBuffer, so take must use it
    // during the call; the loop stops when the next size is 0 or any call fails.
    while (SUCCEEDED(hr) && next != 0) {
      BYTE* data = nullptr;
      UINT32 frames = 0;
      DWORD flags = 0;
      hr = capture_->GetBuffer(&data, &frames, &flags, nullptr, nullptr);
      if (FAILED(hr)) break;
      take(CapturePacket{data, frames, (flags & AUDCLNT_BUFFERFLAGS_SILENT) != 0});
      hr = capture_->ReleaseBuffer(frames);
      if (FAILED(hr)) break;
      hr = capture_->GetNextPacketSize(&next);
    }
    if (FAILED(hr)) return fail(hresult_text(hr));
    return ok_status();
  }

  void close() override {
    // Stop is only sent to a stream that Start accepted; releasing capture_ before client_ drops
    // the service before the client that issued it.
    if (client_ && started_) client_->Stop();
    started_ = false;
    capture_.Reset();
    client_.Reset();
  }

 private:
  Result<CaptureFormat> opening_failed(const std::string& error) {
    close();
    return fail(error);
  }

  ComPtr<IAudioClient> client_;
  ComPtr<IAudioCaptureClient> capture_;
  bool started_ = false;
};

}  // namespace

std::unique_ptr<LoopbackCapture> make_system_loopback_capture() { return std::make_unique<WasapiLoopbackCapture>(); }

}  // namespace zivo
