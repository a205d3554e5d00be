/*
 * Gives the text keys compile-time names and gathers the same keys into one array, All, for code
 * that wants to walk the whole set. Nothing runs here: a caller either hands one constant to a
 * lookup or loops over All. All is built from the constants, so each spelling is typed once, but
 * membership is kept by hand: a constant left out of All still compiles and is simply absent from
 * such a loop. The constants must be declared before All, because its initialiser reads them in
 * place. The entries stand in ascending byte order without duplicates. std::to_array makes the
 * header need C++20.
 */
#pragma once

#include <array>
#include <string_view>

// The keys of the localisation tables as named constants, so that code asking
// for a text writes LocalisationKeys::UI_Wasted rather than a literal that
// can drift from the table. A key's first segment is its section and the rest
// is a dotted path inside it; keys without a dot name whole sections. Each
// constant is the key with "." replaced by "_". They are plain C strings so
// they pass straight to the lookups that take std::string or std::string_view.
// No behaviour.
struct LocalisationKeys {
    // Deleting the default constructor keeps the struct a pure scope for names. Under C++20 rules
    // a declared constructor, even a deleted one, also stops the type from being an aggregate, so
    // LocalisationKeys{} is rejected just like a plain variable of this type. Members are reached
    // through the type, and none needs an object because they are all static.
    LocalisationKeys() = delete;

    // Android
    static constexpr const char* Android_Okay = "Android.Okay";
    // A constant is only a pointer to its literal, so == between it and another const char*
    // compares addresses, and equal text at two addresses would count as different. Wrap one side
    // in std::string_view to compare the characters. The entries of All are already string_view
    // and compare by content.
    static constexpr const char* Android_StoragePermissionTitle = "Android.StoragePermissionTitle";

    // Apple
    static constexpr const char* Apple_CFBundleDisplayName = "Apple.CFBundleDisplayName";
    // In this section the part after the dot is itself an Info.plist key name, so
    // "Apple.CFBundleName" without its first six characters is "CFBundleName". That part has to
    // keep the platform's exact spelling and capitals, which differ from the style of the other
    // sections. CFBundleName and CFBundleDisplayName are two separate plist entries, and neither
    // stands in for the other.
    static constexpr const char* Apple_CFBundleName = "Apple.CFBundleName";
    // The break before the string is only layout. A one-line declaration takes 2n + 39 columns for
    // a name of n characters, and the file keeps within 100: a name of 30 gives 99 and stays on
    // one line, a name of 31 gives 101 and is split. This name has 33. Anyone searching for a
    // constant and its literal on the same line will miss the split ones.
    static constexpr const char* Apple_NSCalendarsUsageDescription =
        "Apple.NSCalendarsUsageDescription";
    static constexpr const char* Apple_NSLocationAlwaysUsageDescription =
        "Apple.NSLocationAlwaysUsageDescription";
    // iOS treats location access while the app is in use and access at all times as different
    // requests with their own explanation texts, so this key and the Always key above are not
    // alternatives for one text.
    static constexpr const char* Apple_NSLocationWhenInUseUsageDescription =
        "Apple.NSLocationWhenInUseUsageDescription";
    static constexpr const char* Apple_NSPhotoLibraryUsageDescription =
        "Apple.NSPhotoLibraryUsageDescription";

    // Cosmetic
    static constexpr const char* Cosmetic_MissOut = "Cosmetic.MissOut";

    // CrossPromotion
    static constexpr const char* CrossPromotion_PlayNow = "CrossPromotion.PlayNow";

    // Feedback
    static constexpr const char* Feedback_EmailBody = "Feedback.EmailBody";
    // The tails EmailBody, EmailRecipient and EmailSubject occur again under SettingsScreen. Only
    // the section tells the two sets apart, so code that strips the section, or keeps texts in a
    // map by tail alone, would let one set overwrite the other.
    static constexpr const char* Feedback_EmailRecipient = "Feedback.EmailRecipient";
    static constexpr const char* Feedback_EmailSubject = "Feedback.EmailSubject";

    // ForceUpgrade
    static constexpr const char* ForceUpgrade_Body = "ForceUpgrade.Body";
    // Body, Button and Title form one set of three, listed by name and not by their place on a
    // screen. The order of the constants carries no layout information, here or in other sections.
    static constexpr const char* ForceUpgrade_Button = "ForceUpgrade.Button";
    static constexpr const char* ForceUpgrade_Title = "ForceUpgrade.Title";

    // GDPR
    static constexpr const char* GDPR_AndroidRevokeConsent = "GDPR.AndroidRevokeConsent";
    // An Alt key is a complete key of its own and nothing here links it to the plain one. Five
    // keys of this section have such a partner: AndroidRevokeConsent, Body, IAgree,
    // IosRevokeConsent and Title. Code that appends "Alt" to a key has to stay within those five;
    // "GDPR.Footer", for example, has no Alt constant.
    static constexpr const char* GDPR_AndroidRevokeConsentAlt = "GDPR.AndroidRevokeConsentAlt";
    static constexpr const char* GDPR_Body = "GDPR.Body";
    static constexpr const char* GDPR_BodyAlt = "GDPR.BodyAlt";
    static constexpr const char* GDPR_Footer = "GDPR.Footer";
    static constexpr const char* GDPR_IAgree = "GDPR.IAgree";
    static constexpr const char* GDPR_IAgreeAlt = "GDPR.IAgreeAlt";
    // The revoke-consent text exists per platform and per wording, which gives 2 x 2 = 4 keys:
    // Android and Ios, each plain and Alt. Nothing here picks between them, so the choice of
    // platform belongs to the code that asks for the text. The platform part is written Ios, not
    // iOS, in both name and string.
    static constexpr const char* GDPR_IosRevokeConsent = "GDPR.IosRevokeConsent";
    static constexpr const char* GDPR_IosRevokeConsentAlt = "GDPR.IosRevokeConsentAlt";
    static constexpr const char* GDPR_LearnMoreTickBox = "GDPR.LearnMoreTickBox";
    static constexpr const char* GDPR_Link = "GDPR.Link";
    static constexpr const char* GDPR_NoThanks = "GDPR.NoThanks";
    // This key ends in OK, while the matching tails in Android, PopUpForceConnection and
    // PopupNoConnection are written Okay. The spelling is part of the key, so a tail cannot be
    // carried over from one section to another.
    static constexpr const char* GDPR_OK = "GDPR.OK";
    // The keys that begin with OneTap here belong to the section GDPR and are distinct from the
    // section GDPROneTap further down. Only the place of the separator differs: GDPR_OneTapTitle
    // is "GDPR.OneTapTitle", whereas GDPROneTap_SupportButton is "GDPROneTap.SupportButton". A
    // filter by section therefore has to include the dot: the prefix "GDPR" also matches
    // GDPROneTap and GDPRReminder, while "GDPR." matches this section alone.
    static constexpr const char* GDPR_OneTapConfirm = "GDPR.OneTapConfirm";
    static constexpr const char* GDPR_OneTapDesc = "GDPR.OneTapDesc";
    static constexpr const char* GDPR_OneTapGDPRToggleDesc = "GDPR.OneTapGDPRToggleDesc";
    static constexpr const char* GDPR_OneTapLearnMore = "GDPR.OneTapLearnMore";
    // OneTapLearnMoreTitle, OneTapTitle, Title and TitleAlt are four separate title keys in the
    // one section. A search for "Title" finds them all, so check the whole tail when swapping one
    // for another.
    static constexpr const char* GDPR_OneTapLearnMoreTitle = "GDPR.OneTapLearnMoreTitle";
    static constexpr const char* GDPR_OneTapLetsGoButton = "GDPR.OneTapLetsGoButton";
    static constexpr const char* GDPR_OneTapListItem1 = "GDPR.OneTapListItem1";
    static constexpr const char* GDPR_OneTapListItem2 = "GDPR.OneTapListItem2";
    // The item numbers go 1, 2, 4, 5. A loop that builds "GDPR.OneTapListItem" plus a counter from
    // 1 to 5 would ask for item 3, which has no constant here. Name the four items one by one, or
    // skip that number.
    static constexpr const char* GDPR_OneTapListItem4 = "GDPR.OneTapListItem4";
    static constexpr const char* GDPR_OneTapListItem5 = "GDPR.OneTapListItem5";
    static constexpr const char* GDPR_OneTapMainBody1 = "GDPR.OneTapMainBody1";
    // OneTapMainBody1 and OneTapMainBody2 are separate entries, so a caller that wants both has to
    // make two lookups. Unlike the list items above, their numbers have no gap.
    static constexpr const char* GDPR_OneTapMainBody2 = "GDPR.OneTapMainBody2";
    static constexpr const char* GDPR_OneTapNotAgreeDesc = "GDPR.OneTapNotAgreeDesc";
    static constexpr const char* GDPR_OneTapPolicyToggleDesc = "GDPR.OneTapPolicyToggleDesc";
    static constexpr const char* GDPR_OneTapTitle = "GDPR.OneTapTitle";
    static constexpr const char* GDPR_PrivacyConfirm = "GDPR.PrivacyConfirm";
    static constexpr const char* GDPR_PrivacyTickBox = "GDPR.PrivacyTickBox";
    static constexpr const char* GDPR_SelectAcceptCheck = "GDPR.SelectAcceptCheck";
    static constexpr const char* GDPR_Title = "GDPR.Title";
    static constexpr const char* GDPR_TitleAlt = "GDPR.TitleAlt";

