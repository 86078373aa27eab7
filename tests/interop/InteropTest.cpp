/*
 * Checks that records survive the trip between this serializer and a .NET peer run under Mono, in
 * both directions. The test parameter names a case that both sides build for themselves; the
 * payload travels through a temporary file and the peer's answer through its standard output.
 * Results are compared twice: as JSON for the values, and as a list of identities for which
 * entries are the same object, since JSON shows a shared object and an equal copy alike. A new
 * case therefore has to be added here, in the parameter list and in the peer, with the same
 * content.
 */
#include "nrbf/RecordJson.h"
#include "records/ObjectSerilazer.h"

#include <cstdio>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <sstream>
#include <unistd.h>

namespace orvane {
namespace {

using Json = nlohmann::ordered_json;
using Bytes = std::vector<std::uint8_t>;

// The cases the peer writes (Peer.cs), built the same way here.
std::shared_ptr<CharactersToLoad> Characters(CharacterList patients) {
    return std::make_shared<CharactersToLoad>(std::make_shared<CharacterList>(std::move(patients)));
}

// Returns a shared pointer so that a case can put one patient in a list twice.
std::shared_ptr<CharacterToLoad> Patient(const char* name, const char* model, const char* clothing) {
    auto patient = std::make_shared<CharacterToLoad>();
    patient->patientName = name, patient->modelName = model, patient->clothingOptions = clothing;
    return patient;
}

// Names without a branch of their own fall through to the end, so "no-states" yields clinical
// states with an empty map, and so would a misspelled name.
std::shared_ptr<Record> Case(const std::string& name) {
    // Covers UTF-8 sequences of two, three and four bytes, the last being a surrogate pair in
    // .NET's UTF-16 strings, as well as empty strings.
    if (name == "unicode")
        return Characters({Patient("Zo\u00eb \u00c6r\u00f8", "Mod\u00e8le_Adult", "3"),
                           Patient("\u60a3\u8005\u4e00", "\u041c\u043e\u0434\u0435\u043b\u044c", "1"),
                           Patient("\U0001F600 smile", "", "")});
    // The fourth patient repeats the model and clothing text but is another object, so the
    // identities are 0, -1, 0, 3.
    if (name == "shared") {
        auto first = Patient("First", "SharedModel", "2");
        return Characters({first, nullptr, first, Patient("Second", "SharedModel", "2")});
    }
    if (name == "thousand") {
        CharacterList list;
        // Names are unique while models repeat every 7 and clothing every 5: entry 12 is "Patient
        // 0012", "Model5", "2". This mixes new strings with repeated ones on a large list.
        for (int i = 0; i < 1000; ++i) {
            char patientName[16];
            std::snprintf(patientName, sizeof patientName, "Patient %04d", i);
            list.push_back(Patient(patientName, ("Model" + std::to_string(i % 7)).c_str(),
                                   std::to_string(i % 5).c_str()));
        }
        return Characters(std::move(list));
    }
    auto states = std::make_shared<ClinicalStateMap>();
    // Mixes default, set and absent fields, a null state and one state under two names. In key
    // order the identities are 0, 1, -1, 0, 4.
    if (name == "clinical") {
        auto ann = std::make_shared<ClinicalState>();
        ann->_vitalSigns = std::make_shared<VitalsState>();
        auto ben = std::make_shared<ClinicalState>();
        ben->animationName = "Seizure", ben->isBundle = true, ben->HeartSound = "murmur";
        ben->LungSound = std::nullopt, ben->Skin = std::nullopt, ben->EyesOverlay = "red";
        ben->_vitalSigns = std::make_shared<VitalsState>(130.5f, 6, 19, "STEMI", 80, 22.25f, 41, 91.5f, 55,
                                                         150, 101.3f, 93, 28, "Peak", "High");
        (*states)["Ann"] = ann;
        (*states)["Ben"] = ben;
        (*states)["Cy"] = nullptr;
        (*states)["Dee"] = ann;
        (*states)["\u00c9lodie"] = std::make_shared<ClinicalState>();
    }
    return std::make_shared<PatientClinicalStates>(states);
}

// Must agree with Case: it picks the type to decode into and the type name given to the peer.
bool IsCharacters(const std::string& name) {
    return name == "unicode" || name == "shared" || name == "thousand";
}

// A record of any third type throws std::bad_cast at the reference cast. Parsing the text makes
// the comparison ignore spacing, while ordered_json still compares members in order.
Json RecordToJson(const Record& record) {
    std::ostringstream json;
    if (const auto* characters = dynamic_cast<const CharactersToLoad*>(&record))
        RecordJson::Write(*characters, json);
    else
        RecordJson::Write(dynamic_cast<const PatientClinicalStates&>(record), json);
    return Json::parse(json.str());
}

// For each list element or map entry (key order), the index of the first that is the same object.
template <typename Items> Json Identity(const Items& items) {
    std::vector<const void*> seen;
    Json identity = Json::array();
    for (const void* item : items) {
        // The search runs before the item is added, so a first appearance finds the end, which is
        // its own index. Nulls are added too, to keep positions in step with the items.
        const auto first = std::find(seen.begin(), seen.end(), item);
        identity.push_back(item ? static_cast<int>(first - seen.begin()) : -1);
        seen.push_back(item);
    }
    return identity;
}

// The list or map itself must not be null; single entries may be.
Json IdentityOf(const Record& record) {
    std::vector<const void*> items;
    if (const auto* characters = dynamic_cast<const CharactersToLoad*>(&record)) {
        for (const auto& patient : *characters->GetPatients())
            items.push_back(patient.get());
    } else {
        for (const auto& [name, state] :
             *dynamic_cast<const PatientClinicalStates&>(record).GetPatientStates())
            items.push_back(state.get());
    }
    return Identity(items);
}

class InteropTest : public ::testing::TestWithParam<std::string> {
protected:
    // The pid and test name keep parallel runs from sharing a file. Parameterized names contain
    // slashes, which would otherwise be read as directories.
    std::string TempFile(const std::string& suffix) const {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string(info->test_suite_name()) + "_" + info->name();
        std::replace(name.begin(), name.end(), '/', '_');
        return ::testing::TempDir() + "orvane_interop_" + std::to_string(getpid()) + "_" + name + suffix;
    }

