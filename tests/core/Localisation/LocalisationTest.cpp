/*
 * Checks how LocalisationManager picks, reads and queries JSON language tables, and how
 * TextManager and SetTextAlpha behave on top of the platform layer. Most tests first write
 * Localisation_<id>.txt files into a temporary resources root and only then call SetLanguage or
 * ReadLanguageFile, which is when a manager reads them. The generated texts carry the language id
 * and the version, so one string shows which table answered. Parameterised suites cover the
 * fallback chain, damaged tables and the keys of the packaged English table, which is read after
 * the resources root has been reset.
 */
#include "../StartupTestSupport.h"

#include "core/Localisation/LocalisationManager.h"
#include "core/Localisation/TextExtensions.h"
#include "core/Localisation/TextManager.h"
#include "core/Utils/DeviceSettingsManager.h"
#include "core/Ziroduzi/CoreAccess.h"
#include "platform/device/Device.h"
#include "platform/device/Log.h"
#include "platform/device/Resources.h"
#include "platform/engine/GameObject.h"
#include "platform/ui/Text.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <vector>

namespace {

using ZBLocalisation::LocalisationManager;
using ZBLocalisation::TextManager;
// What GetString answers for a key without a text. It is an ordinary string, so a table may hold
// it as a real text too; FindString tells the two apart.
constexpr const char* NOT_FOUND = "-KEY NOT FOUND-";

// Each test packages its own language tables in a fresh resources folder.
class LocalisationTest : public CoreTest::StartupFixture {
protected:
    // The folder has to exist before the first Package call: an ofstream creates a file but not
    // its directories, so without this step no table would be written.
    void SetUp() override {
        StartupFixture::SetUp();
        Platform::Resources::SetRoot(m_resources.Path());
        std::filesystem::create_directories(Folder());
    }

    std::filesystem::path Folder() const { return m_resources.Path() / "Configs" / "Localisation"; }
    // Opening truncates, so packaging the same id again replaces the file, which the version test
    // relies on. The stream is a temporary that closes at the end of the statement, so the table
    // is complete on disk before a manager opens it.
    void Package(const std::string& id, const std::string& content) {
        std::ofstream(Folder() / ("Localisation_" + id + ".txt"), std::ios::binary) << content;
    }
    // A table for `id` whose "Generic.Hello" is "hello <id>".
    void PackageTable(const std::string& id, int version = 1) {
        // For id "fr" and version 1 this gives {"version": 1, "locale": "fr", "text": {"Generic":
        // {"Hello": "hello fr v1"}}}. The version is part of the text too, so a replaced table can
        // be told from the one before it.
        Package(id, R"({"version": )" + std::to_string(version) + R"(, "locale": ")" + id +
                        R"(", "text": {"Generic": {"Hello": "hello )" + id + " v" +
                        std::to_string(version) + R"("}}})");
    }

    TestSupport::TempDir m_resources{"police-l10n"};
};

// ---- which table a language gets

struct ChoiceCase {
    // Becomes the last part of the test's name, so it must be unique within the suite and hold
    // only letters, digits and underscores.
    const char* name;
    std::vector<std::string> packaged;
    // nullopt means that no language was given, which is a different input from the empty id; both
    // have a case.
    std::optional<std::string> language;
    std::string chosenId;  // the current language id afterwards
    std::string hello;     // what "Generic.Hello" reads
};

// GoogleTest finds this by argument-dependent lookup and uses it in failure messages; without it
// the struct would be printed as raw bytes.
void PrintTo(const ChoiceCase& c, std::ostream* os) {
    *os << c.name;
}

class LanguageChoice : public LocalisationTest, public ::testing::WithParamInterface<ChoiceCase> {};

// The choice tries the full id, then the part before the first underscore, then "en". With "en"
// and "pt" packaged, "pt_BR" has no table of its own, is cut to "pt", and reads "hello pt v1". The
// id is checked apart from the text because it can name a language that has no table.
TEST_P(LanguageChoice, PicksTheTableWithItsFallbacks) {
    const ChoiceCase& c = GetParam();
    for (const auto& id : c.packaged)
        PackageTable(id);
    LocalisationManager manager;
    manager.SetLanguage(c.language);
    EXPECT_EQ(manager.currentLanguageID(), c.chosenId);
    EXPECT_EQ(manager.GetString("Generic.Hello"), c.hello);
}

