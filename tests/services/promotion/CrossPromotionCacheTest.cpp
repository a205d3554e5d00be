// The promotion video cache on disk, downloading over HTTP from a host on the loopback.

#include "CrossPromotionTestSupport.h"

#include "core/CoreHttpSupport.h"
#include "core/Utils/Encryption.h"
#include "platform/device/AtomicFile.h"
#include "platform/device/Paths.h"
#include "services/promotion/CrossPromotionCache.h"
#include "settings/GameSettings.h"
#include "settings/SettingsSections.h"
#include "support/DownloadHost.h"

#include <gmock/gmock.h>

#include <filesystem>
#include <fstream>
#include <ostream>
#include <regex>

namespace PromotionTest {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ZBCrossPromotion::CrossPromotion::CPCacheData;
using ZBCrossPromotion::CrossPromotion::CrossPromotionCache;
using ZBCrossPromotion::CrossPromotion::CrossPromotionTypes;

// The expiry setting is in milliseconds while the cache counts in seconds, so a week goes in as 7
// * 86,400,000 and is expected back as 604,800.
constexpr std::int64_t DAY_MS = 86'400'000;

// A video host on the loopback (see DownloadHost) where "/big.mp4" is a body one byte over the
// cache's cap and "/fault.mp4" drops the connection halfway through its body.
class CrossPromotionCacheTest : public PromotionFixture {
protected:
    // Runs the base set-up first, then the host, then the cache, so that the first cache is made
    // with the fixture's inputs in place. Parameterised suites repeat this for each case, which
    // therefore begins with its own host and a hit count of its own.
    void SetUp() override {
        PromotionFixture::SetUp();
        m_server = std::make_unique<TestSupport::DownloadHost>([](httplib::Server& server) {
            server.Get("/big.mp4", [](const httplib::Request&, httplib::Response& res) {
                res.set_content(std::string(CrossPromotionCache::MAX_VIDEO_BYTES + 1, 'v'),
                                "video/mp4");
            });
            server.Get("/fault.mp4", [](const httplib::Request&, httplib::Response& res) {
                // The answer promises 1000 bytes. The first call, at offset 0, writes 400; the
                // next comes with offset 400 and returns false, which makes the server give up, so
                // the client holds 400 of 1000 bytes.
                res.set_content_provider(
                    1000, "video/mp4", [](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                        if (offset > 0) return false;  // the connection drops
                        sink.write(std::string(400, 'v').data(), 400);
                        return true;
                    });
            });
        });
        m_cache = MakeCache();
    }
    // Takes things down in the reverse of their use: the cache that starts downloads goes first,
    // then the HTTP client, and only then the host that answers them. The base fixture comes last,
    // as it was set up first.
    void TearDown() override {
        m_cache.reset();
        Platform::HttpClient::Reset();
        m_server.reset();
        PromotionFixture::TearDown();
    }

