/*
 * Runs the HTML stage against a scripted web view and checks what passes in both directions
 * between stage and page. The fixture copies a packaged page into the device's data folder, maps
 * the address "ad.html" to it, and records the stage's endings as text lines. Tests start a stage,
 * step frames until the page has finished, then send messages or navigations as the page would and
 * read back the evaluated statements, touch counts, opened addresses and outcome lines. Resolver,
 * web view script and opened addresses are process-wide state, so they are reset between cases or
 * in TearDown. A last test covers the message URL parser alone.
 */
#include "XPromoTestSupport.h"

#include "PackagedPaths.h"
#include "core/Events/CoreEvents.h"
#include "core/Utils/Base64.h"
#include "platform/device/Log.h"
#include "platform/device/Paths.h"
#include "platform/device/ScriptedWebView.h"
#include "platform/ui/Image.h"
#include "services/promotion/DurationTimer.h"
#include "services/promotion/TouchCounterRecorder.h"
#include "services/promotion/XPromoHTMLState.h"
#include "services/promotion/XPromoMediaState.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>

namespace {

using namespace XPromoTest;
using Platform::ScriptedWebView;
using Platform::WebView;
using ZBXPromo::UI::XPromoHTMLState;
using ZBXPromo::UI::XPromoMediaState;
using ZBXPromo::UI::XPromoState;

const std::filesystem::path FILES = std::filesystem::path(POLICE_BACKEND_CONTENT_DIR) / "files";
constexpr const char* PRIVACY = "https://example.com/privacy";
constexpr const char* CLICK = "https://example.com/click";

// Turns the stage's delegate calls into ordered text lines, so one vector comparison checks which
// ending came, how often and with what touch map. An empty map leaves the trailing space, as in
// "exit ". The failure text is dropped, so tests don't depend on its wording.
struct Outcomes final : XPromoState::IDelegate {
    void OnStageSkipped(const std::string& d) override { lines.push_back("skip " + d); }
    void OnStageExit(const std::string& d) override { lines.push_back("exit " + d); }
    void OnUrlOpened(const std::string& d) override { lines.push_back("click " + d); }
    void OnStageFailed(const std::string&) override { lines.push_back("failed"); }
    std::vector<std::string> lines;
};

// The statements expected ahead of the timer ones, in order. The host type is asked of the stage
// class rather than written out, so the expectation follows whatever the build reports. The ready
// event comes last, after state, placement and visibility have been set.
std::vector<std::string> MraidStart() {
    return {std::string("window.app = window.app || {}; window.app.type = '") +
                XPromoHTMLState::HostType() + "';",
            "window.mraidbridge.setState(mraid.STATES.DEFAULT);",
            "window.mraidbridge.setPlacementType(mraid.INTERSTITIAL);",
            "window.mraidbridge.setIsViewable(true);",
            "window.mraidbridge.notifyStateChangeEvent();",
            "window.mraidbridge.notifyViewableChangeEvent();",
            "window.mraidbridge.fireReadyEvent();"};
}

// Base64 of the 50 counts with one touch in `cell` (none: -1).
std::string MapWith(int cell) {
    // One byte per heat map cell. The encoded length is the same whichever cell is set: 50 bytes
    // make 68 Base64 characters.
    std::vector<std::uint8_t> counts(50, 0);
    if (cell >= 0) counts[static_cast<std::size_t>(cell)] = 1;
    return ZBCore::Utils::Base64::Encode(std::span<const std::uint8_t>(counts));
}

// A page stage over the scripted web view, its page a copy of the packaged test page in the
// device's data folder.
class XPromoHTMLStageTest : public XPromoFixture {
public:
    using XPromoFixture::host;
    using XPromoFixture::m_dir;

