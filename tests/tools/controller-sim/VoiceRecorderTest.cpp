// The simulator's side of voice: a WAV played into the chat (VoiceSpeaker) and relayed voice
// written to WAV files (VoiceRecorder), checked against each other.
#include "VoiceRecorder.h"

#include "VoiceSpeaker.h"
#include "WavFile.h"
#include "platform/voicechat/VoiceFormat.h"
#include "platform/voicechat/VoicePacket.h"
#include "platform/voicechat/VoiceSender.h"

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <numbers>
#include <optional>
#include <unistd.h>

namespace orvane {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;
using namespace std::chrono_literals;

// Builds a speech-like test signal: tones of 220 and 660 Hz under a loudness that swings between 0
// and 1 three times a second. The peak stays below 0.4 + 0.2 = 0.6, so nothing clips. Each sample
// is computed from its time, not its index, so the same sound can be made at another rate and
// compared with a resampled one.
std::vector<float> Voiced(size_t samples, int frequency) {
    std::vector<float> out(samples);
    for (size_t i = 0; i < samples; ++i) {
        const double t = static_cast<double>(i) / frequency;
        out[i] = static_cast<float>((0.5 + 0.5 * std::sin(2 * std::numbers::pi * 3 * t)) *
                                    (0.4 * std::sin(2 * std::numbers::pi * 220 * t) +
                                     0.2 * std::sin(2 * std::numbers::pi * 660 * t)));
    }
    return out;
}

// Root mean square level. An empty span gives 0 instead of a division by zero.
double Rms(std::span<const float> samples) {
    double sum = 0;
    for (float s : samples)
        sum += s * s;
    return samples.empty() ? 0 : std::sqrt(sum / static_cast<double>(samples.size()));
}

// Looks for `in` inside `out`, allowing `out` to be late by up to `maxLag` samples, as a codec or
// resampler may delay it. The result is normalised over the overlap, so a change of volume doesn't
// lower it: 1 is the same waveform, and an inverted one scores no better than the starting 0. Only
// even lags are tried, which halves the work.
double BestCorrelation(std::span<const float> in, std::span<const float> out, size_t maxLag) {
    double best = 0;
    for (size_t lag = 0; lag <= maxLag; lag += 2) {
        double dot = 0, a = 0, b = 0;
        for (size_t i = 0; i + lag < out.size() && i < in.size(); ++i) {
            dot += in[i] * out[i + lag];
            a += in[i] * in[i];
            b += out[i + lag] * out[i + lag];
        }
        // A silent overlap has no energy to divide by, so that lag is passed over.
        if (a > 0 && b > 0)
            best = std::max(best, dot / std::sqrt(a * b));
    }
    return best;
}

class VoiceRecorderTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and the test's name keep test runs that go on side by side out of each
        // other's files.
        _dir = fs::temp_directory_path() / ("orvane-recorder-" + std::to_string(::getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(_dir);
    }
    void TearDown() override { fs::remove_all(_dir); }

    fs::path _dir;
};

TEST_F(VoiceRecorderTest, WritesEachSpeakerInOrderWithLossRebuiltAndPausesAsSilence) {
    const std::vector<float> spoken = Voiced(kVoiceFrequency, kVoiceFrequency); // 1 s = 50 frames
    std::vector<Bytes> packets;
    // The sender's 7 is not what names the file below: that is the 4 handed to Receive.
    VoiceSender sender(7, [&](Bytes packet) { packets.push_back(std::move(packet)); });
    sender.Feed(spoken);
    sender.Skip(kVoiceFrequency / 2); // half a second released
    sender.StartSpurt();
    sender.Feed(spoken);
    // Two spurts of 50 packets; the skipped half second sends none. The test must stop here if the
    // count is off, since the next two lines index into the packets.
    ASSERT_EQ(packets.size(), 100u);
    std::swap(packets[20], packets[21]); // reordered on the way
    // Packet 70 is the 21st frame of the second spurt, well inside speech, so the gap has
    // neighbours on both sides.
    packets.erase(packets.begin() + 70); // and one lost

    {
        // SetUp made only `_dir`, so the recorder has to create "voices" itself. The block ends
        // the recorder's life before the WAV is read back.
        VoiceRecorder recorder(_dir / "voices");
        ASSERT_TRUE(recorder.IsOpen()) << recorder.error();
        for (const Bytes& packet : packets)
            recorder.Receive(4, packet);
        // Three bytes are no voice packet: they must be counted as refused and leave the recording
        // as it is.
        recorder.Receive(4, Bytes{1, 2, 3});
        EXPECT_EQ(recorder.refused(), 1u);
        ASSERT_EQ(recorder.files().size(), 1u);
        EXPECT_EQ(recorder.files()[0].filename(), "voice-4.wav");
    }
    const WavReadResult read = ReadWav(_dir / "voices" / "voice-4.wav");
    ASSERT_TRUE(read.audio) << read.error;
    EXPECT_EQ(read.audio->frequency, kVoiceFrequency);
    const std::vector<float>& heard = read.audio->samples;
    // 50 + 25 + 50 frames: the lost packet still takes up its place in time, and the swapped pair
    // adds nothing.
    ASSERT_EQ(heard.size(), 125u * kVoiceFrameSamples) << "1 s, the 0.5 s pause, 1 s";
    const std::span all(heard);
    EXPECT_GT(BestCorrelation(spoken, all.first(50 * kVoiceFrameSamples), 800), 0.9);
    // The pause covers frames 50 to 74. Frames 51 to 73 are checked, leaving one at either end for
    // speech that rings on or sets in.
    EXPECT_LT(Rms(all.subspan(51 * kVoiceFrameSamples, 23 * kVoiceFrameSamples)), 1e-3) << "silent pause";
    // The second spurt starts at frame 75 and contains the rebuilt frame, hence a slightly lower
    // bound than for the first.
    EXPECT_GT(BestCorrelation(spoken, all.subspan(75 * kVoiceFrameSamples), 800), 0.85);
}

TEST_F(VoiceRecorderTest, SpeakerHandsOutPacketsAtThePaceOfSpeech) {
    // A 22.05 kHz file, as espeak-ng writes them, half a second long.
    const WavAudio audio{22050, Voiced(11025, 22050)};
    // 11025 samples at 22050 Hz are 0.5 s, which makes 25 packets of 20 ms.
    VoiceSpeaker speaker = VoiceSpeaker::FromSamples(audio, 0xABC);
    EXPECT_EQ(speaker.packetCount(), 25u);
    EXPECT_EQ(speaker.duration(), 500ms);
    // Packet n falls due at n * 20 ms, and Due returns those not handed out before: packet 0 at 0
    // ms, packet 1 by 39 ms, packet 2 at exactly 40 ms.
    EXPECT_EQ(speaker.Due(0ms).size(), 1u);
    EXPECT_EQ(speaker.Due(39ms).size(), 1u);
    EXPECT_EQ(speaker.Due(40ms).size(), 1u);
    EXPECT_EQ(speaker.Due(40ms).size(), 0u) << "nothing twice";
    // A late call gets the whole backlog at once: packets 3 to 24, which are 22. Sequence numbers
    // start at 0, so the last one is 24.
    const auto rest = speaker.Due(10s);
    EXPECT_EQ(rest.size(), 22u);
    EXPECT_TRUE(speaker.finished());
    const auto last = VoicePacket::Parse(rest.back());
    ASSERT_TRUE(last);
    EXPECT_EQ(last->sequence, 24u);
    EXPECT_EQ(last->speakerId, 0xABCu);
}

TEST_F(VoiceRecorderTest, ASpokenSentenceComesOutAsTheSameSpeech) {
    if (std::system("command -v espeak-ng >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "espeak-ng is not installed";
    const fs::path said = _dir / "said.wav";
    // The single quotes keep the shell from splitting the path and the sentence.
    const std::string command = "espeak-ng -w '" + said.string() + "' 'The patient is breathing normally.'";
    ASSERT_EQ(std::system(command.c_str()), 0);
    VoiceSpeaker::Opened opened = VoiceSpeaker::Open(said, 1);
    ASSERT_TRUE(opened.speaker) << opened.error;
    {
        VoiceRecorder recorder(_dir);
        // The last packet falls due before the duration is over, so one call at that time yields
        // the whole sentence without any real waiting.
        for (const Bytes& packet : opened.speaker->Due(opened.speaker->duration()))
            recorder.Receive(9, packet);
    }
    const WavReadResult original = ReadWav(said);
    const WavReadResult heard = ReadWav(_dir / "voice-9.wav");
    ASSERT_TRUE(original.audio && heard.audio);
    // The recording is at the voice rate, so the original is brought to that rate before lengths,
    // levels and waveforms are compared.
    const std::vector<float> reference =
        Resample(original.audio->samples, original.audio->frequency, kVoiceFrequency);
    EXPECT_NEAR(static_cast<double>(heard.audio->samples.size()), static_cast<double>(reference.size()),
                kVoiceFrameSamples);
    EXPECT_NEAR(Rms(heard.audio->samples), Rms(reference), 0.2 * Rms(reference));
    EXPECT_GT(BestCorrelation(reference, heard.audio->samples, 800), 0.7);
}

// A WAV file's bytes: a 16-byte format chunk and a data chunk that says it holds `dataSize` bytes
// (by default what follows).
std::string WavBytes(std::uint16_t format, std::uint16_t channels, std::uint32_t rate, std::uint16_t bits,
                     const std::string& data, std::optional<std::uint32_t> dataSize = std::nullopt) {
    std::string out;
    // Appends the lowest `bytes` bytes of the value, low byte first, as RIFF stores its numbers.
    const auto put = [&](std::uint64_t value, int bytes) {
        for (int i = 0; i < bytes; ++i)
            out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
    };
    // Bytes of one sample across the channels: 2 channels of 16 bits give 4, one of 24 bits gives
    // 3.
    const std::uint16_t block = static_cast<std::uint16_t>(channels * bits / 8);
    out += "RIFF";
    // The RIFF size counts what follows its own 8 bytes: "WAVE" (4), the format chunk (8 + 16),
    // the data chunk's header (8), then the data. It stays true to the real data even when
    // `dataSize` does not.
    put(36 + data.size(), 4);
    out += "WAVEfmt ";
    put(16, 4);
    put(format, 2);
    put(channels, 2);
    put(rate, 4);
    put(rate * block, 4);
    put(block, 2);
    put(bits, 2);
    out += "data";
    put(dataSize.value_or(static_cast<std::uint32_t>(data.size())), 4);
    return out + data;
}

// Low byte first: -16384 is 0xC000 and becomes 00 C0.
std::string Le16(std::initializer_list<std::int16_t> samples) {
    std::string out;
    for (std::int16_t sample : samples) {
        out.push_back(static_cast<char>(sample & 0xFF));
        out.push_back(static_cast<char>((sample >> 8) & 0xFF));
    }
    return out;
}

// Copies the floats as the machine holds them, so the result is little-endian on a little-endian
// host.
std::string LeFloat(std::initializer_list<float> samples) {
    std::string out;
    for (float sample : samples)
        out.append(reinterpret_cast<const char*>(&sample), sizeof sample);
    return out;
}

TEST_F(VoiceRecorderTest, ReadWavMixesEveryCommonShapeToMonoAtItsOwnRate) {
    const auto write = [&](const std::string& name, const std::string& bytes) {
        // The temporary stream closes at the end of the statement, so the bytes are in the file
        // before its path is returned.
        std::ofstream(_dir / name, std::ios::binary) << bytes;
        return _dir / name;
    };
    struct Case {
        const char* name;
        std::string bytes;
        int frequency;
        std::vector<float> expected;
    };
    // The expected values are the channels' average at full scale 1. 8-bit is centred on 128: 0xC0
    // gives (192 - 128) / 128 = 0.5 and 0x00 gives -1. 16384 and -16384 cancel to 0; 0x400000 of
    // 0x800000 is 0.5. Strings holding zero bytes need their explicit length, or they would end at
    // the first one.
    const std::vector<Case> cases = {
        {"8-bit unsigned mono", WavBytes(1, 1, 8000, 8, std::string("\x80\xC0\x00", 3)), 8000, {0, 0.5f, -1}},
        {"16-bit stereo at 44.1 kHz",
         WavBytes(1, 2, 44100, 16, Le16({16384, -16384, 8192, 8192})),
         44100,
         {0, 0.25f}},
        {"24-bit mono",
         WavBytes(1, 1, 22050, 24, std::string("\x00\x00\x40\x00\x00\xC0", 6)),
         22050,
         {0.5f, -0.5f}},
        {"float stereo",
         WavBytes(3, 2, 48000, 32, LeFloat({1.0f, 0.0f, -0.5f, -0.5f})),
         48000,
         {0.5f, -0.5f}},
    };
    for (const Case& c : cases) {
        const WavReadResult read = ReadWav(write("shape.wav", c.bytes));
        ASSERT_TRUE(read.audio) << c.name << ": " << read.error;
        EXPECT_EQ(read.audio->frequency, c.frequency) << c.name;
        ASSERT_EQ(read.audio->samples.size(), c.expected.size()) << c.name;
        for (size_t i = 0; i < c.expected.size(); ++i)
            EXPECT_NEAR(read.audio->samples[i], c.expected[i], 0.01) << c.name << " sample " << i;
    }
}

TEST_F(VoiceRecorderTest, ReadWavRefusesWhatItCannotPlayWithThePathAndTheReason) {
    const auto write = [&](const std::string& name, const std::string& bytes) {
        std::ofstream(_dir / name, std::ios::binary) << bytes;
        return _dir / name;
    };
    const std::string tenSamples = Le16({1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
    // 64 bytes: 44 of headers and 20 of samples. Less 7, it holds 13 of the 20 data bytes; the
    // first 36 bytes end just before the "data" tag; the first 22 end inside the format chunk,
    // after its format number.
    const std::string whole = WavBytes(1, 1, 16000, 16, tenSamples);
    struct Case {
        fs::path path;
        const char* why;
    };
    for (const Case& c : {
             Case{_dir / "missing.wav", "Couldn't open"},
             Case{write("text.wav", "hello, not audio at all, just some text"), "not a Waveform file"},
             // A data chunk that says more than the file holds, and a file cut in its last frame.
             Case{write("long.wav", WavBytes(1, 1, 16000, 16, tenSamples, 4000)),
                  "read data of WAVE data chunk"},
             Case{write("cut.wav", whole.substr(0, whole.size() - 7)), "read data of WAVE data chunk"},
             Case{write("nodata.wav", whole.substr(0, 36)), "Missing data chunk"},
             Case{write("shortfmt.wav", whole.substr(0, 22)), "Missing data chunk"},
             Case{write("nochannels.wav", WavBytes(1, 0, 16000, 16, tenSamples)), "number of channels"},
         }) {
        const WavReadResult read = ReadWav(c.path);
        EXPECT_FALSE(read.audio) << c.path;
        // The message must name the file as well as the reason, so a user can tell which one was
        // refused.
        EXPECT_NE(read.error.find(c.path.string() + ": "), std::string::npos) << read.error;
        EXPECT_NE(read.error.find(c.why), std::string::npos) << c.path << ": " << read.error;
    }
}

TEST_F(VoiceRecorderTest, ResampledSpeechKeepsItsLengthAndItsPitch) {
    for (const int rate : {8000, 22050, 44100, 96000}) {
        const std::vector<float> speech = Voiced(static_cast<size_t>(rate), rate); // one second
        const std::vector<float> at48 = Resample(speech, rate, kVoiceFrequency);
        EXPECT_NEAR(static_cast<double>(at48.size()), kVoiceFrequency, kVoiceFrequency / 100.0) << rate;
        // Compares with the same second computed directly at the voice rate; a shifted pitch would
        // drift out of step and score low.
        EXPECT_GT(BestCorrelation(Voiced(kVoiceFrequency, kVoiceFrequency), at48, 800), 0.9) << rate;
    }
}

} // namespace
} // namespace orvane
