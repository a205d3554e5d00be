/*
 * Drives WebImage against a loopback server and checks where a picture comes from: memory while
 * something holds it, then a young enough disk file, then the network. The fixture's handlers
 * count hits on server threads, while the test thread steps the host so that downloads and saves
 * make progress and fill an Outcome through callbacks. Comparing hits, callback counts, disk files
 * and the number of IO operations under way tells the paths apart. Other tests cover the limit on
 * simultaneous disk reads, cancel keys, timeouts, failures and the watcher that aborts oversized
 * transfers.
 */
#include "core/Utils/WebImage.h"

#include "../CoreHttpSupport.h"
#include "../RecordingServices.h"
#include "../StartupTestSupport.h"
#include "../UI/UITestSupport.h"
#include "core/Utils/BaseBehaviour.h"
#include "core/Utils/CoroutineHelper.h"
#include "core/Ziroduzi/AnalyticsAccess.h"
#include "core/Ziroduzi/GameSettingsAccess.h"
#include "platform/device/AtomicFile.h"
#include "platform/engine/GameObject.h"

#include <gmock/gmock.h>
#include <stb_image_write.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <ostream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ZBCore::Utils::ProgressResponse;
using ZBCore::Utils::WebImage;
using Bytes = std::vector<std::uint8_t>;
using namespace std::chrono_literals;

// Write callback for the PNG encoder, which may deliver its output in several pieces. Each piece
// is added at the end of the buffer passed as context.
void Append(void* context, void* data, int size) {
    auto* out = static_cast<Bytes*>(context);
    auto* bytes = static_cast<std::uint8_t*>(data);
    out->insert(out->end(), bytes, bytes + size);
}

// A w x h PNG, every pixel `shade`.
Bytes Png(int w, int h, std::uint8_t shade = 200) {
    // Four bytes per pixel, all set to the shade, alpha included.
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(w * h * 4), shade);
    Bytes out;
    // The last argument is the row stride in bytes, w * 4, as the rows have no padding. Equal
    // arguments give equal bytes, which lets tests compare a saved file with a fresh Png(6, 4).
    stbi_write_png_to_func(Append, &out, w, h, 4, pixels.data(), w * 4);
    return out;
}

// The PNG signature and a header announcing w x h: what a hostile server may send.
Bytes PngHeader(std::uint32_t w, std::uint32_t h) {
    // The eight signature bytes are followed by the length of the first chunk, 13, and its type
    // IHDR.
    Bytes out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R'};
    for (std::uint32_t v : {w, h}) {
        // PNG stores numbers with the highest byte first, so 4000 goes out as 00 00 0F A0.
        for (int shift = 24; shift >= 0; shift -= 8)
            out.push_back(static_cast<std::uint8_t>(v >> shift));
    }
    // Bit depth 8, colour type 6 for RGBA, and three zero method fields complete the 13 header
    // bytes. The last four bytes sit in the checksum's place.
    for (std::uint8_t b : {8, 6, 0, 0, 0, 0, 0, 0, 0})
        out.push_back(b);
    // Zeros follow where pixel data would come, so the response stays tiny however large the
    // announced picture is.
    out.resize(out.size() + 64, 0);
    return out;
}

// The server takes a body as a string. Building it from iterators keeps zero bytes that a C string
// would end at.
std::string AsText(const Bytes& bytes) {
    return std::string(bytes.begin(), bytes.end());
}

// What one request's callbacks received.
struct Outcome {
    int successes = 0;
    int failures = 0;
    // Holds one entry per success, so its length also shows how often the callback ran.
    std::vector<bool> isCached;
    std::vector<std::string> errors;
    std::vector<ProgressResponse> progress;
    // Holding this keeps the picture in the memory cache, so tests reset it when they want the
    // next request to go past memory.
    Engine::UI::SpritePtr texture;
};

