/*
 * Checks what leaves the renderer: pictures saved as PNG files, the mapping between screen and
 * window, and the frames and input of an SDL window. Tests build a small scene with the RenderTest
 * helpers, run frames through the host or the window, then look at pixels, either decoded from a
 * saved file or read back from the window. Window events arrive two ways: handed straight to
 * HandleEvent, or pushed on SDL's queue for the next run of frames to pick up. The render system,
 * screen size, input and SDL's driver setting are shared by the whole process, so the fixtures
 * undo what they change. Saved files may only be examined after FinishWrites.
 */
#include "RenderTestSupport.h"

#include "platform/device/ImageDecoder.h"
#include "platform/device/Log.h"
#include "platform/engine/Application.h"
#include "platform/engine/Time.h"
#include "platform/input/Input.h"
#include "platform/render/RenderSurface.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/WindowHost.h"
#include "platform/ui/Button.h"
#include "platform/ui/EventSystem.h"
#include "support/TempDir.h"

#include <SDL.h>
#include <gmock/gmock.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

using Engine::Color;
using Engine::Rect;
using Engine::RenderSystem;
using Engine::Vector2;
using Engine::WindowHost;
using RenderTest::Near;
using RenderTest::Rgb;

namespace fs = std::filesystem;

namespace {

// The picture in a PNG file, or nothing.
std::optional<Platform::Image> ReadPng(const fs::path& file) {
    // A file that cannot be opened yields an empty byte vector, so a missing picture is left to
    // the decoder to turn down. The stream buffer iterators copy raw bytes and skip no whitespace,
    // which binary data needs.
    std::ifstream in(file, std::ios::binary);
    const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
    return Platform::ImageDecoder::Decode(bytes);
}

// The colour at a screen point (lower-left origin) of a decoded screenshot.
Rgb PixelOf(const Platform::Image& image, int x, int y) {
    // Decoded rows run from the top down with four bytes per pixel, so y is flipped: in a picture
    // 100 high, y = 0 is row 99. The cast makes the whole product size_t. Nothing checks the
    // range, so x and y must lie inside the picture.
    const std::size_t at = (static_cast<std::size_t>(image.height - 1 - y) * image.width + x) * 4;
    return {image.pixels[at], image.pixels[at + 1], image.pixels[at + 2]};
}

// The scene is a red 60 by 60 square in the lower-left corner with nothing else drawn, so a
// point's colour tells whether the saved picture is the right way up.
class ScreenshotTest : public RenderTest::RenderFixture {
protected:
    void SetUp() override {
        RenderFixture::SetUp();
        auto* canvas = RenderTest::MakeCanvas("Canvas");
        RenderTest::MakeImage("Red", canvas, Rect(0, 0, 60, 60), Color::red());
    }
    void TearDown() override {
        // Saving is switched off before the wait so that no new picture is queued behind it. Both
        // come before the base TearDown, and m_dir is destroyed only after TearDown returns, so
        // pending files still have their folder.
        RenderSystem::Instance().SaveEveryNthFrame({}, 0);
        RenderSystem::Instance().FinishWrites();
        RenderFixture::TearDown();
    }
    TestSupport::TempDir m_dir{"police-shots"};
};

TEST_F(ScreenshotTest, EveryNthFrameIsSavedAsANumberedPictureOfTheScreen) {
    const fs::path folder = m_dir.Path() / "frames";  // made when missing
    RenderSystem::Instance().SaveEveryNthFrame(folder, 3);
    // Of seven frames at an interval of three, the third and sixth are saved and the seventh is
    // not.
    host.RunFrames(7);
    ASSERT_TRUE(RenderSystem::Instance().FinishWrites());
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder))
        names.push_back(e.path().filename().string());
    // Directory iteration has no set order. The zero-padded numbers make sorting by name the same
    // as sorting by frame.
    std::sort(names.begin(), names.end());
    EXPECT_THAT(names, ::testing::ElementsAre("frame-000003.png", "frame-000006.png"));
    const auto picture = ReadPng(folder / "frame-000006.png");
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->width, WIDTH);
    EXPECT_EQ(picture->height, HEIGHT);
    EXPECT_TRUE(Near(PixelOf(*picture, 30, 30), {255, 0, 0}));
    EXPECT_TRUE(Near(PixelOf(*picture, 100, 100), {0, 0, 0}));

    // An interval of 0 stops the saving even though a folder is given. Six more frames would
    // otherwise have added two files, so the count staying at 2 proves it.
    RenderSystem::Instance().SaveEveryNthFrame(folder, 0);
    host.RunFrames(6);
    RenderSystem::Instance().FinishWrites();
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 2);
}

