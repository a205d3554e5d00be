// The key constants against the packaged list of keys: the same set both
// ways, each constant named after its key, every key a dotted path the
// lookup can walk, and the level texts complete for every case, stage and
// story.

#include "PackagedPaths.h"
#include "game/tools/LocalisationKeys.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <map>
#include <ostream>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace {

// Returns the file's keys in file order with duplicates kept, since callers compare both order and
// count. Failures are recorded with EXPECT, because gtest's ASSERT macros need a void function. An
// unopened file therefore still returns, as an empty vector, and the calling test carries on
// already marked failed.
std::vector<std::string> ReadListedKeys() {
    const std::string path = std::string(POLICE_TEST_FIXTURES_DIR) + "/game/localisation_keys.txt";
    std::ifstream file(path);
    EXPECT_TRUE(file.is_open()) << path;
    std::vector<std::string> keys;
    for (std::string line; std::getline(file, line);) {
        // std::getline removes only the newline, so a list saved with CRLF endings would leave
        // "UI.Skip\r", which equals no constant. The empty check comes first because back() on an
        // empty string is undefined. A line holding only "\r" becomes empty here and is then
        // dropped below.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!line.empty()) keys.push_back(line);
    }
    // Without this, a caller that merely loops over the result would pass having checked nothing.
    EXPECT_FALSE(keys.empty()) << path;
    return keys;
}

// Copies the constants into a sorted set, which drops their order and merges duplicates, so a test
// that cares about either must look at All itself. The std::less<> comparator is transparent,
// which lets contains() take other string types without building a std::string.
std::set<std::string, std::less<>> ClassKeys() {
    return {LocalisationKeys::All.begin(), LocalisationKeys::All.end()};
}

// Turns every dot into an underscore, so "Gameplay.CaseClosed" gives "Gameplay_CaseClosed", and a
// key without dots, such as "Gameplay", stays as it is. An underscore inside a key would blur this
// mapping, since two keys could then share a name; EveryKeyIsASectionThenAPath rules that out.
std::string ConstantNameOf(std::string_view key) {
    std::string name(key);
    std::replace(name.begin(), name.end(), '.', '_');
    return name;
}

// Each constant by the name code writes, so a constant whose name and text
// disagree (two swapped, one mistyped) shows here.
struct NamedConstant {
    // The identifier as spelled in the source, produced by the preprocessor.
    const char* name;
    // The key text the constant holds, which may disagree with the name until the test has
    // compared them.
    const char* text;
};

// One written token supplies both halves: #constant makes it a string and
// LocalisationKeys::constant reads its value. NAMED(UI_Skip) thus gives the name "UI_Skip" beside
// whatever text that constant really holds. A misspelt entry doesn't compile, so a mismatch at run
// time can come only from the constant's own text.
#define NAMED(constant)                       \
    NamedConstant {                           \
#constant, LocalisationKeys::constant \
    }

