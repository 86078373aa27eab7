/*
 * Reads WAV files into mono float samples, changes their rate and writes 16-bit mono files.
 * ReadWav walks the chunks to find the format and the data, and checks both before it converts a
 * sample. WavWriter puts a header down first, appends samples behind it and needs Close, called
 * directly or by its destructor, to fill in the final sizes.
 */
#include "platform/voicechat/WavFile.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <fmt/format.h>
#include <limits>

namespace orvane {
namespace {

constexpr std::uint16_t kFormatPcm = 1;
constexpr std::uint16_t kFormatFloat = 3;
constexpr std::uint16_t kFormatExtensible = 0xFFFE;

std::uint32_t U32(const std::uint8_t* p) {
    // The top byte is widened to unsigned first, since shifting it as an int could reach the sign
    // bit.
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
std::uint16_t U16(const std::uint8_t* p) {
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

WavReadResult Refuse(const std::filesystem::path& path, std::string_view why) {
    return {std::nullopt, fmt::format("{}: {}", path.string(), why)};
}

// Writes the low byte first on any host. The width of the field is that of T, so WriteHeader names
// the type in each call.
template <typename T> void Put(std::ofstream& out, T value) {
    std::array<char, sizeof(T)> bytes{};
    for (size_t i = 0; i < sizeof(T); ++i)
        bytes[i] = static_cast<char>((value >> (8 * i)) & 0xFF);
    out.write(bytes.data(), bytes.size());
}

} // namespace

WavReadResult ReadWav(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return Refuse(path, "cannot be opened");
    const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                          std::istreambuf_iterator<char>());
    // Twelve bytes cover both tags and the size between them, which is not checked.
    if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0 ||
        std::memcmp(bytes.data() + 8, "WAVE", 4) != 0)
        return Refuse(path, "not a RIFF WAVE file");

    std::uint16_t format = 0, channels = 0, bits = 0;
    std::uint32_t frequency = 0;
    const std::uint8_t* data = nullptr;
    size_t dataSize = 0;
    // Each step needs a full 8-byte chunk header inside the file. Chunks other than format and
    // data are passed over.
    for (size_t at = 12; at + 8 <= bytes.size();) {
        const std::uint32_t size = U32(bytes.data() + at + 4);
        const std::uint8_t* body = bytes.data() + at + 8;
        const size_t available = bytes.size() - at - 8;
        if (std::memcmp(bytes.data() + at, "fmt ", 4) == 0) {
            // The fields read below reach up to byte 16 of the chunk.
            if (size < 16 || size > available)
                return Refuse(path, "its format chunk is cut short");
            format = U16(body);
            channels = U16(body + 2);
            frequency = U32(body + 4);
            bits = U16(body + 14);
            // The sub-format lies at bytes 24 and 25, hence the minimum of 26.
            if (format == kFormatExtensible && size >= 26)
                format = U16(body + 24); // the sub-format's first two bytes
        } else if (std::memcmp(bytes.data() + at, "data", 4) == 0) {
            data = body;
            dataSize = std::min<size_t>(size, available); // a stream being written may say more
            break;
        }
        if (size > available)
            break;
        // Chunks are padded to an even length: one of 5 bytes at 12 puts the next at 26.
        at += 8 + size + (size & 1);
    }
    // The walk stops at the data chunk, so a format chunk behind it is not seen and channels is
    // still 0. This also keeps zero out of the divisions below.
    if (channels == 0)
        return Refuse(path, "no format chunk before the data");
    if (data == nullptr)
        return Refuse(path, "no data chunk");
    if (!((format == kFormatPcm && bits == 16) || (format == kFormatFloat && bits == 32)))
        return Refuse(path, fmt::format("format {} with {}-bit samples; 16-bit PCM or 32-bit float expected",
                                        format, bits));
    if (channels > 8 || frequency < 1000 || frequency > 384000)
        return Refuse(path, fmt::format("{} channels at {} Hz are out of range", channels, frequency));