TEST_F(ScreenshotTest, AScreenshotIsTheScreenAsItIsNowAndAFailedOneIsReported) {
    host.Step();
    const fs::path file = m_dir.Path() / "shot.png";
    ASSERT_TRUE(RenderSystem::Instance().SaveScreenshot(file));
    EXPECT_TRUE(RenderSystem::Instance().FinishWrites());
    const auto picture = ReadPng(file);
    ASSERT_TRUE(picture);
    EXPECT_TRUE(Near(PixelOf(*picture, 10, 10), {255, 0, 0}));

    Platform::LogCapture capture;
    // SaveScreenshot returns true even for a folder that does not exist: it only reports that the
    // picture was taken. The write's failure shows up in the next FinishWrites and in the log, so
    // the capture has to be in place before this call.
    ASSERT_TRUE(RenderSystem::Instance().SaveScreenshot(m_dir.Path() / "no-such-folder" / "x.png"));
    EXPECT_FALSE(RenderSystem::Instance().FinishWrites());
    EXPECT_TRUE(capture.Contains("not saved"));
    EXPECT_TRUE(RenderSystem::Instance().FinishWrites());  // nothing failed since
}

// The encoder's pictures read back exactly, however the rows are split
// into bands: flat colour, noise (nothing to squeeze), one pixel, sizes
// that do not divide evenly.
TEST(PngEncoderTest, PicturesReadBackExactlyInAnyNumberOfBands) {
    struct Case {
        int width, height, threads;
        bool noise;
    };
    // One row in 8 bands asks for more bands than there are rows. 200 rows in 16 bands and 1000 in
    // 64 leave a remainder, while 64 in 4 gives exactly 16 each.
    const Case cases[] = {{1, 1, 1, false},   {1, 1, 8, true},      {7, 33, 3, true},
                          {64, 64, 4, false}, {300, 200, 16, true}, {5, 1000, 64, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.width << "x" << c.height << " in " << c.threads
                                          << " bands" << (c.noise ? ", noise" : ""));
        std::vector<std::uint8_t> rgba(static_cast<std::size_t>(c.width) * c.height * 4);
        // The seed is fixed and set anew for each case, so a failing picture is the same on every
        // run.
        std::uint32_t seed = 12345;
        for (std::size_t i = 0; i < rgba.size(); ++i) {
            // A linear congruential step that relies on unsigned wrap-around. The low bits of such
            // a generator repeat after short periods, so the noise is taken from the top byte.
            // Without noise, every pixel is (0, 40, 80, 255).
            seed = seed * 1664525u + 1013904223u;
            rgba[i] = c.noise ? static_cast<std::uint8_t>(seed >> 24)
                              : static_cast<std::uint8_t>(i % 4 == 3 ? 255 : 40 * (i % 4));
        }
        std::vector<std::uint8_t> png;
        ASSERT_TRUE(Engine::EncodePng(c.width, c.height, rgba.data(), png, c.threads));
        const auto image = Platform::ImageDecoder::Decode(png);
        ASSERT_TRUE(image.has_value());
        EXPECT_EQ(image->width, c.width);
        EXPECT_EQ(image->height, c.height);
        // Compared as a plain bool, so a mismatch does not print both vectors, which reach 240000
        // bytes in the 300 by 200 case.
        EXPECT_TRUE(image->pixels == rgba);
    }
    std::vector<std::uint8_t> png;
    const std::uint8_t pixel[4] = {1, 2, 3, 4};
    // A zero dimension and a null pixel pointer are refused with false; both calls leave the band
    // count to its default.
    EXPECT_FALSE(Engine::EncodePng(0, 1, pixel, png));
    EXPECT_FALSE(Engine::EncodePng(1, 1, nullptr, png));
}