// An image host on the loopback: "/img/<name>.png" is a 6 x 4 PNG, "/bad.png"
// is not a picture, "/missing.png" is 404, "/big.png" is over the download
// limit, "/huge.png" announces 4000 x 3000 pixels, "/never.png" answers
// once the gate opens.
class WebImageTest : public CoreTest::StartupFixture {
protected:
    void SetUp() override {
        StartupFixture::SetUp();
        // WebImage keeps its caches and registrations in statics, so they are cleared on both
        // sides of a test.
        WebImage::Reset();
        auto server = std::make_unique<httplib::Server>();
        // Handlers run on server threads. The fixture state they share with the test thread is the
        // hit map, reached through Note and its lock.
        server->Get(R"(/img/.*)", [this](const httplib::Request& req, httplib::Response& res) {
            Note(req.path);
            res.set_content(AsText(Png(6, 4)), "image/png");
        });
        server->Get("/bad.png", [this](const httplib::Request& req, httplib::Response& res) {
            Note(req.path);
            res.set_content("this is no picture", "image/png");
        });
        server->Get("/missing.png", [this](const httplib::Request& req, httplib::Response& res) {
            Note(req.path);
            res.status = 404;
            res.set_content(AsText(Png(6, 4)), "image/png");  // a picture, but an error
        });
        server->Get("/big.png", [this](const httplib::Request& req, httplib::Response& res) {
            Note(req.path);
            Bytes big = Png(6, 4);
            // One byte past the limit, and the data still starts as a valid picture, so size is
            // the sole ground for refusing it.
            big.resize(WebImage::MAX_SIZE_BYTES + 1, 0);
            res.set_content(AsText(big), "image/png");
        });
        server->Get("/huge.png", [this](const httplib::Request& req, httplib::Response& res) {
            Note(req.path);
            res.set_content(AsText(PngHeader(4000, 3000)), "image/png");
        });
        // 1.2 MB announced, the second half sent once the gate opens.
        server->Get("/slowbig.png", [this](const httplib::Request& req, httplib::Response& res) {
            Note(req.path);
            // Two halves of 614400 bytes make 1228800, over the limit of 1048576, while the first
            // half alone is under it. An abort with the gate shut must therefore go by the
            // announced length.
            constexpr std::size_t HALF = 600 * 1024;
            res.set_content_provider(
                2 * HALF, "image/png",
                [this](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                    // The provider is called again for each offset, so the first half leaves at
                    // once and the call for the second blocks here.
                    if (offset >= HALF) m_server->WaitAtGate();
                    const std::string chunk(HALF, 'x');
                    return sink.write(chunk.data(), chunk.size());
                });
        });
        server->Get("/never.png", [this](const httplib::Request& req, httplib::Response& res) {
            Note(req.path);
            m_server->WaitAtGate();
            res.set_content(AsText(Png(6, 4)), "image/png");
        });
        m_server = std::make_unique<TestSupport::LoopbackServer>(std::move(server));
    }
    void TearDown() override {
        Platform::HttpClient::Reset();
        // The handlers capture this fixture, so the server is stopped before the mutex and the hit
        // map they use are destroyed.
        m_server->Stop();
        StartupFixture::TearDown();
        WebImage::Reset();
    }

    std::string Url(const std::string& path) const { return m_server->Url(path); }
    // Counts each request that reaches a handler, whether its answer turns out good or bad.
    void Note(const std::string& path) {
        std::lock_guard lock(m_mutex);
        ++m_hits[path];
    }
    int Hits(const std::string& path) {
        std::lock_guard lock(m_mutex);
        // Indexing adds a zero entry for a path not yet seen, so the result is 0 for no traffic,
        // and the method cannot be const.
        return m_hits[path];
    }
    int AllHits() {
        std::lock_guard lock(m_mutex);
        int n = 0;
        for (const auto& [path, count] : m_hits)
            n += count;
        return n;
    }