// "zh_Hant_TW" is cut to "zh", not to "zh_Hant". "_BR" has nothing before its underscore, so it
// goes on to English. In the last case only "fr" is packaged and "de" is asked for: the id still
// ends on "en", but with no table behind it the lookup gives the placeholder.
INSTANTIATE_TEST_SUITE_P(
    Cases, LanguageChoice,
    ::testing::Values(
        ChoiceCase{"OwnTable", {"en", "fr"}, "fr", "fr", "hello fr v1"},
        ChoiceCase{"RegionQualifiedWithItsOwnTable",
                   {"en", "pt", "pt_BR"},
                   "pt_BR",
                   "pt_BR",
                   "hello pt_BR v1"},
        ChoiceCase{
            "RegionQualifiedFallsBackToItsLanguage", {"en", "pt"}, "pt_BR", "pt", "hello pt v1"},
        ChoiceCase{
            "RegionQualifiedWithNoTableAtAllEndsOnEnglish", {"en"}, "pt_BR", "en", "hello en v1"},
        ChoiceCase{"DesktopDefaultEndsOnEnglish", {"en", "fr"}, "en_GB", "en", "hello en v1"},
        ChoiceCase{"UnknownLanguage", {"en"}, "xx", "en", "hello en v1"},
        ChoiceCase{"EmptyId", {"en", "fr"}, "", "en", "hello en v1"},
        ChoiceCase{"UnderscoreFirstIsNoRegion", {"en"}, "_BR", "en", "hello en v1"},
        ChoiceCase{"OnlyTheFirstUnderscoreCuts", {"en", "zh"}, "zh_Hant_TW", "zh", "hello zh v1"},
        ChoiceCase{
            "NoLanguageAtFirstSelectsEnglish", {"en", "fr"}, std::nullopt, "en", "hello en v1"},
        ChoiceCase{"NoEnglishPackaged", {"fr"}, "de", "en", NOT_FOUND}),
    [](const ::testing::TestParamInfo<ChoiceCase>& info) { return std::string(info.param.name); });

// A missing language selects English only on a manager that has none yet, as the choice cases
// show. Here "fr" is already selected, so it stays, although an English table is packaged.
TEST_F(LocalisationTest, SetLanguageWithNoLanguageKeepsTheCurrentOneAndLogs) {
    PackageTable("en");
    PackageTable("fr");
    LocalisationManager manager;
    manager.SetLanguage("fr");
    Platform::LogCapture log;
    manager.SetLanguage(std::optional<std::string>());
    EXPECT_EQ(manager.currentLanguageID(), "fr");
    EXPECT_EQ(manager.GetString("Generic.Hello"), "hello fr v1");
    EXPECT_TRUE(log.Contains("no language given; 'fr' stays"));
}

// The language travels from the device profile through the DeviceSettingsManager component and the
// core facade to TextManager::Initialise. The device writes "pt-BR" with a hyphen, yet the region
// still has to be cut off to reach the "pt" table.
TEST_F(LocalisationTest, TextManagerTakesTheDeviceLanguageThroughTheCoreAccess) {
    PackageTable("en");
    PackageTable("pt");
    Platform::Device::EditProfile([](Platform::DeviceProfile& p) { p.language = "pt-BR"; });
    auto* device = Engine::GameObject::Create("DeviceSettingsManager")
                       ->AddComponent<ZBCore::Utils::DeviceSettingsManager>();
    // Only the device settings are handed over; the other services are null or empty, as this path
    // needs none of them. A failure ends the test here, because the language could no longer come
    // from the device.
    ASSERT_TRUE(ZBCore::Ziroduzi::InitialiseCoreZiroduzi(nullptr, nullptr, device, nullptr, nullptr,
                                                         nullptr, nullptr, {}, nullptr));
    TextManager text;
    text.Initialise();
    EXPECT_EQ(text.localisationManager()->currentLanguageID(), "pt");
    EXPECT_EQ(text.Get("Generic.Hello"), "hello pt v1");
}

