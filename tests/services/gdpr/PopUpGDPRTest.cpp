/*
 * Drives the consent popup from the packaged policy to a saved and uploaded answer. A test first
 * changes settings, device profile or m_policy, then calls Show, which opens the popup and
 * configures it from m_policy, so changes to the policy have to come before it. Presses go through
 * the buttons or their handlers, and the outcome is read from the popup's members, the save data,
 * the uploads and the recorded events. Closing and the removal of labels take frames, so those
 * checks run Frames first.
 */
#include "services/gdpr/PopUpGDPR.h"

#include "GDPRTestSupport.h"
#include "core/SaveData/Buckets/BucketGDPR.h"
#include "core/Utils/TimeUtils.h"
#include "core/Ziroduzi/CoreAccess.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using GDPRTest::Sent;
using GDPRTest::SentFor;
using ZBGDPR::PopUpGDPR;
using Bucket = ZBCore::SaveData::BucketGDPR;

class PopUpGDPRTest : public GDPRTest::GDPRFixture {
protected:
    void SetUp() override {
        GDPRFixture::SetUp();
        m_policy = PackagedData();
        ASSERT_NE(m_policy, nullptr);
    }

    // Returns once the popup is configured and 30 frames have run. The callback counts closings in
    // m_closed, which is how a test tells a closed popup from an open one. The null check is an
    // EXPECT because gtest's ASSERT macros need a function that returns void.
    PopUpGDPR& Show() {
        m_closed = 0;
        auto* popup = ZBCore::UI::PopUpBase::ShowPopup<PopUpGDPR>("Prefabs/Popups/PopUpGDPR",
                                                                  [this] { ++m_closed; });
        EXPECT_NE(popup, nullptr);
        popup->Configure(*m_policy);
        Frames(30);  // its intro
        return *popup;
    }
    // The label may already have been destroyed; a dead reference gives a marker text, so the
    // comparison fails readably and no null is followed.
    static std::string TextOf(const Engine::Ref<Engine::UI::Text>& text) {
        return text.Get() ? text->text() : std::string("<gone>");
    }
    static bool Shown(const Engine::GameObject* object) {
        return object && object->activeInHierarchy();
    }
    std::string Localised(const std::string& key) const { return m_text->Get(key); }

    int m_closed = 0;
};

TEST_F(PopUpGDPRTest, ThePackagedAssetHasThreeLinksTheSecondWithoutALink) {
    ASSERT_EQ(m_policy->bodyLinks.size(), 3u);
    EXPECT_FALSE(m_policy->bodyLinks[0].linkKey.empty());
    EXPECT_TRUE(m_policy->bodyLinks[1].linkKey.empty());
    EXPECT_FALSE(m_policy->bodyLinks[2].linkKey.empty());
    EXPECT_FALSE(m_policy->version.empty());
    // Every key it names is in the English table.
    for (const std::string& key : {m_policy->titleKey, m_policy->revokeConsentAndroidKey,
                                   m_policy->revokeConsentIosKey, m_policy->bodyLinks[0].bodyKey,
                                   m_policy->bodyLinks[0].linkKey, m_policy->bodyLinks[1].bodyKey,
                                   m_policy->bodyLinks[2].bodyKey, m_policy->bodyLinks[2].linkKey})
        EXPECT_NE(m_text->Get(key), ZBLocalisation::TextManager::KEY_NOT_FOUND) << key;
}