    // Quotes for the shell; the text must not contain a single quote itself.
    static std::string Quoted(const std::string& text) { return "'" + text + "'"; }

    // Runs the peer and returns its standard output; fails the test when it fails.
    static std::string RunPeer(const char* peer, const std::string& arguments) {
        const std::string command = Quoted(ORVANE_MONO) + " " + Quoted(peer) + " " + arguments;
        FILE* pipe = popen(command.c_str(), "r");
        std::string output;
        char buffer[4096];
        // Drains the pipe before pclose so the peer can finish writing. With no pipe the loop is
        // skipped and the check below fails.
        for (std::size_t read; pipe && (read = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
            output.append(buffer, read);
        EXPECT_TRUE(pipe && pclose(pipe) == 0) << command;
        return output;
    }

    // A file that cannot be opened gives an empty vector, not an error.
    static Bytes ReadFile(const std::string& path) {
        std::ifstream file(path, std::ios::binary);
        return Bytes(std::istreambuf_iterator<char>(file), {});
    }

    // The file is removed before decoding, so a decoder that throws leaves nothing behind.
    std::shared_ptr<Record> DecodeWrittenBy(const char* peer) {
        const std::string path = TempFile(".bin");
        RunPeer(peer, "write " + GetParam() + " " + Quoted(path));
        const Bytes payload = ReadFile(path);
        std::remove(path.c_str());
        if (IsCharacters(GetParam()))
            return ObjectSerilazer::Deserialize<CharactersToLoad>(payload);
        return ObjectSerilazer::Deserialize<PatientClinicalStates>(payload);
    }
};

TEST_P(InteropTest, WeDecodeWhatDotNetWrites) {
    const auto expected = Case(GetParam());
    for (const char* peer : {ORVANE_PEER, ORVANE_PEER_OTHER_VERSION}) {
        SCOPED_TRACE(peer);
        const auto decoded = DecodeWrittenBy(peer);
        // Fatal, because the next lines dereference the record.
        ASSERT_TRUE(decoded);
        EXPECT_EQ(RecordToJson(*decoded), RecordToJson(*expected));
        EXPECT_EQ(IdentityOf(*decoded), IdentityOf(*expected));
    }
}

TEST_P(InteropTest, DotNetDecodesWhatWeWrite) {
    const auto record = Case(GetParam());
    const std::string path = TempFile(".bin");
    {
        // The unnamed stream is destroyed at the end of its statement, which flushes and closes
        // the file before the peer opens it.
        const auto payload = ObjectSerilazer::SerializeToByteArray(record);
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(payload->data()),
                   static_cast<std::streamsize>(payload->size()));
    }
    const std::string kind = IsCharacters(GetParam()) ? "CharactersToLoad" : "PatientClinicalStates";
    const std::string output = RunPeer(ORVANE_PEER, "read " + kind + " " + Quoted(path));
    std::remove(path.c_str());
    // Output that is not JSON throws here and fails the test.
    const Json read = Json::parse(output);
    EXPECT_EQ(read["record"], RecordToJson(*record));
    EXPECT_EQ(read["identity"], IdentityOf(*record));
}

INSTANTIATE_TEST_SUITE_P(Cases, InteropTest,
                         ::testing::Values("unicode", "shared", "thousand", "clinical", "no-states"),
                         [](const auto& param) {
                             // GoogleTest does not accept hyphens in test names, so "no-states"
                             // shows as "nostates"; GetParam() still returns the original.
                             std::string name = param.param;
                             std::erase(name, '-');
                             return name;
                         });

} // namespace
} // namespace orvane
