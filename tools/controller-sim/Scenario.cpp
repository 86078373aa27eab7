/*
 * Loads a scenario from a TOML file into settings, patients, responses, headsets and timed events.
 * Load checks that the file exists, parses it and passes the document to a ScenarioReader, which
 * sends each top-level key to its own Read method. A problem does not stop the reading: the
 * methods record it with Fail, carry on with a placeholder value, and so one load can report many
 * mistakes. Finish then returns either the whole scenario or the list of problems, so a
 * placeholder does not reach the caller.
 */
#include "Scenario.h"

#include "FlagProperty.h"
#include "link/NetworkFileSync.h"

#include <algorithm>
#include <cmath>
#include <fmt/format.h>
#include <set>
#include <stdexcept>
#include <toml++/toml.h>

namespace orvane {
namespace {

// Top-level tables whose entries become settings named "table.key". A table left out of this list
// is reported as an unknown key.
constexpr std::string_view kSettingTables[] = {"discovery",       "transport",       "link",
                                               "legacyDiscovery", "legacyTransport", "legacyFileSync"};

struct ActionName {
    std::string_view name;
    ScenarioAction action;
};
// A new action needs an entry here, a case in ReadEvent and its name in the message there, which
// is written out by hand.
constexpr ActionName kActions[] = {
    {"sendPatients", ScenarioAction::SendPatients},
    {"setFlag", ScenarioAction::SetFlag},
    {"dropClients", ScenarioAction::DropClients},
    {"sendMalformedPayload", ScenarioAction::SendMalformedPayload},
    {"fileSync", ScenarioAction::FileSync},
};

// One load in progress: reads the document and collects every problem with its line.
class ScenarioReader {
public:
    explicit ScenarioReader(std::string file) : _file(std::move(file)) {}

    void Read(const toml::table& document) {
        for (const auto& [key, node] : document) {
            const std::string_view name = key.str();
            if (std::find(std::begin(kSettingTables), std::end(kSettingTables), name) !=
                std::end(kSettingTables))
                ReadSettings(name, node);
            else if (name == "patients")
                _scenario.patients = ReadPatients(node, "patients");
            else if (name == "responses")
                _scenario.responses = ReadStrings(node, "responses");
            else if (name == "headsets")
                ReadHeadsets(node);
            else if (name == "events")
                ReadEvents(node);
            else
                Fail(node, fmt::format("unknown key '{}'", name));
        }
        // Playback walks the events front to back, so they must be in time order. The sort is
        // stable: two events at the same second keep their order in the file.
        std::stable_sort(_scenario.events.begin(), _scenario.events.end(),
                         [](const ScenarioEvent& a, const ScenarioEvent& b) { return a.at < b.at; });
    }

    void Fail(const toml::source_region& where, std::string_view problem) {
        _errors.push_back(fmt::format("{}:{}: {}", _file, where.begin.line, problem));
    }

    // Moves the results out of the reader, so call it once, after all reading is done.
    ScenarioLoadResult Finish() {
        if (!_errors.empty())
            return {std::nullopt, std::move(_errors)};
        return {std::move(_scenario), {}};
    }

private:
    void Fail(const toml::node& node, std::string_view problem) { Fail(node.source(), problem); }

    // Each setting keeps the file and line it was written on, for example "demo.toml:4".
    std::string Origin(const toml::node& node) const {
        return fmt::format("{}:{}", _file, node.source().begin.line);
    }

    void ReadSettings(std::string_view table, const toml::node& node) {
        const toml::table* values = node.as_table();
        if (!values) {
            Fail(node, fmt::format("'{}' must be a table", table));
            return;
        }
        for (const auto& [key, value] : *values) {
            // `timeout` under `[link]` becomes "link.timeout". The key itself is not checked here,
            // only the type of its value.
            const std::string setting = fmt::format("{}.{}", table, key.str());
            // These conditions test whether the value has that type, not what it is, so `false`
            // and 0 are stored too. value_exact does not convert: 5 stays an integer and 5.0 a
            // real. Arrays, nested tables and dates end in the problem below.
            if (auto flag = value.value_exact<bool>())
                _scenario.settings.push_back({setting, *flag, Origin(value)});
            else if (auto number = value.value_exact<std::int64_t>())
                _scenario.settings.push_back({setting, *number, Origin(value)});
            else if (auto real = value.value_exact<double>())
                _scenario.settings.push_back({setting, *real, Origin(value)});
            else if (auto text = value.value_exact<std::string>())
                _scenario.settings.push_back({setting, *text, Origin(value)});
            else
                Fail(value, fmt::format("{}: expected a bool, number or string", setting));
        }
    }