// Kept by hand, because C++ can't list the constants' identifiers here by itself. A new key needs
// an entry, or EveryConstantIsNamedAfterItsKey reports it as unnamed; removing a constant stops
// this table compiling until its entry goes too. Entries without an underscore, such as Gameplay
// and IDFAstrings, stand for keys that have no dot.
const NamedConstant NAMED_CONSTANTS[] = {
    NAMED(Android_Okay),
    NAMED(Android_StoragePermissionTitle),
    NAMED(Apple_CFBundleDisplayName),
    NAMED(Apple_CFBundleName),
    NAMED(Apple_NSCalendarsUsageDescription),
    NAMED(Apple_NSLocationAlwaysUsageDescription),
    NAMED(Apple_NSLocationWhenInUseUsageDescription),
    NAMED(Apple_NSPhotoLibraryUsageDescription),
    NAMED(Cosmetic_MissOut),
    NAMED(CrossPromotion_PlayNow),
    NAMED(Feedback_EmailBody),
    NAMED(Feedback_EmailRecipient),
    NAMED(Feedback_EmailSubject),
    NAMED(ForceUpgrade_Body),
    NAMED(ForceUpgrade_Button),
    NAMED(ForceUpgrade_Title),
    NAMED(GDPR_AndroidRevokeConsent),
    NAMED(GDPR_AndroidRevokeConsentAlt),
    NAMED(GDPR_Body),
    NAMED(GDPR_BodyAlt),
    NAMED(GDPR_Footer),
    NAMED(GDPR_IAgree),
    NAMED(GDPR_IAgreeAlt),
    NAMED(GDPR_IosRevokeConsent),
    NAMED(GDPR_IosRevokeConsentAlt),
    NAMED(GDPR_LearnMoreTickBox),
    NAMED(GDPR_Link),
    NAMED(GDPR_NoThanks),
    NAMED(GDPR_OK),
    NAMED(GDPR_OneTapConfirm),
    NAMED(GDPR_OneTapDesc),
    NAMED(GDPR_OneTapGDPRToggleDesc),
    NAMED(GDPR_OneTapLearnMore),
    NAMED(GDPR_OneTapLearnMoreTitle),
    NAMED(GDPR_OneTapLetsGoButton),
    NAMED(GDPR_OneTapListItem1),
    NAMED(GDPR_OneTapListItem2),
    NAMED(GDPR_OneTapListItem4),
    NAMED(GDPR_OneTapListItem5),
    NAMED(GDPR_OneTapMainBody1),
    NAMED(GDPR_OneTapMainBody2),
    NAMED(GDPR_OneTapNotAgreeDesc),
    NAMED(GDPR_OneTapPolicyToggleDesc),
    NAMED(GDPR_OneTapTitle),
    NAMED(GDPR_PrivacyConfirm),
    NAMED(GDPR_PrivacyTickBox),
    NAMED(GDPR_SelectAcceptCheck),
    NAMED(GDPR_Title),
    NAMED(GDPR_TitleAlt),
    NAMED(GDPROneTap_AreYouSureFixSettingsButton),
    NAMED(GDPROneTap_AreYouSureStage1ChangeAnyTime),
    NAMED(GDPROneTap_AreYouSureStage1Desc),
    NAMED(GDPROneTap_AreYouSureStage1ListItem1),
    NAMED(GDPROneTap_AreYouSureStage1ListItem2),
    NAMED(GDPROneTap_AreYouSureStage1Title),
    NAMED(GDPROneTap_AreYouSureStage2ChangeAnyTime),
    NAMED(GDPROneTap_AreYouSureStage2Desc),
    NAMED(GDPROneTap_AreYouSureStage2ListItem1),
    NAMED(GDPROneTap_AreYouSureStage2ListItem2),
    NAMED(GDPROneTap_AreYouSureStage2Title),
    NAMED(GDPROneTap_AreYouSureUnderstand),
    NAMED(GDPROneTap_InfoSettingsBackButton),
    NAMED(GDPROneTap_InfoSettingsPrivacyPolicy),
    NAMED(GDPROneTap_InfoSettingsSaveButton),
    NAMED(GDPROneTap_InfoSettingsTitle),
    NAMED(GDPROneTap_InfoSettingsToggle),
    NAMED(GDPROneTap_PrivacySettingsButton),
    NAMED(GDPROneTap_SupportButton),
    NAMED(GDPRReminder_PrivacyButton),
    NAMED(GDPRReminder_Title),
    NAMED(Gameplay),
    NAMED(Gameplay_AccidentCaseSolvedText),
    NAMED(Gameplay_AccidentDispatchText),
    NAMED(Gameplay_AccidentStage1FailBtnText),
    NAMED(Gameplay_AccidentStage1PassBtnText),
    NAMED(Gameplay_AccidentStage2FailBtnText),
    NAMED(Gameplay_AccidentStage2PassBtnText),
    NAMED(Gameplay_AccidentStage3FailBtnText),
    NAMED(Gameplay_AccidentStage3PassBtnText),
    NAMED(Gameplay_AccidentStage4FailBtnText),
    NAMED(Gameplay_AccidentStage4PassBtnText),
    NAMED(Gameplay_CaseClosed),
    NAMED(Gameplay_CemeteryCaseSolvedText),
    NAMED(Gameplay_CemeteryDispatchText),
    NAMED(Gameplay_CemeteryStage1FailBtnText),
    NAMED(Gameplay_CemeteryStage1PassBtnText),
    NAMED(Gameplay_CemeteryStage2FailBtnText),
    NAMED(Gameplay_CemeteryStage2PassBtnText),
    NAMED(Gameplay_CemeteryStage3FailBtnText),
    NAMED(Gameplay_CemeteryStage3PassBtnText),
    NAMED(Gameplay_CemeteryStage4FailBtnText),
    NAMED(Gameplay_CemeteryStage4PassBtnText),
    NAMED(Gameplay_ChaseCaseSolvedText),
    NAMED(Gameplay_ChaseDispatchText),
    NAMED(Gameplay_ChaseStage1FailBtnText),
    NAMED(Gameplay_ChaseStage1PassBtnText),
    NAMED(Gameplay_ChaseStage2FailBtnText),
    NAMED(Gameplay_ChaseStage2PassBtnText),
    NAMED(Gameplay_ChaseStage3FailBtnText),
    NAMED(Gameplay_ChaseStage3PassBtnText),
    NAMED(Gameplay_ChaseStage4FailBtnText),
    NAMED(Gameplay_ChaseStage4PassBtnText),
    NAMED(Gameplay_Collect),
    NAMED(Gameplay_ConstructionCaseSolvedText),
    NAMED(Gameplay_ConstructionDispatchText),
    NAMED(Gameplay_ConstructionStage1FailBtnText),
    NAMED(Gameplay_ConstructionStage1PassBtnText),
    NAMED(Gameplay_ConstructionStage2FailBtnText),
    NAMED(Gameplay_ConstructionStage2PassBtnText),
    NAMED(Gameplay_ConstructionStage3FailBtnText),
    NAMED(Gameplay_ConstructionStage3PassBtnText),
    NAMED(Gameplay_ConstructionStage4FailBtnText),
    NAMED(Gameplay_ConstructionStage4PassBtnText),
    NAMED(Gameplay_Continue),
    NAMED(Gameplay_CrimeSceneReached),
    NAMED(Gameplay_HeistCaseSolvedText),
    NAMED(Gameplay_HeistDispatchText),
    NAMED(Gameplay_HeistStage1FailBtnText),
    NAMED(Gameplay_HeistStage1PassBtnText),
    NAMED(Gameplay_HeistStage2FailBtnText),
    NAMED(Gameplay_HeistStage2PassBtnText),
    NAMED(Gameplay_HeistStage3FailBtnText),
    NAMED(Gameplay_HeistStage3PassBtnText),
    NAMED(Gameplay_HeistStage4FailBtnText),
    NAMED(Gameplay_HeistStage4PassBtnText),
    NAMED(Gameplay_HeistStage5FailBtnText),
    NAMED(Gameplay_HeistStage5PassBtnText),
    NAMED(Gameplay_HostageCaseSolvedText),
    NAMED(Gameplay_HostageDispatchText),
    NAMED(Gameplay_HostageStage1FailBtnText),
    NAMED(Gameplay_HostageStage1PassBtnText),
    NAMED(Gameplay_HostageStage2FailBtnText),
    NAMED(Gameplay_HostageStage2PassBtnText),
    NAMED(Gameplay_HostageStage3FailBtnText),
    NAMED(Gameplay_HostageStage3PassBtnText),
    NAMED(Gameplay_HostageStage4FailBtnText),
    NAMED(Gameplay_HostageStage4PassBtnText),
    NAMED(Gameplay_HostageStage5FailBtnText),
    NAMED(Gameplay_HostageStage5PassBtnText),
    NAMED(Gameplay_MissionAccomplished),
    NAMED(Gameplay_MysterySolved),
    NAMED(Gameplay_PickupCaseSolvedText),
    NAMED(Gameplay_PickupDispatchText),
    NAMED(Gameplay_PickupStage1FailBtnText),
    NAMED(Gameplay_PickupStage1PassBtnText),
    NAMED(Gameplay_PickupStage2FailBtnText),
    NAMED(Gameplay_PickupStage2PassBtnText),
    NAMED(Gameplay_PickupStage3FailBtnText),
    NAMED(Gameplay_PickupStage3PassBtnText),
    NAMED(Gameplay_PickupStage4FailBtnText),
    NAMED(Gameplay_PickupStage4PassBtnText),
    NAMED(Gameplay_PoolCaseSolvedText),
    NAMED(Gameplay_PoolCaseSolvedText1),
    NAMED(Gameplay_PoolDispatchText),
    NAMED(Gameplay_PoolStage1FailBtnText),
    NAMED(Gameplay_PoolStage1PassBtnText),
    NAMED(Gameplay_PoolStage2FailBtnText),
    NAMED(Gameplay_PoolStage2PassBtnText),
    NAMED(Gameplay_PoolStage3FailBtnText),
    NAMED(Gameplay_PoolStage3PassBtnText),
    NAMED(Gameplay_PoolStage4FailBtnText),
    NAMED(Gameplay_PoolStage4PassBtnText),
    NAMED(Gameplay_SavedTheDay),
    NAMED(Gameplay_SelectCharacter),
    NAMED(Gameplay_Shop),
    NAMED(Gameplay_Solved),
    NAMED(Gameplay_Swap),
    NAMED(Gameplay_TankCaseSolvedText),
    NAMED(Gameplay_TankDispatchText),
    NAMED(Gameplay_TankStage1FailBtnText),
    NAMED(Gameplay_TankStage1PassBtnText),
    NAMED(Gameplay_TankStage2FailBtnText),
    NAMED(Gameplay_TankStage2PassBtnText),
    NAMED(Gameplay_TankStage3FailBtnText),
    NAMED(Gameplay_TankStage3PassBtnText),
    NAMED(Gameplay_TankStage4FailBtnText),
    NAMED(Gameplay_TankStage4PassBtnText),
    NAMED(Gameplay_TapToAccelerate),
    NAMED(Gameplay_TapToStart),
    NAMED(Gameplay_UFOCaseSolvedText),
    NAMED(Gameplay_UFODispatchText),
    NAMED(Gameplay_UFOStage1FailBtnText),
    NAMED(Gameplay_UFOStage1PassBtnText),
    NAMED(Gameplay_UFOStage2FailBtnText),
    NAMED(Gameplay_UFOStage2PassBtnText),
    NAMED(Gameplay_UFOStage3FailBtnText),
    NAMED(Gameplay_UFOStage3PassBtnText),
    NAMED(Gameplay_UFOStage4FailBtnText),
    NAMED(Gameplay_UFOStage4PassBtnText),
    NAMED(Gameplay_YouEarned),
    NAMED(Gameplay_YouWin),
    NAMED(Generic_CollectButton),
    NAMED(Generic_DoubleButton),
    NAMED(Generic_GameName),
    NAMED(Generic_TripleButton),
    NAMED(IDFA_Accept),
    NAMED(IDFA_Description),
    NAMED(IDFA_DontAllowButton),
    NAMED(IDFA_NSUserTrackingUsageDescription),
    NAMED(IDFA_Title),
    NAMED(IDFAstrings),
    NAMED(LoadingScreen_Loading),
    NAMED(PopUpForceConnection_Okay),
    NAMED(PopUpForceConnection_Title),
    NAMED(PopUpSettings_PrivacyPolicy),
    NAMED(PopUpSettings_Title),
    NAMED(PopupClearInterstitial_Title),
    NAMED(PopupNoConnection_NoAdToShow),
    NAMED(PopupNoConnection_NoConnection),
    NAMED(PopupNoConnection_Okay),
    NAMED(ProgressReward_Claim),
    NAMED(ProgressReward_NoThanks),
    NAMED(ProgressReward_Title),
    NAMED(PushMessage_Body1),
    NAMED(PushMessage_Body2),
    NAMED(PushMessage_Body3),
    NAMED(PushMessage_Body4),
    NAMED(PushMessage_Body5),
    NAMED(PushMessage_Body6),
    NAMED(PushMessage_Title1),
    NAMED(PushMessage_Title2),
    NAMED(PushMessage_Title3),
    NAMED(PushMessage_Title4),
    NAMED(PushMessage_Title5),
    NAMED(PushMessage_Title6),
    NAMED(RatingWidget_Feedback),
    NAMED(RatingWidget_HighNoPrize),
    NAMED(RatingWidget_HighPrize),
    NAMED(RatingWidget_Low),
    NAMED(RatingWidget_PleaseRate),
    NAMED(RatingWidget_Rate),
    NAMED(RatingWidget_Title),
    NAMED(SettingsScreen_EmailBody),
    NAMED(SettingsScreen_EmailRecipient),
    NAMED(SettingsScreen_EmailSubject),
    NAMED(Story_LevelCarChaseVillianTextStage1B),
    NAMED(Story_LevelCemeteryExtraTextStage2b),
    NAMED(Story_LevelCemeteryExtraTextStage3B),
    NAMED(Story_LevelCemeteryOperatorTextDoJob),
    NAMED(Story_LevelCemeteryOperatorTextExcessiveForce),
    NAMED(Story_LevelCemeteryVillianTextStage2b),
    NAMED(Story_LevelCemeteryVillianTextStage3B),
    NAMED(Story_LevelCemeteryWastedFalseAccusationText),
    NAMED(Story_LevelCemeteryWastedSuspectGotAwayText),
    NAMED(Story_LevelConstructionExtraFlavourText),
    NAMED(Story_LevelConstructionExtraTextStage1A),
    NAMED(Story_LevelConstructionExtraTextStage1B),
    NAMED(Story_LevelConstructionWastedFalseAccusationText),
    NAMED(Story_LevelConstructionWastedSuspectGotAwayText),
    NAMED(Story_LevelFlyingSaucerExtraFlavourText),
    NAMED(Story_LevelFlyingSaucerVillianTextStage3),
    NAMED(Story_LevelFlyingSaucerVillianTextStage3a),
    NAMED(Story_LevelFlyingSaucerVillianTextStage4),
    NAMED(Story_LevelFlyingSaucerWastedFalseAccusationText),
    NAMED(Story_LevelFlyingSaucerWastedSuspectGotAwayText),
    NAMED(Story_LevelHostageExtraTextStage3A),
    NAMED(Story_LevelHostageOperatorFlavourText),
    NAMED(Story_LevelHostageVillianTextStage1),
    NAMED(Story_LevelHostageVillianTextStage1a),
    NAMED(Story_LevelHostageVillianTextStage2b),
    NAMED(Story_LevelHostageVillianTextStage3),
    NAMED(Story_LevelHostageVillianTextStage3A),
    NAMED(Story_LevelHostageVillianTextStage3B),
    NAMED(Story_LevelHostageVillianTextStage4a),
    NAMED(Story_LevelHostageVillianTextStage4b),
    NAMED(Story_LevelHostageVillianTextStage5b),
    NAMED(Story_LevelHostageWastedFalseAccusationText),
    NAMED(Story_LevelHostageWastedSuspectGotAwayText),
    NAMED(Story_LevelParamedicExtraFlavourText),
    NAMED(Story_LevelParamedicWastedFalseAccusationText),
    NAMED(Story_LevelParamedicWastedSuspectGotAwayText),
    NAMED(Story_LevelPickupVillianTextStage3),
    NAMED(Story_LevelPickupVillianTextStage3a),
    NAMED(Story_LevelPickupVillianTextStage4),
    NAMED(Story_LevelPickupWastedFalseAccusationText),
    NAMED(Story_LevelPickupWastedSuspectGotAwayText),
    NAMED(Story_LevelPoolExtraTextStage1B),
    NAMED(Story_LevelPoolWastedFalseAccusationText),
    NAMED(Story_LevelPoolWastedSuspectGotAwayText),
    NAMED(Story_LevelPoolWastedSuspectGotAwayText3),
    NAMED(Story_LevelRobberyVillianTextStage4B),
    NAMED(Story_LevelRobberyWastedFalseAccusationText),
    NAMED(Story_LevelRobberyWastedFlavourText),
    NAMED(Story_LevelRobberyWastedSuspectGotAwayText),
    NAMED(Story_LevelTankPlayerFinal),
    NAMED(Story_LevelTankPlayerTextStage2A),
    NAMED(Story_LevelTankPlayerTextStage2B),
    NAMED(Story_LevelTankPlayerTextStage3A),
    NAMED(Story_LevelTankPlayerTextStage3B),
    NAMED(Story_LevelTankVillianTextStage3),
    NAMED(Story_LevelTankVillianTextStage3A),
    NAMED(Story_LevelTankVillianTextStage4),
    NAMED(Story_LevelTankWastedFalseAccusationText),
    NAMED(Story_LevelTankWastedSuspectGotAwayText),
    NAMED(StorySpeechBubbles),
    NAMED(TaserUI_Shoot),
    NAMED(UI_RestartLevel),
    NAMED(UI_Skip),
    NAMED(UI_Wasted),
    NAMED(Upgrades_Done),
    NAMED(Upgrades_Title),
};

