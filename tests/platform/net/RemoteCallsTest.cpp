/*
 * Pins down how remote calls are numbered and looked up. Both ends compute a call's id from its
 * names alone, so the expected numbers here are part of the wire format and must not change. The
 * later tests register receivers, find them by id and run them, and check that two calls can never
 * share an id within one table.
 */
#include "platform/net/RemoteCalls.h"

#include "platform/net/NetworkReader.h"
#include "platform/net/NetworkWriter.h"
#include "platform/net/RemoteCallTarget.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace orvane {
namespace {

TEST(RemoteCallsTest, StableHashMatchesTheRule) {
    EXPECT_EQ(RemoteCalls::StableHash(""), 23);
    // The hash starts at 23 and, for each unit, multiplies by 31 and adds it: 23×31+97 = 810,
    // 810×31+98 = 25208, 25208×31+99 = 781547.
    EXPECT_EQ(RemoteCalls::StableHash("abc"), 781547);
    // "NetworkController" wraps several times and ends negative.
    EXPECT_EQ(RemoteCalls::StableHash("NetworkController"), -1589589741);
}

TEST(RemoteCallsTest, StableHashRunsOverUtf16CodeUnits) {
    // é is one UTF-16 unit (0xE9) but two UTF-8 bytes; U+1F600 is the surrogate pair D83D DE00.
    EXPECT_EQ(RemoteCalls::StableHash("\xC3\xA9"), 23 * 31 + 0xE9);
    EXPECT_EQ(RemoteCalls::StableHash("\xF0\x9F\x98\x80"),
              static_cast<std::int32_t>((23u * 31u + 0xD83Du) * 31u + 0xDE00u));
    // A byte that cannot start a sequence counts as U+FFFD, as a UTF-16 converter would make it.
    EXPECT_EQ(RemoteCalls::StableHash("\xF8\x80\x80"),
              static_cast<std::int32_t>(((23u * 31u + 0xFFFDu) * 31u + 0xFFFDu) * 31u + 0xFFFDu));
    // A lead byte with nothing after it counts as one U+FFFD: 713 + 65533 = 66246.
    EXPECT_EQ(RemoteCalls::StableHash("\xC3"), 23 * 31 + 0xFFFD);
}

TEST(RemoteCallsTest, CallIdExamples) {
    // Worked out by hand: S("NetworkController") = 2705377555 (as unsigned 32 bits), and
    // S("CmdAddDevice") = 2691239924, so id = 2705377555 × 503 + 2691239924 mod 2^32 = 1991517257.
    EXPECT_EQ(static_cast<std::uint32_t>(RemoteCalls::StableHash("NetworkController")), 2705377555u);
    struct Case {
        const char* call;
        std::int32_t id;
    };
    const Case cases[] = {
        {"CmdAddDevice", 1991517257},
        {"RpcSetActivePatient", 1617823392},
        {"CmdRemoteConnected", 775290261},
        {"CmdSetActivePatientFromOrvaneTalk", -1554645072},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RemoteCalls::CallId("NetworkController", c.call), c.id) << c.call;
}

// Both fields start out empty, so the values checked later can only have come from the receiver.
struct Recorder : RemoteCallTarget {
    std::optional<std::string> patient;
    ConnectionId sender = ConnectionId::None;
};

TEST(RemoteCallsTest, FindsTheRegisteredReceiverAndRunsIt) {
    RemoteCalls calls;
    const std::int32_t id = calls.Register(
        "NetworkController", "RpcSetActivePatient", RemoteCallKind::ClientCall, RequiresAuthority::No,
        [](RemoteCallTarget& target, NetworkReader& arguments, ConnectionId sender) {
            // A cast to a reference throws std::bad_cast if the target is of another class, so a
            // wrong target cannot pass unnoticed.
            auto& recorder = dynamic_cast<Recorder&>(target);
            recorder.patient = arguments.ReadString();
            recorder.sender = sender;
        });
    EXPECT_EQ(id, RemoteCalls::CallId("NetworkController", "RpcSetActivePatient"));
    // An id that was not registered gives null and no exception.
    EXPECT_EQ(calls.Find(id + 1), nullptr);

    const RemoteCall* call = calls.Find(id);
    ASSERT_NE(call, nullptr);
    EXPECT_EQ(call->callName, "RpcSetActivePatient");
    EXPECT_EQ(call->kind, RemoteCallKind::ClientCall);
    NetworkWriter writer;
    writer.WriteString("Ann");
    NetworkReader reader(writer.Data());
    Recorder recorder;
    // Find() only hands out the entry; the caller supplies the target, the arguments and the
    // sender, and runs the receiver itself.
    call->receiver(recorder, reader, ConnectionId{7});
    EXPECT_EQ(recorder.patient, "Ann");
    EXPECT_EQ(recorder.sender, ConnectionId{7});
}

TEST(RemoteCallsTest, RefusesADuplicateIdNamingBothCalls) {
    RemoteCalls calls;
    const auto ignore = [](RemoteCallTarget&, NetworkReader&, ConnectionId) {};
    calls.Register("NetworkController", "CmdAddDevice", RemoteCallKind::Command, RequiresAuthority::Yes,
                   ignore);
    try {
        calls.Register("NetworkController", "CmdAddDevice", RemoteCallKind::Command, RequiresAuthority::Yes,
                       ignore);
        // FAIL() returns from the test and does not throw, so the handler below sees only what
        // Register() threw.
        FAIL() << "the duplicate was registered";
    } catch (const std::logic_error& error) {
        EXPECT_THAT(error.what(), ::testing::HasSubstr("NetworkController.CmdAddDevice"));
    }
    // "Aa" and "BB" collide under this hash (65×31+97 = 66×31+66); the message names both.
    calls.Register("X", "Aa", RemoteCallKind::ClientCall, RequiresAuthority::No, ignore);
    try {
        calls.Register("X", "BB", RemoteCallKind::ClientCall, RequiresAuthority::No, ignore);
        FAIL() << "the colliding call was registered";
    } catch (const std::logic_error& error) {
        EXPECT_THAT(error.what(),
                    ::testing::AllOf(::testing::HasSubstr("X.BB"), ::testing::HasSubstr("X.Aa")));
    }
    // Only CmdAddDevice and Aa are in the table; the two refused registrations left nothing
    // behind.
    EXPECT_EQ(calls.Size(), 2u);
}

} // namespace
} // namespace orvane
