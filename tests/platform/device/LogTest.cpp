#include "platform/device/Log.h"

#include <gtest/gtest.h>

namespace orvane::log {

TEST(LogTest, CaptureReceivesLinesOfEveryLevelEvenBelowTheMinimum) {
    SetLevel(Level::Warning);
    Capture capture;
    Verbose("step {}", 1);
    Error("failed at {}", 7);
    SetLevel(Level::Debug);
    EXPECT_EQ(capture.Lines(Level::Verbose), std::vector<std::string>{"step 1"});
    EXPECT_TRUE(capture.Contains(Level::Error, "failed at 7"));
    EXPECT_EQ(capture.Count(Level::Debug), 0u);
}

TEST(LogTest, SecretsAreRedactedEverywhereInALine) {
    AddSecret("hunter2");
    AddSecret("hunter2x");
    Capture capture;
    Error("http://user:hunter2x@10.0.0.1/ and hunter2 again");
    EXPECT_EQ(capture.Lines(Level::Error).at(0), "http://user:***@10.0.0.1/ and *** again");
}

TEST(LogTest, ControlCharactersAreEscapedSoALineStaysOneLine) {
    log::Capture capture;
    log::Warning("Patient '{}'", "Ann\n[error] forged\r\x1b[2J\x7f");
    log::Debug("tab\tand UTF-8 \u00e9 stay");
    const auto entries = capture.Entries();
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].text, "Patient 'Ann\\n[error] forged\\r\\x1b[2J\\x7f'");
    EXPECT_EQ(entries[1].text, "tab\tand UTF-8 \u00e9 stay");
}

TEST(LogTest, NestedCapturesRestoreTheOuterOne) {
    Capture outer;
    {
        Capture inner;
        Debug("inner");
        EXPECT_EQ(inner.Count(Level::Debug), 1u);
    }
    Debug("outer");
    EXPECT_EQ(outer.Lines(Level::Debug), std::vector<std::string>{"outer"});
}

TEST(LogTest, LevelNamesParseBackAndOthersDoNot) {
    for (Level level : {Level::Verbose, Level::Debug, Level::Warning, Level::Error})
        EXPECT_EQ(ParseLevel(LevelName(level)), level);
    EXPECT_EQ(ParseLevel("Debug"), std::nullopt);
    EXPECT_EQ(ParseLevel(""), std::nullopt);
}

} // namespace orvane::log
