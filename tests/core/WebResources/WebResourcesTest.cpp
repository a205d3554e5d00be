/*
 * Drives the web resource cache against an HTTP host on the loopback: a request goes through
 * CacheResource, the body lands as a file on disk, a list file remembers it, and the outcome
 * reaches a delegate. A download has not reported when CacheResource returns, so tests step frames
 * until the expected number of reports is in. Answers that need no download come within the call
 * and are checked without stepping. A second manager that reads the same list file plays the part
 * of a restart. The parameterised suites pin the file format taken from a URL and the handling of
 * unusable list files.
 */
#include "core/WebResources/WebResourcesManager.h"

#include "../CoreHttpSupport.h"
#include "../StartupTestSupport.h"
#include "core/Utils/Encryption.h"
#include "core/Utils/TimeUtils.h"
#include "core/Ziroduzi/CoreAccess.h"
#include "platform/device/AtomicFile.h"
#include "support/DownloadHost.h"

#include <gmock/gmock.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::Pair;
using ZBCore::WebResources::WebResourcesManager;

// Keeps reports in the order they arrive, so a test can check sequence and repeats as well as
// outcomes. It is passed by address and lives on the test's stack, so a test lets its downloads
// report, or drops the manager, before it ends.
struct Recorder final : WebResourcesManager::IDelegate {
    void GetWebResourceCacheFinished(const std::string& resourceId, bool succeeded) override {
        reports.emplace_back(resourceId, succeeded);
    }
    std::vector<std::pair<std::string, bool>> reports;
};

// Downloads from a content-delivery host on the loopback (see DownloadHost).
class WebResourcesTest : public CoreTest::StartupFixture {
protected:
    // The host has to exist before MakeManager runs, because that asks it for the base address.
    void SetUp() override {
        StartupFixture::SetUp();
        m_server = std::make_unique<TestSupport::DownloadHost>();
        m_manager = MakeManager();
    }
    // Takes things down against the flow of use: the manager first, so that it can stop its
    // downloads, then the HTTP client, and the host they talk to after both.
    void TearDown() override {
        m_manager.reset();
        Platform::HttpClient::Reset();
        m_server.reset();
        StartupFixture::TearDown();
    }

    // Sets the address before Initialise, which reads the list file from disk. The result knows
    // just what earlier managers wrote there, and nothing of what they held in memory.
    std::unique_ptr<WebResourcesManager> MakeManager() {
        auto manager = std::make_unique<WebResourcesManager>();
        manager->SetContentDeliveryBaseAddress(m_server->Url("/"));
        manager->Initialise();
        return manager;
    }
    // Requests that reached the host. A count that stays put shows that an answer came from disk
    // or was refused locally.
    int Hits() { return m_server->Hits(); }
    // The count is the total since the recorder was made, not the number of new reports, so a
    // second wait on the same recorder asks for 2. Extra reports also satisfy it; the exact list
    // is checked afterwards.
    bool WaitForReports(const Recorder& recorder, std::size_t count) {
        return CoreTest::StepUntil(host, [&] { return recorder.reports.size() >= count; });
    }
    // Works out the expected path apart from ComposeResourcePath: the MD5 of the URL exactly as
    // passed to CacheResource, without the base address, then a dot and the format. The format is
    // thus the one part of the name that can carry text from the URL.
    static fs::path FileOf(const std::string& url, const std::string& format) {
        return WebResourcesManager::CACHED_RESOURCES_PATH() /
               (ZBCore::Utils::Encryption::CalculateMD5Hash(url) + "." + format);
    }
    // The marker makes an unreadable file differ from one with an empty body when a comparison
    // fails.
    static std::string Read(const fs::path& path) {
        return Platform::AtomicFile::Read(path).value_or("<none>");
    }

    std::unique_ptr<TestSupport::DownloadHost> m_server;
    std::unique_ptr<WebResourcesManager> m_manager;
};

