#pragma once

#include "records/CharactersToLoad.h"
#include "records/PatientClinicalStates.h"
#include "records/PayloadError.h"
#include "records/RecordClass.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

// The codec between a record graph and a binary object payload (MS-NRBF, as a .NET binary
// formatter writes it). Stateless: every call uses its own buffer and shares nothing, so calls
// may run on any thread.
//
// Records bind by (library simple name, class name); `libraryName` is the record library's simple
// name (the setting recordLibraryName). A decoded string record is one text shared by every field
// that refers to it. Failures throw PayloadError: a truncated or malformed payload (invalid UTF-8
// included), a class the binding rule does not find, a root of another class than T (with the
// byte offset), or a graph that cannot be encoded (one that reaches a StateData, or that the
// decoder would refuse).
//
//   auto list = ObjectSerilazer::Deserialize<CharactersToLoad>(bytes);       // may throw
//   auto bytes = ObjectSerilazer::SerializeToByteArray(list);                // nullopt for nullptr
//
// Limits (NrbfLimits, both directions): arrays longer than 1,048,576 elements and payloads above
// 2 GiB are refused.
namespace orvane {

class ObjectSerilazer {
public:
    static constexpr std::string_view kDefaultRecordLibraryName = "ScenarioRecords";

    // Absent for an absent object.
    static std::optional<std::vector<std::uint8_t>>
    SerializeToByteArray(const std::shared_ptr<const Record>& obj,
                         std::string_view libraryName = kDefaultRecordLibraryName);

    // Absent for an absent array or an absent root; an empty array fails.
    template <typename T>
    static std::shared_ptr<T> Deserialize(const std::optional<std::vector<std::uint8_t>>& byteArray,
                                          std::string_view libraryName = kDefaultRecordLibraryName) {
        if (!byteArray)
            return nullptr;
        return Deserialize<T>(std::span<const std::uint8_t>(*byteArray), libraryName);
    }

    template <typename T>
    static std::shared_ptr<T> Deserialize(const std::vector<std::uint8_t>& byteArray,
                                          std::string_view libraryName = kDefaultRecordLibraryName) {
        return Deserialize<T>(std::span<const std::uint8_t>(byteArray), libraryName);
    }

    template <typename T>
    static std::shared_ptr<T> Deserialize(std::span<const std::uint8_t> byteArray,
                                          std::string_view libraryName = kDefaultRecordLibraryName) {
        static_assert(kRecordClassOf<T> != RecordClass::Unknown, "T must be a serialisable record class");
        return std::static_pointer_cast<T>(DeserializeRecord(byteArray, kRecordClassOf<T>, libraryName));
    }

private:
    static std::shared_ptr<Record> DeserializeRecord(std::span<const std::uint8_t> byteArray,
                                                     RecordClass expected, std::string_view libraryName);
};

} // namespace orvane