#undef NAMED

// Checks in three steps: no duplicates on either side, the same members both ways, then the same
// sequence. The loops name each offending key, while the closing comparison can only say yes or
// no. That comparison uses the four-iterator std::equal, which also returns false on unequal
// lengths instead of reading past the shorter range.
TEST(LocalisationKeysTest, TheClassHoldsExactlyTheListedKeysInTheirOrder) {
    const std::vector<std::string> listed = ReadListedKeys();
    const std::set<std::string, std::less<>> inClass = ClassKeys();
    // A set silently merges equal keys, so the membership loops can't see a repeat. Three entries
    // of which two are equal leave a set of size 2 against 3, and that gap is the only sign.
    EXPECT_EQ(inClass.size(), LocalisationKeys::All.size()) << "a key is in the class twice";

    const std::set<std::string, std::less<>> inList(listed.begin(), listed.end());
    EXPECT_EQ(inList.size(), listed.size()) << "a key is listed twice";
    // This direction finds keys added to the list without a constant; the next loop finds
    // constants whose key has left the list.
    for (const std::string& key : listed)
        EXPECT_TRUE(inClass.contains(key)) << "no constant for " << key;
    for (const std::string& key : inClass)
        EXPECT_TRUE(inList.contains(key)) << "the class has " << key << ", which the list lacks";

    // Sections stay grouped as listed, so the header reads like the table.
    EXPECT_TRUE(std::equal(listed.begin(), listed.end(), LocalisationKeys::All.begin(),
                           LocalisationKeys::All.end()));
}

