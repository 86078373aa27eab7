// orvane-talk: the operator's remote of the patient simulation.

#include "app/ActionPlayer.h"
#include "app/CallCatalogueJson.h"
#include "app/RemoteScene.h"
#include "liveview/DevicePortalCredentials.h"
#include "liveview/SideLoadController.h"
#include "platform/device/Log.h"
#include "platform/device/Settings.h"
#include "platform/device/SettingsLoader.h"
#include "platform/device/SettingsSources.h"
#include "platform/runtime/FrameLoop.h"

#include <CLI/CLI.hpp>

#include <atomic>
#include <csignal>
#include <iostream>

namespace {

std::atomic<bool> gStopRequested{false};

void RequestStop(int) { gStopRequested = true; }

orvane::RemoteSceneOptions SceneOptions(const orvane::Settings& settings) {
    orvane::RemoteSceneOptions options;
    if (settings.Has("discovery.handshake"))
        options.discoveryHandshake = settings.GetInt("discovery.handshake");
    options.discoveryPort = static_cast<std::uint16_t>(settings.GetInt("discovery.port"));
    options.discoveryInterval = settings.GetFloat("discovery.interval");
    options.broadcastAddress = settings.GetString("discovery.broadcastAddress");
    options.linkTimeout = settings.GetFloat("link.timeout");
    return options;
}

// Runs the scene without a window until a quit action or a stop signal. Between frames it sleeps
// until the next timer or routine is due, or something arrives from another thread, with a
// frame at least every 20 ms for the components that work every frame.
int RunHeadless(const orvane::Settings& settings, const std::string& actionsFile) {
    using namespace orvane;
    Scene scene;
    scene.SetFixedDeltaTime(settings.GetFloat("fixedDeltaTime"));
    MainThreadQueue queue;
    RealClock clock;
    FrameLoop loop(scene, clock, queue);
    RemoteScene::Build(scene, queue, SceneOptions(settings));

    bool quit = false;
    if (!actionsFile.empty()) {
        auto& player = scene.CreateGameObject("Actions").AddComponent<ActionPlayer>();
        player.actions = LoadActionScript(actionsFile);
        player.onQuit = [&quit] { quit = true; };
    }
    constexpr Duration kLongestSleep = std::chrono::milliseconds(20);
    while (!quit && !gStopRequested) {
        loop.Step();
        Duration sleep = kLongestSleep;
        if (auto due = scene.scheduler().NextDeadline())
            sleep = std::clamp(*due - scene.now(), Duration{0}, kLongestSleep);
        queue.WaitForPost(sleep);
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    using namespace orvane;
    CLI::App app{"Orvane Talk: the operator's remote of the patient simulation"};
    SettingsSources sources;
    sources.environment = SettingsSources::ProcessEnvironment();
    sources.AddOptions(app);
    bool headless = false;
    bool printCatalogue = false;
    std::string actionsFile;
    app.add_flag("--headless", headless, "Run without a window (same scene, same loop)");
    app.add_option("--actions", actionsFile,
                   "With --headless: a file of timed actions, one a line: 'SECONDS press PATH', "
                   "'SECONDS dump FILE', 'SECONDS quit'")
        ->check(CLI::ExistingFile);
    app.add_flag("--print-catalogue", printCatalogue, "Print the remote-call catalogue as JSON and exit");
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& error) {
        return app.exit(error) == 0 ? 0 : 2;
    }

    if (printCatalogue) {
        std::cout << CallCatalogueJson().dump(2) << '\n';
        return 0;
    }

    SettingsLoadResult loaded = SettingsLoader::Load(sources);
    if (!loaded.errors.empty()) {
        for (const auto& error : loaded.errors)
            std::cerr << "orvane-talk: " << error.Text() << '\n';
        return 2;
    }
    log::SetLevel(log::ParseLevel(loaded.settings.GetString("logLevel")).value_or(log::Level::Debug));
    Settings::Install(std::move(loaded.settings));
    const Settings& settings = Settings::Current();
    SideLoadController::SetCredentials(DevicePortalCredentials::FromSettings(settings));

    std::signal(SIGINT, RequestStop);
    std::signal(SIGTERM, RequestStop);
    if (!headless) {
        std::cerr << "orvane-talk: this build has no window yet; run with --headless\n";
        return 2;
    }
    try {
        return RunHeadless(settings, actionsFile);
    } catch (const std::exception& failure) {
        std::cerr << "orvane-talk: " << failure.what() << '\n';
        return 1;
    }
}
