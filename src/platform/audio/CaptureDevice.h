#pragma once

#include "platform/audio/SdlAudioSubsystem.h"

#include <functional>
#include <span>
#include <string>
#include <vector>

namespace orvane {

// One open SDL capture device delivering mono float samples at the asked rate (SDL converts from
// the hardware's format). Each block goes to `onSamples` on SDL's audio thread: the callback must
// not touch the scene; hand results over through the MainThreadQueue or state the main thread polls.
//
// Construct and destroy on one thread (the main thread); destruction waits for a running callback,
// and none runs afterwards.
//
//   CaptureDevice mic("", 48000, [&](std::span<const float> block) { encoder.Feed(block); });
//   if (!mic.IsOpen()) log::Error("{}", mic.error());
class CaptureDevice {
public:
    using Callback = std::function<void(std::span<const float>)>;

    // Opens `deviceName` (one of DeviceNames(), or empty for the default device).
    CaptureDevice(const std::string& deviceName, int frequency, Callback onSamples);
    ~CaptureDevice();
    CaptureDevice(const CaptureDevice&) = delete;
    CaptureDevice& operator=(const CaptureDevice&) = delete;

    bool IsOpen() const { return _device != 0; }
    // Why the device did not open.
    const std::string& error() const { return _error; }

    // The names of the capture devices the current driver reports.
    static std::vector<std::string> DeviceNames();
    // Whether a capture device can be opened now (it is opened and closed at once): the desktop's
    // answer to "may this program record audio".
    static bool CanOpen(const std::string& deviceName = {});

private:
    static void Deliver(void* self, unsigned char* stream, int bytes);

    SdlAudioSubsystem _subsystem;
    Callback _onSamples;
    unsigned _device = 0;
    std::string _error;
};

} // namespace orvane