    // GDPROneTap
    static constexpr const char* GDPROneTap_AreYouSureFixSettingsButton =
        "GDPROneTap.AreYouSureFixSettingsButton";
    // Stage1 and Stage2 each have the same five tails: ChangeAnyTime, Desc, ListItem1, ListItem2
    // and Title. Changing the digit in a Stage1 key therefore gives an existing Stage2 key, for
    // example "GDPROneTap.AreYouSureStage1Desc" and "GDPROneTap.AreYouSureStage2Desc". A tail
    // added to one stage should be added to the other if callers are to rely on that match.
    static constexpr const char* GDPROneTap_AreYouSureStage1ChangeAnyTime =
        "GDPROneTap.AreYouSureStage1ChangeAnyTime";
    static constexpr const char* GDPROneTap_AreYouSureStage1Desc =
        "GDPROneTap.AreYouSureStage1Desc";
    static constexpr const char* GDPROneTap_AreYouSureStage1ListItem1 =
        "GDPROneTap.AreYouSureStage1ListItem1";
    static constexpr const char* GDPROneTap_AreYouSureStage1ListItem2 =
        "GDPROneTap.AreYouSureStage1ListItem2";
    static constexpr const char* GDPROneTap_AreYouSureStage1Title =
        "GDPROneTap.AreYouSureStage1Title";
    static constexpr const char* GDPROneTap_AreYouSureStage2ChangeAnyTime =
        "GDPROneTap.AreYouSureStage2ChangeAnyTime";
    static constexpr const char* GDPROneTap_AreYouSureStage2Desc =
        "GDPROneTap.AreYouSureStage2Desc";
    static constexpr const char* GDPROneTap_AreYouSureStage2ListItem1 =
        "GDPROneTap.AreYouSureStage2ListItem1";
    static constexpr const char* GDPROneTap_AreYouSureStage2ListItem2 =
        "GDPROneTap.AreYouSureStage2ListItem2";
    static constexpr const char* GDPROneTap_AreYouSureStage2Title =
        "GDPROneTap.AreYouSureStage2Title";
    // This key and AreYouSureFixSettingsButton carry no stage digit, so they fall outside the
    // Stage1 and Stage2 pattern. A key built from a stage number can never arrive at either of
    // them.
    static constexpr const char* GDPROneTap_AreYouSureUnderstand =
        "GDPROneTap.AreYouSureUnderstand";
    // The InfoSettings keys form their own group of five: BackButton, PrivacyPolicy, SaveButton,
    // Title and Toggle. PrivacySettingsButton below looks similar but does not share the
    // InfoSettings prefix, so a filter on that prefix leaves it out.
    static constexpr const char* GDPROneTap_InfoSettingsBackButton =
        "GDPROneTap.InfoSettingsBackButton";
    static constexpr const char* GDPROneTap_InfoSettingsPrivacyPolicy =
        "GDPROneTap.InfoSettingsPrivacyPolicy";
    static constexpr const char* GDPROneTap_InfoSettingsSaveButton =
        "GDPROneTap.InfoSettingsSaveButton";
    static constexpr const char* GDPROneTap_InfoSettingsTitle = "GDPROneTap.InfoSettingsTitle";
    static constexpr const char* GDPROneTap_InfoSettingsToggle = "GDPROneTap.InfoSettingsToggle";
    static constexpr const char* GDPROneTap_PrivacySettingsButton =
        "GDPROneTap.PrivacySettingsButton";
    static constexpr const char* GDPROneTap_SupportButton = "GDPROneTap.SupportButton";

    // GDPRReminder
    static constexpr const char* GDPRReminder_PrivacyButton = "GDPRReminder.PrivacyButton";
    // The next section, Gameplay, comes after this one because the keys are sorted by byte value,
    // where capitals precede small letters: the second character D is 68 and a is 97. A sort that
    // ignores case would put Gameplay before all the GDPR sections and change the order of All.
    static constexpr const char* GDPRReminder_Title = "GDPRReminder.Title";

