#include "records/ObjectSerilazer.h"

#include "records/StateData.h"

#include <algorithm>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>

namespace orvane {
namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes Fixture(const std::string& name) {
    // A missing file is reported but does not stop the test; the function then returns an empty
    // array, and the decode fails as a second symptom.
    std::ifstream file(std::string(ORVANE_NRBF_FIXTURES) + "/" + name, std::ios::binary);
    EXPECT_TRUE(file) << name;
    return Bytes(std::istreambuf_iterator<char>(file), {});
}

// Replaces every occurrence of `from` by `to` (same length, so no length prefix changes).
Bytes Patched(Bytes bytes, std::string_view from, std::string_view to) {
    // Moves on by the whole match, so replaced text is not searched again. The equal length also
    // keeps the copy inside the match, even at the very end of the array.
    for (auto at = bytes.begin();
         (at = std::search(at, bytes.end(), from.begin(), from.end())) != bytes.end(); at += from.size())
        std::copy(to.begin(), to.end(), at);
    return bytes;
}

std::size_t Occurrences(const Bytes& bytes, std::string_view text) {
    std::size_t count = 0;
    // Advances by one byte, so overlapping matches count as well: "aa" occurs twice in "aaa".
    for (auto at = bytes.begin();
         (at = std::search(at, bytes.end(), text.begin(), text.end())) != bytes.end(); ++at)
        ++count;
    return count;
}

TEST(ObjectSerilazerTest, DecodesTwoPatientsOfACapacityFourList) {
    const auto characters =
        ObjectSerilazer::Deserialize<CharactersToLoad>(Fixture("two_patients_capacity4.bin"));
    ASSERT_TRUE(characters);
    const CharacterList& patients = *characters->GetPatients();
    // The list's size decides, not its capacity of four; unused slots must not turn up as null
    // patients.
    ASSERT_EQ(patients.size(), 2u);
    EXPECT_EQ(patients[0]->patientName, "Ann");
    EXPECT_EQ(patients[0]->modelName, "Adult_Male");
    EXPECT_EQ(patients[0]->clothingOptions, "1");
    EXPECT_EQ(patients[1]->patientName, "Ben");
    EXPECT_EQ(patients[1]->modelName, "Adult_Female");
    EXPECT_EQ(patients[1]->clothingOptions, "3a");
}

TEST(ObjectSerilazerTest, DecodesAnEmptyListOfCapacityFour) {
    const auto characters = ObjectSerilazer::Deserialize<CharactersToLoad>(Fixture("empty_capacity4.bin"));
    // An empty list is still a list: the pointer must be set, unlike the null that a root without
    // a list gives.
    ASSERT_TRUE(characters && characters->GetPatients());
    EXPECT_TRUE(characters->GetPatients()->empty());
    EXPECT_EQ(characters->ToString(), "");
}

TEST(ObjectSerilazerTest, DecodesNullStringsAsAbsent) {
    const auto characters =
        ObjectSerilazer::Deserialize<CharactersToLoad>(Fixture("one_patient_null_strings.bin"));
    ASSERT_EQ(characters->GetPatients()->size(), 1u);
    const CharacterToLoad& patient = *characters->GetPatients()->front();
    EXPECT_EQ(patient.patientName, std::nullopt);
    EXPECT_EQ(patient.modelName, std::nullopt);
    EXPECT_EQ(patient.clothingOptions, std::nullopt);
    // Absent strings print as nothing, so two spaces remain between a label and the dash after it.
    EXPECT_EQ(patient.ToString(), "Patient Name:  - Model Name:  - Clothing Option: ");
}

TEST(ObjectSerilazerTest, DecodesTheClinicalStateDictionary) {
    const auto states =
        ObjectSerilazer::Deserialize<PatientClinicalStates>(Fixture("clinical_states_one_patient.bin"));
    ASSERT_TRUE(states && states->GetPatientStates());
    ASSERT_EQ(states->GetPatientStates()->size(), 1u);
    const auto state = states->GetPatientStates()->at("Ann");
    ASSERT_TRUE(state);
    const ClinicalState defaults;
    EXPECT_EQ(state->animationName, defaults.animationName);
    EXPECT_EQ(state->isBundle, false);
    EXPECT_EQ(state->HeartSound, "none");
    EXPECT_EQ(state->LungSound, "none");
    EXPECT_EQ(state->Skin, "normal");
    EXPECT_EQ(state->EyesOverlay, "normal");
    ASSERT_TRUE(state->_vitalSigns);
    const VitalsState& vitals = *state->_vitalSigns;
    EXPECT_EQ(vitals.HR, 65);
    EXPECT_EQ(vitals.spo2Amp, 100);
    EXPECT_EQ(vitals.RR, 15);
    EXPECT_EQ(vitals.ETCo2, 30);
    EXPECT_EQ(vitals.SaO2, 97);
    EXPECT_EQ(vitals.dBP, 80);
    EXPECT_EQ(vitals.sBP, 120);
    EXPECT_EQ(vitals.temp, 98);
    EXPECT_EQ(vitals.ecgPrintOut, "None");
    EXPECT_EQ(vitals.ventAlarm, "None");
}

TEST(ObjectSerilazerTest, RootOfAnotherClassFails) {
    try {
        ObjectSerilazer::Deserialize<CharactersToLoad>(Fixture("clinical_states_one_patient.bin"));
        FAIL() << "decoded";
    } catch (const PayloadError& error) {
        EXPECT_NE(std::string(error.what()).find("expected CharactersToLoad"), std::string::npos)
            << error.what();
        EXPECT_TRUE(error.Offset());
    }
    EXPECT_THROW(ObjectSerilazer::Deserialize<PatientClinicalStates>(Fixture("two_patients_capacity4.bin")),
                 PayloadError);
}

// No array at all means no object and gives a null pointer; an array of zero bytes is a payload
// without a header and is an error.
TEST(ObjectSerilazerTest, AbsentArrayGivesAbsentAndEmptyArrayFails) {
    EXPECT_EQ(ObjectSerilazer::Deserialize<CharactersToLoad>(std::optional<Bytes>()), nullptr);
    EXPECT_THROW(ObjectSerilazer::Deserialize<CharactersToLoad>(std::optional<Bytes>(Bytes{})), PayloadError);
}

TEST(ObjectSerilazerTest, LibraryOfAnotherVersionDecodes) {
    // Both texts are 15 bytes long. The count of 3 proves that the patch reached the library
    // record and both mentions of the list's generic argument before the decode is tried.
    const Bytes other = Patched(Fixture("two_patients_capacity4.bin"), "Version=0.0.0.0", "Version=7.3.1.9");
    ASSERT_EQ(Occurrences(other, "Version=7.3.1.9"), 3u);
    EXPECT_EQ(ObjectSerilazer::Deserialize<CharactersToLoad>(other)->GetPatients()->size(), 2u);
}

TEST(ObjectSerilazerTest, LibraryNameIsAParameter) {
    const Bytes fixture = Fixture("two_patients_capacity4.bin");
    try {
        // The decoder is told to expect another library, and the message has to name the one found
        // in the payload.
        ObjectSerilazer::Deserialize<CharactersToLoad>(fixture, "OtherRecords");
        FAIL() << "decoded";
    } catch (const PayloadError& error) {
        EXPECT_NE(std::string(error.what()).find("'ScenarioRecords'"), std::string::npos) << error.what();
    }
    const Bytes renamed = Patched(fixture, "ScenarioRecords", "ScenarioRecordz");
    EXPECT_EQ(
        ObjectSerilazer::Deserialize<CharactersToLoad>(renamed, "ScenarioRecordz")->GetPatients()->size(),
        2u);
}

TEST(ObjectSerilazerTest, BytesAfterTheMessageEndAreIgnored) {
    Bytes bytes = Fixture("two_patients_capacity4.bin");
    // 0xFF is no record type, so reading on past the end record would fail.
    bytes.insert(bytes.end(), {0xFF, 0x00, 0x07, 0x09});
    EXPECT_EQ(ObjectSerilazer::Deserialize<CharactersToLoad>(bytes)->GetPatients()->size(), 2u);
}

TEST(ObjectSerilazerTest, EveryTruncationFailsWithAnOffset) {
    for (const char* name : {"two_patients_capacity4.bin", "clinical_states_one_patient.bin"}) {
        const Bytes bytes = Fixture(name);
        // Stops one short of the full length, since the whole fixture decodes. The last prefix
        // lacks just the final byte, the end record.
        for (std::size_t length = 0; length < bytes.size(); ++length) {
            const std::span<const std::uint8_t> prefix(bytes.data(), length);
            try {
                if (std::string_view(name).starts_with("two"))
                    ObjectSerilazer::Deserialize<CharactersToLoad>(prefix);
                else
                    ObjectSerilazer::Deserialize<PatientClinicalStates>(prefix);
                ADD_FAILURE() << name << " decoded from " << length << " bytes";
            } catch (const PayloadError& error) {
                ASSERT_TRUE(error.Offset());
                // The offset may equal the length: that is the position of the first missing byte.
                EXPECT_LE(*error.Offset(), length) << error.what();
            }
        }
    }
}

// Builds one state per name, each with its own vitals. With a shared VitalsState, a change to one
// patient would show in the others.
std::shared_ptr<PatientClinicalStates> DefaultStates(std::initializer_list<std::string> names) {
    auto map = std::make_shared<ClinicalStateMap>();
    for (const auto& name : names) {
        auto state = std::make_shared<ClinicalState>();
        state->_vitalSigns = std::make_shared<VitalsState>();
        (*map)[name] = state;
    }
    return std::make_shared<PatientClinicalStates>(map);
}

TEST(ObjectSerilazerTest, EncodesTheClinicalStatesAsDotNetDoes) {
    EXPECT_EQ(ObjectSerilazer::SerializeToByteArray(DefaultStates({"Ann"})),
              Fixture("clinical_states_one_patient.bin"));
}

TEST(ObjectSerilazerTest, ClinicalStatesRoundTrip) {
    auto states = DefaultStates({"Ann", "Ben", "Cy", "Dee", "Eve"});
    auto& ben = *states->GetPatientStates()->at("Ben");
    ben.animationName = "Seizure", ben.isBundle = true, ben.Skin = std::nullopt;
    ben._vitalSigns->HR = 130.5f, ben._vitalSigns->cardiacWaveId = 6, ben._vitalSigns->ventAlarm = "High";
    // Null is tried at each level: a string of Ben's state, Cy's whole state and Dee's vitals. Eve
    // stays unchanged and shows that the nulls do not disturb another entry.
    states->GetPatientStates()->at("Cy") = nullptr;
    states->GetPatientStates()->at("Dee")->_vitalSigns = nullptr;

    const auto decoded =
        ObjectSerilazer::Deserialize<PatientClinicalStates>(ObjectSerilazer::SerializeToByteArray(states));
    const ClinicalStateMap& map = *decoded->GetPatientStates();
    ASSERT_EQ(map.size(), 5u);
    EXPECT_EQ(map.at("Cy"), nullptr);
    EXPECT_EQ(map.at("Dee")->_vitalSigns, nullptr);
    const ClinicalState& decodedBen = *map.at("Ben");
    EXPECT_EQ(decodedBen.animationName, "Seizure");
    EXPECT_TRUE(decodedBen.isBundle);
    EXPECT_EQ(decodedBen.Skin, std::nullopt);
    // 130.5 has an exact float value, so it can be compared without a tolerance.
    EXPECT_EQ(decodedBen._vitalSigns->HR, 130.5f);
    EXPECT_EQ(decodedBen._vitalSigns->cardiacWaveId, 6);
    EXPECT_EQ(decodedBen._vitalSigns->ventAlarm, "High");
    EXPECT_EQ(map.at("Eve")->_vitalSigns->SaO2, 97);

    const auto empty = ObjectSerilazer::SerializeToByteArray(DefaultStates({}));
    EXPECT_TRUE(ObjectSerilazer::Deserialize<PatientClinicalStates>(empty)->GetPatientStates()->empty());
}

TEST(ObjectSerilazerTest, ObjectsReachedTwiceAreWrittenOnceAndStayShared) {
    auto ann = std::make_shared<CharacterToLoad>("Ann", "1", "Adult");
    // Equal to `ann` in content but a separate object. Objects are shared by identity and strings
    // by value, so `ann` and `same` stay apart although they use one "Ann" string.
    auto same = std::make_shared<CharacterToLoad>("Ann", "1", "Adult");
    auto list = std::make_shared<CharacterList>(CharacterList{ann, nullptr, ann, same});
    const auto bytes = ObjectSerilazer::SerializeToByteArray(std::make_shared<CharactersToLoad>(list));
    ASSERT_TRUE(bytes);
    EXPECT_EQ(Occurrences(*bytes, "Ann"), 1u);         // equal strings are one string object
    EXPECT_EQ(Occurrences(*bytes, "patientName"), 1u); // the class is described once

    const auto decodedList = ObjectSerilazer::Deserialize<CharactersToLoad>(bytes)->GetPatients();
    const CharacterList& decoded = *decodedList;
    ASSERT_EQ(decoded.size(), 4u);
    EXPECT_EQ(decoded[1], nullptr);
    EXPECT_EQ(decoded[0], decoded[2]);
    EXPECT_NE(decoded[0], decoded[3]);
    // "Adult" with option "1" comes back as "Adult-B". The fixture's "Adult_Male" with option "1"
    // decodes unchanged, so the suffix is not the decoder's doing.
    EXPECT_EQ(decoded[3]->modelName, "Adult-B");
}

TEST(ObjectSerilazerTest, PatientListsRoundTripWithNullRunsOfEveryLength) {
    // The lengths sit on both sides of the format's limits: a single null has a record of its own,
    // runs up to 255 fit a one-byte count, and 256 and above need an Int32 count.
    for (const std::size_t nulls : {1u, 2u, 255u, 256u, 300u}) {
        auto list = std::make_shared<CharacterList>(nulls, nullptr);
        list->push_back(
            std::make_shared<CharacterToLoad>("Zo\xC3\xAB \xE6\x82\xA3\xE8\x80\x85", "2", "Child"));
        list->push_back(std::make_shared<CharacterToLoad>());
        const auto bytes = ObjectSerilazer::SerializeToByteArray(std::make_shared<CharactersToLoad>(list));
        // decodedList keeps the list alive for the reference below; the root returned by
        // Deserialize is a temporary that is gone after this statement.
        const auto decodedList = ObjectSerilazer::Deserialize<CharactersToLoad>(bytes)->GetPatients();
        const CharacterList& decoded = *decodedList;
        ASSERT_EQ(decoded.size(), nulls + 2);
        EXPECT_EQ(std::count(decoded.begin(), decoded.end(), nullptr), static_cast<std::ptrdiff_t>(nulls));
        EXPECT_EQ(decoded[nulls]->patientName, "Zo\xC3\xAB \xE6\x82\xA3\xE8\x80\x85");
        EXPECT_EQ(decoded[nulls + 1]->patientName, std::nullopt);
    }
    // A root without a list stays without one and does not turn into an empty list.
    const auto absentList =
        ObjectSerilazer::SerializeToByteArray(std::make_shared<CharactersToLoad>(nullptr));
    EXPECT_EQ(ObjectSerilazer::Deserialize<CharactersToLoad>(absentList)->GetPatients(), nullptr);
}

TEST(ObjectSerilazerTest, EncodingUsesTheLibraryName) {
    auto characters = std::make_shared<CharactersToLoad>(std::make_shared<CharacterList>());
    const auto bytes = ObjectSerilazer::SerializeToByteArray(characters, "OtherRecords");
    // The library record, and the list class's generic argument in the root's member types and
    // in the list's own class record.
    EXPECT_EQ(Occurrences(*bytes, "OtherRecords, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null"), 3u);
    EXPECT_TRUE(ObjectSerilazer::Deserialize<CharactersToLoad>(bytes, "OtherRecords"));
    EXPECT_THROW(ObjectSerilazer::Deserialize<CharactersToLoad>(bytes), PayloadError);
}

TEST(ObjectSerilazerTest, StateDataFailsToEncodeAndAbsentGivesAbsent) {
    // StateData is refused with an error, while a null pointer is a normal input that yields no
    // array.
    EXPECT_THROW(ObjectSerilazer::SerializeToByteArray(std::make_shared<StateData>()), PayloadError);
    EXPECT_EQ(ObjectSerilazer::SerializeToByteArray(nullptr), std::nullopt);
}

TEST(ObjectSerilazerTest, EncodingRefusesWhatDecodingRefuses) {
    // A list at the array limit round-trips; one element more is refused.
    auto list = std::make_shared<CharacterList>(1048576, nullptr);
    const auto characters = std::make_shared<CharactersToLoad>(list);
    EXPECT_EQ(
        ObjectSerilazer::Deserialize<CharactersToLoad>(ObjectSerilazer::SerializeToByteArray(characters))
            ->GetPatients()
            ->size(),
        1048576u);
    list->push_back(nullptr);
    EXPECT_THROW(ObjectSerilazer::SerializeToByteArray(characters), PayloadError);

    auto patient = std::make_shared<CharacterToLoad>();
    patient->modelName = "Adult\xC3";
    EXPECT_THROW(ObjectSerilazer::SerializeToByteArray(patient), PayloadError);
    const auto states = std::make_shared<PatientClinicalStates>(
        std::make_shared<ClinicalStateMap>(ClinicalStateMap{{"Ann\xFF", nullptr}}));
    EXPECT_THROW(ObjectSerilazer::SerializeToByteArray(states), PayloadError);
}

TEST(ObjectSerilazerTest, SingleRecordsRoundTrip) {
    // The arguments are positional: PPLAT is the thirteenth, 20, and ventAlarm the last, here
    // absent.
    auto vitals =
        std::make_shared<VitalsState>(70, 2, 16, "E", 90, 12, 35, 95, 60, 110, 99, 80, 20, "L", std::nullopt);
    const auto decoded =
        ObjectSerilazer::Deserialize<VitalsState>(ObjectSerilazer::SerializeToByteArray(vitals));
    EXPECT_EQ(decoded->PPLAT, 20);
    EXPECT_EQ(decoded->ventAlarm, std::nullopt);
    const auto patient = ObjectSerilazer::Deserialize<CharacterToLoad>(
        ObjectSerilazer::SerializeToByteArray(std::make_shared<CharacterToLoad>("Ann", "4", "M")));
    // Option "4" adds "-TAH" to the model name "M", as "1" adds "-B" to "Adult" in the sharing
    // test.
    EXPECT_EQ(patient->modelName, "M-TAH");
}

} // namespace
} // namespace orvane
