#include "VideoTestSupport.h"

#include "PackagedPaths.h"
#include "platform/device/Log.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/HeadlessHost.h"
#include "platform/engine/RenderTexture.h"
#include "platform/video/GifDecoder.h"
#include "platform/video/ScriptedVideoPlayer.h"
#include "platform/video/VideoPlayer.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <algorithm>
#include <cstdint>
#include <ostream>
#include <set>
#include <string>
#include <vector>

namespace {

using Platform::ScriptedVideoPlayer;
using Platform::VideoPlayer;
namespace fs = std::filesystem;

std::uint64_t Hash(const std::vector<std::uint8_t>& px) {
    std::uint64_t h = 1469598103934665603ULL;
    for (std::uint8_t b : px)
        h = (h ^ b) * 1099511628211ULL;
    return h;
}

class VideoPlayerTest : public ::testing::Test {
protected:
    void SetUp() override {
        Platform::Log::Reset();
        Engine::HeadlessHost::Reset();
        VideoPlayer::Reset();
        VideoPlayer::SetAllowedFolders({VideoTest::Creatives(), dir.Path()});
    }
    void TearDown() override {
        Engine::HeadlessHost::Reset();
        VideoPlayer::Reset();
        Platform::Log::Reset();
    }

    // A player set up as a promotion stage sets one up: into a 512 × 512
    // render texture, stretched, from a URL, not playing on creation.
    VideoPlayer* Player(const std::string& url, bool loop) {
        auto* g = Engine::GameObject::Create("Video Player GB");
        auto* vp = g->AddComponent<VideoPlayer>();
        vp->SetPlayOnAwake(false);
        target = std::make_shared<Engine::RenderTexture>(512, 512, 16);
        target->Create();
        vp->SetRenderMode(VideoPlayer::RenderMode::RenderTexture);
        vp->SetTargetTexture(target);
        vp->SetLooping(loop);
        vp->SetAspectRatio(VideoPlayer::AspectRatio::Stretch);
        vp->SetSource(VideoPlayer::Source::Url);
        vp->SetUrl(url);
        vp->errorReceived.Subscribe(
            [this](VideoPlayer*, const std::string& e) { errors.push_back(e); });
        vp->loopPointReached.Subscribe([this](VideoPlayer*) { ++loops; });
        vp->prepareCompleted.Subscribe([this](VideoPlayer*) { ++prepared; });
        return vp;
    }

    // The texture's pixels after each of `frames` steps.
    std::vector<std::uint64_t> Play(VideoPlayer* vp, int frames) {
        vp->Play();
        std::vector<std::uint64_t> out;
        for (int i = 0; i < frames; ++i) {
            host.Step();
            out.push_back(Hash(target->texture()->pixels()));
        }
        return out;
    }

    static std::string Mp4() { return (VideoTest::Creatives() / "city_racer.mp4").string(); }
    static std::string Gif() { return (VideoTest::Creatives() / "city_racer.gif").string(); }

