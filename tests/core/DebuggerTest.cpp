/*
 * Checks what the debug layer produces: the text built by Debugger's helpers, the lines its
 * logging calls leave in the log, and the assertion dialog. Text cases compare ready-made strings,
 * while the logging tests place a LogCapture around Debugger calls and read back category, level
 * and message. The assertion tests go through Debugger::Assert into the AssertManager singleton,
 * whose dialog, pending queue and ignore list are shared with the engine's time scale. Whether a
 * dialog stays up depends on the installed drawer, so a test sets that before its first failing
 * assertion.
 */
#include "StartupTestSupport.h"

#include "core/Debug/AssertDialog.h"
#include "core/Debug/AssertManager.h"
#include "core/Debug/DebuggerSettingsScriptable.h"
#include "core/Debugger.h"
#include "core/json/JsonList.h"
#include "core/json/JsonTable.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Time.h"

#include <gmock/gmock.h>

#include <ostream>

using ::testing::ElementsAre;
using ZBCore::AssertDialog;
using ZBCore::AssertManager;
using ZBCore::Debugger;

namespace {

class DebuggerTest : public CoreTest::StartupFixture {};

struct TextCase {
    const char* title;
    std::string got;
    std::string want;
};

// gtest finds this by argument-dependent lookup, so it has to stay in the namespace of TextCase.
// It makes a failed case report its title.
void PrintTo(const TextCase& c, std::ostream* os) {
    *os << c.title;
}

class DebuggerTextTest : public DebuggerTest, public ::testing::WithParamInterface<TextCase> {};

// The case already carries the produced text in `got`, so the body only compares; the call that
// made it ran earlier, when the case list was built.
TEST_P(DebuggerTextTest, MatchesTheDocumentedText) {
    EXPECT_EQ(GetParam().got, GetParam().want);
}

JsonTable Nested() {
    JsonTable inner{{"b", JsonValue(2)}};
    return JsonTable{{"a", JsonValue(std::move(inner))}};
}

// Mixes a number, a text and a null, with the null last, so that one case covers the separators as
// well as the ending of a list.
JsonTable WithList() {
    JsonList list{JsonValue(1), JsonValue("x"), JsonValue(nullptr)};
    return JsonTable{{"l", JsonValue(std::move(list))}};
}

// These calls run while gtest builds its parameter list, before any fixture's SetUp, so a case
// here can't rely on state the fixture prepares. The layout expected is one tab per level and a
// comma after each entry but the last: {"a": 1, "b": true} ends its first line with "1," and its
// second with "True". A text in a table is quoted, but inside a list it is bare, and a null list
// element has an extra space after its tabs.
INSTANTIATE_TEST_SUITE_P(
    Texts, DebuggerTextTest,
    ::testing::Values(
        TextCase{"three tabs", Debugger::GetTabs(3), "\t\t\t"},
        TextCase{"no tabs for 0", Debugger::GetTabs(0), ""},
        TextCase{"no tabs below 0", Debugger::GetTabs(-1), ""},
        TextCase{"white", Debugger::GetColour(Debugger::WHITE), "C0C0C0FF"},
        TextCase{"red", Debugger::GetColour(Debugger::RED), "FF0000FF"},
        TextCase{"blue", Debugger::GetColour(Debugger::BLUE), "00FFFFFF"},
        TextCase{"green", Debugger::GetColour(Debugger::GREEN), "00FF00FF"},
        TextCase{"yellow", Debugger::GetColour(Debugger::YELLOW), "FFFF00FF"},
        TextCase{"black", Debugger::GetColour(Debugger::BLACK), "000000FF"},
        TextCase{"unknown colour", Debugger::GetColour(7), "C0C0C0FF"},
        TextCase{"empty table", Debugger::ServerObjectAsString(JsonTable()), "\n{\n}"},
        TextCase{"one text entry, no comma",
                 Debugger::ServerObjectAsString(JsonTable{{"k", JsonValue("v")}}),
                 "\n{\n\t\"k\" : \"v\"\n}"},
        TextCase{
            "only the first of two ends in a comma",
            Debugger::ServerObjectAsString(JsonTable{{"a", JsonValue(1)}, {"b", JsonValue(true)}}),
            "\n{\n\t\"a\" : 1,\n\t\"b\" : True\n}"},
        TextCase{"null value", Debugger::ServerObjectAsString(JsonTable{{"n", JsonValue()}}),
                 "\n{\n\t\"n\" : null\n}"},
        TextCase{"nested table one level deeper", Debugger::ServerObjectAsString(Nested()),
                 "\n{\n\t\"a\" : \n\t{\n\t\t\"b\" : 2\n\t}\n}"},
        TextCase{"a list ending in a missing element", Debugger::ServerObjectAsString(WithList()),
                 "\n{\n\t\"l\": [\n\t\t1,\n\t\tx,\n\t\t null\n\t]\n}"}));

TEST_F(DebuggerTest, LinesReachTheLogUnderTheirCategoryAndSeverity) {
    Platform::LogCapture capture;
    Debugger::Log("hello", SharedSystems::AUDIO);
    Debugger::Log("careful", Debugger::WARNING, nullptr, SharedSystems::ADS);
    Debugger::Warning("warned");
    Debugger::Error("broke", SharedSystems::SERVER);
    auto lines = capture.Lines();
    // Has to be an ASSERT, because the indexing below would run past the end if a line were
    // missing.
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0].category, "AUDIO");
    EXPECT_EQ(lines[0].level, Platform::LogLevel::Info);
    EXPECT_EQ(lines[1].category, "ADS");
    EXPECT_EQ(lines[1].level, Platform::LogLevel::Warning);
    EXPECT_EQ(lines[2].category, "DEFAULT");
    EXPECT_EQ(lines[3].level, Platform::LogLevel::Error);
}