TEST_F(WebResourcesTest, AResourceIsDownloadedOnceThenServedFromDiskAfterARestart) {
    Recorder recorder;
    m_manager->CacheResource("videos/clip.mp4", "clip", &recorder);
    EXPECT_TRUE(recorder.reports.empty());  // the download runs on
    ASSERT_TRUE(WaitForReports(recorder, 1));
    EXPECT_THAT(recorder.reports, ElementsAre(Pair("clip", true)));
    const fs::path file = FileOf("videos/clip.mp4", "mp4");
    // The host's body names the path it was asked for, so this also shows how base address and
    // relative URL were joined.
    EXPECT_EQ(Read(file), "body of /videos/clip.mp4");
    EXPECT_EQ(m_manager->GetCachedResource("videos/clip.mp4"), file.string());
    EXPECT_TRUE(m_manager->downloadingResources().empty());

    // The new manager is built, and has read the list, before the assignment destroys the old one.
    // The entry must therefore have been saved when the download finished; saving it on
    // destruction would be too late.
    m_manager = MakeManager();  // the next run
    EXPECT_TRUE(m_manager->IsResourceCached("videos/clip.mp4"));
    m_manager->CacheResource("videos/clip.mp4", "again", &recorder);
    // There is no wait before this check, because a cached resource is reported inside
    // CacheResource itself.
    EXPECT_THAT(recorder.reports, ElementsAre(Pair("clip", true), Pair("again", true)));
    // A few frames give an unwanted download the time to reach the host before the hits are
    // counted.
    host.RunFrames(5);
    EXPECT_EQ(Hits(), 1);
    EXPECT_EQ(m_manager->GetCachedResource("videos/clip.mp4"), file.string());
}

// Offline (no content host): what is cached still serves; nothing else is asked of anyone,
// and the manager a run makes starts with the run's host, never one of the build's.
TEST_F(WebResourcesTest, WithoutAContentHostOnlyTheCacheServes) {
    Recorder recorder;
    m_manager->CacheResource("videos/clip.mp4", "clip", &recorder);
    ASSERT_TRUE(WaitForReports(recorder, 1));

    // The default must be cleared before the manager is made, since the constructor takes its
    // address from it. MakeManager would not do here, as it sets the host's address.
    WebResourcesManager::SetDefaultContentDeliveryBaseAddress({});
    m_manager = std::make_unique<WebResourcesManager>();
    m_manager->Initialise();
    EXPECT_EQ(m_manager->contentDeliveryBaseAddress(), "");
    m_manager->CacheResource("videos/clip.mp4", "cached", &recorder);
    m_manager->CacheResource("videos/other.mp4", "other", &recorder);
    // Both new answers come within their calls: the cached file succeeds, and the unknown one
    // fails without a request.
    EXPECT_THAT(recorder.reports,
                ElementsAre(Pair("clip", true), Pair("cached", true), Pair("other", false)));
    host.RunFrames(5);
    EXPECT_EQ(Hits(), 1);
    EXPECT_EQ(Platform::HttpClient::InFlight(), 0u);
    EXPECT_TRUE(m_manager->downloadingResources().empty());

    WebResourcesManager::SetDefaultContentDeliveryBaseAddress(m_server->Url("/files/"));
    // A temporary that is never initialised is enough to show that the constructor picks up the
    // default.
    EXPECT_EQ(WebResourcesManager().contentDeliveryBaseAddress(), m_server->Url("/files/"));
    // The default is shared by the whole class, so it is emptied again to keep it from reaching
    // managers made later.
    WebResourcesManager::SetDefaultContentDeliveryBaseAddress({});
}

TEST_F(WebResourcesTest, AHostileUrlStaysInsideTheCacheFolder) {
    // The query goes first, which drops ".sh"; the last segment is then "evil", which has no dot,
    // so the format falls back to "bin". The ".m" belongs to an earlier segment and does not
    // count.
    const std::string url = "a/..%2F..%2Fx.m/../../evil?q=.sh";
    Recorder recorder;
    m_manager->CacheResource(url, "evil", &recorder);
    ASSERT_TRUE(WaitForReports(recorder, 1));
    EXPECT_THAT(recorder.reports, ElementsAre(Pair("evil", true)));
    const auto path = m_manager->GetCachedResource(url);
    ASSERT_TRUE(path.has_value());
    EXPECT_EQ(fs::path(*path), FileOf(url, "bin"));
    EXPECT_EQ(m_manager->cachedResources().at(url).format, "bin");
    // Nothing was written outside the list file and the cache folder.
    const fs::path folder = WebResourcesManager::CACHED_RESOURCES_PATH();
    // The walk covers the fixture's whole directory, so a file that left the cache folder but
    // stayed below that directory is found. Comparing the direct parent also rejects subfolders
    // inside the cache.
    for (const auto& entry : fs::recursive_directory_iterator(m_dir.Path())) {
        if (!entry.is_regular_file()) continue;
        const fs::path p = entry.path();
        EXPECT_TRUE(p == WebResourcesManager::CACHED_DATA_LIST_PATH() || p.parent_path() == folder)
            << p;
        EXPECT_NE(p.extension(), ".sh") << p;
    }
}