// Works in two halves. The first compares each table entry's name with the name derived from its
// text. The second goes from the listed keys back to the table, so a constant left out of the
// handwritten table can't escape the naming check unnoticed.
TEST(LocalisationKeysTest, EveryConstantIsNamedAfterItsKey) {
    std::set<std::string, std::less<>> named;
    for (const NamedConstant& constant : NAMED_CONSTANTS) {
        // For example, text "Generic.GameName" becomes "Generic_GameName" and must equal the
        // identifier. If two constants had their texts swapped, both entries would fail here,
        // though the set of keys would still match the list. The left side is a std::string, so
        // contents are compared and not pointers.
        EXPECT_EQ(ConstantNameOf(constant.text), constant.name);
        // Stores the text and not the name, because the loop below looks up dotted keys.
        named.insert(constant.text);
    }
    for (const std::string& key : ReadListedKeys())
        EXPECT_TRUE(named.contains(key)) << key << " has no constant named " << ConstantNameOf(key);
}

// The lookup takes the first segment as the table's section and walks the
// rest as a path, so no segment may be empty or carry anything but letters
// and digits.
TEST(LocalisationKeysTest, EveryKeyIsASectionThenAPath) {
    for (std::string_view key : LocalisationKeys::All) {
        SCOPED_TRACE(std::string(key));
        // Has to be an ASSERT: front() on an empty view is undefined, so the test must stop before
        // the next check.
        ASSERT_FALSE(key.empty());
        // The cast to unsigned char is needed because the cctype functions are undefined for
        // negative values, which a plain char can hold for bytes outside ASCII.
        EXPECT_TRUE(std::isupper(static_cast<unsigned char>(key.front())))
            << "a section starts with a capital";
        std::size_t start = 0;
        // Takes one segment per turn. For "UI.Skip" the first dot is at 2, giving "UI" and a new
        // start of 3; the next search finds no dot, so "Skip" is checked and the loop ends.
        while (true) {
            const std::size_t dot = key.find('.', start);
            // With no further dot, dot is npos and dot - start is still far larger than what
            // remains, so substr cuts it to the end of the key. A key ending in a dot leaves start
            // equal to the size, which substr accepts, returning an empty segment.
            const std::string_view segment = key.substr(start, dot - start);
            // Catches a leading, doubled or trailing dot. It needs its own check because
            // std::all_of returns true for an empty range, so the character test below would let
            // such a segment through.
            EXPECT_FALSE(segment.empty()) << "an empty segment at " << start;
            EXPECT_TRUE(std::all_of(
                segment.begin(), segment.end(),
                [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; }))
                << "segment '" << segment << "'";
            // Leaves only after the checks, so the last segment, or the sole one in a key without
            // dots, is examined too.
            if (dot == std::string_view::npos) break;
            start = dot + 1;
        }
    }
}

