/*
 * Drives the image and video stages through their widgets, timers, heat map, pausing and endings,
 * over packaged button templates and a scripted video player. A test starts a stage through the
 * fixture, steps frames, then finds parts by their path under the stage's root and presses them or
 * reads their state. Endings arrive as text lines through the delegate. Failure cases swap the
 * file behind an address, or the player's backend, before the start. The last two tests go one
 * level up, to the display driver and the ad manager, and check what a failed stage does to a show
 * and to later selection.
 */
#include "XPromoTestSupport.h"

#include "PackagedPaths.h"
#include "core/Events/CoreEvents.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/input/Input.h"
#include "platform/input/InputEvent.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Image.h"
#include "platform/ui/RawImage.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/UITypes.h"
#include "platform/video/ScriptedVideoPlayer.h"
#include "platform/video/VideoPlayer.h"
#include "services/promotion/AdAudioController.h"
#include "services/promotion/CloseCounterController.h"
#include "services/promotion/DurationTimer.h"
#include "services/promotion/InfoButtonController.h"
#include "services/promotion/SkipCounterController.h"
#include "services/promotion/TouchCounterRecorder.h"
#include "services/promotion/XPromoImageState.h"
#include "services/promotion/XPromoStages.h"
#include "services/promotion/XPromoVideoState.h"
#include "core/Ziroduzi/CoreAccess.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>

namespace {

using namespace XPromoTest;
using ZBXPromo::UI::CloseCounterController;
using ZBXPromo::UI::SkipCounterController;
using ZBXPromo::UI::TouchCounterRecorder;
using ZBXPromo::UI::XPromoImageState;
using ZBXPromo::UI::XPromoMediaState;
using ZBXPromo::UI::XPromoState;
using ZBXPromo::UI::XPromoVideoState;

const std::filesystem::path FILES = std::filesystem::path(POLICE_BACKEND_CONTENT_DIR) / "files";
constexpr const char* PRIVACY = "https://example.com/privacy";

// How a stage ended, one line each ("skip <touches>", "exit ...", "click ...", "failed").
struct Outcomes final : XPromoState::IDelegate {
    void OnStageSkipped(const std::string& d) override { lines.push_back("skip " + d); }
    void OnStageExit(const std::string& d) override { lines.push_back("exit " + d); }
    void OnUrlOpened(const std::string& d) override { lines.push_back("click " + d); }
    void OnStageFailed(const std::string&) override { lines.push_back("failed"); }
    std::vector<std::string> lines;
};

// Image and video stages over the packaged button templates, the scripted video player and
// a cache that maps a stage's address to a file of the test's choosing.
class XPromoMediaStageTest : public XPromoFixture {
public:
    using XPromoFixture::host;
    using XPromoFixture::m_dir;

    // Sets up what a stage reads while it starts: resources, component types, the player's backend
    // and allowed folders, the privacy address and the cache lookup. All of it has to be in place
    // before Start.
    void SetUp() override {
        XPromoFixture::SetUp();
        Platform::Resources::SetRoot(POLICE_DEFAULT_RESOURCES_DIR);
        Engine::UI::RegisterUITypes();
        Engine::ComponentRegistry::AddStaticRegistration(
            &ZBXPromo::UI::RegisterPromotionStageTypes);
        Platform::VideoPlayer::SetBackend(Platform::VideoPlayer::Backend::Scripted);
        // The test's own folder is allowed as well, so the spoiled clips written there are judged
        // by their content and not turned away for their location.
        Platform::VideoPlayer::SetAllowedFolders({FILES, m_dir.Path()});
        XSettings().privacyURL = PRIVACY;
        files["ad.png"] = (FILES / "city_racer.png").string();
        files["ad.mp4"] = (FILES / "city_racer.mp4").string();
        // Looks in `files` at the time of the call, so a test can erase or replace an entry after
        // SetUp. An address without an entry counts as not cached.
        XPromoMediaState::SetCachedPathResolver(
            [this](const std::string& url) -> std::optional<std::string> {
                const auto found = files.find(url);
                if (found == files.end()) return std::nullopt;
                return found->second;
            });
    }
    // Ends the stage and steps one frame, so its objects are gone before the player and the base
    // fixture are reset. The resolver captures this fixture and must be removed before it goes.
    void TearDown() override {
        stage.reset();
        host.Step();
        XPromoMediaState::SetCachedPathResolver(nullptr);
        Platform::VideoPlayer::Reset();
        Platform::ScriptedVideoPlayer::Reset();
        XPromoFixture::TearDown();
    }