struct FormatCase {
    const char* url;
    const char* format;
};

// GoogleTest finds this by argument-dependent lookup and prints the URL of a failing case in place
// of the struct's raw bytes.
void PrintTo(const FormatCase& c, std::ostream* os) {
    *os << "'" << c.url << "'";
}

// Has no host or manager behind it, because FormatOf is static and works on the URL text alone.
class ResourceFormatTest : public ::testing::TestWithParam<FormatCase> {};

// The cases fix the rule: cut at "?" or "#", take the last path segment, then what follows its
// last dot, so "page.tar.gz" gives "gz". Ten characters are still accepted and eleven give "bin",
// as do an empty extension, a space or a percent sign. "f.png/.." gives "bin" because its last
// segment is "..".
TEST_P(ResourceFormatTest, TheFormatIsTheLastSegmentsPlainExtension) {
    EXPECT_EQ(WebResourcesManager::FormatOf(GetParam().url), GetParam().format);
}

INSTANTIATE_TEST_SUITE_P(
    Urls, ResourceFormatTest,
    ::testing::Values(FormatCase{"videos/clip.mp4", "mp4"}, FormatCase{"clip", "bin"},
                      FormatCase{"a.b/clip", "bin"}, FormatCase{"x.mp4?x=.sh", "mp4"},
                      FormatCase{"x?y=a.sh", "bin"}, FormatCase{"p.m4v#frag.exe", "m4v"},
                      FormatCase{"page.tar.gz", "gz"}, FormatCase{"f.", "bin"},
                      FormatCase{"f.abcdefghij", "abcdefghij"}, FormatCase{"f.abcdefghijk", "bin"},
                      FormatCase{"f.mp 4", "bin"}, FormatCase{"f.%2E%2E", "bin"},
                      FormatCase{"f.png/..", "bin"},
                      FormatCase{"a/..%2F..%2Fx.m/../../evil?q=.sh", "bin"}));

// The format is checked here again although FormatOf yields plain ones, because it can also come
// from the list file. A bad one gives no path at all, not a corrected one.
TEST_F(WebResourcesTest, AFileNameIsOnlyMadeFromAPlainFormat) {
    EXPECT_EQ(WebResourcesManager::ComposeResourcePath("videos/clip.mp4", "mp4"),
              FileOf("videos/clip.mp4", "mp4").string());
    EXPECT_EQ(WebResourcesManager::ComposeResourcePath("u", "../../evil"), std::nullopt);
    EXPECT_EQ(WebResourcesManager::ComposeResourcePath("u", ""), std::nullopt);
    EXPECT_EQ(WebResourcesManager::ComposeResourcePath("u", "a/b"), std::nullopt);
}

TEST_F(WebResourcesTest, AnHttpErrorIsAFailedDownloadAndALaterOneTriesAgain) {
    Recorder recorder;
    m_manager->CacheResource("missing.mp4", "m", &recorder);
    ASSERT_TRUE(WaitForReports(recorder, 1));
    EXPECT_THAT(recorder.reports, ElementsAre(Pair("m", false)));
    EXPECT_FALSE(m_manager->IsResourceCached("missing.mp4"));
    EXPECT_FALSE(fs::exists(FileOf("missing.mp4", "mp4")));
    // The URL has to leave this set after a failure; otherwise the next request would be refused
    // as already downloading.
    EXPECT_TRUE(m_manager->downloadingResources().empty());
    m_manager->CacheResource("missing.mp4", "m2", &recorder);
    ASSERT_TRUE(WaitForReports(recorder, 2));
    EXPECT_EQ(Hits(), 2);
}

