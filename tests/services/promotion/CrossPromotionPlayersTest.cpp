// The location promotion's players and hosts over the scripted video player: an ambient
// location's rotation, the still image in place of a late video, mute, the pop-up's close
// delay and its going, taps, and a banner that cannot start.

#include "CrossPromotionTestSupport.h"

#include "PackagedPaths.h"
#include "core/CoreHttpSupport.h"
#include "core/Events/AdEvents.h"
#include "core/Services/IAnalytics.h"
#include "core/Utils/Encryption.h"
#include "core/Ziroduzi/AnalyticsAccess.h"
#include "platform/audio/AudioSource.h"
#include "platform/device/AtomicFile.h"
#include "platform/device/Log.h"
#include "platform/device/Paths.h"
#include "platform/device/Resources.h"
#include "platform/device/UrlOpener.h"
#include "platform/engine/Application.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Templates.h"
#include "platform/engine/Time.h"
#include "platform/ui/RawImage.h"
#include "platform/ui/Text.h"
#include "platform/ui/UITypes.h"
#include "platform/video/ScriptedVideoPlayer.h"
#include "platform/video/VideoPlayer.h"
#include "services/promotion/CrossPromotion.h"
#include "services/promotion/CrossPromotionAmbient.h"
#include "services/promotion/CrossPromotionBanner.h"
#include "services/promotion/CrossPromotionHosts.h"
#include "services/promotion/CrossPromotionInterstitialPopup.h"
#include "settings/GameSettings.h"
#include "settings/SettingsSections.h"
#include "support/RecordingAnalytics.h"
#include "support/TempDir.h"
#include "tests/platform/video/VideoTestSupport.h"

#include <gmock/gmock.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <ostream>

namespace PromotionTest {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;
using ZBCrossPromotion::UI::CrossPromotion;
using ZBCrossPromotion::UI::CrossPromotionAmbient;
using ZBCrossPromotion::UI::CrossPromotionBanner;
using ZBCrossPromotion::UI::CrossPromotionInterstitialPopup;

// Holds the clip and the still picture the fixture uses by default, city_racer.mp4 and
// city_racer.png. Both are read with value_or(""), so a wrong content directory shows up as empty
// bytes and failing expectations, not as a read error here.
const fs::path FILES = fs::path(POLICE_BACKEND_CONTENT_DIR) / "files";
constexpr const char* AMBIENT_TEMPLATE = "Prefabs/Widgets/CrossPromotionAmbient";
constexpr const char* BANNER_TEMPLATE = "Prefabs/Widgets/CrossPromotionBanner";
constexpr const char* POPUP_TEMPLATE = "Prefabs/Popups/CrossPromotionInterstitialPopup";

// Named events as "name key=value ...", in order.
// One ad of the location under test; `video` names a clip ("" for none).
struct AdSpec {
    std::string name;
    std::string video;
    // Counts replays after the first play: 0 plays the clip once, 1 plays it twice, as the
    // rotation test's "A", "A" shows. The tests that need a clip still running some frames later
    // pass -1.
    int loop = 0;
    // "empty" makes the slot a pause: nothing is shown for the ad's timer, then the rotation moves
    // on.
    std::string status = "active";
    // Milliseconds. It is how long a pause slot stays hidden, and how long a still image stands in
    // for a video; 0 leaves the latter to the settings.
    std::int64_t timer = 3000;
    // Relative to the loopback host that SetUp starts. An empty string means the ad has no still
    // image.
    std::string image = "promo/still.png";
    std::string action = "https://example.com/game";
};

// The one place where a clip's name becomes an address. PreCache, AnswerOf and ClipOf all go
// through it, so the address in the answer, the cached list and the hashed file name agree. An
// empty name stays empty, which is how a pause slot goes without a video.
std::string VideoUrl(const std::string& video) {
    return video.empty() ? "" : "https://videos.example/" + video + ".mp4";
}

// Players built from the packaged templates, over the scripted video player, with their still
// images served from a host on the loopback ("/promo/still.png"; anything else is a 404) and
// their videos already in the cache.
class CrossPromotionPlayersTest : public PromotionFixture {
protected:
    // The base comes first because resourceBase, realtimeMs and gameSettings are inherited and get
    // this class's values afterwards. The resource root and the component types must be in place
    // before Make builds a template, since a template names its components by type.
    void SetUp() override {
        PromotionFixture::SetUp();
        Platform::Resources::SetRoot(POLICE_DEFAULT_RESOURCES_DIR);
        Engine::UI::RegisterUITypes();
        Engine::ComponentRegistry::AddStaticRegistration(
            &ZBCrossPromotion::UI::CrossPromotionHosts::RegisterTypes);
        // The backend is static state, chosen before a player exists. The GIF test switches to the
        // real decoders later, and TearDown resets the choice for the next test.
        Platform::VideoPlayer::SetBackend(Platform::VideoPlayer::Backend::Scripted);
        Platform::ScriptedVideoPlayer::Reset();
        Platform::UrlOpener::Reset();
        auto server = std::make_unique<httplib::Server>();
        const std::string png = Platform::AtomicFile::Read(FILES / "city_racer.png").value_or("");
        // The picture is captured by value because the handler runs on the server's side long
        // after this function has returned.
        server->Get("/promo/still.png", [png](const httplib::Request&, httplib::Response& res) {
            res.set_content(png, "image/png");
        });
        m_server = std::make_unique<TestSupport::LoopbackServer>(std::move(server));
        resourceBase = m_server->Url("/");
        realtimeMs = 100'000;
        // Fresh settings for each test, so a backup time changed by LateVideoTest does not reach
        // the next one.
        gameSettings = std::make_shared<ZBGameSettings::GameSettings>();
        gameSettings->crossPromotionSettings =
            std::make_unique<ZBGameSettings::CrossPromotionSettings>();
    }
    // Takes things down in the reverse of their dependence: objects first, while the process they
    // use is still up, then the process, then the HTTP client, and then the server it talked to.
    // The static players and opener are reset before the base goes.
    void TearDown() override {
        // The time scale is static, and CloseDelayTest leaves it at 0.
        Engine::Time::SetTimeScale(1.0f);
        // A reference turns false once its object is gone, so pop-ups and banners that removed
        // themselves during the test are skipped here.
        for (const auto& object : m_made)
            if (object) Engine::GameObject::Destroy(object.Get());
        // Destruction takes effect in a step, so one is run before the process shuts down.
        host.Step();
        ShutDown();
        Platform::HttpClient::Reset();
        m_server->Stop();
        Platform::VideoPlayer::Reset();
        Platform::ScriptedVideoPlayer::Reset();
        Platform::UrlOpener::Reset();
        PromotionFixture::TearDown();
    }

