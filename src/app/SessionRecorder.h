#pragma once

#include "platform/runtime/Component.h"
#include "platform/runtime/MainThreadBinding.h"
#include "session/SessionRecord.h"

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace orvane {

class MainThreadQueue;

// Keeps the session record of the remote (see docs/session.md): on its first frame it connects to
// what the operator does and what the link reports — the patient picked, each response sent, the
// push-to-talk transmission, the main player's plays, stops and failures, the link up and lost,
// the patient list and the responses that arrived — and appends each as an event. With
// `recordVideo`, every play of the main player also copies its stream to an MP4 beside the
// session file. A record that cannot be written is one notice on the screen (and a warning in the
// log) per session; the remote goes on. NewSession (the Session panel's control) begins a new
// session and file.
//
// Main thread only.
//
//   auto& recorder = object.AddComponent<SessionRecorder>(queue, SessionRecord::DefaultFolder());
class SessionRecorder final : public Component {
public:
    SessionRecorder(MainThreadQueue& queue, std::filesystem::path folder);

    bool recordVideo = false;
    // Called after each event and at a new session, for the panel.
    std::function<void()> onChanged;

    SessionRecord& record() { return _record; }

    void Start() override;
    void NewSession();
    const MessageTable& Messages() const override;

private:
    void Add(std::string_view kind, nlohmann::json details = nlohmann::json::object());
    void ConnectLink();
    void ConnectBoard();
    void ConnectTalk();
    void ConnectPlayer();
    void ShowProblem(std::string problem);
    static std::string WatchedHeadset();

    MainThreadBinding<SessionRecorder> _binding;
    SessionRecord _record;
    std::optional<std::chrono::steady_clock::time_point> _talkSince;
    std::string _watching; // the headset of the play under way
};

} // namespace orvane