// The steps build on each other, so their order matters: "kept" is logged before the level rises
// to WARNING. "all off" is an error and would pass that level, so its absence can only come from
// EnableAllSystems(false). Of six messages, three remain.
TEST_F(DebuggerTest, CategoriesAndLevelsFilterLines) {
    Platform::LogCapture capture;
    Debugger::SetLoggingEnabled(false, SharedSystems::AUDIO);
    Debugger::Log("muted", SharedSystems::AUDIO);
    Debugger::Log("kept", SharedSystems::ADS);
    Debugger::SetLoggingLevel(Debugger::WARNING);
    Debugger::Log("too low", SharedSystems::ADS);
    Debugger::Warning("high enough", SharedSystems::ADS);
    Debugger::EnableAllSystems(false);
    Debugger::Error("all off", SharedSystems::SERVER);
    Debugger::Error("the default category stays on");
    std::vector<std::string> messages;
    for (const auto& line : capture.Lines())
        messages.push_back(line.message);
    EXPECT_THAT(messages, ElementsAre("kept", "high enough", "the default category stays on"));
}

TEST_F(DebuggerTest, TheSettingsAssetIsReadButDoesNotSilenceAnything) {
    Platform::LogCapture capture;
    Debugger::Init();  // the fixture asset disables every category
    Debugger::Log("still printed", SharedSystems::CORE);
    // Both lines are looked for in one capture, which starts before Init so that the line Init
    // itself writes about the asset is included.
    EXPECT_TRUE(capture.Contains("still printed"));
    EXPECT_TRUE(capture.Contains("debugger settings: 2 categories listed"));
}

TEST_F(DebuggerTest, ANewSettingsAssetListsEveryCategoryDisabledByName) {
    ZBCore::DebuggerSettingsScriptable settings;
    const auto& list = settings.DebuggerSettings();
    ASSERT_EQ(list.size(), static_cast<std::size_t>(SharedSystems::MAX_SYSTEMS + 1));
    EXPECT_EQ(list.front().SystemName(), "ADS");
    EXPECT_EQ(list.back().SystemName(), "XPSYSTEM");
    for (std::size_t i = 1; i < list.size(); ++i) {
        // Strictly less-than, so a category listed twice fails here just as a wrong order does.
        EXPECT_LT(list[i - 1].SystemName(), list[i].SystemName());
        EXPECT_FALSE(list[i].IsEnabled());
    }
}

