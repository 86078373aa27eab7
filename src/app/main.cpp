// orvane-talk: the operator's remote of the patient simulation.

#include "app/ActionPlayer.h"
#include "app/ActionScript.h"
#include "app/CallCatalogueJson.h"
#include "app/ChildProgram.h"
#include "app/DemoInstallation.h"
#include "app/DemoSimulator.h"
#include "app/HelpWrap.h"
#include "app/RemoteScene.h"
#include "app/RemoteWindow.h"
#include "app/SettingsHelp.h"
#include "app/render/Window.h"
#include "link/CustomNetworkManager.h"
#include "link/LastController.h"
#include "liveview/DevicePortalCredentials.h"
#include "liveview/SideLoadController.h"
#include "platform/audio/CaptureDevice.h"
#include "platform/device/AppInfo.h"
#include "platform/device/HeapTuning.h"
#include "platform/device/Log.h"
#include "platform/device/Permissions.h"
#include "platform/device/Settings.h"
#include "platform/device/SettingsLoader.h"
#include "platform/device/SettingsSources.h"
#include "platform/runtime/FrameLoop.h"
#include "session/SessionRecord.h"
#include "session/SessionReport.h"

#include <CLI/CLI.hpp>
#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace {

std::atomic<bool> gStopRequested{false};

void RequestStop(int) {
    gStopRequested = true;
}

orvane::RemoteSceneOptions SceneOptions(const orvane::Settings& settings,
                                        const std::map<std::string, std::string>& environment,
                                        const std::filesystem::path& settingsFile) {
    using namespace orvane;
    RemoteSceneOptions options;
    if (settings.Has("discovery.handshake"))
        options.discoveryHandshake = settings.GetInt("discovery.handshake");
    options.discoveryPort = static_cast<std::uint16_t>(settings.GetInt("discovery.port"));
    options.discoveryInterval = settings.GetFloat("discovery.interval");
    options.broadcastAddress = settings.GetString("discovery.broadcastAddress");
    // Both checked when the settings were loaded.
    options.interfaces = *InterfaceSelection::Parse(settings.GetString("discovery.interfaces"));
    if (settings.Has("controller.address"))
        options.controllerAddress =
            *NetworkUri::FromHostPort(settings.GetString("controller.address"),
                                      static_cast<std::uint16_t>(settings.GetInt("transport.port")));
    options.transportPort = static_cast<std::uint16_t>(settings.GetInt("transport.port"));
    options.settingsFile = settingsFile;
    if (settings.GetBool("controller.remember"))
        options.lastControllerFile = LastController::DefaultFile(environment);
    options.linkTimeout = settings.GetFloat("link.timeout");
    options.voiceReleaseTail = static_cast<double>(settings.GetInt("voice.releaseTail")) / 1000.0;
    if (settings.GetBool("session.record"))
        options.sessionFolder = orvane::SessionRecord::DefaultFolder();
    options.recordVideo = settings.GetBool("session.recordVideo");
    return options;
}

enum class Mode { Window, Headless };

struct RunOptions {
    Mode mode = Mode::Window;
    // --actions: loaded before anything starts, so a bad file stops the program first.
    std::optional<std::vector<orvane::ScriptedAction>> actions;
    orvane::RemoteWindow::Options window;
    // --demo: the example scenario the simulator is started with when none answers.
    std::filesystem::path demoScenario;
    // The variables settings were read from (the state folder's among them).
    std::map<std::string, std::string> environment;
    // The settings file read (--config, else the default one).
    std::filesystem::path settingsFile;
};

// --demo alone: when no controller answers, starts the simulator with the example scenario on
// loopback, with the remote's own link settings so the two meet; it ends with the remote.
void AddDemoSimulator(orvane::Scene& scene, const orvane::Settings& settings, const RunOptions& run,
                      std::unique_ptr<orvane::ChildProgram>& simulator) {
    using namespace orvane;
    auto& demo = scene.CreateGameObject("DemoSimulator").AddComponent<DemoSimulator>();
    demo.manager = scene.FindObjectOfType<CustomNetworkManager>();
    demo.startSimulator = [&settings, &simulator, scenario = run.demoScenario] {
        const auto program =
            ChildProgram::Locate("orvane-controller-sim", ORVANE_BUILD_CONTROLLER_SIM_FOLDER);
        if (program.empty()) {
            log::Error("--demo: orvane-controller-sim is neither next to orvane-talk nor in the build tree");
            return;
        }
        simulator = std::make_unique<ChildProgram>(std::vector<std::string>{
            program.string(), scenario.string(), "--listen", "127.0.0.1", "--set",
            "discovery.handshake=" + std::to_string(settings.GetInt("discovery.handshake")), "--set",
            "discovery.port=" + std::to_string(settings.GetInt("discovery.port"))});
    };
}