    // Must give the same path as the video cache itself: a fixed prefix, the MD5 of the full
    // address and ".mp4". If the two differ, the clips PreCache writes are not found and the tests
    // no longer start from a filled cache.
    static fs::path FileOf(const std::string& url) {
        return fs::path(Platform::Paths::PersistentDataPath()) /
               ("crossPromoCachedVideo" + ZBCore::Utils::Encryption::CalculateMD5Hash(url) +
                ".mp4");
    }
    // The clips in the cache before the process starts, stamped now; each holds `bytes`, by
    // default the test clip.
    void PreCache(const std::vector<std::string>& videos, std::string bytes = {}) {
        // Call this once per test and before Start. The list is built from scratch and written
        // whole, so a second call would drop the first call's clips from it while their files
        // stayed on disk.
        nlohmann::json list = nlohmann::json::array();
        // Empty means the default clip, so a zero-length video cannot be asked for this way.
        if (bytes.empty())
            bytes = Platform::AtomicFile::Read(FILES / "city_racer.mp4").value_or("");
        for (const std::string& video : videos) {
            const std::string url = VideoUrl(video);
            ASSERT_TRUE(Platform::AtomicFile::Write(FileOf(url), bytes));
            // The format is "mp4" whatever the bytes are; the GIF test relies on this to put a GIF
            // under an mp4 entry.
            list.push_back({{"URL", url}, {"timeStamp", epoch}, {"format", "mp4"}});
        }
        ASSERT_TRUE(Platform::AtomicFile::Write(
            fs::path(Platform::Paths::PersistentDataPath()) / "crossPromoCachedList", list.dump()));
    }
    // Builds the backend's answer for one location: the ads as hits, their sequence, and the
    // location itself as a helper object that the ads point to by location_id. Passing {} for
    // custom sends a JSON null, while leaving it out sends an empty object.
    static std::string AnswerOf(const std::string& location, const std::vector<AdSpec>& ads,
                                nlohmann::json custom = nlohmann::json::object(), bool mute = false,
                                bool showAds = true) {
        nlohmann::json hits = nlohmann::json::object();
        nlohmann::json order = nlohmann::json::array();
        const std::string locationId = "loc_" + location;
        for (std::size_t i = 0; i < ads.size(); ++i) {
            const AdSpec& ad = ads[i];
            // Ids follow the position in the list: ad_0, ad_1 and so on. A JSON object sorts its
            // keys as text, with ad_10 before ad_2, so the sequence travels separately in ad_index
            // and in the order array.
            const std::string id = "ad_" + std::to_string(i);
            hits[id] = {{"object_type", "cross_promotion_ad"},
                        {"object_id", id},
                        {"location_id", locationId},
                        {"name", ad.name},
                        {"ad_index", i},
                        {"video_url", VideoUrl(ad.video)},
                        {"loop_count", ad.loop},
                        {"status", ad.status},
                        {"actioned_url", ad.action},
                        {"backup_image_url", ad.image},
                        {"timer_ms", ad.timer}};
            order.push_back(id);
        }
        nlohmann::json helpers = {{locationId,
                                   {{"object_type", "cross_promotion_location"},
                                    {"object_id", locationId},
                                    {"name", location},
                                    {"mute", mute},
                                    {"show_ads", showAds},
                                    {"daily_reset", false},
                                    {"custom_settings", custom}}}};
        return nlohmann::json{{"hits", hits}, {"order", order}, {"helper_objects", helpers}}.dump();
    }
    // A process on `answer`, with the named events recorded.
    CrossPromotionLocation& Start(const std::string& location, const std::string& answer) {
        // Boot comes first because it brings up the manager that Location searches. The recorder
        // is attached afterwards, and the same object serves as both analytics arguments, so a
        // test reads its events from one journal.
        Boot(answer);
        ZBCore::Ziroduzi::InitialiseAnalyticsZiroduzi(&analytics, &analytics);
        // Seconds a video may take to prepare before the still image takes over. LateVideoTest
        // expects the image at about 2.0 s, so changing this value means changing that test.
        CrossPromotionManager::SetMaxWaitTime(2);
        CrossPromotionLocation* found = Location(location);
        EXPECT_NE(found, nullptr);
        return *found;
    }
    // Builds a packaged template and remembers it, so that TearDown destroys whatever the test
    // leaves behind. It uses EXPECT because gtest's ASSERT macros cannot be used in a function
    // that returns a value.
    Engine::GameObject* Make(const char* path) {
        Engine::GameObject* made = Engine::Templates::Instantiate(path);
        EXPECT_NE(made, nullptr) << path;
        m_made.push_back(made);
        return made;
    }
    Engine::GameObject* Part(CrossPromotion& player, const std::string& path) {
        auto* t = player.transform().Find(path);
        return t ? &t->gameObject() : nullptr;
    }
    // Judges by the visual container's own active flag. A player without a container counts as
    // hidden.
    static bool Visible(CrossPromotion& player) {
        return player.m_visualContainer && player.m_visualContainer->activeSelf();
    }
    // Turns a cached file's path back into its clip letter by hashing the known clips again and
    // comparing file names, so the directory does not matter. An unknown path comes back with "? "
    // in front, which makes a failed trace readable. A new clip letter has to be added to the
    // list.
    static std::string ClipOf(const std::string& path) {
        for (const char* clip : {"A", "B", "C"}) {
            if (fs::path(path).filename() == FileOf(VideoUrl(clip)).filename()) return clip;
        }
        return "? " + path;
    }
    // One step is a sixtieth of a second to these tests, which divide frame counts by 60 to get
    // seconds.
    void Frames(int n) {
        for (int i = 0; i < n; ++i)
            host.Step();
    }