TEST_F(WebResourcesTest, ASecondRequestDuringTheDownloadFailsAtOnceAndTheFirstGoesOn) {
    Recorder recorder;
    m_manager->CacheResource("gate.mp4", "first", &recorder);
    // One waiting request means the download is held at the host: it has started, and it cannot
    // finish before OpenGate.
    ASSERT_TRUE(CoreTest::StepUntil(host, [&] { return m_server->Server().Waiting() == 1; }));
    m_manager->CacheResource("gate.mp4", "second", &recorder);
    // The refused request is answered inside its own call, neither queued nor joined to the first,
    // which is why "second" comes before "first" below.
    EXPECT_THAT(recorder.reports, ElementsAre(Pair("second", false)));
    m_server->Server().OpenGate();
    ASSERT_TRUE(WaitForReports(recorder, 2));
    EXPECT_THAT(recorder.reports, ElementsAre(Pair("second", false), Pair("first", true)));
    EXPECT_EQ(Hits(), 1);
}

TEST_F(WebResourcesTest, AnEmptyUrlFailsAtOnce) {
    Recorder recorder;
    m_manager->CacheResource("", "none", &recorder);
    EXPECT_THAT(recorder.reports, ElementsAre(Pair("none", false)));
    // The delegate is optional; without one the failure has nobody to go to and the call just
    // returns.
    EXPECT_NO_THROW(m_manager->CacheResource("", "none"));
}

TEST_F(WebResourcesTest, AFileDeletedByHandIsNoLongerCached) {
    Recorder recorder;
    m_manager->CacheResource("videos/clip.mp4", "clip", &recorder);
    ASSERT_TRUE(WaitForReports(recorder, 1));
    m_manager->DeleteFromDisk("videos/clip.mp4");
    EXPECT_FALSE(fs::exists(FileOf("videos/clip.mp4", "mp4")));
    // This has to be read before the look-up below, because that finds the file gone and drops the
    // entry.
    EXPECT_EQ(m_manager->cachedResources().count("videos/clip.mp4"), 1u);  // until looked up
    EXPECT_FALSE(m_manager->IsResourceCached("videos/clip.mp4"));
    EXPECT_TRUE(m_manager->cachedResources().empty());
    EXPECT_EQ(m_manager->GetCachedResource("videos/clip.mp4"), std::nullopt);
    // The list file says so too.
    m_manager = MakeManager();
    EXPECT_TRUE(m_manager->cachedResources().empty());
}

TEST_F(WebResourcesTest, UseRefreshesTheTimeStampAndOnlyTheCoreAccessLookUpDoesNot) {
    fs::create_directories(WebResourcesManager::CACHED_RESOURCES_PATH());
    Platform::AtomicFile::Write(FileOf("old.png", "png"), std::string_view("picture"));
    Platform::AtomicFile::Write(FileOf("new.png", "png"), std::string_view("picture"));
    // Time stamps are seconds since the epoch. 1000 is under seventeen minutes into 1970 and so
    // long expired, while the other entry carries the present time.
    const std::int64_t now = ZBCore::Utils::TimeUtils::GetEpochTimeSeconds();
    const std::string list = R"({"resources":[{"url":"old.png","timeStamp":1000,"format":"png"},)"
                             R"({"url":"new.png","timeStamp":)" +
                             std::to_string(now) + R"(,"format":"png"}]})";
    Platform::AtomicFile::Write(WebResourcesManager::CACHED_DATA_LIST_PATH(), list);
    m_manager = MakeManager();
    ZBCore::Ziroduzi::InitialiseCoreZiroduzi(nullptr, nullptr, {}, nullptr, nullptr, nullptr,
                                             m_manager.get(), {}, nullptr);
    // This look-up goes through the core access, which leaves the stamp at 1000; CacheResource
    // below moves it to the present.
    EXPECT_TRUE(ZBCore::Ziroduzi::Core()->IsResourceCached("old.png"));
    EXPECT_EQ(m_manager->cachedResources().at("old.png").timeStamp, 1000);

    // The old one expires unless used first.
    auto expired = MakeManager();
    expired->RemoveExpiredResources();
    EXPECT_EQ(expired->cachedResources().count("old.png"), 0u);
    EXPECT_EQ(expired->cachedResources().count("new.png"), 1u);
    EXPECT_TRUE(fs::exists(FileOf("old.png", "png")));  // forgotten, not deleted

    auto used = std::make_unique<WebResourcesManager>();
    // The list is written anew, since the manager above has already expired the old entry. It must
    // be in place before Initialise, which is when it is read.
    Platform::AtomicFile::Write(WebResourcesManager::CACHED_DATA_LIST_PATH(), list);
    used->Initialise();
    Recorder recorder;
    used->CacheResource("old.png", "old", &recorder);
    EXPECT_THAT(recorder.reports, ElementsAre(Pair("old", true)));
    // At least, not equal: the clock may have moved on since the time was taken.
    EXPECT_GE(used->cachedResources().at("old.png").timeStamp, now);
    used->RemoveExpiredResources();
    EXPECT_EQ(used->cachedResources().count("old.png"), 1u);
    EXPECT_EQ(Hits(), 0);
}