TEST(OutputMappingTest, TheScreenIsFittedCentredAndPointsMapBack) {
    Platform::Device::Reset();
    Engine::Screen::SetResolution(1080, 1920);
    // The smaller ratio wins: 1080/1080 is 1 and 960/1920 is 0.5, so the scale is 0.5. The screen
    // then takes 540 of the 1080 columns, and half of the remaining 540 is the 270 offset on each
    // side.
    const Engine::OutputMapping m = Engine::OutputMapping::Fit(1080, 960);  // half height
    EXPECT_FLOAT_EQ(m.scale, 0.5f);
    EXPECT_FLOAT_EQ(m.offset.x, 270.0f);  // bars at the sides
    EXPECT_FLOAT_EQ(m.offset.y, 0.0f);
    EXPECT_FLOAT_EQ(m.X(0), 270.0f);
    EXPECT_FLOAT_EQ(m.Y(1920), 0.0f);  // the screen's top is the target's top row
    EXPECT_FLOAT_EQ(m.Y(0), 960.0f);
    // The way back undoes offset, scale and flip: (370 - 270) / 0.5 is 200, and (960 - 910) / 0.5
    // is 100 measured from the bottom.
    EXPECT_EQ(m.ToScreen(270.0f + 100.0f, 960.0f - 50.0f), Vector2(200, 100));
    Platform::Device::Reset();
}

// The window host on SDL's offscreen video driver: a real OpenGL ES context
// (EGL) with no display, in place of the test main's dummy driver.
class WindowHostTest : public RenderTest::RenderFixture {
protected:
    void SetUp() override {
        RenderFixture::SetUp();
        // SDL reads this variable when its video system starts, so it has to be set before Open.
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        std::string error;
        m_window = WindowHost::Open({}, &error);
        ASSERT_NE(m_window, nullptr) << error;
    }
    void TearDown() override {
        // The window goes first, while the fixture beneath it is still up. The variable belongs to
        // the whole process, so it is put back for the tests that follow.
        m_window.reset();
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        RenderFixture::TearDown();
    }
    // Hands a mouse event straight to the window, bypassing SDL's queue, so it takes effect before
    // the call returns. Coordinates are window pixels counted from the top left.
    void Mouse(Uint32 type, int x, int y, Uint8 button = SDL_BUTTON_LEFT) {
        SDL_Event e{};
        e.type = type;
        // Motion and button data are different members of the SDL_Event union, so the position
        // must go into the one that matches the type.
        if (type == SDL_MOUSEMOTION) {
            e.motion.x = x;
            e.motion.y = y;
        } else {
            e.button.x = x;
            e.button.y = y;
            e.button.button = button;
        }
        m_window->HandleEvent(&e);
    }
    // Only the key symbol is filled in; the scan code and modifiers stay zero.
    void Key(Uint32 type, SDL_Keycode key) {
        SDL_Event e{};
        e.type = type;
        e.key.keysym.sym = key;
        m_window->HandleEvent(&e);
    }

    std::unique_ptr<WindowHost> m_window;
};

TEST_F(WindowHostTest, TheWindowKeepsTheScreensShapeWithinTheDesktop) {
    SDL_Rect usable;
    ASSERT_EQ(SDL_GetDisplayUsableBounds(0, &usable), 0);
    // The small test screen fits whole.
    EXPECT_EQ(m_window->windowWidth(), WIDTH);
    EXPECT_EQ(m_window->windowHeight(), HEIGHT);
    // A phone screen taller than the desktop is scaled down to fit it.
    m_window.reset();
    // Open takes the window's shape from the screen, so the new resolution is set before the
    // second window is opened.
    Engine::Screen::SetResolution(1080, 1920);
    std::string error;
    m_window = WindowHost::Open({}, &error);
    ASSERT_NE(m_window, nullptr) << error;
    EXPECT_LE(m_window->windowHeight(), usable.h);
    // The sides are whole pixels, so the ratio can only come near 0.5625; the tolerance covers the
    // rounding.
    EXPECT_NEAR(static_cast<double>(m_window->windowWidth()) / m_window->windowHeight(),
                1080.0 / 1920.0, 0.01);
    EXPECT_LT(m_window->mapping().scale, 1.0f);
}