    // Gameplay
    static constexpr const char* Gameplay = "Gameplay";
    // Ten groups of case texts begin here: Accident, Cemetery, Chase, Construction, Heist,
    // Hostage, Pickup, Pool, Tank and UFO. Each has a CaseSolvedText, a DispatchText and a Fail
    // and Pass button text for every stage, so a four-stage group usually has 2 + 4 x 2 = 10 keys.
    // Heist and Hostage have a fifth stage, and Pool has one extra solved text. The dotless key
    // above names the section that holds them all.
    static constexpr const char* Gameplay_AccidentCaseSolvedText =
        "Gameplay.AccidentCaseSolvedText";
    static constexpr const char* Gameplay_AccidentDispatchText = "Gameplay.AccidentDispatchText";
    // Stages count from 1, and Fail sorts before Pass. Counted from the group's CaseSolvedText in
    // All, the Fail text of stage s is at offset 2s and the Pass text at 2s + 1, so Stage3Pass is
    // at offset 7. This is only a result of the sorting and does not hold for Pool, so prefer the
    // named constants to index arithmetic.
    static constexpr const char* Gameplay_AccidentStage1FailBtnText =
        "Gameplay.AccidentStage1FailBtnText";
    static constexpr const char* Gameplay_AccidentStage1PassBtnText =
        "Gameplay.AccidentStage1PassBtnText";
    static constexpr const char* Gameplay_AccidentStage2FailBtnText =
        "Gameplay.AccidentStage2FailBtnText";
    static constexpr const char* Gameplay_AccidentStage2PassBtnText =
        "Gameplay.AccidentStage2PassBtnText";
    static constexpr const char* Gameplay_AccidentStage3FailBtnText =
        "Gameplay.AccidentStage3FailBtnText";
    static constexpr const char* Gameplay_AccidentStage3PassBtnText =
        "Gameplay.AccidentStage3PassBtnText";
    static constexpr const char* Gameplay_AccidentStage4FailBtnText =
        "Gameplay.AccidentStage4FailBtnText";
    static constexpr const char* Gameplay_AccidentStage4PassBtnText =
        "Gameplay.AccidentStage4PassBtnText";
    // CaseClosed belongs to no case group; it falls between Accident and Cemetery only because of
    // the sorting. Other keys without a case name, such as Collect, Continue and SavedTheDay, are
    // scattered among the groups in the same way, so a group cannot be taken as everything up to
    // some later key.
    static constexpr const char* Gameplay_CaseClosed = "Gameplay.CaseClosed";
    // The Cemetery group has the same ten tails as Accident, so exchanging the case name in a key
    // leads from one group to the other: "Gameplay.AccidentStage2PassBtnText" becomes
    // "Gameplay.CemeteryStage2PassBtnText".
    static constexpr const char* Gameplay_CemeteryCaseSolvedText =
        "Gameplay.CemeteryCaseSolvedText";
    static constexpr const char* Gameplay_CemeteryDispatchText = "Gameplay.CemeteryDispatchText";
    static constexpr const char* Gameplay_CemeteryStage1FailBtnText =
        "Gameplay.CemeteryStage1FailBtnText";
    static constexpr const char* Gameplay_CemeteryStage1PassBtnText =
        "Gameplay.CemeteryStage1PassBtnText";
    static constexpr const char* Gameplay_CemeteryStage2FailBtnText =
        "Gameplay.CemeteryStage2FailBtnText";
    static constexpr const char* Gameplay_CemeteryStage2PassBtnText =
        "Gameplay.CemeteryStage2PassBtnText";
    static constexpr const char* Gameplay_CemeteryStage3FailBtnText =
        "Gameplay.CemeteryStage3FailBtnText";
    static constexpr const char* Gameplay_CemeteryStage3PassBtnText =
        "Gameplay.CemeteryStage3PassBtnText";
    static constexpr const char* Gameplay_CemeteryStage4FailBtnText =
        "Gameplay.CemeteryStage4FailBtnText";
    static constexpr const char* Gameplay_CemeteryStage4PassBtnText =
        "Gameplay.CemeteryStage4PassBtnText";
    // The case name here is Chase, while the Story section writes LevelCarChase. The two sections
    // are separate name sets, so a case name taken from a Gameplay key must not be assumed to give
    // a Story key.
    static constexpr const char* Gameplay_ChaseCaseSolvedText = "Gameplay.ChaseCaseSolvedText";
    static constexpr const char* Gameplay_ChaseDispatchText = "Gameplay.ChaseDispatchText";
    static constexpr const char* Gameplay_ChaseStage1FailBtnText =
        "Gameplay.ChaseStage1FailBtnText";
    static constexpr const char* Gameplay_ChaseStage1PassBtnText =
        "Gameplay.ChaseStage1PassBtnText";
    static constexpr const char* Gameplay_ChaseStage2FailBtnText =
        "Gameplay.ChaseStage2FailBtnText";
    static constexpr const char* Gameplay_ChaseStage2PassBtnText =
        "Gameplay.ChaseStage2PassBtnText";
    static constexpr const char* Gameplay_ChaseStage3FailBtnText =
        "Gameplay.ChaseStage3FailBtnText";
    static constexpr const char* Gameplay_ChaseStage3PassBtnText =
        "Gameplay.ChaseStage3PassBtnText";
    // Stage 4 is the last stage of this group, as in every group but Heist and Hostage. A request
    // for "Gameplay.ChaseStage5FailBtnText" would have no constant behind it.
    static constexpr const char* Gameplay_ChaseStage4FailBtnText =
        "Gameplay.ChaseStage4FailBtnText";
    static constexpr const char* Gameplay_ChaseStage4PassBtnText =
        "Gameplay.ChaseStage4PassBtnText";
    // Not the same key as Generic_CollectButton. The two can hold different texts, and changing
    // one leaves the other as it was.
    static constexpr const char* Gameplay_Collect = "Gameplay.Collect";
    // Construction sorts before Continue because the two first differ at the fourth letter, s
    // against t. A new key beginning with "Con" has to be placed by the same comparison to keep
    // the list in order.
    static constexpr const char* Gameplay_ConstructionCaseSolvedText =
        "Gameplay.ConstructionCaseSolvedText";
    static constexpr const char* Gameplay_ConstructionDispatchText =
        "Gameplay.ConstructionDispatchText";
    static constexpr const char* Gameplay_ConstructionStage1FailBtnText =
        "Gameplay.ConstructionStage1FailBtnText";
    static constexpr const char* Gameplay_ConstructionStage1PassBtnText =
        "Gameplay.ConstructionStage1PassBtnText";
    static constexpr const char* Gameplay_ConstructionStage2FailBtnText =
        "Gameplay.ConstructionStage2FailBtnText";
    static constexpr const char* Gameplay_ConstructionStage2PassBtnText =
        "Gameplay.ConstructionStage2PassBtnText";
    static constexpr const char* Gameplay_ConstructionStage3FailBtnText =
        "Gameplay.ConstructionStage3FailBtnText";
    static constexpr const char* Gameplay_ConstructionStage3PassBtnText =
        "Gameplay.ConstructionStage3PassBtnText";
    static constexpr const char* Gameplay_ConstructionStage4FailBtnText =
        "Gameplay.ConstructionStage4FailBtnText";
    static constexpr const char* Gameplay_ConstructionStage4PassBtnText =
        "Gameplay.ConstructionStage4PassBtnText";
    static constexpr const char* Gameplay_Continue = "Gameplay.Continue";
    static constexpr const char* Gameplay_CrimeSceneReached = "Gameplay.CrimeSceneReached";
    // Heist runs to five stages and so has 2 + 5 x 2 = 12 keys, two more than the four-stage
    // groups. Code that treats the groups alike needs the number of stages for each case.
    static constexpr const char* Gameplay_HeistCaseSolvedText = "Gameplay.HeistCaseSolvedText";
    static constexpr const char* Gameplay_HeistDispatchText = "Gameplay.HeistDispatchText";
    static constexpr const char* Gameplay_HeistStage1FailBtnText =
        "Gameplay.HeistStage1FailBtnText";
    static constexpr const char* Gameplay_HeistStage1PassBtnText =
        "Gameplay.HeistStage1PassBtnText";
    static constexpr const char* Gameplay_HeistStage2FailBtnText =
        "Gameplay.HeistStage2FailBtnText";
    static constexpr const char* Gameplay_HeistStage2PassBtnText =
        "Gameplay.HeistStage2PassBtnText";
    static constexpr const char* Gameplay_HeistStage3FailBtnText =
        "Gameplay.HeistStage3FailBtnText";
    static constexpr const char* Gameplay_HeistStage3PassBtnText =
        "Gameplay.HeistStage3PassBtnText";
    static constexpr const char* Gameplay_HeistStage4FailBtnText =
        "Gameplay.HeistStage4FailBtnText";
    static constexpr const char* Gameplay_HeistStage4PassBtnText =
        "Gameplay.HeistStage4PassBtnText";
    // Stage 5 exists only for Heist and Hostage. A fixed loop over stages 1 to 4 would leave these
    // two button texts out, and a fixed loop to 5 would ask the other eight groups for keys that
    // have no constants.
    static constexpr const char* Gameplay_HeistStage5FailBtnText =
        "Gameplay.HeistStage5FailBtnText";
    static constexpr const char* Gameplay_HeistStage5PassBtnText =
        "Gameplay.HeistStage5PassBtnText";
    static constexpr const char* Gameplay_HostageCaseSolvedText = "Gameplay.HostageCaseSolvedText";
    static constexpr const char* Gameplay_HostageDispatchText = "Gameplay.HostageDispatchText";
    static constexpr const char* Gameplay_HostageStage1FailBtnText =
        "Gameplay.HostageStage1FailBtnText";
    static constexpr const char* Gameplay_HostageStage1PassBtnText =
        "Gameplay.HostageStage1PassBtnText";
    static constexpr const char* Gameplay_HostageStage2FailBtnText =
        "Gameplay.HostageStage2FailBtnText";
    static constexpr const char* Gameplay_HostageStage2PassBtnText =
        "Gameplay.HostageStage2PassBtnText";
    static constexpr const char* Gameplay_HostageStage3FailBtnText =
        "Gameplay.HostageStage3FailBtnText";
    static constexpr const char* Gameplay_HostageStage3PassBtnText =
        "Gameplay.HostageStage3PassBtnText";
    static constexpr const char* Gameplay_HostageStage4FailBtnText =
        "Gameplay.HostageStage4FailBtnText";
    static constexpr const char* Gameplay_HostageStage4PassBtnText =
        "Gameplay.HostageStage4PassBtnText";
    // Hostage matches Heist tail for tail, stage 5 included. When a stage is added to a case or
    // removed from it, its Fail and Pass constants and their entries in All have to change
    // together.
    static constexpr const char* Gameplay_HostageStage5FailBtnText =
        "Gameplay.HostageStage5FailBtnText";
    static constexpr const char* Gameplay_HostageStage5PassBtnText =
        "Gameplay.HostageStage5PassBtnText";
    // MissionAccomplished and MysterySolved carry neither a case name nor a stage number, so
    // nothing in the key ties them to the Hostage group before them or the Pickup group after
    // them.
    static constexpr const char* Gameplay_MissionAccomplished = "Gameplay.MissionAccomplished";
    static constexpr const char* Gameplay_MysterySolved = "Gameplay.MysterySolved";
    // Pickup is back to four stages and ten keys. The case name is the same in the Story section,
    // where it appears as LevelPickup, but the tails there follow a different pattern.
    static constexpr const char* Gameplay_PickupCaseSolvedText = "Gameplay.PickupCaseSolvedText";
    static constexpr const char* Gameplay_PickupDispatchText = "Gameplay.PickupDispatchText";
    static constexpr const char* Gameplay_PickupStage1FailBtnText =
        "Gameplay.PickupStage1FailBtnText";
    static constexpr const char* Gameplay_PickupStage1PassBtnText =
        "Gameplay.PickupStage1PassBtnText";
    static constexpr const char* Gameplay_PickupStage2FailBtnText =
        "Gameplay.PickupStage2FailBtnText";
    static constexpr const char* Gameplay_PickupStage2PassBtnText =
        "Gameplay.PickupStage2PassBtnText";
    static constexpr const char* Gameplay_PickupStage3FailBtnText =
        "Gameplay.PickupStage3FailBtnText";
    static constexpr const char* Gameplay_PickupStage3PassBtnText =
        "Gameplay.PickupStage3PassBtnText";
    static constexpr const char* Gameplay_PickupStage4FailBtnText =
        "Gameplay.PickupStage4FailBtnText";
    static constexpr const char* Gameplay_PickupStage4PassBtnText =
        "Gameplay.PickupStage4PassBtnText";
    static constexpr const char* Gameplay_PoolCaseSolvedText = "Gameplay.PoolCaseSolvedText";
    // Pool is the only case with a second solved text. The plain key has no number and this one
    // ends in 1, so the pair is not numbered 1 and 2. Code that builds the key as case name plus
    // "CaseSolvedText" reaches only the first.
    static constexpr const char* Gameplay_PoolCaseSolvedText1 = "Gameplay.PoolCaseSolvedText1";
    static constexpr const char* Gameplay_PoolDispatchText = "Gameplay.PoolDispatchText";
    // Because of the extra solved text, the stage entries of Pool stand one place later than in
    // the other groups: counted from PoolCaseSolvedText in All, Stage1Fail is at offset 3 and not
    // 2.
    static constexpr const char* Gameplay_PoolStage1FailBtnText = "Gameplay.PoolStage1FailBtnText";
    static constexpr const char* Gameplay_PoolStage1PassBtnText = "Gameplay.PoolStage1PassBtnText";
    static constexpr const char* Gameplay_PoolStage2FailBtnText = "Gameplay.PoolStage2FailBtnText";
    static constexpr const char* Gameplay_PoolStage2PassBtnText = "Gameplay.PoolStage2PassBtnText";
    static constexpr const char* Gameplay_PoolStage3FailBtnText = "Gameplay.PoolStage3FailBtnText";
    static constexpr const char* Gameplay_PoolStage3PassBtnText = "Gameplay.PoolStage3PassBtnText";
    static constexpr const char* Gameplay_PoolStage4FailBtnText = "Gameplay.PoolStage4FailBtnText";
    static constexpr const char* Gameplay_PoolStage4PassBtnText = "Gameplay.PoolStage4PassBtnText";
    static constexpr const char* Gameplay_SavedTheDay = "Gameplay.SavedTheDay";
    static constexpr const char* Gameplay_SelectCharacter = "Gameplay.SelectCharacter";
    // Shop, Solved and Swap are bare words with no suffix such as Text or BtnText, so the name
    // gives no hint of where the text is shown. Check the callers before changing the wording in
    // the table.
    static constexpr const char* Gameplay_Shop = "Gameplay.Shop";
    static constexpr const char* Gameplay_Solved = "Gameplay.Solved";
    static constexpr const char* Gameplay_Swap = "Gameplay.Swap";
    // Tank is a four-stage group with the usual ten tails. The keys TapToAccelerate and TapToStart
    // after it share its first two letters only, so a prefix test for the group should use at
    // least "Gameplay.Tank".
    static constexpr const char* Gameplay_TankCaseSolvedText = "Gameplay.TankCaseSolvedText";
    static constexpr const char* Gameplay_TankDispatchText = "Gameplay.TankDispatchText";
    static constexpr const char* Gameplay_TankStage1FailBtnText = "Gameplay.TankStage1FailBtnText";
    static constexpr const char* Gameplay_TankStage1PassBtnText = "Gameplay.TankStage1PassBtnText";
    static constexpr const char* Gameplay_TankStage2FailBtnText = "Gameplay.TankStage2FailBtnText";
    static constexpr const char* Gameplay_TankStage2PassBtnText = "Gameplay.TankStage2PassBtnText";
    static constexpr const char* Gameplay_TankStage3FailBtnText = "Gameplay.TankStage3FailBtnText";
    static constexpr const char* Gameplay_TankStage3PassBtnText = "Gameplay.TankStage3PassBtnText";
    static constexpr const char* Gameplay_TankStage4FailBtnText = "Gameplay.TankStage4FailBtnText";
    static constexpr const char* Gameplay_TankStage4PassBtnText = "Gameplay.TankStage4PassBtnText";
    static constexpr const char* Gameplay_TapToAccelerate = "Gameplay.TapToAccelerate";
    static constexpr const char* Gameplay_TapToStart = "Gameplay.TapToStart";
    // UFO is in capitals in both the constant and the key. Code that forms the key from a case
    // name has to keep them, since "Gameplay.UfoDispatchText" is a different string for a
    // case-sensitive lookup.
    static constexpr const char* Gameplay_UFOCaseSolvedText = "Gameplay.UFOCaseSolvedText";
    static constexpr const char* Gameplay_UFODispatchText = "Gameplay.UFODispatchText";
    static constexpr const char* Gameplay_UFOStage1FailBtnText = "Gameplay.UFOStage1FailBtnText";
    static constexpr const char* Gameplay_UFOStage1PassBtnText = "Gameplay.UFOStage1PassBtnText";
    static constexpr const char* Gameplay_UFOStage2FailBtnText = "Gameplay.UFOStage2FailBtnText";
    static constexpr const char* Gameplay_UFOStage2PassBtnText = "Gameplay.UFOStage2PassBtnText";
    static constexpr const char* Gameplay_UFOStage3FailBtnText = "Gameplay.UFOStage3FailBtnText";
    static constexpr const char* Gameplay_UFOStage3PassBtnText = "Gameplay.UFOStage3PassBtnText";
    static constexpr const char* Gameplay_UFOStage4FailBtnText = "Gameplay.UFOStage4FailBtnText";
    static constexpr const char* Gameplay_UFOStage4PassBtnText = "Gameplay.UFOStage4PassBtnText";
    static constexpr const char* Gameplay_YouEarned = "Gameplay.YouEarned";
    static constexpr const char* Gameplay_YouWin = "Gameplay.YouWin";

