#pragma once

#include <string>

namespace orvane {

// Holds SDL's audio subsystem initialised while it lives (SDL counts the holders, so output,
// capture and the window may each hold it). The driver is SDL's choice, or the one named by the
// SDL_AUDIODRIVER environment variable ("dummy", "disk" for tests). Any thread, one at a time.
class SdlAudioSubsystem {
public:
    SdlAudioSubsystem();
    ~SdlAudioSubsystem();
    SdlAudioSubsystem(const SdlAudioSubsystem&) = delete;
    SdlAudioSubsystem& operator=(const SdlAudioSubsystem&) = delete;

    bool ok() const { return _ok; }
    // SDL's reason when initialisation failed.
    const std::string& error() const { return _error; }

private:
    bool _ok = false;
    std::string _error;
};

} // namespace orvane
