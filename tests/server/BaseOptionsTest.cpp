/*
 * Checks the JSON arguments that the common request options write, and the group names that server
 * instances get. Each row of a table changes freshly built options through its function; one
 * parameterised test encodes the resulting arguments and compares them with the row's exact text,
 * key order and spacing included. The group names are numbered by a counter that the instances
 * share, so the test for them resets it on both sides.
 */
#include "server/BaseOptions.h"
#include "server/BaseServer.h"
#include "server/JSON.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace ServerTest {
namespace {

struct OptionsCase {
    const char* name;
    // Changes options that start from their defaults, so a row states just what differs from them.
    std::function<void(ZBServer::BaseOptions&)> set;
    std::string args;
};

void PrintTo(const OptionsCase& c, std::ostream* os) {
    *os << c.name;
}

class BaseOptionsTest : public ::testing::TestWithParam<OptionsCase> {};

TEST_P(BaseOptionsTest, WritesTheCommonArguments) {
    ZBServer::BaseOptions options;
    GetParam().set(options);
    JsonTable args;
    options.UpdateArgs(args);
    EXPECT_EQ(JSON::JsonEncode(JsonValue(args)), GetParam().args);
}

INSTANTIATE_TEST_SUITE_P(
    Options, BaseOptionsTest,
    ::testing::Values(OptionsCase{"Defaults", [](ZBServer::BaseOptions&) {},
                                  R"({"limit":1000, "sort_by":"new"})"},
                      OptionsCase{"NoSort", [](ZBServer::BaseOptions& o) { o.sortBy.reset(); },
                                  R"({"limit":1000})"},
                      OptionsCase{"SizesFromZero",
                                  [](ZBServer::BaseOptions& o) {
                                      // Zero is a set value: hits_size is written as 0 here, while
                                      // the Defaults row has no such key at all.
                                      o.hitsSize = 0;
                                      o.orderSize = 3;
                                      o.limit = 5;
                                  },
                                  R"({"limit":5, "sort_by":"new", "hits_size":0, "order_size":3})"},
                      OptionsCase{
                          "QueryAndFilter",
                          [](ZBServer::BaseOptions& o) {
                              o.queryText = "q";
                              o.filterBy = "f";
                          },
                          R"({"limit":1000, "sort_by":"new", "query_text":"q", "filter_by":"f"})"}),
    [](const ::testing::TestParamInfo<OptionsCase>& info) { return std::string(info.param.name); });

class SettingsService : public ZBServer::BaseServer {
public:
    SettingsService() : BaseServer("ZBServer.GameSettingsServer") {}
};

TEST(BaseServerTest, EachInstanceGetsItsOwnGroup) {
    // A server built by an earlier test in the same process would have moved the counter on, and
    // the names below would not start at 0.
    ZBServer::BaseServer::ResetInstanceCounter();
    SettingsService first;
    SettingsService second;
    EXPECT_EQ(first.GetRequestGroup(), "ZBServer.GameSettingsServer0");
    EXPECT_EQ(second.GetRequestGroup(), "ZBServer.GameSettingsServer1");
    ZBServer::BaseServer::ResetInstanceCounter();
}

}  // namespace
}  // namespace ServerTest