// Three entries with one link missing give 3 bodies + 2 links = 5 labels. Entry 0 fills the two
// labels the popup already has; the other three are copies.
TEST_F(PopUpGDPRTest, ThreeLinksTheSecondWithoutLinkKeyMakeTwoBodyCopiesAndTwoLinks) {
    PopUpGDPR& popup = Show();
    EXPECT_EQ(TextOf(popup.m_title), Localised("GDPR.Title"));
    EXPECT_EQ(TextOf(popup.m_body), Localised(m_policy->bodyLinks[0].bodyKey));
    EXPECT_EQ(TextOf(popup.m_link), Localised(m_policy->bodyLinks[0].linkKey));

    // texts() leaves out the first body, which is m_body, so it lists four of the five labels.
    // Entry 1 adds just its body: a missing link leaves no blank label behind.
    std::vector<std::string> texts;
    for (const auto& t : popup.texts())
        texts.push_back(TextOf(t));
    // The first link is the template's own, listed too; the rest are copies in the group.
    EXPECT_EQ(texts, (std::vector<std::string>{Localised(m_policy->bodyLinks[0].linkKey),
                                               Localised(m_policy->bodyLinks[1].bodyKey),
                                               Localised(m_policy->bodyLinks[2].bodyKey),
                                               Localised(m_policy->bodyLinks[2].linkKey)}));
    // In the group, in order: body, link, the second body, the third body and its link.
    std::vector<std::string> group;
    // texts() says nothing about the hierarchy, so the group's children are read separately. A
    // copy put at the wrong sibling position would pass the check above and fail here.
    Engine::Transform& groupTransform = popup.m_textGroup->transform();
    for (int i = 0; i < groupTransform.childCount(); ++i)
        group.push_back(
            groupTransform.GetChild(i)->gameObject().GetComponent<Engine::UI::Text>()->text());
    EXPECT_EQ(group, (std::vector<std::string>{Localised(m_policy->bodyLinks[0].bodyKey),
                                               Localised(m_policy->bodyLinks[0].linkKey),
                                               Localised(m_policy->bodyLinks[1].bodyKey),
                                               Localised(m_policy->bodyLinks[2].bodyKey),
                                               Localised(m_policy->bodyLinks[2].linkKey)}));
}

struct AllowCase {
    bool allowNoConsent;
};

// gtest finds this by argument-dependent lookup, so it must stay in the namespace of AllowCase;
// without it a failure would print the raw bytes of the case.
void PrintTo(const AllowCase& c, std::ostream* os) {
    *os << (c.allowNoConsent ? "allowed" : "not allowed");
}

class PopUpGDPRAllowTest : public PopUpGDPRTest, public ::testing::WithParamInterface<AllowCase> {};

TEST_P(PopUpGDPRAllowTest, RefusingAndTheFooterShowOnlyWhenAllowed) {
    settings.document->gdpr->allowNoConsent = GetParam().allowNoConsent;
    PopUpGDPR& popup = Show();
    EXPECT_EQ(Shown(popup.m_noThanks.Get()), GetParam().allowNoConsent);
    // m_footer refers to a component, not to an object, so its object is looked up first; a footer
    // that is gone becomes null, which Shown counts as hidden.
    EXPECT_EQ(Shown(popup.m_footer.Get() ? &popup.m_footer->gameObject() : nullptr),
              GetParam().allowNoConsent);
    const std::string flag = GetParam().allowNoConsent ? "true" : "false";
    EXPECT_EQ(analytics.Events("gdpr_popup_shown"),
              std::vector<std::string>{"gdpr_popup_shown no_consent_allowed=" + flag});
}

INSTANTIATE_TEST_SUITE_P(Settings, PopUpGDPRAllowTest,
                         ::testing::Values(AllowCase{false}, AllowCase{true}));

TEST_F(PopUpGDPRTest, TheTickEnablesAcceptAndWhitensItsLabelAndASecondUndoesBoth) {
    PopUpGDPR& popup = Show();
    const Engine::Color start = popup.m_textOk->color();
    // Were the label white from the start, the whitening below would prove nothing.
    ASSERT_NE(start, Engine::Color::white());
    EXPECT_FALSE(popup.m_ok->interactable());
    EXPECT_FALSE(Shown(popup.m_tick.Get()));

    popup.OnTickPressed();
    EXPECT_TRUE(Shown(popup.m_tick.Get()));
    EXPECT_TRUE(popup.m_ok->interactable());
    EXPECT_EQ(popup.m_textOk->color(), Engine::Color::white());

    popup.OnTickPressed();
    EXPECT_FALSE(Shown(popup.m_tick.Get()));
    EXPECT_FALSE(popup.m_ok->interactable());
    EXPECT_EQ(popup.m_textOk->color(), start);
}

