#include "WavFile.h"

#include <SDL.h>
#include <algorithm>
#include <array>
#include <cmath>
#include <fmt/format.h>
#include <memory>
#include <stdexcept>

namespace orvane {
namespace {

constexpr std::uint16_t kFormatPcm = 1;
// Bytes handed to SDL's stream at a time (its calls count in int).
constexpr size_t kChunkBytes = 1 << 20;
// Silence fed after the end of a resampled sound; more than SDL's filter keeps back.
constexpr size_t kFilterTailFrames = 4096;

WavReadResult Refuse(const std::filesystem::path& path, std::string_view why) {
    return {std::nullopt, fmt::format("{}: {}", path.string(), why)};
}

struct StreamFree {
    void operator()(SDL_AudioStream* stream) const { SDL_FreeAudioStream(stream); }
};

// Takes what `stream` has ready, as float samples, onto `out`.
bool Drain(SDL_AudioStream* stream, std::vector<float>& out) {
    const int available = SDL_AudioStreamAvailable(stream);
    const size_t at = out.size();
    out.resize(at + static_cast<size_t>(available) / sizeof(float));
    const int got = SDL_AudioStreamGet(stream, out.data() + at, available);
    if (got < 0)
        return false;
    out.resize(at + static_cast<size_t>(got) / sizeof(float));
    return true;
}

// `bytes` of `channels` interleaved samples of `format` at `from` Hz, as mono float at `to` Hz
// (channels mixed down). Nothing when SDL refuses, with SDL_GetError saying why.
std::optional<std::vector<float>> Convert(SDL_AudioFormat format, Uint8 channels, int from, int to,
                                          std::span<const std::uint8_t> bytes) {
    const std::unique_ptr<SDL_AudioStream, StreamFree> stream(
        SDL_NewAudioStream(format, channels, from, AUDIO_F32SYS, 1, to));
    if (!stream)
        return std::nullopt;
    // SDL takes whole sample frames only.
    const size_t frameBytes = SDL_AUDIO_BITSIZE(format) / 8u * channels;
    const size_t chunk = kChunkBytes / frameBytes * frameBytes;
    const size_t whole = bytes.size() / frameBytes * frameBytes;
    std::vector<float> out;
    for (size_t at = 0; at < whole; at += chunk) {
        const size_t count = std::min(chunk, whole - at);
        if (SDL_AudioStreamPut(stream.get(), bytes.data() + at, static_cast<int>(count)) != 0 ||
            !Drain(stream.get(), out))
            return std::nullopt;
    }
    if (SDL_AudioStreamFlush(stream.get()) != 0 || !Drain(stream.get(), out))
        return std::nullopt;
    return out;
}

template <typename T> void Put(std::ofstream& out, T value) {
    std::array<char, sizeof(T)> bytes{};
    for (size_t i = 0; i < sizeof(T); ++i)
        bytes[i] = static_cast<char>((value >> (8 * i)) & 0xFF);
    out.write(bytes.data(), bytes.size());
}

} // namespace

WavReadResult ReadWav(const std::filesystem::path& path) {
    // A data chunk that ends early is an error, not a shorter sound; the RIFF size is not looked at
    // (streaming writers leave it open).
    SDL_SetHint(SDL_HINT_WAVE_TRUNCATION, "strict");
    SDL_AudioSpec format{};
    Uint8* buffer = nullptr;
    Uint32 length = 0;
    if (SDL_LoadWAV(path.c_str(), &format, &buffer, &length) == nullptr)
        return Refuse(path, SDL_GetError());
    const std::unique_ptr<Uint8, decltype(&SDL_FreeWAV)> owned(buffer, &SDL_FreeWAV);
    std::optional<std::vector<float>> mono =
        Convert(format.format, format.channels, format.freq, format.freq, {buffer, length});
    if (!mono)
        return Refuse(path, SDL_GetError());
    for (float& sample : *mono)
        sample = std::isfinite(sample) ? std::clamp(sample, -1.0f, 1.0f) : 0.0f;
    return {WavAudio{format.freq, std::move(*mono)}, {}};
}

std::vector<float> Resample(std::span<const float> samples, int frequency, int targetFrequency) {
    if (frequency == targetFrequency || samples.empty())
        return {samples.begin(), samples.end()};
    // SDL's resampler keeps its filter's last input frames back even when flushed (512 in SDL
    // 2.26): silence after the end pushes them out, and the result is cut at the exact length.
    std::vector<float> padded(samples.begin(), samples.end());
    padded.resize(samples.size() + kFilterTailFrames, 0.0f);
    const std::span bytes(reinterpret_cast<const std::uint8_t*>(padded.data()),
                          padded.size() * sizeof(float));
    std::optional<std::vector<float>> resampled = Convert(AUDIO_F32SYS, 1, frequency, targetFrequency, bytes);
    if (!resampled)
        throw std::invalid_argument(
            fmt::format("cannot resample {} Hz to {} Hz: {}", frequency, targetFrequency, SDL_GetError()));
    const auto length =
        static_cast<size_t>(std::llround(static_cast<double>(samples.size()) * targetFrequency / frequency));
    resampled->resize(length, 0.0f);
    return std::move(*resampled);
}

WavWriter::WavWriter(const std::filesystem::path& path, int frequency)
    : _file(path, std::ios::binary | std::ios::trunc), _frequency(frequency) {
    if (_file)
        WriteHeader();
}

WavWriter::~WavWriter() {
    Close();
}

void WavWriter::Append(std::span<const float> samples) {
    if (!_file.is_open())
        return;
    for (float sample : samples) {
        const float clamped = std::isfinite(sample) ? std::clamp(sample, -1.0f, 1.0f) : 0.0f;
        Put(_file, static_cast<std::uint16_t>(static_cast<std::int16_t>(std::lround(clamped * 32767.0f))));
    }
    _samples += samples.size();
}

void WavWriter::AppendSilence(size_t samples) {
    static const std::array<float, 960> kSilence{};
    while (samples > 0) {
        const size_t count = std::min(samples, kSilence.size());
        Append(std::span(kSilence).first(count));
        samples -= count;
    }
}

void WavWriter::Close() {
    if (!_file.is_open())
        return;
    _file.seekp(0);
    WriteHeader();
    _file.close();
}

void WavWriter::WriteHeader() {
    const auto dataBytes = static_cast<std::uint32_t>(std::min<std::uint64_t>(_samples * 2, 0xFFFFFFF0u));
    _file.write("RIFF", 4);
    Put<std::uint32_t>(_file, 36 + dataBytes);
    _file.write("WAVEfmt ", 8);
    Put<std::uint32_t>(_file, 16);
    Put<std::uint16_t>(_file, kFormatPcm);
    Put<std::uint16_t>(_file, 1);
    Put<std::uint32_t>(_file, static_cast<std::uint32_t>(_frequency));
    Put<std::uint32_t>(_file, static_cast<std::uint32_t>(_frequency) * 2);
    Put<std::uint16_t>(_file, 2);
    Put<std::uint16_t>(_file, 16);
    _file.write("data", 4);
    Put<std::uint32_t>(_file, dataBytes);
    _file.seekp(0, std::ios::end);
}

} // namespace orvane