// ---- level texts

struct LevelCase {
    // Goes straight into the key text after "Gameplay." and also serves as the gtest parameter
    // name, so it must match the keys' spelling and case, be unique, and hold only characters
    // gtest allows in test names.
    const char* name;
    // The highest stage number, counting from 1. The tests treat it as exact, not as a minimum.
    int stages;
};

// gtest finds this by argument-dependent lookup, so it has to live in the same namespace as
// LevelCase. Failure output then reads "Heist (5)" instead of a dump of the struct's bytes.
void PrintTo(const LevelCase& c, std::ostream* os) {
    *os << c.name << " (" << c.stages << ")";
}

// Feeds both directions of the check: each row must have its full set of keys, and each stage key
// must fit a row. Adding a case or a stage means changing this table along with the keys.
const LevelCase LEVEL_CASES[] = {
    {"Accident", 4}, {"Cemetery", 4}, {"Chase", 4}, {"Construction", 4}, {"Heist", 5},
    {"Hostage", 5},  {"Pickup", 4},   {"Pool", 4},  {"Tank", 4},         {"UFO", 4},
};

// Holds no state; it only ties the parameter type to the tests below.
class LevelCaseKeysTest : public ::testing::TestWithParam<LevelCase> {};

// Builds the expected keys from the row and looks each one up. For {"Heist", 5} that means the
// dispatch and solved texts plus pass and fail texts for "Gameplay.HeistStage1" to
// "Gameplay.HeistStage5", while "Gameplay.HeistStage6" must have neither.
TEST_P(LevelCaseKeysTest, HasItsDispatchSolvedAndEveryStagesChoiceTexts) {
    const LevelCase& levelCase = GetParam();
    const auto keys = ClassKeys();
    const std::string prefix = std::string("Gameplay.") + levelCase.name;
    EXPECT_TRUE(keys.contains(prefix + "DispatchText"));
    EXPECT_TRUE(keys.contains(prefix + "CaseSolvedText"));
    for (int stage = 1; stage <= levelCase.stages; ++stage) {
        const std::string stagePrefix = prefix + "Stage" + std::to_string(stage);
        EXPECT_TRUE(keys.contains(stagePrefix + "PassBtnText")) << stagePrefix;
        EXPECT_TRUE(keys.contains(stagePrefix + "FailBtnText")) << stagePrefix;
    }
    // Makes the count exact from above. Were Pool's row to say 3, the loop would still pass, but
    // this would probe "Gameplay.PoolStage4" and find its keys. It looks just one stage ahead;
    // numbers further out are caught by EveryStageChoiceTextBelongsToAKnownCaseAndStage.
    const std::string pastLast = prefix + "Stage" + std::to_string(levelCase.stages + 1);
    EXPECT_FALSE(keys.contains(pastLast + "PassBtnText"));
    EXPECT_FALSE(keys.contains(pastLast + "FailBtnText"));
}

