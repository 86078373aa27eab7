#include "nrbf/NrbfTool.h"

#include "PayloadBuilder.h"
#include "records/ObjectSerilazer.h"

#include <cmath>
#include <cstdio>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <unistd.h>

namespace orvane {
namespace {

const std::string kFixtures = ORVANE_NRBF_FIXTURES;

struct Result {
    int status;
    std::string out;
    std::string err;
};

Result RunTool(std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), "orvane-nrbf");
    std::vector<const char*> argv;
    for (const auto& argument : arguments)
        argv.push_back(argument.c_str());
    std::ostringstream out, err;
    const int status = NrbfTool::Run(static_cast<int>(argv.size()), argv.data(), out, err);
    return {status, out.str(), err.str()};
}

std::string TempFile(const std::string& name, const std::string& content) {
    // The process id keeps test processes that run side by side apart; within one process each
    // file needs its own `name`, or it overwrites the earlier one.
    const std::string path = ::testing::TempDir() + "orvane_nrbf_" + std::to_string(getpid()) + "_" + name;
    // The unnamed stream closes at the end of this statement, so the content is written out before
    // the path is handed on.
    std::ofstream(path, std::ios::binary) << content;
    return path;
}

std::string ReadFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), {}};
}

TEST(NrbfToolTest, DecodesPatientListsWithNullsAsJson) {
    const Result two =
        RunTool({"decode", "--as", "CharactersToLoad", kFixtures + "/two_patients_capacity4.bin"});
    EXPECT_EQ(two.status, 0);
    // The newline stands in an ordinary literal because a raw string would keep \n as two
    // characters.
    EXPECT_EQ(two.out, R"({"patients":[{"patientName":"Ann","modelName":"Adult_Male","clothingOptions":"1"},)"
                       R"({"patientName":"Ben","modelName":"Adult_Female","clothingOptions":"3a"}]})"
                       "\n");
    const Result nulls =
        RunTool({"decode", "--as", "CharactersToLoad", kFixtures + "/one_patient_null_strings.bin"});
    EXPECT_EQ(nulls.out, R"({"patients":[{"patientName":null,"modelName":null,"clothingOptions":null}]})"
                         "\n");
}

TEST(NrbfToolTest, DecodesClinicalStatesWithEveryField) {
    const Result result =
        RunTool({"decode", "--as", "PatientClinicalStates", kFixtures + "/clinical_states_one_patient.bin"});
    EXPECT_EQ(result.status, 0);
    // The number format follows the field type: float fields keep a decimal point, as in 65.0,
    // while integer fields such as spo2Amp print as 100.
    EXPECT_EQ(
        result.out,
        R"({"patientStates":{"Ann":{"animationName":"NormalBreathing","isBundle":false,"HeartSound":"none",)"
        R"("LungSound":"none","Skin":"normal","EyesOverlay":"normal","_vitalSigns":{"HR":65.0,)"
        R"("cardiacWaveId":0,"respWaveId":0,"ecgPrintOut":"None","spo2Amp":100,"RR":15.0,"ETCo2":30.0,)"
        R"("SaO2":97.0,"dBP":80.0,"sBP":120.0,"temp":98.0,"MAP":0.0,"PPLAT":0.0,)"
        R"("lungPressureWaveform":"None","ventAlarm":"None"}}}})"
        "\n");
}

TEST(NrbfToolTest, EncodeWritesThePayloadDotNetWrites) {
    const Result decoded =
        RunTool({"decode", "--as", "PatientClinicalStates", kFixtures + "/clinical_states_one_patient.bin"});
    const std::string json = TempFile("states.json", decoded.out);
    const Result encoded = RunTool({"encode", "--as", "PatientClinicalStates", json});
    EXPECT_EQ(encoded.status, 0) << encoded.err;
    // Going through JSON must lose nothing that the payload needs, since the result is compared
    // byte for byte.
    EXPECT_EQ(encoded.out, ReadFile(kFixtures + "/clinical_states_one_patient.bin"));

    // modelName is left out of the input and comes back as null. The second patient is itself null
    // and must keep its place in the list.
    const std::string list =
        TempFile("list.json", R"({"patients":[{"patientName":"Zoë","clothingOptions":"2"},null]})");
    const std::string payload =
        TempFile("list.bin", RunTool({"encode", "--as", "CharactersToLoad", list}).out);
    EXPECT_EQ(RunTool({"decode", "--as", "CharactersToLoad", payload}).out,
              R"({"patients":[{"patientName":"Zoë","modelName":null,"clothingOptions":"2"},null]})"
              "\n");
}

