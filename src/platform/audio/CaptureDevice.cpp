/*
 * Opens one SDL capture device and turns its byte blocks into float spans for a callback. The
 * constructor initialises audio, opens the device and unpauses it last, when the callback is
 * already stored. SDL then calls Deliver with the object's address until the destructor closes the
 * device.
 */
#include "platform/audio/CaptureDevice.h"

#include <SDL.h>

namespace orvane {

// About 10 ms per block at the usual rates.
constexpr int kCaptureBlockFrames = 512;

CaptureDevice::CaptureDevice(const std::string& deviceName, int frequency, Callback onSamples)
    : _onSamples(std::move(onSamples)) {
    if (!_subsystem.ok()) {
        _error = _subsystem.error();
        return;
    }
    SDL_AudioSpec want{};
    want.freq = frequency;
    want.format = AUDIO_F32SYS;
    want.channels = 1;
    want.samples = kCaptureBlockFrames;
    want.callback = &CaptureDevice::Deliver;
    want.userdata = this;
    SDL_AudioSpec have{};
    // The final 0 allows no changes to the spec, so SDL converts where the hardware differs and
    // `have` needs no check.
    _device = SDL_OpenAudioDevice(deviceName.empty() ? nullptr : deviceName.c_str(), 1, &want, &have, 0);
    if (_device == 0) {
        _error = SDL_GetError();
        return;
    }
    SDL_PauseAudioDevice(_device, 0);
}

// The body runs before the members are destroyed, so the device closes while the callback and
// subsystem still exist.
CaptureDevice::~CaptureDevice() {
    if (_device != 0)
        SDL_CloseAudioDevice(_device);
}

// A block of 512 mono frames arrives as 2048 bytes and leaves as 512 floats.
void CaptureDevice::Deliver(void* self, unsigned char* stream, int bytes) {
    auto& device = *static_cast<CaptureDevice*>(self);
    device._onSamples(std::span<const float>(reinterpret_cast<const float*>(stream),
                                             static_cast<size_t>(bytes) / sizeof(float)));
}

std::vector<std::string> CaptureDevice::DeviceNames() {
    SdlAudioSubsystem subsystem;
    std::vector<std::string> names;
    if (!subsystem.ok())
        return names;
    const int count = SDL_GetNumAudioDevices(1);
    for (int i = 0; i < count; ++i)
        if (const char* name = SDL_GetAudioDeviceName(i, 1))
            names.emplace_back(name);
    return names;
}

bool CaptureDevice::CanOpen(const std::string& deviceName) {
    return CaptureDevice(deviceName, 48000, [](std::span<const float>) {}).IsOpen();
}

} // namespace orvane