// The lambda names each instance after its case, so a failure shows "Accident" in the test name
// instead of an index, and one case can be picked with a filter.
INSTANTIATE_TEST_SUITE_P(Cases, LevelCaseKeysTest, ::testing::ValuesIn(LEVEL_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

// A stage's choice text names a known case and one of its stages, so a key
// for a stage no level has (or a mistyped case) shows.
TEST(LocalisationKeysTest, EveryStageChoiceTextBelongsToAKnownCaseAndStage) {
    // The transparent comparator lets the find() below take a string_view slice of the key
    // directly.
    std::map<std::string, int, std::less<>> stagesOf;
    for (const LevelCase& c : LEVEL_CASES)
        stagesOf[c.name] = c.stages;

    // The dot is part of the prefix, so the bare "Gameplay" key is skipped along with the other
    // sections.
    constexpr std::string_view section = "Gameplay.";
    for (std::string_view key : LocalisationKeys::All) {
        if (!key.starts_with(section)) continue;
        const std::string_view rest = key.substr(section.size());
        // The first "Stage" is taken as the border between case name and number, so this parsing
        // relies on no case name containing that word.
        const std::size_t stage = rest.find("Stage");
        // Passes over keys that aren't stage texts, such as "Gameplay.TapToStart". Position 0
        // would mean there is no case name before the word, so such a key is skipped as well.
        if (stage == std::string_view::npos || stage == 0) continue;
        SCOPED_TRACE(std::string(key));
        const auto known = stagesOf.find(rest.substr(0, stage));
        // An ASSERT, because known->second is read further down and the end iterator must not be
        // dereferenced.
        ASSERT_NE(known, stagesOf.end()) << "an unknown case";
        // The 5 is the length of "Stage". "Gameplay.HeistStage4FailBtnText" has the rest
        // "HeistStage4FailBtnText" with "Stage" at 5, so the tail starts at 10 and is
        // "4FailBtnText".
        std::string_view tail = rest.substr(stage + 5);
        int number = 0;
        // Consumes the leading digits and leaves the ending in tail. From "4FailBtnText" it gets 4
        // and "FailBtnText"; "12PassBtnText" would give 1, then 1 * 10 + 2 = 12.
        while (!tail.empty() && std::isdigit(static_cast<unsigned char>(tail.front()))) {
            number = number * 10 + (tail.front() - '0');
            tail.remove_prefix(1);
        }
        // Also covers a key with no digits after "Stage", since number then keeps its starting 0.
        EXPECT_GE(number, 1);
        EXPECT_LE(number, known->second);
        // Compares the whole remainder, so a stray letter after the number fails: "3aPassBtnText"
        // would leave "aPassBtnText".
        EXPECT_TRUE(tail == "PassBtnText" || tail == "FailBtnText") << "ends in " << tail;
    }
}

// Separate from LevelCase because the story keys use names of their own, such as "CarChase" and
// "FlyingSaucer", which LEVEL_CASES doesn't contain.
struct Story {
    const char* name;
    // Covers both fail texts together, and false is a claim too: the story must then have neither
    // of them.
    bool hasFailLines;
};

void PrintTo(const Story& s, std::ostream* os) {
    *os << s.name << (s.hasFailLines ? "" : " (no fail lines)");
}

// CarChase is the one row without fail lines. Giving it those keys means changing its flag to true
// in the same step.
const Story STORIES[] = {
    {"CarChase", false}, {"Cemetery", true},  {"Construction", true}, {"FlyingSaucer", true},
    {"Hostage", true},   {"Paramedic", true}, {"Pickup", true},       {"Pool", true},
    {"Robbery", true},   {"Tank", true},
};

class StoryKeysTest : public ::testing::TestWithParam<Story> {};

// Asks for at least one line per story, then checks that the two fail texts are present or absent
// as the flag says. Other lines aren't listed, since the stories differ in which ones they have.
TEST_P(StoryKeysTest, HasItsLinesAndTheFailPanelOnesWhereTheStoryHasThem) {
    const Story& story = GetParam();
    const auto keys = ClassKeys();
    const std::string prefix = std::string("Story.Level") + story.name;
    // A scan, because the question is whether some key begins with the prefix, which contains()
    // can't answer: it matches whole keys.
    EXPECT_TRUE(std::any_of(keys.begin(), keys.end(),
                            [&](const std::string& key) { return key.starts_with(prefix); }));
    // EXPECT_EQ against the flag tests both ways, so an unexpected key fails just as a lacking one
    // does. The match is on the full key, so Pool's "WastedSuspectGotAwayText3" can't stand in for
    // the text without the 3.
    EXPECT_EQ(keys.contains(prefix + "WastedFalseAccusationText"), story.hasFailLines);
    EXPECT_EQ(keys.contains(prefix + "WastedSuspectGotAwayText"), story.hasFailLines);
}

INSTANTIATE_TEST_SUITE_P(Stories, StoryKeysTest, ::testing::ValuesIn(STORIES),
                         [](const auto& info) { return std::string(info.param.name); });

// The reverse of StoryKeysTest: it starts from the keys, so a line for a story without a row, or
// with a mistyped story name, is reported. Each bad key is shown, since EXPECT doesn't stop the
// loop.
TEST(LocalisationKeysTest, EveryStoryLineBelongsToAKnownStory) {
    for (std::string_view key : LocalisationKeys::All) {
        // The dot matters: "StorySpeechBubbles" is a key of its own outside this section and would
        // match no story.
        if (!key.starts_with("Story.")) continue;
        // Only the start of the key is compared, so any ending is accepted after a known name. A
        // "Story." key that doesn't go on with "Level" matches no row and fails.
        EXPECT_TRUE(std::any_of(std::begin(STORIES), std::end(STORIES), [&](const Story& story) {
            return key.starts_with(std::string("Story.Level") + story.name);
        })) << key;
    }
}

}  // namespace
