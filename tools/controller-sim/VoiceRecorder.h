#pragma once

#include "WavFile.h"
#include "platform/voicechat/OpusVoiceDecoder.h"

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace orvane {

// Writes what each speaker says, as relayed voice packets, to a WAV file per speaker:
// DIRECTORY/voice-<speaker net id>.wav, 48 kHz mono 16-bit, starting at the speaker's first
// packet. Frames go in sequence order after a short reorder window; a lost frame is rebuilt from
// the next packet's FEC or concealed; the pause between two talk spurts (a jump in the sequence,
// which tells time) is written as silence, so the file keeps the speaker's timing. A pause above
// kMaxSilenceSeconds is written as that much. Malformed packets are counted and dropped.
//
// For the controller simulator's --record-voice. One thread at a time (the server's main thread).
//
//   VoiceRecorder recorder(directory);
//   server.onVoice = [&](ConnectionId, std::uint32_t netId, auto payload) { recorder.Receive(netId, payload);
//   };
//   ...
//   recorder.Close();   // flushes and finishes every file
class VoiceRecorder {
public:
    static constexpr std::uint32_t kReorderFrames = 3;
    static constexpr std::uint32_t kConcealFrames = 5;
    static constexpr int kMaxSilenceSeconds = 60;

    // Creates the directory when missing; check IsOpen.
    explicit VoiceRecorder(std::filesystem::path directory);
    ~VoiceRecorder();
    VoiceRecorder(const VoiceRecorder&) = delete;
    VoiceRecorder& operator=(const VoiceRecorder&) = delete;

    bool IsOpen() const { return _open; }
    const std::string& error() const { return _error; }

    void Receive(std::uint32_t speakerNetId, std::span<const std::uint8_t> payload);
    // Writes what is still in the reorder windows and finishes the files.
    void Close();

    std::vector<std::filesystem::path> files() const;
    std::uint64_t refused() const { return _refused; }

private:
    struct Speaker;

    void Flush(Speaker& speaker, bool all);

    std::filesystem::path _directory;
    bool _open = false;
    std::string _error;
    std::map<std::uint32_t, std::unique_ptr<Speaker>> _speakers;
    std::uint64_t _refused = 0;
};

} // namespace orvane