// The left button is finger 0 pressing, dragging and lifting, in screen
// pixels from the lower-left corner; other buttons and keys are themselves.
TEST_F(WindowHostTest, MouseAndKeysBecomeTheFramesInput) {
    Mouse(SDL_MOUSEBUTTONDOWN, 60, 80);
    host.Step();
    ASSERT_EQ(Engine::Input::touchCount(), 1);
    EXPECT_EQ(Engine::Input::GetTouch(0).phase, Engine::TouchPhase::Began);
    // The window has the size of the test screen, so no scaling applies and only y is flipped: 80
    // down from the top is HEIGHT - 80 up from the bottom.
    EXPECT_EQ(Engine::Input::GetTouch(0).position, Vector2(60, HEIGHT - 80));
    EXPECT_TRUE(Engine::Input::GetMouseButtonDown(0));

    Mouse(SDL_MOUSEMOTION, 70, 90);
    m_window->Step();
    ASSERT_EQ(Engine::Input::touchCount(), 1);
    EXPECT_EQ(Engine::Input::GetTouch(0).phase, Engine::TouchPhase::Moved);
    EXPECT_EQ(Engine::Input::GetTouch(0).position, Vector2(70, HEIGHT - 90));

    Mouse(SDL_MOUSEBUTTONUP, 70, 90);
    Mouse(SDL_MOUSEBUTTONDOWN, 10, 10, SDL_BUTTON_RIGHT);
    Key(SDL_KEYDOWN, SDLK_ESCAPE);
    Key(SDL_KEYDOWN, SDLK_F5);
    Key(SDL_KEYDOWN, SDLK_CAPSLOCK);  // not a key the game knows
    host.Step();
    // A lifted finger stays listed for the one frame in which it ends. The touch count drops to 0
    // in the frame after, which is checked below.
    EXPECT_EQ(Engine::Input::GetTouch(0).phase, Engine::TouchPhase::Ended);
    EXPECT_TRUE(Engine::Input::GetMouseButtonUp(0));
    EXPECT_TRUE(Engine::Input::GetMouseButtonDown(1));
    EXPECT_TRUE(Engine::Input::GetKeyDown(Engine::KeyCode::Escape));
    EXPECT_TRUE(Engine::Input::GetKeyDown(Engine::KeyCode::F5));

    // A motion with no button down only moves the mouse.
    Mouse(SDL_MOUSEMOTION, 5, 5);
    host.Step();
    EXPECT_EQ(Engine::Input::touchCount(), 0);
    EXPECT_EQ(Engine::Input::mousePosition(), Engine::Vector3(5, HEIGHT - 5, 0));
}

TEST_F(WindowHostTest, AnInputSinkTakesTheEventsInstead) {
    std::vector<Engine::InputEvent> seen;
    m_window->SetInputSink([&seen](const Engine::InputEvent& e) { seen.push_back(e); });
    Mouse(SDL_MOUSEBUTTONDOWN, 0, 0);
    Key(SDL_KEYUP, SDLK_a);
    // No frame has run yet: the sink is called from within HandleEvent, in the order of the
    // events. Row 0 maps to HEIGHT itself, the upper edge, and not to HEIGHT - 1.
    EXPECT_EQ(seen,
              (std::vector<Engine::InputEvent>{Engine::InputEvent::TouchDown(0, Vector2(0, HEIGHT)),
                                               Engine::InputEvent::KeyUp(Engine::KeyCode::A)}));
    // With a sink set the press does not also reach the engine's own input, even after a frame.
    host.Step();
    EXPECT_EQ(Engine::Input::touchCount(), 0);
}

// Writes down the application messages a component receives, in order.
class Notices final : public Engine::Component {
public:
    // The list is static so that tests can read it without holding the component. It outlives each
    // test, so a test has to clear it before creating a listener.
    static std::vector<std::string>& Seen() {
        static std::vector<std::string> seen;
        return seen;
    }
    void OnApplicationPause(bool paused) override { Seen().push_back(paused ? "pause" : "resume"); }
    void OnApplicationQuit() override { Seen().push_back("quit"); }
};

