// The ads manager's systems and providers: which provider each system gets from the remote
// waterfall, and what the manager passes its providers.

#include "core/Events/AdEvents.h"
#include "core/Ziroduzi/GameSettingsAccess.h"
#include "platform/device/Log.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/HeadlessHost.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/Time.h"
#include "services/ads/AdsCheckCanShow.h"
#include "services/ads/AdsManager.h"
#include "services/ads/AdsProviderRegistry.h"
#include "services/gdpr/GDPREvents.h"
#include "tests/services/ads/ScriptedAdsProvider.h"

#include <gtest/gtest.h>

#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

namespace AdsTest {
namespace {

using ZBAds::AdsManager;
using ZBAds::AdsProviderBase;

// Runs an ads manager against settings documents and scripted providers, then checks which
// provider each ad system received, what the manager passes on to it and how interstitial requests
// are answered. The base class below builds the process state; each test class inherits it next to
// its gtest base and calls Begin and End from SetUp and TearDown. A test sets up the registry
// first, then resolves a document through Initialise, then drives the manager or raises provider
// and hub events, and finally reads the calls the provider recorded. The hubs and registries are
// process-wide, so they are reset on both sides of a test to keep one from seeing another's state.
class ManagerFixture {
protected:
    // The resets come first because the steps after them fill the same global state: settings
    // registered or a provider name added before its reset would be lost. The manager is only
    // created here, not initialised, so a test can still change the registry or the pacing inputs.
    void Begin() {
        Platform::Log::Reset();
        Engine::HeadlessHost::Reset();
        ZBCore::Ziroduzi::Reset();
        ZBAds::AdsProviderRegistry::Reset();
        ZBAds::AdsProviderBase::ResetEvents();
        ZBAds::AdsCheckCanShow::Reset();
        ZBAds::AdEvents::Reset();
        ZBAds::AdSystemBase::ResetClassState();
        ZBCore::Ziroduzi::InitialiseGameSettingsZiroduzi(&m_settings);
        // The one name that resolves unless a test adds another; other names in a waterfall, such
        // as "Unity", count as unknown.
        m_registry.Add("Mopub");
        m_object = Engine::GameObject::Create(AdsManager::OBJECT_NAME);
        m_ads = m_object->AddComponent<AdsManager>();
    }
    // Runs while the fixture's members are still alive, since the global access holds the address
    // of m_settings and must let go of it before the member is destroyed.
    void End() {
        Engine::HeadlessHost::Reset();
        ZBCore::Ziroduzi::Reset();
        ZBAds::AdsProviderRegistry::Reset();
        ZBAds::AdsProviderBase::ResetEvents();
        ZBAds::AdsCheckCanShow::Reset();
        ZBAds::AdEvents::Reset();
        Platform::Log::Reset();
    }
    // The document has to be in place before the manager starts, because the waterfall is resolved
    // during the first call. The empty interface references and the null promotion manager leave
    // only the scripted providers in play.
    void Initialise(const std::string& document) {
        m_settings.document = Document(document);
        m_ads->Initialise({}, {}, nullptr);
    }