// No drawer is installed here, so no dialog can hold the queue. Finding the second message in the
// log shows that the first did not block it, and the text carries its category on a line of its
// own, as in "DEFAULT\nsecond".
TEST_F(DebuggerTest, HeadlessAFailedAssertionIsLoggedAndTheQueueDrains) {
    Platform::LogCapture capture;
    Debugger::Assert(true, "fine");
    Debugger::Assert(false, "first");
    Debugger::Assert(false, "second");
    EXPECT_TRUE(capture.Contains("Assertion failed: first"));
    EXPECT_TRUE(capture.Contains("DEFAULT\nsecond"));
    EXPECT_EQ(AssertManager::Instance().pendingCount(), 0u);
    EXPECT_FLOAT_EQ(Engine::Time::timeScale(), 1.0f) << "no dialog holds the game";
}

// With a renderer drawing the dialog it stays up: time stops, later
// assertions wait, and IGNORE silences that text for good.
TEST_F(DebuggerTest, AShownDialogQueuesTheRestAndIgnoreSilencesItsText) {
    int draws = 0;
    // Counts the call and returns true from the first one on, which tells the dialog that
    // something drew it.
    AssertDialog::SetDrawer([&draws](AssertDialog&) { return ++draws > 0; });
    // A value other than 1, so that the check after closing can tell restoring the earlier scale
    // from resetting it to normal speed.
    Engine::Time::SetTimeScale(0.5f);
    Debugger::Assert(false, "one");
    Debugger::Assert(false, "two");
    AssertDialog* dialog = AssertManager::Instance().dialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->gameObject().name(), "Assert");
    EXPECT_EQ(dialog->errorContainer().message, "DEFAULT\none");
    EXPECT_EQ(dialog->errorContainer().encrypt.size(), 32u);
    // "one" is on display and no longer counts as pending; only "two" waits.
    EXPECT_EQ(AssertManager::Instance().pendingCount(), 1u);
    EXPECT_FLOAT_EQ(Engine::Time::timeScale(), 0.0f);
    // The dialog is drawn by the frame step and not by Assert, and it is drawn even though the
    // time scale is 0: two assertions and one step give a single draw.
    host.Step();
    EXPECT_EQ(draws, 1);

    // Copied before IGNORE is pressed, because the same dialog object then takes over the next
    // assertion and its container holds the data of "two".
    const std::string oneHash = dialog->errorContainer().encrypt;
    dialog->OnIgnorePressed();
    EXPECT_TRUE(AssertManager::Instance().IsIgnored(oneHash));
    EXPECT_EQ(dialog->errorContainer().message, "DEFAULT\ntwo") << "the next one shows";
    // Nothing is pending any more, so closing hides the dialog and gives time its earlier scale
    // back.
    dialog->OnClosePressed();
    EXPECT_FALSE(dialog->gameObject().activeSelf());
    EXPECT_FLOAT_EQ(Engine::Time::timeScale(), 0.5f);

    // The same text yields the same hash as before, so this assertion is neither shown nor queued.
    Debugger::Assert(false, "one");
    EXPECT_FALSE(dialog->gameObject().activeSelf()) << "an ignored text never shows again";
    EXPECT_EQ(AssertManager::Instance().pendingCount(), 0u);
}

TEST_F(DebuggerTest, WithDebugPopupsOffAssertionsAreOnlyLogged) {
    // With this drawer a dialog would stay up, so the null dialog below is due to the pop-up
    // switch and not to running headless.
    AssertDialog::SetDrawer([](AssertDialog&) { return true; });
    Debugger::EnableDebugPopups(false);
    Debugger::Assert(false, "quiet");
    EXPECT_EQ(AssertManager::Instance().dialog(), nullptr);
}

}  // namespace