    std::unique_ptr<CrossPromotionCache> MakeCache() {
        CrossPromotionInputs inputs = Inputs();
        // Reads m_settings at the time of the call, not when the cache is made. SetExpiry can
        // therefore change the settings of a cache that SetUp has already built. The lambda holds
        // the fixture's pointer, so the cache must not outlive the fixture.
        inputs.settings = [this] { return m_settings; };
        auto cache = std::make_unique<CrossPromotionCache>(std::move(inputs));
        // Init reads the saved list, which is why the tests make a second cache to see what the
        // first one left on disk.
        cache->Init();
        return cache;
    }
    std::string Url(const std::string& path) { return m_server->Url(path); }
    // Caches the address and runs frames until no download is left.
    void CacheAndWait(const std::string& url) {
        m_cache->CacheVideo(url);
        // An ASSERT in a helper leaves only the helper: on a timeout the failure is recorded, but
        // the calling test goes on to its next line. For an address that is refused, the list of
        // downloads is empty from the start and there is nothing to wait for.
        ASSERT_TRUE(
            CoreTest::StepUntil(host, [&] { return m_cache->downloadingVideos().empty(); }));
    }
    int Hits() { return m_server->Hits(); }
    static fs::path DataDir() { return Platform::Paths::PersistentDataPath(); }
    // Builds the expected name apart from the cache's own code: the prefix, the MD5 of the whole
    // address with its query, a dot and the format. The caller names the format, so a wrong guess
    // by the cache shows as a missing file.
    static fs::path FileOf(const std::string& url, const std::string& format) {
        return DataDir() / ("crossPromoCachedVideo" +
                            ZBCore::Utils::Encryption::CalculateMD5Hash(url) + "." + format);
    }
    static fs::path ListFile() { return DataDir() / "crossPromoCachedList"; }
    static std::string Read(const fs::path& path) {
        return Platform::AtomicFile::Read(path).value_or("<none>");
    }
    // Every file the cache left: only its list and its videos, directly in the data folder,
    // and nothing beside the folder or its parent under the names the hostile addresses aim at.
    void ExpectOnlyCacheFiles() {
        // regex_match has to cover the whole name, so a leftover with a further suffix, such as a
        // half-written temporary file, fails as well. The format part allows 1 to 10 letters or
        // digits, the same limits that the FormatOf cases test.
        const std::regex video("crossPromoCachedVideo[0-9A-F]{32}\\.[A-Za-z0-9]{1,10}");
        // The walk is recursive so that a file in a subfolder is found too; the check of its
        // parent path then reports it. Folders themselves are passed over.
        for (const auto& entry : fs::recursive_directory_iterator(DataDir())) {
            if (!entry.is_regular_file()) continue;
            const fs::path p = entry.path();
            const std::string name = p.filename().string();
            EXPECT_EQ(p.parent_path(), DataDir()) << p;
            EXPECT_TRUE(name == "crossPromoCachedList" || std::regex_match(name, video)) << p;
        }
        // The hostile paths climb by two levels at most, hence the parent and the grandparent. The
        // names are their last parts: "b" from "/x.mp4?a=/../../b" and "p" from "/x.m/../../p".
        for (const fs::path& folder :
             {DataDir().parent_path(), DataDir().parent_path().parent_path()}) {
            for (const char* name : {"b", "p", "x.mp4", "passwd"})
                EXPECT_FALSE(fs::exists(folder / name)) << folder / name;
        }
    }
    // Without a value the settings object exists but lacks its promotion section. That differs
    // from the state before any call, where m_settings is null and the cache gets a null pointer.
    void SetExpiry(std::optional<std::int64_t> ms) {
        m_settings = std::make_shared<ZBGameSettings::GameSettings>();
        if (ms) {
            m_settings->crossPromotionSettings =
                std::make_unique<ZBGameSettings::CrossPromotionSettings>();
            m_settings->crossPromotionSettings->videoCacheExpireTime = *ms;
        }
    }