TEST_F(PopUpGDPRTest, ALinkPressIsReportedThenOpened) {
    settings.document->gdpr->allowNoConsent = true;
    PopUpGDPR& popup = Show();
    // Notes how many addresses had been opened when each event was recorded. The press below must
    // give {0}, the event coming while nothing was open yet; the reverse order would give {1}.
    std::vector<std::size_t> openedAtEvent;
    analytics.onNote = [&](const std::string& line) {
        if (line.rfind("event ", 0) == 0)
            openedAtEvent.push_back(Platform::UrlOpener::Opened().size());
    };
    ASSERT_EQ(popup.texts().size(), 4u);
    // The third entry's link, a copy: its button carries its own address.
    popup.texts()[3]->gameObject().GetComponent<Engine::UI::Button>()->Press();
    EXPECT_EQ(analytics.Events("gdpr_link_pressed"),
              std::vector<std::string>{"gdpr_link_pressed version=" + m_policy->version +
                                       ",no_consent_allowed=true"});
    EXPECT_EQ(openedAtEvent, std::vector<std::size_t>{0});
    EXPECT_EQ(Platform::UrlOpener::Opened(), std::vector<std::string>{m_policy->bodyLinks[2].link});
    // The template's own link opens the first address, once.
    popup.m_link->gameObject().GetComponent<Engine::UI::Button>()->Press();
    EXPECT_EQ(Platform::UrlOpener::Opened().back(), m_policy->bodyLinks[0].link);
    EXPECT_EQ(Platform::UrlOpener::Opened().size(), 2u);
}

struct AcceptCase {
    const char* platform;
    const char* revokeKeyField;  // "ios" or "android"
};

void PrintTo(const AcceptCase& c, std::ostream* os) {
    *os << c.platform;
}

class PopUpGDPRAcceptTest : public PopUpGDPRTest,
                            public ::testing::WithParamInterface<AcceptCase> {};

TEST_P(PopUpGDPRAcceptTest, AcceptingStoresUploadsOnceShowsTheRevokeTextAndStaysOpen) {
    Platform::Device::EditProfile(
        [&](Platform::DeviceProfile& p) { p.platform = GetParam().platform; });
    settings.document->gdpr->allowNoConsent = true;
    PopUpGDPR& popup = Show();
    popup.OnTickPressed();
    // The exact time of the press is not known, so the saved time is only required to fall between
    // a reading taken before it and one taken after.
    const std::int64_t before = ZBCore::Utils::TimeUtils::GetEpochTimeMills();
    popup.m_ok->Press();
    const std::int64_t after = ZBCore::Utils::TimeUtils::GetEpochTimeMills();

    auto* core = ZBCore::Ziroduzi::Core();
    // The default of -1 keeps "no answer" apart from a refusal, stored as 0, and an acceptance,
    // stored as 1.
    EXPECT_EQ(core->GetInt(Bucket::AGREED, -1, m_policy->version), 1);
    const std::int64_t time = core->GetLong(Bucket::TIME_AGREED, 0, m_policy->version);
    EXPECT_GE(time, before);
    EXPECT_LE(time, after);
    EXPECT_EQ(SentFor(server, m_policy->version),
              (std::vector<Sent>{{m_policy->version, "consented", time}}));

    const std::string revokeKey = std::string(GetParam().revokeKeyField) == "ios"
                                      ? m_policy->revokeConsentIosKey
                                      : m_policy->revokeConsentAndroidKey;
    EXPECT_EQ(TextOf(popup.m_body), Localised(revokeKey));
    // The list is empty at once, but the label objects are given a frame to go before the
    // references and the child count are checked.
    EXPECT_TRUE(popup.texts().empty());
    Frames(1);
    EXPECT_FALSE(popup.m_link.Get()) << "every link went";
    EXPECT_EQ(popup.m_textGroup->transform().childCount(), 1);
    EXPECT_TRUE(Shown(popup.m_revokeGroup.Get()));
    EXPECT_FALSE(Shown(popup.m_acceptGroup.Get()));
    EXPECT_FALSE(Shown(popup.m_noThanks.Get()));
    EXPECT_FALSE(Shown(&popup.m_footer->gameObject()));
    EXPECT_FALSE(Shown(&popup.m_selectAcceptCheck->gameObject()));
    EXPECT_EQ(analytics.Events("gdpr_I_agree_ok_pressed"),
              std::vector<std::string>{"gdpr_I_agree_ok_pressed no_consent_allowed=true"});

    // Still open; the first answer wins over a later press of either control.
    Frames(60);
    // The refusing test finds its popup closed after the same 60 frames, so this wait is long
    // enough to show that accepting does not close it.
    EXPECT_EQ(m_closed, 0);
    EXPECT_EQ(ZBCore::UI::PopUpBase::NumPopupsActive(), 1);
    popup.OnAgreePressed(false);
    popup.OnAgreePressed(true);
    EXPECT_EQ(core->GetInt(Bucket::AGREED, -1, m_policy->version), 1);
    EXPECT_EQ(SentFor(server, m_policy->version).size(), 1u);
    EXPECT_TRUE(analytics.Events("gdpr_no_thanks_pressed").empty());

    // This press only closes the popup; the close type still names the answer given earlier.
    popup.OnClosedPopUpPressed();
    Frames(60);
    EXPECT_EQ(m_closed, 1);
    EXPECT_EQ(analytics.CloseTypes(), std::vector<std::string>{"Agree"});
}

