#pragma once

#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <vector>

namespace orvane {

// A block of audio: `samples()` frames of `channels()` interleaved float samples at
// `frequency()` Hz. Offsets count frames. Reads and writes wrap around the end, so a clip can be
// used as a loop (the microphone records into one while a player reads it).
//
// Any thread: the data is guarded by the clip's own lock.
//
//   auto clip = AudioClip::Create("tone", 48000, 1, 48000);
//   clip->SetData(samples, 0);
//   std::vector<float> head(480);
//   clip->GetData(head, 0);
class AudioClip {
public:
    static constexpr int kMaxFrames = 1 << 26;

    // Null when a size is out of range: 1..kMaxFrames frames, 1..8 channels, 1000..384000 Hz.
    static std::shared_ptr<AudioClip> Create(std::string name, int lengthSamples, int channels,
                                             int frequency);

    const std::string& name() const { return _name; }
    int samples() const { return _samples; }
    int channels() const { return _channels; }
    int frequency() const { return _frequency; }
    // Duration in seconds.
    float length() const { return static_cast<float>(_samples) / static_cast<float>(_frequency); }

    // Copies data.size() samples starting at frame `offsetSamples`, wrapping at the end. False
    // (and nothing copied) when the offset is outside the clip or `data` is longer than the clip.
    bool GetData(std::span<float> data, int offsetSamples) const;
    // Writes `data` starting at frame `offsetSamples`, wrapping; the same limits as GetData.
    bool SetData(std::span<const float> data, int offsetSamples);

    // Runs f(std::span<const float> all) with the lock held, for readers that index freely.
    template <typename F> void Read(F&& f) const {
        std::lock_guard lock(_mutex);
        f(std::span<const float>(_data));
    }

private:
    AudioClip(std::string name, int lengthSamples, int channels, int frequency);
    bool Fits(size_t count, int offsetSamples) const;

    const std::string _name;
    const int _samples;
    const int _channels;
    const int _frequency;
    mutable std::mutex _mutex;
    std::vector<float> _data;
};

} // namespace orvane