    // The base fixture goes first, since the settings and the data folder are used right after it.
    // The page has to exist before a stage starts, because the stage looks it up while
    // initialising.
    void SetUp() override {
        XPromoFixture::SetUp();
        Platform::Resources::SetRoot(POLICE_DEFAULT_RESOURCES_DIR);
        ScriptedWebView::Install();
        XSettings().privacyURL = PRIVACY;
        const auto folder = Platform::Paths::PersistentDataPath() / "web";
        std::filesystem::create_directories(folder);
        page = folder / "ad.html";
        // Without overwrite_existing, copy_file throws when the target is already there.
        std::filesystem::copy_file(FILES / "city_racer.html", page,
                                   std::filesystem::copy_options::overwrite_existing);
        files["ad.html"] = page.string();
        // The lambda reads `files` at the moment of the call, so a test can still erase or
        // redirect "ad.html" after SetUp. It captures the fixture by pointer, which is why
        // TearDown has to take it out again.
        XPromoMediaState::SetCachedPathResolver(
            [this](const std::string& url) -> std::optional<std::string> {
                const auto found = files.find(url);
                if (found == files.end()) return std::nullopt;
                return found->second;
            });
    }
    // The stage goes first and one frame runs, so that objects it marked for destruction are gone
    // before the web view and the base fixture are reset. The resolver is cleared while the
    // fixture it points to still exists.
    void TearDown() override {
        stage.reset();
        host.Step();
        XPromoMediaState::SetCachedPathResolver(nullptr);
        ScriptedWebView::Reset();
        XPromoFixture::TearDown();
    }

    // Starts a stage on "ad.html" with times in milliseconds, where -1 means none. The assignment
    // builds the new stage before it destroys the old one, so tests that start several call
    // stage.reset() and step a frame in between. Clearing the lines first makes them belong to
    // this stage alone.
    XPromoHTMLState& Start(int skipMs = -1, int closeMs = -1, int durationMs = -1) {
        outcomes.lines.clear();
        stage = std::make_unique<XPromoHTMLState>("ad.html", skipMs, closeMs, durationMs, false,
                                                  true, CLICK, "camp", "creative");
        stage->Initialise(&outcomes);
        return *stage;
    }
    // Started, with its page finished.
    ScriptedWebView& Loaded(int skipMs = -1, int closeMs = -1, int durationMs = -1) {
        Start(skipMs, closeMs, durationMs);
        auto& view = View();
        // Loading takes frames, so this steps until the first page has finished, with 20 frames as
        // the limit. A page that doesn't finish shows up as a failed count below instead of a
        // hang.
        for (int i = 0; i < 20 && view.pagesFinished() == 0; ++i)
            host.Step();
        EXPECT_EQ(view.pagesFinished(), 1);
        return view;
    }
    // The page's own view is the oldest live one. A click-through view is created later and stands
    // at index 1, so the front stays the page as long as earlier stages have been cleaned up.
    ScriptedWebView& View() {
        EXPECT_FALSE(ScriptedWebView::Live().empty());
        return *ScriptedWebView::Live().front();
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i)
            host.Step();
    }
    std::vector<std::uint8_t> Counts() { return stage->touchCounter()->counts(); }
    // Counts the background images that will stay. A destroyed object can still be found until the
    // frame ends, so those pending destruction are left out.
    int Backgrounds() {
        int n = 0;
        for (auto* image : Engine::GameObject::FindObjectsOfType<Engine::UI::Image>(true))
            if (image->gameObject().name() == "Background" &&
                !image->gameObject().IsPendingDestroy())
                ++n;
        return n;
    }

    std::filesystem::path page;
    std::map<std::string, std::string> files;
    // Declared before `stage` so that it is destroyed after it: the stage holds a pointer to this
    // delegate.
    Outcomes outcomes;
    std::unique_ptr<XPromoHTMLState> stage;
};

// ---- start-up statements

struct TimerCase {
    const char* name;
    int skipMs;
    int closeMs;
    std::vector<std::string> statements;  // after the MRAID start-up
};
// GoogleTest finds this overload by argument lookup and prints the case's name in failure messages
// instead of the raw bytes of the struct.
void PrintTo(const TimerCase& c, std::ostream* os) {
    *os << c.name;
}

