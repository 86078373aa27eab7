/*
 * Passes a block of samples to the sink only while its session id is the current one and the gate
 * is not muted.
 */
#include "platform/media/MediaAudioOutput.h"

namespace orvane {

void MediaAudioOutput::Open(std::uint64_t session) {
    std::lock_guard lock(_mutex);
    _session = session;
}

void MediaAudioOutput::Close() {
    std::lock_guard lock(_mutex);
    _session = 0;
    if (_sink)
        _sink->ClearMediaAudio();
}

void MediaAudioOutput::SetMuted(bool muted) {
    std::lock_guard lock(_mutex);
    // Only the step from unmuted to muted clears the sink; repeating the call leaves it alone.
    if (muted && !_muted && _sink)
        _sink->ClearMediaAudio();
    _muted = muted;
}

bool MediaAudioOutput::Muted() const {
    std::lock_guard lock(_mutex);
    return _muted;
}

void MediaAudioOutput::Push(std::uint64_t session, std::span<const float> samples) {
    std::lock_guard lock(_mutex);
    // The zero test matters after Close: `_session` is then 0, so a block tagged 0 would otherwise
    // match.
    if (_sink && !_muted && session != 0 && session == _session && !samples.empty())
        _sink->PushMediaAudio(samples);
}

} // namespace orvane
