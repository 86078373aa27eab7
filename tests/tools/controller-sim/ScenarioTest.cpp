/*
 * Loads scenario files, good and malformed, and checks the parsed result or the error texts, then
 * follows two products of a scenario further: its settings into the settings loader and its call
 * arguments into the event log's JSON. A malformed file yields no scenario but a list of
 * "file:line: problem" texts, so the expected line numbers depend on the newlines in the TOML
 * strings here. Settings keep their place of origin in the same form, which lets the settings
 * loader's errors point back into the scenario.
 */
#include "Scenario.h"

#include "EventLog.h"
#include "platform/device/SettingsLoader.h"

#include <fstream>
#include <gtest/gtest.h>

namespace orvane {
namespace {

// A folder of its own under the test's temporary directory, removed afterwards.
class ScenarioFiles : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (std::filesystem::path(::testing::TempDir()) / "scenario-XXXXXX").string();
        // A fatal failure in SetUp keeps the test body from running, so no test goes on without
        // its folder.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        _folder = pattern;
    }
    void TearDown() override { std::filesystem::remove_all(_folder); }

    // The file is closed, and so complete, by the time its path is returned. Writing to a name
    // again replaces the earlier text, which the table of malformed files relies on.
    std::filesystem::path Write(const std::string& name, const std::string& text) {
        std::ofstream(_folder / name) << text;
        return _folder / name;
    }

    std::filesystem::path _folder;
};

using ScenarioTest = ScenarioFiles;

// Tied to the contents of the example file: changing its patients, responses, headsets or events
// means changing the expectations here.
TEST_F(ScenarioTest, ReadsTheExampleScenario) {
    ScenarioLoadResult loaded = Scenario::Load(ORVANE_EXAMPLE_SCENARIO);
    // The scenario is dereferenced below, so this has to be a fatal check. The guard keeps front()
    // off an empty error list.
    ASSERT_TRUE(loaded.scenario) << (loaded.errors.empty() ? "" : loaded.errors.front());
    const Scenario& scenario = *loaded.scenario;

    std::vector<std::string> models;
    for (const ScenarioPatient& patient : scenario.patients) {
        EXPECT_FALSE(patient.name.empty());
        EXPECT_FALSE(patient.clothing.empty());
        models.push_back(patient.model);
    }
    // Compared as a whole list, so the order of the patients in the file counts as well as their
    // models.
    EXPECT_EQ(models, (std::vector<std::string>{"Adult_Male", "Baby_Male", "Adult_Female", "Newborn_Baby"}));
    EXPECT_EQ(scenario.responses,
              (std::vector<std::string>{"BabyCooing", "BabyCrying", "ICantBreathe", "HelpMe",
                                        "Seziure sounds", "Chest Pain", "Abdom Pain", "Dont feel so Good"}));
    ASSERT_EQ(scenario.headsets.size(), 2u);
    EXPECT_EQ(scenario.headsets[0].address, "127.0.0.1:18441");
    EXPECT_EQ(scenario.headsets[1].address, "127.0.0.1:18442");
    EXPECT_TRUE(scenario.events.empty());

    // The link settings go on to the settings loader with where they stood.
    auto handshake =
        std::find_if(scenario.settings.begin(), scenario.settings.end(),
                     [](const ProgramSetting& setting) { return setting.key == "discovery.handshake"; });
    // Fatal because the iterator is dereferenced right after.
    ASSERT_NE(handshake, scenario.settings.end());
    // A TOML integer has to arrive as a 64-bit integer, not as a floating-point number or text.
    EXPECT_TRUE(std::holds_alternative<std::int64_t>(handshake->value));
    // Only the path and the colon are compared, so the setting may move to another line of the
    // example.
    EXPECT_TRUE(handshake->origin.starts_with(std::string(ORVANE_EXAMPLE_SCENARIO) + ":"))
        << handshake->origin;

    // With the scenario as the only source, any error here comes from a key or value in the
    // example that the settings loader does not accept.
    SettingsSources sources;
    sources.programSettings = scenario.settings;
    SettingsLoadResult settings = SettingsLoader::Load(sources);
    // The streamed message is evaluated only when the expectation fails, so front() is not reached
    // on an empty list.
    EXPECT_TRUE(settings.errors.empty()) << settings.errors.front().Text();
}

