/*
 * Checks the JSON listing of the remote calls against fixed totals, one sample entry and the
 * legacy ids in NetworkFileSync::kCalls.
 */
#include "app/CallCatalogueJson.h"

#include "link/NetworkFileSync.h"

#include <gtest/gtest.h>
#include <set>

namespace orvane {
namespace {

TEST(CallCatalogueJsonTest, ListsEveryCallOfBothLayersWithItsIdAndArgumentTypes) {
    const auto calls = CallCatalogueJson();
    ASSERT_EQ(calls.size(), 41u + 7u + 9u);
    EXPECT_EQ(calls[0]["call"], "CmdAddDevice");
    EXPECT_EQ(calls[0]["id"], 1991517257);
    EXPECT_EQ(calls[0]["args"], nlohmann::json::parse(R"(["string","string","string"])"));

    // Ids outside the legacy layer go into a set, which drops duplicates: a size of 48 (41 + 7)
    // therefore also proves that no two share an id.
    std::set<std::int64_t> mainIds;
    std::map<std::string, std::int64_t> legacyIds;
    for (const auto& call : calls) {
        if (call["layer"] == "legacy")
            legacyIds[call["call"]] = call["id"];
        else
            mainIds.insert(call["id"].get<std::int64_t>());
        EXPECT_EQ(call["args"].size(), call["argNames"].size());
    }
    EXPECT_EQ(mainIds.size(), 48u);
    ASSERT_EQ(legacyIds.size(), 9u);
    for (const CatalogueCall& call : NetworkFileSync::kCalls.calls)
        EXPECT_EQ(legacyIds.at(std::string(call.name)), call.legacyId) << call.name;
}

} // namespace
} // namespace orvane