    std::unique_ptr<TestSupport::DownloadHost> m_server;
    std::unique_ptr<CrossPromotionCache> m_cache;
    std::shared_ptr<ZBGameSettings::GameSettings> m_settings;
};

TEST_F(CrossPromotionCacheTest, AVideoIsStoredUnderTheMd5OfItsUrlWithTheServedBytes) {
    const std::string url = Url("/videos/ad1.mp4");
    CacheAndWait(url);
    const fs::path file = FileOf(url, "mp4");
    EXPECT_TRUE(std::regex_match(file.filename().string(),
                                 std::regex("crossPromoCachedVideo[0-9A-F]{32}\\.mp4")));
    EXPECT_EQ(Read(file), "body of /videos/ad1.mp4");
    EXPECT_EQ(m_cache->GetCachedVideo(url), file.string());
    ASSERT_EQ(m_cache->knownUrls().size(), 1u);
    // The record carries the fixture's clock at the time of the download, which later decides when
    // the video expires.
    EXPECT_EQ(m_cache->knownUrls()[0], (CPCacheData{url, epoch, "mp4"}));

    // The list is plain JSON, and the next run reads it back.
    const auto list = nlohmann::json::parse(Read(ListFile()));
    // The expected value goes through dump and parse like the file did, so both sides hold what
    // the parser makes of the text. The comparison covers the whole array: a second record or an
    // additional key would fail it.
    EXPECT_EQ(list,
              nlohmann::json::parse(
                  nlohmann::json::array({{{"URL", url}, {"timeStamp", epoch}, {"format", "mp4"}}})
                      .dump()));
    // The new cache is made before the assignment destroys the old one, so whatever it knows must
    // have been saved already and not just on shutdown.
    m_cache = MakeCache();
    epoch += 100;
    m_cache->CacheVideo(url);  // cached: only its time moves
    EXPECT_THAT(m_cache->downloadingVideos(), IsEmpty());
    EXPECT_EQ(m_cache->knownUrls()[0].timeStamp, epoch);
    EXPECT_EQ(Hits(), 1);
    ExpectOnlyCacheFiles();
}

TEST_F(CrossPromotionCacheTest, ASecondRequestDuringTheDownloadSendsNoSecondGet) {
    const std::string url = Url("/gate.mp4");
    m_cache->CacheVideo(url);
    // Waits until the GET has reached the host and is held there. Without this the second
    // CacheVideo could run before the first request is on its way, and the test would not show
    // what happens in mid-download.
    ASSERT_TRUE(CoreTest::StepUntil(host, [&] { return m_server->Server().Waiting() == 1; }));
    m_cache->CacheVideo(url);
    // Gives a wrongly started second request a few frames to go out while the gate is still
    // closed.
    host.RunFrames(3);
    m_server->Server().OpenGate();
    ASSERT_TRUE(CoreTest::StepUntil(host, [&] { return m_cache->downloadingVideos().empty(); }));
    EXPECT_EQ(Hits(), 1);
    EXPECT_EQ(Read(FileOf(url, "mp4")), "late");
    EXPECT_EQ(m_cache->knownUrls().size(), 1u);
}

struct ExpiryCase {
    const char* name;
    std::optional<std::int64_t> settingMs;  // none: no settings section
    std::int64_t seconds;
};
// GoogleTest finds this by argument lookup, so it has to sit in the namespace of the struct.
// Without it a failing case would be printed as the raw bytes of the struct.
void PrintTo(const ExpiryCase& c, std::ostream* os) {
    *os << c.name;
}

class CacheExpiryTest : public CrossPromotionCacheTest,
                        public ::testing::WithParamInterface<ExpiryCase> {};

TEST_P(CacheExpiryTest, TheExpiryIsTheSettingWithThreeDaysAtLeast) {
    SetExpiry(GetParam().settingMs);
    // The cache was set up before SetExpiry changed the settings, so the expiry has to be worked
    // out again before it is read.
    m_cache->CalculateExpireDate();
    EXPECT_EQ(m_cache->expireTimeSeconds(), GetParam().seconds);
}

// One day is 86,400 s and is raised to the floor of 259,200 s; a missing section ends at the same
// floor. Three days meet it exactly, and a week, 604,800 s, passes unchanged.
INSTANTIATE_TEST_SUITE_P(Settings, CacheExpiryTest,
                         ::testing::Values(ExpiryCase{"NoSection", std::nullopt, 259200},
                                           ExpiryCase{"OneDay", DAY_MS, 259200},
                                           ExpiryCase{"ThreeDays", 3 * DAY_MS, 259200},
                                           ExpiryCase{"OneWeek", 7 * DAY_MS, 604800}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(CrossPromotionCacheTest, ThePurgeDropsWhatIsOlderThanTheExpiryWithItsFile) {
    const std::string older = Url("/older.mp4");
    const std::string exact = Url("/exact.mp4");
    CacheAndWait(older);
    // Puts the two downloads one second apart, so that a single later time lies on both sides of
    // the limit.
    ++epoch;
    CacheAndWait(exact);
    epoch += CrossPromotionCache::MIN_EXPIRE_TIME_SECONDS;  // 259201 s and 259200 s old
    m_cache->CleanOutDates();
    EXPECT_FALSE(fs::exists(FileOf(older, "mp4")));
    // The limit is exclusive: a video exactly 259,200 s old stays, and one second more removes it.
    EXPECT_TRUE(fs::exists(FileOf(exact, "mp4")));
    ASSERT_EQ(m_cache->knownUrls().size(), 1u);
    EXPECT_EQ(m_cache->knownUrls()[0].URL, exact);
    EXPECT_EQ(MakeCache()->knownUrls(), m_cache->knownUrls());  // saved
}

TEST_F(CrossPromotionCacheTest, EachReloadOfTheLocationsRunsThePurge) {
    const std::string video = Url("/old.mp4");
    CacheAndWait(video);
    epoch += CrossPromotionCache::MIN_EXPIRE_TIME_SECONDS + 1;
    // Boot brings up a manager with a cache of its own, which finds the record that m_cache saved
    // in the shared data folder. m_cache is not told of the purge, so the check below asks the
    // manager's cache.
    Boot(Answer({{CrossPromotionTypes::AMBIENT}}));
    EXPECT_FALSE(fs::exists(FileOf(video, "mp4")));
    EXPECT_THAT(manager->Cache().knownUrls(), IsEmpty());
}

TEST_F(CrossPromotionCacheTest, ADeletedListFileLeavesTheListInMemoryAtReload) {
    CacheAndWait(Url("/a.mp4"));
    CacheAndWait(Url("/b.webm"));
    const auto before = m_cache->knownUrls();
    fs::remove(ListFile());
    // A missing list file is no reason to forget: the load keeps the records in memory. A damaged
    // file, in contrast, empties them, as ADamagedListIsDeletedAndTheCacheStartsEmpty shows.
    m_cache->LoadListFromDisk();
    EXPECT_EQ(m_cache->knownUrls(), before);
}

TEST_F(CrossPromotionCacheTest, AFileDeletedByHandDropsItsRecordAndIsFetchedAgain) {
    const std::string url = Url("/videos/ad1.mp4");
    CacheAndWait(url);
    fs::remove(FileOf(url, "mp4"));
    // The query has a side effect: when a record's file is gone it drops the record and saves the
    // list, so the next CacheVideo fetches again instead of trusting the record.
    EXPECT_FALSE(m_cache->IsVideoCached(url, false));
    EXPECT_THAT(m_cache->knownUrls(), IsEmpty());
    EXPECT_THAT(MakeCache()->knownUrls(), IsEmpty());  // the list on disk too
    CacheAndWait(url);
    EXPECT_EQ(Hits(), 2);
    EXPECT_EQ(Read(FileOf(url, "mp4")), "body of /videos/ad1.mp4");
}

struct FailureCase {
    const char* name;
    const char* path;
};
void PrintTo(const FailureCase& c, std::ostream* os) {
    *os << c.name;
}

class CacheFailureTest : public CrossPromotionCacheTest,
                         public ::testing::WithParamInterface<FailureCase> {};

// The three cases fail at different stages: by the answer's status, by its size and in the middle
// of the transfer. All must end alike, with nothing on disk and no memory of the failure that
// would block the second request.
TEST_P(CacheFailureTest, AFailedDownloadLeavesNoFileAndNoRecordAndIsTriedAgain) {
    const std::string url = Url(GetParam().path);
    CacheAndWait(url);
    EXPECT_EQ(Hits(), 1);
    EXPECT_FALSE(fs::exists(FileOf(url, "mp4")));
    EXPECT_THAT(m_cache->knownUrls(), IsEmpty());
    EXPECT_FALSE(fs::exists(ListFile()));
    ExpectOnlyCacheFiles();
    CacheAndWait(url);
    EXPECT_EQ(Hits(), 2);
}

INSTANTIATE_TEST_SUITE_P(Answers, CacheFailureTest,
                         ::testing::Values(FailureCase{"NotFound", "/missing.mp4"},
                                           FailureCase{"OverTheCap", "/big.mp4"},
                                           FailureCase{"DroppedMidBody", "/fault.mp4"}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- hostile addresses

struct HostileCase {
    const char* name;
    const char* address;  // a path on the host, or a whole address when `absolute`
    bool absolute;
    // Also serves as the switch of the test: a null format means that the address must be refused.
    const char* format;  // none: never fetched
};
void PrintTo(const HostileCase& c, std::ostream* os) {
    *os << c.name;
}

class HostileUrlTest : public CrossPromotionCacheTest,
                       public ::testing::WithParamInterface<HostileCase> {};

TEST_P(HostileUrlTest, NothingLandsOutsideTheDataFolderAndRefusedSchemesAreNotFetched) {
    const HostileCase& c = GetParam();
    const std::string url = c.absolute ? std::string(c.address) : Url(c.address);
    CacheAndWait(url);
    if (c.format) {
        EXPECT_EQ(CrossPromotionCache::FormatOf(url), c.format);
        EXPECT_EQ(Hits(), 1);
        EXPECT_EQ(m_cache->GetCachedVideo(url), FileOf(url, c.format).string());
    } else {
        EXPECT_EQ(Hits(), 0);
        // Neither refused address points at the loopback host, so zero hits alone would say
        // little. The empty list shows that nothing was taken in from elsewhere.
        EXPECT_THAT(m_cache->knownUrls(), IsEmpty());
    }
    ExpectOnlyCacheFiles();
}

// The format comes from the last segment once the query is cut off: "/x.mp4?a=/../../b" gives
// "mp4", while "/x.m/../../p" ends in "p" and gives "bin". Encoded dots are not decoded, so
// "%2e%2e%2fx.mp4" is one segment with the extension "mp4".
INSTANTIATE_TEST_SUITE_P(
    Urls, HostileUrlTest,
    ::testing::Values(HostileCase{"QueryWithDots", "/x.mp4?a=/../../b", false, "mp4"},
                      HostileCase{"DotsAfterTheExtension", "/x.m/../../p", false, "bin"},
                      HostileCase{"EncodedDots", "/%2e%2e%2fx.mp4", false, "mp4"},
                      HostileCase{"NoExtension", "/video", false, "bin"},
                      HostileCase{"FileScheme", "file:///etc/passwd", true, nullptr},
                      HostileCase{"JavascriptScheme", "javascript:alert(1)", true, nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

struct FormatCase {
    const char* url;
    const char* format;
};
void PrintTo(const FormatCase& c, std::ostream* os) {
    *os << "'" << c.url << "'";
}

// FormatOf is static and needs no cache, so this suite does without the fixture and its host.
class VideoFormatTest : public ::testing::TestWithParam<FormatCase> {};

TEST_P(VideoFormatTest, TheExtensionComesFromTheLastPathSegment) {
    EXPECT_EQ(CrossPromotionCache::FormatOf(GetParam().url), GetParam().format);
}

// An extension counts with 1 to 10 letters or digits: "abcdefghij" has ten and stays, an eleventh
// letter turns it into "bin". The fragment is cut off first, so "#t=.sh" has no say, and a dot in
// a folder such as "v.d" is ignored.
INSTANTIATE_TEST_SUITE_P(Urls, VideoFormatTest,
                         ::testing::Values(FormatCase{"https://h/v/ad1.mp4", "mp4"},
                                           FormatCase{"https://h/v/ad1.mp4#t=.sh", "mp4"},
                                           FormatCase{"https://h/v.d/ad1", "bin"},
                                           FormatCase{"https://h/ad.", "bin"},
                                           FormatCase{"https://h/a.abcdefghij", "abcdefghij"},
                                           FormatCase{"https://h/a.abcdefghijk", "bin"},
                                           FormatCase{"https://h/a.m p4", "bin"},
                                           FormatCase{"https://h/a.%2e", "bin"},
                                           FormatCase{"ad1", "bin"}));

TEST_F(CrossPromotionCacheTest, ADamagedListIsDeletedAndTheCacheStartsEmpty) {
    // The last is sound, but past what the list ever needs: not read at all.
    const std::string overCap = "[]" + std::string(Platform::FileCaps::MiB, ' ');
    for (const std::string& text :
         {std::string("not json"), std::string(R"({"URL":"x"})"),
          std::string(R"([{"URL":"x","timeStamp":"1"}])"),
          std::string(R"([{"URL":7,"timeStamp":1,"format":"mp4"}])"), overCap}) {
        // Puts a sound record in memory before each round. The empty list afterwards is then the
        // work of the load, not just the state the cache was in.
        CacheAndWait(Url("/videos/ad1.mp4"));
        ASSERT_TRUE(Platform::AtomicFile::Write(ListFile(), text));
        Platform::LogCapture log;
        m_cache->LoadListFromDisk();
        EXPECT_THAT(m_cache->knownUrls(), IsEmpty()) << text.substr(0, 40);
        EXPECT_FALSE(fs::exists(ListFile())) << text.substr(0, 40);
        // Compares two truths, so the message must appear for the text over the cap and must be
        // absent for the others. That text is "[]" plus 1,048,576 spaces, two bytes too long.
        EXPECT_EQ(log.Contains("over the cap of 1048576 bytes for a download-cache list"),
                  text == overCap);
    }
}

TEST_F(CrossPromotionCacheTest, ARecordReadBackWithAHostileFormatOrSchemeIsDropped) {
    const std::string good = Url("/videos/ad1.mp4");
    CacheAndWait(good);
    auto list = nlohmann::json::parse(Read(ListFile()));
    // The format read from the list becomes part of a file name, so it could lead out of the
    // folder. Such records are dropped one by one and the sound one survives, unlike a list of the
    // wrong shape, which is deleted whole.
    list.push_back({{"URL", Url("/x")}, {"timeStamp", 1}, {"format", "../../evil"}});
    list.push_back({{"URL", Url("/y")}, {"timeStamp", 1}, {"format", "mp4/../../z"}});
    list.push_back({{"URL", "file:///etc/passwd"}, {"timeStamp", 1}, {"format", "mp4"}});
    ASSERT_TRUE(Platform::AtomicFile::Write(ListFile(), list.dump()));
    m_cache->LoadListFromDisk();
    ASSERT_EQ(m_cache->knownUrls().size(), 1u);
    EXPECT_EQ(m_cache->knownUrls()[0].URL, good);
    EXPECT_EQ(CrossPromotionCache::ComposeVideoPath("u", "../../evil"), std::nullopt);
    EXPECT_EQ(CrossPromotionCache::ComposeVideoPath("u", ""), std::nullopt);
}

TEST_F(CrossPromotionCacheTest, ALocationPlaysTheCachedFileAndLooksAheadToTheNext) {
    const std::string first = Url("/first.mp4");
    const std::string second = Url("/second.mp4");
    Boot(Answer({{CrossPromotionTypes::AMBIENT, {{"loopList", true}}, {first, second}}}));
    CrossPromotionLocation* ambient = Location(CrossPromotionTypes::AMBIENT);
    ASSERT_TRUE(
        CoreTest::StepUntil(host, [&] { return manager->Cache().downloadingVideos().empty(); }));
    EXPECT_EQ(ambient->GetVideoPath(), FileOf(first, "mp4").string());
    EXPECT_FALSE(manager->Cache().IsVideoCached(second, false));
    // Boot fetched only the current ad's video. The look-ahead loads the second one without moving
    // on to it, and the two hits at the end show that neither was fetched twice.
    ambient->CacheNext();
    ASSERT_TRUE(
        CoreTest::StepUntil(host, [&] { return manager->Cache().downloadingVideos().empty(); }));
    EXPECT_TRUE(manager->Cache().IsVideoCached(second, false));
    EXPECT_EQ(Hits(), 2);
}

}  // namespace
}  // namespace PromotionTest
