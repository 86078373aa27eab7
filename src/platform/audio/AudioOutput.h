#pragma once

#include "platform/audio/AudioFormat.h"
#include "platform/audio/AudioMixer.h"
#include "platform/audio/SdlAudioSubsystem.h"

#include <memory>
#include <span>
#include <string>

namespace orvane {

// The program's sound output: one SDL output device (48 kHz stereo float) whose callback plays
// the AudioMixer's mix. When no device can be opened the error is logged once and the mixer still
// takes sources, it just is never played (and the spectrum reads silence).
//
// The device's callback runs on SDL's audio thread and touches only the mixer; nothing reaches
// the scene from it. Construct, destroy and use Shared / SetShared on the main thread; the mixer
// and GetSpectrumData follow their own contracts.
//
//   auto voice = std::make_shared<PcmStreamSource>(1, 0.2);
//   AudioOutput::Shared()->mixer().Add(voice);
//   std::array<float, kSpectrumSize> spectrum;
//   AudioOutput::Shared()->GetSpectrumData(spectrum);   // main thread, every frame
class AudioOutput {
public:
    // Device block: 512 frames, about 10.7 ms.
    static constexpr int kBlockFrames = 512;

    // Opens the output device named `deviceName`, or the default one when empty.
    explicit AudioOutput(const std::string& deviceName = {});
    ~AudioOutput();
    AudioOutput(const AudioOutput&) = delete;
    AudioOutput& operator=(const AudioOutput&) = delete;

    bool IsOpen() const { return _device != 0; }
    AudioMixer& mixer() { return _mixer; }
    // The spectrum of the mix being played; see OutputSpectrum for what the values are.
    void GetSpectrumData(std::span<float, kSpectrumSize> values) {
        _mixer.spectrum().GetSpectrumData(values);
    }

    // The process's output, opened on the default device the first time it is asked for unless
    // one was set. Players hold the shared pointer, so replacing it never pulls a device from
    // under one. SetShared(nullptr) releases it (the program does so before it quits SDL).
    static std::shared_ptr<AudioOutput> Shared();
    static void SetShared(std::shared_ptr<AudioOutput> output);

private:
    static void Callback(void* self, unsigned char* stream, int bytes);

    SdlAudioSubsystem _subsystem;
    AudioMixer _mixer;
    unsigned _device = 0;
};

} // namespace orvane