    // Generic
    static constexpr const char* Generic_CollectButton = "Generic.CollectButton";
    // The tails CollectButton, DoubleButton and TripleButton include the word Button, and GameName
    // sits among them only through sorting. The section is not a plain list of buttons, so a loop
    // over "Generic." also yields the name of the game.
    static constexpr const char* Generic_DoubleButton = "Generic.DoubleButton";
    static constexpr const char* Generic_GameName = "Generic.GameName";
    static constexpr const char* Generic_TripleButton = "Generic.TripleButton";

    // IDFA
    static constexpr const char* IDFA_Accept = "IDFA.Accept";
    static constexpr const char* IDFA_Description = "IDFA.Description";
    static constexpr const char* IDFA_DontAllowButton = "IDFA.DontAllowButton";
    // This tail is an Info.plist key name like those in the Apple section, yet it is stored under
    // IDFA. Code that gathers plist texts by the prefix "Apple." will not find it and has to ask
    // for it separately.
    static constexpr const char* IDFA_NSUserTrackingUsageDescription =
        "IDFA.NSUserTrackingUsageDescription";
    // The next section, IDFAstrings, begins with the same four letters. As with GDPR, a prefix
    // test needs the dot: "IDFA." selects the five keys here, while "IDFA" also takes in the key
    // that names the whole other section.
    static constexpr const char* IDFA_Title = "IDFA.Title";

