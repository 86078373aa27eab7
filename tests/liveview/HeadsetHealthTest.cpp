/*
 * Checks the two steps that turn a portal's answer into a headset's health: reading the battery
 * JSON, and judging the whole result of the GET. Each test runs a table of inputs through one
 * function and compares complete values, with no network or scene involved. A battery is either
 * read whole or not at all, so callers never get a percentage with guessed flags. The reach
 * depends on how far the GET came, and a missing battery does not make a headset unreachable.
 */
#include "liveview/HeadsetHealth.h"

#include "platform/net/HttpFetcher.h"

#include <gtest/gtest.h>

namespace orvane {
namespace {

TEST(HeadsetBatteryTest, ReadsThePortalsFieldsAndNothingHalfRight) {
    struct Case {
        const char* json;
        std::optional<HeadsetBattery> battery;
    };
    // The percentage is remaining over maximum, rounded and capped: 13200/16500 gives 80, 2/3
    // gives 66.7 and so 67, and 120/100.5 gives 119 and so 100. The flags in HeadsetBattery are
    // charging first, then external power; they may arrive as 0 and 1 or as booleans, but 2, 0.5
    // and null are refused. A remaining capacity of 0 is a real reading, while a maximum of 0
    // leaves nothing to divide by.
    const Case cases[] = {
        // As a portal writes it, with fields we do not read.
        {R"({"AcOnline":0,"BatteryPresent":1,"Charging":0,"DefaultAlert1":0,"EstimatedTime":4294967295,
            "MaximumCapacity":16500,"RemainingCapacity":13200})",
         HeadsetBattery{80, false, false}},
        {R"({"AcOnline":1,"Charging":1,"MaximumCapacity":16500,"RemainingCapacity":1650})",
         HeadsetBattery{10, true, true}},
        {R"({"AcOnline":true,"Charging":false,"MaximumCapacity":3,"RemainingCapacity":2})",
         HeadsetBattery{67, false, true}},
        {R"({"AcOnline":1,"Charging":0,"MaximumCapacity":100.5,"RemainingCapacity":120})",
         HeadsetBattery{100, false, true}},
        {R"({"AcOnline":0,"Charging":0,"MaximumCapacity":100,"RemainingCapacity":0})",
         HeadsetBattery{0, false, false}},
        // Missing or malformed: unknown.
        {R"({"AcOnline":0,"Charging":0,"MaximumCapacity":16500})", std::nullopt},
        {R"({"AcOnline":0,"Charging":0,"RemainingCapacity":16500})", std::nullopt},
        {R"({"AcOnline":0,"MaximumCapacity":100,"RemainingCapacity":50})", std::nullopt},
        {R"({"Charging":0,"MaximumCapacity":100,"RemainingCapacity":50})", std::nullopt},
        {R"({"AcOnline":0,"Charging":0,"MaximumCapacity":0,"RemainingCapacity":0})", std::nullopt},
        {R"({"AcOnline":0,"Charging":0,"MaximumCapacity":100,"RemainingCapacity":-5})", std::nullopt},
        {R"({"AcOnline":0,"Charging":0,"MaximumCapacity":"100","RemainingCapacity":50})", std::nullopt},
        {R"({"AcOnline":0,"Charging":2,"MaximumCapacity":100,"RemainingCapacity":50})", std::nullopt},
        {R"({"AcOnline":null,"Charging":0,"MaximumCapacity":100,"RemainingCapacity":50})", std::nullopt},
        {R"({"AcOnline":0,"Charging":0.5,"MaximumCapacity":100,"RemainingCapacity":50})", std::nullopt},
        {R"([{"AcOnline":0,"Charging":0,"MaximumCapacity":100,"RemainingCapacity":50}])", std::nullopt},
        {R"({"AcOnline":0,"Charging":0,"MaximumCapacity":100,"RemainingCapacity":50)", std::nullopt},
        {"", std::nullopt},
        {"<html>Device Portal</html>", std::nullopt},
        {"[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[",
         std::nullopt},
    };
    // The JSON is streamed into the failure message because the rows carry no names of their own.
    for (const Case& c : cases)
        EXPECT_EQ(ParseHeadsetBattery(c.json), c.battery) << c.json;
}

TEST(HeadsetHealthTest, TheAnswerSaysWhetherAndWhyNot) {
    const std::string battery = R"({"AcOnline":0,"Charging":0,"MaximumCapacity":100,"RemainingCapacity":42})";
    struct Case {
        HttpGetResult answer;
        HeadsetHealth health;
    };
    // A status other than 0 means the portal spoke HTTP, so TimedOut with 200 is still Reachable
    // while TimedOut with 0 is NoAnswer. Only 401 and 403 count as a refused login. The 404 row
    // carries a readable battery that must be ignored: the body is believed only with a 200.
    const Case cases[] = {
        {{HttpGetError::None, 200, battery}, {HeadsetReach::Reachable, HeadsetBattery{42, false, false}}},
        {{HttpGetError::None, 200, "{}"}, {HeadsetReach::Reachable, std::nullopt}},
        {{HttpGetError::None, 404, battery}, {HeadsetReach::Reachable, std::nullopt}},
        {{HttpGetError::None, 302, ""}, {HeadsetReach::Reachable, std::nullopt}},
        {{HttpGetError::TooLarge, 200, ""}, {HeadsetReach::Reachable, std::nullopt}},
        {{HttpGetError::TimedOut, 200, ""}, {HeadsetReach::Reachable, std::nullopt}}, // a slow drip
        {{HttpGetError::None, 401, ""}, {HeadsetReach::LoginRefused, std::nullopt}},
        {{HttpGetError::None, 403, ""}, {HeadsetReach::LoginRefused, std::nullopt}},
        {{HttpGetError::TimedOut, 0, ""}, {HeadsetReach::NoAnswer, std::nullopt}},
        {{HttpGetError::NoConnection, 0, ""}, {HeadsetReach::NoAnswer, std::nullopt}},
        {{HttpGetError::NotHttp, 0, ""}, {HeadsetReach::NoAnswer, std::nullopt}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(HeadsetHealth::FromAnswer(c.answer), c.health)
            << static_cast<int>(c.answer.error) << " " << c.answer.status;
}

} // namespace
} // namespace orvane
