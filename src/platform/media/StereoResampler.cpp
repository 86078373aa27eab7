/*
 * Turns each decoded frame into interleaved stereo floats through a swresample context kept
 * between calls. Convert first lets Configure reuse or rebuild that context, then sizes the output
 * for the worst case and trims it to what was produced. The context carries resampling state from
 * one frame to the next, so frames must come in stream order.
 */
#include "platform/media/StereoResampler.h"

#include "platform/media/MediaAudioSink.h"

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/frame.h>
#include <libswresample/swresample.h>
}

namespace orvane {

StereoResampler::~StereoResampler() {
    swr_free(&_context);
}

bool StereoResampler::Configure(const AVFrame& sound) {
    if (_context && sound.format == _format && sound.sample_rate == _rate &&
        sound.ch_layout.nb_channels == _channels)
        return true;
    swr_free(&_context);
    AVChannelLayout input;
    if (sound.ch_layout.order == AV_CHANNEL_ORDER_UNSPEC || av_channel_layout_check(&sound.ch_layout) == 0)
        av_channel_layout_default(&input, sound.ch_layout.nb_channels);
    else if (av_channel_layout_copy(&input, &sound.ch_layout) < 0)
        return false;
    // Only the output side is fixed; FLT is the packed format, so left and right alternate in a
    // single plane.
    AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
    int result =
        swr_alloc_set_opts2(&_context, &stereo, AV_SAMPLE_FMT_FLT, MediaAudioSink::kSampleRate, &input,
                            static_cast<AVSampleFormat>(sound.format), sound.sample_rate, 0, nullptr);
    av_channel_layout_uninit(&input);
    // Freeing also nulls `_context`, so after a failure the next call builds a new one instead of
    // matching the old format.
    if (result < 0 || swr_init(_context) < 0) {
        swr_free(&_context);
        return false;
    }
    _format = sound.format;
    _rate = sound.sample_rate;
    _channels = sound.ch_layout.nb_channels;
    return true;
}

bool StereoResampler::Convert(const AVFrame& sound, std::vector<float>& out) {
    if (sound.sample_rate <= 0 || sound.ch_layout.nb_channels <= 0 || !Configure(sound))
        return false;
    // An upper bound that includes samples still held inside the resampler: 1024 samples at 44100
    // Hz become about 1115 at 48000 Hz, plus any held back.
    int capacity = swr_get_out_samples(_context, sound.nb_samples);
    if (capacity < 0)
        return false;
    out.resize(static_cast<size_t>(capacity) * MediaAudioSink::kChannels);
    uint8_t* output[1] = {reinterpret_cast<uint8_t*>(out.data())};
    int converted = swr_convert(_context, output, capacity, const_cast<const uint8_t**>(sound.extended_data),
                                sound.nb_samples);
    if (converted < 0)
        return false;
    // swr_convert counts samples per channel, so 1000 converted means 2000 floats are kept.
    out.resize(static_cast<size_t>(converted) * MediaAudioSink::kChannels);
    return true;
}

} // namespace orvane
