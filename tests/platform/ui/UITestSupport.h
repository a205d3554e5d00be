#pragma once

#include "PackagedPaths.h"
#include "platform/anim/AnimTypes.h"
#include "platform/device/Device.h"
#include "platform/device/Log.h"
#include "platform/device/Resources.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/HeadlessHost.h"
#include "platform/engine/Rect.h"
#include "platform/engine/Texture.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UITypes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace UITest {

// A canvas over the whole screen.
inline Engine::GameObject* MakeCanvas(const std::string& name, int order = 0,
                                      Engine::GameObject* parent = nullptr) {
    auto* g = Engine::GameObject::CreateWithTransform<Engine::UI::RectTransform>(name, parent);
    g->transformAs<Engine::UI::RectTransform>()->Stretch();
    g->AddComponent<Engine::UI::Canvas>()->SetSortingOrder(order);
    return g;
}

// A rectangle at (x, y) of that size in its parent's units, from the
// parent's lower-left corner.
inline Engine::GameObject* MakeRect(const std::string& name, Engine::GameObject* parent,
                                    const Engine::Rect& r) {
    auto* g = Engine::GameObject::CreateWithTransform<Engine::UI::RectTransform>(name, parent);
    auto* rt = g->transformAs<Engine::UI::RectTransform>();
    rt->SetAnchorMin({0, 0});
    rt->SetAnchorMax({0, 0});
    rt->SetPivot({0, 0});
    rt->SetSizeDelta(r.size());
    rt->SetAnchoredPosition(r.min());
    return g;
}

// A button with an image there; its clicks go into `clicks` by name.
inline Engine::UI::Button* MakeButton(const std::string& name, Engine::GameObject* parent,
                                      const Engine::Rect& r, std::vector<std::string>* clicks) {
    auto* g = MakeRect(name, parent, r);
    g->AddComponent<Engine::UI::Image>();
    auto* b = g->AddComponent<Engine::UI::Button>();
    if (clicks) b->onClick.Subscribe([clicks, name] { clicks->push_back(name); });
    return b;
}

// A fresh engine on the default phone screen (1080 x 1920), the UI fixtures
// as the packaged resources.
class UIFixture : public ::testing::Test {
protected:
    void SetUp() override {
        Engine::HeadlessHost::Reset();
        Platform::Device::Reset();
        Engine::Texture::ClearLoaded();  // pictures read, and those that failed, by path
        Platform::Resources::SetRoot(POLICE_TEST_FIXTURES_DIR "/platform/ui");
        Engine::RegisterAnimTypes();
        Engine::UI::RegisterUITypes();
    }
    void TearDown() override {
        Engine::HeadlessHost::Reset();
        Platform::Device::Reset();
        Platform::Resources::Reset();
    }

    Engine::HeadlessHost host{1.0 / 60.0};
};

}  // namespace UITest