    // IDFAstrings
    static constexpr const char* IDFAstrings = "IDFAstrings";

    // LoadingScreen
    static constexpr const char* LoadingScreen_Loading = "LoadingScreen.Loading";

    // PopUpForceConnection
    static constexpr const char* PopUpForceConnection_Okay = "PopUpForceConnection.Okay";
    // The section names differ in one capital: PopUpForceConnection and PopUpSettings have a large
    // U, PopupClearInterstitial and PopupNoConnection a small one. The constants copy this
    // exactly. To an exact comparison "PopUp" and "Popup" are different prefixes, and neither
    // finds all four sections.
    static constexpr const char* PopUpForceConnection_Title = "PopUpForceConnection.Title";

    // PopUpSettings
    static constexpr const char* PopUpSettings_PrivacyPolicy = "PopUpSettings.PrivacyPolicy";
    static constexpr const char* PopUpSettings_Title = "PopUpSettings.Title";

    // PopupClearInterstitial
    static constexpr const char* PopupClearInterstitial_Title = "PopupClearInterstitial.Title";

    // PopupNoConnection
    static constexpr const char* PopupNoConnection_NoAdToShow = "PopupNoConnection.NoAdToShow";
    // The tail repeats part of the section name, so the key reads
    // "PopupNoConnection.NoConnection". The part before the dot is the section and the part after
    // it is one text inside it; the shorter form without the tail has no constant here.
    static constexpr const char* PopupNoConnection_NoConnection = "PopupNoConnection.NoConnection";
    static constexpr const char* PopupNoConnection_Okay = "PopupNoConnection.Okay";

    // ProgressReward
    static constexpr const char* ProgressReward_Claim = "ProgressReward.Claim";
    // NoThanks also exists under GDPR. These are two independent keys, so a new wording for one
    // button does not reach the other.
    static constexpr const char* ProgressReward_NoThanks = "ProgressReward.NoThanks";
    static constexpr const char* ProgressReward_Title = "ProgressReward.Title";

    // PushMessage
    static constexpr const char* PushMessage_Body1 = "PushMessage.Body1";
    // Bodies and titles are both numbered 1 to 6 without gaps, so each Body number has a Title
    // with the same number. All six bodies come before the titles, which puts a title six places
    // after its body in All: Body2 is the second entry of the section and Title2 the eighth. A new
    // message needs both keys.
    static constexpr const char* PushMessage_Body2 = "PushMessage.Body2";
    static constexpr const char* PushMessage_Body3 = "PushMessage.Body3";
    static constexpr const char* PushMessage_Body4 = "PushMessage.Body4";
    static constexpr const char* PushMessage_Body5 = "PushMessage.Body5";
    static constexpr const char* PushMessage_Body6 = "PushMessage.Body6";
    static constexpr const char* PushMessage_Title1 = "PushMessage.Title1";
    static constexpr const char* PushMessage_Title2 = "PushMessage.Title2";
    static constexpr const char* PushMessage_Title3 = "PushMessage.Title3";
    static constexpr const char* PushMessage_Title4 = "PushMessage.Title4";
    static constexpr const char* PushMessage_Title5 = "PushMessage.Title5";
    static constexpr const char* PushMessage_Title6 = "PushMessage.Title6";

    // RatingWidget
    static constexpr const char* RatingWidget_Feedback = "RatingWidget.Feedback";
    // The High text comes in two forms, HighNoPrize and HighPrize, while Low has a single one.
    // Code that adds a prize suffix to the rating may do so for High only; "RatingWidget.LowPrize"
    // has no constant.
    static constexpr const char* RatingWidget_HighNoPrize = "RatingWidget.HighNoPrize";
    static constexpr const char* RatingWidget_HighPrize = "RatingWidget.HighPrize";
    static constexpr const char* RatingWidget_Low = "RatingWidget.Low";
    static constexpr const char* RatingWidget_PleaseRate = "RatingWidget.PleaseRate";
    static constexpr const char* RatingWidget_Rate = "RatingWidget.Rate";
    static constexpr const char* RatingWidget_Title = "RatingWidget.Title";

    // SettingsScreen
    static constexpr const char* SettingsScreen_EmailBody = "SettingsScreen.EmailBody";
    // These three tails repeat those of the Feedback section. A change meant for both places has
    // to be made under both sections, because nothing here makes one fall back on the other.
    static constexpr const char* SettingsScreen_EmailRecipient = "SettingsScreen.EmailRecipient";
    static constexpr const char* SettingsScreen_EmailSubject = "SettingsScreen.EmailSubject";