class HTMLTimersTest : public XPromoHTMLStageTest,
                       public ::testing::WithParamInterface<TimerCase> {};

// The whole list is compared, so an extra, missing or reordered statement fails, not just a wrong
// one.
TEST_P(HTMLTimersTest, ThePageGetsExactlyItsStartUpStatements) {
    const TimerCase& c = GetParam();
    auto& view = Loaded(c.skipMs, c.closeMs);
    auto expected = MraidStart();
    expected.insert(expected.end(), c.statements.begin(), c.statements.end());
    EXPECT_EQ(view.evaluated(), expected);
    EXPECT_EQ(view.pageScripts().size(), 2u);
    // The view reports the resolved path, so the expectation goes through canonical() too;
    // otherwise a symbolic link in the temporary path would make equal files compare as different.
    EXPECT_EQ(view.url(), "file://" + std::filesystem::canonical(page).string());
    EXPECT_TRUE(view.visible());
}

// Milliseconds reach the page as whole seconds: 5000 gives 5 and 3000 gives 3. A time of 0, or of
// 999, which holds no whole second, brings no statements for that timer, leaving just the heat map
// and info button calls. The lambda supplies the test name suffix, which GoogleTest requires to be
// unique and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Timers, HTMLTimersTest,
    ::testing::Values(
        TimerCase{"close_5_skip_0",
                  0,
                  5000,
                  {"setTimeInitial(5);", "setCloseTimeRemaining(5);", "startCloseTimer();",
                   "initCloseTimer();", "initHeatMap();", "initInfoButton();"}},
        TimerCase{"skip_3_close_none",
                  3000,
                  -1,
                  {"setSkipTimeInitial(3);", "setSkipTimeRemaining(3);", "startSkipTimer();",
                   "initSkipTimer();", "initHeatMap();", "initInfoButton();"}},
        TimerCase{"below_a_second_is_none", 999, 999, {"initHeatMap();", "initInfoButton();"}}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- messages

struct MessageCase {
    const char* name;
    std::function<void(ScriptedWebView&)> send;
    std::vector<std::string> outcomes;
    int cell;  // the one counted touch; -1: none
    std::vector<std::string> opened;
};
void PrintTo(const MessageCase& c, std::ostream* os) {
    *os << c.name;
}

class HTMLMessagesTest : public XPromoHTMLStageTest,
                         public ::testing::WithParamInterface<MessageCase> {};

// Sends the case's messages to a loaded page and checks all three effects a message may have: an
// ending, an opened address, a counted touch. Cases that should do nothing therefore fail if any
// of the three changes.
TEST_P(HTMLMessagesTest, OnlyTheFixedMessagesAct) {
    const MessageCase& c = GetParam();
    auto& view = Loaded(-1, 5000);
    c.send(view);
    EXPECT_EQ(outcomes.lines, c.outcomes);
    EXPECT_EQ(Platform::UrlOpener::Opened(), c.opened);
    // The recorder can be absent once a message has ended the stage, so the counts are compared
    // where there is one.
    if (auto* recorder = stage->touchCounter()) {
        std::vector<std::uint8_t> expected(50, 0);
        if (c.cell >= 0) expected[static_cast<std::size_t>(c.cell)] = 1;
        EXPECT_EQ(recorder->counts(), expected);
    }
}

using Args = std::map<std::string, std::string>;

INSTANTIATE_TEST_SUITE_P(
    Messages, HTMLMessagesTest,
    ::testing::Values(
        MessageCase{"touch_counts_without_a_flip",
                    [](ScriptedWebView& v) {
                        // Page coordinates run from the top left. On a 1080 by 1920 screen, 5
                        // columns of 216 and 10 rows of 192 put (120, 300) in column 0, row 1, and
                        // 1 * 5 + 0 is cell 5, the value expected here.
                        v.SendMessage("mouse_down", Args{{"key", "120"}, {"anotherKey", "300"}});
                    },
                    {},
                    5,
                    {}},
        MessageCase{
            "touch_through_the_scheme",
            [](ScriptedWebView& v) { v.Navigate("zembra://mouse_down?key=120&anotherKey=300"); },
            {},
            5,
            {}},
        MessageCase{"touch_not_a_number",
                    [](ScriptedWebView& v) {
                        // Arguments arrive as text. One that isn't a number drops the whole touch;
                        // it isn't read as 0, which would count a wrong cell.
                        v.SendMessage("mouse_down", Args{{"key", "abc"}, {"anotherKey", "300"}});
                    },
                    {},
                    -1,
                    {}},
        MessageCase{
            "touch_too_large",
            [](ScriptedWebView& v) {
                // 99999999999 doesn't fit a 32-bit integer, so the touch must be dropped rather
                // than wrapped or clamped into some cell.
                v.SendMessage("mouse_down", Args{{"key", "120"}, {"anotherKey", "99999999999"}});
            },
            {},
            -1,
            {}},
        MessageCase{"touch_negative_or_partial",
                    [](ScriptedWebView& v) {
                        // Three ways to be invalid: a negative number, digits followed by a
                        // letter, and a missing second argument. "12x" must not be taken as 12.
                        v.SendMessage("mouse_down", Args{{"key", "-1"}, {"anotherKey", "300"}});
                        v.SendMessage("mouse_down", Args{{"key", "12x"}, {"anotherKey", "300"}});
                        v.SendMessage("mouse_down", Args{{"key", "120"}});
                    },
                    {},
                    -1,
                    {}},
        MessageCase{"unknown_paths_ignored",
                    [](ScriptedWebView& v) {
                        // None of these has an effect: a path the stage doesn't know, a known path
                        // in the wrong case, and the MRAID calls close and expand. Of the MRAID
                        // calls sent in these tests, open alone does something.
                        v.SendMessage("open_url", Args{{"url", "https://evil.example"}});
                        v.SendMessage("CLOSE_AD");
                        v.SendMraid("close");
                        v.SendMraid("expand", Args{{"url", "https://evil.example"}});
                    },
                    {},
                    -1,
                    {}},
        MessageCase{"close_without_a_click_has_an_empty_map",
                    [](ScriptedWebView& v) {
                        // The touch is counted, yet the exit carries an empty string, because the
                        // map is encoded at a click and there was none. The second close_ad adds
                        // no second line.
                        v.SendMessage("mouse_down", Args{{"key", "120"}, {"anotherKey", "300"}});
                        v.SendMessage("close_ad");
                        v.SendMessage("close_ad");
                    },
                    {"exit "},
                    -1,
                    {}},
        MessageCase{
            "skip", [](ScriptedWebView& v) { v.SendMessage("skip_ad"); }, {"skip "}, -1, {}},
        MessageCase{"info_opens_the_privacy_page",
                    [](ScriptedWebView& v) { v.SendMessage("info_clicked"); },
                    {},
                    -1,
                    {PRIVACY}}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- click-through

struct ClickCase {
    const char* name;
    std::function<void(ScriptedWebView&)> click;
};

// Three routes to the same click must leave the same trace. For each, the outcome and the last two
// evaluated statements are stored, and the traces are compared at the end.
TEST_F(XPromoHTMLStageTest, MraidOpenIsTheCallToActionAndNeverOpensThePagesAddress) {
    const ClickCase cases[] = {
        {"cta_clicked", [](ScriptedWebView& v) { v.SendMessage("cta_clicked"); }},
        {"mraid_open",
         [](ScriptedWebView& v) {
             // The page's own address is ignored: the view opened below shows the CLICK address
             // given to the stage.
             v.SendMraid("open", Args{{"url", "https://evil.example"}});
         }},
        {"mraid_open_by_url",
         [](ScriptedWebView& v) { v.Navigate("mraid://open?url=https%3A%2F%2Fevil.example"); }},
    };
    std::vector<std::vector<std::string>> seen;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Platform::UrlOpener::Reset();
        auto& view = Loaded(-1, 5000, 20000);
        view.SendMessage("mouse_down", Args{{"key", "120"}, {"anotherKey", "300"}});
        c.click(view);
        EXPECT_EQ(outcomes.lines, (std::vector<std::string>{"click " + MapWith(5)}));
        EXPECT_FALSE(view.visible());
        EXPECT_FALSE(stage->durationTimer()->running());
        // An ASSERT rather than an EXPECT, since the next line indexes the second view.
        ASSERT_EQ(ScriptedWebView::Live().size(), 2u);
        auto* clickThrough = ScriptedWebView::Live()[1];
        EXPECT_EQ(clickThrough->url(), CLICK);
        std::vector<std::string> record = outcomes.lines;
        const auto& evaluated = view.evaluated();
        // The last two statements are those the click itself caused. The start-up statements
        // guarantee that at least two exist.
        record.insert(record.end(), evaluated.end() - 2, evaluated.end());
        seen.push_back(record);
        // Both views must be gone before the next case; otherwise View() would return the old page
        // and the count of two live views would be off.
        stage.reset();
        Frames(1);
    }
    EXPECT_EQ(seen[0], seen[1]);
    EXPECT_EQ(seen[0], seen[2]);
    EXPECT_EQ(seen[0].back(), "stopSkipTimer();");
}

// A click makes the page load again in the same view. The counts that follow guard against the
// second load repeating what the first one set up.
TEST_F(XPromoHTMLStageTest, AfterAReloadThePageHasItsScriptsAndEachMessageActsOnce) {
    auto& view = Loaded(-1, 5000, 20000);
    EXPECT_EQ(Backgrounds(), 1);
    view.SendMessage("cta_clicked");
    Frames(10);
    EXPECT_EQ(view.pagesFinished(), 2);
    // Still two after the second load: the page scripts stay with the view and aren't added again.
    EXPECT_EQ(view.pageScripts().size(), 2u);
    // The store opens once, at the reloaded page's start.
    EXPECT_EQ(Platform::UrlOpener::Opened(), (std::vector<std::string>{XPromoState::StoreLink()}));
    // Reports the click-through view as closed, upon which the stage shows its page again.
    ZBXPromo::Events::XPromoDisplayDriverEvents::SendOnDestroyedUniWebViewURLEvent();
    EXPECT_TRUE(view.visible());
    // Exactly 1 here shows that the message handler is attached once; a second attachment during
    // the reload would count this touch twice.
    view.SendMessage("mouse_down", Args{{"key", "120"}, {"anotherKey", "300"}});
    EXPECT_EQ(Counts()[5], 1);
    EXPECT_EQ(Backgrounds(), 1);
    EXPECT_EQ(Engine::GameObject::FindObjectsOfType<ZBXPromo::UI::DurationTimer>().size(), 1u);
    view.SendMessage("close_ad");
    // The exit repeats the all-zero map encoded at the click, although cell 5 has been touched
    // since: the map handed out is the one of the click.
    EXPECT_EQ(outcomes.lines,
              (std::vector<std::string>{"click " + MapWith(-1), "exit " + MapWith(-1)}));
    Frames(1);
    EXPECT_EQ(Backgrounds(), 0);
}

TEST_F(XPromoHTMLStageTest, PauseStopsThePageTimersAndResumeStartsThemWithAnEmptyMap) {
    auto& view = Loaded(3000, 5000, 20000);
    view.SendMessage("mouse_down", Args{{"key", "120"}, {"anotherKey", "300"}});
    // Remembering the length lets the test compare just the statements added by the pause, and
    // further down those added by the resume.
    const std::size_t before = view.evaluated().size();
    ZBCore::Events::CoreEvents::highPriorityOnApplicationPause.Raise(true);
    EXPECT_EQ(std::vector<std::string>(view.evaluated().begin() + before, view.evaluated().end()),
              (std::vector<std::string>{"stopTimer();", "stopSkipTimer();"}));
    EXPECT_FALSE(stage->durationTimer()->running());
    const std::size_t paused = view.evaluated().size();
    ZBCore::Events::CoreEvents::highPriorityOnApplicationPause.Raise(false);
    EXPECT_EQ(std::vector<std::string>(view.evaluated().begin() + paused, view.evaluated().end()),
              (std::vector<std::string>{"startSkipTimer();", "startCloseTimer();",
                                        "document.getElementById('vid')?.play();"}));
    EXPECT_TRUE(stage->durationTimer()->running());
    EXPECT_TRUE(view.visible());
    // The touch made before the pause is gone, because resuming starts the heat map afresh.
    EXPECT_EQ(Counts(), std::vector<std::uint8_t>(50, 0));
}

// ---- pages that cannot be shown

struct LoadCase {
    const char* name;
    std::function<void(XPromoHTMLStageTest&)> arrange;
    int framesBefore;  // frames with no failure yet
    int framesAfter;   // then at most this many more until it fails
};

// Each case spoils one thing before the start and expects a single "failed" line and no leftover
// objects. Where both frame numbers are 0, the failure has to be there as soon as Initialise
// returns.
TEST_F(XPromoHTMLStageTest, APageThatNeverLoadsEndsTheDisplayAsFailed) {
    const LoadCase cases[] = {
        {"not_cached", [](XPromoHTMLStageTest& t) { t.files.erase("ad.html"); }, 0, 0},
        {"outside_the_device_folders",
         [](XPromoHTMLStageTest& t) { t.files["ad.html"] = (FILES / "city_racer.html").string(); },
         0, 0},
        {"linked_out_of_the_folder",
         [](XPromoHTMLStageTest& t) {
             // The link lies inside the allowed folder but leads out of it, so a check of the path
             // as written would accept it. The remove call makes room first, since create_symlink
             // throws on an existing name.
             const auto link = t.page.parent_path() / "link.html";
             std::filesystem::remove(link);
             std::filesystem::create_symlink(FILES / "city_racer.html", link);
             t.files["ad.html"] = link.string();
         },
         0, 0},
        {"load_error",
         [](XPromoHTMLStageTest&) {
             ScriptedWebView::SetScript({ScriptedWebView::Outcome::Fails, 2});
         },
         0, 3},
        {"never_finishes",
         [](XPromoHTMLStageTest&) {
             // The stage has to give up by itself: 590 frames pass without a failure, and it must
             // come within the next 12, so at frame 591 to 602.
             ScriptedWebView::SetScript({ScriptedWebView::Outcome::NeverFinishes, 2});
         },
         590, 12},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Undoes the previous case's change to the map and the load script before the next one is
        // arranged. Arranging must come before Start, where the address is looked up.
        files["ad.html"] = page.string();
        ScriptedWebView::SetScript({});
        c.arrange(*this);
        Start(-1, 5000, 20000);
        Frames(c.framesBefore);
        if (c.framesBefore > 0) {
            EXPECT_TRUE(outcomes.lines.empty());
        }
        for (int i = 0; i < c.framesAfter && outcomes.lines.empty(); ++i)
            host.Step();
        EXPECT_EQ(outcomes.lines, (std::vector<std::string>{"failed"}));
        Frames(1);
        EXPECT_EQ(Backgrounds(), 0);
        EXPECT_EQ(Engine::GameObject::Find("XPromoHTMLWebView"), nullptr);
        stage.reset();
        Frames(1);
    }
}

// Refused navigations are checked twice, by the entry in the call log and by the unchanged
// address. An https address is followed, which shows that the view doesn't simply refuse
// everything.
TEST_F(XPromoHTMLStageTest, ThePageCannotNavigateAway) {
    auto& view = Loaded(-1, 5000);
    view.Navigate("file:///etc/passwd");
    view.Navigate("javascript:alert(1)");
    view.Navigate("data:text/html,<b>x</b>");
    const auto& calls = view.calls();
    for (const char* refused : {"refused file:///etc/passwd", "refused javascript:alert(1)",
                                "refused data:text/html,<b>x</b>"}) {
        EXPECT_NE(std::find(calls.begin(), calls.end(), refused), calls.end()) << refused;
    }
    EXPECT_EQ(view.url(), "file://" + std::filesystem::canonical(page).string());
    view.Navigate("https://store.example/app");
    EXPECT_EQ(view.url(), "https://store.example/app");
}

// The stand-in view holds a page to its folder as the real one does, and says so once a page.
TEST_F(XPromoHTMLStageTest, ThePageReachesOnlyItsOwnFolder) {
    auto& view = Loaded(-1, 5000);
    const auto folder = page.parent_path();
    // The temporary stream closes at the end of the statement, so the content is on disk before
    // the page asks for it.
    std::ofstream(folder / "inside.js") << "1";
    std::ofstream(folder.parent_path() / "outside.js") << "1";
    std::filesystem::create_symlink(folder.parent_path() / "outside.js", folder / "link.js");
    Platform::LogCapture log;
    // Both message schemes pass although they name no file, since messages to the stage travel as
    // requests as well.
    for (const char* allowed : {"inside.js", "./inside.js", "zembra://close_ad", "mraid://open"})
        EXPECT_TRUE(view.Request(allowed)) << allowed;
    // link.js has a name inside the folder but a target outside, and missing.js resolves to
    // nothing; both are refused like the absolute paths and the network addresses.
    for (const char* refused :
         {"../outside.js", "link.js", "missing.js", "file:///etc/passwd", "/etc/passwd",
          "http://127.0.0.1:8080/_admin/faults", "https://example.invalid/x.js",
          "data:text/javascript,1", "ws://127.0.0.1:8080/"}) {
        EXPECT_FALSE(view.Request(refused)) << refused;
        const auto& calls = view.calls();
        EXPECT_NE(std::find(calls.begin(), calls.end(), std::string("refused request ") + refused),
                  calls.end())
            << refused;
    }
    const auto lines = log.Lines();
    // Nine requests were refused, yet the log line appears once for the page, so a page that keeps
    // asking can't flood the log.
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const auto& l) {
                                return l.message.find("refused the page's requests") !=
                                       std::string::npos;
                            }),
              1);
}