    // Starts a request whose callbacks fill `out` (which must outlive it).
    static void Request(const std::string& url, Outcome& out,
                        const std::string& cancelKey = WebImage::DEFAULT_URL_CANCEL_KEY,
                        double timeout = -1.0) {
        // Every callback writes through a reference to the caller's Outcome. They run during this
        // call or during later host steps on the test thread, so the Outcome needs no lock.
        WebImage::Request(
            url,
            [&out](const WebImage::ServerImage& image) {
                ++out.successes;
                out.isCached.push_back(image.isCached);
                out.texture = image.texture;
            },
            [&out](const std::string& error) {
                ++out.failures;
                out.errors.push_back(error);
            },
            [&out](const ProgressResponse& p) { out.progress.push_back(p); }, cancelKey, timeout);
    }
    // Steps frames until either kind of answer has come. Callers still have to check which one it
    // was.
    bool Answered(const Outcome& out) {
        return CoreTest::StepUntil(host, [&] { return out.successes + out.failures > 0; });
    }
    // The file's place follows from the hash of the URL alone, so a test can plant or inspect the
    // file without making a request.
    static fs::path DiskFile(const std::string& url) {
        return WebImage::DiskCachePath(WebImage::GetHashCodeInt64(url));
    }
    // A failed ASSERT leaves this helper but not the calling test. That form of the macro also
    // requires the void return type.
    static void WriteDiskFile(const std::string& url, const Bytes& bytes,
                              std::chrono::minutes age = 0min) {
        fs::create_directories(DiskFile(url).parent_path());
        ASSERT_TRUE(
            Platform::AtomicFile::Write(DiskFile(url), std::span<const std::uint8_t>(bytes)));
        // The cache judges a file's age by its last write time, so moving that back stands for
        // waiting.
        fs::last_write_time(DiskFile(url), fs::file_time_type::clock::now() - age);
    }
    // Without a value the view is still installed but its image section stays unset, which selects
    // the default cache age.
    void SetImageCacheTimeout(std::optional<std::int64_t> milliseconds) {
        auto view = std::make_shared<ZBCore::Services::CoreSettingsView>();
        if (milliseconds)
            view->webImageSettings = ZBCore::Services::CoreSettingsView::WebImage{*milliseconds};
        m_settings.coreSettings = view;
        ZBCore::Ziroduzi::InitialiseGameSettingsZiroduzi(&m_settings);
    }

    std::unique_ptr<TestSupport::LoopbackServer> m_server;
    // Guards the hit map, which server threads write and the test thread reads.
    std::mutex m_mutex;
    std::map<std::string, int> m_hits;
    TestSupport::HeldSettings m_settings;
};

TEST_F(WebImageTest, APictureComesFromMemoryThenFromDiskThenFromTheNetwork) {
    const std::string url = Url("/img/a.png");
    Outcome first;
    Request(url, first);
    ASSERT_TRUE(Answered(first));
    ASSERT_EQ(first.successes, 1);
    EXPECT_THAT(first.isCached, ElementsAre(false));
    ASSERT_TRUE(first.texture);
    EXPECT_EQ(first.texture->width, 6);
    EXPECT_EQ(first.texture->height, 4);
    ASSERT_FALSE(first.progress.empty());
    EXPECT_TRUE(first.progress.back().isDone);
    host.RunFrames(3);  // the disk save ends
    // The saved file matches the served PNG byte for byte.
    EXPECT_EQ(Platform::AtomicFile::ReadBytes(DiskFile(url)), Png(6, 4));
    EXPECT_EQ(WebImage::IOOperationsUnderWay(), 0);

    // Alive: from memory, at once.
    Outcome second;
    Request(url, second);
    // No frame was stepped since the request: a picture in memory is answered inside the call
    // itself, with a single finished progress report.
    EXPECT_EQ(second.successes, 1);
    EXPECT_THAT(second.isCached, ElementsAre(true));
    EXPECT_EQ(second.texture, first.texture);
    ASSERT_EQ(second.progress.size(), 1u);
    EXPECT_FLOAT_EQ(second.progress[0].progress, 1.0f);
    EXPECT_TRUE(second.progress[0].isDone);

    // Gone from memory (nothing holds it): from the disk file.
    first.texture.reset();
    second.texture.reset();
    // The memory cache does not keep a picture alive. Once the last holder lets go, its entry no
    // longer counts.
    EXPECT_FALSE(WebImage::IsInMemoryCache(WebImage::GetHashCodeInt64(url)));
    Outcome third;
    Request(url, third);
    ASSERT_TRUE(Answered(third));
    // The flag marks pictures taken from memory. A disk read reports false just like a download,
    // so the unchanged hit count is what shows that the network was not used.
    EXPECT_THAT(third.isCached, ElementsAre(false));
    EXPECT_EQ(Hits("/img/a.png"), 1);

    // An old file: from the network again.
    host.RunFrames(2);  // the read ends and lets go of its picture
    third.texture.reset();
    EXPECT_FALSE(WebImage::IsInMemoryCache(WebImage::GetHashCodeInt64(url)));
    // Two more frames and a dropped reference have emptied memory, so the file's age alone decides
    // now. 73 minutes is past the default.
    fs::last_write_time(DiskFile(url), fs::file_time_type::clock::now() - 73min);
    Outcome fourth;
    Request(url, fourth);
    ASSERT_TRUE(Answered(fourth));
    EXPECT_EQ(fourth.successes, 1);
    EXPECT_EQ(Hits("/img/a.png"), 2);
}