// The English table is on disk from the start, but the first Get still gives the placeholder:
// texts become readable through Initialise, not through construction. With no device settings to
// ask, Initialise ends on English.
TEST_F(LocalisationTest, TextManagerWithoutDeviceSettingsReadsEnglish) {
    PackageTable("en");
    TextManager text;
    EXPECT_EQ(text.Get("Generic.Hello"), NOT_FOUND) << "before Initialise";
    text.Initialise();
    EXPECT_EQ(text.Get("Generic.Hello"), "hello en v1");
}

// ReadLanguageFile returns whether the file's table was taken. The versions offered are 2, 2, 1
// and 3, and the answers are true, false, false and true: a table gives way only to a strictly
// higher version.
TEST_F(LocalisationTest, ANewerVersionReplacesATableAndAnEqualOneDoesNot) {
    PackageTable("en", 2);
    LocalisationManager manager;
    EXPECT_TRUE(manager.ReadLanguageFile("en"));
    // Selected once, before version 3 exists. The last expectation therefore shows that a replaced
    // table reaches the current language without a second SetLanguage.
    manager.SetLanguage("en");
    // This file equals the first one byte for byte, so the return value is the only sign that it
    // was not taken.
    PackageTable("en", 2);
    EXPECT_FALSE(manager.ReadLanguageFile("en")) << "same version: the first table stays";
    PackageTable("en", 1);
    EXPECT_FALSE(manager.ReadLanguageFile("en"));
    EXPECT_EQ(manager.GetString("Generic.Hello"), "hello en v2");
    PackageTable("en", 3);
    EXPECT_TRUE(manager.ReadLanguageFile("en"));
    EXPECT_EQ(manager.GetCurrentVersion(), 3);
    EXPECT_EQ(manager.GetString("Generic.Hello"), "hello en v3") << "the selected table moves on";
}

// The file is found by the id in its name, but its table is registered under the "locale" inside
// it. Reading "de" therefore adds "at" and leaves "de" unknown.
TEST_F(LocalisationTest, ATableGoesUnderTheLocaleItDeclares) {
    Package("de", R"({"version": 1, "locale": "at", "text": {"K": "Servus"}})");
    LocalisationManager manager;
    EXPECT_TRUE(manager.ReadLanguageFile("de"));
    EXPECT_FALSE(manager.DoLanguageExist("de"));
    EXPECT_TRUE(manager.DoLanguageExist("at"));
}

// ---- damaged tables

struct DamageCase {
    const char* name;
    const char* content;
    // Expected both from ReadLanguageFile and from DoLanguageExist afterwards.
    bool registered;
    std::vector<std::pair<std::string, std::string>> reads;  // key -> text, when registered
};

void PrintTo(const DamageCase& c, std::ostream* os) {
    *os << c.name;
}

class DamagedTable : public LocalisationTest, public ::testing::WithParamInterface<DamageCase> {};

// The log message is expected for each kind of damage, also when the table is kept. Being kept
// depends on a whole-number version and a locale; damage in the text part only ends the reading of
// texts.
TEST_P(DamagedTable, IsLoggedAndKeepsWhatWasReadWhenItHasALocale) {
    const DamageCase& c = GetParam();
    Package("xx", c.content);
    LocalisationManager manager;
    Platform::LogCapture log;
    EXPECT_EQ(manager.ReadLanguageFile("xx"), c.registered);
    EXPECT_TRUE(log.Contains("The text file is not in JSON format, "));
    EXPECT_EQ(manager.DoLanguageExist("xx"), c.registered);
    // Without a registered table, selecting "xx" would fall back to another language, so there is
    // nothing of this table left to read.
    if (!c.registered) return;
    manager.SetLanguage("xx");
    for (const auto& [key, text] : c.reads)
        EXPECT_EQ(manager.GetString(key), text) << key;
}

