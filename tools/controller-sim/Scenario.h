#pragma once

#include "link/RemoteCallCatalogue.h"
#include "platform/device/SettingsSources.h"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

// What the controller simulator plays: the installation's link settings, the patients it offers,
// the response keys, the headsets and the timed events, read from a TOML scenario file
// (docs/controller-sim.md).
//
// Loading checks everything and reports every problem, each as "FILE:LINE: problem"; a scenario
// with any problem is not returned. The settings tables ([discovery], [transport], [link],
// [legacyDiscovery], [legacyTransport], [legacyFileSync]) are passed on as ProgramSetting values for
// SettingsLoader, which checks their keys and values.
//
//   ScenarioLoadResult loaded = Scenario::Load("example-scenario.toml");
//   for (const std::string& problem : loaded.errors) log::Error("{}", problem);
namespace orvane {

struct ScenarioPatient {
    std::string name;
    std::string model;
    std::string clothing;
};

struct ScenarioHeadset {
    std::string name;
    std::string address;
};

enum class ScenarioAction { SendPatients, SetFlag, DropClients, SendMalformedPayload, FileSync };

struct ScenarioEvent {
    // Seconds after the simulator's first frame.
    double at = 0;
    ScenarioAction action = ScenarioAction::DropClients;
    // SendPatients: the new patient list, which also answers later requests.
    std::vector<ScenarioPatient> patients;
    // SetFlag: the flag's field name ("isRemoteActive") and its new value.
    std::string flag;
    bool value = false;
    // FileSync (legacy layer): one of NetworkFileSync's client calls ("RpcHoloStartSync") and its
    // arguments in call order; one left out of the file is absent (string, array), false or 0.
    std::string call;
    Arguments arguments;
};

struct ScenarioLoadResult;

struct Scenario {
    std::vector<ProgramSetting> settings;
    std::vector<ScenarioPatient> patients;
    std::vector<std::string> responses;
    std::vector<ScenarioHeadset> headsets;
    // In the order they run: by time, then by their order in the file.
    std::vector<ScenarioEvent> events;

    static ScenarioLoadResult Load(const std::filesystem::path& file);
};

struct ScenarioLoadResult {
    std::optional<Scenario> scenario;
    std::vector<std::string> errors;
};

} // namespace orvane