struct AgeCase {
    const char* name;
    std::chrono::minutes age;
    std::optional<std::int64_t> imageCacheTimeout;  // ms; none: no section
    bool fromDisk;
};

void PrintTo(const AgeCase& c, std::ostream* os) {
    *os << c.name;
}

class DiskCacheAgeTest : public WebImageTest, public ::testing::WithParamInterface<AgeCase> {};

TEST_P(DiskCacheAgeTest, ADiskFileIsUsedWhileYoungerThanTheCacheAge) {
    const AgeCase& c = GetParam();
    // Installed before the request, which reads the cache age from the settings.
    SetImageCacheTimeout(c.imageCacheTimeout);
    const std::string url = Url("/img/aged.png");
    // The planted picture is 3 wide and the server's is 6, so the width tells which source
    // answered.
    WriteDiskFile(url, Png(3, 3), c.age);
    Outcome out;
    Request(url, out);
    ASSERT_TRUE(Answered(out));
    ASSERT_EQ(out.successes, 1);
    EXPECT_EQ(out.texture->width, c.fromDisk ? 3 : 6);
    EXPECT_EQ(Hits("/img/aged.png"), c.fromDisk ? 0 : 1);
}

constexpr std::int64_t DAY_MS = 86400000;
// The default age lies between 71 and 73 minutes. A setting of one day admits the 73-minute file
// but not one of 25 hours, which is 90000000 ms against 86400000. A setting of one minute leaves
// the 73-minute file refused.
INSTANTIATE_TEST_SUITE_P(Ages, DiskCacheAgeTest,
                         ::testing::Values(AgeCase{"71_minutes", 71min, std::nullopt, true},
                                           AgeCase{"73_minutes", 73min, std::nullopt, false},
                                           AgeCase{"73_minutes_with_a_day", 73min, DAY_MS, true},
                                           AgeCase{"25_hours_with_a_day", 25h, DAY_MS, false},
                                           AgeCase{"73_minutes_with_less_than_the_default", 73min,
                                                   60000, false}));

struct FailureCase {
    const char* path;
    // Compared as a substring, so the rest of the message may change freely.
    const char* error;  // part of the failure's text
};

void PrintTo(const FailureCase& c, std::ostream* os) {
    *os << c.path;
}

class DownloadFailureTest : public WebImageTest,
                            public ::testing::WithParamInterface<FailureCase> {};

TEST_P(DownloadFailureTest, ItIsAFailureAndNothingIsCached) {
    const std::string url = Url(GetParam().path);
    Outcome out;
    Request(url, out, "failing");
    ASSERT_TRUE(Answered(out));
    EXPECT_EQ(out.successes, 0);
    EXPECT_EQ(out.failures, 1);
    EXPECT_THAT(out.errors, ElementsAre(HasSubstr(GetParam().error)));
    // Extra frames give a wrongly started disk save time to show itself before the checks.
    host.RunFrames(3);
    const std::uint64_t key = WebImage::GetHashCodeInt64(url);
    EXPECT_FALSE(WebImage::IsInMemoryCache(key));
    // A failure must also clear the registration under its cancel key, or a finished request would
    // still look pending.
    EXPECT_FALSE(WebImage::IsRegistered("failing", key));
    EXPECT_FALSE(fs::exists(DiskFile(url)));
    EXPECT_EQ(WebImage::IOOperationsUnderWay(), 0);
}

// One case for each ground of refusal: the status, although the body is a valid picture, then
// undecodable data, too many bytes, and too many announced pixels.
INSTANTIATE_TEST_SUITE_P(Downloads, DownloadFailureTest,
                         ::testing::Values(FailureCase{"/missing.png", "HTTP 404"},
                                           FailureCase{"/bad.png", "not a PNG or JPEG"},
                                           FailureCase{"/big.png", "larger than 1048576"},
                                           FailureCase{"/huge.png", "over the limits"}));

