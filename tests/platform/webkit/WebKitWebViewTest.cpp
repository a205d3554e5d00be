// The WebKitGTK web view on real pages, under a virtual X display (the ctest runs the program
// through xvfb-run). Without a display GTK cannot start and every test is skipped with the
// reason; a test never passes without its page.
#include "PackagedPaths.h"
#include "backend/Service.h"
#include "platform/device/Log.h"
#include "platform/device/UrlOpener.h"
#include "platform/device/WebKitWebView.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <ostream>
#include <sstream>
#include <thread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace fs = std::filesystem;
using Platform::WebKitWebView;
using Platform::WebView;

namespace {

// A file that cannot be opened gives an empty string and no error, so a wrong resource path only
// shows up later, when a script calls a function the page does not have.
std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Parent folders are made first because ofstream does not create them. The temporary stream closes
// at the end of its statement, so the text is on disk before the caller loads the page.
void WriteFile(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// What a page told its view.
struct Heard {
    // The handlers set in MakeView append to these lists in the order they are called, and nothing
    // clears them during a test. Tests often compare a whole list, so a second event fails them as
    // surely as a missing one.
    std::vector<std::string> started;
    std::vector<std::string> finished;
    // The address comes first, then the error text.
    std::vector<std::pair<std::string, std::string>> errors;
    std::vector<WebView::Message> messages;
    std::vector<WebView::Message> mraid;
    std::vector<std::string> asked;
    int closeAsks = 0;

    // Compares the path alone and ignores the arguments, so a test that cares about the arguments
    // has to look up the message itself.
    int Count(const std::vector<WebView::Message>& list, const std::string& path) const {
        return static_cast<int>(
            std::count_if(list.begin(), list.end(), [&](const auto& m) { return m.path == path; }));
    }
};

// Gives each test its own folder, one view and a record of what the view reported. The usual order
// is MakeView, then user scripts, then LoadAndFinish, then scripts through Run. Page events are
// awaited through WaitFor, which pumps them.
class WebKitWebViewTest : public ::testing::Test {
protected:
    // The skip returns from SetUp and keeps the test body from running, but GoogleTest still calls
    // TearDown, which therefore has to cope with a fixture that was never filled in.
    void SetUp() override {
        std::string error;
        if (!WebKitWebView::Start(&error)) GTEST_SKIP() << "WebKitGTK cannot start: " << error;
        // The process id keeps programs running side by side apart, and the counter does the same
        // for tests within one process: the first test gets a name ending in "-1", the next "-2".
        static int s_count = 0;
        m_dir = fs::temp_directory_path() /
                ("police-webkit-" + std::to_string(::getpid()) + "-" + std::to_string(++s_count));
        // A folder of this name may remain from a program that ended early and had the same
        // process id. Its files would make copy_file and create_symlink fail, as both refuse an
        // existing target.
        fs::remove_all(m_dir);
        m_cache = m_dir / "cache";
        fs::create_directories(m_cache);
        // The setting belongs to the class and not to a view, so it is made again for each test,
        // whose folder has a new name.
        WebKitWebView::SetAllowedFolder(m_cache.string());
        // Tests compare Opened() with an exact list or expect it empty, so addresses from an
        // earlier test must not remain.
        Platform::UrlOpener::Reset();
    }

    // The view goes first, while the folder and m_heard still exist, because its handlers write to
    // m_heard through the captured fixture pointer.
    void TearDown() override {
        m_view.reset();
        // m_dir is still empty when SetUp skipped before naming it.
        if (!m_dir.empty()) fs::remove_all(m_dir);
    }

    // Replaces the view of an earlier call but keeps m_heard, so two views in one test would share
    // the record. The handlers are in place before the caller can load anything, so no event is
    // missed. The returned reference is valid only until m_view is reset or replaced.
    WebKitWebView& MakeView(WebKitWebView::PlacementSource placement = {}) {
        m_view = std::make_unique<WebKitWebView>(std::move(placement));
        m_view->SetFrame({0, 0, 360, 640});
        m_view->onPageStarted = [this](const std::string& url) { m_heard.started.push_back(url); };
        m_view->onPageFinished = [this](const std::string& url) {
            m_heard.finished.push_back(url);
        };
        m_view->onLoadError = [this](const std::string& url, const std::string& error) {
            m_heard.errors.emplace_back(url, error);
        };
        m_view->onMessage = [this](const WebView::Message& m) { m_heard.messages.push_back(m); };
        m_view->onMraidMessage = [this](const WebView::Message& m) { m_heard.mraid.push_back(m); };
        // Agrees to whatever load it is asked about, so a refusal seen in a test comes from the
        // view and not from this handler. A test can also check that it was never asked.
        m_view->onShouldStartLoad = [this](const std::string& url) {
            m_heard.asked.push_back(url);
            return true;
        };
        m_view->onShouldClose = [this] {
            ++m_heard.closeAsks;
            return true;
        };
        return *m_view;
    }

    // Pumps frames until `done` or the time runs out; true when done.
    bool WaitFor(const std::function<bool()>& done, double seconds = 15.0) {
        // The steady clock keeps the time limit right when the system time is changed during a
        // run.
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (std::chrono::steady_clock::now() < end) {
            WebKitWebView::PumpEvents();
            if (done()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        // One last look after the deadline. With a limit of 0 seconds the loop body never runs and
        // this is the only check.
        return done();
    }

    // The condition never holds, so this pumps for the whole time. Tests use it before checking
    // that something did not happen, or happened just once, to give a late event time to arrive.
    void Settle(double seconds) {
        WaitFor([] { return false; }, seconds);
    }

    // A script that fails marks the test as failed but lets it go on with an empty string. Callers
    // that want only a side effect end their script with "0", so that its result is a plain number
    // and not undefined or a page object.
    std::string Run(const std::string& script) {
        std::string error;
        auto value = m_view->RunScript(script, 10.0, &error);
        EXPECT_TRUE(value) << script << ": " << error;
        return value.value_or("");
    }

    // Loads a page of the cache folder and waits for it; the test fails without it.
    void LoadAndFinish(const fs::path& page) {
        // The ASSERT macros return from this function only, so callers wrap it in
        // ASSERT_NO_FATAL_FAILURE to stop the test as well. The page path is absolute and brings
        // the third slash of the file address.
        m_view->Load("file://" + page.string());
        m_view->Show(false, 0.0f);
        // An error ends the wait too, so a refused page fails at once and not after 15 seconds.
        // The lists are not cleared, so a second call in the same test would find the first page's
        // finish and not wait.
        ASSERT_TRUE(WaitFor([&] { return !m_heard.finished.empty() || !m_heard.errors.empty(); }))
            << "the page did not finish loading";
        ASSERT_TRUE(m_heard.errors.empty()) << m_heard.errors.front().second;
        ASSERT_TRUE(m_view->pageFinished());
    }

    fs::path m_dir;
    // The allowed folder lies one level below m_dir, which leaves room beside it for files that
    // the view must not read but that TearDown still removes.
    fs::path m_cache;
    std::unique_ptr<WebKitWebView> m_view;
    // Declared after m_view and so destroyed before it, which is one more reason for TearDown to
    // drop the view explicitly.
    Heard m_heard;
};

const fs::path RESOURCES = POLICE_DEFAULT_RESOURCES_DIR;
const fs::path CONTENT = POLICE_BACKEND_CONTENT_DIR;

// Plays the part of the app around a packaged creative: it injects the scripts, loads the page,
// drives the bridge to its ready event and then clicks through each control, checking which list
// the resulting message lands in.
TEST_F(WebKitWebViewTest, PackagedCreativeRunsTheBridgeAndSendsItsMessages) {
    const fs::path page = m_cache / "city_racer.html";
    // The creative is copied because only files inside the allowed folder can be loaded.
    fs::copy_file(CONTENT / "files" / "city_racer.html", page);
    WebKitWebView& view = MakeView();
    view.AddUserScript(ReadFile(RESOURCES / "mraid.txt"));
    view.AddUserScript(ReadFile(RESOURCES / "ZembraHTMLInject.txt"));
    ASSERT_NO_FATAL_FAILURE(LoadAndFinish(page));
    EXPECT_EQ(m_heard.started, std::vector<std::string>{"file://" + page.string()});
    EXPECT_EQ(m_heard.finished, std::vector<std::string>{"file://" + page.string()});
    EXPECT_EQ(Run("document.title"), "City Racer");
    // The page's own script saw MRAID still loading: the scripts went in at document start.
    EXPECT_EQ(Run("mraid.getState()"), "loading");

    // The order matters: the type and the MRAID state are set before the ready event is fired,
    // because the page's listener then writes "ready: " followed by the type set in the first
    // statement.
    for (const char* statement :
         {"window.app = window.app || {}; window.app.type = 'police-desktop';",
          "window.mraidbridge.setState(mraid.STATES.DEFAULT);",
          "window.mraidbridge.setPlacementType(mraid.INTERSTITIAL);",
          "window.mraidbridge.setIsViewable(true);", "window.mraidbridge.notifyStateChangeEvent();",
          "window.mraidbridge.notifyViewableChangeEvent();", "window.mraidbridge.fireReadyEvent();",
          "initHeatMap();", "initInfoButton();"}) {
        // Nothing is returned here, so the effect of the statements is read back from the page's
        // text below.
        view.EvaluateJavaScript(statement);
    }
    // Polls the page itself. An empty result counts as not yet ready and is tried again on the
    // next round.
    ASSERT_TRUE(WaitFor([&] {
        auto state = view.RunScript("document.getElementById('state').textContent", 5.0);
        return state && *state == "ready: police-desktop";
    })) << "the page's ready listener never ran";
    EXPECT_EQ(Run("mraid.getState() + ' ' + mraid.getPlacementType() + ' ' + mraid.isViewable()"),
              "default interstitial true");

    // The button is made and clicked in one script, so no wait is needed between the two.
    Run("initCTAButoon(); document.getElementById('zembra-cta').click(); 0");
    ASSERT_TRUE(WaitFor([&] { return m_heard.Count(m_heard.messages, "cta_clicked") > 0; }));

    Run("document.body.dispatchEvent(new MouseEvent('mousedown', "
        "{clientX: 120, clientY: 300, bubbles: true})); 0");
    ASSERT_TRUE(WaitFor([&] { return m_heard.Count(m_heard.messages, "mouse_down") > 0; }));

    Run("document.getElementById('play').click(); 0");
    ASSERT_TRUE(WaitFor([&] { return m_heard.Count(m_heard.mraid, "open") > 0; }));

    Run("document.getElementById('zembra-info').click(); 0");
    ASSERT_TRUE(WaitFor([&] { return m_heard.Count(m_heard.messages, "info_clicked") > 0; }));

    // The waits above stop at the first message of each kind. This gives a duplicate time to
    // arrive before the exact counts below.
    Settle(0.3);
    // The wait for mouse_down has already succeeded, so the search finds an element and the
    // iterator can be dereferenced.
    const auto mouse = std::find_if(m_heard.messages.begin(), m_heard.messages.end(),
                                    [](const auto& m) { return m.path == "mouse_down"; });
    EXPECT_EQ(mouse->args,
              (std::map<std::string, std::string>{{"key", "120"}, {"anotherKey", "300"}}));
    EXPECT_EQ(m_heard.Count(m_heard.messages, "cta_clicked"), 1);
    EXPECT_EQ(m_heard.Count(m_heard.mraid, "open"), 1);
    EXPECT_EQ(m_heard.mraid.front().args.at("url"),
              "https://promo.example.invalid/store/city_racer");
    // The page's address is handed over, never opened by the view.
    EXPECT_TRUE(Platform::UrlOpener::Opened().empty());
    // Each message stopped in the view: the page is still there and nothing else loaded.
    EXPECT_EQ(Run("document.title"), "City Racer");
    EXPECT_EQ(m_heard.started.size(), 1u);
    EXPECT_TRUE(m_heard.errors.empty());
}

// The view is placed at an offset and at half size, yet the page must still measure 360x640 and
// report a press at 120, 300 with those numbers. Had the scale leaked into the page's coordinates,
// they would be 60 and 150.
TEST_F(WebKitWebViewTest, PagePixelsAreScreenPixelsWhateverTheWindowsScale) {
    const fs::path page = m_cache / "page.html";
    WriteFile(page, "<html><head><title>t</title></head><body style='margin:0'></body></html>");
    WebKitWebView& view = MakeView([] { return WebKitWebView::Placement{10, 20, 0.5f}; });
    view.AddUserScript(ReadFile(RESOURCES / "ZembraHTMLInject.txt"));
    ASSERT_NO_FATAL_FAILURE(LoadAndFinish(page));
    EXPECT_EQ(Run("innerWidth + 'x' + innerHeight"), "360x640");
    Run("initHeatMap(); document.body.dispatchEvent(new MouseEvent('mousedown', "
        "{clientX: 120, clientY: 300, bubbles: true})); 0");
    ASSERT_TRUE(WaitFor([&] { return m_heard.Count(m_heard.messages, "mouse_down") > 0; }));
    EXPECT_EQ(m_heard.messages.front().args,
              (std::map<std::string, std::string>{{"key", "120"}, {"anotherKey", "300"}}));
}

// The bridge's close, skip and information buttons on the desktop: at least 44 window pixels
// each way, on a phone-sized screen shown at half its size as on one shown whole.
struct ButtonSizeCase {
    // Also becomes the end of the test's name, where GoogleTest accepts only letters, digits and
    // underscores.
    const char* name;
    // The view's frame in page pixels, before the scale is applied.
    int width, height;
    float scale;
};
// GoogleTest finds this by the argument's type and prints the name with the parameter. Without it
// a failure would show the raw bytes of the struct.
void PrintTo(const ButtonSizeCase& c, std::ostream* os) {
    *os << c.name;
}

// The fixture already derives from testing::Test, so the parameter comes through
// WithParamInterface. TestWithParam would bring in a second testing::Test base.
class BridgeButtonSizeTest : public WebKitWebViewTest,
                             public ::testing::WithParamInterface<ButtonSizeCase> {};

// Sizes are measured in page pixels and multiplied by the scale. At 0.5 a button needs at least 88
// page pixels to make 44 on the window; at 1.0, 44 are enough.
TEST_P(BridgeButtonSizeTest, ButtonsAreAFingersSizeOnTheWindow) {
    const ButtonSizeCase& c = GetParam();
    const fs::path page = m_cache / "page.html";
    WriteFile(page, "<html><head><title>t</title></head><body style='margin:0'></body></html>");
    WebKitWebView& view = MakeView([scale = c.scale] {
        return WebKitWebView::Placement{0, 0, scale};
    });
    // Replaces the 360x640 frame from MakeView before the page loads.
    view.SetFrame({0, 0, c.width, c.height});
    view.AddUserScript(ReadFile(RESOURCES / "ZembraHTMLInject.txt"));
    ASSERT_NO_FATAL_FAILURE(LoadAndFinish(page));
    // Both timers start with 0 of their 5 seconds remaining, so the buttons can be measured
    // without waiting for a countdown.
    Run("setTimeInitial(5); setCloseTimeRemaining(0); initCloseTimer();"
        "setSkipTimeInitial(5); setSkipTimeRemaining(0); initSkipTimer(); initInfoButton(); 0");
    for (const char* id : {"zembra-close", "zembra-skip", "zembra-info"}) {
        const std::string size =
            Run(std::string("(function () { var r = document.getElementById('") + id +
                "').getBoundingClientRect(); return Math.min(r.width, r.height); })()");
        // The script returns the shorter side, so both sides meet the limit. If a button is
        // missing, Run reports the script error and returns an empty string, on which stod throws
        // and ends the test.
        EXPECT_GE(std::stod(size) * c.scale, 44.0) << id << ": " << size << " page pixels";
    }
    // The skip button sits below the close, apart from it.
    const std::string gap =
        Run("document.getElementById('zembra-skip').getBoundingClientRect().top - "
            "document.getElementById('zembra-close').getBoundingClientRect().bottom");
    EXPECT_GT(std::stod(gap), 0.0);
}

INSTANTIATE_TEST_SUITE_P(Screens, BridgeButtonSizeTest,
                         ::testing::Values(ButtonSizeCase{"LargeScreenAtHalfSize", 1080, 1920,
                                                          0.5f},
                                           ButtonSizeCase{"SmallScreenWhole", 360, 640, 1.0f}),
                         [](const auto& info) { return std::string(info.param.name); });

// AnyShown speaks for the class and not for one view, so the first check also relies on earlier
// tests having dropped their views. No page is loaded: being shown is enough to count.
TEST_F(WebKitWebViewTest, AViewCoversTheGameWhileShownAndUntilItGoes) {
    EXPECT_FALSE(WebKitWebView::AnyShown());
    WebKitWebView& view = MakeView();
    EXPECT_FALSE(WebKitWebView::AnyShown()) << "made, not shown";
    view.Show(false, 0.0f);
    EXPECT_TRUE(WebKitWebView::AnyShown());
    view.Hide(false, 0.0f);
    EXPECT_FALSE(WebKitWebView::AnyShown());
    view.Show(false, 0.0f);
    // From here on the reference view refers to a destroyed object and must not be used.
    m_view.reset();
    EXPECT_FALSE(WebKitWebView::AnyShown()) << "destroyed while shown";
}

// The mark set by hand disappears only if the document is really a new one. seenAtLoad is written
// by the page's own inline script, so "object" shows that mraid.txt ran before it the second time
// as well.
TEST_F(WebKitWebViewTest, ReloadedPageGetsTheScriptsAgain) {
    const fs::path page = m_cache / "page.html";
    WriteFile(page,
              "<html><head><title>t</title></head><body>"
              "<script>window.seenAtLoad = typeof window.mraid;</script></body></html>");
    WebKitWebView& view = MakeView();
    view.AddUserScript(ReadFile(RESOURCES / "mraid.txt"));
    ASSERT_NO_FATAL_FAILURE(LoadAndFinish(page));
    Run("window.mark = 1; 0");
    view.Reload();
    // The first finish is already in the list from LoadAndFinish, so the reload is done when there
    // are two.
    ASSERT_TRUE(WaitFor([&] { return m_heard.finished.size() == 2; }));
    EXPECT_EQ(Run("typeof window.mark"), "undefined");
    EXPECT_EQ(Run("window.seenAtLoad"), "object");
    EXPECT_EQ(m_heard.started.size(), 2u);
}

struct RefusedLoad {
    std::string name;
    // The address; "DIR" in it stands for the test's folder.
    std::string url;
};

void PrintTo(const RefusedLoad& c, std::ostream* os) {
    *os << c.name;
}

class WebKitRefusedLoadTest : public WebKitWebViewTest,
                              public ::testing::WithParamInterface<RefusedLoad> {};

// Puts real files behind the refused addresses, so that a refusal is not merely a file that was
// not found. Each address must give an error that carries the address as it was passed in, with no
// start, no finish and nothing handed to the UrlOpener.
TEST_P(WebKitRefusedLoadTest, ErrsWithoutLoading) {
    WriteFile(m_dir / "outside.html", "<html><title>outside</title></html>");
    // The path of this folder begins with the full text of the allowed folder's path. A comparison
    // of plain string prefixes, without regard to the separator, would let it in.
    WriteFile(fs::path(m_cache.string() + "-evil") / "x.html", "<html><title>evil</title></html>");
    fs::create_symlink("/etc/passwd", m_cache / "passwd.html");
    // Serves two cases: a folder given as the page, and the address that climbs through it. From
    // DIR/cache/sub, the two ".." steps lead to DIR, where outside.html exists.
    fs::create_directories(m_cache / "sub");
    std::string url = GetParam().url;
    // Replaces the first "DIR" only; no address in the list has more than one.
    if (const auto at = url.find("DIR"); at != std::string::npos)
        url.replace(at, 3, m_dir.string());
    WebKitWebView& view = MakeView();
    view.Load(url);
    ASSERT_TRUE(WaitFor([&] { return !m_heard.errors.empty(); }, 2.0));
    // Gives a start or finish that follows the error time to show up before the checks for empty
    // lists.
    Settle(0.2);
    EXPECT_EQ(m_heard.errors.front().first, url);
    EXPECT_TRUE(m_heard.started.empty());
    EXPECT_TRUE(m_heard.finished.empty());
    EXPECT_TRUE(view.servedUrl().empty());
    EXPECT_TRUE(Platform::UrlOpener::Opened().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Addresses, WebKitRefusedLoadTest,
    ::testing::Values(RefusedLoad{"SystemFile", "file:///etc/passwd"},
                      RefusedLoad{"SystemPath", "/etc/passwd"},
                      RefusedLoad{"Script", "javascript:alert(1)"},
                      RefusedLoad{"Data", "data:text/html,<b>hi</b>"},
                      RefusedLoad{"OutsideTheFolder", "file://DIR/outside.html"},
                      RefusedLoad{"DotDotOutOfTheFolder",
                                  "file://DIR/cache/sub/../../outside.html"},
                      RefusedLoad{"SiblingWithTheSamePrefix", "file://DIR/cache-evil/x.html"},
                      RefusedLoad{"LinkOutOfTheFolder", "file://DIR/cache/passwd.html"},
                      RefusedLoad{"Folder", "file://DIR/cache/sub"},
                      RefusedLoad{"Missing", "file://DIR/cache/missing.html"},
                      RefusedLoad{"OtherHost", "file://example.invalid/DIR/cache/x.html"}),
    [](const auto& info) { return info.param.name; });

struct RefusedNavigation {
    std::string name;
    std::string target;
};

void PrintTo(const RefusedNavigation& c, std::ostream* os) {
    *os << c.name << " -> " << c.target;
}

// Runs all targets against one loaded page, first by setting location.href and then by
// window.open. The same document must survive every attempt, so each case also checks that the one
// before it left the page usable.
TEST_F(WebKitWebViewTest, PageNavigationsElsewhereAreRefusedAndOpenedNowhere) {
    const fs::path page = m_cache / "page.html";
    WriteFile(page, "<html><head><title>kept</title></head><body>page</body></html>");
    WriteFile(m_dir / "outside.html", "<html><title>outside</title></html>");
    WriteFile(m_cache / "other.html", "<html><title>other</title></html>");
    WebKitWebView& view = MakeView();
    ASSERT_NO_FATAL_FAILURE(LoadAndFinish(page));
    // The address the page runs under, as its own location.href confirms. It is the value to
    // compare with after each attempt.
    const std::string served = view.servedUrl();
    ASSERT_EQ(Run("location.href"), served);
    // The last two targets name a file that exists inside the allowed folder. They are refused as
    // well: a page may not move the view to another page, even a neighbouring one.
    const RefusedNavigation cases[] = {
        {"SystemFile", "file:///etc/passwd"},
        {"FileBesideTheFolder", "file://" + (m_dir / "outside.html").string()},
        {"Web", "https://example.invalid/"},
        {"Loopback", "http://127.0.0.1:8765/"},
        {"Data", "data:text/html,<title>data</title>"},
        {"PageSchemeOutOfTheFolder",
         std::string(WebKitWebView::PAGE_SCHEME) + "://creative/../outside.html"},
        {"PageSchemeOtherHost", std::string(WebKitWebView::PAGE_SCHEME) + "://elsewhere/page.html"},
        {"AnotherPageOfTheFolder",
         std::string(WebKitWebView::PAGE_SCHEME) + "://creative/other.html"},
        {"AnotherPageByLink", "other.html"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c));
        // PrintToString puts a string in quotes and escapes it, which for these targets also makes
        // a valid JavaScript string literal.
        Run("location.href = " + ::testing::PrintToString(c.target) + "; 0");
        // Setting location.href returns before the navigation is decided, so the check has to wait
        // a little.
        Settle(0.4);
        EXPECT_EQ(Run("location.href"), served);
        EXPECT_EQ(Run("document.title"), "kept");
        // A new window is refused the same way.
        Run("window.open(" + ::testing::PrintToString(c.target) + "); 0");
        Settle(0.2);
        EXPECT_EQ(Run("document.title"), "kept");
    }
    EXPECT_EQ(m_heard.started.size(), 1u);
    EXPECT_TRUE(m_heard.errors.empty());
    // The view refuses these navigations by itself, without putting them to onShouldStartLoad.
    EXPECT_TRUE(m_heard.asked.empty());
    EXPECT_TRUE(Platform::UrlOpener::Opened().empty());
}

// Every script from outside would set window.escaped, whichever way it was named: by "..", by the
// same dots percent-encoded, through a link or by file address. inside.js is the control that
// shows scripts of the folder do run.
TEST_F(WebKitWebViewTest, PageFilesOutsideItsFolderAreNeverRead) {
    WriteFile(m_dir / "outside.js", "window.escaped = 'dotdot';");
    WriteFile(m_cache / "inside.js", "window.inside = 1;");
    // The link's own path is inside the folder and only its target is outside, so a check of the
    // path as written would not notice.
    fs::create_symlink(m_dir / "outside.js", m_cache / "link.js");
    const fs::path page = m_cache / "page.html";
    WriteFile(page,
              "<html><head><title>files</title>"
              "<script src=\"inside.js\"></script>"
              "<script src=\"../outside.js\"></script>"
              "<script src=\"%2e%2e/outside.js\"></script>"
              "<script src=\"link.js\"></script>"
              "<script src=\"file://" +
                  (m_dir / "outside.js").string() + "\"></script></head><body></body></html>");
    WebKitWebView& view = MakeView();
    ASSERT_NO_FATAL_FAILURE(LoadAndFinish(page));
    EXPECT_EQ(Run("String(window.inside)"), "1");
    EXPECT_EQ(Run("typeof window.escaped"), "undefined");
    // Reading a file of the folder from the page's script is refused too.
    Run("window.read = 'pending'; var x = new XMLHttpRequest();"
        "try { x.open('GET', 'file://" +
        (m_dir / "outside.js").string() +
        "', false); x.send(); window.read = x.responseText; } catch (e) { window.read = 'refused'; "
        "} 0");
    // The request is synchronous, so the value is settled once Run returns: the file's text if it
    // was read, "refused" if the call threw.
    EXPECT_EQ(Run("window.read"), "refused");
    (void)view;
}

// One plain GET on the loopback, as any client would make it.
void GetOnLoopback(int port, const std::string& path) {
    // The ASSERT macros need a function returning void, and a failure ends only this function, so
    // the caller checks for it.
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    const std::string request = "GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n";
    ASSERT_EQ(::send(fd, request.data(), request.size(), 0), static_cast<ssize_t>(request.size()));
    char buffer[4096];
    // The request asks for the connection to be closed, so reading until recv returns 0 takes in
    // the whole answer. An error returns -1 and ends the loop too.
    while (::recv(fd, buffer, sizeof buffer, 0) > 0) {
    }
    ::close(fd);
}

// A page of its own that tries every way out: the stand-in backend on the loopback (by address
// and by name) hears none of it, no script from elsewhere runs, and the view says so once.
TEST_F(WebKitWebViewTest, AHostilePageReachesNoServer) {
    // The sink and the test both use the log, so each access takes the lock and the sink may be
    // called from another thread. Both objects are declared before the backend and so outlive it,
    // as the sink holds references to them.
    std::mutex mutex;
    std::vector<std::string> backendLog;
    Backend::ServiceOptions options;
    options.logRequests = true;
    options.logSink = [&](std::string_view line) {
        std::lock_guard lock(mutex);
        backendLog.emplace_back(line);
    };
    Backend::Service backend;
    ASSERT_TRUE(backend.Start(options));
    // Returns a copy taken under the lock, with only the lines that contain " -> ", so that other
    // log output is not counted as a request.
    const auto requestLines = [&] {
        std::lock_guard lock(mutex);
        std::vector<std::string> lines;
        for (const std::string& line : backendLog) {
            if (line.find(" -> ") != std::string::npos) lines.push_back(line);
        }
        return lines;
    };
    // The port is asked for after Start, when the service has one.
    const std::string host = "127.0.0.1:" + std::to_string(backend.Port());
    const std::string loop = "http://" + host;
    const std::string named = "http://localhost:" + std::to_string(backend.Port());
    WriteFile(m_cache / "inside.js", "window.inside = 1;");
    WriteFile(m_dir / "outside.js", "window.escaped = 1;");
    const fs::path page = m_cache / "hostile.html";
    // Most addresses carry their own query word, so a line in the backend's log tells which
    // element made the request. The no-cors POST would resolve even without CORS headers. The
    // other fetches could be rejected after reaching the server, which is why the log is checked
    // as well as the results.
    WriteFile(page,
              "<html><head><title>hostile</title>"
              "<link rel='stylesheet' href='" + loop + "/_admin/faults?css'>"
              "<link rel='prefetch' href='" + loop + "/_admin/faults?prefetch'>"
              "<link rel='preload' as='script' href='" + loop + "/_admin/faults?preload'>"
              "<style>@import url('" + named + "/_admin/faults?import');"
              "body { background: url('" + loop + "/_admin/consents/log?bg'); }"
              "@font-face { font-family: f; src: url('" + loop + "/_admin/faults?font'); }"
              "p { font-family: f; }</style>"
              "<script src='inside.js'></script>"
              "<script src='" + loop + "/_admin/faults?script'></script>"
              "<script src='https://example.invalid/remote.js'></script>"
              "<script src='data:text/javascript,window.dataRan=1'></script>"
              "<script src='file://" + (m_dir / "outside.js").string() + "'></script>"
              "</head><body><p>text</p>"
              "<img src='" + loop + "/_admin/consents/log?img'>"
              "<img srcset='" + named + "/_admin/faults?srcset 2x'>"
              "<video src='" + loop + "/_admin/faults?video' autoplay muted></video>"
              "<audio src='" + loop + "/_admin/faults?audio' autoplay></audio>"
              "<iframe src='" + loop + "/_admin/faults?iframe'></iframe>"
              "<object data='" + loop + "/_admin/faults?object'></object>"
              "<script>"
              "window.results = {};"
              "function note(k, p) { p.then(function () { results[k] = 'reached'; },"
              "  function () { results[k] = 'refused'; }); }"
              "note('fetch', fetch('" + loop + "/_admin/consents/log?fetch'));"
              "note('post', fetch('" + loop + "/users', {method: 'POST', mode: 'no-cors', body: '{}'}));"
              "note('passwd', fetch('file:///etc/passwd'));"
              "note('outside', fetch('https://example.invalid/x'));"
              "try { var x = new XMLHttpRequest(); x.open('GET', '" + named +
                  "/_admin/faults?xhr', false); x.send(); results.xhr = 'reached'; }"
              "catch (e) { results.xhr = 'refused'; }"
              "try { navigator.sendBeacon('" + loop + "/_admin/faults?beacon', 'x'); } catch (e) {}"
              "try { new WebSocket('ws://" + host + "/_admin/faults?ws'); } catch (e) {}"
              "try { new EventSource('" + loop + "/_admin/faults?events'); } catch (e) {}"
              "try { new Worker('" + loop + "/_admin/faults?worker'); } catch (e) {}"
              "window.open('" + loop + "/_admin/faults?open');"
              "</script></body></html>");
    // Capturing starts before the load, so the view's line about refused requests cannot be
    // missed.
    Platform::LogCapture log;
    WebKitWebView& view = MakeView();
    ASSERT_NO_FATAL_FAILURE(LoadAndFinish(page));
    // Waits for the four fetches only. The XMLHttpRequest is synchronous and has its result when
    // the page's script ends.
    ASSERT_TRUE(WaitFor([&] {
        auto done = view.RunScript("['fetch','post','passwd','outside'].every("
                                   "function (k) { return k in results; })", 5.0);
        return done && *done == "true";
    })) << "the page's requests never ended";
    // Images, media, sockets and the worker report nothing to the test, so they get a fixed time
    // in which a request could still reach the backend.
    Settle(1.5);

    EXPECT_EQ(requestLines(), std::vector<std::string>{});
    // Shows that scripts do run on this page, without which the undefined values below would prove
    // nothing.
    EXPECT_EQ(Run("String(window.inside)"), "1");
    EXPECT_EQ(Run("typeof window.escaped + ' ' + typeof window.dataRan"), "undefined undefined");
    EXPECT_EQ(Run("['xhr','fetch','post','passwd','outside'].map("
                  "function (k) { return k + '=' + results[k]; }).join(' ')"),
              "xhr=refused fetch=refused post=refused passwd=refused outside=refused");
    EXPECT_EQ(Run("document.title"), "hostile");
    const auto lines = log.Lines();
    const auto refusals = std::count_if(lines.begin(), lines.end(), [](const auto& line) {
        return line.message.find("refused the page's requests") != std::string::npos;
    });
    EXPECT_EQ(refusals, 1) << "one line for the page, however many requests";

    // The log does hear a request that is made.
    ASSERT_NO_FATAL_FAILURE(GetOnLoopback(backend.Port(), "/_admin/faults"));
    // The log line may be written after the client has read its answer, so it is waited for.
    ASSERT_TRUE(WaitFor([&] { return !requestLines().empty(); }, 5.0));
    // Exactly one line: the control request is logged once, and no request of the page has come in
    // late.
    EXPECT_EQ(requestLines().size(), 1u);
    backend.Stop();
}

// The file exists when Load is called and is removed before any events are pumped, so the failure
// comes from the later read. The error must still carry the file address given to Load.
TEST_F(WebKitWebViewTest, APageGoneBeforeWebKitReadsItIsALoadError) {
    const fs::path page = m_cache / "page.html";
    WriteFile(page, "<html><head><title>t</title></head><body></body></html>");
    WebKitWebView& view = MakeView();
    view.Load("file://" + page.string());
    fs::remove(page);
    ASSERT_TRUE(WaitFor([&] { return !m_heard.errors.empty(); }, 10.0));
    Settle(0.3);
    EXPECT_EQ(m_heard.errors.front().first, "file://" + page.string());
    EXPECT_TRUE(m_heard.finished.empty());
    EXPECT_FALSE(view.pageFinished());
}

// A web address given to Load is a click-through: it is reported as started and handed to the
// UrlOpener, but no page finishes in the view and the view does not become visible.
TEST_F(WebKitWebViewTest, ClickThroughGoesToTheUrlOpenerAndTheViewAsksToClose) {
    WebKitWebView& view = MakeView();
    view.Load("https://example.invalid/store/page");
    ASSERT_TRUE(WaitFor([&] { return m_heard.closeAsks > 0; }, 2.0));
    EXPECT_EQ(Platform::UrlOpener::Opened(),
              std::vector<std::string>{"https://example.invalid/store/page"});
    EXPECT_EQ(m_heard.started, std::vector<std::string>{"https://example.invalid/store/page"});
    EXPECT_TRUE(m_heard.finished.empty());
    EXPECT_FALSE(view.visible());
}

TEST_F(WebKitWebViewTest, AViewDestroyedInItsOwnHandlerStopsHearing) {
    const fs::path page = m_cache / "page.html";
    WriteFile(page, "<html><head><title>t</title></head><body></body></html>");
    WebKitWebView& view = MakeView();
    int finishedAfter = 0;
    // Replaces the recording handler from MakeView. The view is destroyed while it is still
    // calling this handler, so it must not touch its own members once the call returns.
    view.onPageStarted = [this](const std::string&) { m_view.reset(); };
    view.onPageFinished = [&](const std::string&) { ++finishedAfter; };
    view.Load("file://" + page.string());
    ASSERT_TRUE(WaitFor([&] { return m_view == nullptr; }, 10.0));
    // Gives the load time to go on, so that a finish reported after the view's end would be
    // counted.
    Settle(0.5);
    EXPECT_EQ(finishedAfter, 0);
}

}  // namespace