TEST_F(WindowHostTest, ClosingTheWindowPausesThenQuitsAfterThatFrame) {
    Notices::Seen().clear();
    Engine::GameObject::Create("Listener")->AddComponent<Notices>();
    SDL_Event close{};
    close.type = SDL_WINDOWEVENT;
    close.window.event = SDL_WINDOWEVENT_CLOSE;
    // Goes through SDL's queue, so the window finds it while running frames and not before.
    SDL_PushEvent(&close);
    // The frame that meets the close event is still completed and counted; the other 99 are not
    // run.
    EXPECT_EQ(m_window->RunFrames(100), 1);
    EXPECT_EQ(Notices::Seen(), (std::vector<std::string>{"pause", "quit"}));
    EXPECT_TRUE(Engine::Application::IsQuitting());
}

// A window sent to the background pauses the game there unless it runs in the background or
// the focus went to a window of the game's own; the focus back resumes it.
struct FocusCase {
    // Also becomes part of the test's name, so it must be unique and use only letters and digits.
    const char* name;
    bool runInBackground;
    bool ownWindowShown;
    bool pauses;
};
// GoogleTest finds this by argument-dependent lookup and prints the case's name in place of its
// raw bytes, so it has to stay in the namespace of FocusCase.
void PrintTo(const FocusCase& c, std::ostream* os) {
    *os << c.name;
}

class WindowFocusTest : public WindowHostTest, public testing::WithParamInterface<FocusCase> {
protected:
    // Queues a window event for the next Step or RunFrames to pick up, unlike the Mouse and Key
    // helpers, which deliver at once.
    static void Push(Uint8 windowEvent) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = windowEvent;
        SDL_PushEvent(&e);
    }
};

TEST_P(WindowFocusTest, LosingTheFocusPausesUnlessTheGameRunsThere) {
    const FocusCase& c = GetParam();
    Notices::Seen().clear();
    Engine::GameObject::Create("Listener")->AddComponent<Notices>();
    Engine::Application::SetRunInBackground(c.runInBackground);
    // The window is given a function to ask, not a fixed value. The reference to c holds because
    // the parameter lives as long as the test.
    m_window->SetOwnWindowShown([&c] { return c.ownWindowShown; });
    m_window->Step();
    const std::int64_t before = Engine::Time::frameCount();

    Push(SDL_WINDOWEVENT_FOCUS_LOST);
    // The result counts frames that really ran. Rounds spent suspended use up the limit as well,
    // so the call returns 0 after five of them and does not wait for the focus.
    EXPECT_EQ(m_window->RunFrames(5), c.pauses ? 0 : 5);
    EXPECT_EQ(Engine::Time::frameCount() - before, c.pauses ? 0 : 5);
    EXPECT_EQ(m_window->suspended(), c.pauses);
    EXPECT_EQ(Engine::Application::isPaused(), c.pauses);
    EXPECT_EQ(Notices::Seen(),
              c.pauses ? std::vector<std::string>{"pause"} : std::vector<std::string>{});

    Push(SDL_WINDOWEVENT_FOCUS_GAINED);
    EXPECT_EQ(m_window->RunFrames(2), 2);
    EXPECT_FALSE(Engine::Application::isPaused());
    // Without a pause there is no resume either: the messages come in pairs, and a mere change of
    // focus sends nothing.
    EXPECT_EQ(Notices::Seen(), c.pauses ? (std::vector<std::string>{"pause", "resume"})
                                        : std::vector<std::string>{});
}

// Either flag alone is enough to prevent the pause. The function at the end names each test after
// its case.
INSTANTIATE_TEST_SUITE_P(Cases, WindowFocusTest,
                         testing::Values(FocusCase{.name = "Pauses",
                                                   .runInBackground = false,
                                                   .ownWindowShown = false,
                                                   .pauses = true},
                                         FocusCase{.name = "RunsInTheBackground",
                                                   .runInBackground = true,
                                                   .ownWindowShown = false,
                                                   .pauses = false},
                                         FocusCase{.name = "FocusTakenByTheGamesOwnPage",
                                                   .runInBackground = false,
                                                   .ownWindowShown = true,
                                                   .pauses = false}),
                         [](const auto& info) { return std::string(info.param.name); });