    const size_t sampleBytes = bits / 8;
    // An incomplete last frame is dropped: 1001 bytes of 16-bit stereo give 250 frames.
    const size_t frames = dataSize / (sampleBytes * channels);
    WavAudio audio;
    audio.frequency = static_cast<int>(frequency);
    audio.samples.resize(frames);
    for (size_t i = 0; i < frames; ++i) {
        float sum = 0;
        for (size_t c = 0; c < channels; ++c) {
            const std::uint8_t* p = data + (i * channels + c) * sampleBytes;
            if (format == kFormatPcm) {
                // The cast to int16 restores the sign, and -32768 becomes exactly -1.
                sum += static_cast<float>(static_cast<std::int16_t>(U16(p))) / 32768.0f;
            } else {
                float value = 0;
                const std::uint32_t raw = U32(p);
                std::memcpy(&value, &raw, sizeof value);
                // A NaN or infinity counts as silence, so it cannot spoil the average of the other
                // channels.
                sum += std::isfinite(value) ? value : 0.0f;
            }
        }
        // The channels are averaged. Float files may hold values beyond full scale, so the result
        // is clamped.
        audio.samples[i] = std::clamp(sum / static_cast<float>(channels), -1.0f, 1.0f);
    }
    return {std::move(audio), {}};
}

// Interpolates linearly between the two nearest input samples, with no low-pass filter when the
// rate goes down.
std::vector<float> Resample(std::span<const float> samples, int frequency, int targetFrequency) {
    if (frequency == targetFrequency || samples.empty())
        return {samples.begin(), samples.end()};
    const double step = static_cast<double>(frequency) / targetFrequency;
    // From 24000 to 48000 Hz the step is 0.5, so 3 samples give floor(2 / 0.5) + 1 = 5, the last
    // one exactly on the final input. The early return for empty input keeps size() - 1 from
    // wrapping.
    const auto count = static_cast<size_t>(std::floor(static_cast<double>(samples.size() - 1) / step)) + 1;
    std::vector<float> out(count);
    for (size_t i = 0; i < count; ++i) {
        const double position = static_cast<double>(i) * step;
        const auto index = static_cast<size_t>(position);
        const double fraction = position - static_cast<double>(index);
        // The last input sample has no successor and stands in for it.
        const float next = index + 1 < samples.size() ? samples[index + 1] : samples[index];
        out[i] = static_cast<float>(samples[index] + fraction * (next - samples[index]));
    }
    return out;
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
        // Clamping keeps the product within int16, and NaN has to go first because lround has no
        // defined result for it. 0.5 is stored as 16384.
        const float clamped = std::isfinite(sample) ? std::clamp(sample, -1.0f, 1.0f) : 0.0f;
        Put(_file, static_cast<std::uint16_t>(static_cast<std::int16_t>(std::lround(clamped * 32767.0f))));
    }
    _samples += samples.size();
}

void WavWriter::AppendSilence(size_t samples) {
    static const std::array<float, 960> kSilence{};
    // Goes out in blocks of up to 960: 2000 samples are written as 960, 960 and 80.
    while (samples > 0) {
        const size_t count = std::min(samples, kSilence.size());
        Append(std::span(kSilence).first(count));
        samples -= count;
    }
}

void WavWriter::Close() {
    // After the first Close the file is no longer open, so the destructor's call does nothing.
    if (!_file.is_open())
        return;
    _file.seekp(0);
    WriteHeader();
    _file.close();
}

void WavWriter::WriteHeader() {
    const auto dataBytes = static_cast<std::uint32_t>(std::min<std::uint64_t>(_samples * 2, 0xFFFFFFF0u));
    _file.write("RIFF", 4);
    // The RIFF size leaves out its own first 8 bytes: 100 samples give 36 + 200 = 236.
    Put<std::uint32_t>(_file, 36 + dataBytes);
    _file.write("WAVEfmt ", 8);
    Put<std::uint32_t>(_file, 16);
    Put<std::uint16_t>(_file, kFormatPcm);
    Put<std::uint16_t>(_file, 1);
    Put<std::uint32_t>(_file, static_cast<std::uint32_t>(_frequency));
    // Bytes per second, then bytes per frame, then bits per sample; at 48000 Hz the first is
    // 96000.
    Put<std::uint32_t>(_file, static_cast<std::uint32_t>(_frequency) * 2);
    Put<std::uint16_t>(_file, 2);
    Put<std::uint16_t>(_file, 16);
    _file.write("data", 4);
    Put<std::uint32_t>(_file, dataBytes);
    // Back to the end, so that appended samples land behind the header.
    _file.seekp(0, std::ios::end);
}

} // namespace orvane