    // The tables of an array of tables; a problem for anything else.
    std::vector<const toml::table*> Tables(const toml::node& node, std::string_view what) {
        // The pointers lead into the parsed document and are good only while it lives. Elements
        // that are not tables are reported and left out, and the rest are still read.
        std::vector<const toml::table*> tables;
        const toml::array* array = node.as_array();
        if (!array) {
            Fail(node, fmt::format("'{}' must be an array of tables ([[{}]])", what, what));
            return tables;
        }
        for (const toml::node& element : *array) {
            if (const toml::table* table = element.as_table())
                tables.push_back(table);
            else
                Fail(element, fmt::format("each of '{}' must be a table", what));
        }
        return tables;
    }

    // Flags each key of `table` that is not in `allowed`. `responses` written after a table header
    // lands in that table: say so.
    void CheckKeys(const toml::table& table, std::string_view what,
                   std::initializer_list<std::string_view> allowed) {
        for (const auto& [key, value] : table) {
            if (std::find(allowed.begin(), allowed.end(), key.str()) != allowed.end())
                continue;
            Fail(value,
                 fmt::format("{}: unknown key '{}'{}", what, key.str(),
                             key.str() == "responses" ? " (top-level keys go before the first [table] header)"
                                                      : ""));
        }
    }

    // A required, non-empty string; `integers` also takes an integer as its decimal text.
    std::string RequiredText(const toml::table& table, std::string_view key, std::string_view what,
                             bool integers = false) {
        const toml::node* node = table.get(key);
        if (!node) {
            Fail(table, fmt::format("{}: '{}' is missing", what, key));
            return {};
        }
        // An empty text is reported but still returned, so the caller can go on to the next key.
        if (auto text = node->value_exact<std::string>()) {
            if (text->empty())
                Fail(*node, fmt::format("{}: '{}' is empty", what, key));
            return *text;
        }
        // With `integers`, 3 becomes "3" and 0x10 becomes "16", since the number's value is
        // written out and not its spelling in the file.
        if (auto number = node->value_exact<std::int64_t>(); number && integers)
            return std::to_string(*number);
        Fail(*node, fmt::format("{}: '{}' must be a string", what, key));
        return {};
    }

    std::vector<ScenarioPatient> ReadPatients(const toml::node& node, std::string_view what) {
        std::vector<ScenarioPatient> patients;
        // Covers one list only: the same name may appear in the top-level patients and again in an
        // event's. Within a list, the second table with a name is the one reported. Missing or
        // empty names are skipped because RequiredText has reported them already.
        std::set<std::string> names;
        for (const toml::table* table : Tables(node, what)) {
            CheckKeys(*table, "patient", {"name", "model", "clothing"});
            ScenarioPatient patient{RequiredText(*table, "name", "patient"),
                                    RequiredText(*table, "model", "patient"),
                                    RequiredText(*table, "clothing", "patient", true)};
            // The remote tells patients apart by name.
            if (!patient.name.empty() && !names.insert(patient.name).second)
                Fail(*table, fmt::format("patient: the name '{}' is given twice", patient.name));
            patients.push_back(std::move(patient));
        }
        return patients;
    }

    // Empty strings are accepted here, unlike in RequiredText. An element of another type is
    // reported and left out.
    std::vector<std::string> ReadStrings(const toml::node& node, std::string_view what) {
        std::vector<std::string> texts;
        const toml::array* array = node.as_array();
        if (!array) {
            Fail(node, fmt::format("'{}' must be an array of strings", what));
            return texts;
        }
        for (const toml::node& element : *array) {
            if (auto text = element.value_exact<std::string>())
                texts.push_back(*text);
            else
                Fail(element, fmt::format("each of '{}' must be a string", what));
        }
        return texts;
    }

    void ReadHeadsets(const toml::node& node) {
        for (const toml::table* table : Tables(node, "headsets")) {
            CheckKeys(*table, "headset", {"name", "address"});
            // The braces evaluate left to right, so a missing name is reported before a missing
            // address.
            _scenario.headsets.push_back(
                {RequiredText(*table, "name", "headset"), RequiredText(*table, "address", "headset")});
        }
    }

