#pragma once

#include "platform/audio/AudioOutput.h"
#include "platform/device/Permissions.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace orvane::testing {

// A permission service whose answer the test sets, and that counts the requests.
class FakePermissions final : public Permissions {
public:
    bool granted = false;
    // What a refusal stands for: the user's no, or no device to record with.
    PermissionState refusal = PermissionState::Refused;
    std::vector<std::string> requests;

    bool HasUserAuthorizedPermission(std::string_view) override { return granted; }
    PermissionState StateOf(std::string_view) override {
        return granted ? PermissionState::Granted : refusal;
    }
    void RequestUserPermission(std::string_view permission) override { requests.emplace_back(permission); }
};

// Audio on SDL's dummy driver (silence, no files) and the fake permissions installed.
class VoiceFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ::setenv("SDL_AUDIODRIVER", "dummy", 1);
        Permissions::Install(&permissions);
    }
    void TearDown() override {
        Permissions::Install(nullptr);
        AudioOutput::SetShared(nullptr);
    }

    FakePermissions permissions;
};

} // namespace orvane::testing