// ---- message URLs

struct ParseCase {
    const char* url;
    std::optional<WebView::Message> message;
};

// The scheme is matched without regard to case and must stand at the very start, followed by
// "://". In the query, %41 becomes "A" and "+" a space, the empty part between "&&" is skipped,
// and "b" without "=" gets an empty value. A broken escape such as %4 or %zz rejects the whole
// message instead of just that argument.
TEST(WebViewMessageTest, ParsesPathAndArgumentsOfItsOwnSchemeOnly) {
    const ParseCase cases[] = {
        {"zembra://close_ad", WebView::Message{"close_ad", {}}},
        {"zembra://close_ad/", WebView::Message{"close_ad", {}}},
        {"ZEMBRA://skip_ad?", WebView::Message{"skip_ad", {}}},
        {"zembra://mouse_down?key=120&anotherKey=300",
         WebView::Message{"mouse_down", {{"key", "120"}, {"anotherKey", "300"}}}},
        {"zembra://m?a=%41b+c&&b", WebView::Message{"m", {{"a", "Ab c"}, {"b", ""}}}},
        {"zembra://m?a=%4", std::nullopt},
        {"zembra://m?a=%zz", std::nullopt},
        {"mraid://open", std::nullopt},
        {"https://zembra://close_ad", std::nullopt},
        {"zembra:/close_ad", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        EXPECT_EQ(WebView::ParseMessage(c.url, WebView::MESSAGE_SCHEME), c.message);
    }
}

}  // namespace