    void ReadEvents(const toml::node& node) {
        for (const toml::table* table : Tables(node, "events"))
            ReadEvent(*table);
    }

    // Reads the time first, then the action, because the action decides which other keys are
    // allowed. A bad time does not end the reading, so a bad action in the same table is reported
    // as well.
    void ReadEvent(const toml::table& table) {
        ScenarioEvent event;
        const toml::node* at = table.get("at");
        if (!at)
            Fail(table, "event: 'at' is missing");
        else if (auto seconds = at->value<double>();
                 !at->is_number() || !seconds || !std::isfinite(*seconds) || *seconds < 0)
            Fail(*at, "event: 'at' must be a number of seconds, 0 or more");
        else
            event.at = *seconds;

        const toml::node* actionNode = table.get("action");
        // Stays empty when the action is missing or not a string. An empty optional equals none of
        // the known names, so both cases reach the message below.
        const auto actionText = actionNode ? actionNode->value_exact<std::string>() : std::nullopt;
        const auto action = std::find_if(std::begin(kActions), std::end(kActions),
                                         [&](const ActionName& known) { return actionText == known.name; });
        if (!actionNode || action == std::end(kActions)) {
            Fail(actionNode ? actionNode->source() : table.source(),
                 "event: 'action' must be one of \"sendPatients\", \"setFlag\", \"dropClients\", "
                 "\"sendMalformedPayload\", \"fileSync\"");
            // Without a known action there is no list of allowed keys to check the rest against.
            return;
        }
        event.action = action->action;

        switch (event.action) {
        case ScenarioAction::SendPatients:
            // CheckKeys sees the whole table, so every list has to repeat "at" and "action".
            CheckKeys(table, "sendPatients event", {"at", "action", "patients"});
            if (const toml::node* patients = table.get("patients"))
                event.patients = ReadPatients(*patients, "patients");
            else
                Fail(table, "sendPatients event: 'patients' is missing");
            break;
        case ScenarioAction::SetFlag:
            CheckKeys(table, "setFlag event", {"at", "action", "flag", "value"});
            ReadFlag(table, event);
            break;
        case ScenarioAction::DropClients:
            CheckKeys(table, "dropClients event", {"at", "action"});
            break;
        case ScenarioAction::SendMalformedPayload:
            CheckKeys(table, "sendMalformedPayload event", {"at", "action"});
            break;
        case ScenarioAction::FileSync:
            ReadFileSync(table, event);
            break;
        }
        // The event is added even if parts of it were reported; Finish discards the scenario in
        // that case.
        _scenario.events.push_back(std::move(event));
    }

    // A client call of NetworkFileSync; its arguments are keys named as in the call.
    void ReadFileSync(const toml::table& table, ScenarioEvent& event) {
        const toml::node* callNode = table.get("call");
        const auto name = callNode ? callNode->value_exact<std::string>() : std::nullopt;
        // Only client calls can be played, since the simulator is the sending side; a command's
        // name is refused like an unknown one.
        const CatalogueCall* call = name ? NetworkFileSync::Catalogue().Find(*name) : nullptr;
        if (!call || call->kind != RemoteCallKind::ClientCall) {
            // The message lists the names from the catalogue, so it follows any change there.
            std::string known;
            for (const CatalogueCall& entry : NetworkFileSync::Catalogue().calls)
                if (entry.kind == RemoteCallKind::ClientCall)
                    known += fmt::format("{}\"{}\"", known.empty() ? "" : ", ", entry.name);
            Fail(callNode ? callNode->source() : table.source(),
                 fmt::format("fileSync event: 'call' must be one of {}", known));
            return;
        }
        event.call = *name;
        // The allowed keys depend on the call, so they are compared with its arguments and the
        // three fixed keys instead of going through CheckKeys.
        for (const auto& [key, value] : table) {
            const bool isArgument = std::ranges::any_of(
                call->arguments(), [&](const CallArgument& a) { return a.name == key.str(); });
            if (!isArgument && key.str() != "at" && key.str() != "action" && key.str() != "call")
                Fail(value, fmt::format("fileSync event: {} takes no argument '{}'", *name, key.str()));
        }
        // Goes by the call's order, not the file's, because the sender picks arguments by index. A
        // value is added even for a missing or wrong key, which keeps the later positions right.
        for (const CallArgument& argument : call->arguments())
            event.arguments.push_back(ReadFileSyncArgument(table, argument));
    }