TEST(NrbfToolTest, NaNAndInfinitiesStayApartAndEncodeBack) {
    auto vitals = std::make_shared<VitalsState>();
    vitals->HR = std::numeric_limits<float>::quiet_NaN();
    vitals->RR = std::numeric_limits<float>::infinity();
    vitals->ETCo2 = -std::numeric_limits<float>::infinity();
    auto state = std::make_shared<ClinicalState>();
    state->_vitalSigns = vitals;
    const auto states = std::make_shared<PatientClinicalStates>(
        std::make_shared<ClinicalStateMap>(ClinicalStateMap{{"Ann", state}}));
    const auto bytes = ObjectSerilazer::SerializeToByteArray(states);
    const std::string payload = TempFile("nan.bin", std::string(bytes->begin(), bytes->end()));

    const Result decoded = RunTool({"decode", "--as", "PatientClinicalStates", payload});
    EXPECT_NE(decoded.out.find(R"("HR":"NaN")"), std::string::npos) << decoded.out;
    EXPECT_NE(decoded.out.find(R"("RR":"Infinity")"), std::string::npos) << decoded.out;
    EXPECT_NE(decoded.out.find(R"("ETCo2":"-Infinity")"), std::string::npos) << decoded.out;

    const Result encoded =
        RunTool({"encode", "--as", "PatientClinicalStates", TempFile("nan.json", decoded.out)});
    ASSERT_EQ(encoded.status, 0) << encoded.err;
    const auto again = ObjectSerilazer::Deserialize<PatientClinicalStates>(
        std::vector<std::uint8_t>(encoded.out.begin(), encoded.out.end()));
    const VitalsState& read = *again->GetPatientStates()->at("Ann")->_vitalSigns;
    EXPECT_TRUE(std::isnan(read.HR));
    EXPECT_EQ(read.RR, std::numeric_limits<float>::infinity());
    EXPECT_EQ(read.ETCo2, -std::numeric_limits<float>::infinity());
}

TEST(NrbfToolTest, FloatsOutsideTheFloatRangeAreRefused) {
    const auto encodeHeartRate = [](const std::string& number) {
        const std::string json =
            TempFile("range.json", R"({"patientStates":{"Ann":{"_vitalSigns":{"HR":)" + number + "}}}}");
        return RunTool({"encode", "--as", "PatientClinicalStates", json});
    };
    for (const char* refused : {"1e39", "-3.5e38", "340282356779733661637539395458142568448", R"("inf")"}) {
        const Result result = encodeHeartRate(refused);
        EXPECT_EQ(result.status, 1) << refused;
        EXPECT_NE(result.err.find("patientStates.Ann._vitalSigns.HR: expected"), std::string::npos)
            << result.err;
    }
    // The largest float as it prints, and a value that rounds to it.
    for (const char* accepted : {"3.4028235e38", "-3.40282356e38", "1e-50"})
        EXPECT_EQ(encodeHeartRate(accepted).status, 0) << accepted;
}

TEST(NrbfToolTest, LibraryNameOverridesTheDefault) {
    const std::string list = TempFile("other.json", R"({"patients":[]})");
    // The option is given before the command here and after it below, so both positions have to be
    // accepted. Without it the last run expects the default library and must fail on this payload.
    const std::string payload =
        TempFile("other.bin",
                 RunTool({"--library-name", "OtherRecords", "encode", "--as", "CharactersToLoad", list}).out);
    EXPECT_EQ(
        RunTool({"decode", "--library-name", "OtherRecords", "--as", "CharactersToLoad", payload}).status, 0);
    EXPECT_EQ(RunTool({"decode", "--as", "CharactersToLoad", payload}).status, 1);
}

TEST(NrbfToolTest, FailuresExitOneWithOneErrorLine) {
    const std::string truncated =
        TempFile("truncated.bin", ReadFile(kFixtures + "/two_patients_capacity4.bin").substr(0, 300));
    const std::string badJson = TempFile("bad.json", R"({"patients":[{"patientName":7}]})");
    const std::string brokenJson = TempFile("broken.json", R"({"patients":[)");
    test::PayloadBuilder forged;
    forged.Header().Library(2).ClassWithMembers(1, "Evil\nerror: forged", {}, 2).End();
    const std::string forgedClass =
        TempFile("forged.bin", std::string(forged.bytes.begin(), forged.bytes.end()));
    std::string nulls = R"({"patients":[null)";
    for (int i = 1; i < 1100000; ++i)
        nulls += ",null";
    const std::string tooLong = TempFile("long.json", nulls + "]}");
    const struct {
        std::vector<std::string> arguments;
        const char* fragment;
    } cases[] = {
        {{"decode", "--as", "PatientClinicalStates", kFixtures + "/two_patients_capacity4.bin"},
         "expected PatientClinicalStates, found class 'CharactersToLoad' at byte 1"},
        {{"decode", "--as", "CharactersToLoad", truncated}, "at byte"},
        {{"decode", "--as", "CharactersToLoad", "/nonexistent/payload.bin"}, "cannot open"},
        {{"decode", "--as", "StateData", truncated}, "--as"},
        {{"encode", "--as", "CharactersToLoad", badJson},
         "patients[0].patientName: expected a string or null"},
        {{"encode", "--as", "CharactersToLoad", brokenJson}, "invalid JSON at byte"},
        {{"decode", "--as", "CharactersToLoad", forgedClass},
         "class 'Evil\\nerror: forged' is not a record class"},
        {{"encode", "--as", "CharactersToLoad", tooLong}, "longer than 1048576"},
        {{}, "error: "},
    };
    for (const auto& c : cases) {
        const Result result = RunTool(c.arguments);
        SCOPED_TRACE(result.err);
        EXPECT_EQ(result.status, 1);
        EXPECT_TRUE(result.err.starts_with("error: "));
        EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1);
        EXPECT_NE(result.err.find(c.fragment), std::string::npos);
    }
}

} // namespace
} // namespace orvane