TEST_F(WebImageTest, AtMostFiveDiskReadsRunAtOnceEachHoldingItsSlotToTheFrameEnd) {
    // Sized in advance because each request keeps a reference to its element, and growing the
    // vector would leave those dangling.
    std::vector<Outcome> outcomes(7);
    for (int i = 0; i < 7; ++i)
        WriteDiskFile(Url("/img/cap" + std::to_string(i) + ".png"), Png(2, 2));
    for (int i = 0; i < 7; ++i)
        Request(Url("/img/cap" + std::to_string(i) + ".png"), outcomes[static_cast<size_t>(i)]);
    const auto answered = [&] {
        int n = 0;
        for (const auto& o : outcomes)
            n += o.successes;
        return n;
    };
    // Before any step five reads have already answered, yet they still hold their slots, so the
    // last two requests have to wait.
    EXPECT_EQ(answered(), 5);
    EXPECT_EQ(WebImage::IOOperationsUnderWay(), 5);
    host.Step();
    EXPECT_EQ(answered(), 7);
    // The step freed the first five slots, and the two waiting reads took one each until the end
    // of the next frame.
    EXPECT_EQ(WebImage::IOOperationsUnderWay(), 2);
    host.Step();
    EXPECT_EQ(WebImage::IOOperationsUnderWay(), 0);
    EXPECT_EQ(AllHits(), 0);
}

TEST_F(WebImageTest, AFailedDiskReadGivesItsSlotBackAndThePictureIsDownloaded) {
    std::vector<Outcome> outcomes(7);
    for (int i = 0; i < 7; ++i) {
        const std::string url = Url("/img/broken" + std::to_string(i) + ".png");
        // Five broken files match the number of slots. If a failed read kept its slot, the two
        // good files behind them could not be read before a step.
        if (i < 5) {
            WriteDiskFile(url, {'n', 'o', 'p', 'e'});  // unreadable as a picture
        } else {
            WriteDiskFile(url, Png(2, 2));
        }
    }
    Platform::LogCapture log;
    for (int i = 0; i < 7; ++i)
        Request(Url("/img/broken" + std::to_string(i) + ".png"), outcomes[static_cast<size_t>(i)]);
    // The five failed reads left no slot taken: the two good files were read at once.
    EXPECT_EQ(outcomes[5].successes, 1);
    EXPECT_EQ(outcomes[6].successes, 1);
    // The two slots belong to the good reads, which hold them until the frame ends. The failed
    // ones gave theirs back at once.
    EXPECT_EQ(WebImage::IOOperationsUnderWay(), 2);
    EXPECT_TRUE(log.Contains("not loaded"));
    ASSERT_TRUE(CoreTest::StepUntil(host, [&] {
        int n = 0;
        for (const auto& o : outcomes)
            n += o.successes;
        return n == 7;
    }));
    for (const auto& o : outcomes) {
        EXPECT_EQ(o.successes, 1);
        // A broken disk file is not reported to the caller, who just receives the downloaded
        // picture later.
        EXPECT_EQ(o.failures, 0);
    }
    // One download for each broken file and none for the two good ones.
    EXPECT_EQ(AllHits(), 5);
    ASSERT_TRUE(CoreTest::StepUntil(host, [] { return WebImage::IOOperationsUnderWay() == 0; }));
    // The downloads replaced the broken files.
    host.RunFrames(2);
    EXPECT_EQ(Platform::AtomicFile::ReadBytes(DiskFile(Url("/img/broken0.png"))), Png(6, 4));
}

