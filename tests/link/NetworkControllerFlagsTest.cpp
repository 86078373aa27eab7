/*
 * Pins down the bytes NetworkController puts on the wire for its nine synchronized flags, and the
 * registration of the remote calls. The flag tests use one controller in a manual world, writing
 * through SerializeSyncVars and reading through DeserializeSyncVars, either as a full state or as
 * a change set led by a dirty mask. The catalogue test compares the static call lists with the
 * shared registry, which is filled once the components exist.
 */
#include "link/NetworkController.h"
#include "link/NetworkVitals.h"
#include "platform/net/NetworkReadError.h"
#include "platform/runtime/RuntimeTestSupport.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <set>

namespace orvane {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Copies the bytes out because the writer, which owns them, ends with this function.
Bytes Written(NetworkController& controller, bool forceAll) {
    NetworkWriter writer;
    controller.SerializeSyncVars(writer, forceAll);
    return {writer.Data().begin(), writer.Data().end()};
}

// The controller lives in the world's scene, so world has to be declared first.
struct FlagsTest : ::testing::Test {
    testing::ManualWorld world;
    NetworkController& controller = world.scene.CreateGameObject("Player").AddComponent<NetworkController>();
};

// A full state has no mask, just one byte per flag: isECGEnabled is the first and isRemoteActive
// the ninth.
TEST_F(FlagsTest, FullStateIsNineBoolsInFieldOrder) {
    EXPECT_EQ(Written(controller, true), Bytes(9, 0));
    controller.NetworkisECGEnabled(true);
    controller.NetworkisRemoteActive(true);
    EXPECT_EQ(Written(controller, true), (Bytes{1, 0, 0, 0, 0, 0, 0, 0, 1}));
}

TEST_F(FlagsTest, ChangeSetIsTheDirtyMaskThenTheChangedFlagsInBitOrder) {
    controller.NetworkisRemoteActive(true);
    // The mask takes eight bytes, lowest first. isRemoteActive is bit 8, so 0x100 becomes 0, 1 and
    // six zeros, and the final 1 is the flag's value.
    const Bytes expected = {0, 1, 0, 0, 0, 0, 0, 0, 1};
    EXPECT_EQ(Written(controller, false), expected);
    controller.ClearAllDirtyBits();
    controller.NetworkisRemoteActive(true); // unchanged: no dirty bit
    EXPECT_EQ(controller.syncVarDirtyBits(), 0u);
    NetworkWriter writer;
    EXPECT_FALSE(controller.SerializeSyncVars(writer, false));
}

TEST_F(FlagsTest, ReceivedChangeSetsReadTheNineBitsAndIgnoreHigherOnes) {
    // Mask 0x1 | 0x100 | 0x200 | 1 << 63: two flags follow; the higher bits carry nothing.
    const Bytes changeSet = {0x01, 0x03, 0, 0, 0, 0, 0, 0x80, 1, 1};
    NetworkReader reader(changeSet);
    controller.DeserializeSyncVars(reader, false);
    EXPECT_TRUE(controller.isECGEnabled);
    EXPECT_TRUE(controller.isRemoteActive);
    EXPECT_FALSE(controller.isAEDEnabled);
    EXPECT_EQ(reader.Remaining(), 0u);

    // Alternating values expose two neighbouring flags read in the wrong order. They also turn off
    // the two flags set by the change set, so a full state overwrites and does not merge.
    const Bytes fullState = {0, 1, 0, 1, 0, 1, 0, 1, 0};
    NetworkReader full(fullState);
    controller.DeserializeSyncVars(full, true);
    EXPECT_THAT((std::vector<bool>{controller.isECGEnabled, controller.isAEDEnabled, controller.isO2Enabled,
                                   controller.isIVEnabled, controller.isAspirinEnabled,
                                   controller.isNrmlSalineEnabled, controller.isCapnographyEnabled,
                                   controller.isEKG12Enabled, controller.isRemoteActive}),
                ::testing::ElementsAre(false, true, false, true, false, true, false, true, false));
}

TEST_F(FlagsTest, ATruncatedChangeSetFailsWhileReading) {
    // The mask announces flag 0, but the data ends before its value.
    const Bytes truncated = {0x01, 0, 0, 0, 0, 0, 0, 0};
    NetworkReader reader(truncated);
    EXPECT_THROW(controller.DeserializeSyncVars(reader, false), NetworkReadError);
}

TEST(CatalogueTest, CallsAreRegisteredCommandsFirstWithDistinctIds) {
    const auto& controller = NetworkController::Catalogue();
    // The order is fixed as 17 commands followed by 24 client calls.
    ASSERT_EQ(controller.calls.size(), 41u);
    for (size_t i = 0; i < controller.calls.size(); ++i)
        EXPECT_EQ(controller.calls[i].kind, i < 17 ? RemoteCallKind::Command : RemoteCallKind::ClientCall)
            << i;
    ASSERT_EQ(NetworkVitals::Catalogue().calls.size(), 7u);

    testing::ManualWorld world;
    world.scene.CreateGameObject("Player").AddComponent<NetworkController>(); // registers on first use
    world.scene.CreateGameObject("Vitals").AddComponent<NetworkVitals>();
    std::set<std::int32_t> ids;
    for (const CallCatalogue* catalogue : {&controller, &NetworkVitals::Catalogue()}) {
        for (const auto& call : catalogue->calls) {
            const std::int32_t id = RemoteCalls::CallId(catalogue->className, call.name);
            const RemoteCall* registered = RemoteCalls::Shared().Find(id);
            ASSERT_NE(registered, nullptr) << call.name;
            EXPECT_EQ(registered->callName, call.name);
            // Commands need authority over the object, client calls do not.
            EXPECT_EQ(registered->authority == RequiresAuthority::Yes, call.kind == RemoteCallKind::Command);
            ids.insert(id);
        }
    }
    // The set merges equal ids, so 41 + 7 = 48 means that no two calls collide, not even across
    // the two classes.
    EXPECT_EQ(ids.size(), 48u);
}

} // namespace
} // namespace orvane
