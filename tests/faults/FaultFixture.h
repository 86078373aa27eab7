#pragma once

#include "faults/NetworkLab.h"
#include "support/ChildProcess.h"

#include <chrono>
#include <filesystem>
#include <gtest/gtest.h>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

// What the fault scenarios share: a two-host lab (the controller on host 0, the remote on host 1),
// a scratch folder, scenario files, the programs started in their namespaces, and the remote's
// board read back from the scene dumps it writes.
namespace orvane::test {

inline constexpr char kConnectedStatus[] = "<b>Connected to controller successfully.</b>";
inline constexpr char kReconnectStatus[] = "Attempting to reconnect to Controller...";
inline constexpr char kResponseButtonPath[] = "Canvas/Board/Viewport/Content/ResponseButton(Clone)";
inline constexpr char kHeadsetContentPath[] = "Canvas/Lower/Headsets/Viewport/Content/";
inline constexpr char kPatientButtonPath[] = "Canvas/PatientPanel/List/PatientButton(Clone)";

// The remote's board in one scene dump.
struct Board {
    int index = 0; // the dump's number, in the order the remote wrote them
    std::string status;
    std::vector<std::string> responses;
    std::vector<std::string> headsets;
    std::vector<std::string> patients; // the patient panel's list
    std::string activePatient;         // the header's patient name
    std::filesystem::file_time_type written;

    bool connected() const { return status == kConnectedStatus; }
};

struct ScenarioText {
    std::vector<std::string> responses; // the keys the controller sends
    std::vector<std::string> labels;    // what the remote shows for them on an adult's board
    std::vector<std::string> headsets;  // names; addresses are made up inside the lab
    std::string extra;                  // more TOML (patients, events), appended as it stands
};

class FaultFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Skips the test (with the reason) when the lab cannot be made.
    bool MakeLab(int hosts = 2);

    std::string Path(const std::string& name) const { return (folder / name).string(); }
    std::string WriteScenario(const std::string& name, const ScenarioText& scenario) const;

    // The controller simulator on host `host` (with `moreArguments` after the usual ones); waits
    // until it listens.
    std::unique_ptr<ChildProcess> StartSimulator(const std::string& scenarioFile,
                                                 const std::string& eventsName,
                                                 const std::vector<std::string>& moreArguments = {},
                                                 int host = 0);
    // The headless remote on host `host` with `actions`, discovering `broadcastAddress` (the lab's
    // subnet broadcast when empty).
    std::unique_ptr<ChildProcess> StartRemote(const std::string& actions, int host = 1,
                                              const std::vector<std::string>& moreSettings = {});

    // "SECONDS dump FILE" lines from `from` to `to` seconds every `step`, files board-NNNNN.json.
    static std::string DumpSeries(double from, double to, double step, const std::string& folder,
                                  const std::string& prefix = "board");
    // The boards of every dump file with `prefix` in the folder, in the order written.
    std::vector<Board> ReadBoards(const std::string& prefix = "board") const;

    // Waits until the simulator's event log holds a command `call` (after `skip` of them).
    bool WaitForCommand(const std::string& eventsName, const std::string& call,
                        std::chrono::milliseconds timeout, int count = 1) const;
    std::vector<nlohmann::json> ReadEvents(const std::string& eventsName) const;

    // Resident memory of the only process in the host's namespace, in KiB (0 when unknown).
    long ResidentKiB(int host) const;

    std::filesystem::path folder;
    std::unique_ptr<NetworkLab> lab;
    std::string handshake;
    double linkTimeout = 1.0;
    double discoveryInterval = 0.2;
    std::string broadcastAddress;

private:
    int _remotesStarted = 0;
};

// A [[patients]] table for a scenario's extra text.
std::string Patient(const std::string& name, const std::string& model);

// Reads one dump into a board.
std::optional<Board> ReadBoard(const std::filesystem::path& file);

} // namespace orvane::test
