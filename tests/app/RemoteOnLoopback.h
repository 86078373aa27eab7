#pragma once

#include "platform/runtime/RuntimeTestSupport.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace orvane {
class CustomNetworkManager;
class NetworkController;
class NetworkManager;
} // namespace orvane

namespace orvane::testing {

// (patient name, model name) rows of a patient list, in order.
using PatientRows = std::vector<std::pair<std::string, std::string>>;

// A response as the controller received it in CmdResponseTrigger.
struct SentResponse {
    std::string patientName;
    std::string response;
    bool operator==(const SentResponse&) const = default;
    friend void PrintTo(const SentResponse& sent, std::ostream* out) {
        *out << "{" << sent.patientName << ", " << sent.response << "}";
    }
};

// One response button on the board: its label and the patient and response a press sends.
struct BoardButton {
    std::string label;
    std::string patientName;
    std::string response;
    friend void PrintTo(const BoardButton& button, std::ostream* out) {
        *out << "{" << button.label << " for " << button.patientName << "}";
    }
};

// The remote's own scene, as the program builds it, on a manual clock, linked over loopback to a
// controller's server in this process. Client calls reach the remote by the receive path of its
// link (the call dispatcher, addressed to the remote's own player object); what the remote sends
// travels to the server, where every CmdResponseTrigger is recorded. The operator's acts are
// presses of the scene's buttons. Main thread only; one at a time per process (the command
// observer of the server is process-wide).
class RemoteOnLoopback {
public:
    RemoteOnLoopback();
    ~RemoteOnLoopback();
    RemoteOnLoopback(const RemoteOnLoopback&) = delete;
    RemoteOnLoopback& operator=(const RemoteOnLoopback&) = delete;

    // Whether the remote is linked and its own player object is live (false when setting up failed).
    bool linked() const;

    // ---- The controller
    void SendPatients(const PatientRows& patients); // RpcSetCharactersToLoad
    void SendPatientsForDevice(const PatientRows& patients, const std::string& deviceId);
    void SendResponses(const std::vector<std::string>& keys); // RpcResponseSetup
    // The controller goes away: the remote notices the loss. Then it comes back and the remote
    // connects again. False when either did not happen in time.
    bool DropLink();
    bool Reconnect();

    // ---- The operator
    // Opens the patient panel from the header when it is closed, then presses the patient button
    // at `index`; false when there is no such button or it cannot be pressed.
    bool PickPatient(std::size_t index);
    // Presses the response button at `index` once every earlier notice is over; the notice it
    // shows (nothing when it showed none or the button cannot be pressed).
    std::optional<std::string> PressResponse(std::size_t index);

    // ---- What the operator sees and what reached the controller
    std::string Header() const; // the text of the header's patient label
    std::vector<BoardButton> Board() const;
    std::vector<std::string> PatientButtons() const; // the names on the patient buttons shown
    // Waits until the controller has received at least `count` responses; false when it did not.
    bool WaitForSent(std::size_t count);
    const std::vector<SentResponse>& sent() const { return _sent; }

    ManualWorld remote;
    ManualWorld controller;

private:
    NetworkController* LocalController() const;
    bool PumpUntil(const std::function<bool()>& done);
    void Receive(const char* call, const std::vector<std::uint8_t>& arguments);
    bool Connect();

    CustomNetworkManager* _link = nullptr;
    NetworkManager* _server = nullptr;
    std::uint16_t _serverPort = 0;
    std::vector<SentResponse> _sent;
};

} // namespace orvane::testing
