// The catalogues of both networking layers: the wire ids peers rely on, and every call's arguments
// written as its sender writes them and read back as its receiver reads them.
#include "link/NetworkController.h"
#include "link/NetworkFileSync.h"
#include "link/NetworkVitals.h"
#include "platform/legacynet/LegacyCallId.h"
#include "platform/legacynet/LegacyReader.h"
#include "platform/legacynet/LegacyWriter.h"
#include "platform/net/NetworkReader.h"
#include "platform/net/NetworkWriter.h"

#include <gtest/gtest.h>
#include <limits>
#include <tuple>

namespace orvane {
namespace {

// ---- Wire ids

struct WireCall {
    // Compared with the catalogue's own class name, and for legacy calls also hashed into the id.
    std::string_view className;
    std::string_view call;
    RemoteCallKind kind;
    // Signed, so ids with the top bit set appear as negative numbers in the table.
    std::int32_t id;
    // Order matters, and a call without arguments has an empty text. TypesOf builds the same form
    // from the catalogue.
    std::string_view arguments; // the argument types, space-separated
};

// Short names keep the table readable; the test also uses this one to choose the legacy kind and
// the expected authority.
constexpr auto kCommand = RemoteCallKind::Command;
constexpr auto kClientCall = RemoteCallKind::ClientCall;

// Every call as peers know it: class and call names hash into these ids, and the argument types
// fix the argument block. None of it may change.
constexpr WireCall kWire[] = {
    {"NetworkController", "CmdAddDevice", kCommand, 1991517257, "string string string"},
    {"NetworkController", "CmdPlayingClip", kCommand, -419787952, "string"},
    {"NetworkController", "CmdSetTreatment", kCommand, 1463169998, "string"},
    {"NetworkController", "CmdAddNote", kCommand, -102202011, "string string"},
    {"NetworkController", "CmdSendVentParameters", kCommand, 366232959, "string"},
    {"NetworkController", "CmdGetTreatmentsToLoad", kCommand, -1713057276, "string string"},
    {"NetworkController", "CmdSetHololensOneMode", kCommand, -1025641001, ""},
    {"NetworkController", "CmdGetInactiveAccessoriesForPatient", kCommand, 833985539, "string string"},
    {"NetworkController", "CmdSetActivePatientFromOrvaneTalk", kCommand, -1554645072, "string bool"},
    {"NetworkController", "CmdGetActivePatient", kCommand, -1013965439, ""},
    {"NetworkController", "CmdUpdatePlayerId", kCommand, 685013149, "string"},
    {"NetworkController", "CmdResponseTrigger", kCommand, -523521431, "string string"},
    {"NetworkController", "CmdRemoteConnected", kCommand, 775290261, ""},
    {"NetworkController", "CmdResponseSetup", kCommand, 782958126, ""},
    {"NetworkController", "CmdResendHololensList", kCommand, 2129218745, ""},
    {"NetworkController", "CmdGetCharactersToLoad", kCommand, 1390695987, "string"},
    {"NetworkController", "CmdGetCharacterClothingOnLoad", kCommand, 205159608, "string string"},
    {"NetworkController", "RpcPlayAudioForPatient", kClientCall, -2004128827, "string string"},
    {"NetworkController", "RpcInitTreatments", kClientCall, 1263221358,
     "bool bool bool bool bool bool bool bool"},
    {"NetworkController", "RpcSetInactiveAccessories", kClientCall, 953930310, "string string[]"},
    {"NetworkController", "RpcSetCharactersToLoadForDevice", kClientCall, -317686987, "byte[] string"},
    {"NetworkController", "RpcSetCharactersToLoad", kClientCall, 383771828, "byte[]"},
    {"NetworkController", "RpcSetActivePatient", kClientCall, 1617823392, "string"},
    {"NetworkController", "RpcSetClinicalStates", kClientCall, -1366237282, "byte[]"},
    {"NetworkController", "RpcUpdateCharacterClothing", kClientCall, -1479392721, "string int"},
    {"NetworkController", "RpcSetPlayerId", kClientCall, -552487035, "string"},
    {"NetworkController", "RpcSetMinVol", kClientCall, -416924214, "float"},
    {"NetworkController", "RpcChangeModel", kClientCall, -1797362048, "string"},
    {"NetworkController", "RpcTreatment", kClientCall, -887607777, "string"},
    {"NetworkController", "RpcPlayAnimation", kClientCall, 1651099479, "string"},
    {"NetworkController", "RpcPlayDefib", kClientCall, 1567801009, "string"},
    {"NetworkController", "RpcPlayAudio", kClientCall, 1565505193, "string"},
    {"NetworkController", "RpcSetVoiceCommands", kClientCall, 91673435, "string[]"},
    {"NetworkController", "RpcRemoveTreatments", kClientCall, 1314474338, ""},
    {"NetworkController", "RpcAllowCharacterToLoad", kClientCall, -1824441404, ""},
    {"NetworkController", "RpcHoloStreamSetup", kClientCall, -1158198310, "string[] string[]"},
    {"NetworkController", "RpcResponseSetup", kClientCall, -1846840477, "string[]"},
    {"NetworkController", "RpcResponseTrigger", kClientCall, 1975758430, "string"},
    {"NetworkController", "RpcRemoveCharacterItem", kClientCall, -1890004257, "string string"},
    {"NetworkController", "RpcAddCharacterItem", kClientCall, 389555582, "string string"},
    {"NetworkController", "RpcTreatmentToLoad", kClientCall, 207858880, "string string[]"},
    {"NetworkVitals", "CmdShowShockPanel", kCommand, 76084756, ""},
    {"NetworkVitals", "CmdChargingPanel", kCommand, -88751262, ""},
    {"NetworkVitals", "CmdPressedShock", kCommand, -875128043, ""},
    {"NetworkVitals", "RpcSetVitals", kClientCall, -478894995, "string"},
    {"NetworkVitals", "RpcSendWaveform", kClientCall, 609003141, "string"},
    {"NetworkVitals", "RpcEKG12LoadTime", kClientCall, -351495207, "float"},
    {"NetworkVitals", "RpcShockDecision", kClientCall, -2040662238, "bool"},
    {"NetworkFileSync", "CmdHideProgressDialog", kCommand, 1814902588, ""},
    {"NetworkFileSync", "CmdFileSharingMessage", kCommand, 1580008364, "string string[]"},
    {"NetworkFileSync", "CmdHoloFileSharing", kCommand, 1437418289, "string string[]"},
    {"NetworkFileSync", "CmdFilesReceived", kCommand, 1341353683, "bool"},
    {"NetworkFileSync", "RpcHoloStartSync", kClientCall, 172905912, "string"},
    {"NetworkFileSync", "RpcHoloFileSharing", kClientCall, 178534555, "string string[]"},
    {"NetworkFileSync", "RpcFileSharingMessage", kClientCall, 1829117442, "string string[]"},
    {"NetworkFileSync", "RpcUpdateControllerSynced", kClientCall, 1057483386, "bool"},
    {"NetworkFileSync", "RpcReceiveFiles", kClientCall, 2128632687, "string[] string int"},
};

// The space goes before each type but the first, so CmdAddNote gives "string string" with nothing
// to trim.
std::string TypesOf(const CatalogueCall& call) {
    std::string types;
    for (const CallArgument& argument : call.arguments())
        types += (types.empty() ? "" : " ") + std::string(ArgumentTypeName(argument.type));
    return types;
}

// Walks the catalogues and the table of known calls side by side, then looks each id up in the
// registry that an incoming call would be matched against.
TEST(CatalogueTest, EveryCallKeepsItsNameKindArgumentsAndWireId) {
    // The first two classes register in this local registry, so its size can be checked exactly.
    // The third registers with its own layer and is looked up in LegacyRemoteCalls::Shared()
    // below.
    RemoteCalls registered;
    NetworkController::RegisterRemoteCalls(registered);
    NetworkVitals::RegisterRemoteCalls(registered);
    NetworkFileSync::RegisterCalls();

    // The flag selects the legacy checks. The order must match the table, which lists
    // NetworkController first and NetworkFileSync last.
    std::vector<std::pair<CallCatalogue, bool>> catalogues = {{NetworkController::Catalogue(), false},
                                                              {NetworkVitals::Catalogue(), false},
                                                              {NetworkFileSync::Catalogue(), true}};
    // Runs on across all catalogues. Rows are matched by position, so a call inserted or moved in
    // a catalogue makes the rows after it mismatch as well.
    std::size_t next = 0;
    for (const auto& [catalogue, legacy] : catalogues) {
        for (const CatalogueCall& call : catalogue.calls) {
            // Fatal, because the next line would index past the table when a catalogue has more
            // calls than it has rows.
            ASSERT_LT(next, std::size(kWire)) << "a call peers do not know: " << call.name;
            const WireCall& wire = kWire[next++];
            EXPECT_EQ(catalogue.className, wire.className);
            EXPECT_EQ(call.name, wire.call);
            EXPECT_EQ(call.kind, wire.kind) << wire.call;
            // A changed type or order would shift the argument block that peers parse, even with
            // the id unchanged.
            EXPECT_EQ(TypesOf(call), wire.arguments) << wire.call;
            if (legacy) {
                const auto kind =
                    call.kind == kCommand ? LegacyCallKind::Command : LegacyCallKind::ClientCall;
                // The id is checked twice, as stored in the catalogue and as computed from class,
                // kind and name, so neither can drift from what peers send.
                EXPECT_EQ(call.legacyId, wire.id) << wire.call;
                EXPECT_EQ(LegacyCallId::Of(catalogue.className, kind, call.name), wire.id) << wire.call;
                // Looked up by id and not by name, as that is what arrives on the wire. The entry
                // found must then carry the expected name and kind.
                const LegacyRemoteCall* entry = LegacyRemoteCalls::Shared().Find(wire.id);
                ASSERT_NE(entry, nullptr) << wire.call;
                EXPECT_EQ(entry->callName, wire.call);
                EXPECT_EQ(entry->kind, kind) << wire.call;
            } else {
                const RemoteCall* entry = registered.Find(wire.id);
                // Fatal for this test, since the entry is dereferenced right after.
                ASSERT_NE(entry, nullptr) << wire.call << " is not registered under its id";
                EXPECT_EQ(entry->className, wire.className);
                EXPECT_EQ(entry->callName, wire.call);
                EXPECT_EQ(entry->kind, wire.kind) << wire.call;
                // Commands must demand authority over the object and client calls must not, so a
                // changed default would show here.
                EXPECT_EQ(entry->authority,
                          call.kind == kCommand ? RequiresAuthority::Yes : RequiresAuthority::No);
            }
        }
    }
    // The loop alone would pass if the last calls were dropped from the last catalogue; this
    // catches a table that was not walked to its end.
    EXPECT_EQ(next, std::size(kWire)) << "a call peers know is missing";
    // 41 calls of NetworkController and 7 of NetworkVitals. The nine legacy calls are absent
    // because they live in the other registry. An extra registration that no catalogue lists would
    // raise the number.
    EXPECT_EQ(registered.Size(), 41u + 7u);
}

// ---- Arguments over the wire

enum class Presence { Present, Absent };

// A value for argument `index` of a call: strings with multi-byte UTF-8 and empty entries, the
// extremes of int and float, byte 0 and 255; in the absent round every string and array is absent.
template <ArgumentType type> SentValueOf<type> Sample(std::size_t index, Presence presence) {
    // Types without an absent form use this round for a second value instead: the opposite bool,
    // the smallest int, the largest float.
    const bool absent = presence == Presence::Absent;
    // Values depend on the index so that swapped arguments show. Bools alternate, starting with
    // true in the present round and false in the absent one. An int at index 2 is -14 + 300 = 286,
    // too large for one byte. Floats are multiples of -1.25, which binary floating point holds
    // exactly, so they can be compared with ==.
    if constexpr (type == ArgumentType::Bool)
        return index % 2 == (absent ? 1u : 0u);
    else if constexpr (type == ArgumentType::Int)
        return absent ? std::numeric_limits<std::int32_t>::min() : std::int32_t(-7 * int(index) + 300);
    else if constexpr (type == ArgumentType::Float)
        return absent ? std::numeric_limits<float>::max() : -1.25f * float(index + 1);
    else if constexpr (type == ArgumentType::String)
        return absent ? OptionalString() : OptionalString("Zoë " + std::to_string(index) + " \xE2\x9C\x93");
    else if constexpr (type == ArgumentType::Bytes)
        return absent ? ByteArray() : ByteArray(std::vector<std::uint8_t>{0, 255, std::uint8_t(index)});
    else
        return absent ? SentStringArray()
                      : SentStringArray(std::vector<std::string>{"a", "", "é" + std::to_string(index)});
}

// What the receiver reads for a sent value. The legacy layer carries absence as an empty value.
template <typename Sent> ArgumentValue Received(const Sent& sent, bool legacy) {
    // Only strings and string arrays need a rule. No legacy call in the table takes byte[], so an
    // absent byte array always belongs to the newer layer, where it stays absent.
    if constexpr (std::is_same_v<Sent, OptionalString>)
        return legacy && !sent ? OptionalString("") : sent;
    else if constexpr (std::is_same_v<Sent, SentStringArray>) {
        if (!sent)
            return legacy ? OptionalStringArray(StringArray{}) : OptionalStringArray();
        // Sent and received arrays are different types, so the elements are copied over; empty
        // strings among them stay as empty strings.
        return OptionalStringArray(StringArray(sent->begin(), sent->end()));
    } else
        return sent;
}

// Serves the failure message alone. Byte and string arrays appear by size, so two that differ in
// content but not in length print the same.
std::string Describe(const Arguments& arguments) {
    std::string text;
    for (const ArgumentValue& value : arguments)
        text += std::visit(
            [](const auto& v) -> std::string {
                using V = std::decay_t<decltype(v)>;
                // Bool, int and float reach the last branch, where a bool prints as 0 or 1.
                if constexpr (std::is_same_v<V, OptionalString>)
                    return v ? "\"" + *v + "\" " : "absent ";
                else if constexpr (std::is_same_v<V, ByteArray>)
                    return v ? std::to_string(v->size()) + " bytes " : "absent ";
                else if constexpr (std::is_same_v<V, OptionalStringArray>)
                    return v ? std::to_string(v->size()) + " texts " : "absent ";
                else
                    return std::to_string(v) + " ";
            },
            value);
    return text;
}

// Sends one call through the typed writer and reads it back through the catalogue entry. The
// writing side takes its types from the C++ arguments and the reading side from the table, so the
// two must agree on order and encoding. `argument...` numbers the call's arguments from 0.
template <const auto& table, std::size_t call, typename Writer, typename Reader, std::size_t... argument>
void RoundTrip([[maybe_unused]] Presence presence, std::index_sequence<argument...>) {
    // Marked maybe_unused, like `presence` and `sent`, because a call without arguments expands
    // the packs below to nothing.
    [[maybe_unused]] constexpr bool legacy = std::is_same_v<Writer, LegacyWriter>;
    constexpr const CatalogueCall& entry = table.calls[call];
    // One longer than the name: 11 for the ten characters of CmdAddNote, the size a string literal
    // has with its terminator. It must be constexpr to serve as a template argument.
    constexpr CallName<entry.name.size() + 1> name{entry.name};
    // Each argument type picks its own Sample, so the tuple holds one value of the exact type the
    // sender expects, such as string then bool for CmdSetActivePatientFromOrvaneTalk.
    [[maybe_unused]] const auto sent =
        std::make_tuple(Sample<entry.arguments()[argument].type>(argument, presence)...);

    Writer writer;
    WriteCallArguments<table, name>(writer, std::get<argument>(sent)...);
    Reader reader(writer.Data());
    const Arguments received = ReadArguments(reader, entry);
    // Converted to what the receiver should see, because the legacy layer turns an absent string
    // into an empty one.
    const Arguments expected{Received(std::get<argument>(sent), legacy)...};
    EXPECT_EQ(received, expected) << table.className << "." << entry.name << ": read " << Describe(received)
                                  << "for " << Describe(expected);
    // Equal values are not enough: bytes left over would mean the writer put down more than the
    // reader expects.
    EXPECT_EQ(reader.Remaining(), 0u) << entry.name;
}

// Instantiates RoundTrip for each call of the table, since the call index is a template argument
// and a plain loop could not supply it. The returned count lets the test see that the tables add
// up.
template <const auto& table, typename Writer, typename Reader> std::size_t RoundTripEveryCall() {
    // Called on the spot with an index sequence, which lets the compiler deduce `call...`. The
    // comma fold then runs the calls in table order, once with values present and once absent.
    [&]<std::size_t... call>(std::index_sequence<call...>) {
        for (Presence presence : {Presence::Present, Presence::Absent})
            (RoundTrip<table, call, Writer, Reader>(
                 presence, std::make_index_sequence<table.calls[call].arguments().size()>{}),
             ...);
    }
    (std::make_index_sequence<table.calls.size()>{});
    return table.calls.size();
}

// The first two tables use the newer layer's writer and reader, the third the legacy pair.
// Choosing LegacyWriter is also what switches the expected values to the legacy form.
TEST(CatalogueTest, EveryCallOfBothLayersGivesBackTheArgumentsItWasSent) {
    std::size_t calls = 0;
    calls += RoundTripEveryCall<NetworkController::kCalls, NetworkWriter, NetworkReader>();
    calls += RoundTripEveryCall<NetworkVitals::kCalls, NetworkWriter, NetworkReader>();
    calls += RoundTripEveryCall<NetworkFileSync::kCalls, LegacyWriter, LegacyReader>();
    // 41 + 7 + 9 = 57 rows, so the tables used here must have as many calls as the wire table.
    EXPECT_EQ(calls, std::size(kWire));
}

// The senders take exactly the catalogue's arguments: no call it does not list, no other count,
// no number of another type, no string where an array goes.
static_assert(CatalogueSendable<NetworkController::kCalls, "CmdAddNote", std::string, std::string>);
// These are checked while compiling, so a sender that accepts too much or too little breaks the
// build instead of a test run.
static_assert(CatalogueSendable<NetworkController::kCalls, "RpcSetMinVol", float>);
// std::nullopt is how a sender passes an absent string.
static_assert(CatalogueSendable<NetworkController::kCalls, "CmdUpdatePlayerId", std::nullopt_t>);
// One letter more than the real CmdAddNote: a misspelled name is refused at compile time.
static_assert(!CatalogueSendable<NetworkController::kCalls, "CmdAddNotes", std::string, std::string>);
static_assert(!CatalogueSendable<NetworkController::kCalls, "CmdAddNote", std::string>);
// A double would convert to float implicitly in plain C++; here the type has to match.
static_assert(!CatalogueSendable<NetworkController::kCalls, "RpcSetMinVol", double>);
// The second argument is a bool, and an int is refused although C++ would convert it.
static_assert(
    !CatalogueSendable<NetworkController::kCalls, "CmdSetActivePatientFromOrvaneTalk", std::string, int>);
static_assert(!CatalogueSendable<NetworkController::kCalls, "RpcResponseSetup", std::string>);
// The call exists, but in NetworkController's table; names are looked up in the given table alone.
static_assert(!CatalogueSendable<NetworkFileSync::kCalls, "CmdAddNote", std::string, std::string>);

} // namespace
} // namespace orvane
