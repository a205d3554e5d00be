/*
 * Builds small scenes and reads back their pixels for the render tests. RenderFixture resets the
 * engine and device around each test, registers the platform types and sets a small screen; the
 * free functions then add canvases, cameras, shapes and lights to that engine. Draw steps one
 * frame and renders it, and has to come before At, which reads the surface Draw made. The helpers
 * hand out plain pointers that tests do not delete.
 */
#pragma once

#include "PackagedPaths.h"
#include "platform/anim/AnimTypes.h"
#include "platform/camera/Camera.h"
#include "platform/camera/CameraTypes.h"
#include "platform/device/Device.h"
#include "platform/device/Resources.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/HeadlessHost.h"
#include "platform/engine/Screen.h"
#include "platform/render/Light.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/RenderSettings.h"
#include "platform/render/RenderSurface.h"
#include "platform/render/RenderTypes.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UITypes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <ostream>
#include <string>

namespace RenderTest {

// Channels as bytes, for readable failures.
struct Rgb {
    int r, g, b;
    // Exact on all three channels; use Near for drawn pixels, which may be a few levels off.
    friend bool operator==(const Rgb&, const Rgb&) = default;
    friend std::ostream& operator<<(std::ostream& os, const Rgb& c) {
        return os << "rgb(" << c.r << ", " << c.g << ", " << c.b << ")";
    }
};

// Rounds to the nearest level, so 0.5 becomes 128 rather than 127. Alpha is dropped and values
// above 1 are not clamped.
inline Rgb ToRgb(const Engine::Color& c) {
    return {static_cast<int>(std::lround(c.r * 255)), static_cast<int>(std::lround(c.g * 255)),
            static_cast<int>(std::lround(c.b * 255))};
}

// Every channel within `tolerance` levels (text edges and blends differ by a few).
inline ::testing::AssertionResult Near(const Rgb& actual, const Rgb& expected, int tolerance = 3) {
    // The limit is inclusive: with the default of 3, 252 matches 255 and 251 does not.
    if (std::abs(actual.r - expected.r) <= tolerance &&
        std::abs(actual.g - expected.g) <= tolerance &&
        std::abs(actual.b - expected.b) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << actual << " is not within " << tolerance << " of " << expected;
}

// A canvas over the whole screen, one unit a pixel.
inline Engine::GameObject* MakeCanvas(const std::string& name, int order = 0) {
    auto* g = Engine::GameObject::CreateWithTransform<Engine::UI::RectTransform>(name);
    g->transformAs<Engine::UI::RectTransform>()->Stretch();
    // A canvas with a higher order is drawn over one with a lower order, whichever was made first.
    g->AddComponent<Engine::UI::Canvas>()->SetSortingOrder(order);
    return g;
}

// A rectangle at (x, y) of that size, from its parent's lower-left corner.
inline Engine::GameObject* MakeRect(const std::string& name, Engine::GameObject* parent,
                                    const Engine::Rect& r) {
    auto* g = Engine::GameObject::CreateWithTransform<Engine::UI::RectTransform>(name, parent);
    auto* rt = g->transformAs<Engine::UI::RectTransform>();
    // With both anchors and the pivot at the lower-left corner, the size delta is the size itself
    // and the anchored position is the offset between the two corners. Rect(50, 50, 100, 100) so
    // covers 50 to 150 on both axes of its parent.
    rt->SetAnchorMin({0, 0});
    rt->SetAnchorMax({0, 0});
    rt->SetPivot({0, 0});
    rt->SetSizeDelta(r.size());
    rt->SetAnchoredPosition(r.min());
    return g;
}

inline Engine::UI::Image* MakeImage(const std::string& name, Engine::GameObject* parent,
                                    const Engine::Rect& r, const Engine::Color& color) {
    auto* image = MakeRect(name, parent, r)->AddComponent<Engine::UI::Image>();
    image->SetColor(color);
    return image;
}

// A camera at `position` looking along +Z (turned by `euler`).
inline Engine::Camera* MakeCamera(const Engine::Vector3& position,
                                  const Engine::Vector3& euler = {}, bool main = true) {
    auto* g = Engine::GameObject::Create("Camera");
    // Pass main = false for a further camera that must not carry the main camera's tag.
    if (main) g->SetTag(Engine::Camera::MAIN_CAMERA_TAG);
    g->transform().SetPositionAndRotation(position, Engine::Quaternion::Euler(euler));
    auto* c = g->AddComponent<Engine::Camera>();
    // A solid black background makes pixels that nothing covers read as zero, which pixel counts
    // and colour checks rely on.
    c->SetClearFlags(Engine::Camera::ClearFlags::SolidColor);
    c->SetBackgroundColor(Engine::Color::black());
    return c;
}

inline Engine::MeshRenderer* MakeShape(const std::string& name, Engine::MeshRenderer::Primitive p,
                                       const Engine::Vector3& position, const Engine::Color& color,
                                       const Engine::Vector3& scale = Engine::Vector3::one()) {
    auto* g = Engine::GameObject::Create(name);
    g->transform().SetPosition(position);
    g->transform().SetLocalScale(scale);
    auto* r = g->AddComponent<Engine::MeshRenderer>();
    r->SetPrimitive(p);
    r->SetSharedMaterial(Engine::Material::Create(color, name));
    return r;
}

// A white sun shining along `direction`, with no ambient light.
inline Engine::Light* MakeSun(const Engine::Vector3& direction, float intensity = 1.0f) {
    auto* g = Engine::GameObject::Create("Sun");
    g->transform().SetRotation(Engine::Quaternion::LookRotation(direction));
    auto* l = g->AddComponent<Engine::Light>();
    l->SetColor(Engine::Color::white());
    l->SetIntensity(intensity);
    // Ambient light is a setting of the whole engine, not of this light. It stays until the engine
    // is reset, so a test that wants ambient light must set it after calling MakeSun.
    Engine::RenderSettings::SetAmbientMode(Engine::RenderSettings::AmbientMode::Flat);
    Engine::RenderSettings::SetAmbientSkyColor(Engine::Color::black());
    return l;
}

// A fresh engine on a small screen, every platform type registered, the
// render fixtures as the packaged resources.
class RenderFixture : public ::testing::Test {
protected:
    static constexpr int WIDTH = 240;
    static constexpr int HEIGHT = 320;

    void SetUp() override {
        // The resets come before the registrations, because an engine reset during a test calls
        // for registering the needed types again.
        Engine::HeadlessHost::Reset();
        Platform::Device::Reset();
        // The path is joined by the compiler, so the macro must be a string literal.
        Platform::Resources::SetRoot(POLICE_TEST_FIXTURES_DIR "/platform/render");
        Engine::RegisterAnimTypes();
        Engine::UI::RegisterUITypes();
        Engine::RegisterCameraTypes();
        Engine::RegisterRenderTypes();
        Engine::Screen::SetResolution(WIDTH, HEIGHT);
    }
    void TearDown() override {
        // The surface goes first, while the engine it draws is still as the test left it.
        m_surface.reset();
        Engine::HeadlessHost::Reset();
        Platform::Device::Reset();
        Platform::Resources::Reset();
    }

    // One frame (the UI lays out), then the picture.
    Engine::RenderSurface& Draw() {
        // Every Draw also moves time on by a sixtieth of a second, so particles are one frame
        // further in the picture than before the call.
        host.Step();
        // The surface is kept between calls and made anew only when the screen size changes. Tests
        // that compare its texture counts from frame to frame need the same surface throughout.
        if (!m_surface || m_surface->width() != Engine::Screen::width() ||
            m_surface->height() != Engine::Screen::height())
            m_surface =
                Engine::RenderSurface::Create(Engine::Screen::width(), Engine::Screen::height());
        m_surface->DrawFrame();
        // Pictures are saved only when this variable names a folder. A test that draws several
        // times overwrites its file, so the last picture remains.
        if (const char* dir = std::getenv("POLICE_RENDER_TEST_PNG_DIR")) {
            const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
            std::string name = std::string(info->test_suite_name()) + "." + info->name() + ".png";
            // Names of parameterised tests contain slashes, which would be taken for folders:
            // Presets/PresetTest becomes Presets_PresetTest.
            for (char& ch : name)
                if (ch == '/') ch = '_';
            const auto pixels = m_surface->CopyPixels();
            Engine::WritePng(std::string(dir) + "/" + name, m_surface->width(), m_surface->height(),
                             pixels.data());
        }
        return *m_surface;
    }
    // Needs an earlier Draw, since the surface is null until then. Rows count upwards from the
    // bottom of the screen, as in the UI's rectangles.
    Rgb At(int x, int y) const { return ToRgb(m_surface->PixelAt(x, y)); }

    // One step is a sixtieth of a second. The host is built with the fixture, so it already exists
    // when SetUp runs.
    Engine::HeadlessHost host{1.0 / 60.0};
    std::unique_ptr<Engine::RenderSurface> m_surface;
};

}  // namespace RenderTest