// Time away is no frame time: the first frame after the focus comes back steps by one pace.
TEST_F(WindowHostTest, TheFrameAfterTheBackgroundStepsByOnePace) {
    class Steps final : public Engine::Component {
    public:
        // Not owned. It must be set before the first frame, since OnUpdate follows it without a
        // check.
        std::vector<float>* seen = nullptr;
        void OnUpdate() override { seen->push_back(Engine::Time::unscaledDeltaTime()); }
    };
    // Ten seconds pass during the third wait, and the focus comes back then.
    class AwayClock final : public Engine::HostClock {
    public:
        double Now() override { return m_now; }
        void SleepUntil(double seconds) override {
            // Time jumps to the requested moment without any real waiting, and max keeps it from
            // running backwards when that moment has already passed.
            m_now = std::max(m_now, seconds);
            if (++m_sleeps != 3) return;
            m_now += 10.0;
            SDL_Event e{};
            e.type = SDL_WINDOWEVENT;
            e.window.event = SDL_WINDOWEVENT_FOCUS_GAINED;
            SDL_PushEvent(&e);
        }

    private:
        double m_now = 100.0;
        int m_sleeps = 0;
    };
    std::vector<float> steps;
    Engine::GameObject::Create("Steps")->AddComponent<Steps>()->seen = &steps;
    AwayClock clock;
    m_window->SetClock(&clock);
    SDL_Event lost{};
    lost.type = SDL_WINDOWEVENT;
    lost.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    SDL_PushEvent(&lost);
    // Of the five rounds, the first two pass suspended. The third wait brings the focus back, so
    // that round and the two after it each run a frame, which makes three.
    EXPECT_EQ(m_window->RunFrames(5), 3);
    // The clock is a local of this test, while the window lives on until TearDown, so the window
    // must let go of it here.
    m_window->SetClock(nullptr);
    ASSERT_EQ(steps.size(), 3u);
    // Without the correction for time away, this step would be over ten seconds instead of one
    // frame's time.
    EXPECT_NEAR(steps[0], m_window->frameTime(), 1e-4);
}

TEST_F(WindowHostTest, EachFrameIsDrawnIntoTheWindow) {
    auto* canvas = RenderTest::MakeCanvas("Canvas");
    RenderTest::MakeImage("Red", canvas, Rect(0, 0, WIDTH, HEIGHT), Color::red());
    // The counter belongs to the shared render system and may already be above zero, so only the
    // difference is checked.
    const std::size_t before = RenderSystem::Instance().framesDrawn();
    m_window->Step();
    // What the window shows now, drawn once for the frame.
    EXPECT_EQ(RenderSystem::Instance().framesDrawn(), before + 1);
    EXPECT_TRUE(Near(RenderTest::ToRgb(m_window->ReadPixel(WIDTH / 2, HEIGHT / 2)), {255, 0, 0}));
}

// A readout set on the window is drawn over the frame in its upper-left
// corner, light text on a dark band; without one the frame shows there.
TEST_F(WindowHostTest, AnOverlayLineIsDrawnOverTheUpperLeftCorner) {
    auto* canvas = RenderTest::MakeCanvas("Canvas");
    RenderTest::MakeImage("Grey", canvas, Rect(0, 0, WIDTH, HEIGHT), {0.5f, 0.5f, 0.5f});
    // Counts dark and light pixels in the 120 by 12 block at the upper left, 1440 in all. The grey
    // picture has a red value of about 128, between the limits of 80 and 200, so a plain frame
    // counts as neither and gives (0, 0).
    auto corner = [this] {
        int dark = 0, light = 0;
        for (int y = 0; y < 12; ++y)
            for (int x = 0; x < 120; ++x) {
                const Rgb c = RenderTest::ToRgb(m_window->ReadPixel(x, y));
                dark += c.r < 80 ? 1 : 0;
                light += c.r > 200 ? 1 : 0;
            }
        return std::pair(dark, light);
    };
    m_window->Step();
    EXPECT_EQ(corner(), std::pair(0, 0));
    m_window->SetOverlay("frame cost 12.34 ms");
    m_window->Step();
    const auto [dark, light] = corner();
    EXPECT_GT(dark, 200) << "no band";
    EXPECT_GT(light, 20) << "no text";
    m_window->SetOverlay("");
    m_window->Step();
    EXPECT_EQ(corner(), std::pair(0, 0));
}