    TestSupport::HeldSettings m_settings;
    // Keeps the providers it made in `made`, which stays empty until the manager resolves a
    // waterfall that names a registered provider.
    ScriptedRegistry m_registry;
    Engine::GameObject* m_object = nullptr;
    AdsManager* m_ads = nullptr;
};

// A remote document and, for each of the three systems, whether it should end up with a provider.
struct ResolutionCase {
    const char* name;
    const char* document;
    bool interstitial, rewarded, banner;
};

// gtest finds this overload by argument-dependent lookup and prints the case name in failure
// messages instead of the raw bytes of the struct.
void PrintTo(const ResolutionCase& c, std::ostream* os) {
    *os << c.name;
}

class ResolutionTest : public ::testing::TestWithParam<ResolutionCase>, protected ManagerFixture {
protected:
    void SetUp() override { Begin(); }
    void TearDown() override { End(); }
};

// Walks each system's list in order and expects the first registered name to win. For
// "UnknownThenMopub", "Unity" is not registered and is passed over, "Mopub" is made, the
// interstitial system holds it and the other two hold null.
TEST_P(ResolutionTest, EachSystemGetsTheFirstUsableProviderOfItsList) {
    const ResolutionCase& c = GetParam();
    Initialise(c.document);

    // With a single registered name, one object at most can be made, however many systems ask for
    // it.
    const bool any = c.interstitial || c.rewarded || c.banner;
    // Must be a fatal check: calling front() on an empty list just below would be undefined.
    ASSERT_EQ(m_registry.made.size(), any ? 1u : 0u);
    AdsProviderBase* made = any ? m_registry.made.front() : nullptr;
    EXPECT_EQ(m_ads->Interstitials()->Provider(), c.interstitial ? made : nullptr);
    EXPECT_EQ(m_ads->RewardVideos()->Provider(), c.rewarded ? made : nullptr);
    EXPECT_EQ(m_ads->Banners()->Provider(), c.banner ? made : nullptr);
    // The casts give the braced list one element type, the common base. A system without a
    // provider must still report itself initialised.
    for (const ZBAds::AdSystemBase* system :
         {static_cast<ZBAds::AdSystemBase*>(m_ads->Interstitials()),
          static_cast<ZBAds::AdSystemBase*>(m_ads->RewardVideos()),
          static_cast<ZBAds::AdSystemBase*>(m_ads->Banners())})
        EXPECT_TRUE(system->IsInitialised()) << system->SystemName();

    if (made) {
        // One object for every system that names it, made and initialised once.
        EXPECT_EQ(m_ads->Providers(), std::vector<AdsProviderBase*>{made});
        // A provider shared by two systems, as in "InterstitialAndRewardShareOne", would show 2
        // here if each system initialised it.
        EXPECT_EQ(m_registry.made.front()->initCount, 1);
        EXPECT_EQ(m_registry.made.front()->initParent, m_object);
        // The provider is told which roles it serves, so these flags must match the systems that
        // hold it and not simply everything it could offer.
        EXPECT_EQ(made->ProvidingInterstitial(), c.interstitial);
        EXPECT_EQ(made->ProvidingRewardVideo(), c.rewarded);
        EXPECT_EQ(made->ProvidingBanner(), c.banner);
    } else {
        EXPECT_TRUE(m_ads->Providers().empty());
    }

    // Resolved once: a later document naming the provider everywhere changes nothing.
    m_settings.document = Document(R"({"adPlacementProviderWaterfall": {
        "interstitial": ["Mopub"], "reward": ["Mopub"], "banner": ["Mopub"]}})");
    m_ads->Initialise({}, {}, nullptr);
    EXPECT_EQ(m_registry.made.size(), any ? 1u : 0u);
    EXPECT_EQ(m_ads->Interstitials()->Provider(), c.interstitial ? made : nullptr);
}

