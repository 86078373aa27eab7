/*
 * Finds the demo's scenario file and turns part of it into a list of program settings. The
 * handshake and port come out of the parsed file, while the rest are fixed here. Every setting
 * carries an origin text, which tells the two sorts apart.
 */
#include "app/DemoInstallation.h"

#include <stdexcept>
#include <toml++/toml.h>

namespace orvane {

std::filesystem::path DemoInstallation::FindScenario() {
    std::error_code error;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    std::vector<std::filesystem::path> candidates;
    if (!error)
        candidates.push_back(self.parent_path().parent_path() / "share" / "orvane-talk" /
                             "example-scenario.toml");
    // Tried last, so a copy installed beside the executable wins over the source tree's.
    candidates.emplace_back(ORVANE_SOURCE_EXAMPLE_SCENARIO);
    for (const auto& candidate : candidates)
        if (std::filesystem::is_regular_file(candidate, error))
            return candidate;
    return {};
}

DemoInstallation DemoInstallation::Load(const std::filesystem::path& scenario) {
    toml::table table;
    try {
        table = toml::parse_file(scenario.string());
    } catch (const toml::parse_error& failure) {
        throw std::runtime_error(scenario.string() + ": " + std::string(failure.description()));
    }
    const std::string origin = scenario.string() + " (--demo)";
    DemoInstallation demo{scenario, {}};
    // A missing table, a missing key and a value that is no integer all give an empty optional, so
    // they end in the same error.
    const auto handshake = table["discovery"]["handshake"].value<std::int64_t>();
    if (!handshake)
        throw std::runtime_error(scenario.string() + ": no [discovery] handshake for the demo");
    demo.settings.push_back({"discovery.handshake", *handshake, origin});
    // The port is optional: without one, no setting is added for it here.
    if (const auto port = table["discovery"]["port"].value<std::int64_t>())
        demo.settings.push_back({"discovery.port", *port, origin});
    demo.settings.push_back({"discovery.broadcastAddress", std::string(kLoopbackBroadcast), "--demo"});
    // The demo's controller is on this machine: no broadcast leaves it, and no address is kept.
    demo.settings.push_back({"discovery.interfaces", std::string("none"), "--demo"});
    demo.settings.push_back({"controller.remember", false, "--demo"});
    demo.settings.push_back({"discovery.interval", 1.0, "--demo"});
    return demo;
}

} // namespace orvane
