/*
 * Feeds action scripts to the parser as text and checks the actions or the exact error that comes
 * out. Valid input is checked for order, kinds, arguments and line numbers. Bad input must throw
 * ActionScriptError, whose message names the script and the line.
 */
#include "app/ActionScript.h"

#include <gtest/gtest.h>

namespace orvane {
namespace {

TEST(ActionScriptTest, ParsesActionsInTimeOrder) {
    const auto actions = ParseActionScript("# demo\n"
                                           "3.5 quit\n"
                                           "\n"
                                           "1 press Canvas/Board/Content/Button(Clone)\n"
                                           "1 dump /tmp/scene dump.json\r\n",
                                           "a.txt");
    ASSERT_EQ(actions.size(), 3u);
    EXPECT_EQ(actions[0].kind, ScriptedAction::Kind::Press);
    EXPECT_EQ(actions[0].argument, "Canvas/Board/Content/Button(Clone)");
    EXPECT_EQ(actions[0].line, 4);
    EXPECT_EQ(actions[1].kind, ScriptedAction::Kind::Dump);
    // The argument runs to the end of the line: its inner space stays, the carriage return goes.
    EXPECT_EQ(actions[1].argument, "/tmp/scene dump.json");
    EXPECT_EQ(actions[2].kind, ScriptedAction::Kind::Quit);
    EXPECT_DOUBLE_EQ(actions[2].at, 3.5);
}

TEST(ActionScriptTest, ErrorsNameTheLineAndWhatIsWrong) {
    const std::pair<const char*, const char*> cases[] = {
        {"soon quit", "a.txt:1: expected a time in seconds, got \"soon\""},
        {"\n-1 quit", "a.txt:2: expected a time in seconds, got \"-1\""},
        {"1 press", "a.txt:1: press needs a PATH"},
        {"1 dump   ", "a.txt:1: dump needs a FILE"},
        {"1 quit now", "a.txt:1: quit takes nothing after it"},
        {"1 click X", "a.txt:1: unknown action \"click\" (press, hold, release, dump or quit)"},
        {"1 hold", "a.txt:1: hold needs a PATH"},
        {"nan quit", "a.txt:1: expected a time in seconds, got \"nan\""},
    };
    for (const auto& [text, message] : cases) {
        try {
            ParseActionScript(text, "a.txt");
            // Reached only when nothing was thrown.
            ADD_FAILURE() << text;
        } catch (const ActionScriptError& error) {
            EXPECT_EQ(std::string(error.what()), message);
        }
    }
}

TEST(ActionScriptTest, AMissingFileIsAnError) {
    EXPECT_THROW(LoadActionScript("/nonexistent/actions.txt"), ActionScriptError);
}

} // namespace
} // namespace orvane
