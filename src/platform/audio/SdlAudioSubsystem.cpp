/*
 * Takes a hold on SDL's audio subsystem and gives it back only if taking it succeeded.
 */
#include "platform/audio/SdlAudioSubsystem.h"

#include <SDL.h>

namespace orvane {

SdlAudioSubsystem::SdlAudioSubsystem() {
    _ok = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
    if (!_ok)
        _error = SDL_GetError();
}

SdlAudioSubsystem::~SdlAudioSubsystem() {
    if (_ok)
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

} // namespace orvane