// Texts before the first bad value stay and those after it are lost: with "B" being 5, "A" reads
// "a" but "C" is missing. The stop also reaches out of nested values, so a null inside "O" costs
// the later top-level "Z". A "text" that is no object still registers the locale, just without
// texts.
INSTANTIATE_TEST_SUITE_P(
    Cases, DamagedTable,
    ::testing::Values(
        DamageCase{"NotJson", "this is not json", false, {}},
        DamageCase{"NotAnObject", "[1, 2]", false, {}},
        DamageCase{"NoVersion", R"({"locale": "xx", "text": {"A": "a"}})", false, {}},
        DamageCase{"VersionNotWhole", R"({"version": 1.5, "locale": "xx", "text": {}})", false, {}},
        DamageCase{"NoLocale", R"({"version": 1, "text": {"A": "a"}})", false, {}},
        DamageCase{"NumberInText",
                   R"({"version": 1, "locale": "xx", "text": {"A": "a", "B": 5, "C": "c"}})",
                   true,
                   {{"A", "a"}, {"B", NOT_FOUND}, {"C", NOT_FOUND}}},
        DamageCase{
            "NullDeepInside",
            R"({"version": 1, "locale": "xx", "text": {"O": {"A": "a", "N": null}, "Z": "z"}})",
            true,
            {{"O.A", "a"}, {"Z", NOT_FOUND}}},
        DamageCase{"ArrayWithANumber",
                   R"({"version": 1, "locale": "xx", "text": {"A": "a", "L": ["x", 2], "Z": "z"}})",
                   true,
                   {{"A", "a"}, {"Z", NOT_FOUND}}},
        DamageCase{"TextNotAnObject",
                   R"({"version": 1, "locale": "xx", "text": "hi"})",
                   true,
                   {{"text", NOT_FOUND}}}),
    [](const ::testing::TestParamInfo<DamageCase>& info) { return std::string(info.param.name); });

// ---- lookups

class LookupTest : public LocalisationTest {
protected:
    // The table holds one example of each shape the lookups meet: a top-level text, nested
    // objects, a top-level array, an empty and a nested array, and a text equal to the
    // placeholder.
    void SetUp() override {
        LocalisationTest::SetUp();
        Package("en", R"({
          "version": 4, "locale": "en",
          "text": {
            "Title": "Police",
            "Generic": {"GameName": "Police Chase", "Deep": {"Er": "deeper"}},
            "tips": ["one", "two", "three"],
            "Empty": {"list": []},
            "Hints": {"daily": ["a", "b"]},
            "Odd": {"Placeholder": "-KEY NOT FOUND-"}
          }})");
        manager.SetLanguage("en");
    }
    // Constructed with the fixture, before SetUp moves the resources root. That works because the
    // table is read on SetLanguage and not in the constructor.
    LocalisationManager manager;
};

// Each dot steps into one more object: "Generic.Deep.Er" goes through "Generic" and "Deep" to the
// text "deeper".
TEST_F(LookupTest, DottedKeysWalkTheNestedObjects) {
    EXPECT_EQ(manager.GetString("Title"), "Police");
    EXPECT_EQ(manager.GetString("Generic.GameName"), "Police Chase");
    EXPECT_EQ(manager.GetString("Generic.Deep.Er"), "deeper");
    EXPECT_EQ(manager.GetCurrentVersion(), 4);
}

// A path fails when it runs through a text, ends on an object or an array, names an unknown part,
// or has an empty part, as "" and "Generic." do. All of these give the placeholder, so callers
// need no check of their own before showing the result.
TEST_F(LookupTest, WhatIsNotATextReadsTheMissingKeyText) {
    EXPECT_EQ(manager.GetString("Title.Sub"), NOT_FOUND) << "a text is no object";
    EXPECT_EQ(manager.GetString("Generic"), NOT_FOUND) << "an object is no text";
    EXPECT_EQ(manager.GetString("Generic.Nope"), NOT_FOUND);
    EXPECT_EQ(manager.GetString("Nope.GameName"), NOT_FOUND);
    EXPECT_EQ(manager.GetString(""), NOT_FOUND);
    EXPECT_EQ(manager.GetString("Generic."), NOT_FOUND);
    EXPECT_EQ(manager.GetString("tips"), NOT_FOUND) << "arrays are not texts";
}