// "LetterCase" shows that names match exactly, "MopubTwice" that a repeated name makes one object,
// and "PlayableIsNotRead" that a list under another key gives no system a provider. The lambda at
// the end turns each name into the test's suffix, so names must be unique and hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Waterfalls, ResolutionTest,
    ::testing::Values(
        ResolutionCase{
            .name = "UnknownThenMopub",
            .document = R"({"adPlacementProviderWaterfall": {"interstitial": ["Unity", "Mopub"]}})",
            .interstitial = true,
            .rewarded = false,
            .banner = false},
        ResolutionCase{
            .name = "UnknownOnly",
            .document = R"({"adPlacementProviderWaterfall": {"interstitial": ["Unity"]}})",
            .interstitial = false,
            .rewarded = false,
            .banner = false},
        ResolutionCase{.name = "EmptyList",
                       .document = R"({"adPlacementProviderWaterfall": {"interstitial": []}})",
                       .interstitial = false,
                       .rewarded = false,
                       .banner = false},
        ResolutionCase{.name = "NoSection",
                       .document = R"({})",
                       .interstitial = false,
                       .rewarded = false,
                       .banner = false},
        ResolutionCase{.name = "LetterCase",
                       .document = R"({"adPlacementProviderWaterfall": {"reward": ["mopub"]}})",
                       .interstitial = false,
                       .rewarded = false,
                       .banner = false},
        ResolutionCase{
            .name = "MopubTwice",
            .document = R"({"adPlacementProviderWaterfall": {"reward": ["Mopub", "Mopub"]}})",
            .interstitial = false,
            .rewarded = true,
            .banner = false},
        ResolutionCase{.name = "InterstitialAndRewardShareOne",
                       .document = R"({"adPlacementProviderWaterfall": {"interstitial": ["Mopub"],
                           "reward": ["Unity", "Mopub"]}})",
                       .interstitial = true,
                       .rewarded = true,
                       .banner = false},
        ResolutionCase{.name = "PlayableIsNotRead",
                       .document = R"({"adPlacementProviderWaterfall": {"playable": ["Mopub"],
                           "banner": ["Mopub"]}})",
                       .interstitial = false,
                       .rewarded = false,
                       .banner = true}),
    [](const auto& info) { return std::string(info.param.name); });

class AdsManagerProvidersTest : public ::testing::Test, protected ManagerFixture {
protected:
    void SetUp() override { Begin(); }
    void TearDown() override {
        // gtest runs TearDown even after a failed assertion, so a test that froze time cannot
        // leave the scale at 0 for the next one.
        Engine::Time::SetTimeScale(1.0f);
        End();
    }

    // Gives one provider both the interstitial and the banner role. It returns null when none was
    // made, so callers assert on the result before using it.
    ScriptedAdsProvider* InitialiseWithBanners() {
        Initialise(R"({"adPlacementProviderWaterfall": {"interstitial": ["Mopub"],
                       "banner": ["Mopub"]}})");
        return m_registry.made.empty() ? nullptr : m_registry.made.front();
    }
};

// The retry waits run in real time, so a game paused by time scale still ticks its providers.
TEST_F(AdsManagerProvidersTest, ProvidersTickWithUnscaledTimeWhileTimeIsFrozen) {
    ScriptedAdsProvider* provider = InitialiseWithBanners();
    ASSERT_NE(provider, nullptr);
    Engine::HeadlessHost host{0.25};
    Engine::Time::SetTimeScale(0.0f);
    host.RunFrames(4);
    // A lower bound, because the exact number of ticks is not the point; the next check uses
    // whatever count was reached.
    EXPECT_GE(provider->ticks, 4);
    // Each tick must carry the full frame of 0.25 s, so 4 ticks add up to 1.0 s. Scaled time would
    // add up to 0 here.
    EXPECT_NEAR(provider->tickedSeconds, 0.25f * static_cast<float>(provider->ticks), 1e-4f);
}

TEST_F(AdsManagerProvidersTest, AProviderThrowingOnConsentSparesTheNext) {
    // Added before Initialise, since names are looked up while the waterfall is resolved. Two
    // different names give two provider objects.
    m_registry.Add("Second");
    Initialise(R"({"adPlacementProviderWaterfall": {"interstitial": ["Mopub"],
                   "reward": ["Second"]}})");
    ASSERT_EQ(m_registry.made.size(), 2u);
    // Set after initialisation, so only the consent call made by this test can throw.
    m_registry.made[0]->throwOnConsent = true;
    m_ads->SetConsent(true);
    // The first provider records the call even though it throws, which proves it was really asked
    // and not skipped.
    EXPECT_EQ(m_registry.made[0]->calls.back(), "SetConsent 1");
    EXPECT_EQ(m_registry.made[1]->calls.back(), "SetConsent 1");
}

