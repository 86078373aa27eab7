#pragma once

#include "platform/runtime/Ref.h"
#include "platform/runtime/Routine.h"

namespace orvane {

class AudioSource;

enum class LogPosition { No, Yes };

// The microphone loop-back check as a routine: records the default microphone into a looping clip
// of 100 s at 44.1 kHz, gives it to `player` with looping on, waits for the first samples, then
// plays (the microphone is heard through the speaker). With LogPosition::Yes it writes
// "start playing... position is " and the capture position before playing.
//
// The wait is bounded: with no samples after kFirstSamplesTimeout (no device, permission refused)
// it writes an error line and does not play. A microphone that does not open ends it at once (the
// microphone has logged why). Run it with StartCoroutine on the main thread.
//
//   _loopback = StartCoroutine(MicrophoneLoopback(audioSource, LogPosition::No));
Routine MicrophoneLoopback(Ref<AudioSource> player, LogPosition logPosition);

inline constexpr double kFirstSamplesTimeout = 5.0;
inline constexpr int kLoopbackClipSeconds = 100;
inline constexpr int kLoopbackFrequency = 44100;

} // namespace orvane