    TestSupport::RecordingAnalytics analytics;
    std::vector<Engine::Ref<Engine::GameObject>> m_made;

private:
    std::unique_ptr<TestSupport::LoopbackServer> m_server;
};

// ---- the ambient rotation

TEST_F(CrossPromotionPlayersTest, AmbientPlaysTheRotationAndLooksAheadOnEachFirstPlay) {
    PreCache({"A", "B"});
    // Three slots: A with one replay, a 3 s pause without video or image, and B once. loopList
    // makes the rotation wrap, so the fifth entry of the trace is A again.
    CrossPromotionLocation& location = Start(
        "Ambient",
        AnswerOf("Ambient", {{"a", "A", 1}, {"pause", "", 0, "empty", 3000, ""}, {"b", "B", 0}},
                 {{"loopList", true}}));
    auto* ambient = Make(AMBIENT_TEMPLATE)->GetComponent<CrossPromotionAmbient>();
    ambient->Init(&location, "demo_loc", {});

    // What plays, in order: each clip prepared, and each stretch of over half a second with
    // the promotion hidden; with the frame each began.
    std::vector<std::string> trace;
    // Parallel to trace: startedAt[i] is the frame at which trace[i] began. The stamps at the end
    // are checked through these indices, so both vectors must be pushed together.
    std::vector<int> startedAt;
    // Skips calls already in the player's record, so the trace holds what the steps below cause.
    std::size_t seen = Platform::ScriptedVideoPlayer::calls().size();
    int hiddenSince = -1;
    const std::int64_t start = epoch;
    // Stops at five entries or after 600 frames, which is ten seconds, so a stuck rotation fails
    // the comparison below rather than hanging.
    for (int frame = 0; frame < 600 && trace.size() < 5; ++frame) {
        // The clock moves by one per frame, so a cache stamp minus start is the number of the
        // frame that wrote it.
        epoch = start + frame;
        host.Step();
        CrossPromotion* player = ambient->player();
        ASSERT_NE(player, nullptr);
        const bool visible = Visible(*player);
        if (!visible && hiddenSince < 0) hiddenSince = frame;
        const auto& calls = Platform::ScriptedVideoPlayer::calls();
        // There may be no new call in a frame, or several, so the loop catches up with the record
        // from where it last stopped.
        for (; seen < calls.size(); ++seen) {
            if (!calls[seen].starts_with("Prepare ")) continue;
            // Changing clips can hide the promotion briefly; gaps of up to 30 frames are dropped.
            // The pause lasts about 180 frames, and 180 / 60.0 rounds to "hidden 3 s". It is dated
            // from hiddenSince, when it began, not from the frame where it was noticed.
            if (hiddenSince >= 0 && frame - hiddenSince > 30) {
                trace.push_back("hidden " +
                                std::to_string(std::lround((frame - hiddenSince) / 60.0)) + " s");
                startedAt.push_back(hiddenSince);
            }
            hiddenSince = -1;
            // The 8 is the length of "Prepare ", which leaves the path.
            trace.push_back(ClipOf(calls[seen].substr(8)));
            startedAt.push_back(frame);
        }
        // Comes after the calls are read: a clip prepared in the same frame that the promotion
        // reappears must still see how long it was hidden.
        if (visible) hiddenSince = -1;
    }
    ASSERT_THAT(trace, ElementsAre("A", "A", "hidden 3 s", "B", "A"));

    // The pause slot looked ahead to B, B to A (wrapping); A's replay did not look again.
    std::map<std::string, std::int64_t> stamps;
    for (const auto& record : manager->Cache().knownUrls())
        stamps[record.URL] = record.timeStamp;
    // startedAt[2] is the start of the pause and startedAt[3] the start of B. Had A's replay or
    // its later play refreshed a stamp, the frame found here would be a different one.
    EXPECT_EQ(stamps[VideoUrl("B")], start + startedAt[2]);
    EXPECT_EQ(stamps[VideoUrl("A")], start + startedAt[3]);
    EXPECT_EQ(location.Index(), 0);  // A has a loop to go: the rotation stays on it
}

// ---- the display's hosts

// The packaged templates, the ambient one chosen by the test.
struct PackagedTemplates final : CrossPromotionDisplay::IDelegate {
    // The three locations stay unset because these tests ask the display for an ambient directly;
    // what matters here is which templates it is given.
    std::optional<std::string> GetCrossPromotionInterstitialLocation() const override {
        return std::nullopt;
    }
    std::optional<std::string> GetCrossPromotionBootInterstitialLocation() const override {
        return std::nullopt;
    }
    std::optional<std::string> GetCrossPromotionBannerLocation() const override {
        return std::nullopt;
    }
    Engine::TemplateRef GetPrefabCrossPromotionAmbient() const override { return {ambient}; }
    Engine::TemplateRef GetPrefabCrossPromotionBanner() const override { return {BANNER_TEMPLATE}; }
    Engine::TemplateRef GetPrefabCrossPromotionInterstitial() const override {
        return {POPUP_TEMPLATE};
    }
    std::string ambient;
};

struct AmbientHostCase {
    const char* name;
    const char* ambientTemplate;
    bool shown;
};
// gtest finds PrintTo by the parameter's namespace and prints the case's name in failures instead
// of the struct's raw bytes. The same holds for the other case types below.
void PrintTo(const AmbientHostCase& c, std::ostream* os) {
    *os << c.name;
}

class AmbientHostTest : public CrossPromotionPlayersTest,
                        public ::testing::WithParamInterface<AmbientHostCase> {};

TEST_P(AmbientHostTest, BuildsTheTemplateUnderTheContainerAndPlaysTheLocation) {
    const AmbientHostCase& c = GetParam();
    PreCache({"A"});
    CrossPromotionLocation& location = Start("Ambient", AnswerOf("Ambient", {{"a", "A", -1}}));
    // Declared before the display, which is given a pointer to it, so that it is destroyed after
    // the display.
    PackagedTemplates templates;
    templates.ambient = c.ambientTemplate;
    CrossPromotionDisplay shown;
    shown.Initialise(&templates, manager.get());
    shown.SetHosts(ZBCrossPromotion::UI::CrossPromotionHosts::Make());
    Engine::GameObject* container = Engine::GameObject::Create("Container");
    // The container is created directly and not by Make, so it has to be registered for TearDown
    // by hand.
    m_made.push_back(container);

    EXPECT_EQ(shown.TryShowCrossPromotionAmbient(&container->transform()), c.shown);
    // Gives a rejected template time to be removed, and an accepted one time to create its video
    // player.
    Frames(5);
    auto* ambient = container->GetComponentInChildren<CrossPromotionAmbient>(true);
    if (!c.shown) {
        // A template without the ambient is removed again.
        EXPECT_EQ(ambient, nullptr);
        // Looks at the container's children as well as the component, so a template left behind
        // without the ambient would still be caught.
        EXPECT_EQ(container->transform().childCount(), 0);
        return;
    }
    ASSERT_NE(ambient, nullptr);
    EXPECT_EQ(ambient->analyticsLocation(), "demo_loc");
    ASSERT_NE(ambient->player(), nullptr);
    EXPECT_EQ(ambient->player()->location(), &location);
    EXPECT_NE(ambient->player()->videoPlayer(), nullptr);
}

// The banner's template exists but carries no ambient component, so showing it must return false.
// The last argument turns each case's name into the test's suffix; gtest wants these unique and
// free of spaces or punctuation.
INSTANTIATE_TEST_SUITE_P(
    Cases, AmbientHostTest,
    ::testing::Values(AmbientHostCase{"AmbientTemplate", AMBIENT_TEMPLATE, true},
                      AmbientHostCase{"TemplateWithoutTheAmbient", BANNER_TEMPLATE, false}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- a video that does not prepare in time

struct LateVideoCase {
    const char* name;
    std::int64_t timer;       // the ad's
    std::int64_t backupTime;  // the settings' "imageBackupDisplayTime"
    std::string image;        // the ad's still image
    double shownSeconds;      // the still image's time on screen; < 0: no image
};
void PrintTo(const LateVideoCase& c, std::ostream* os) {
    *os << c.name;
}

class LateVideoTest : public CrossPromotionPlayersTest,
                      public ::testing::WithParamInterface<LateVideoCase> {};

TEST_P(LateVideoTest, TheStillImageStandsInForItsTimer) {
    const LateVideoCase& c = GetParam();
    PreCache({"A"});
    gameSettings->crossPromotionSettings->ambientImageBackupDisplayTime = c.backupTime;
    // Set before the player is made, so the video it opens never reports that it is ready and the
    // wait limit has to end it.
    Platform::ScriptedVideoPlayer::Script script;
    script.outcome = Platform::ScriptedVideoPlayer::Outcome::NeverPrepares;
    Platform::ScriptedVideoPlayer::SetScript(script);
    CrossPromotionLocation& location =
        Start("Ambient", AnswerOf("Ambient", {{"a", "A", 0, "active", c.timer, c.image}}));
    // Takes the player out of the ambient's template and drives it directly. The ambient is not
    // initialised, so no rotation starts a second ad behind the test.
    auto* player = Make(AMBIENT_TEMPLATE)->GetComponent<CrossPromotion>();
    player->Initialize(&location, {});
    std::vector<std::string> outcome;
    player->PlayAd([&] { outcome.push_back("played"); }, [&] { outcome.push_back("error"); },
                   false);

    // Frames since the start when the image showed and when the outcome came.
    int frame = 0;
    int shownAt = -1;
    int endedAt = -1;
    // The condition counts frames itself and so depends on being called once per step. It runs on
    // for a few frames after the outcome, so a second callback would land in the list and fail
    // ElementsAre.
    ASSERT_TRUE(CoreTest::StepUntil(host, [&] {
        ++frame;
        if (shownAt < 0 && Visible(*player)) shownAt = frame;
        if (endedAt < 0 && !outcome.empty()) endedAt = frame;
        return endedAt >= 0 && frame > endedAt + 2;
    }));
    // Without a usable still image there is nothing to stand in: the error callback comes, the
    // played one does not, and the promotion stays hidden.
    if (c.shownSeconds < 0) {
        EXPECT_THAT(outcome, ElementsAre("error"));
        EXPECT_FALSE(Visible(*player));
        return;
    }
    EXPECT_THAT(outcome, ElementsAre("played"));
    ASSERT_GE(shownAt, 0);
    // The clip had the wait limit (2 s), then the still image its time.
    EXPECT_NEAR(shownAt / 60.0, 2.0, 0.1);
    // For the ad's timer of 4000 ms, the outcome comes about 240 frames after the image showed.
    EXPECT_NEAR((endedAt - shownAt) / 60.0, c.shownSeconds, 0.05);
    // 256 is the width of the still picture, so this tells it from a frame of the video.
    EXPECT_EQ(player->image()->texture()->width(), 256);
    // The late clip must be stopped, or it could still become ready while the image is up.
    EXPECT_THAT(Platform::ScriptedVideoPlayer::calls(), ::testing::Contains("Stop"));
}

// The ad's 4000 ms wins over the settings' 1500 ms, which count when the timer is 0. A missing
// file and an empty address end the same way, although the first costs a request and the second
// has nothing to ask for.
INSTANTIATE_TEST_SUITE_P(
    Cases, LateVideoTest,
    ::testing::Values(LateVideoCase{"TheAdsTimer", 4000, 1500, "promo/still.png", 4.0},
                      LateVideoCase{"NoTimerTakesTheSettingsTime", 0, 1500, "promo/still.png", 1.5},
                      LateVideoCase{"NoImageIsAnError", 4000, 1500, "promo/gone.png", -1.0},
                      LateVideoCase{"NoImageAddressIsAnError", 4000, 1500, "", -1.0}),
    [](const auto& info) { return std::string(info.param.name); });

// A GIF that would decode past what one creative may take is refused, with a line that says
// so, before its frames are kept; the ad's still image stands in, as for any clip refused.
TEST_F(CrossPromotionPlayersTest, AGifOverTheCreativeBudgetShowsTheStillImage) {
    const auto dot = VideoTest::Fill(0, 0, 1, 1, 1);
    // At four bytes a pixel, a 2048 x 2048 frame takes 16 MiB. Two frames come to exactly 32 MiB
    // and still fit; the third makes 48 MiB. Eight frames are enough for a decoder that checked
    // too late to be noticed.
    const auto gif = VideoTest::MakeGif(2048, 2048, std::vector<VideoTest::GifFrame>(8, dot));
    PreCache({"A"}, std::string(gif.begin(), gif.end()));
    // Has to follow SetUp, which chose the scripted player, and come before the player is built. A
    // scripted player would not decode the GIF.
    Platform::VideoPlayer::SetBackend(Platform::VideoPlayer::Backend::Decoders);
    CrossPromotionLocation& location =
        Start("Ambient", AnswerOf("Ambient", {{"a", "A", 0, "active", 1000}}));
    auto* player = Make(AMBIENT_TEMPLATE)->GetComponent<CrossPromotion>();
    player->Initialize(&location, {});
    // Starts capturing before PlayAd, so the refusal is caught however early the clip is opened.
    const Platform::LogCapture log;
    std::vector<std::string> outcome;
    player->PlayAd([&] { outcome.push_back("played"); }, [&] { outcome.push_back("error"); },
                   false);
    bool stillShown = false;
    ASSERT_TRUE(CoreTest::StepUntil(host, [&] {
        // Remembers that the image was seen, because it may be gone again by the time the outcome
        // arrives. The width separates the 256 wide still from the 2048 wide GIF.
        stillShown = stillShown || (Visible(*player) && player->image()->texture() &&
                                    player->image()->texture()->width() == 256);
        return !outcome.empty();
    }));
    EXPECT_THAT(outcome, ElementsAre("played"));
    EXPECT_TRUE(stillShown);
    // Refused at the third frame, before its pixels were kept.
    EXPECT_TRUE(
        log.Contains("3 frames of 2048 x 2048 would decode to 48 MiB, over the 32 MiB a "
                     "creative may take"));
    // Either no player is left, or there is one that never became ready.
    EXPECT_FALSE(player->videoPlayer() && player->videoPlayer()->isPrepared());
}

// The objects switched with the promotion are named in the ambient's template: shown with the
// promotion when their "show" says so, hidden with it otherwise, and the other way round.
TEST_F(CrossPromotionPlayersTest, TheAmbientsTemplateNamesItsVisualDependencies) {
    PreCache({"A"});
    CrossPromotionLocation& location = Start("Ambient", AnswerOf("Ambient", {{"a", "A", -1}}));
    TestSupport::TempDir dir{"police-ambient-template"};
    fs::create_directories(dir.Path() / "Prefabs");
    // The temporary stream is closed at the end of the statement, so the file is complete before
    // the template is read. In the template, references start with the root's name,
    // "Ambient/Badge", while Find below takes the path from the root, "Badge".
    std::ofstream(dir.Path() / "Prefabs" / "Ambient.json") << R"({
      "name": "Ambient",
      "components": [
        {"type": "ZBCrossPromotion.UI.CrossPromotion",
         "fields": {"m_visualContainer": {"ref": "Ambient/Visual"}}},
        {"type": "ZBCrossPromotion.UI.CrossPromotionAmbient",
         "fields": {"m_visualDependencies": [
           {"show": true, "gameObject": {"ref": "Ambient/Badge"}},
           {"show": false, "gameObject": {"ref": "Ambient/Placeholder"}}]}}],
      "children": [{"name": "Visual"}, {"name": "Badge"}, {"name": "Placeholder"}]})";
    // The root points at the temporary directory just for this one template, then goes back, so
    // later lookups find the packaged resources again.
    Platform::Resources::SetRoot(dir.Path());
    Engine::GameObject* made = Make("Prefabs/Ambient");
    Platform::Resources::SetRoot(POLICE_DEFAULT_RESOURCES_DIR);
    ASSERT_NE(made, nullptr);
    auto* ambient = made->GetComponent<CrossPromotionAmbient>();
    ASSERT_EQ(ambient->m_visualDependencies.size(), 2u);
    // Given none by the display, the template's stay.
    ambient->Init(&location, "demo_loc", {});
    auto active = [made](const char* child) {
        return made->transform().Find(child)->gameObject().activeSelf();
    };
    // Checked before the first step, so that the true value found further down can be put down to
    // the player.
    EXPECT_FALSE(Engine::Application::runInBackground());
    ASSERT_TRUE(CoreTest::StepUntil(
        host, [&] { return ambient->player() && Visible(*ambient->player()); }));
    EXPECT_TRUE(Engine::Application::runInBackground()) << "a player keeps the game running";
    EXPECT_TRUE(active("Badge"));
    EXPECT_FALSE(active("Placeholder"));
    // Hide must switch both objects at once: no frame is stepped before they are checked. The
    // badge goes with the promotion and the placeholder comes back.
    ambient->player()->Hide();
    EXPECT_FALSE(active("Badge"));
    EXPECT_TRUE(active("Placeholder"));
}

// ---- sound

struct MuteCase {
    const char* name;
    bool muted;
};
void PrintTo(const MuteCase& c, std::ostream* os) {
    *os << c.name;
}

class MuteTest : public CrossPromotionPlayersTest,
                 public ::testing::WithParamInterface<MuteCase> {};

TEST_P(MuteTest, AMutedLocationHasNoSoundAndAdsMuteTheOther) {
    const MuteCase& c = GetParam();
    PreCache({"A"});
    CrossPromotionLocation& location =
        Start("Ambient", AnswerOf("Ambient", {{"a", "A", -1}}, {}, c.muted));
    auto* player = Make(AMBIENT_TEMPLATE)->GetComponent<CrossPromotion>();
    player->Initialize(&location, {});
    player->PlayAd({}, {}, true);
    Frames(5);
    ASSERT_NE(player->videoPlayer(), nullptr);
    // The track is switched off in the player itself, so a muted location does not depend on an
    // audio source being silent. It gets no source at all.
    EXPECT_EQ(player->videoPlayer()->IsAudioTrackEnabled(0), !c.muted);
    auto* source = player->gameObject().GetComponent<Engine::AudioSource>();
    if (c.muted) {
        EXPECT_EQ(source, nullptr);
        EXPECT_EQ(player->videoPlayer()->audioOutputMode(),
                  Platform::VideoPlayer::AudioOutputMode::None);
        return;
    }
    ASSERT_NE(source, nullptr);
    EXPECT_EQ(player->videoPlayer()->GetTargetAudioSource(0), source);
    // Another ad's start silences the clip and its shown event brings the sound back, both inside
    // the call, as no frame is stepped in between.
    ZBAds::AdEvents::SendAdStartedShowEvent();
    EXPECT_TRUE(source->mute());
    ZBAds::AdEvents::SendAdShownEvent("rewarded");
    EXPECT_FALSE(source->mute());
}

INSTANTIATE_TEST_SUITE_P(Cases, MuteTest,
                         ::testing::Values(MuteCase{"Muted", true}, MuteCase{"WithSound", false}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- the fade of a looping ambient clip

struct FadeCase {
    const char* name;
    float fixedStep;  // seconds
    // The third frame divided by the fade's length in steps: 3 / 25 is 0.12 at 0.02 s a step, and
    // 3 / 5 is 0.6 at 0.1 s.
    float alphaAtFrame3;
};
void PrintTo(const FadeCase& c, std::ostream* os) {
    *os << c.name;
}

class FadeTest : public CrossPromotionPlayersTest,
                 public ::testing::WithParamInterface<FadeCase> {};

// The fade lasts 0.5 s of fixed steps, whatever the frame rate: 25 steps of 0.02 s, 5 of 0.1 s.
TEST_P(FadeTest, CountsFixedStepsToTheNearerEnd) {
    const FadeCase& c = GetParam();
    // Set before the player exists, so the fade's length is worked out from this step and not from
    // the default.
    Engine::Time::SetFixedDeltaTime(c.fixedStep);
    PreCache({"A"});
    CrossPromotionLocation& location = Start("Ambient", AnswerOf("Ambient", {{"a", "A", -1}}));
    auto* player = Make(AMBIENT_TEMPLATE)->GetComponent<CrossPromotion>();
    player->Initialize(&location, {});
    player->PlayAd({}, {}, true);
    // Waits for frame 3 or later and then insists on exactly 3, since the expected alpha belongs
    // to that frame and a skipped one would give a misleading mismatch.
    ASSERT_TRUE(CoreTest::StepUntil(
        host, [&] { return player->videoPlayer() && player->videoPlayer()->frame() >= 3; }));
    ASSERT_EQ(player->videoPlayer()->frame(), 3);
    EXPECT_NEAR(player->image()->color().a, c.alphaAtFrame3, 1e-4);
    // The fixed step is static too, and this class's TearDown restores just the time scale.
    Engine::Time::SetFixedDeltaTime(Engine::Time::DEFAULT_FIXED_DELTA_TIME);
}

INSTANTIATE_TEST_SUITE_P(Cases, FadeTest,
                         ::testing::Values(FadeCase{"FiftyStepsASecond", 0.02f, 3.0f / 25.0f},
                                           FadeCase{"TenStepsASecond", 0.1f, 3.0f / 5.0f}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- the pop-up's close button

struct CloseDelayCase {
    const char* name;
    int delayMs;
    // The seconds left, rounded up: 2.5 s reads "3", then "2" and "1". The icon replaces the timer
    // at the end, so "0" is not expected.
    std::vector<std::string> counts;  // the timer's texts, in order
    double iconAfter;                 // seconds of unscaled time
};
void PrintTo(const CloseDelayCase& c, std::ostream* os) {
    *os << c.name;
}

class CloseDelayTest : public CrossPromotionPlayersTest,
                       public ::testing::WithParamInterface<CloseDelayCase> {};

TEST_P(CloseDelayTest, CountsDownInWholeSecondsOfUnscaledTime) {
    const CloseDelayCase& c = GetParam();
    PreCache({"A"});
    CrossPromotionLocation& location = Start(
        "Interstitial", AnswerOf("Interstitial", {{"a", "A"}}, {{"delayBeforeClose", c.delayMs}}));
    auto* popup = Make(POPUP_TEMPLATE)->GetComponent<CrossPromotionInterstitialPopup>();
    popup->Init(&location, "boot");
    // A stopped game does not hold the close button back.
    Engine::Time::SetTimeScale(0.0f);

    std::vector<std::string> counts;
    // With no delay the icon is already there after Init: iconAt is 0, the loop does not run and
    // counts stays empty.
    int iconAt = popup->m_closeButtonIconObject->activeSelf() ? 0 : -1;
    // 240 frames are four seconds, more than the longest delay of 2.5 s, which takes 150.
    for (int frame = 1; frame <= 240 && iconAt < 0; ++frame) {
        // The text is read before the step, so the one Init sets is not missed. Equal neighbours
        // are merged, leaving one entry for each change.
        if (popup->m_closeButtonTimerObject->activeSelf()) {
            const std::string text = popup->m_closeButtonTimerText->text();
            if (counts.empty() || counts.back() != text) counts.push_back(text);
        }
        host.Step();
        if (popup->m_closeButtonIconObject->activeSelf()) iconAt = frame;
    }
    EXPECT_THAT(counts, ElementsAreArray(c.counts));
    ASSERT_GE(iconAt, 0);
    // Allows one frame either way, plus a little for rounding, because the icon can only change on
    // a frame.
    EXPECT_NEAR(iconAt / 60.0, c.iconAfter, 1.0 / 60.0 + 1e-9);
    EXPECT_FALSE(popup->m_closeButtonTimerObject->activeSelf());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CloseDelayTest,
    ::testing::Values(CloseDelayCase{"TwoAndAHalfSeconds", 2500, {"3", "2", "1"}, 2.5},
                      CloseDelayCase{"OneSecond", 1000, {"1"}, 1.0},
                      CloseDelayCase{"NoDelayShowsTheIconAtOnce", 0, {}, 0.0}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- taps

struct TapCase {
    const char* name;
    const char* host;  // "ambient", "banner" or "popup"
    std::string action;
    // Empty when the link is refused. The tap is still reported in that case, so event is set for
    // every row.
    std::vector<std::string> opened;
    std::string event;
};
void PrintTo(const TapCase& c, std::ostream* os) {
    *os << c.name;
}

class TapTest : public CrossPromotionPlayersTest, public ::testing::WithParamInterface<TapCase> {};

TEST_P(TapTest, OpensTheAdsLinkThroughTheAllowListAndReportsTheTap) {
    const TapCase& c = GetParam();
    PreCache({"A"});
    // Loops without end, so the ad is still the current one when the tap comes three frames later.
    AdSpec ad{"city_racer", "A", -1};
    ad.action = c.action;
    CrossPromotionLocation& location = Start("Ambient", AnswerOf("Ambient", {ad}));
    const std::string which = c.host;
    if (which == "ambient") {
        auto* ambient = Make(AMBIENT_TEMPLATE)->GetComponent<CrossPromotionAmbient>();
        ambient->Init(&location, "demo_loc", {});
        Frames(3);
        ambient->PressedButton();
    } else if (which == "banner") {
        auto* banner = Make(BANNER_TEMPLATE)->GetComponent<CrossPromotionBanner>();
        // The banner takes two callbacks and no analytics name, which is why its event carries no
        // location.
        banner->Init(&location, {}, {});
        Frames(3);
        banner->PressedButton();
    } else {
        auto* popup = Make(POPUP_TEMPLATE)->GetComponent<CrossPromotionInterstitialPopup>();
        popup->Init(&location, "boot");
        Frames(3);
        // The pop-up reports being displayed as soon as it plays. Without clearing that, the
        // journal would hold two events and the single match below would fail.
        analytics.journal.clear();  // its "displayed"
        popup->PressedAdd();
    }
    EXPECT_THAT(Platform::UrlOpener::Opened(), ElementsAreArray(c.opened));
    EXPECT_THAT(analytics.Events(), ElementsAre(c.event));
}

// Event names are compared letter by letter, so they must stay spelled exactly as the services
// send them.
INSTANTIATE_TEST_SUITE_P(
    Cases, TapTest,
    ::testing::Values(TapCase{"Ambient",
                              "ambient",
                              "https://example.com/game",
                              {"https://example.com/game"},
                              "ambient_video_clicked name=city_racer,location=demo_loc"},
                      TapCase{"AmbientScriptLinkRefused",
                              "ambient",
                              "javascript:alert(1)",
                              {},
                              "ambient_video_clicked name=city_racer,location=demo_loc"},
                      TapCase{"BannerFileLinkRefused",
                              "banner",
                              "file:///etc/passwd",
                              {},
                              "zembra_banner_clicked name=city_racer"},
                      TapCase{"PopUp",
                              "popup",
                              "https://example.com/game",
                              {"https://example.com/game"},
                              "zembra_intersitial_clicked name=city_racer,location=boot"}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- the pop-up's going

struct PopUpGoingCase {
    const char* name;
    bool showAds;
    std::vector<std::string> events;  // named events before it goes
};
void PrintTo(const PopUpGoingCase& c, std::ostream* os) {
    *os << c.name;
}

class PopUpGoingTest : public CrossPromotionPlayersTest,
                       public ::testing::WithParamInterface<PopUpGoingCase> {};

// However it goes (destroyed with its scene, or closing itself with nothing to show), the
// pop-up counts as a shown interstitial of its location.
TEST_P(PopUpGoingTest, RaisesTheShownEventsWithItsLocationsName) {
    const PopUpGoingCase& c = GetParam();
    PreCache({"A"});
    CrossPromotionLocation& location =
        Start("Interstitial",
              AnswerOf("Interstitial", {{"interstitial_city_racer", "A"}}, {}, false, c.showAds));
    std::vector<std::string> heard;
    // The address of heard, with 1 or 2, gives the two subscriptions separate keys for removal.
    // The handlers hold heard by reference and the events outlive the test, so both must be
    // unsubscribed before it returns.
    ZBAds::AdEvents::CrossPromotionAdShown.Subscribe(
        ZBCore::Events::SubscriberId::Key(&heard, 1),
        [&](const std::string& where) { heard.push_back("cross-promotion shown " + where); });
    ZBAds::AdEvents::AdShown.Subscribe(
        ZBCore::Events::SubscriberId::Key(&heard, 2),
        [&](const std::string& where) { heard.push_back("shown " + where); });
    // Held as a reference that empties itself when the object goes, because the pop-up may close
    // during the frames below.
    Engine::Ref<Engine::GameObject> object = Make(POPUP_TEMPLATE);
    object->GetComponent<CrossPromotionInterstitialPopup>()->Init(&location, "boot");
    Frames(3);
    EXPECT_THAT(analytics.Events(), ElementsAreArray(c.events));
    // Still there means it is playing, and then nothing may have been raised yet: the events
    // belong to its going. One step after Destroy lets that happen. A pop-up that closed itself
    // has already raised them.
    if (object) {
        EXPECT_THAT(heard, IsEmpty());
        Engine::GameObject::Destroy(object.Get());
        host.Step();
    }
    // The order matters: the cross-promotion event first, then the general one, once each.
    EXPECT_THAT(heard, ElementsAre("cross-promotion shown Interstitial", "shown Interstitial"));
    ZBAds::AdEvents::CrossPromotionAdShown.Unsubscribe(
        ZBCore::Events::SubscriberId::Key(&heard, 1));
    ZBAds::AdEvents::AdShown.Unsubscribe(ZBCore::Events::SubscriberId::Key(&heard, 2));
}

// With ads switched off the pop-up has nothing to display, so no analytics event is sent, yet the
// two shown events are still raised.
INSTANTIATE_TEST_SUITE_P(
    Cases, PopUpGoingTest,
    ::testing::Values(
        PopUpGoingCase{"DestroyedWhilePlaying",
                       true,
                       {"zembra_intersitial_displayed name=interstitial_city_racer,location=boot"}},
        PopUpGoingCase{"NothingToShowClosesItself", false, {}}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- the banner's outcome

struct BannerCase {
    const char* name;
    bool reachable;
    bool showAds;
    std::vector<std::string> outcome;
};
void PrintTo(const BannerCase& c, std::ostream* os) {
    *os << c.name;
}

class BannerTest : public CrossPromotionPlayersTest,
                   public ::testing::WithParamInterface<BannerCase> {};

TEST_P(BannerTest, ReportsOneOutcomeOnceAndGoes) {
    const BannerCase& c = GetParam();
    PreCache({"A"});
    CrossPromotionLocation& location =
        Start("Banner", AnswerOf("Banner", {{"b", "A", 0}}, {}, true, c.showAds));
    // Set after Start, so the process boots with a connection and the banner alone finds it
    // missing.
    reachable = c.reachable;
    Engine::Ref<Engine::GameObject> object = Make(BANNER_TEMPLATE);
    std::vector<std::string> outcome;
    object->GetComponent<CrossPromotionBanner>()->Init(
        &location, [&] { outcome.push_back("played"); }, [&] { outcome.push_back("failed"); });
    // Two thirds of a second, enough for the clip to play once and for the banner to remove itself
    // afterwards.
    Frames(40);
    // Compares the whole list, so an outcome reported twice, or both outcomes together, fails.
    EXPECT_THAT(outcome, ElementsAreArray(c.outcome));
    EXPECT_FALSE(object) << "the banner stays after its outcome";
}

// The video is cached in all three cases, so a missing connection fails the banner even though its
// clip is on disk.
INSTANTIATE_TEST_SUITE_P(
    Cases, BannerTest,
    ::testing::Values(
        BannerCase{.name = "Plays", .reachable = true, .showAds = true, .outcome = {"played"}},
        BannerCase{
            .name = "NoInternet", .reachable = false, .showAds = true, .outcome = {"failed"}},
        BannerCase{
            .name = "LocationOff", .reachable = true, .showAds = false, .outcome = {"failed"}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace PromotionTest
