/*
 * Drives a scripted web view frame by frame and checks which notices, scripts and messages its
 * owner receives. Load only begins a page; the notices come from later Update calls, which Run
 * makes and records one frame at a time. The script that decides a load's outcome is static, so
 * the fixture resets it before and after a test.
 */
#include "platform/device/ScriptedWebView.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

namespace {

using Platform::ScriptedWebView;

// A view whose notices are kept as lines, one frame at a time.
class ScriptedWebViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        ScriptedWebView::Reset();
        // The page has to exist on disk, since a load of a missing file ends in an error.
        std::ofstream(dir.Path() / "page.html") << "<html></html>";
        view.onPageStarted = [this](const std::string& u) { notices.push_back("started " + u); };
        view.onPageFinished = [this](const std::string& u) { notices.push_back("finished " + u); };
        view.onLoadError = [this](const std::string& u, const std::string&) {
            notices.push_back("error " + u);
        };
    }
    void TearDown() override { ScriptedWebView::Reset(); }
    std::string Page() const { return "file://" + (dir.Path() / "page.html").string(); }
    // The notices of each of `frames` frames, "-" for none.
    std::vector<std::string> Run(int frames) {
        std::vector<std::string> out;
        for (int i = 0; i < frames; ++i) {
            notices.clear();
            view.Update();
            // Only the first notice of a frame is kept, and "-" stands for a quiet frame, so the
            // result has one entry per frame.
            out.push_back(notices.empty() ? "-" : notices.front());
        }
        return out;
    }

    TestSupport::TempDir dir{"police-webview"};
    ScriptedWebView view;
    std::vector<std::string> notices;
};

struct LoadCase {
    const char* name;
    ScriptedWebView::Outcome outcome;
    bool exists;
    std::vector<std::string> frames;  // with "P" for the page's URL
};

// The cases share one view, so a new Load must start afresh after whatever the last one left. With
// 2 in the script, a good page starts in the first frame and finishes two frames later, in the
// third. A missing file gives an error even though its script says it loads.
TEST_F(ScriptedWebViewTest, LoadsPlayOutOnTheOwnersFrames) {
    using O = ScriptedWebView::Outcome;
    const LoadCase cases[] = {
        {"file_finishes", O::Loads, true, {"started P", "-", "finished P", "-"}},
        {"missing_file_errs", O::Loads, false, {"error P", "-", "-", "-"}},
        {"scripted_error", O::Fails, true, {"error P", "-", "-", "-"}},
        {"never_finishes", O::NeverFinishes, true, {"started P", "-", "-", "-"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedWebView::SetScript({c.outcome, 2});
        const std::string url = c.exists ? Page() : "file://" + (dir.Path() / "gone.html").string();
        view.Load(url);
        std::vector<std::string> expected;
        for (std::string line : c.frames) {
            // The notice words hold no capital P, so the first one found is the placeholder, and
            // "started P" becomes "started " plus the URL.
            if (const auto at = line.find('P'); at != std::string::npos && line != "-")
                line.replace(at, 1, url);
            expected.push_back(line);
        }
        EXPECT_EQ(Run(4), expected);
    }
}

TEST_F(ScriptedWebViewTest, UserScriptsGoIntoEveryLoadAndStatementsNeedAPage) {
    view.AddUserScript("a();");
    view.Load(Page());
    // No page has finished yet, so this statement is dropped and must not turn up in evaluated()
    // later.
    view.EvaluateJavaScript("early();");
    Run(3);
    view.AddUserScript("b();");
    view.EvaluateJavaScript("now();");
    // A page keeps the user scripts that were there when it was loaded; b() was added afterwards
    // and waits for the reload.
    EXPECT_EQ(view.pageScripts(), (std::vector<std::string>{"a();"}));
    view.Reload();
    // The reload has taken the finished page away, so this is dropped just like the early
    // statement.
    view.EvaluateJavaScript("between();");
    Run(3);
    EXPECT_EQ(view.pageScripts(), (std::vector<std::string>{"a();", "b();"}));
    EXPECT_EQ(view.evaluated(), (std::vector<std::string>{"now();"}));
    EXPECT_EQ(view.pagesFinished(), 2);
}

TEST_F(ScriptedWebViewTest, NavigationsAskTheOwnerAndMessagesAreHandedOver) {
    std::vector<std::string> asked;
    std::vector<std::string> messages;
    view.onShouldStartLoad = [&](const std::string& u) {
        asked.push_back(u);
        // A prefix test: rfind from position 0 can match only at the start, so the file URL is
        // turned down.
        return u.rfind("https://", 0) == 0;
    };
    view.onMessage = [&](const auto& m) { messages.push_back("page " + m.path); };
    view.onMraidMessage = [&](const auto& m) { messages.push_back("mraid " + m.path); };
    view.Navigate("file:///etc/passwd");
    view.Navigate("zembra://close_ad");
    view.Navigate("mraid://open?url=x");
    view.Navigate("https://example.com/");
    EXPECT_EQ(asked, (std::vector<std::string>{"file:///etc/passwd", "https://example.com/"}));
    EXPECT_EQ(messages, (std::vector<std::string>{"page close_ad", "mraid open"}));
    EXPECT_EQ(view.url(), "https://example.com/");
}

}  // namespace
