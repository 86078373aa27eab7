#pragma once

#include "platform/audio/AudioClip.h"
#include "platform/audio/ClipPlayer.h"

#include <memory>
#include <string>
#include <vector>

namespace orvane {

// Records a capture device into a mono clip, the way the loop-back check and similar code expect:
// Start hands back a clip of lengthSec * frequency samples that the device fills from frame 0;
// GetPosition is the frame the next sample goes to. A looping recording wraps to frame 0 and
// overwrites the oldest audio; a one-shot recording stops when the clip is full.
//
// Devices are named as in devices(); an empty name is the default device. One recording per
// device: starting again ends the earlier one. The capture runs on SDL's audio thread and writes
// only the clip and the position, which the main thread reads by polling.
// Start, End, IsRecording, GetPosition, devices: main thread.
//
//   auto clip = Microphone::Start("", Looping::Yes, 100, 44100);
//   ... wait until Microphone::GetPosition("") > 0, then play the clip ...
//   Microphone::End("");
class Microphone {
public:
    static std::vector<std::string> devices();

    // Null, with an error line, when the length (1..3600 s, at most AudioClip::kMaxFrames samples)
    // or the frequency (8000..192000 Hz) is out of range or the device cannot be opened.
    static std::shared_ptr<AudioClip> Start(const std::string& deviceName, Looping loop, int lengthSec,
                                            int frequency);
    // Stops recording; the clip keeps what was recorded. Nothing when not recording.
    static void End(const std::string& deviceName);
    static bool IsRecording(const std::string& deviceName);
    // The write position in the clip, in frames; 0 when the device is not recording.
    static int GetPosition(const std::string& deviceName);
};

} // namespace orvane