    TestSupport::TempDir dir{"police-video"};
    Engine::HeadlessHost host{0.1};  // one step is one frame of the 10 frame/s clip
    Engine::RenderTexturePtr target;
    std::vector<std::string> errors;
    int loops = 0;
    int prepared = 0;
};

TEST_F(VideoPlayerTest, TheMp4HasTwentyFramesThatDifferRepeatAndWrapWhenLooping) {
    auto* vp = Player(Mp4(), true);
    const auto first = Play(vp, 45);
    ASSERT_TRUE(errors.empty()) << errors.front();
    EXPECT_EQ(prepared, 1);
    EXPECT_EQ(vp->frameCount(), 20u);
    EXPECT_EQ(vp->width(), 256);
    EXPECT_NEAR(vp->frameRate(), 10.0, 1e-9);
    EXPECT_EQ(std::set<std::uint64_t>(first.begin(), first.begin() + 20).size(), 20u)
        << "every frame differs";
    for (int i = 20; i < 45; ++i)
        EXPECT_EQ(first[static_cast<std::size_t>(i)], first[static_cast<std::size_t>(i % 20)])
            << "step " << i;
    EXPECT_EQ(loops, 2);
    EXPECT_EQ(vp->frame(), 44 % 20);
    const auto& px = target->texture()->pixels();
    EXPECT_EQ(px.size(), 512u * 512u * 4u);
    EXPECT_EQ(px[3], 255);

    // A second player, a second run: the same pictures at the same steps.
    Engine::GameObject::Destroy(&vp->gameObject());
    auto* again = Player(Mp4(), true);
    EXPECT_EQ(Play(again, 45), first);
}

TEST_F(VideoPlayerTest, AClipThatDoesNotLoopStopsOnItsLastFrame) {
    auto* vp = Player(Mp4(), false);
    const auto shown = Play(vp, 30);
    ASSERT_TRUE(errors.empty()) << errors.front();
    EXPECT_FALSE(vp->isPlaying());
    EXPECT_EQ(loops, 1);
    EXPECT_EQ(vp->frame(), 19);
    for (std::size_t i = 20; i < shown.size(); ++i)
        EXPECT_EQ(shown[i], shown[19]) << "step " << i;
}

// Pictures nobody sees: the clip moves on at the engine's pace whether a frame was decoded in
// time or not, and wraps at the same steps as one that is watched.
TEST_F(VideoPlayerTest, UnseenFramesKeepTheClipsStepsAndWraps) {
    VideoPlayer::SetFramesSeen(false);
    auto* vp = Player(Mp4(), true);
    Play(vp, 45);
    ASSERT_TRUE(errors.empty()) << errors.front();
    EXPECT_EQ(prepared, 1);
    EXPECT_EQ(loops, 2);
    EXPECT_EQ(vp->frame(), 44 % 20);
}

TEST_F(VideoPlayerTest, PlayTimeFollowsTheEngineClockAndTheSpeed) {
    auto* vp = Player(Mp4(), true);
    vp->SetPlaybackSpeed(0.5f);
    Play(vp, 9);  // 8 steps of 0.05 s after the first frame
    EXPECT_EQ(vp->frame(), 4);
    vp->Pause();
    host.RunFrames(5);
    EXPECT_EQ(vp->frame(), 4);
    vp->Play();
    host.RunFrames(2);
    EXPECT_EQ(vp->frame(), 5);
}

TEST_F(VideoPlayerTest, ATargetOfAnotherSizeGetsFramesOfItsSize) {
    auto* vp = Player(Mp4(), true);
    Play(vp, 3);
    auto small = std::make_shared<Engine::RenderTexture>(64, 32);
    vp->SetTargetTexture(small);
    host.RunFrames(3);
    ASSERT_TRUE(errors.empty()) << errors.front();
    EXPECT_TRUE(vp->isPlaying());
    EXPECT_GE(small->writeCount(), 2u);
    EXPECT_EQ(small->texture()->pixels().size(), 64u * 32u * 4u);
}

TEST_F(VideoPlayerTest, TheGifHasThreeFramesEachHeldForItsDelay) {
    auto* vp = Player(Gif(), true);
    const auto shown = Play(vp, 8);  // 0.2 s a frame: two steps each
    ASSERT_TRUE(errors.empty()) << errors.front();
    EXPECT_EQ(vp->frameCount(), 3u);
    EXPECT_EQ(vp->width(), 64);
    EXPECT_EQ(shown[0], shown[1]);
    EXPECT_EQ(shown[2], shown[3]);
    EXPECT_EQ(shown[4], shown[5]);
    EXPECT_EQ(std::set<std::uint64_t>({shown[0], shown[2], shown[4]}).size(), 3u);
    EXPECT_EQ(shown[6], shown[0]) << "wraps";
    EXPECT_EQ(loops, 1);
}

// Disposal of the first frame (a red 2 × 2 at the top-left of a 4 × 4 blue
// screen), seen in the second (one green pixel at the bottom-right).
struct DisposalCase {
    const char* name;
    int disposal;
    bool redKept;   // the red corner still there in frame 2
    bool blueKept;  // frame 0's blue background still there
};

void PrintTo(const DisposalCase& c, std::ostream* os) {
    *os << c.name;
}

class GifDisposalTest : public ::testing::TestWithParam<DisposalCase> {};

TEST_P(GifDisposalTest, TheNextFrameStartsFromWhatDisposalLeft) {
    const DisposalCase& c = GetParam();
    TestSupport::TempDir dir{"police-gif"};
    // Frame 0 paints the screen blue and is kept; frame 1 is the red corner
    // with the disposal under test; frame 2 is one green pixel.
    const auto bytes = VideoTest::MakeGif(
        4, 4,
        {VideoTest::Fill(0, 0, 4, 4, 3, 1), VideoTest::Fill(0, 0, 2, 2, 1, c.disposal),
         VideoTest::Fill(3, 3, 1, 1, 2, 1)});
    const fs::path file = dir.Path() / "d.gif";
    VideoTest::WriteAll(file, bytes);
    Platform::GifDecoder gif(file.string(), 4, 4);
    ASSERT_EQ(gif.Poll(), Platform::VideoDecoder::Status::Ready) << gif.error();
    ASSERT_EQ(gif.frameCount(), 3);
    const auto& px = gif.screen(2);
    auto at = [&px](int x, int y) { return &px[static_cast<std::size_t>(y * 4 + x) * 4]; };
    EXPECT_EQ(at(3, 3)[1], 255) << "green pixel";
    EXPECT_EQ(at(0, 0)[0] == 255, c.redKept);
    EXPECT_EQ(at(0, 0)[2] == 255 && at(0, 0)[3] == 255, c.blueKept);
    EXPECT_EQ(at(2, 2)[2], 255) << "outside the red corner: blue throughout";
}

INSTANTIATE_TEST_SUITE_P(
    Modes, GifDisposalTest,
    ::testing::Values(
        DisposalCase{.name = "keep", .disposal = 1, .redKept = true, .blueKept = false},
        DisposalCase{.name = "background", .disposal = 2, .redKept = false, .blueKept = false},
        DisposalCase{.name = "previous", .disposal = 3, .redKept = false, .blueKept = true}),
    [](const auto& info) { return std::string(info.param.name); });

// An interlaced frame comes out row for row as the same frame stored plainly.
TEST(GifInterlaceTest, AnInterlacedFrameDecodesToTheSameRows) {
    TestSupport::TempDir dir{"police-gif"};
    VideoTest::GifFrame frame{0, 0, 3, 11, {}, 1, 10, -1, false};
    for (int y = 0; y < frame.height; ++y)
        for (int x = 0; x < frame.width; ++x)
            frame.indices.push_back(static_cast<std::uint8_t>((y * 3 + x) % 4));
    std::vector<std::vector<std::uint8_t>> screens;
    for (bool interlaced : {false, true}) {
        frame.interlaced = interlaced;
        const fs::path file = dir.Path() / (interlaced ? "i.gif" : "p.gif");
        VideoTest::WriteAll(file, VideoTest::MakeGif(3, 11, {frame}));
        Platform::GifDecoder gif(file.string(), 3, 11);
        ASSERT_EQ(gif.Poll(), Platform::VideoDecoder::Status::Ready) << gif.error();
        screens.push_back(gif.screen(0));
    }
    EXPECT_EQ(screens[0], screens[1]);
    EXPECT_EQ(screens[0][(10 * 3 + 1) * 4 + 2], 255) << "row 10, column 1 is blue (index 3)";
}

// Files a downloaded video may be, every one refused as an error to the
// caller: the player never prepares, never crashes, and raises it once.
struct RefusalCase {
    const char* name;
    // Writes the file into `dir` and gives its URL.
    std::string (*make)(const fs::path& dir);
    const char* reason;  // part of the error
};

void PrintTo(const RefusalCase& c, std::ostream* os) {
    *os << c.name;
}

std::string Cut(const fs::path& dir, double share) {
    auto bytes = VideoTest::ReadAll(VideoTest::Creatives() / "city_racer.mp4");
    bytes.resize(static_cast<std::size_t>(static_cast<double>(bytes.size()) * share));
    VideoTest::WriteAll(dir / "cut.mp4", bytes);
    return (dir / "cut.mp4").string();
}

const RefusalCase REFUSALS[] = {
    {"TruncatedHalf", [](const fs::path& d) { return Cut(d, 0.5); }, "cut short"},
    {"TruncatedToItsHeader",
     [](const fs::path& d) {
         // The sample table fits in the first kilobyte: no frame is left.
         auto bytes = VideoTest::ReadAll(VideoTest::Creatives() / "city_racer.mp4");
         bytes.resize(std::min<std::size_t>(bytes.size(), VideoTest::FindBox(bytes, "mdat") + 64));
         VideoTest::WriteAll(d / "head.mp4", bytes);
         return (d / "head.mp4").string();
     },
     "cut short"},
    {"Mp4OverTheFrameCap",
     [](const fs::path& d) {
         // The sample table promises 9001 frames of 100 bytes each.
         auto b = VideoTest::ReadAll(VideoTest::Creatives() / "city_racer.mp4");
         auto put = [&b](std::size_t at, std::uint32_t v) {
             for (int k = 0; k < 4; ++k)
                 b[at + static_cast<std::size_t>(k)] = static_cast<std::uint8_t>(v >> (24 - 8 * k));
         };
         const auto frames = static_cast<std::uint32_t>(Platform::VideoLimits::MAX_FRAMES + 1);
         put(VideoTest::FindBox(b, "stts") + 12, frames);
         const std::size_t stsz = VideoTest::FindBox(b, "stsz");
         put(stsz + 8, 100);
         put(stsz + 12, frames);
         VideoTest::WriteAll(d / "many.mp4", b);
         return (d / "many.mp4").string();
     },
     "frames is over the limit"},
    {"Mp4OverTheDurationCap",
     [](const fs::path& d) {
         // Every duration of the file says 2000 s (each frame held 100 s).
         auto b = VideoTest::ReadAll(VideoTest::Creatives() / "city_racer.mp4");
         auto get = [&b](std::size_t at) {
             return std::uint32_t{b[at]} << 24 | std::uint32_t{b[at + 1]} << 16 |
                    std::uint32_t{b[at + 2]} << 8 | b[at + 3];
         };
         auto put = [&b](std::size_t at, std::uint32_t v) {
             for (int k = 0; k < 4; ++k)
                 b[at + static_cast<std::size_t>(k)] = static_cast<std::uint8_t>(v >> (24 - 8 * k));
         };
         const std::size_t mvhd = VideoTest::FindBox(b, "mvhd"),
                           mdhd = VideoTest::FindBox(b, "mdhd");
         const std::uint32_t movieScale = get(mvhd + 16), mediaScale = get(mdhd + 16);
         put(mvhd + 20, movieScale * 2000);
         put(VideoTest::FindBox(b, "elst") + 12, movieScale * 2000);
         put(mdhd + 20, mediaScale * 2000);
         put(VideoTest::FindBox(b, "stts") + 16, mediaScale * 100);
         VideoTest::WriteAll(d / "long.mp4", b);
         return (d / "long.mp4").string();
     },
     "s is over the limit"},
    {"PlaylistNamedMp4",
     [](const fs::path& d) {
         // Probed, this playlist plays its segment (the test clip as MPEG-TS,
         // made by ffmpeg with -c copy -f mpegts); it could as well name
         // another file or a host.
         const std::string m3u =
             "#EXTM3U\n#EXT-X-VERSION:3\n#EXT-X-TARGETDURATION:2\n#EXT-X-MEDIA-SEQUENCE:0\n"
             "#EXTINF:2.0,\nseg0.ts\n#EXT-X-ENDLIST\n";
         VideoTest::WriteAll(d / "list.mp4", {m3u.begin(), m3u.end()});
         fs::copy_file(fs::path(POLICE_TEST_FIXTURES_DIR) / "platform/video/seg0.ts",
                       d / "seg0.ts");
         return (d / "list.mp4").string();
     },
     "not an MP4"},
    {"Header10000x10000",
     [](const fs::path& d) {
         auto bytes = VideoTest::ReadAll(VideoTest::Creatives() / "city_racer.mp4");
         // The sample entry, not the brand of the same name in ftyp.
         const std::size_t avc1 =
             VideoTest::FindBox(bytes, "avc1", VideoTest::FindBox(bytes, "stsd"));
         if (avc1 == std::string::npos) return std::string("no avc1 box");
         for (std::size_t at : {avc1 + 28, avc1 + 30}) {
             bytes[at] = 10000 >> 8;
             bytes[at + 1] = 10000 & 0xff;
         }
         VideoTest::WriteAll(d / "huge.mp4", bytes);
         return (d / "huge.mp4").string();
     },
     "over the limit"},
    // Two kilobytes whose sample table promises millions of samples (found by fuzzing): the
    // demuxer's index for them would take gigabytes.
    {"TablesPromisingMillionsOfSamples",
     [](const fs::path& d) {
         fs::copy_file(fs::path(POLICE_TEST_FIXTURES_DIR) / "platform/video/huge-tables.mp4",
                       d / "tables.mp4");
         return (d / "tables.mp4").string();
     },
     "not an MP4"},
    {"GifFrameOutsideItsScreen",
     [](const fs::path& d) {
         VideoTest::WriteAll(d / "out.gif", VideoTest::MakeGif(4, 4,
                                                               {VideoTest::Fill(0, 0, 4, 4, 1),
                                                                VideoTest::Fill(2, 2, 4, 4, 2)}));
         return (d / "out.gif").string();
     },
     "outside its screen"},
    {"GifScreen10000x10000",
     [](const fs::path& d) {
         VideoTest::WriteAll(d / "big.gif",
                             VideoTest::MakeGif(10000, 10000, {VideoTest::Fill(0, 0, 1, 1, 1)}));
         return (d / "big.gif").string();
     },
     "over the limit"},
    {"GifOverTheFrameCap",
     [](const fs::path& d) {
         auto frame = VideoTest::Fill(0, 0, 1, 1, 1);
         frame.delayCs = 2;  // short enough to stay under the duration cap
         std::vector<VideoTest::GifFrame> frames(
             static_cast<std::size_t>(Platform::VideoLimits::MAX_FRAMES) + 1, frame);
         VideoTest::WriteAll(d / "many.gif", VideoTest::MakeGif(1, 1, frames));
         return (d / "many.gif").string();
     },
     "too many frames"},
    {"GifOverTheDurationCap",
     [](const fs::path& d) {
         auto frame = VideoTest::Fill(0, 0, 1, 1, 1);
         frame.delayCs = 60000;  // ten minutes
         VideoTest::WriteAll(d / "long.gif", VideoTest::MakeGif(1, 1, {frame}));
         return (d / "long.gif").string();
     },
     "longer than the limit"},
    {"GifFramesOverTheCreativeBudget",  // three 16 MiB screens from a file of a few bytes
     [](const fs::path& d) {
         const auto dot = VideoTest::Fill(0, 0, 1, 1, 1);
         VideoTest::WriteAll(d / "wide.gif", VideoTest::MakeGif(2048, 2048, {dot, dot, dot}));
         return (d / "wide.gif").string();
     },
     "3 frames of 2048 x 2048 would decode to 48 MiB, over the 32 MiB a creative may take"},
    {"GifScreenOverTheCreativeBudget",  // inside the side limit, but one frame is 64 MiB
     [](const fs::path& d) {
         VideoTest::WriteAll(d / "screen.gif",
                             VideoTest::MakeGif(4096, 4096, {VideoTest::Fill(0, 0, 1, 1, 1)}));
         return (d / "screen.gif").string();
     },
     "1 frame of 4096 x 4096 would decode to 64 MiB"},
    {"GifRenamedMp4IsAGif",  // sniffed, so it meets the GIF checks, not a probe
     [](const fs::path& d) {
         VideoTest::WriteAll(d / "anim.mp4",
                             VideoTest::MakeGif(4, 4, {VideoTest::Fill(1, 1, 4, 4, 1)}));
         return (d / "anim.mp4").string();
     },
     "outside its screen"},
    {"Garbage",
     [](const fs::path& d) {
         VideoTest::WriteAll(d / "junk.mp4", std::vector<std::uint8_t>(4096, 0x5a));
         return (d / "junk.mp4").string();
     },
     "not an MP4"},
    {"RemoteUrl",
     [](const fs::path&) { return std::string("https://promo.example.invalid/v.mp4"); },
     "not a local file"},
    {"OtherProtocol", [](const fs::path& d) { return "concat:" + (d / "a.mp4").string(); },
     "not a local file"},
    {"OutsideTheCaches", [](const fs::path&) { return std::string("/etc/passwd"); },
     "outside the folders"},
    {"LinkOutOfTheCache",
     [](const fs::path& d) {
         fs::create_symlink("/etc/hostname", d / "link.mp4");
         return "file://" + (d / "link.mp4").string();
     },
     "outside the folders"},
    {"Missing", [](const fs::path& d) { return (d / "none.mp4").string(); }, "no such file"},
};

class VideoRefusalTest : public VideoPlayerTest,
                         public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(VideoRefusalTest, IsAnErrorToTheCallerNeverAFrame) {
    const RefusalCase& c = GetParam();
    auto* vp = Player(c.make(dir.Path()), true);
    const auto before = target->writeCount();
    Play(vp, 5);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find(c.reason), std::string::npos) << errors[0];
    EXPECT_EQ(vp->lastError(), errors[0]);
    EXPECT_FALSE(vp->isPrepared());
    EXPECT_FALSE(vp->isPlaying());
    EXPECT_EQ(prepared, 0);
    EXPECT_EQ(target->writeCount(), before) << "nothing drawn";
}