// For "Odd.Placeholder" GetString would look the same as for a missing key. FindString returns the
// stored text there and nullopt for keys without a text.
TEST_F(LookupTest, FindTellsAMissingTextFromOneThatReadsLikeThePlaceholder) {
    EXPECT_EQ(manager.FindString("Generic.Deep.Er"), "deeper");
    EXPECT_EQ(manager.FindString("Odd.Placeholder"), NOT_FOUND) << "a text the table holds";
    for (const char* missing : {"Generic", "Generic.Nope", "Title.Sub", "tips", ""})
        EXPECT_EQ(manager.FindString(missing), std::nullopt) << missing;
}

// The whole key is compared with the top-level names, objects included. A false answer for a
// dotted key therefore does not mean that GetString would find nothing.
TEST_F(LookupTest, ContainsLooksAtTheTopLevelOnly) {
    EXPECT_TRUE(manager.ContainsKey("Title"));
    EXPECT_TRUE(manager.ContainsKey("Generic"));
    EXPECT_FALSE(manager.ContainsKey("Generic.GameName"));
    EXPECT_EQ(manager.GetString("Generic.GameName"), "Police Chase");
}

// An array's key is its parent's path, a dot and its own name. At the top level the parent's path
// is empty, which leaves the leading dot of ".tips"; "Hints.daily" has none. A count of 0 can mean
// an empty array or an unknown key.
TEST_F(LookupTest, ArraysGoUnderTheirDottedPath) {
    EXPECT_EQ(manager.GetArrayCount(".tips"), 3);
    EXPECT_EQ(manager.GetArrayCount("tips"), 0);
    EXPECT_EQ(manager.GetArrayEntry(".tips", 1), "two");
    EXPECT_EQ(manager.GetArray("Hints.daily"), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(manager.GetArrayCount("Empty.list"), 0);
    EXPECT_TRUE(manager.GetArray("Nope").empty());
    EXPECT_EQ(manager.GetArrayEntry("Nope", 0), NOT_FOUND);
}

// With three entries the valid indexes are 0 to 2, so 3 is the first one past the end and -1 lies
// just before the start.
TEST_F(LookupTest, AnIndexOutsideTheArrayReadsTheMissingKeyText) {
    Platform::LogCapture log;
    EXPECT_EQ(manager.GetArrayEntry(".tips", 3), NOT_FOUND);
    EXPECT_EQ(manager.GetArrayEntry(".tips", -1), NOT_FOUND);
    EXPECT_TRUE(log.Contains("outside the array '.tips'"));
}

// The fixed seed makes the draws repeat from run to run. With even draws, 60 of them miss one of
// three entries with a chance of about 3 * (2/3)^60, far below one in a billion. An empty or
// unknown array has nothing to draw from and gives the placeholder.
TEST_F(LookupTest, RandomEntriesComeFromTheArray) {
    manager.SeedRandom(7);
    std::set<std::string> seen;
    for (int i = 0; i < 60; ++i)
        seen.insert(manager.GetArrayRandomEntry(".tips"));
    EXPECT_EQ(seen, (std::set<std::string>{"one", "two", "three"}));
    EXPECT_EQ(manager.GetArrayRandomEntry("Empty.list"), NOT_FOUND);
    EXPECT_EQ(manager.GetArrayRandomEntry("Nope"), NOT_FOUND);
}

// No language has been selected, so there is no current table to ask; each query must still
// answer: the placeholder, false, or 0.
TEST_F(LocalisationTest, WithNoTableEveryLookupHasItsDefault) {
    LocalisationManager manager;
    EXPECT_EQ(manager.GetString("A"), NOT_FOUND);
    EXPECT_FALSE(manager.ContainsKey("A"));
    EXPECT_EQ(manager.GetArrayCount("A"), 0);
    EXPECT_EQ(manager.GetArrayEntry("A", 0), NOT_FOUND);
    EXPECT_EQ(manager.GetArrayRandomEntry("A"), NOT_FOUND);
    EXPECT_EQ(manager.GetCurrentVersion(), 0);
}

// Saving resolves its path against the current directory, not the resources root, and creates the
// missing folders itself. The file written has no ".txt" ending, unlike the tables that are read.
TEST_F(LocalisationTest, AuthoringSaveWritesUnderTheWorkingFolderAndRefusesPaths) {
    TestSupport::TempDir work;
    // The current directory belongs to the whole process, so it must be put back for later tests,
    // and before the temporary folder is removed. The checks in between are EXPECTs, which let the
    // test run on to that last step after a failure.
    const auto previous = std::filesystem::current_path();
    std::filesystem::current_path(work.Path());
    LocalisationManager manager;
    EXPECT_TRUE(manager.SaveLanguageToFile("{}", "de"));
    EXPECT_TRUE(std::filesystem::exists(work.Path() / "Configs/Localisation/Localisation_de"));
    Platform::LogCapture log;
    // The id becomes part of a file name, so one with path separators would lead out of the
    // folder; it is refused with a log line.
    EXPECT_FALSE(manager.SaveLanguageToFile("{}", "../../evil"));
    EXPECT_TRUE(log.Contains("is not a language id"));
    std::filesystem::current_path(previous);
}

// ---- the packaged English table

class PackagedEnglish : public ::testing::TestWithParam<const char*> {};

// This suite has no localisation fixture, so it resets the resources root itself; another test in
// the same process may have pointed it at a temporary folder. A table that cannot be read fails
// every key, because each lookup then gives the placeholder.
TEST_P(PackagedEnglish, HasTheKey) {
    Platform::Resources::Reset();
    LocalisationManager manager;
    manager.SetLanguage("en");
    EXPECT_NE(manager.GetString(GetParam()), NOT_FOUND);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, PackagedEnglish,
    ::testing::Values("Generic.GameName", "IDFA.Title", "IDFA.Description", "IDFA.DontAllowButton",
                      "IDFA.Accept", "LoadingScreen.Loading", "PopupNoConnection.NoAdToShow",
                      "PopupNoConnection.NoConnection", "PopupNoConnection.Okay",
                      "PopUpForceConnection.Title", "PopUpForceConnection.Okay",
                      "PopUpSettings.Title", "PopUpSettings.PrivacyPolicy",
                      "SettingsScreen.EmailRecipient", "SettingsScreen.EmailSubject",
                      "SettingsScreen.EmailBody", "ForceUpgrade.Title", "ForceUpgrade.Body",
                      "ForceUpgrade.Button", "Android.Okay", "Android.StoragePermissionTitle",
                      "PushMessage.Title1", "PushMessage.Body6"),
    [](const ::testing::TestParamInfo<const char*>& info) {
        std::string name = info.param;
        // GoogleTest allows no dots in test names, so "Generic.GameName" becomes
        // "Generic_GameName".
        std::replace(name.begin(), name.end(), '.', '_');
        return name;
    });

}  // namespace

namespace {

// Only the alpha changes, and it is limited from above alone: 3.0 becomes 1.0, while -0.5 is kept
// as given. There is no fixture here, so the test resets the engine host itself, before and after.
TEST(TextExtensionsTest, SetTextAlphaKeepsTheColourAndCapsAlphaAtOne) {
    Engine::HeadlessHost::Reset();
    auto* text = Engine::GameObject::Create("Label")->AddComponent<Engine::UI::Text>();
    text->SetColor({0.2f, 0.4f, 0.6f, 0.9f});
    for (const auto& [given, kept] : {std::pair{0.5f, 0.5f}, {3.0f, 1.0f}, {-0.5f, -0.5f}}) {
        ZBLocalisation::TextExtensions::SetTextAlpha(*text, given);
        EXPECT_EQ(text->color(), (Engine::Color{0.2f, 0.4f, 0.6f, kept})) << given;
    }
    Engine::HeadlessHost::Reset();
}

}  // namespace