    // Creates and initialises a stage of the given type, with times in milliseconds and -1 for
    // none. The cast back is valid because the object was made as a Stage just above. A stage may
    // already have failed when this returns, so callers check the outcome lines or the root.
    template <class Stage>
    Stage& Start(const std::string& url, int skipMs = -1, int closeMs = -1, int durationMs = -1) {
        outcomes.lines.clear();
        stage = std::make_unique<Stage>(url, skipMs, closeMs, durationMs, false, false,
                                        "https://example.com/click", "camp", "creative");
        stage->Initialise(&outcomes);
        return static_cast<Stage&>(*stage);
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i)
            host.Step();
    }
    // The downcast holds because the tests here start image and video stages, and both are media
    // stages.
    XPromoMediaState& media() { return static_cast<XPromoMediaState&>(*stage); }
    // Looks a part up by its slash-separated path below the stage's root. Gives null both when the
    // part is missing and when the stage has ended and has no root left, so a test for absence
    // should also know that the root exists.
    Engine::GameObject* Part(const std::string& path) {
        auto* root = media().root();
        auto* t = root ? root->transform().Find(path) : nullptr;
        return t ? &t->gameObject() : nullptr;
    }
    Engine::UI::Button* ButtonAt(const std::string& path) {
        auto* o = Part(path);
        return o ? o->GetComponent<Engine::UI::Button>() : nullptr;
    }

    std::map<std::string, std::string> files;
    Outcomes outcomes;
    // Last of the members, so it is destroyed first, while the delegate and the map behind the
    // resolver still exist.
    std::unique_ptr<XPromoState> stage;
};

// ---- heat map

struct Tap {
    float x;
    float y;
    int times = 1;
    // Selects the entry point: false sends a device press, whose y runs up from the bottom edge,
    // and true sends a page touch, whose y runs down from the top.
    bool page = false;
};
struct HeatCase {
    const char* name;
    std::vector<Tap> taps;
    int cell;  // the one cell expected to hold `count`; -1: every cell empty
    int count;
};
void PrintTo(const HeatCase& c, std::ostream* os) {
    *os << c.name;
}

// Drives the recorder directly. The media fixture is used for its engine and screen set-up; no
// stage is started.
class HeatMapTest : public XPromoMediaStageTest, public ::testing::WithParamInterface<HeatCase> {};

TEST_P(HeatMapTest, CountsTheCellOfEachTap) {
    const HeatCase& c = GetParam();
    auto* recorder = Engine::GameObject::Create("Map")->AddComponent<TouchCounterRecorder>();
    recorder->StartHeatMap(false);
    for (const auto& tap : c.taps) {
        for (int i = 0; i < tap.times; ++i) {
            if (tap.page)
                recorder->UpdateCounter(tap.x, tap.y);
            else
                recorder->RecordMousePress(tap.x, tap.y);
        }
    }
    // All 50 cells are compared, so a tap that also lands in a neighbouring cell is caught.
    std::vector<std::uint8_t> expected(50, 0);
    if (c.cell >= 0)
        expected[static_cast<std::size_t>(c.cell)] = static_cast<std::uint8_t>(c.count);
    EXPECT_EQ(recorder->counts(), expected);
    // The length doesn't depend on the counts: 50 bytes are 16 full groups of three and one of
    // two, so 17 groups of four characters, 68 in all.
    EXPECT_EQ(recorder->GetBase64().size(), 68u);
}