    // Story
    static constexpr const char* Story_LevelCarChaseVillianTextStage1B =
        "Story.LevelCarChaseVillianTextStage1B";
    // Story has its own set of level names. Cemetery, Construction, Hostage, Pickup, Pool and Tank
    // also occur as cases in Gameplay; CarChase, FlyingSaucer, Paramedic and Robbery occur only
    // here, and Accident, Chase, Heist and UFO only there. Putting "Level" before a Gameplay case
    // name thus works for six of the ten and needs an explicit mapping for the rest.
    static constexpr const char* Story_LevelCemeteryExtraTextStage2b =
        "Story.LevelCemeteryExtraTextStage2b";
    // The letter after the stage number has no fixed case: this key ends in 3B, the one above it
    // in 2b. Both spellings are part of the keys, so code that builds "Stage" plus number plus
    // letter cannot use one rule for all. Use the constants, where a wrong letter fails to compile
    // instead of failing in a lookup.
    static constexpr const char* Story_LevelCemeteryExtraTextStage3B =
        "Story.LevelCemeteryExtraTextStage3B";
    static constexpr const char* Story_LevelCemeteryOperatorTextDoJob =
        "Story.LevelCemeteryOperatorTextDoJob";
    static constexpr const char* Story_LevelCemeteryOperatorTextExcessiveForce =
        "Story.LevelCemeteryOperatorTextExcessiveForce";
    // The segment VillianText is spelt this way in every key of the section that has it. Constant
    // and string have to stay in step with each other and with the table, so a change of spelling
    // in one place alone breaks either the naming rule or the lookup.
    static constexpr const char* Story_LevelCemeteryVillianTextStage2b =
        "Story.LevelCemeteryVillianTextStage2b";
    static constexpr const char* Story_LevelCemeteryVillianTextStage3B =
        "Story.LevelCemeteryVillianTextStage3B";
    // WastedFalseAccusationText and WastedSuspectGotAwayText come as a pair for nine of the ten
    // levels; CarChase has neither. Code that builds the key from the level name has to treat
    // CarChase as a special case.
    static constexpr const char* Story_LevelCemeteryWastedFalseAccusationText =
        "Story.LevelCemeteryWastedFalseAccusationText";
    static constexpr const char* Story_LevelCemeteryWastedSuspectGotAwayText =
        "Story.LevelCemeteryWastedSuspectGotAwayText";
    static constexpr const char* Story_LevelConstructionExtraFlavourText =
        "Story.LevelConstructionExtraFlavourText";
    // Construction has both an A and a B text for stage 1, in capitals. Other levels may have only
    // one of the two letters, as Pool does with 1B, so the presence of B does not prove that there
    // is an A.
    static constexpr const char* Story_LevelConstructionExtraTextStage1A =
        "Story.LevelConstructionExtraTextStage1A";
    static constexpr const char* Story_LevelConstructionExtraTextStage1B =
        "Story.LevelConstructionExtraTextStage1B";
    static constexpr const char* Story_LevelConstructionWastedFalseAccusationText =
        "Story.LevelConstructionWastedFalseAccusationText";
    static constexpr const char* Story_LevelConstructionWastedSuspectGotAwayText =
        "Story.LevelConstructionWastedSuspectGotAwayText";
    // Flavour texts do not follow one pattern. Construction, FlyingSaucer and Paramedic have
    // ExtraFlavourText, Hostage has OperatorFlavourText and Robbery has WastedFlavourText; the
    // other five levels have none.
    static constexpr const char* Story_LevelFlyingSaucerExtraFlavourText =
        "Story.LevelFlyingSaucerExtraFlavourText";
    static constexpr const char* Story_LevelFlyingSaucerVillianTextStage3 =
        "Story.LevelFlyingSaucerVillianTextStage3";
    // Stage3 and Stage3a are separate keys, and the one without a letter is not a parent of the
    // other. A prefix search for "VillianTextStage3" returns both, so compare the whole key when
    // only one is wanted.
    static constexpr const char* Story_LevelFlyingSaucerVillianTextStage3a =
        "Story.LevelFlyingSaucerVillianTextStage3a";
    static constexpr const char* Story_LevelFlyingSaucerVillianTextStage4 =
        "Story.LevelFlyingSaucerVillianTextStage4";
    static constexpr const char* Story_LevelFlyingSaucerWastedFalseAccusationText =
        "Story.LevelFlyingSaucerWastedFalseAccusationText";
    static constexpr const char* Story_LevelFlyingSaucerWastedSuspectGotAwayText =
        "Story.LevelFlyingSaucerWastedSuspectGotAwayText";
    static constexpr const char* Story_LevelHostageExtraTextStage3A =
        "Story.LevelHostageExtraTextStage3A";
    static constexpr const char* Story_LevelHostageOperatorFlavourText =
        "Story.LevelHostageOperatorFlavourText";
    // Hostage has the most villain texts: 1, 1a, 2b, 3, 3A, 3B, 4a, 4b and 5b. The set is uneven,
    // with no 1b, 2a or 5a, and only stages 1 and 3 have a form without a letter. List the keys by
    // name; counting through stages and letters would produce keys that have no constant.
    static constexpr const char* Story_LevelHostageVillianTextStage1 =
        "Story.LevelHostageVillianTextStage1";
    static constexpr const char* Story_LevelHostageVillianTextStage1a =
        "Story.LevelHostageVillianTextStage1a";
    static constexpr const char* Story_LevelHostageVillianTextStage2b =
        "Story.LevelHostageVillianTextStage2b";
    static constexpr const char* Story_LevelHostageVillianTextStage3 =
        "Story.LevelHostageVillianTextStage3";
    // Stage 3 uses capital letters while stages 1, 2, 4 and 5 of the same level use small ones.
    // Byte order sets the sequence here too: the shorter Stage3 comes first, then 3A, then 3B.
    static constexpr const char* Story_LevelHostageVillianTextStage3A =
        "Story.LevelHostageVillianTextStage3A";
    static constexpr const char* Story_LevelHostageVillianTextStage3B =
        "Story.LevelHostageVillianTextStage3B";
    static constexpr const char* Story_LevelHostageVillianTextStage4a =
        "Story.LevelHostageVillianTextStage4a";
    static constexpr const char* Story_LevelHostageVillianTextStage4b =
        "Story.LevelHostageVillianTextStage4b";
    static constexpr const char* Story_LevelHostageVillianTextStage5b =
        "Story.LevelHostageVillianTextStage5b";
    static constexpr const char* Story_LevelHostageWastedFalseAccusationText =
        "Story.LevelHostageWastedFalseAccusationText";
    static constexpr const char* Story_LevelHostageWastedSuspectGotAwayText =
        "Story.LevelHostageWastedSuspectGotAwayText";
    // Paramedic has just this flavour text and the Wasted pair, with no key that carries a stage
    // number. A loop over stage texts should accept a level that yields none.
    static constexpr const char* Story_LevelParamedicExtraFlavourText =
        "Story.LevelParamedicExtraFlavourText";
    static constexpr const char* Story_LevelParamedicWastedFalseAccusationText =
        "Story.LevelParamedicWastedFalseAccusationText";
    static constexpr const char* Story_LevelParamedicWastedSuspectGotAwayText =
        "Story.LevelParamedicWastedSuspectGotAwayText";
    static constexpr const char* Story_LevelPickupVillianTextStage3 =
        "Story.LevelPickupVillianTextStage3";
    // Pickup has the same three villain tails as FlyingSaucer: Stage3, Stage3a with a small a, and
    // Stage4. Tank has a similar set but writes 3A with a capital, so the tail cannot be copied
    // across to it.
    static constexpr const char* Story_LevelPickupVillianTextStage3a =
        "Story.LevelPickupVillianTextStage3a";
    static constexpr const char* Story_LevelPickupVillianTextStage4 =
        "Story.LevelPickupVillianTextStage4";
    static constexpr const char* Story_LevelPickupWastedFalseAccusationText =
        "Story.LevelPickupWastedFalseAccusationText";
    static constexpr const char* Story_LevelPickupWastedSuspectGotAwayText =
        "Story.LevelPickupWastedSuspectGotAwayText";
    static constexpr const char* Story_LevelPoolExtraTextStage1B =
        "Story.LevelPoolExtraTextStage1B";
    static constexpr const char* Story_LevelPoolWastedFalseAccusationText =
        "Story.LevelPoolWastedFalseAccusationText";
    static constexpr const char* Story_LevelPoolWastedSuspectGotAwayText =
        "Story.LevelPoolWastedSuspectGotAwayText";
    // The number 3 is part of the key and does not mean that there are three constants: only the
    // form without a number and this one exist. A counter from 1 to 3 would match just one of
    // them.
    static constexpr const char* Story_LevelPoolWastedSuspectGotAwayText3 =
        "Story.LevelPoolWastedSuspectGotAwayText3";
    static constexpr const char* Story_LevelRobberyVillianTextStage4B =
        "Story.LevelRobberyVillianTextStage4B";
    static constexpr const char* Story_LevelRobberyWastedFalseAccusationText =
        "Story.LevelRobberyWastedFalseAccusationText";
    // FlavourText stands between the two Wasted keys that other levels have side by side, because
    // "Fl" sorts after "Fa" and before "S". Code that expects the pair to be neighbours in All
    // would pick up this text for Robbery.
    static constexpr const char* Story_LevelRobberyWastedFlavourText =
        "Story.LevelRobberyWastedFlavourText";
    static constexpr const char* Story_LevelRobberyWastedSuspectGotAwayText =
        "Story.LevelRobberyWastedSuspectGotAwayText";
    // This tail is PlayerFinal, without the word Text that the other Player keys have, so a filter
    // on "PlayerText" passes over it.
    static constexpr const char* Story_LevelTankPlayerFinal = "Story.LevelTankPlayerFinal";
    // Tank is the only level with PlayerText keys. They cover stages 2 and 3, each with both A and
    // B, which makes 2 x 2 = 4 keys; stages 1 and 4 have none.
    static constexpr const char* Story_LevelTankPlayerTextStage2A =
        "Story.LevelTankPlayerTextStage2A";
    static constexpr const char* Story_LevelTankPlayerTextStage2B =
        "Story.LevelTankPlayerTextStage2B";
    static constexpr const char* Story_LevelTankPlayerTextStage3A =
        "Story.LevelTankPlayerTextStage3A";
    static constexpr const char* Story_LevelTankPlayerTextStage3B =
        "Story.LevelTankPlayerTextStage3B";
    static constexpr const char* Story_LevelTankVillianTextStage3 =
        "Story.LevelTankVillianTextStage3";
    static constexpr const char* Story_LevelTankVillianTextStage3A =
        "Story.LevelTankVillianTextStage3A";
    static constexpr const char* Story_LevelTankVillianTextStage4 =
        "Story.LevelTankVillianTextStage4";
    static constexpr const char* Story_LevelTankWastedFalseAccusationText =
        "Story.LevelTankWastedFalseAccusationText";
    // The key after this section, StorySpeechBubbles, starts with the same word but names a
    // section of its own. "Story." with the dot selects the level texts only, while "Story" would
    // add that section name to the result.
    static constexpr const char* Story_LevelTankWastedSuspectGotAwayText =
        "Story.LevelTankWastedSuspectGotAwayText";