// The file lists the times 5, 1.5, 1.5 and 0, and they must come out as 0, 1.5, 1.5 and 5. The two
// events at 1.5 keep their file order, sendPatients before setFlag, so the sort has to be stable.
TEST_F(ScenarioTest, ReadsEventsInTheOrderTheyRun) {
    auto file = Write("events.toml", R"([[events]]
at = 5
action = "dropClients"

[[events]]
at = 1.5
action = "sendPatients"
patients = [{ name = "Sam", model = "Adult_Male", clothing = 4 }]

[[events]]
at = 1.5
action = "setFlag"
flag = "isECGEnabled"
value = true

[[events]]
at = 0
action = "sendMalformedPayload"
)");
    ScenarioLoadResult loaded = Scenario::Load(file);
    ASSERT_TRUE(loaded.scenario) << loaded.errors.front();
    const std::vector<ScenarioEvent>& events = loaded.scenario->events;
    // Fatal, since the lines below index up to events[3].
    ASSERT_EQ(events.size(), 4u);
    EXPECT_EQ(events[0].action, ScenarioAction::SendMalformedPayload);
    EXPECT_EQ(events[1].action, ScenarioAction::SendPatients);
    EXPECT_DOUBLE_EQ(events[1].at, 1.5);
    ASSERT_EQ(events[1].patients.size(), 1u);
    EXPECT_EQ(events[1].patients[0].name, "Sam");
    EXPECT_EQ(events[1].patients[0].clothing, "4"); // an integer code is taken as its text
    EXPECT_EQ(events[2].action, ScenarioAction::SetFlag);
    EXPECT_EQ(events[2].flag, "isECGEnabled");
    EXPECT_TRUE(events[2].value);
    EXPECT_EQ(events[3].action, ScenarioAction::DropClients);
}

// Arguments left out are absent (strings, arrays) or false / 0; given ones are taken as written.
TEST_F(ScenarioTest, ReadsFileSyncEventsWithTheirArgumentsInCallOrder) {
    auto file = Write("sync.toml", R"([[events]]
at = 2
action = "fileSync"
call = "RpcReceiveFiles"
port = -1
ip = "10.0.0.2"

[[events]]
at = 3
action = "fileSync"
call = "RpcHoloFileSharing"
filePaths = []
)");
    ScenarioLoadResult loaded = Scenario::Load(file);
    ASSERT_TRUE(loaded.scenario) << loaded.errors.front();
    const std::vector<ScenarioEvent>& events = loaded.scenario->events;
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].action, ScenarioAction::FileSync);
    EXPECT_EQ(events[0].call, "RpcReceiveFiles");
    // The file gives port before ip, yet the arguments follow the order of the call: the string
    // left out becomes null, then the address, then the port with its sign kept.
    EXPECT_EQ(EventLog::ArgumentsJson(events[0].arguments).dump(), R"([null,"10.0.0.2",-1])");
    EXPECT_EQ(events[1].call, "RpcHoloFileSharing");
    // An array given as empty stays [], while the string left out before it is null; the two must
    // not be merged.
    EXPECT_EQ(EventLog::ArgumentsJson(events[1].arguments).dump(), R"([null,[]])");
}