TEST_F(AdsManagerProvidersTest, EnablingBannersTwiceAsksOnce) {
    ScriptedAdsProvider* provider = InitialiseWithBanners();
    ASSERT_NE(provider, nullptr);
    // Drops what was recorded during initialisation, so the exact comparison at the end covers
    // only the banner calls.
    provider->calls.clear();
    m_ads->EnableBannerAds(true);
    m_ads->EnableBannerAds(true);
    // Past the first wait before a banner.
    Engine::HeadlessHost host{0.25};
    // 24 frames of 0.25 s make 6 s. A second enable that started its own load would have time to
    // add another "LoadBanner" to the list.
    host.RunFrames(24);
    m_ads->EnableBannerAds(false);
    EXPECT_EQ(provider->calls, (std::vector<std::string>{"LoadBanner", "DestroyBanner"}));
}

// The consent manager's can-track event reaches every provider.
TEST_F(AdsManagerProvidersTest, TheConsentEventReachesTheProviders) {
    // The event is raised through the static hub and not through the manager's SetConsent, so this
    // covers the manager's subscription. Earlier calls are not cleared, hence the look at the last
    // entry alone.
    ScriptedAdsProvider* provider = InitialiseWithBanners();
    ASSERT_NE(provider, nullptr);
    ZBGDPR::GDPREvents::SendGDPRCanTrackEvent(false);
    EXPECT_EQ(provider->calls.back(), "SetConsent 0");
}

TEST_F(AdsManagerProvidersTest, PauseAndBannerShapeReachTheProvider) {
    ScriptedAdsProvider* provider = InitialiseWithBanners();
    ASSERT_NE(provider, nullptr);
    provider->calls.clear();
    m_ads->DoOnApplicationPause(true);
    m_ads->SetBannerSizeToRectangular();
    m_ads->SetBannerSizeToRegular();
    m_ads->SetBannerPosition(ZBAds::BannerPosition::TOP);
    // The whole list is compared, so order matters too. The numbers are the recorded enum values:
    // 3 for rectangular, 1 for regular and 1 for the top position.
    EXPECT_EQ(provider->calls,
              (std::vector<std::string>{"Pause", "SetBannerSize 3", "SetBannerSize 1",
                                        "SetBannerPosition 1"}));
}

// Without a banner provider the requests go nowhere, and one that arrives later (none can:
// providers are resolved once) would not replay them.
TEST_F(AdsManagerProvidersTest, BannerShapeWithoutAProviderIsNotRemembered) {
    // A provider does exist here, but for interstitials alone, so the test also catches banner
    // requests leaking to a provider that was not given that role.
    Initialise(R"({"adPlacementProviderWaterfall": {"interstitial": ["Mopub"]}})");
    ASSERT_EQ(m_registry.made.size(), 1u);
    ScriptedAdsProvider* provider = m_registry.made.front();
    provider->calls.clear();
    m_ads->SetBannerSizeToRectangular();
    m_ads->SetBannerPosition(ZBAds::BannerPosition::TOP);
    m_ads->EnableBannerAds(true);
    EXPECT_TRUE(provider->calls.empty());
    EXPECT_EQ(m_ads->Banners()->Provider(), nullptr);
}

// A second manager would tick the providers twice: a scene load that finds one says so.
TEST_F(AdsManagerProvidersTest, ASceneLoadFindingASecondManagerLogsIt) {
    InitialiseWithBanners();
    std::vector<std::string> errors;
    // The sink writes into the local `errors`, so the previous one goes back before the
    // assertions, where a fatal failure would leave the function early.
    const auto previous = Platform::Log::SetSink(
        [&](Platform::LogLevel level, std::string_view, std::string_view message) {
            if (level == Platform::LogLevel::Error) errors.emplace_back(message);
        });
    // Raises the engine's scene-loaded event by hand, without loading anything, to trigger the
    // manager's check.
    const auto loaded = [] {
        Engine::SceneManager::sceneLoaded().Invoke(Engine::SceneManager::GetActiveScene(),
                                                   Engine::LoadSceneMode::Single);
    };
    // With a single manager the check has to stay silent, which shows that the later error comes
    // from the second one.
    loaded();
    EXPECT_TRUE(errors.empty());
    Engine::GameObject::Create("Another")->AddComponent<AdsManager>();
    loaded();
    Platform::Log::SetSink(previous);
    // One load with two managers must give one message, not one from each manager.
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("2 ads managers"), std::string::npos) << errors[0];
}

