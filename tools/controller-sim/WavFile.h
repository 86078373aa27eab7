#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace orvane {

// Mono audio read from a WAV file: channels averaged, samples in [-1, 1].
struct WavAudio {
    int frequency = 0;
    std::vector<float> samples;
};

struct WavReadResult {
    std::optional<WavAudio> audio;
    // Why the file was refused, when it was.
    std::string error;
};

// Reads a RIFF WAVE file with SDL: PCM of 8 to 32 bits, float, A-law, µ-law or ADPCM, 1 to 8
// channels, at its own rate (what espeak-ng, sox and most tools write). A file SDL cannot read, or
// whose data chunk ends before its stated size, is refused with the path and the reason. Sets
// SDL's WAVE truncation hint to "strict" for the process. Any thread.
WavReadResult ReadWav(const std::filesystem::path& path);

// `samples` at `frequency` resampled to `targetFrequency` by SDL's audio stream. Both rates must be
// positive.
std::vector<float> Resample(std::span<const float> samples, int frequency, int targetFrequency);

// Writes a mono 16-bit PCM WAV file as samples come; the header's sizes are filled in by Close (or
// the destructor). Samples are clamped to [-1, 1]. One thread at a time.
//
//   WavWriter wav(path, 48000);
//   if (!wav.IsOpen()) ...;
//   wav.Append(decoded);
class WavWriter {
public:
    WavWriter(const std::filesystem::path& path, int frequency);
    ~WavWriter();
    WavWriter(const WavWriter&) = delete;
    WavWriter& operator=(const WavWriter&) = delete;

    bool IsOpen() const { return _file.is_open(); }
    void Append(std::span<const float> samples);
    void AppendSilence(size_t samples);
    void Close();
    std::uint64_t samplesWritten() const { return _samples; }

private:
    void WriteHeader();

    std::ofstream _file;
    int _frequency;
    std::uint64_t _samples = 0;
};

} // namespace orvane
