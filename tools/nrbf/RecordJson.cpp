#include "nrbf/RecordJson.h"

#include <charconv>
#include <cmath>
#include <functional>
#include <limits>
#include <map>
#include <ostream>

namespace orvane {

namespace {

using json = nlohmann::ordered_json;

// JSON numbers have no NaN or infinities: a float that is not finite is one of these strings.
constexpr std::string_view kNaN = "NaN";
constexpr std::string_view kInfinity = "Infinity";
constexpr std::string_view kMinusInfinity = "-Infinity";

json String(const NullableString& text) {
    return text ? json(*text) : json(nullptr);
}

// The float's shortest decimal form, so 97.1f prints as 97.1 and not 97.09999847.
json Float(float value) {
    if (std::isnan(value))
        return kNaN;
    if (std::isinf(value))
        return value > 0 ? kInfinity : kMinusInfinity;
    char text[32];
    const auto end = std::to_chars(std::begin(text), std::end(text), value).ptr;
    return std::strtod(std::string(text, end).c_str(), nullptr);
}

// A null entry is kept as JSON null; the fields come out in the order written here, because
// ordered_json keeps insertion order.
json Character(const std::shared_ptr<CharacterToLoad>& character) {
    if (!character)
        return nullptr;
    return {{"patientName", String(character->patientName)},
            {"modelName", String(character->modelName)},
            {"clothingOptions", String(character->clothingOptions)}};
}

json Vitals(const std::shared_ptr<VitalsState>& vitals) {
    if (!vitals)
        return nullptr;
    const VitalsState& v = *vitals;
    return {{"HR", Float(v.HR)},
            {"cardiacWaveId", v.cardiacWaveId},
            {"respWaveId", v.respWaveId},
            {"ecgPrintOut", String(v.ecgPrintOut)},
            {"spo2Amp", v.spo2Amp},
            {"RR", Float(v.RR)},
            {"ETCo2", Float(v.ETCo2)},
            {"SaO2", Float(v.SaO2)},
            {"dBP", Float(v.dBP)},
            {"sBP", Float(v.sBP)},
            {"temp", Float(v.temp)},
            {"MAP", Float(v.MAP)},
            {"PPLAT", Float(v.PPLAT)},
            {"lungPressureWaveform", String(v.lungPressureWaveform)},
            {"ventAlarm", String(v.ventAlarm)}};
}

json Clinical(const std::shared_ptr<ClinicalState>& state) {
    if (!state)
        return nullptr;
    return {{"animationName", String(state->animationName)},
            {"isBundle", state->isBundle},
            {"HeartSound", String(state->HeartSound)},
            {"LungSound", String(state->LungSound)},
            {"Skin", String(state->Skin)},
            {"EyesOverlay", String(state->EyesOverlay)},
            {"_vitalSigns", Vitals(state->_vitalSigns)}};
}

// Reads one JSON object field by field, each field by its setter; unknown fields are errors.
class ObjectReader {
public:
    using Setter = std::function<void(const json&, const std::string& path)>;

    // Keeps a reference to the object, which has to outlive the reader; here each reader is a
    // temporary used within one statement. The path is empty for the root, whose errors then carry
    // no prefix.
    ObjectReader(const json& object, std::string path) : _object(object), _path(std::move(path)) {
        if (!_object.is_object())
            throw RecordJson::Error(Where() + "expected an object");
    }

    // The loop follows the fields present in the JSON, not the table, so a field left out raises
    // no error and its member keeps its initial value.
    void Read(const std::map<std::string, Setter>& setters) const {
        for (const auto& [name, value] : _object.items()) {
            const auto setter = setters.find(name);
            if (setter == setters.end())
                throw RecordJson::Error(Where() + "unknown field '" + name + "'");
            setter->second(value, Child(name));
        }
    }

    std::string Child(const std::string& name) const { return _path.empty() ? name : _path + "." + name; }

private:
    std::string Where() const { return _path.empty() ? "" : _path + ": "; }

