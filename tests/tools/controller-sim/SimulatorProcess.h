#pragma once

// The controller simulator as a process on loopback, for the tests of this folder.
#include "support/ChildProcess.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdlib.h>
#include <string>
#include <thread>
#include <vector>

namespace orvane::testing {

inline constexpr std::int64_t kHandshake = 4871203945162;
inline constexpr auto kWait = std::chrono::seconds(10); // the watchdog of every wait

// A UDP port on 127.0.0.1 that was free a moment ago.
inline int FreeUdpPort() {
    return test::FreeLoopbackPort(test::PortKind::Udp);
}

// Runs `frame` until `done` holds or the watchdog runs out.
inline bool PumpUntil(const std::function<void()>& frame, const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + kWait;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        frame();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

// One simulator process with its own folder, scenario, ports and event log.
class Simulator {
public:
    // `scenario` is written with a [discovery] table naming the handshake and `scenarioDiscoveryPort`
    // (0: the port given on the command line); `extraArguments` follow the usual ones.
    explicit Simulator(const std::string& scenario, int scenarioDiscoveryPort = 0,
                       const std::vector<std::string>& extraArguments = {}) {
        std::string pattern =
            (std::filesystem::path(::testing::TempDir()) / "controller-sim-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr)
            return;
        _folder = pattern;
        transportPort = FreeUdpPort();
        discoveryPort = FreeUdpPort();
        std::ofstream(_folder / "scenario.toml")
            << scenario << "\n[discovery]\nhandshake = " << kHandshake
            << "\nport = " << (scenarioDiscoveryPort ? scenarioDiscoveryPort : discoveryPort) << "\n";
        std::ofstream(_folder / "settings.toml") << "";
        std::vector<std::string> arguments{ORVANE_CONTROLLER_SIM,
                                           (_folder / "scenario.toml").string(),
                                           "--events",
                                           events().string(),
                                           "--listen",
                                           "127.0.0.1",
                                           "--config",
                                           (_folder / "settings.toml").string(),
                                           "--set",
                                           "transport.port=" + std::to_string(transportPort),
                                           "--set",
                                           "discovery.port=" + std::to_string(discoveryPort)};
        arguments.insert(arguments.end(), extraArguments.begin(), extraArguments.end());
        process = std::make_unique<test::ChildProcess>(arguments);
        listening = test::ReadListeningPort(*process, kWait) == transportPort;
    }
    ~Simulator() {
        process.reset();
        std::filesystem::remove_all(_folder);
    }
    Simulator(const Simulator&) = delete;
    Simulator& operator=(const Simulator&) = delete;

    // The simulator's own folder, removed with it: a place for the test's files too.
    const std::filesystem::path& folder() const { return _folder; }
    std::filesystem::path events() const { return _folder / "events.jsonl"; }
    std::string uri() const { return "enet://127.0.0.1:" + std::to_string(transportPort); }

    std::vector<nlohmann::json> Events() const {
        std::vector<nlohmann::json> lines;
        std::ifstream in(events());
        for (std::string line; std::getline(in, line);)
            lines.push_back(nlohmann::json::parse(line));
        return lines;
    }
    // The first event for which `match` holds, waiting for it (the watchdog ends the wait).
    std::optional<nlohmann::json>
    WaitForEvent(const std::function<bool(const nlohmann::json&)>& match) const {
        const auto deadline = std::chrono::steady_clock::now() + kWait;
        do {
            for (const nlohmann::json& event : Events())
                if (match(event))
                    return event;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        } while (std::chrono::steady_clock::now() < deadline);
        return std::nullopt;
    }
    std::optional<nlohmann::json> WaitForCommand(std::string_view call) const {
        return WaitForEvent([&](const nlohmann::json& event) {
            return event["event"] == "command" && event["call"] == call;
        });
    }

    std::unique_ptr<test::ChildProcess> process;
    int transportPort = 0;
    int discoveryPort = 0;
    bool listening = false;

private:
    std::filesystem::path _folder;
};

} // namespace orvane::testing