TEST_F(WebImageTest, AFileThatCannotBeLoadedCallsTheFailureAndFreesItsSlot) {
    const fs::path file = m_dir.Path() / "picture.png";
    Platform::AtomicFile::Write(file, std::string_view("not a picture"));
    int failures = 0;
    int successes = 0;
    // Called directly and not through Request, so there is no download to fall back on and the
    // caller gets the failure, still within this call.
    WebImage::LoadImageFromDisk(
        file.string(), [&](const WebImage::ServerImage&) { ++successes; },
        [&](const std::string&) { ++failures; });
    EXPECT_EQ(failures, 1);
    EXPECT_EQ(WebImage::IOOperationsUnderWay(), 0);
    // An absent file ends in the same failure callback as an unreadable one.
    WebImage::LoadImageFromDisk((m_dir.Path() / "absent.png").string(),
                                [&](const WebImage::ServerImage&) { ++successes; },
                                [&](const std::string&) { ++failures; });
    EXPECT_EQ(failures, 2);

    Platform::AtomicFile::Write(file, std::span<const std::uint8_t>(Png(5, 5)));
    Engine::UI::SpritePtr texture;
    WebImage::LoadImageFromDisk("file://" + file.string(), [&](const WebImage::ServerImage& image) {
        ++successes;
        texture = image.texture;
    });
    EXPECT_EQ(successes, 1);
    ASSERT_TRUE(texture);
    EXPECT_EQ(texture->width, 5);
    // The key is the hash of the string as passed, prefix included. The entry counts as present
    // because the local texture holds the picture.
    EXPECT_TRUE(WebImage::IsInMemoryCache(WebImage::GetHashCodeInt64("file://" + file.string())));
    EXPECT_EQ(AllHits(), 0);
}

TEST_F(WebImageTest, ACancelledRequestCallsNothingButItsPictureIsCached) {
    const std::string url = Url("/img/cancelled.png");
    Outcome out;
    Request(url, out, "screen");
    // Cancelled before any frame is stepped, so the download cannot have been answered yet.
    WebImage::CancelRequest("screen");
    const std::uint64_t key = WebImage::GetHashCodeInt64(url);
    // Nothing else holds the texture: the memory cache shows it only while the load lives.
    ASSERT_TRUE(CoreTest::StepUntil(host, [&] { return fs::exists(DiskFile(url)); }));
    // The file on disk proves that the download went through, so a callback that was still
    // connected would have been counted by now.
    EXPECT_EQ(out.successes, 0);
    EXPECT_EQ(out.failures, 0);
    EXPECT_FALSE(WebImage::IsRegistered("screen", key));
}

TEST_F(WebImageTest, ACancelledFailureCallsNothingEither) {
    Outcome out;
    Request(Url("/missing.png"), out, "screen");
    WebImage::CancelRequest("screen");
    ASSERT_TRUE(CoreTest::StepUntil(host, [&] { return Hits("/missing.png") == 1; }));
    // The hit shows that the request reached the server. These frames let the 404 come back and be
    // handled.
    host.RunFrames(10);
    EXPECT_EQ(out.failures, 0);
}

TEST_F(WebImageTest, AnEmptyCancelKeyLoadsNothing) {
    Outcome out;
    Request(Url("/img/nothing.png"), out, "");
    // Twenty frames without a hit, an answer or a progress report show that the request was
    // dropped, not delayed.
    host.RunFrames(20);
    EXPECT_EQ(out.successes + out.failures, 0);
    EXPECT_TRUE(out.progress.empty());
    EXPECT_EQ(AllHits(), 0);
}

TEST_F(WebImageTest, AServerThatNeverAnswersTimesOutOnFrameTime) {
    Outcome out;
    Request(Url("/never.png"), out, "slow", 0.5);
    // The timeout adds up frame time and not clock time, so the result does not depend on how fast
    // the test runs. 29 frames fall short of the 0.5 given above, and 33 pass it.
    host.RunFrames(29);  // under half a second of frame time
    EXPECT_EQ(out.failures, 0);
    host.RunFrames(4);
    EXPECT_THAT(out.errors, ElementsAre(WebImage::TIMEOUT_ERROR));
    EXPECT_EQ(out.successes, 0);
}

TEST_F(WebImageTest, OfTwoRequestsUnderOneKeyOnlyTheFirstToFinishAnswers) {
    const std::string url = Url("/img/twice.png");
    Outcome a;
    Outcome b;
    Request(url, a, "same");
    // A second request neither joins nor replaces the first: the server is hit twice, though one
    // answer comes out.
    Request(url, b, "same");
    // Both downloads are on the wire at once: which ends first is up to the machine's load.
    ASSERT_TRUE(CoreTest::StepUntil(host, [&] { return a.successes + b.successes > 0; }));
    // Whether the other is still on the wire by now depends on the load too; either way it
    // must not answer once the first has.
    ASSERT_TRUE(CoreTest::StepUntil(host, [] { return Platform::HttpClient::InFlight() == 0; }));
    host.RunFrames(20);
    EXPECT_EQ(Hits("/img/twice.png"), 2) << "both downloads ended";
    EXPECT_EQ(a.successes + b.successes, 1);
    EXPECT_EQ(a.failures + b.failures, 0);
    // The winner's Outcome still holds the picture, which keeps the entry present.
    EXPECT_TRUE(WebImage::IsInMemoryCache(WebImage::GetHashCodeInt64(url)));
}