    const json& _object;
    std::string _path;
};

// Type errors read like "patients[2].modelName: expected a string or null".
[[noreturn]] void WrongType(const std::string& path, const char* expected) {
    throw RecordJson::Error(path + ": expected " + expected);
}

// The setter holds a reference into the record, so it must run while the record lives; the callers
// build the table and run it in one statement. Null clears the value, which differs from storing
// an empty string.
ObjectReader::Setter StringField(NullableString& field) {
    return [&field](const json& value, const std::string& path) {
        if (value.is_null())
            field = std::nullopt;
        else if (value.is_string())
            field = value.get<std::string>();
        else
            WrongType(path, "a string or null");
    };
}

ObjectReader::Setter FloatField(float& field) {
    return [&field](const json& value, const std::string& path) {
        if (value.is_string()) {
            const auto& text = value.get_ref<const std::string&>();
            if (text == kNaN)
                field = std::numeric_limits<float>::quiet_NaN();
            else if (text == kInfinity)
                field = std::numeric_limits<float>::infinity();
            else if (text == kMinusInfinity)
                field = -std::numeric_limits<float>::infinity();
            else
                WrongType(path, R"(a number, "NaN", "Infinity" or "-Infinity")");
            return;
        }
        if (!value.is_number())
            WrongType(path, R"(a number, "NaN", "Infinity" or "-Infinity")");
        // From the midpoint between the largest float and 2^128 on, a number rounds to infinity.
        constexpr double kRoundsToInfinity = 0x1.ffffffp127;
        const double number = value.get<double>();
        if (!(std::abs(number) < kRoundsToInfinity))
            WrongType(path, "a number within the float range");
        field = static_cast<float>(number);
    };
}

ObjectReader::Setter IntField(int& field) {
    return [&field](const json& value, const std::string& path) {
        // A number written as 3.0 counts as a float in the JSON library and is refused.
        if (!value.is_number_integer())
            WrongType(path, "an integer");
        const auto number = value.get<std::int64_t>();
        // Compared at 64 bits, because 2147483648 cast to int first would wrap to a valid negative
        // number and be accepted.
        if (number < std::numeric_limits<std::int32_t>::min() ||
            number > std::numeric_limits<std::int32_t>::max())
            WrongType(path, "a 32-bit integer");
        field = static_cast<int>(number);
    };
}

ObjectReader::Setter BoolField(bool& field) {
    return [&field](const json& value, const std::string& path) {
        if (!value.is_boolean())
            WrongType(path, "true or false");
        field = value.get<bool>();
    };
}

std::shared_ptr<CharacterToLoad> ReadCharacter(const json& value, const std::string& path) {
    if (value.is_null())
        return nullptr;
    auto character = std::make_shared<CharacterToLoad>();
    ObjectReader(value, path)
        .Read({{"patientName", StringField(character->patientName)},
               {"modelName", StringField(character->modelName)},
               {"clothingOptions", StringField(character->clothingOptions)}});
    return character;
}

// Null gives no vitals at all, whereas an empty object gives a VitalsState with its initial
// values.
std::shared_ptr<VitalsState> ReadVitals(const json& value, const std::string& path) {
    if (value.is_null())
        return nullptr;
    auto vitals = std::make_shared<VitalsState>();
    VitalsState& v = *vitals;
    ObjectReader(value, path)
        .Read({{"HR", FloatField(v.HR)},
               {"cardiacWaveId", IntField(v.cardiacWaveId)},
               {"respWaveId", IntField(v.respWaveId)},
               {"ecgPrintOut", StringField(v.ecgPrintOut)},
               {"spo2Amp", IntField(v.spo2Amp)},
               {"RR", FloatField(v.RR)},
               {"ETCo2", FloatField(v.ETCo2)},
               {"SaO2", FloatField(v.SaO2)},
               {"dBP", FloatField(v.dBP)},
               {"sBP", FloatField(v.sBP)},
               {"temp", FloatField(v.temp)},
               {"MAP", FloatField(v.MAP)},
               {"PPLAT", FloatField(v.PPLAT)},
               {"lungPressureWaveform", StringField(v.lungPressureWaveform)},
               {"ventAlarm", StringField(v.ventAlarm)}});
    return vitals;
}

std::shared_ptr<ClinicalState> ReadClinical(const json& value, const std::string& path) {
    if (value.is_null())
        return nullptr;
    auto state = std::make_shared<ClinicalState>();
    ObjectReader(value, path)
        .Read({{"animationName", StringField(state->animationName)},
               {"isBundle", BoolField(state->isBundle)},
               {"HeartSound", StringField(state->HeartSound)},
               {"LungSound", StringField(state->LungSound)},
               {"Skin", StringField(state->Skin)},
               {"EyesOverlay", StringField(state->EyesOverlay)},
               {"_vitalSigns", [&](const json& vitals, const std::string& at) {
                    // Goes one level down with the extended path, so a bad HR under the state "a"
                    // is reported at patientStates.a._vitalSigns.HR.
                    state->_vitalSigns = ReadVitals(vitals, at);
                }}});
    return state;
}

} // namespace

// Each record goes out as soon as it is made, so the output never stands whole in memory (a
// text the payload shares prints once for every field that holds it).
void RecordJson::Write(const CharactersToLoad& characters, std::ostream& out) {
    const auto& patients = characters.GetPatients();
    out << R"({"patients":)";
    if (!patients) {
        out << "null";
    } else {
        out << '[';
        for (std::size_t i = 0; i < patients->size(); ++i)
            out << (i == 0 ? "" : ",") << Character((*patients)[i]);
        out << ']';
    }
    out << '}';
}

void RecordJson::Write(const PatientClinicalStates& states, std::ostream& out) {
    const auto& map = states.GetPatientStates();
    out << R"({"patientStates":)";
    if (!map) {
        out << "null";
    } else {
        out << '{';
        bool first = true;
        for (const auto& [name, state] : *map) {
            out << (first ? "" : ",") << json(name) << ':' << Clinical(state);
            first = false;
        }
        out << '}';
    }
    out << '}';
}

std::shared_ptr<CharactersToLoad> RecordJson::ToCharacters(const json& value) {
    // Stays in use when the field is absent: {} gives an empty list, while "patients": null gives
    // a null one.
    auto list = std::make_shared<CharacterList>();
    ObjectReader(value, "").Read(
        {{"patients", [&](const json& patients, const std::string& path) {
              list = nullptr;
              if (patients.is_null())
                  return;
              if (!patients.is_array())
                  WrongType(path, "an array or null");
              list = std::make_shared<CharacterList>();
              for (std::size_t i = 0; i < patients.size(); ++i)
                  list->push_back(ReadCharacter(patients[i], path + "[" + std::to_string(i) + "]"));
          }}});
    return std::make_shared<CharactersToLoad>(list);
}

// Same rules as ToCharacters: an absent field gives an empty map and null a null one. A name whose
// value is null is still entered, with a null state.
std::shared_ptr<PatientClinicalStates> RecordJson::ToPatientStates(const json& value) {
    auto map = std::make_shared<ClinicalStateMap>();
    ObjectReader(value, "").Read({{"patientStates", [&](const json& states, const std::string& path) {
                                       map = nullptr;
                                       if (states.is_null())
                                           return;
                                       if (!states.is_object())
                                           WrongType(path, "an object or null");
                                       map = std::make_shared<ClinicalStateMap>();
                                       for (const auto& [name, state] : states.items())
                                           (*map)[name] = ReadClinical(state, path + "." + name);
                                   }}});
    return std::make_shared<PatientClinicalStates>(map);
}

} // namespace orvane
