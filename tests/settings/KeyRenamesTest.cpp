// The four keys whose JSON name is not the field's: only the JSON name is read.

#include "tests/settings/SettingsTestSupport.h"

#include <functional>
#include <optional>
#include <ostream>

namespace SettingsTest {
namespace {

struct RenameCase {
    const char* key;        // the served name
    const char* fieldName;  // what a backend might send by mistake
    // A document with the value under `name`.
    std::function<std::string(const std::string& name)> document;
    // What the reader gets: none when the section is absent.
    std::function<std::optional<double>(const GameSettings&)> read;
    double sent;
    std::optional<double> whenMisnamed;
};

void PrintTo(const RenameCase& c, std::ostream* os) {
    *os << c.key;
}

const RenameCase CASES[] = {
    {"analyticsSampling", "analitycsSamplingSettings",
     [](const std::string& name) {
         return R"({")" + name + R"(": {"samplingLists": [{"isWhiteList": true}]}})";
     },
     [](const GameSettings& s) -> std::optional<double> {
         if (!s.analitycsSamplingSettings || !s.analitycsSamplingSettings->samplingLists)
             return std::nullopt;
         return s.analitycsSamplingSettings->samplingLists->at(0)->isWhiteList ? 1.0 : 0.0;
     },
     1.0, std::nullopt},
    {"crossPromotionGlobalSettings", "crossPromotionSettings",
     [](const std::string& name) { return R"({")" + name + R"(": {"maxAdDownloadTime": 7000}})"; },
     [](const GameSettings& s) -> std::optional<double> {
         if (!s.crossPromotionSettings) return std::nullopt;
         return static_cast<double>(s.crossPromotionSettings->maxAdDownloadTime);
     },
     7000.0, std::nullopt},
    {"imageBackupDisplayTime", "ambientImageBackupDisplayTime",
     [](const std::string& name) {
         return R"({"crossPromotionGlobalSettings": {")" + name + R"(": 4000}})";
     },
     [](const GameSettings& s) -> std::optional<double> {
         if (!s.crossPromotionSettings) return std::nullopt;
         return static_cast<double>(s.crossPromotionSettings->ambientImageBackupDisplayTime);
     },
     4000.0, 0.0},
    {"levelSpeedMultiplier", "levelSpeedMutliplier",
     [](const std::string& name) { return R"({"gameplaySettings": {")" + name + R"(": 1.75}})"; },
     [](const GameSettings& s) -> std::optional<double> {
         if (!s.gameplaySettings) return std::nullopt;
         return s.gameplaySettings->levelSpeedMutliplier;
     },
     1.75, 1.0},
};

class KeyRename : public SettingsFixture, public ::testing::WithParamInterface<RenameCase> {};

TEST_P(KeyRename, OnlyTheServedNameIsRead) {
    const RenameCase& c = GetParam();
    EXPECT_EQ(c.read(*Served(c.document(c.key))), c.sent);
    EXPECT_EQ(c.read(*Served(c.document(c.fieldName))), c.whenMisnamed);
    // Written back under the served name too, so the cache file reads it again.
    const JsonTable written = Served(c.document(c.key))->GenerateHashTable();
    EXPECT_EQ(c.read(*GameSettings::FromServedDocument(written)), c.sent);
}

INSTANTIATE_TEST_SUITE_P(FourKeys, KeyRename, ::testing::ValuesIn(CASES));

}  // namespace
}  // namespace SettingsTest