    // A key left out is not a problem: it gives an absent string or array, false or 0, depending
    // on the argument's type.
    ArgumentValue ReadFileSyncArgument(const toml::table& table, const CallArgument& argument) {
        const toml::node* node = table.get(argument.name);
        // Dereferences `node`, so use it only after the check for a missing key.
        const auto problem = [&](std::string_view expected) {
            Fail(*node, fmt::format("fileSync event: '{}' must be {}", argument.name, expected));
        };
        switch (argument.type) {
        case ArgumentType::String:
            if (!node)
                return OptionalString();
            if (auto text = node->value_exact<std::string>())
                return OptionalString(*text);
            problem("a string");
            return OptionalString();
        case ArgumentType::Strings: {
            if (!node)
                return OptionalStringArray();
            // An empty array in the file gives a present array with no texts, while a missing key
            // gives an absent one.
            const toml::array* array = node->as_array();
            StringArray texts;
            if (array)
                for (const toml::node& element : *array)
                    if (auto text = element.value_exact<std::string>())
                        texts.push_back(*text);
            // A smaller count means some element was not a string: ["a", 3] yields one text from
            // two elements. It is reported once, for the array as a whole.
            if (!array || texts.size() != array->size())
                problem("an array of strings");
            return OptionalStringArray(std::move(texts));
        }
        case ArgumentType::Bool:
            if (!node)
                return false;
            if (auto on = node->value_exact<bool>())
                return *on;
            problem("true or false");
            return false;
        case ArgumentType::Int: {
            if (!node)
                return std::int32_t{0};
            const auto number = node->value_exact<std::int64_t>();
            // The range is tested before the cast, so 2147483648 is reported instead of being
            // narrowed to another number.
            if (number && *number >= INT32_MIN && *number <= INT32_MAX)
                return static_cast<std::int32_t>(*number);
            problem("an integer (signed 32-bit)");
            return std::int32_t{0};
        }
        case ArgumentType::Float:
        case ArgumentType::Bytes:
            break;
        }
        // Reached only if a file-sync client call gains a Float or Bytes argument. Load catches
        // parse errors alone, so this exception goes on to its caller.
        throw std::logic_error("no file-sync call takes an argument of this type");
    }

    void ReadFlag(const toml::table& table, ScenarioEvent& event) {
        // Flag and value are checked independently, so a table with both wrong gives two problems.
        const toml::node* flag = table.get("flag");
        const auto name = flag ? flag->value_exact<std::string>() : std::nullopt;
        if (!name || !FlagProperty::Find(*name)) {
            std::string known;
            for (const FlagProperty& property : FlagProperty::All())
                known += fmt::format("{}\"{}\"", known.empty() ? "" : ", ", property.name);
            Fail(flag ? flag->source() : table.source(),
                 fmt::format("setFlag event: 'flag' must be one of {}", known));
        } else {
            event.flag = *name;
        }
        const toml::node* value = table.get("value");
        // Tells a missing or mistyped value, which is empty, from a valid `false`.
        const auto on = value ? value->value_exact<bool>() : std::nullopt;
        if (!on)
            Fail(value ? value->source() : table.source(), "setFlag event: 'value' must be true or false");
        else
            event.value = *on;
    }

    std::string _file;
    Scenario _scenario;
    std::vector<std::string> _errors;
};

} // namespace

ScenarioLoadResult Scenario::Load(const std::filesystem::path& file) {
    ScenarioReader reader(file.string());
    std::error_code error;
    // The overload with an error code does not throw. A directory, or a path that cannot be
    // examined, gets the same answer as a missing file.
    if (!std::filesystem::is_regular_file(file, error))
        return {std::nullopt, {fmt::format("{}: no such scenario file", file.string())}};
    try {
        // The parsed document is a temporary that lives until Read returns; the scenario must
        // therefore own its texts and not point into the document.
        reader.Read(toml::parse_file(file.string()));
    } catch (const toml::parse_error& failure) {
        // A syntax error ends the parse before Read starts, so it is then the only problem
        // reported.
        reader.Fail(failure.source(), failure.description());
    }
    return reader.Finish();
}

} // namespace orvane
