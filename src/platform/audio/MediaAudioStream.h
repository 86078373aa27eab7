#pragma once

#include "platform/audio/PcmStreamSource.h"
#include "platform/media/MediaAudioSink.h"

#include <memory>

namespace orvane {

class AudioOutput;

// A media player's sound in the output mix: a stereo PcmStreamSource added to the output's mixer
// for the life of this object, which holds the output. The queue holds at most kCapacitySeconds; beyond that
// the oldest sound is dropped, so the sound stays close to the live picture.
//
// The player calls Push and Clear (serialised by the player); construct and destroy on the main
// thread.
//
//   auto sound = std::make_shared<MediaAudioStream>(AudioOutput::Shared());
//   NetworkMediaPlayer player(queue, sound.get());
class MediaAudioStream final : public MediaAudioSink {
public:
    static constexpr double kCapacitySeconds = 0.5;

    explicit MediaAudioStream(std::shared_ptr<AudioOutput> output);
    ~MediaAudioStream() override;
    MediaAudioStream(const MediaAudioStream&) = delete;
    MediaAudioStream& operator=(const MediaAudioStream&) = delete;

    void PushMediaAudio(std::span<const float> samples) override { _source->Push(samples); }
    void ClearMediaAudio() override { _source->Clear(); }

    const PcmStreamSource& source() const { return *_source; }

private:
    std::shared_ptr<AudioOutput> _output;
    std::shared_ptr<PcmStreamSource> _source;
};

} // namespace orvane
