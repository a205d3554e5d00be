#pragma once

#include "core/Utils/BaseBehaviour.h"
#include "core/Utils/MonoSingleton.h"
#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Transform.h"
#include "platform/engine/Vector3.h"
#include "platform/input/Input.h"

namespace ZBGameplay {

// Removes its object m_killTime seconds (game time) after creation when
// m_onAwake, otherwise after its first frame.
class KillMePlease final : public Engine::Component {
public:
    static constexpr const char* TYPE_NAME = "ZBGameplay.KillMePlease";
    static void RegisterType();

    void OnCreate() override {
        if (m_onAwake) Engine::GameObject::Destroy(&gameObject(), m_killTime);
    }
    void OnFirstFrame() override {
        if (!m_onAwake) Engine::GameObject::Destroy(&gameObject(), m_killTime);
    }

private:
    bool m_onAwake = true;
    float m_killTime = 0.0f;
};

// Hides the mouse pointer every frame.
class HideCursor final : public Engine::Component {
public:
    static constexpr const char* TYPE_NAME = "ZBGameplay.HideCursor";
    static void RegisterType();

    void OnUpdate() override { Engine::Input::SetCursorVisible(false); }
};

// A marker for authoring tools; no behaviour.
class MatchBoxCollider final : public Engine::Component {
public:
    static constexpr const char* TYPE_NAME = "ZBGameplay.MatchBoxCollider";
    static void RegisterType();
};

// Marks the ad icon of a screen; no behaviour.
class AndroidAdIcon final : public ZBCore::Utils::BaseBehaviour {
public:
    static constexpr const char* TYPE_NAME = "ZBGameplay.AndroidAdIcon";
    static void RegisterType();
};

}  // namespace ZBGameplay

namespace ZBGameplayDeprecated {

// A piece of an older chained-scene layout: where it ends and which way the
// next piece faces, in its object's frame.
class Chunk final : public Engine::Component {
public:
    static constexpr const char* TYPE_NAME = "ZBGameplayDeprecated.Chunk";
    static void RegisterType();

    Engine::Vector3 EndPoint() const { return transform().rotation() * m_endPoint; }
    Engine::Vector3 EndPointForward() const { return transform().rotation() * m_endPointForward; }
    void SetEndPoint(const Engine::Vector3& v) { m_endPoint = v; }
    void HandleCleanChunks() { Engine::GameObject::Destroy(&gameObject()); }

private:
    Engine::Vector3 m_endPoint;
    Engine::Vector3 m_endPointForward = Engine::Vector3::forward();
    Engine::Vector3 m_helperLinesOffset;
    bool m_drawGizmos = true;
};

// The older layout's scene singleton; it holds nothing.
class ScenarioManager final : public ZBCore::Utils::MonoSingleton<ScenarioManager> {
public:
    static constexpr const char* TYPE_NAME = "ZBGameplayDeprecated.ScenarioManager";
    static void RegisterType();

protected:
    void Init() override {}
};

}  // namespace ZBGameplayDeprecated