// The text is an owned string because one case builds a long one at run time. The expected log
// text has a default, so a case names its own when it wants more than the general word.
struct DamagedListCase {
    const char* name;
    std::string text;
    const char* logged = "damaged";
};

void PrintTo(const DamagedListCase& c, std::ostream* os) {
    *os << c.name;
}

// Uses WithParamInterface, not TestWithParam, because the fixture already derives from
// testing::Test and a second such base would clash.
class DamagedListTest : public WebResourcesTest,
                        public ::testing::WithParamInterface<DamagedListCase> {};

TEST_P(DamagedListTest, ItIsDeletedAndTheCacheStartsEmptyKeepingTheFiles) {
    fs::create_directories(WebResourcesManager::CACHED_RESOURCES_PATH());
    Platform::AtomicFile::Write(FileOf("kept.png", "png"), std::string_view("picture"));
    Platform::AtomicFile::Write(WebResourcesManager::CACHED_DATA_LIST_PATH(), GetParam().text);
    // Capturing starts before the manager is made, because the list is read, and the complaint
    // logged, while it initialises.
    Platform::LogCapture log;
    m_manager = MakeManager();
    EXPECT_TRUE(m_manager->cachedResources().empty());
    // The list is removed but the pictures stay, so the cache forgets them without deleting them.
    EXPECT_FALSE(fs::exists(WebResourcesManager::CACHED_DATA_LIST_PATH()));
    EXPECT_TRUE(fs::exists(FileOf("kept.png", "png")));
    EXPECT_TRUE(log.Contains("damaged"));
    EXPECT_TRUE(log.Contains(GetParam().logged));
}

// One bad entry is enough to reject a whole list. The last case is 16 bytes of valid JSON followed
// by 1048576 spaces, 1048592 bytes in all, so its size alone is what gets it refused.
INSTANTIATE_TEST_SUITE_P(
    Lists, DamagedListTest,
    ::testing::Values(
        DamagedListCase{"not_json", "\x01\x02garbage"}, DamagedListCase{"empty", ""},
        DamagedListCase{"no_list", R"({"other":1})"},
        DamagedListCase{"entry_without_url", R"({"resources":[{"timeStamp":1,"format":"png"}]})"},
        DamagedListCase{"format_that_leaves_the_folder",
                        R"({"resources":[{"url":"u","timeStamp":1,"format":"../../x"}]})"},
        // Sound, but past what a list of this cache ever needs: not read at all.
        DamagedListCase{"over_its_cap",
                        R"({"resources":[]})" + std::string(Platform::FileCaps::MiB, ' '),
                        "over the cap of 1048576 bytes for a download-cache list"}));

TEST_F(WebResourcesTest, AManagerThatGoesStopsItsDownloadsWithoutReporting) {
    Recorder recorder;
    m_manager->CacheResource("gate.mp4", "late", &recorder);
    // The request must be held at the host when the manager goes, so that there is a running
    // download to stop.
    ASSERT_TRUE(CoreTest::StepUntil(host, [&] { return m_server->Server().Waiting() == 1; }));
    m_manager.reset();
    m_server->Server().OpenGate();
    // The gate is open by now, so these frames would bring in a late answer; the recorder is still
    // alive to catch it.
    host.RunFrames(30);
    EXPECT_TRUE(recorder.reports.empty());
    EXPECT_EQ(Platform::HttpClient::InFlight(), 0u);
}

}  // namespace