// Device y 1919 is the top row, hence cell 0, while (1079, 1) falls in the last cell, 49. Device y
// 0 lies 1920 below the top, one past the last row, and is ignored. Counts are single bytes: 255
// taps stay 255, and the 256th brings the cell back to 0, so that case expects an empty map.
INSTANTIATE_TEST_SUITE_P(
    Taps, HeatMapTest,
    ::testing::Values(HeatCase{"top_left_pixel", {{0, 1919}}, 0, 1},
                      HeatCase{"bottom_right_inside", {{1079, 1}}, 49, 1},
                      HeatCase{"bottom_edge_ignored", {{0, 0}}, -1, 0},
                      HeatCase{"count_wraps_after_255", {{0, 1919, 256}}, -1, 0},
                      HeatCase{"count_255_kept", {{0, 1919, 255}}, 0, 255},
                      HeatCase{"page_touch_from_the_top", {{120, 300, 1, true}}, 5, 1},
                      HeatCase{"page_touch_off_screen", {{120, 5000, 1, true}}, -1, 0},
                      HeatCase{"negative_ignored", {{-5, 1919}}, -1, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// Sends touches through the input queue rather than to the recorder, so it covers whether the
// recorder is listening at all. The argument of StartHeatMap is the page mode, in which device
// taps are ignored.
TEST_F(XPromoMediaStageTest, DeviceTapsAreCountedOnlyWhileRecordingOutsidePageMode) {
    auto* recorder = Engine::GameObject::Create("Map")->AddComponent<TouchCounterRecorder>();
    // Down and up are queued with a frame after each, so each is handled in a frame of its own.
    auto tap = [this](float x, float y) {
        Engine::Input::QueueEvent(Engine::InputEvent::TouchDown(0, {x, y}));
        host.Step();
        Engine::Input::QueueEvent(Engine::InputEvent::TouchUp(0, {x, y}));
        host.Step();
    };
    recorder->StartHeatMap(false);
    tap(1079, 1);
    EXPECT_EQ(recorder->counts()[49], 1);
    // The stored text was refreshed by the tap and matches a new encoding of the counts.
    EXPECT_EQ(recorder->base64(), recorder->GetBase64());
    // Three taps in total: one counted, one in page mode, one after the stop. The zeros at the end
    // therefore show two things, that the last two were ignored and that a start clears the 1 left
    // in cell 49.
    recorder->StartHeatMap(true);
    tap(1079, 1);
    recorder->StopHeatMap();
    recorder->StartHeatMap(false);
    recorder->StopHeatMap();
    tap(1079, 1);
    EXPECT_EQ(recorder->counts(), std::vector<std::uint8_t>(50, 0));
}

// ---- countdown text

struct TimeCase {
    float left;
    const char* shown;
    float fill;
};

// Starts with 60 seconds to skip, so the fill is the time left divided by 60. Times are handed to
// DisplayTime directly, which avoids waiting for them.
TEST_F(XPromoMediaStageTest, CountdownShowsWholeSecondsNeverWrapped) {
    Start<XPromoImageState>("ad.png", 60000);
    Frames(1);
    auto* skip = media().skipCounter();
    ASSERT_NE(skip, nullptr);
    auto* text = Part("SkipButton/Holder/TimerText")->GetComponent<Engine::UI::Text>();
    auto* fill = Part("SkipButton/Holder/TimerSprite")->GetComponent<Engine::UI::Image>();
    // The text is the whole part plus one: 9.5 gives 10, 0.3 gives 1, and 0 still gives 1. At 59.5
    // it reads 60 and at 75 it reads 76, so there is no turn into minutes. The fill for 75 would
    // be 1.25 and is held at 1.
    const TimeCase cases[] = {
        {9.5f, "10", 9.5f / 60}, {0.3f, "1", 0.3f / 60}, {59.5f, "60", 59.5f / 60},
        {75.0f, "76", 1.0f},     {0.0f, "1", 0.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.left);
        skip->DisplayTime(c.left);
        EXPECT_EQ(text->text(), c.shown);
        EXPECT_FLOAT_EQ(fill->fillAmount(), c.fill);
    }
}

// ---- widgets

struct WidgetCase {
    const char* name;
    int skipMs;
    int closeMs;
    std::function<void(XPromoMediaStageTest&)> check;
};

// Each case gets a new video stage that has run two frames, then does its own checks. The cases
// share one test body, so the trace names the one that failed.
TEST_F(XPromoMediaStageTest, WidgetsOnTheVideoStage) {
    const WidgetCase cases[] = {
        {"skip_3s_counts_down_then_skips", 3000, -1,
         [](XPromoMediaStageTest& t) {
             auto* text = t.Part("SkipButton/Holder/TimerText")->GetComponent<Engine::UI::Text>();
             auto* fill =
                 t.Part("SkipButton/Holder/TimerSprite")->GetComponent<Engine::UI::Image>();
             std::vector<std::string> shown;
             float lastFill = 1.0f;
             // Runs the countdown to its end, at most 200 frames, and keeps a text when it differs
             // from the one before. Three seconds thus leave three entries however many frames
             // each lasted.
             for (int i = 0; i < 200 && t.media().skipCounter()->running(); ++i) {
                 t.host.Step();
                 if (shown.empty() || shown.back() != text->text()) shown.push_back(text->text());
                 EXPECT_LE(fill->fillAmount(), lastFill);
                 lastFill = fill->fillAmount();
             }
             // The final frame may put a "0" on display. It is accepted but not required, so it is
             // taken off before the comparison.
             if (!shown.empty() && shown.back() == "0") shown.pop_back();
             EXPECT_EQ(shown, (std::vector<std::string>{"3", "2", "1"}));
             // The bar must have run nearly empty: 0.02 of 3 seconds is 0.06 seconds.
             EXPECT_LE(lastFill, 0.02f);
             EXPECT_GE(fill->fillAmount(), 0.0f);
             // At zero the number gives way to the button. The stage doesn't skip by itself; it
             // ends at the press below.
             EXPECT_FALSE(t.Part("SkipButton/Holder/TimerText")->activeSelf());
             auto* button = t.ButtonAt("SkipButton/Holder/Button");
             ASSERT_NE(button, nullptr);
             EXPECT_TRUE(button->gameObject().activeSelf());
             EXPECT_TRUE(t.outcomes.lines.empty());
             button->Press();
             ASSERT_EQ(t.outcomes.lines.size(), 1u);
             // rfind with position 0 tests for the prefix, leaving the touch map after it open.
             EXPECT_EQ(t.outcomes.lines[0].rfind("skip ", 0), 0u);
         }},
        {"close_0_has_no_button", -1, 0,
         [](XPromoMediaStageTest& t) {
             // A close time of 0 gives no button and no counter at all, rather than a button that
             // is ready at once. The skip time of -1 does the same for the skip button.
             EXPECT_EQ(t.Part("CloseButton"), nullptr);
             EXPECT_EQ(t.media().closeCounter(), nullptr);
             EXPECT_EQ(t.Part("SkipButton"), nullptr);
         }},
        {"close_75s_shows_75_and_hidden_button", -1, 75000,
         [](XPromoMediaStageTest& t) {
             // With exactly 75 seconds left the text would read 76. After a few frames slightly
             // less is left, so the whole part is 74 and 75 is shown, not 1:15.
             t.host.Step();
             auto* text = t.Part("CloseButton/Holder/TimerText")->GetComponent<Engine::UI::Text>();
             EXPECT_EQ(text->text(), "75");
             EXPECT_FALSE(t.Part("CloseButton/Holder/Button")->activeSelf());
         }},
        {"audio_twice_mutes_then_unmutes", -1, -1,
         [](XPromoMediaStageTest& t) {
             auto* vp = static_cast<XPromoVideoState&>(*t.stage).videoPlayer();
             ASSERT_NE(vp, nullptr);
             auto* button = t.ButtonAt("AudioButton/Button");
             ASSERT_NE(button, nullptr);
             // The first press mutes track 0 and swaps the On picture for Off; the second undoes
             // both. Player and picture are checked together, since they could drift apart.
             button->Press();
             EXPECT_TRUE(vp->GetDirectAudioMute(0));
             EXPECT_TRUE(t.Part("AudioButton/Button/Off")->activeSelf());
             EXPECT_FALSE(t.Part("AudioButton/Button/On")->activeSelf());
             button->Press();
             EXPECT_FALSE(vp->GetDirectAudioMute(0));
             EXPECT_TRUE(t.Part("AudioButton/Button/On")->activeSelf());
         }},
        {"info_opens_privacy_and_stops_the_map", -1, -1,
         [](XPromoMediaStageTest& t) {
             // Takes two presses: the first opens the policy panel, and the link in it opens the
             // address. The heat map stops, but the stage goes on, so no outcome line appears.
             t.ButtonAt("InfoButton/Button")->Press();
             EXPECT_TRUE(t.Part("InfoButton/Policy")->activeSelf());
             auto* link = t.ButtonAt("InfoButton/Policy/Link");
             ASSERT_NE(link, nullptr);
             link->Press();
             EXPECT_EQ(Platform::UrlOpener::Opened(), (std::vector<std::string>{PRIVACY}));
             EXPECT_FALSE(t.media().touchCounterRecorder()->started());
             EXPECT_TRUE(t.outcomes.lines.empty());
         }},
        {"cta_clicks_through_with_the_map", -1, -1,
         [](XPromoMediaStageTest& t) {
             auto* cta = t.Part("CTA_prefab");
             ASSERT_NE(cta, nullptr);
             cta->GetComponentInChildren<Engine::UI::Button>()->Press();
             // Nothing was touched, so the map is 50 zero bytes: 400 bits fill 67 characters, all
             // "A", and one "=" pads the last group.
             EXPECT_EQ(t.outcomes.lines,
                       (std::vector<std::string>{"click " + std::string(67, 'A') + "="}));
             EXPECT_FALSE(t.media().touchCounterRecorder()->started());
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Addresses opened by the previous case would otherwise still be listed and spoil the
        // comparison in the info case.
        Platform::UrlOpener::Reset();
        Start<XPromoVideoState>("ad.mp4", c.skipMs, c.closeMs);
        Frames(2);
        ASSERT_NE(media().root(), nullptr);
        c.check(*this);
        // Ends this case's stage and lets its objects go, so the next case doesn't run beside the
        // old widgets.
        stage.reset();
        Frames(1);
    }
}

TEST_F(XPromoMediaStageTest, VideoStagePlaysTheCachedClipOnARawImageOnTop) {
    auto& video = Start<XPromoVideoState>("ad.mp4");
    Frames(3);
    auto* root = media().root();
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->name(), "Video State GB");
    EXPECT_EQ(root->layer(), 5);
    auto* canvas = root->GetComponent<Engine::UI::Canvas>();
    EXPECT_EQ(canvas->sortingOrder(), 500);
    EXPECT_EQ(canvas->sortingLayerName(), "XPromo");
    auto* vp = video.videoPlayer();
    ASSERT_NE(vp, nullptr);
    EXPECT_TRUE(vp->isPlaying());
    EXPECT_TRUE(vp->isLooping());
    EXPECT_EQ(vp->url(), files["ad.mp4"]);
    auto* raw = Part("Video Player GB")->GetComponent<Engine::UI::RawImage>();
    ASSERT_NE(raw->renderTexture(), nullptr);
    // The picture shows the very texture the player draws into. With two different textures the
    // clip would run unseen.
    EXPECT_EQ(raw->renderTexture(), vp->targetTexture());
    // The picture doesn't take touches itself, so it can't get in the way of the buttons.
    EXPECT_FALSE(raw->raycastTarget());
    EXPECT_GE(vp->frame(), 0);
}

// The game's canvases may sort far above 500 on the default layer; the stage's own layer
// still puts it over them, for touches as for drawing.
TEST_F(XPromoMediaStageTest, TheStageSortsAboveAGameCanvasOfAHigherOrder) {
    using Engine::UI::RectTransform;
    // A full-screen game canvas with order 30000, far above the stage's 500, on the default
    // sorting layer.
    auto* game = Engine::GameObject::CreateWithTransform<RectTransform>("Game Canvas");
    game->transformAs<RectTransform>()->Stretch();
    game->AddComponent<Engine::UI::Canvas>()->SetSortingOrder(30000);
    auto* cover = Engine::GameObject::CreateWithTransform<RectTransform>("Cover", game);
    cover->transformAs<RectTransform>()->Stretch();
    cover->AddComponent<Engine::UI::Image>();
    Frames(1);
    const Engine::Vector2 middle{540.0f, 960.0f};
    // Confirms first that the game's cover receives the touch while no stage is up. Without this
    // the later hit would prove nothing.
    ASSERT_EQ(&Engine::UI::EventSystem::Raycast(middle)->gameObject(), cover);

    Start<XPromoImageState>("ad.png");
    Frames(2);
    ASSERT_NE(media().root(), nullptr);
    // The layer is compared before the order, so a higher layer index is what lets 500 win over
    // 30000.
    EXPECT_GT(Engine::UI::Canvas::SortingLayerIndex("XPromo"),
              Engine::UI::Canvas::SortingLayerIndex(Engine::UI::Canvas::DEFAULT_SORTING_LAYER));
    const auto* hit = Engine::UI::EventSystem::Raycast(middle);
    ASSERT_NE(hit, nullptr);
    // Any part of the stage may be the one hit, so the check is for descent from its root rather
    // than for a particular object.
    EXPECT_TRUE(hit->gameObject().transform().IsChildOf(media().root()->transform()))
        << hit->gameObject().name();
}

// ---- ends

TEST_F(XPromoMediaStageTest, PauseStopsTheCountdownsAndResumeStartsOverTheMap) {
    // All three times are set so that the skip counter, the close counter and the duration timer
    // exist and can be seen to stop and start again.
    Start<XPromoImageState>("ad.png", 5000, 8000, 20000);
    Frames(2);
    // Puts a touch on the map before the pause; otherwise the empty map at the end would be no
    // evidence of a reset.
    media().touchCounterRecorder()->RecordMousePress(0, 1919);
    ZBCore::Events::CoreEvents::highPriorityOnApplicationPause.Raise(true);
    EXPECT_FALSE(media().skipCounter()->running());
    EXPECT_FALSE(media().closeCounter()->running());
    EXPECT_FALSE(stage->durationTimer()->running());
    // Reads the time left after the pause and again 30 frames later. running() alone wouldn't show
    // that the clock really stands still.
    const float left = media().skipCounter()->timeRemaining();
    Frames(30);
    EXPECT_FLOAT_EQ(media().skipCounter()->timeRemaining(), left);
    ZBCore::Events::CoreEvents::highPriorityOnApplicationPause.Raise(false);
    EXPECT_TRUE(media().skipCounter()->running());
    EXPECT_TRUE(media().closeCounter()->running());
    EXPECT_TRUE(stage->durationTimer()->running());
    EXPECT_EQ(media().touchCounterRecorder()->counts(), std::vector<std::uint8_t>(50, 0));
    // Resuming clears the stored encoding as well as the counts, so it is an empty string and not
    // the text for 50 zeros.
    EXPECT_TRUE(media().touchCounterRecorder()->base64().empty());
}

TEST_F(XPromoMediaStageTest, EndingTwiceEndsOnceAndLaterButtonsDoNotReachTheStage) {
    using ZBXPromo::Events::XPromoDisplayDriverEvents;
    Start<XPromoVideoState>("ad.mp4", 1000, 1000);
    Frames(2);
    media().touchCounterRecorder()->RecordMousePress(0, 1919);
    // The first call ends the stage. What follows, a second exit, a skip and three button events,
    // must add no line and must not touch widgets that are already gone.
    stage->OnExit();
    stage->OnExit();
    stage->OnSkipped();
    XPromoDisplayDriverEvents::SendExitButtonPressedEvent();
    XPromoDisplayDriverEvents::SendSkipButtonPressedEvent();
    XPromoDisplayDriverEvents::SendOnAudioButtonClickedEvent(false);
    ASSERT_EQ(outcomes.lines.size(), 1u);
    // The tap made cell 0 equal to 1, and a first byte of 1 encodes as "AQ". Unlike the HTML
    // stage, which gives an empty map without a click, this stage's exit carries the touches made
    // so far.
    EXPECT_EQ(outcomes.lines[0].substr(0, 7), "exit AQ");
    // The stage lets go of its root at once, while the object itself can still be found until the
    // frame has ended, hence the step before the search by name.
    EXPECT_EQ(media().root(), nullptr);
    Frames(1);
    EXPECT_EQ(Engine::GameObject::Find("Video State GB"), nullptr);
}

struct FailCase {
    const char* name;
    bool video;
    std::function<void(XPromoMediaStageTest&)> arrange;
};

// Whatever is wrong with the file, the result must be the same: one "failed" line, no root, and no
// stage object after the next frame.
TEST_F(XPromoMediaStageTest, AStageThatCannotShowItsFileFails) {
    const FailCase cases[] = {
        {"image_not_cached", false, [](XPromoMediaStageTest& t) { t.files.erase("ad.png"); }},
        {"image_file_gone", false,
         [](XPromoMediaStageTest& t) {
             t.files["ad.png"] = (t.m_dir.Path() / "gone.png").string();
         }},
        {"image_undecodable", false,
         [](XPromoMediaStageTest& t) {
             const auto bad = t.m_dir.Path() / "bad.png";
             // The file begins with the proper PNG signature, so looking at the first bytes isn't
             // enough to reject it; the failure has to come from decoding.
             std::ofstream(bad, std::ios::binary) << "\x89PNG\r\n\x1a\n not really";
             t.files["ad.png"] = bad.string();
         }},
        {"video_not_cached", true, [](XPromoMediaStageTest& t) { t.files.erase("ad.mp4"); }},
        {"video_file_gone", true,
         [](XPromoMediaStageTest& t) {
             t.files["ad.mp4"] = (t.m_dir.Path() / "gone.mp4").string();
         }},
        {"video_truncated_for_the_decoder", true,
         [](XPromoMediaStageTest& t) {
             // Uses the decoding backend, so the verdict comes from the clip's bytes and not from
             // a script. A third of the file is kept.
             Platform::VideoPlayer::SetBackend(Platform::VideoPlayer::Backend::Decoders);
             std::ifstream in(FILES / "city_racer.mp4", std::ios::binary);
             std::string bytes((std::istreambuf_iterator<char>(in)),
                               std::istreambuf_iterator<char>());
             const auto cut = t.m_dir.Path() / "cut.mp4";
             std::ofstream(cut, std::ios::binary) << bytes.substr(0, bytes.size() / 3);
             t.files["ad.mp4"] = cut.string();
         }},
        {"video_playlist_named_mp4", true,
         [](XPromoMediaStageTest& t) {
             Platform::VideoPlayer::SetBackend(Platform::VideoPlayer::Backend::Decoders);
             const auto list = t.m_dir.Path() / "list.mp4";
             // A playlist under a clip's name, whose entry points to another file. The stage must
             // fail instead of playing what the entry names.
             std::ofstream(list) << "#EXTM3U\n#EXTINF:2,\nfile:///etc/passwd\n";
             t.files["ad.mp4"] = list.string();
         }},
        {"video_refused_by_the_player", true,
         [](XPromoMediaStageTest&) {
             // The file is intact here and the scripted player reports the failure, which covers
             // the path where the player itself refuses.
             Platform::ScriptedVideoPlayer::Script script;
             script.outcome = Platform::ScriptedVideoPlayer::Outcome::Fails;
             Platform::ScriptedVideoPlayer::SetScript(script);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Restores both addresses, the script and the backend, because the cases change them and
        // run one after another in the same fixture. This must stand before arrange, or it would
        // undo the case's own change.
        files["ad.png"] = (FILES / "city_racer.png").string();
        files["ad.mp4"] = (FILES / "city_racer.mp4").string();
        Platform::ScriptedVideoPlayer::Reset();
        Platform::VideoPlayer::SetBackend(Platform::VideoPlayer::Backend::Scripted);
        c.arrange(*this);
        if (c.video)
            Start<XPromoVideoState>("ad.mp4", 1000, 1000);
        else
            Start<XPromoImageState>("ad.png", 1000, 1000);
        // Some failures are there when Start returns and others come from the player later, so up
        // to 60 frames are allowed. The loop ends at the first outcome.
        for (int i = 0; i < 60 && outcomes.lines.empty(); ++i)
            host.Step();
        EXPECT_EQ(outcomes.lines, (std::vector<std::string>{"failed"}));
        EXPECT_EQ(media().root(), nullptr);
        Frames(1);
        // The two kinds of stage name their root differently, so the search has to follow the
        // case's type.
        EXPECT_EQ(Engine::GameObject::Find(c.video ? "Video State GB" : "Image State GB"), nullptr);
        stage.reset();
    }
}

TEST_F(XPromoMediaStageTest, TheDriverMakesTheStagesAndAMissingImageFailsTheShow) {
    ZBXPromo::UI::InstallPromotionStages();
    using Driver = ZBXPromo::UI::DisplayDriverManager;
    Make();
    manager->InitializeXPromoAds(Struct({{"A", "c1", "ml", 0, 0, 1.0f}}, {}),
                                 {Creative("c1", "int", {{"ad.png", "png"}, {"ad.mp4", "mp4"}})});
    auto ad = manager->Ads(AdType::INTERSTITIAL).at(0);
    Driver driver;
    // The callback isn't expected to run in this test, so it reports a failure if it is called.
    driver.InitializeCrossPromo(ad, [](const auto&) { ADD_FAILURE() << "built"; });
    // One stage per media file of the creative, in the order given: the png becomes an image
    // stage, the mp4 a video stage.
    ASSERT_EQ(driver.stateList().size(), 2u);
    EXPECT_NE(dynamic_cast<XPromoImageState*>(driver.stateList()[0].get()), nullptr);
    EXPECT_NE(dynamic_cast<XPromoVideoState*>(driver.stateList()[1].get()), nullptr);
    // Taken away after the stages were made, which shows that the cache is asked when the stage is
    // displayed and not when the list is built.
    files.erase("ad.png");
    std::vector<std::string> shown;
    driver.DisplayCrossPromo(
        "u-1", [&] { shown.push_back("failed"); }, [&] { shown.push_back("skipped"); },
        [&] { shown.push_back("finished"); }, [&] { shown.push_back("clicked"); });
    // The failure is reported during the call, with no frame stepped. It ends the whole show
    // although the clip of the second stage is still there, and no other callback follows.
    EXPECT_EQ(shown, (std::vector<std::string>{"failed"}));
}

// A clip cut short in the download fails its show once: the creative is not chosen again in
// the run (not even from a later answer), its cached file is gone and no impression is left.
TEST_F(XPromoMediaStageTest, ACreativeThatFailedToShowIsDroppedForTheRun) {
    ZBXPromo::UI::InstallPromotionStages();
    Platform::VideoPlayer::SetBackend(Platform::VideoPlayer::Backend::Decoders);
    std::ifstream in(FILES / "city_racer.mp4", std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const auto cut = m_dir.Path() / "cut.mp4";
    // Half of a real clip, to be opened by the decoding backend set above, so the stage fails
    // through the decoder as it would for an incomplete download.
    std::ofstream(cut, std::ios::binary) << bytes.substr(0, bytes.size() / 2);
    files["cut.mp4"] = cut.string();
    EventLog events;
    // Kept as a lambda because the same answer is given twice. Campaign A has 2.0 against B's 1.0
    // and is selected first, but its creative is the cut clip; B's image is intact.
    const auto answer = [this] {
        Answer(Struct({{"A", "cut", "ml", 0, 0, 2.0f}, {"B", "whole", "ml", 0, 0, 1.0f}}, {}),
               {Creative("cut", "int", {{"cut.mp4", "mp4"}}),
                Creative("whole", "int", {{"ad.png", "png"}})});
    };
    Make();
    answer();
    ASSERT_EQ(SelectedCampaign(AdType::INTERSTITIAL), "A");
    ASSERT_TRUE(manager->IsInterstitialAdAvailable());
    manager->ShowInterstitialAd("u-1", false, {});
    // The decoder's failure takes some frames, so this waits for two events and gives up after 120
    // frames.
    for (int i = 0; i < 120 && events.lines.size() < 2; ++i)
        host.Step();
    EXPECT_EQ(events.lines, (std::vector<std::string>{"int started", "int failed No message"}));
    // Just the failed creative's file is deleted; the list would be longer if the intact one had
    // been dropped too.
    EXPECT_EQ(cache.deleted, std::vector<std::string>{"cut.mp4"});
    EXPECT_FALSE(cache.IsResourceCached("cut.mp4"));
    // The show did start, as the first event says, yet the stored number of impressions stays 0
    // because it failed.
    EXPECT_EQ(ZBCore::Ziroduzi::Core()->GetInt(
                  ZBCore::SaveData::BucketXPromo::IMPRESSIONS_COUNT, 0), 0);
    // B is selected straight after the failure, without a new answer from the server.
    EXPECT_EQ(SelectedCampaign(AdType::INTERSTITIAL), "B");
    ASSERT_EQ(manager->Ads(AdType::INTERSTITIAL).size(), 1u);

    // The same answer again in this run: only the creative that shows is there.
    answer();
    // The second answer lists both creatives again, but the cut one is left out because its
    // failure is remembered.
    EXPECT_EQ(manager->Ads(AdType::INTERSTITIAL).size(), 1u);
    EXPECT_EQ(manager->Ads(AdType::INTERSTITIAL).front()->DocumentId(), "whole");
    // Still 1 from the first time: leaving the creative out doesn't delete its file once more.
    EXPECT_EQ(cache.deleted.size(), 1u);
}

}  // namespace