// Every case holds a single mistake and must give exactly one error and no scenario, so a mistake
// may not set off follow-up errors.
TEST_F(ScenarioTest, ReportsEachProblemWithFileAndLine) {
    struct Case {
        const char* text;
        int line;
        // A part of the message, not all of it. The empty text of the syntax case is found in any
        // string, so that case checks only file and line.
        const char* problem;
    };
    // Some cases sit right at a limit: 2147483648 is one more than a signed 32-bit integer can
    // hold. The stray 'responses' belongs to the patient above it by TOML's rules, which is why
    // its message speaks of top-level keys.
    const Case cases[] = {
        {"colour = 1\n", 1, "unknown key 'colour'"},
        {"discovery = 5\n", 1, "'discovery' must be a table"},
        {"[discovery]\nport = 1979-05-27\n", 2, "discovery.port: expected a bool, number or string"},
        {"[discovery\nport = 1\n", 1, ""}, // TOML syntax
        {"[[patients]]\nname = \"A\"\nclothing = \"1\"\n", 1, "patient: 'model' is missing"},
        {"[[patients]]\nname = \"A\"\nmodel = 3\nclothing = \"1\"\n", 3, "patient: 'model' must be a string"},
        {"[[patients]]\nname = \"\"\nmodel = \"M\"\nclothing = \"1\"\n", 2, "patient: 'name' is empty"},
        {"[[patients]]\nname = \"A\"\nmodel = \"M\"\nclothing = \"1\"\n[[patients]]\nname = \"A\"\nmodel = "
         "\"N\"\n"
         "clothing = \"2\"\n",
         5, "patient: the name 'A' is given twice"},
        {"patients = 3\n", 1, "'patients' must be an array of tables"},
        {"[[patients]]\nname = \"A\"\nmodel = \"M\"\nclothing = \"1\"\nresponses = [\"HelpMe\"]\n", 5,
         "unknown key 'responses' (top-level keys go before the first [table] header)"},
        {"responses = [\"HelpMe\", 2]\n", 1, "each of 'responses' must be a string"},
        {"[[headsets]]\nname = \"H\"\n", 1, "headset: 'address' is missing"},
        {"[[events]]\naction = \"dropClients\"\n", 1, "event: 'at' is missing"},
        {"[[events]]\nat = -1\naction = \"dropClients\"\n", 2,
         "event: 'at' must be a number of seconds, 0 or more"},
        {"[[events]]\nat = \"soon\"\naction = \"dropClients\"\n", 2, "event: 'at' must be a number"},
        {"[[events]]\nat = 1\naction = \"explode\"\n", 3, "event: 'action' must be one of"},
        {"[[events]]\nat = 1\n", 1, "event: 'action' must be one of"},
        {"[[events]]\nat = 1\naction = \"setFlag\"\nflag = \"isDefibEnabled\"\nvalue = true\n", 4,
         "setFlag event: 'flag' must be one of \"isECGEnabled\""},
        {"[[events]]\nat = 1\naction = \"setFlag\"\nflag = \"isO2Enabled\"\nvalue = 1\n", 5,
         "setFlag event: 'value' must be true or false"},
        {"[[events]]\nat = 1\naction = \"sendPatients\"\n", 1, "sendPatients event: 'patients' is missing"},
        {"[[events]]\nat = 1\naction = \"sendPatients\"\npatients = [{ name = \"A\", model = \"M\" }]\n", 4,
         "patient: 'clothing' is missing"},
        {"[[events]]\nat = 1\naction = \"dropClients\"\nflag = \"isO2Enabled\"\n", 4,
         "dropClients event: unknown key 'flag'"},
        {"[[events]]\nat = 1\naction = \"fileSync\"\ncall = \"CmdFilesReceived\"\n", 4,
         "fileSync event: 'call' must be one of \"RpcHoloStartSync\", \"RpcHoloFileSharing\""},
        {"[[events]]\nat = 1\naction = \"fileSync\"\n", 1, "fileSync event: 'call' must be one of"},
        {"[[events]]\nat = 1\naction = \"fileSync\"\ncall = \"RpcHoloStartSync\"\nvalue = true\n", 5,
         "fileSync event: RpcHoloStartSync takes no argument 'value'"},
        {"[[events]]\nat = 1\naction = \"fileSync\"\ncall = \"RpcHoloStartSync\"\nholoIp = 1\n", 5,
         "fileSync event: 'holoIp' must be a string"},
        {"[[events]]\nat = 1\naction = \"fileSync\"\ncall = \"RpcHoloFileSharing\"\nfilePaths = [\"a\", 1]\n",
         5, "fileSync event: 'filePaths' must be an array of strings"},
        {"[[events]]\nat = 1\naction = \"fileSync\"\ncall = \"RpcUpdateControllerSynced\"\nvalue = 1\n", 5,
         "fileSync event: 'value' must be true or false"},
        {"[[events]]\nat = 1\naction = \"fileSync\"\ncall = \"RpcReceiveFiles\"\nport = 2147483648\n", 5,
         "fileSync event: 'port' must be an integer (signed 32-bit)"},
    };
    for (const Case& c : cases) {
        auto file = Write("scenario.toml", c.text);
        ScenarioLoadResult loaded = Scenario::Load(file);
        EXPECT_FALSE(loaded.scenario) << c.text;
        // Fatal because errors[0] is read next; a wrong count therefore ends the loop and leaves
        // the later cases unchecked.
        ASSERT_EQ(loaded.errors.size(), 1u) << c.text;
        const std::string where = file.string() + ":" + std::to_string(c.line) + ": ";
        EXPECT_TRUE(loaded.errors[0].starts_with(where)) << loaded.errors[0] << "\nexpected at " << where;
        EXPECT_NE(loaded.errors[0].find(c.problem), std::string::npos) << loaded.errors[0];
    }
}

TEST_F(ScenarioTest, ReportsEveryProblemOfAFileAndAMissingFile) {
    auto file = Write("two.toml", "colour = 1\n[[headsets]]\naddress = \"127.0.0.1:1\"\n");
    ScenarioLoadResult loaded = Scenario::Load(file);
    ASSERT_EQ(loaded.errors.size(), 2u);
    EXPECT_EQ(loaded.errors[0], file.string() + ":1: unknown key 'colour'");
    EXPECT_EQ(loaded.errors[1], file.string() + ":2: headset: 'name' is missing");

    // A file that cannot be found has no line to name, so its message carries the path alone.
    loaded = Scenario::Load(_folder / "absent.toml");
    ASSERT_EQ(loaded.errors.size(), 1u);
    EXPECT_EQ(loaded.errors[0], (_folder / "absent.toml").string() + ": no such scenario file");
}