INSTANTIATE_TEST_SUITE_P(Platforms, PopUpGDPRAcceptTest,
                         ::testing::Values(AcceptCase{"Android", "android"},
                                           AcceptCase{"iPhone", "ios"}));

TEST_F(PopUpGDPRTest, RefusingStoresUploadsAndCloses) {
    settings.document->gdpr->allowNoConsent = true;
    PopUpGDPR& popup = Show();
    // Refused through the button, then again through the handler: the second refusal must not add
    // an upload.
    popup.m_noThanks->GetComponent<Engine::UI::Button>()->Press();
    popup.OnAgreePressed(false);
    auto* core = ZBCore::Ziroduzi::Core();
    EXPECT_EQ(core->GetInt(Bucket::AGREED, -1, m_policy->version), 0);
    EXPECT_EQ(SentFor(server, m_policy->version).size(), 1u);
    EXPECT_EQ(SentFor(server, m_policy->version).at(0).status, "refused");
    EXPECT_EQ(analytics.Events("gdpr_no_thanks_pressed"),
              std::vector<std::string>{"gdpr_no_thanks_pressed"});
    Frames(60);
    EXPECT_EQ(m_closed, 1);
    EXPECT_EQ(analytics.CloseTypes(), std::vector<std::string>{"No Thanks"});
}

TEST_F(PopUpGDPRTest, AcceptDoesNothingUntilTheTickIsSet) {
    PopUpGDPR& popup = Show();
    popup.m_ok->Press();
    EXPECT_EQ(ZBCore::Ziroduzi::Core()->GetInt(Bucket::AGREED, -1, m_policy->version), -1);
    EXPECT_TRUE(SentFor(server, m_policy->version).empty());
}

TEST_F(PopUpGDPRTest, BodyLinksWithBothKeysEmptyMakeNothing) {
    // Changes a copy and points m_policy at it, because Show configures the popup from m_policy.
    auto data = std::make_shared<ZBGDPR::GDPRData>(*m_policy);
    // Entry 0 has a body and no link. Entry 1 has an address but neither key, so it gives no label
    // even though there is a page to open.
    data->bodyLinks = {{"GDPR.Body", "", ""}, {"", "", "https://example.com/x"}};
    m_policy = data;
    PopUpGDPR& popup = Show();
    EXPECT_TRUE(popup.texts().empty());
    EXPECT_FALSE(Shown(&popup.m_link->gameObject()));
    // The two children are the group's own body and link labels: the unused link is hidden, not
    // destroyed.
    EXPECT_EQ(popup.m_textGroup->transform().childCount(), 2);
}

}  // namespace
