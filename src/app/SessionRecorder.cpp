/*
 * Turns callbacks from the link, the response board, the voice component and the tagged video
 * player into entries of one session record. Start hooks the listeners up; from then on each one
 * builds its JSON details and passes them to Add, which appends the event and then calls
 * onChanged. Two pieces of state span events: the start time of a transmission and the headset of
 * the current play.
 */
#include "app/SessionRecorder.h"

#include "controls/ResponseManager.h"
#include "link/CustomNetworkManager.h"
#include "link/LinkEvents.h"
#include "liveview/NetworkVideoPlayer.h"
#include "liveview/SideLoadController.h"
#include "platform/device/Log.h"
#include "platform/runtime/GameObject.h"
#include "platform/runtime/Scene.h"
#include "platform/ui/Toast.h"
#include "voice/ServerData.h"

namespace orvane {

// Members are initialised in the order of their declaration, so _binding has to stay declared
// before _record, whose problem callback is made from it.
SessionRecorder::SessionRecorder(MainThreadQueue& queue, std::filesystem::path folder)
    : _binding(queue, *this),
      _record(std::move(folder), _binding.Bind<std::string>(&SessionRecorder::ShowProblem)) {}

// Each source is looked up here only. One that is absent is skipped without a message, and its
// events stay out of the record.
void SessionRecorder::Start() {
    ConnectLink();
    ConnectBoard();
    ConnectTalk();
    ConnectPlayer();
    if (onChanged)
        onChanged();
}

void SessionRecorder::NewSession() {
    _record.Begin();
    // A transmission begun in the old session would otherwise put its start time into the new one;
    // its end is now recorded with length 0.
    _talkSince.reset();
    if (onChanged)
        onChanged();
}

void SessionRecorder::Add(std::string_view kind, nlohmann::json details) {
    _record.Add(kind, std::move(details));
    if (onChanged)
        onChanged();
}

void SessionRecorder::ConnectLink() {
    LinkEvents* events = LinkEvents::In(scene());
    if (!events)
        return;
    events->linkUp.AddListener([this] {
        std::string address;
        // With no manager or no server address yet, the event is still recorded, with an empty
        // address.
        if (auto* manager = scene().FindObjectOfType<CustomNetworkManager>())
            if (const auto& uri = manager->client().serverUri())
                address = uri->Host() + ":" + std::to_string(uri->Port());
        Add("linkUp", {{"address", address}});
    });
    events->linkLost.AddListener([this] { Add("linkLost"); });
    events->patientList.AddListener([this](const std::shared_ptr<CharactersToLoad>& patients) {
        nlohmann::json names = nlohmann::json::array();
        // A missing list gives an empty array. A null patient or one without a name gives an empty
        // string, so the array keeps the list's length and order.
        if (patients && patients->GetPatients())
            for (const auto& patient : *patients->GetPatients())
                names.push_back(patient && patient->patientName ? *patient->patientName : std::string());
        Add("patientListArrived", {{"names", std::move(names)}});
    });
    events->responseKeys.AddListener([this](const std::vector<std::string>& keys) {
        Add("responsesArrived", {{"responses", keys}});
    });
}

void SessionRecorder::ConnectBoard() {
    ResponseManager* board = ResponseManager::Instance();
    if (!board)
        return;
    board->onPatientPicked.AddListener([this](const std::string& patient) {
        Add("patientPicked", {{"patient", patient}});
    });
    board->onResponseSent.AddListener([this](const std::string& patient, const std::string& response) {
        Add("responseSent", {{"patient", patient}, {"response", response}});
    });
}

void SessionRecorder::ConnectTalk() {
    auto* voice = scene().FindObjectOfType<ServerData>();
    if (!voice)
        return;
    voice->onTalkStarted.AddListener([this] {
        _talkSince = std::chrono::steady_clock::now();
        Add("talkStarted");
    });
    voice->onTalkEnded.AddListener([this] {
        // Measured on the steady clock, so a change of the system time cannot distort it. An end
        // without a start counts as 0; otherwise seconds are rounded to milliseconds, 1.23456
        // becoming 1.235.
        const double length =
            _talkSince ? std::chrono::duration<double>(std::chrono::steady_clock::now() - *_talkSince).count()
                       : 0.0;
        _talkSince.reset();
        Add("talkEnded", {{"length", std::round(length * 1000.0) / 1000.0}});
    });
}

std::string SessionRecorder::WatchedHeadset() {
    return SideLoadController::isSideLoaded ? SideLoadController::deviceName : std::string();
}

void SessionRecorder::ConnectPlayer() {
    // The main player (the grid's tiles play too, untagged).
    GameObject* tagged = scene().FindWithTag(VideoPlayer::kTag);
    auto* player = tagged ? tagged->GetComponent<NetworkVideoPlayer>() : nullptr;
    if (!player)
        return;
    // Evaluated at each call, so a change of recordVideo, of the headset or of the session's file
    // takes effect at the next one. An empty string means no recording.
    player->recordingFile = [this]() -> std::string {
        if (!recordVideo || WatchedHeadset().empty())
            return {};
        const auto folder = _record.file().parent_path();
        return (folder / RecordingFileName(WatchedHeadset(), FileStamp(std::chrono::system_clock::now())))
            .string();
    };
    player->onPlay.AddListener([this](const std::string& recording) {
        // Kept from the start of the play, so that its stop or failure names the same headset even
        // if the controller's static state has changed by then.
        _watching = WatchedHeadset();
        nlohmann::json details{{"headset", _watching}};
        // Only the file name is recorded, without its folder; the key is left out when nothing is
        // recorded.
        if (!recording.empty())
            details["recording"] = std::filesystem::path(recording).filename().string();
        Add("headsetWatched", std::move(details));
    });
    player->onStop.AddListener([this] { Add("streamStopped", {{"headset", _watching}}); });
    player->onEnd.AddListener([this](StreamEnd end) {
        Add("streamFailed", {{"headset", _watching}, {"reason", StreamEndText(_watching, end)}});
    });
}

void SessionRecorder::ShowProblem(std::string problem) {
    // The cause goes to the log only; the notice on the screen stays general.
    log::Warning("The session record cannot be written ({}); the remote goes on without it.", problem);
    Toast::Show(scene(), "The session record cannot be written");
}

const MessageTable& SessionRecorder::Messages() const {
    static const auto table =
        MessageTable::Of<SessionRecorder>({{"NewSession", &SessionRecorder::NewSession}});
    return table;
}

} // namespace orvane