// Runs the scene, in the window or without one. Headless, between frames it sleeps until the next
// timer or routine is due, or something arrives from another thread, with a frame at least every
// 20 ms for the components that work every frame; it ends on a quit action or a stop signal.
int Run(const orvane::Settings& settings, const RunOptions& run) {
    using namespace orvane;
    // Declared first, so the simulator outlives the scene's last goodbye to it.
    std::unique_ptr<ChildProgram> simulator;
    // Record-audio counts as granted when a microphone can be opened. Outlives the scene.
    DesktopPermissions permissions(
        {{std::string(kRecordAudioPermission), [] { return CaptureDevice::CanOpen(); }}});
    Permissions::Install(&permissions);
    // The queue outlives the scene: transport threads post into it until the scene has stopped them.
    MainThreadQueue queue;
    Scene scene;
    scene.SetFixedDeltaTime(settings.GetFloat("fixedDeltaTime"));
    RealClock clock;
    FrameLoop loop(scene, clock, queue);
    GameObject& canvas =
        RemoteScene::Build(scene, queue, SceneOptions(settings, run.environment, run.settingsFile));
    if (!run.demoScenario.empty())
        AddDemoSimulator(scene, settings, run, simulator);

    bool quit = false;
    if (run.actions) {
        auto& player = scene.CreateGameObject("Actions").AddComponent<ActionPlayer>();
        player.actions = *run.actions;
        player.onQuit = [&quit] { quit = true; };
    }
    if (run.mode == Mode::Window) {
        // SDL turns SIGINT and SIGTERM into a close of the window; a quit action closes it too.
        RemoteWindow::Run({scene, queue, loop, clock, canvas}, run.window, [&quit] { return quit; });
        return 0;
    }
    std::signal(SIGINT, RequestStop);
    std::signal(SIGTERM, RequestStop);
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

// "WIDTHxHEIGHT" to a window size.
std::string ParseWindowSize(const std::string& text, orvane::RemoteWindow::Options& window) {
    int width = 0;
    int height = 0;
    char separator = 0;
    char rest = 0;
    if (std::sscanf(text.c_str(), "%d%c%d%c", &width, &separator, &height, &rest) != 3 || separator != 'x' ||
        width < 320 || height < 320 || width > 8192 || height > 8192)
        return "--window-size: give WIDTHxHEIGHT in pixels, each 320..8192 (as 540x960)";
    window.width = width;
    window.height = height;
    return {};
}

// The end of --help: two ways to run the remote.
constexpr const char* kExamples = R"(
Examples:
  orvane-talk --demo
      the remote against the simulated installation on this machine (as scripts/demo runs it)
  orvane-talk --set discovery.handshake=7311543829 \
      --set discovery.broadcastAddress=192.168.1.255
      the remote of an installation on the LAN 192.168.1.0/24, whose controller was set up with that handshake
)";

// Every line from debug up goes to the log file in the state folder, whatever the console shows;
// without the file the remote runs on with the console alone.
void OpenLogFile() {
    using namespace orvane;
    const std::filesystem::path file =
        log::StateFilePath("orvane-talk", std::getenv("XDG_STATE_HOME"), std::getenv("HOME"));
    std::string error;
    if (file.empty())
        log::Warning(
            "No log file: neither XDG_STATE_HOME nor HOME names a folder; the log goes to the console only.");
    else if (!log::OpenFile(file, error))
        log::Warning("Cannot write the log file {}: {}; the log goes to the console only.", file.string(),
                     error);
    log::Debug("orvane-talk {} started; console level {}.", AppInfo::Version(),
               log::LevelName(log::CurrentLevel()));
}

// --report: the debrief page of a session file, beside it unless an output is given.
int WriteReport(const std::filesystem::path& session, std::filesystem::path output) {
    using namespace orvane;
    if (output.empty())
        output = std::filesystem::path(session).replace_extension(".html");
    try {
        const SessionLog log = ReadSessionLog(session);
        std::ofstream out(output, std::ios::binary | std::ios::trunc);
        out << SessionReportHtml(log, session.stem().string());
        out.close();
        if (!out)
            throw std::runtime_error("cannot write " + output.string());
        std::cout << "Report of " << log.events.size() << " events written to " << output.string() << '\n';
        if (!log.skippedLines.empty())
            std::cout << "Lines skipped as not events (listed in the report): " << log.skippedLines.size()
                      << '\n';
        return 0;
    } catch (const std::exception& failure) {
        std::cerr << "orvane-talk: --report: " << log::EscapeControls(failure.what()) << '\n';
        return 2;
    }
}

} // namespace

