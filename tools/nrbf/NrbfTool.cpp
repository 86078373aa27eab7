#include "nrbf/NrbfTool.h"

#include "nrbf/RecordJson.h"
#include "platform/device/Log.h"
#include "records/ObjectSerilazer.h"

#include <CLI/CLI.hpp>
#include <fstream>
#include <iterator>
#include <ostream>

namespace orvane {

namespace {

// Run lets only these two names through as --as, so Decode and Encode treat whatever is not the
// first as the second.
constexpr const char* kCharacters = "CharactersToLoad";
constexpr const char* kPatientStates = "PatientClinicalStates";

struct Failure : std::runtime_error {
    using std::runtime_error::runtime_error;
};

std::vector<std::uint8_t> ReadFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file)
        throw Failure("cannot open " + path);
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(file)), {});
    if (file.bad())
        throw Failure("cannot read " + path);
    return bytes;
}

template <typename T>
void Decode(const std::vector<std::uint8_t>& bytes, std::string_view library, std::ostream& out) {
    const auto record = ObjectSerilazer::Deserialize<T>(bytes, library);
    if (record)
        RecordJson::Write(*record, out);
    else
        out << "null";
    out << "\n";
}

// One "error: " line; texts from outside (a payload's names, a path) cannot break it.
void WriteError(std::ostream& err, const std::string& message) {
    err << "error: " << log::EscapeControls(message) << "\n";
}

std::vector<std::uint8_t> Encode(const nlohmann::ordered_json& json, const std::string& kind,
                                 std::string_view library) {
    std::shared_ptr<const Record> record;
    if (kind == kCharacters)
        record = RecordJson::ToCharacters(json);
    else
        record = RecordJson::ToPatientStates(json);
    return *ObjectSerilazer::SerializeToByteArray(record, library);
}

} // namespace

int NrbfTool::Run(int argc, const char* const* argv, std::ostream& out, std::ostream& err) {
    CLI::App app("Decodes binary object payloads (MS-NRBF) of the scenario records to JSON, and back.",
                 "orvane-nrbf");
    app.require_subcommand(1);
    app.fallthrough();
    std::string library(ObjectSerilazer::kDefaultRecordLibraryName);
    app.add_option("--library-name", library, "Simple name of the record library")->capture_default_str();

    std::string kind;
    std::string path;
    const auto addCommand = [&](const char* name, const char* description, const char* file) {
        CLI::App* command = app.add_subcommand(name, description);
        command->add_option("--as", kind, "Record class of the payload's root")
            ->required()
            ->check(CLI::IsMember({kCharacters, kPatientStates}));
        command->add_option("FILE", path, file)->required();
        return command;
    };
    CLI::App* decode = addCommand("decode", "Print a payload as JSON", "Payload to decode");
    addCommand("encode", "Write the payload of a JSON record to standard output", "JSON record to encode");

    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp&) {
        out << app.help();
        return 0;
    } catch (const CLI::ParseError& error) {
        WriteError(err, error.what());
        return 1;
    }

    try {
        const std::vector<std::uint8_t> input = ReadFile(path);
        if (decode->parsed()) {
            if (kind == kCharacters)
                Decode<CharactersToLoad>(input, library, out);
            else
                Decode<PatientClinicalStates>(input, library, out);
        } else {
            nlohmann::ordered_json json;
            try {
                json = nlohmann::ordered_json::parse(input.begin(), input.end());
            } catch (const nlohmann::ordered_json::parse_error& error) {
                throw Failure("invalid JSON at byte " + std::to_string(error.byte) + ": " + error.what());
            }
            const std::vector<std::uint8_t> payload = Encode(json, kind, library);
            out.write(reinterpret_cast<const char*>(payload.data()),
                      static_cast<std::streamsize>(payload.size()));
            out.flush();
        }
        if (!out)
            throw Failure("cannot write the output");
    } catch (const std::exception& error) {
        WriteError(err, path + ": " + error.what());
        return 1;
    }
    return 0;
}

} // namespace orvane
