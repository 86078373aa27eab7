#include "platform/audio/AudioOutput.h"

#include "platform/device/Log.h"

#include <SDL.h>

namespace orvane {

namespace {
std::shared_ptr<AudioOutput>& SharedSlot() {
    static std::shared_ptr<AudioOutput> output;
    return output;
}
} // namespace

AudioOutput::AudioOutput(const std::string& deviceName) {
    if (!_subsystem.ok()) {
        log::Error("Audio output unavailable: {}", _subsystem.error());
        return;
    }
    SDL_AudioSpec want{};
    want.freq = kOutputFrequency;
    want.format = AUDIO_F32SYS;
    want.channels = kOutputChannels;
    want.samples = kBlockFrames;
    want.callback = &AudioOutput::Callback;
    want.userdata = this;
    SDL_AudioSpec have{};
    // No changes allowed: SDL converts to whatever the hardware wants, the mixer always sees 48 kHz stereo
    // float.
    _device = SDL_OpenAudioDevice(deviceName.empty() ? nullptr : deviceName.c_str(), 0, &want, &have, 0);
    if (_device == 0) {
        log::Error("Cannot open the audio output {}: {}", deviceName.empty() ? "(default)" : deviceName,
                   SDL_GetError());
        return;
    }
    SDL_PauseAudioDevice(_device, 0);
    log::Debug("Audio output open on driver {}", SDL_GetCurrentAudioDriver());
}

AudioOutput::~AudioOutput() {
    // Waits for a running callback, so the mixer outlives every use by the audio thread.
    if (_device != 0)
        SDL_CloseAudioDevice(_device);
}

void AudioOutput::Callback(void* self, unsigned char* stream, int bytes) {
    const std::span<float> out(reinterpret_cast<float*>(stream), static_cast<size_t>(bytes) / sizeof(float));
    static_cast<AudioOutput*>(self)->_mixer.Mix(out);
}

std::shared_ptr<AudioOutput> AudioOutput::Shared() {
    auto& slot = SharedSlot();
    if (!slot)
        slot = std::make_shared<AudioOutput>();
    return slot;
}

void AudioOutput::SetShared(std::shared_ptr<AudioOutput> output) {
    SharedSlot() = std::move(output);
}

} // namespace orvane
