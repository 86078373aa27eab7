#pragma once

// orvane-talk --headless as a process on loopback, for the tests of this folder, and a reader of
// its debug log (its standard output, at logLevel debug).
#include "support/ChildProcess.h"

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <stdlib.h>
#include <string>
#include <string_view>
#include <vector>

namespace orvane::test {

// The remote searching the loopback broadcast alone (its defaults, 255.255.255.255 and every
// interface's subnet, would leave the machine), remembering no controller, with a link timeout of
// 1 s, the local-address probe on loopback, the debug lines on its console and no sound device;
// `sets` are more KEY=VALUE settings, the handshake among them.
inline std::unique_ptr<ChildProcess> StartHeadlessRemote(const std::vector<std::string>& sets) {
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    std::vector<std::string> all{"discovery.broadcastAddress=127.255.255.255",
                                 "discovery.interfaces=none",
                                 "controller.remember=false",
                                 "localAddressProbeHost=127.0.0.1",
                                 "link.timeout=1.0",
                                 "logLevel=debug"};
    all.insert(all.end(), sets.begin(), sets.end());
    std::vector<std::string> arguments{ORVANE_TALK, "--headless"};
    for (const std::string& set : all) {
        arguments.push_back("--set");
        arguments.push_back(set);
    }
    return std::make_unique<ChildProcess>(arguments);
}

// Reads `process`'s output until a line contains `text`; false when `timeout` runs out or the
// output ends. `every`, when given, runs at once and then about every 100 ms while waiting.
inline bool WaitForLine(ChildProcess& process, std::string_view text, std::chrono::milliseconds timeout,
                        const std::function<void()>& every = {}) {
    using Clock = std::chrono::steady_clock;
    constexpr auto kStep = std::chrono::milliseconds(100);
    const auto deadline = Clock::now() + timeout;
    auto nextRun = Clock::now();
    for (auto now = Clock::now(); now < deadline; now = Clock::now()) {
        if (every && now >= nextRun) {
            every();
            nextRun = now + kStep;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now);
        const std::optional<std::string> line = process.ReadLine(every ? std::min(left, kStep) : left);
        if (line && line->find(text) != std::string::npos)
            return true;
        if (!line && (!every || process.Wait(std::chrono::milliseconds(0))))
            return false; // the time is up, or the program has ended
    }
    return false;
}

} // namespace orvane::test
