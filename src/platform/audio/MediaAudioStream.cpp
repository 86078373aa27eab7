/*
 * Feeds a media player's samples to the output mix through a queue that the constructor adds to
 * the mixer and the destructor removes, while the members still hold both objects.
 */
#include "platform/audio/MediaAudioStream.h"

#include "platform/audio/AudioFormat.h"
#include "platform/audio/AudioOutput.h"

namespace orvane {

static_assert(MediaAudioSink::kSampleRate == kOutputFrequency && MediaAudioSink::kChannels == kOutputChannels,
              "the media player's sound is in the output format");

MediaAudioStream::MediaAudioStream(std::shared_ptr<AudioOutput> output)
    : _output(std::move(output)),
      _source(std::make_shared<PcmStreamSource>(kOutputChannels, kCapacitySeconds)) {
    _output->mixer().Add(_source);
}

MediaAudioStream::~MediaAudioStream() {
    _output->mixer().Remove(_source.get());
}

} // namespace orvane