// The scenario's settings rank between the settings file and the environment, and are checked as
// strictly as the file's.
TEST_F(ScenarioTest, ScenarioSettingsRankBetweenFileAndEnvironment) {
    // Each key is set by one source fewer than the one before, so each result shows which source
    // wins at its level.
    SettingsSources sources;
    sources.configFile = Write("settings.toml", R"([discovery]
port = 1000
interval = 7.0
[transport]
port = 2000
[link]
timeout = 5.0
)")
                             .string();
    sources.programSettings = {
        {"discovery.port", std::int64_t{1001}, "s.toml:2"},
        {"transport.port", std::int64_t{2001}, "s.toml:3"},
        {"link.timeout", 6.0, "s.toml:4"},
    };
    // The variable name is the key in capitals with the dot as an underscore, behind the ORVANE_
    // prefix.
    sources.environment = {{"ORVANE_DISCOVERY_PORT", "1002"}, {"ORVANE_TRANSPORT_PORT", "2002"}};
    sources.overrides = {"discovery.port=1003"};
    SettingsLoadResult loaded = SettingsLoader::Load(sources);
    ASSERT_TRUE(loaded.errors.empty()) << loaded.errors.front().Text();
    // discovery.port is offered as 1000, 1001, 1002 and 1003, and the override wins.
    // transport.port stops at the environment's 2002, link.timeout at the scenario's 6.0, and
    // discovery.interval is set by the file alone.
    EXPECT_EQ(loaded.settings.GetInt("discovery.port"), 1003);
    EXPECT_EQ(loaded.settings.GetInt("transport.port"), 2002);
    EXPECT_DOUBLE_EQ(loaded.settings.GetFloat("link.timeout"), 6.0);
    EXPECT_DOUBLE_EQ(loaded.settings.GetFloat("discovery.interval"), 7.0);

    // Clears the file, environment and overrides too, so the errors below can come only from the
    // three bad settings.
    sources = {};
    sources.programSettings = {
        {"transport.port", std::string("x"), "s.toml:9"},
        {"discovery.colour", std::int64_t{1}, "s.toml:10"},
        {"discovery.port", std::int64_t{0}, "s.toml:11"},
    };
    loaded = SettingsLoader::Load(sources);
    // One bad setting does not hide the next: a wrong type, an unknown key and a refused port
    // number are each reported, in the order given.
    ASSERT_EQ(loaded.errors.size(), 3u);
    // Only the origin and key are fixed here; the wording of the reason may change without
    // breaking the test.
    EXPECT_TRUE(loaded.errors[0].Text().starts_with("s.toml:9: transport.port: ")) << loaded.errors[0].Text();
    EXPECT_EQ(loaded.errors[1].Text(), "s.toml:10: discovery.colour: unknown setting");
    EXPECT_TRUE(loaded.errors[2].Text().starts_with("s.toml:11: discovery.port: "))
        << loaded.errors[2].Text();
    EXPECT_EQ(loaded.settings.GetInt("transport.port"), 7777); // refused values leave the built-in one
}

// Covers the base64 padding and then the JSON form of each kind of argument, given and absent.
TEST(EventLogTest, WritesArgumentsAsJson) {
    EXPECT_EQ(EventLog::Base64({}), "");
    // Base64 turns three bytes into four characters: one leftover byte gives two characters and
    // "==", two give three and "=", and a full group has no padding.
    EXPECT_EQ(EventLog::Base64({'f'}), "Zg==");
    EXPECT_EQ(EventLog::Base64({'f', 'o'}), "Zm8=");
    EXPECT_EQ(EventLog::Base64({'f', 'o', 'o'}), "Zm9v");
    EXPECT_EQ(EventLog::Base64({'f', 'o', 'o', 'b'}), "Zm9vYg==");
    // The bits split into 63, 63, 56 and 0, giving "//4A". This pins the standard alphabet with
    // its slash and shows that a zero byte does not end the data.
    EXPECT_EQ(EventLog::Base64({0xFF, 0xFE, 0x00}), "//4A");

    // Strings, byte arrays and string arrays appear both with a value and default-constructed; the
    // latter must be written as null, also inside an array. 0.5 is exact in binary, so its text
    // has no rounding digits.
    const Arguments arguments{true,
                              std::int32_t{-3},
                              0.5f,
                              OptionalString("Ann"),
                              OptionalString(),
                              ByteArray(std::vector<std::uint8_t>{'f', 'o'}),
                              ByteArray(),
                              OptionalStringArray(StringArray{OptionalString("a"), OptionalString()}),
                              OptionalStringArray()};
    EXPECT_EQ(EventLog::ArgumentsJson(arguments).dump(),
              R"([true,-3,0.5,"Ann",null,"Zm8=",null,["a",null],null])");
}

} // namespace
} // namespace orvane
