#pragma once

#include "platform/runtime/Component.h"

namespace orvane {

// A test of the microphone: on its first frame it runs the loop-back check (MicrophoneLoopback)
// through the audio player on its own object, logging the capture position before it plays.
//
// Main thread only.
class VoiceTest : public Component {
public:
    void Start() override;
};

} // namespace orvane
