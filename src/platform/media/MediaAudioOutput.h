#pragma once

#include "platform/media/MediaAudioSink.h"

#include <cstdint>
#include <mutex>
#include <span>

// The gate between playback sessions and the audio sink: only the current session's samples pass,
// and none while muted. Closing or muting clears what the sink still holds, so a stopped stream
// falls silent at once. Without a sink everything is dropped.
//
// Any thread may call any member; the sink is called with the gate's lock held, so a session that
// was closed cannot push one more block after Close returns.
namespace orvane {

class MediaAudioOutput {
public:
    explicit MediaAudioOutput(MediaAudioSink* sink) : _sink(sink) {}

    void Open(std::uint64_t session);
    void Close();
    void SetMuted(bool muted);
    bool Muted() const;

    void Push(std::uint64_t session, std::span<const float> samples);

private:
    MediaAudioSink* const _sink;
    mutable std::mutex _mutex;
    std::uint64_t _session = 0; // 0: closed
    bool _muted = false;
};

} // namespace orvane