int main(int argc, char** argv) {
    using namespace orvane;
    Window::PrepareEnvironment(); // before any thread starts
    TuneHeapForSceneChurn();
    CLI::App app{"Orvane Talk: the operator's remote of the patient simulation", "orvane-talk"};
    SettingsSources sources;
    sources.environment = SettingsSources::ProcessEnvironment();
    sources.AddOptions(app);
    bool headless = false;
    bool printCatalogue = false;
    bool demo = false;
    bool errorDialog = false;
    RunOptions run;
    std::string actionsFile;
    app.add_flag("--headless", headless, "Run without a window (same scene, same loop)");
    app.add_flag("--demo", demo,
                 "Demo on this machine: search the loopback broadcast with the example scenario's "
                 "handshake, and start orvane-controller-sim with that scenario when no controller answers");
    app.add_option_function<std::string>(
           "--window-size",
           [&run](const std::string& text) {
               if (std::string problem = ParseWindowSize(text, run.window); !problem.empty())
                   throw CLI::ValidationError(problem);
           },
           "Window size in pixels, WIDTHxHEIGHT (default 540x960)")
        ->type_name("WxH");
    app.add_option("--actions", actionsFile,
                   "A file of timed actions, one a line: 'SECONDS press PATH', 'SECONDS dump FILE', "
                   "'SECONDS quit'");
    std::string reportOf;
    std::string reportFile;
    app.add_option("--report", reportOf,
                   "Write the debrief report (one HTML page) of a session file and exit")
        ->type_name("SESSION.jsonl");
    app.add_option("-o,--output", reportFile, "The report's file (default: the session file's name, .html)")
        ->type_name("FILE")
        ->needs("--report");
    app.add_flag("--print-catalogue", printCatalogue, "Print the remote-call catalogue as JSON and exit");
    app.add_flag(
        "--error-dialog", errorDialog,
        "Also show start-up errors in a message box (for desktop launchers, which have no terminal)");
    app.set_version_flag("--version", "orvane-talk " + std::string(AppInfo::Version()),
                         "Print the program's name and version and exit");
    const std::size_t columns = HelpWrap::TerminalColumns();
    // The option column leaves at least half of a narrow terminal to the descriptions.
    app.get_formatter()->column_width(std::min<std::size_t>(30, columns / 2 - 2));
    app.footer(SettingsHelp::Text(columns) + kExamples);

    // Start-up errors go to standard error, one line each with control characters escaped as in
    // the log, and with --error-dialog also into a message box.
    const auto startupError = [&errorDialog](const std::vector<std::string>& lines) {
        std::string text;
        for (const std::string& line : lines) {
            const std::string shown = log::EscapeControls(line);
            std::cerr << "orvane-talk: " << shown << '\n';
            text += (text.empty() ? "" : "\n") + shown;
        }
        if (errorDialog)
            Window::ShowError("Orvane Talk cannot start", text);
    };

    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp&) {
        std::cout << HelpWrap::Wrap(app.help(), columns);
        return 0;
    } catch (const CLI::ParseError& error) {
        if (error.get_exit_code() == 0)
            return app.exit(error);
        startupError({error.what()});
        return 2;
    }

    if (!reportOf.empty())
        return WriteReport(reportOf, reportFile);
    if (printCatalogue) {
        std::cout << CallCatalogueJson().dump(2) << '\n';
        return 0;
    }

    if (demo) {
        try {
            const std::filesystem::path scenario = DemoInstallation::FindScenario();
            if (scenario.empty())
                throw std::runtime_error(
                    "--demo: the example scenario (example-scenario.toml) is not installed");
            DemoInstallation installation = DemoInstallation::Load(scenario);
            sources.programSettings = std::move(installation.settings);
            run.demoScenario = scenario;
        } catch (const std::exception& failure) {
            startupError({failure.what()});
            return 2;
        }
    }
    SettingsLoadResult loaded = SettingsLoader::Load(sources);
    if (!loaded.errors.empty()) {
        std::vector<std::string> lines;
        for (const auto& error : loaded.errors)
            lines.push_back(error.Text());
        startupError(lines);
        return 2;
    }
    if (!loaded.settings.Has("discovery.handshake")) {
        startupError(
            {"discovery.handshake is not set: give the installation's handshake number "
             "(--set discovery.handshake=N, ORVANE_DISCOVERY_HANDSHAKE or the settings file), or run "
             "with --demo"});
        return 2;
    }
    if (!actionsFile.empty()) {
        try {
            run.actions = LoadActionScript(actionsFile);
        } catch (const ActionScriptError& failure) {
            startupError({failure.what()});
            return 2;
        }
    }
    log::SetLevel(log::ParseLevel(loaded.settings.GetString("logLevel")).value_or(log::Level::Warning));
    Settings::Install(std::move(loaded.settings));
    const Settings& settings = Settings::Current();
    SideLoadController::SetCredentials(DevicePortalCredentials::FromSettings(settings));
    OpenLogFile(); // once the secrets of the settings are known, so none of them reaches the file

    run.mode = headless ? Mode::Headless : Mode::Window;
    run.environment = sources.environment;
    run.settingsFile = sources.configFile.empty() ? SettingsLoader::DefaultFile(sources.environment)
                                                  : std::filesystem::path(sources.configFile);
    run.window.renderer =
        ParseRendererChoice(settings.GetString("window.renderer")).value_or(RendererChoice::Auto);
    try {
        return Run(settings, run);
    } catch (const std::exception& failure) {
        startupError({failure.what()});
        return 1;
    }
}
