#pragma once

#include "PackagedPaths.h"
#include "gameplay/common/GameplayTypes.h"
#include "platform/audio/AudioTypes.h"
#include "platform/device/Log.h"
#include "platform/device/Resources.h"
#include "platform/engine/Component.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/HeadlessHost.h"
#include "platform/render/RenderTypes.h"
#include "platform/ui/UITypes.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <initializer_list>
#include <string>

namespace GameplayTest {

// A plain component that routines run on.
class Host : public Engine::Component {};

// Sets registered fields as a scene file would ({"m_loop": true, ...});
// links ({"ref": "Name"}) name the given objects. False when one is refused.
inline bool SetFields(Engine::Component& component, const std::string& fields,
                      std::initializer_list<Engine::GameObject*> linkable = {}) {
    const Engine::ComponentType* type = Engine::ComponentRegistry::TypeOf(component);
    if (!type) return false;
    Engine::FieldContext ctx("test");
    for (Engine::GameObject* object : linkable)
        ctx.AddRoot(*object);
    bool ok = true;
    const nlohmann::json parsed = nlohmann::json::parse(fields);
    for (const auto& [name, value] : parsed.items()) {
        const Engine::FieldBinding* binding = type->FindField(name);
        ok = binding && binding->read(component, value, ctx) && ok;
    }
    ctx.RunDeferred();
    return ok;
}

// A new object (under `parent` when given) with a T configured before its
// OnCreate runs, as loading a file does.
template <class T>
T& Build(const char* name, const std::string& fields,
         std::initializer_list<Engine::GameObject*> linkable = {},
         Engine::GameObject* parent = nullptr) {
    Engine::GameObject* object = Engine::GameObject::Create(name, parent);
    object->SetActive(false);
    T* component = object->AddComponent<T>();
    EXPECT_TRUE(SetFields(*component, fields, linkable)) << fields;
    object->SetActive(true);
    return *component;
}

// Every test starts from a fresh engine with the UI, render and gameplay types
// registered and the gameplay fixtures as the packaged resources.
class GameplayFixture : public ::testing::Test {
protected:
    void SetUp() override {
        Platform::Log::Reset();
        Engine::HeadlessHost::Reset();
        Engine::UI::RegisterUITypes();
        Engine::RegisterRenderTypes();
        Engine::RegisterAudioTypes();
        ZBGameplay::RegisterGameplayTypes();
        Platform::Resources::SetRoot(POLICE_TEST_FIXTURES_DIR "/gameplay");
    }
    void TearDown() override {
        Engine::HeadlessHost::Reset();
        Platform::Resources::Reset();
        Platform::Log::Reset();
    }

    Engine::HeadlessHost frames{0.25};
};

}  // namespace GameplayTest