TEST_F(WebImageTest, APrefixGoesBeforeRelativeUrlsOnly) {
    // The prefix is put directly before the relative name, so prefixed.png is fetched from
    // /img/prefixed.png.
    WebImage::SetPrefixURL(Url("/img/"));
    Outcome relative;
    Request("prefixed.png", relative);
    ASSERT_TRUE(Answered(relative));
    EXPECT_EQ(relative.successes, 1);
    EXPECT_EQ(Hits("/img/prefixed.png"), 1);
    Outcome absolute;
    // The prefix is still set here, and a complete URL must pass without it.
    Request(Url("/img/absolute.png"), absolute);
    ASSERT_TRUE(Answered(absolute));
    EXPECT_EQ(Hits("/img/absolute.png"), 1);
}

// A component that shows a downloaded picture.
class Picture final : public ZBCore::Utils::BaseBehaviour {};

TEST_F(WebImageTest, ADestroyedBehaviourCancelsItsRequests) {
    auto* picture = Engine::GameObject::Create("Picture")->AddComponent<Picture>();
    int successes = 0;
    const std::string url = Url("/img/behaviour.png");
    picture->ImageRequest(
        url, [&](const WebImage::ServerImage&) { ++successes; }, {}, {}, "picture");
    picture->ImageRequest(
        url, [&](const WebImage::ServerImage&) { ++successes; }, {}, {}, "picture");
    // An empty cancel key loads nothing, so this request must not appear in the behaviour's list
    // either.
    picture->ImageRequest(
        url, [&](const WebImage::ServerImage&) { ++successes; }, {}, {}, "");
    // A key is listed once per request, so two requests under the same key give two entries.
    EXPECT_THAT(picture->imageRequests(), ElementsAre("picture", "picture"));
    Engine::GameObject::Destroy(&picture->gameObject());
    host.Step();  // destroyed at the end of the frame
    EXPECT_FALSE(WebImage::IsRegistered("picture", WebImage::GetHashCodeInt64(url)));
    // As with an explicit cancel, the download itself goes on and is saved. What must stop are the
    // callbacks, which could otherwise reach a destroyed component.
    ASSERT_TRUE(CoreTest::StepUntil(host, [&] { return fs::exists(DiskFile(url)); }));
    host.RunFrames(5);
    EXPECT_EQ(successes, 0);
}

TEST_F(WebImageTest, TheSizeWatcherReportsOnceAndAbortsAnOverSizeTransfer) {
    std::vector<std::string> journal;
    TestSupport::RecordingAnalytics analytics;
    CoreUITest::JournalAnalytics(analytics, journal);
    // One recorder fills both analytics parameters, so every event lands in the same journal.
    ZBCore::Ziroduzi::InitialiseAnalyticsZiroduzi(&analytics, &analytics);
    auto request = std::make_shared<Platform::HttpRequest>("GET", Url("/slowbig.png"));
    Platform::HttpClient::Send(request);
    std::vector<ProgressResponse> progress;
    // The watcher runs alone on a request sent by hand, so the abort below comes from it and not
    // from the rest of the image loading.
    ZBCore::Utils::CoroutineHelper::Instance()->Run(WebImage::UpdateImageProgress(
        request, [&](const ProgressResponse& p) { progress.push_back(p); }, {}, false));
    // The gate is not opened before this, so the transfer cannot complete by itself. It ends
    // because the watcher cancels it.
    ASSERT_TRUE(CoreTest::StepUntil(host, [&] { return request->isDone(); }));
    EXPECT_TRUE(request->cancelled());
    // The shared stand-in writes the event's parameters after its name.
    EXPECT_EQ(std::count_if(journal.begin(), journal.end(),
                            [](const std::string& line) {
                                // Searching backwards from position 0 can match at the start
                                // alone, which makes this a prefix test. The trailing space keeps
                                // a longer event name from counting.
                                return line.rfind("event imageOverSizeLimit ", 0) == 0;
                            }),
              1);
}

}  // namespace