// ---- the interstitial answer and requests

struct CanShowCase {
    const char* name;
    bool adsEnabled;
    const char* location;  // "level_complete" is allowed by pacing, "shop" is not
    // When false the registry is emptied, and the `ready` and `capped` values of the case are not
    // used.
    bool provider;
    bool ready;
    // Applies to the case's own location, as the scripted provider keeps a set of capped
    // locations.
    bool capped;
    bool expected;
};

void PrintTo(const CanShowCase& c, std::ostream* os) {
    *os << c.name;
}

// Both locations have a cooldown of 0, so `canShow` is the only setting in which they differ and
// elapsed time plays no part in the answer.
constexpr const char* LOCATIONS = R"({
    "adPlacementProviderWaterfall": {"interstitial": ["Mopub"]},
    "adSettings": {"interstitialLocationSettings": [
        {"location": "level_complete", "canShow": true, "cooldown": 0},
        {"location": "shop", "canShow": false, "cooldown": 0}]}
})";

class CanShowInterstitialTest : public ::testing::TestWithParam<CanShowCase>,
                                protected ManagerFixture {
protected:
    void SetUp() override {
        Begin();
        ZBAds::AdsCheckCanShow::Inputs inputs;
        inputs.realtimeSinceStartup = [] { return 10.0f; };
        // Has to follow Begin, which resets these checks. The fixed clock of 10 s keeps the answer
        // independent of how long the test process has been running.
        ZBAds::AdsCheckCanShow::SetInputs(std::move(inputs));
    }
    void TearDown() override { End(); }
};

TEST_P(CanShowInterstitialTest, NeedsEveryCondition) {
    const CanShowCase& c = GetParam();
    // Removes the "Mopub" that Begin added, so the waterfall still names it but finds nothing.
    // This must happen before Initialise, which resolves providers once.
    if (!c.provider) ZBAds::AdsProviderRegistry::Reset();
    Initialise(LOCATIONS);
    ASSERT_EQ(m_registry.made.size(), c.provider ? 1u : 0u);
    if (c.provider) {
        m_registry.made.front()->ready = c.ready;
        if (c.capped) m_registry.made.front()->capped.insert(c.location);
    }
    m_ads->SetAdsEnabled(c.adsEnabled);
    EXPECT_EQ(m_ads->CanShowIntersitial(c.location), c.expected);
}

// "AllMet" is the baseline, and each other case breaks one condition. In "Capped", ads are on,
// pacing allows "level_complete" and an ad is ready, yet the cap on that location alone turns the
// answer to false.
INSTANTIATE_TEST_SUITE_P(Conditions, CanShowInterstitialTest,
                         ::testing::Values(CanShowCase{.name = "AllMet",
                                                       .adsEnabled = true,
                                                       .location = "level_complete",
                                                       .provider = true,
                                                       .ready = true,
                                                       .capped = false,
                                                       .expected = true},
                                           CanShowCase{.name = "AdsDisabled",
                                                       .adsEnabled = false,
                                                       .location = "level_complete",
                                                       .provider = true,
                                                       .ready = true,
                                                       .capped = false,
                                                       .expected = false},
                                           CanShowCase{.name = "PacingRefuses",
                                                       .adsEnabled = true,
                                                       .location = "shop",
                                                       .provider = true,
                                                       .ready = true,
                                                       .capped = false,
                                                       .expected = false},
                                           CanShowCase{.name = "NoProvider",
                                                       .adsEnabled = true,
                                                       .location = "level_complete",
                                                       .provider = false,
                                                       .ready = false,
                                                       .capped = false,
                                                       .expected = false},
                                           CanShowCase{.name = "NotReady",
                                                       .adsEnabled = true,
                                                       .location = "level_complete",
                                                       .provider = true,
                                                       .ready = false,
                                                       .capped = false,
                                                       .expected = false},
                                           CanShowCase{.name = "Capped",
                                                       .adsEnabled = true,
                                                       .location = "level_complete",
                                                       .provider = true,
                                                       .ready = true,
                                                       .capped = true,
                                                       .expected = false}),
                         [](const auto& info) { return std::string(info.param.name); });

