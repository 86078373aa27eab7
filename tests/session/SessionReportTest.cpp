/*
 * Follows a session log through its three stages: ReadSessionLog parses the lines, CountSession
 * sums the events up, and SessionReportHtml turns the log into one page. Most checks use a fixture
 * file shared by the tests; two build their events in memory to set exact times and names. The
 * page is checked as text, by searching for or counting fragments of markup.
 */
#include "session/SessionReport.h"

#include <gtest/gtest.h>
#include <regex>

namespace orvane {
namespace {

const std::filesystem::path kFixture = std::filesystem::path(ORVANE_SESSION_FIXTURES) / "debrief.jsonl";

TEST(SessionReport, ReadsTheEventsAndSkipsTheHalfLineOfACrash) {
    const SessionLog log = ReadSessionLog(kFixture);
    // The 19 events and the one skipped line account for the file's 20 lines. A bad line is listed
    // by its number, while a missing file throws.
    EXPECT_EQ(log.events.size(), 19u);
    ASSERT_EQ(log.skippedLines.size(), 1u);
    EXPECT_NE(log.skippedLines[0].find("line 20"), std::string::npos);
    EXPECT_THROW(ReadSessionLog(kFixture.parent_path() / "missing.jsonl"), std::runtime_error);
}

TEST(SessionReport, CountsResponsesPerPatientTalkTimeAndLinkDowntime) {
    const SessionCounts counts = CountSession(ReadSessionLog(kFixture).events);
    EXPECT_EQ(counts.responsesPerPatient.at("Anna"), 2);
    // Counting keeps the name as it came; it is escaped only when the page is written.
    EXPECT_EQ(counts.responsesPerPatient.at("Ben <script>alert(1)</script>"), 1);
    EXPECT_DOUBLE_EQ(counts.talkSeconds, 9.5);
    EXPECT_EQ(counts.linkLosses, 1);
    EXPECT_DOUBLE_EQ(counts.linkDownSeconds, 12.0);
}

TEST(SessionReport, ALinkLostAndNotRegainedIsDownUntilTheLastEvent) {
    std::vector<SessionEvent> events{
        {0, "", "linkUp", {}}, {10, "", "linkLost", {}}, {25, "", "responseSent", {}}};
    // Down from 10 to the last event at 25, whatever kind that event is, which makes 15 s.
    EXPECT_DOUBLE_EQ(CountSession(events).linkDownSeconds, 15.0);
}

TEST(SessionReport, ThePageIsSelfContainedAndNamesFromPeersAreText) {
    const std::string html = SessionReportHtml(ReadSessionLog(kFixture), "2027-01-02T10-00-00");
    EXPECT_EQ(html.find("<script"), std::string::npos) << "a peer's name became markup";
    EXPECT_NE(html.find("Ben &lt;script&gt;alert(1)&lt;/script&gt;"), std::string::npos);
    // Nothing that would reach the network or another file (links to recordings aside, below).
    EXPECT_FALSE(std::regex_search(html, std::regex(R"((src|href)\s*=)")));
    EXPECT_EQ(html.find("@import"), std::string::npos);
    EXPECT_EQ(html.find("url("), std::string::npos);
    // One lane of the timeline per kind, bars for talk, video and the link's downtime.
    for (const char* lane : {">Patients<", ">Responses<", ">Talk<", ">Video<", ">Link<"})
        EXPECT_NE(html.find(lane), std::string::npos) << lane;
    const auto count = [&html](const std::string& what) {
        size_t n = 0;
        for (size_t at = html.find(what); at != std::string::npos; at = html.find(what, at + 1))
            ++n;
        return n;
    };
    // Five matching rects, as many as there are lanes, are taken off first, which leaves the bars:
    // the page holds ten in all.
    EXPECT_EQ(count("<rect x=\"") - 5, 2u /*talk*/ + 2u /*video*/ + 1u /*link down*/);
    // One table row for each event that was read.
    EXPECT_EQ(count("<tr><td>2027-"), 19u);
    EXPECT_NE(html.find("Talk time: 9.5 s. Link losses: 1, down 12.0 s"), std::string::npos);
}

// A watched stretch that was recorded links its file, beside the report, from its bar and its row;
// a name cannot leave the folder or the attribute.
TEST(SessionReport, ARecordedStretchLinksItsFileFromTheTimelineAndTheTable) {
    SessionLog log;
    log.events = {
        {0, "", "sessionStarted", {}},
        {5, "", "headsetWatched", {{"headset", "Bay 1"}, {"recording", "Bay 1 2027-01-02T10-00-05.mp4"}}},
        {35, "", "streamStopped", {{"headset", "Bay 1"}}},
        {40, "", "headsetWatched", {{"headset", "x"}, {"recording", "../\"><script>.mp4"}}}};
    const std::string html = SessionReportHtml(log, "s");
    const std::regex link(R"re(href="([^"]*)")re");
    std::vector<std::string> links;
    for (auto it = std::sregex_iterator(html.begin(), html.end(), link); it != std::sregex_iterator(); ++it)
        links.push_back((*it)[1]);
    // The two bars' links come first, then the same two from the table rows. A space becomes %20;
    // the leading dot, slash, quote and angle brackets are encoded as well, so "../" turns into
    // "%2E.%2F" and the name stays a single path segment inside the attribute.
    EXPECT_EQ(links, (std::vector<std::string>{
                         "Bay%201%202027-01-02T10-00-05.mp4", "%2E.%2F%22%3E%3Cscript%3E.mp4",
                         "Bay%201%202027-01-02T10-00-05.mp4", "%2E.%2F%22%3E%3Cscript%3E.mp4"}));
    EXPECT_EQ(html.find("<script"), std::string::npos);
}

} // namespace
} // namespace orvane