// A press on the window, scaled down to fit the desktop, reaches the button
// drawn under it and not one beside it.
TEST_F(WindowHostTest, APressOnAScaledWindowReachesTheButtonDrawnThere) {
    m_window.reset();
    Engine::Screen::SetResolution(1080, 1920);
    std::string error;
    m_window = WindowHost::Open({}, &error);
    ASSERT_NE(m_window, nullptr) << error;
    ASSERT_LT(m_window->mapping().scale, 1.0f);
    auto* canvas = RenderTest::MakeCanvas("Canvas");
    // The button spans 400 to 680 across and 800 to 920 up, so its middle is (540, 860), and x =
    // 300 lies 100 screen units outside its left edge.
    auto* image = RenderTest::MakeImage("Play", canvas, Rect(400, 800, 280, 120), Color::red());
    auto* button = image->gameObject().AddComponent<Engine::UI::Button>();
    int clicks = 0;
    button->onClick.Subscribe([&clicks] { ++clicks; });
    // Fingers go to the UI's pointer, as the app's input bridge sends them.
    m_window->SetInputSink([](const Engine::InputEvent& e) {
        if (e.kind == Engine::InputEvent::Kind::TouchDown)
            Engine::UI::EventSystem::QueuePointerDown(e.position);
        if (e.kind == Engine::InputEvent::Kind::TouchUp)
            Engine::UI::EventSystem::QueuePointerUp(e.position);
    });
    m_window->Step();
    const Engine::OutputMapping map = m_window->mapping();
    // The button's middle, and a point left of it, as window pixels.
    const int x = static_cast<int>(map.X(540)), y = static_cast<int>(map.Y(860));
    // Ties the two directions together: the pixel about to be pressed is shown to be the button's
    // red first.
    EXPECT_TRUE(Near(RenderTest::ToRgb(m_window->ReadPixel(x, y)), {255, 0, 0}));
    Mouse(SDL_MOUSEBUTTONDOWN, x, y);
    Mouse(SDL_MOUSEBUTTONUP, x, y);
    m_window->Step();
    m_window->Step();
    EXPECT_EQ(clicks, 1);
    const int left = static_cast<int>(map.X(300));
    Mouse(SDL_MOUSEBUTTONDOWN, left, y);
    Mouse(SDL_MOUSEBUTTONUP, left, y);
    // The miss gets as many frames as the hit did, so an unchanged count is not just a click that
    // has yet to arrive.
    m_window->Step();
    m_window->Step();
    EXPECT_EQ(clicks, 1);
}

// A window run that saves every frame draws each frame once: the window
// shows the picture that is saved.
TEST_F(WindowHostTest, SavingFramesInAWindowRunDrawsEachFrameOnce) {
    auto* canvas = RenderTest::MakeCanvas("Canvas");
    RenderTest::MakeImage("Green", canvas, Rect(0, 0, WIDTH, HEIGHT), Color::green());
    TestSupport::TempDir dir{"police-window-shots"};
    RenderSystem::Instance().SaveEveryNthFrame(dir.Path(), 1);
    const std::size_t before = RenderSystem::Instance().framesDrawn();
    m_window->RunFrames(3);
    // The folder is a local that goes away before TearDown runs, so saving is stopped and the
    // writes are finished here and not left to the fixture.
    RenderSystem::Instance().SaveEveryNthFrame({}, 0);
    EXPECT_TRUE(RenderSystem::Instance().FinishWrites());
    // Three frames shown and three saved add up to three drawings, not six.
    EXPECT_EQ(RenderSystem::Instance().framesDrawn(), before + 3);
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.Path()), fs::directory_iterator()), 3);
    EXPECT_TRUE(Near(RenderTest::ToRgb(m_window->ReadPixel(WIDTH / 2, HEIGHT / 2)), {0, 255, 0}));
}

}  // namespace