    // StorySpeechBubbles
    static constexpr const char* StorySpeechBubbles = "StorySpeechBubbles";

    // TaserUI
    static constexpr const char* TaserUI_Shoot = "TaserUI.Shoot";

    // UI
    static constexpr const char* UI_RestartLevel = "UI.RestartLevel";
    // UI here is the full section name. TaserUI ends in the same letters, so a test that looks for
    // "UI." anywhere in the key also finds "TaserUI.Shoot"; test for it at the start.
    static constexpr const char* UI_Skip = "UI.Skip";
    // As a constant this is a pointer without a length, so turning it into std::string_view at run
    // time counts the characters up to the terminator. In All that count is already done by the
    // compiler, and the entry holds a length of 9. A conversion to std::string copies the text,
    // while a string_view only refers to the literal, which lives as long as the program.
    static constexpr const char* UI_Wasted = "UI.Wasted";

    // Upgrades
    static constexpr const char* Upgrades_Done = "Upgrades.Done";
    // To add a key, declare it above All at its place in byte order and put its name at the same
    // place in All; std::to_array works out the new size. "UI.Retry", for instance, would go
    // between RestartLevel and Skip, since "Res" sorts before "Ret". Removing or renaming a
    // constant without touching All fails to compile, but forgetting to add one there gives no
    // error.
    static constexpr const char* Upgrades_Title = "Upgrades.Title";

