/*
 * Pins the exact wording EventText gives an event and the clock time TimeOfDay takes from its time
 * stamp, using events built in memory and no file.
 */
#include "session/SessionEventText.h"

#include <gtest/gtest.h>

namespace orvane {
namespace {

TEST(SessionEventText, SaysWhatHappenedInTheOperatorsWords) {
    using nlohmann::json;
    // Rows that share a kind show the fallbacks: talkEnded with 6.53 is rounded to 6.5 s, and with
    // text for a length it loses the number; streamFailed shows the reason when there is one and
    // otherwise builds a sentence from the headset's name.
    const struct {
        const char* kind;
        json details;
        const char* text;
    } cases[] = {
        {"responseSent", {{"patient", "Anna"}, {"response", "Help Me"}}, "Sent \"Help Me\" for Anna"},
        {"patientPicked", {{"patient", "Ben"}}, "Patient: Ben"},
        {"talkEnded", {{"length", 6.53}}, "Talked 6.5 s"},
        {"talkEnded", {{"length", "long"}}, "Talked"},
        {"headsetWatched", {{"headset", "Bay 1"}}, "Watching Bay 1"},
        {"streamFailed",
         {{"headset", "Bay 1"}, {"reason", "Bay 1 does not answer"}},
         "Bay 1 does not answer"},
        {"streamFailed", {{"headset", "Bay 2"}}, "Bay 2's stream failed"},
        {"linkUp", {{"address", "10.0.0.5:7777"}}, "Connected to 10.0.0.5:7777"},
        {"patientListArrived", {{"names", {"Anna"}}}, "1 patient arrived"},
        {"responsesArrived", {{"responses", {"a", "b"}}}, "2 responses arrived"},
        // A member of the wrong type from a file written elsewhere: no throw.
        {"patientListArrived", {{"names", 3}}, "0 patients arrived"},
        {"somethingNew", json::object(), "somethingNew"},
    };
    for (const auto& c : cases) {
        SessionEvent event{1, "2027-01-02T10:15:30.123+01:00", c.kind, c.details};
        EXPECT_EQ(EventText(event), c.text) << c.kind << " " << c.details.dump();
    }
}

TEST(SessionEventText, TheTimeOfDayComesFromTheWallClock) {
    // The digits are taken as written, without conversion to UTC, which would give 09:15:30.
    EXPECT_EQ(TimeOfDay({0, "2027-01-02T10:15:30.123+01:00", "linkLost", {}}), "10:15:30");
    // A stamp without a time of day gives empty text, not an error.
    EXPECT_EQ(TimeOfDay({0, "yesterday", "linkLost", {}}), "");
}

} // namespace
} // namespace orvane