INSTANTIATE_TEST_SUITE_P(DownloadedVideo, VideoRefusalTest, ::testing::ValuesIn(REFUSALS),
                         [](const auto& info) { return std::string(info.param.name); });

// The decoder never takes what a few bytes of sample table promise: refusing the clip above
// leaves the process's peak memory about where it was (the demuxer alone grew its index past
// a gigabyte for it).
TEST_F(VideoPlayerTest, TablesPromisingMillionsOfSamplesTakeNoGigabytes) {
    fs::copy_file(fs::path(POLICE_TEST_FIXTURES_DIR) / "platform/video/huge-tables.mp4",
                  dir.Path() / "tables.mp4");
    auto peakKb = [] {
        rusage usage{};
        getrusage(RUSAGE_SELF, &usage);
        return usage.ru_maxrss;
    };
    Play(Player(Mp4(), true), 2);  // the libraries loaded and set up first
    const long before = peakKb();
    auto* vp = Player((dir.Path() / "tables.mp4").string(), true);
    Play(vp, 5);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_LT(peakKb() - before, 256 * 1024) << "kilobytes more at the peak";
}

// ---- the scripted stand-in

struct ScriptCase {
    const char* name;
    ScriptedVideoPlayer::Outcome outcome;
    int prepareAfter;
    int preparedAtStep;  // 0: never within the run
    bool fails;
};