    // Every key above, in the same order; a key added above belongs here too.
    static constexpr auto All = std::to_array<std::string_view>({
        Android_Okay,
        Android_StoragePermissionTitle,
        Apple_CFBundleDisplayName,
        Apple_CFBundleName,
        Apple_NSCalendarsUsageDescription,
        Apple_NSLocationAlwaysUsageDescription,
        Apple_NSLocationWhenInUseUsageDescription,
        Apple_NSPhotoLibraryUsageDescription,
        Cosmetic_MissOut,
        CrossPromotion_PlayNow,
        Feedback_EmailBody,
        Feedback_EmailRecipient,
        Feedback_EmailSubject,
        ForceUpgrade_Body,
        ForceUpgrade_Button,
        ForceUpgrade_Title,
        GDPR_AndroidRevokeConsent,
        GDPR_AndroidRevokeConsentAlt,
        GDPR_Body,
        GDPR_BodyAlt,
        GDPR_Footer,
        GDPR_IAgree,
        GDPR_IAgreeAlt,
        GDPR_IosRevokeConsent,
        GDPR_IosRevokeConsentAlt,
        GDPR_LearnMoreTickBox,
        GDPR_Link,
        GDPR_NoThanks,
        GDPR_OK,
        GDPR_OneTapConfirm,
        GDPR_OneTapDesc,
        GDPR_OneTapGDPRToggleDesc,
        GDPR_OneTapLearnMore,
        GDPR_OneTapLearnMoreTitle,
        GDPR_OneTapLetsGoButton,
        GDPR_OneTapListItem1,
        GDPR_OneTapListItem2,
        GDPR_OneTapListItem4,
        GDPR_OneTapListItem5,
        GDPR_OneTapMainBody1,
        GDPR_OneTapMainBody2,
        GDPR_OneTapNotAgreeDesc,
        GDPR_OneTapPolicyToggleDesc,
        GDPR_OneTapTitle,
        GDPR_PrivacyConfirm,
        GDPR_PrivacyTickBox,
        GDPR_SelectAcceptCheck,
        GDPR_Title,
        GDPR_TitleAlt,
        GDPROneTap_AreYouSureFixSettingsButton,
        GDPROneTap_AreYouSureStage1ChangeAnyTime,
        GDPROneTap_AreYouSureStage1Desc,
        GDPROneTap_AreYouSureStage1ListItem1,
        GDPROneTap_AreYouSureStage1ListItem2,
        GDPROneTap_AreYouSureStage1Title,
        GDPROneTap_AreYouSureStage2ChangeAnyTime,
        GDPROneTap_AreYouSureStage2Desc,
        GDPROneTap_AreYouSureStage2ListItem1,
        GDPROneTap_AreYouSureStage2ListItem2,
        GDPROneTap_AreYouSureStage2Title,
        GDPROneTap_AreYouSureUnderstand,
        GDPROneTap_InfoSettingsBackButton,
        GDPROneTap_InfoSettingsPrivacyPolicy,
        GDPROneTap_InfoSettingsSaveButton,
        GDPROneTap_InfoSettingsTitle,
        GDPROneTap_InfoSettingsToggle,
        GDPROneTap_PrivacySettingsButton,
        GDPROneTap_SupportButton,
        GDPRReminder_PrivacyButton,
        GDPRReminder_Title,
        Gameplay,
        Gameplay_AccidentCaseSolvedText,
        Gameplay_AccidentDispatchText,
        Gameplay_AccidentStage1FailBtnText,
        Gameplay_AccidentStage1PassBtnText,
        Gameplay_AccidentStage2FailBtnText,
        Gameplay_AccidentStage2PassBtnText,
        Gameplay_AccidentStage3FailBtnText,
        Gameplay_AccidentStage3PassBtnText,
        Gameplay_AccidentStage4FailBtnText,
        Gameplay_AccidentStage4PassBtnText,
        Gameplay_CaseClosed,
        Gameplay_CemeteryCaseSolvedText,
        Gameplay_CemeteryDispatchText,
        Gameplay_CemeteryStage1FailBtnText,
        Gameplay_CemeteryStage1PassBtnText,
        Gameplay_CemeteryStage2FailBtnText,
        Gameplay_CemeteryStage2PassBtnText,
        Gameplay_CemeteryStage3FailBtnText,
        Gameplay_CemeteryStage3PassBtnText,
        Gameplay_CemeteryStage4FailBtnText,
        Gameplay_CemeteryStage4PassBtnText,
        Gameplay_ChaseCaseSolvedText,
        Gameplay_ChaseDispatchText,
        Gameplay_ChaseStage1FailBtnText,
        Gameplay_ChaseStage1PassBtnText,
        Gameplay_ChaseStage2FailBtnText,
        Gameplay_ChaseStage2PassBtnText,
        Gameplay_ChaseStage3FailBtnText,
        Gameplay_ChaseStage3PassBtnText,
        Gameplay_ChaseStage4FailBtnText,
        Gameplay_ChaseStage4PassBtnText,
        Gameplay_Collect,
        Gameplay_ConstructionCaseSolvedText,
        Gameplay_ConstructionDispatchText,
        Gameplay_ConstructionStage1FailBtnText,
        Gameplay_ConstructionStage1PassBtnText,
        Gameplay_ConstructionStage2FailBtnText,
        Gameplay_ConstructionStage2PassBtnText,
        Gameplay_ConstructionStage3FailBtnText,
        Gameplay_ConstructionStage3PassBtnText,
        Gameplay_ConstructionStage4FailBtnText,
        Gameplay_ConstructionStage4PassBtnText,
        Gameplay_Continue,
        Gameplay_CrimeSceneReached,
        Gameplay_HeistCaseSolvedText,
        Gameplay_HeistDispatchText,
        Gameplay_HeistStage1FailBtnText,
        Gameplay_HeistStage1PassBtnText,
        Gameplay_HeistStage2FailBtnText,
        Gameplay_HeistStage2PassBtnText,
        Gameplay_HeistStage3FailBtnText,
        Gameplay_HeistStage3PassBtnText,
        Gameplay_HeistStage4FailBtnText,
        Gameplay_HeistStage4PassBtnText,
        Gameplay_HeistStage5FailBtnText,
        Gameplay_HeistStage5PassBtnText,
        Gameplay_HostageCaseSolvedText,
        Gameplay_HostageDispatchText,
        Gameplay_HostageStage1FailBtnText,
        Gameplay_HostageStage1PassBtnText,
        Gameplay_HostageStage2FailBtnText,
        Gameplay_HostageStage2PassBtnText,
        Gameplay_HostageStage3FailBtnText,
        Gameplay_HostageStage3PassBtnText,
        Gameplay_HostageStage4FailBtnText,
        Gameplay_HostageStage4PassBtnText,
        Gameplay_HostageStage5FailBtnText,
        Gameplay_HostageStage5PassBtnText,
        Gameplay_MissionAccomplished,
        Gameplay_MysterySolved,
        Gameplay_PickupCaseSolvedText,
        Gameplay_PickupDispatchText,
        Gameplay_PickupStage1FailBtnText,
        Gameplay_PickupStage1PassBtnText,
        Gameplay_PickupStage2FailBtnText,
        Gameplay_PickupStage2PassBtnText,
        Gameplay_PickupStage3FailBtnText,
        Gameplay_PickupStage3PassBtnText,
        Gameplay_PickupStage4FailBtnText,
        Gameplay_PickupStage4PassBtnText,
        Gameplay_PoolCaseSolvedText,
        Gameplay_PoolCaseSolvedText1,
        Gameplay_PoolDispatchText,
        Gameplay_PoolStage1FailBtnText,
        Gameplay_PoolStage1PassBtnText,
        Gameplay_PoolStage2FailBtnText,
        Gameplay_PoolStage2PassBtnText,
        Gameplay_PoolStage3FailBtnText,
        Gameplay_PoolStage3PassBtnText,
        Gameplay_PoolStage4FailBtnText,
        Gameplay_PoolStage4PassBtnText,
        Gameplay_SavedTheDay,
        Gameplay_SelectCharacter,
        Gameplay_Shop,
        Gameplay_Solved,
        Gameplay_Swap,
        Gameplay_TankCaseSolvedText,
        Gameplay_TankDispatchText,
        Gameplay_TankStage1FailBtnText,
        Gameplay_TankStage1PassBtnText,
        Gameplay_TankStage2FailBtnText,
        Gameplay_TankStage2PassBtnText,
        Gameplay_TankStage3FailBtnText,
        Gameplay_TankStage3PassBtnText,
        Gameplay_TankStage4FailBtnText,
        Gameplay_TankStage4PassBtnText,
        Gameplay_TapToAccelerate,
        Gameplay_TapToStart,
        Gameplay_UFOCaseSolvedText,
        Gameplay_UFODispatchText,
        Gameplay_UFOStage1FailBtnText,
        Gameplay_UFOStage1PassBtnText,
        Gameplay_UFOStage2FailBtnText,
        Gameplay_UFOStage2PassBtnText,
        Gameplay_UFOStage3FailBtnText,
        Gameplay_UFOStage3PassBtnText,
        Gameplay_UFOStage4FailBtnText,
        Gameplay_UFOStage4PassBtnText,
        Gameplay_YouEarned,
        Gameplay_YouWin,
        Generic_CollectButton,
        Generic_DoubleButton,
        Generic_GameName,
        Generic_TripleButton,
        IDFA_Accept,
        IDFA_Description,
        IDFA_DontAllowButton,
        IDFA_NSUserTrackingUsageDescription,
        IDFA_Title,
        IDFAstrings,
        LoadingScreen_Loading,
        PopUpForceConnection_Okay,
        PopUpForceConnection_Title,
        PopUpSettings_PrivacyPolicy,
        PopUpSettings_Title,
        PopupClearInterstitial_Title,
        PopupNoConnection_NoAdToShow,
        PopupNoConnection_NoConnection,
        PopupNoConnection_Okay,
        ProgressReward_Claim,
        ProgressReward_NoThanks,
        ProgressReward_Title,
        PushMessage_Body1,
        PushMessage_Body2,
        PushMessage_Body3,
        PushMessage_Body4,
        PushMessage_Body5,
        PushMessage_Body6,
        PushMessage_Title1,
        PushMessage_Title2,
        PushMessage_Title3,
        PushMessage_Title4,
        PushMessage_Title5,
        PushMessage_Title6,
        RatingWidget_Feedback,
        RatingWidget_HighNoPrize,
        RatingWidget_HighPrize,
        RatingWidget_Low,
        RatingWidget_PleaseRate,
        RatingWidget_Rate,
        RatingWidget_Title,
        SettingsScreen_EmailBody,
        SettingsScreen_EmailRecipient,
        SettingsScreen_EmailSubject,
        Story_LevelCarChaseVillianTextStage1B,
        Story_LevelCemeteryExtraTextStage2b,
        Story_LevelCemeteryExtraTextStage3B,
        Story_LevelCemeteryOperatorTextDoJob,
        Story_LevelCemeteryOperatorTextExcessiveForce,
        Story_LevelCemeteryVillianTextStage2b,
        Story_LevelCemeteryVillianTextStage3B,
        Story_LevelCemeteryWastedFalseAccusationText,
        Story_LevelCemeteryWastedSuspectGotAwayText,
        Story_LevelConstructionExtraFlavourText,
        Story_LevelConstructionExtraTextStage1A,
        Story_LevelConstructionExtraTextStage1B,
        Story_LevelConstructionWastedFalseAccusationText,
        Story_LevelConstructionWastedSuspectGotAwayText,
        Story_LevelFlyingSaucerExtraFlavourText,
        Story_LevelFlyingSaucerVillianTextStage3,
        Story_LevelFlyingSaucerVillianTextStage3a,
        Story_LevelFlyingSaucerVillianTextStage4,
        Story_LevelFlyingSaucerWastedFalseAccusationText,
        Story_LevelFlyingSaucerWastedSuspectGotAwayText,
        Story_LevelHostageExtraTextStage3A,
        Story_LevelHostageOperatorFlavourText,
        Story_LevelHostageVillianTextStage1,
        Story_LevelHostageVillianTextStage1a,
        Story_LevelHostageVillianTextStage2b,
        Story_LevelHostageVillianTextStage3,
        Story_LevelHostageVillianTextStage3A,
        Story_LevelHostageVillianTextStage3B,
        Story_LevelHostageVillianTextStage4a,
        Story_LevelHostageVillianTextStage4b,
        Story_LevelHostageVillianTextStage5b,
        Story_LevelHostageWastedFalseAccusationText,
        Story_LevelHostageWastedSuspectGotAwayText,
        Story_LevelParamedicExtraFlavourText,
        Story_LevelParamedicWastedFalseAccusationText,
        Story_LevelParamedicWastedSuspectGotAwayText,
        Story_LevelPickupVillianTextStage3,
        Story_LevelPickupVillianTextStage3a,
        Story_LevelPickupVillianTextStage4,
        Story_LevelPickupWastedFalseAccusationText,
        Story_LevelPickupWastedSuspectGotAwayText,
        Story_LevelPoolExtraTextStage1B,
        Story_LevelPoolWastedFalseAccusationText,
        Story_LevelPoolWastedSuspectGotAwayText,
        Story_LevelPoolWastedSuspectGotAwayText3,
        Story_LevelRobberyVillianTextStage4B,
        Story_LevelRobberyWastedFalseAccusationText,
        Story_LevelRobberyWastedFlavourText,
        Story_LevelRobberyWastedSuspectGotAwayText,
        Story_LevelTankPlayerFinal,
        Story_LevelTankPlayerTextStage2A,
        Story_LevelTankPlayerTextStage2B,
        Story_LevelTankPlayerTextStage3A,
        Story_LevelTankPlayerTextStage3B,
        Story_LevelTankVillianTextStage3,
        Story_LevelTankVillianTextStage3A,
        Story_LevelTankVillianTextStage4,
        Story_LevelTankWastedFalseAccusationText,
        Story_LevelTankWastedSuspectGotAwayText,
        StorySpeechBubbles,
        TaserUI_Shoot,
        UI_RestartLevel,
        UI_Skip,
        UI_Wasted,
        Upgrades_Done,
        Upgrades_Title,
    });
};