class InterstitialRequestTest : public ::testing::Test, protected ManagerFixture {
protected:
    void SetUp() override {
        Begin();
        // Installed after Begin, which resets the log, so lines from the setup are not collected.
        m_previousSink = Platform::Log::SetSink(
            [this](Platform::LogLevel level, std::string_view, std::string_view message) {
                // Keeps warnings and errors whatever their text, but informational lines only if
                // they mention interstitials. The search text lacks its first letter so that it
                // matches both "Interstitial" and "interstitial".
                if (level != Platform::LogLevel::Info ||
                    message.find("nterstitial") != std::string_view::npos)
                    m_lines.emplace_back(message);
            });
    }
    void TearDown() override {
        // Restored before End, so nothing logged during the resets is added to m_lines.
        Platform::Log::SetSink(m_previousSink);
        End();
    }

    Platform::Log::Sink m_previousSink;
    std::vector<std::string> m_lines;
};

// Refused by pacing: the caller runs inside the call, once, and the request logs where it was
// asked and how it ended.
TEST_F(InterstitialRequestTest, EachRequestEndsOnceAndSaysSo) {
    Initialise(LOCATIONS);
    int finished = 0;
    // "shop" has `canShow` set to false, so no provider event is needed to end the request: the
    // counter is already 1 when the call returns.
    m_ads->TryToShowInterstitial("shop", [&] { ++finished; });
    EXPECT_EQ(finished, 1);
    // Exactly two lines, the question and the outcome; the fatal check also guards the indexing
    // below.
    ASSERT_EQ(m_lines.size(), 2u);
    EXPECT_NE(m_lines[0].find("\"shop\": asked"), std::string::npos) << m_lines[0];
    EXPECT_NE(m_lines[1].find("\"shop\""), std::string::npos) << m_lines[1];
    EXPECT_NE(m_lines[1].find("refused by pacing"), std::string::npos) << m_lines[1];
    EXPECT_FALSE(m_ads->IsAdShowing());
}

// An exception from the caller's callback must not escape into the provider's event or leave the
// request open, since the manager has to accept the next one.
TEST_F(InterstitialRequestTest, AThrowingCallerIsLoggedAndTheNextRequestRuns) {
    Initialise(LOCATIONS);
    ASSERT_EQ(m_registry.made.size(), 1u);
    ScriptedAdsProvider* provider = m_registry.made.front();
    m_ads->TryToShowInterstitial("level_complete", [] { throw std::runtime_error("caller bug"); });
    // The test raises the provider's finished report itself, as no real ad runs to an end here.
    provider->OnInterstitialAdFinished("int-unit");
    EXPECT_FALSE(m_ads->Interstitials()->HasPendingRequest());
    int finished = 0;
    m_ads->TryToShowInterstitial("level_complete", [&] { ++finished; });
    provider->OnInterstitialAdFinished("int-unit");
    // A value of 0 would mean the earlier throw blocked this request, and 2 that the callback ran
    // twice.
    EXPECT_EQ(finished, 1);
    bool logged = false;
    for (const std::string& line : m_lines)
        logged = logged || line.find("caller bug") != std::string::npos;
    // The exception's own text must reach the log. Its position among the collected lines is left
    // open, so all of them are searched.
    EXPECT_TRUE(logged);
}

}  // namespace
}  // namespace AdsTest