void PrintTo(const ScriptCase& c, std::ostream* os) {
    *os << c.name;
}

class ScriptedVideoTest : public VideoPlayerTest,
                          public ::testing::WithParamInterface<ScriptCase> {};

TEST_P(ScriptedVideoTest, PreparesAsScriptedThenShowsAFrameATick) {
    const ScriptCase& c = GetParam();
    VideoPlayer::SetBackend(VideoPlayer::Backend::Scripted);
    ScriptedVideoPlayer::Script script;
    script.outcome = c.outcome;
    script.prepareAfterFrames = c.prepareAfter;
    script.frameCount = 4;
    ScriptedVideoPlayer::SetScript(script);
    auto* vp = Player("file:///cache/ad.mp4", true);
    vp->Play();
    int preparedAt = 0;
    std::vector<std::uint64_t> shown;
    for (int step = 1; step <= 12; ++step) {
        host.Step();
        if (vp->isPrepared() && !preparedAt) preparedAt = step;
        if (vp->isPrepared()) shown.push_back(Hash(target->texture()->pixels()));
    }
    EXPECT_EQ(preparedAt, c.preparedAtStep);
    EXPECT_EQ(errors.size(), c.fails ? 1u : 0u);
    if (c.fails) {
        EXPECT_EQ(errors[0], "scripted failure");
    }
    if (preparedAt) {
        // One new frame a tick, four in the clip, looping.
        ASSERT_GE(shown.size(), 8u);
        EXPECT_EQ(std::set<std::uint64_t>(shown.begin(), shown.begin() + 4).size(), 4u);
        EXPECT_EQ(shown[4], shown[0]);
        EXPECT_EQ(shown[7], shown[3]);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Outcomes, ScriptedVideoTest,
    ::testing::Values(ScriptCase{"AtOnce", ScriptedVideoPlayer::Outcome::Prepares, 0, 1, false},
                      ScriptCase{"AfterThree", ScriptedVideoPlayer::Outcome::Prepares, 3, 4, false},
                      ScriptCase{"Never", ScriptedVideoPlayer::Outcome::NeverPrepares, 0, 0, false},
                      ScriptCase{"Errs", ScriptedVideoPlayer::Outcome::Fails, 0, 0, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(VideoPlayerTest, TheStandInLogsEveryCallAndKeepsTrackZerosAudio) {
    VideoPlayer::SetBackend(VideoPlayer::Backend::Scripted);
    auto* vp = Player("file:///cache/ad.mp4", true);
    vp->SetDirectAudioMute(0, true);
    vp->EnableAudioTrack(0, false);
    vp->Play();
    host.Step();
    vp->SetDirectAudioMute(0, false);
    vp->Stop();
    EXPECT_FALSE(vp->GetDirectAudioMute(0));
    EXPECT_FALSE(vp->IsAudioTrackEnabled(0));
    EXPECT_TRUE(vp->IsAudioTrackEnabled(1)) << "only track 0 was changed";
    const auto& calls = ScriptedVideoPlayer::calls();
    const std::vector<std::string> tail(calls.end() - 6, calls.end());
    EXPECT_EQ(tail, (std::vector<std::string>{
                        "SetDirectAudioMute 0 true", "EnableAudioTrack 0 false", "Play",
                        "Prepare file:///cache/ad.mp4", "SetDirectAudioMute 0 false", "Stop"}));
    EXPECT_EQ(calls, vp->calls());

    // The next test's engine reset leaves no stand-in behind.
    Engine::HeadlessHost::Reset();
    EXPECT_EQ(VideoPlayer::backend(), VideoPlayer::Backend::Decoders);
    EXPECT_TRUE(ScriptedVideoPlayer::calls().empty());
}

}  // namespace
