#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Vector3.h"

#include <cstdint>
#include <functional>
#include <vector>

// Keeps an indicator on the edge of the screen for every registered world
// object: a copy of the indicator model under this element, glided to the
// point of its parent's rectangle nearest the object's screen position,
// optionally turned toward it and scaled by its distance from the centre.
// Each target's enter and exit callbacks run once, the exit one only after
// the enter one. The indicators are placed in the late update, after every
// object moved. The static operations work on the last one made.
class OnScreenIndicators final : public Engine::Component {
public:
    static constexpr const char* TYPE_NAME = "OnScreenIndicators";
    static void RegisterType();

    static constexpr std::int32_t MAX_ITERATIONS = 1000;
    static constexpr float SCALE_SPEED = 0.05f;
    static constexpr float MOVE_SPEED = 0.005f;
    static constexpr float DOUBLE_SCREEN_SIZE = 2.0f;

    using Callback = std::function<void()>;

    struct TargetData {
        Engine::Ref<Engine::GameObject> indicator;
        bool projectionCalculated = false;
        bool onceOnScreen = false;
        Engine::Vector3 projectedPosition;
        bool onScreenNotified = false;
        bool outOfScreenNotified = false;
        Callback enterScreenCallback;
        Callback exitScreenCallback;
    };

    void OnCreate() override;
    void OnDestroy() override;
    void OnLateUpdate() override;

    static void AddTarget(Engine::GameObject* target, Callback enterScreenCallback = nullptr,
                          Callback exitScreenCallback = nullptr);
    static void RemoveTarget(Engine::GameObject* target);
    static void Show() { s_showing = true; }
    static void Hide() { s_showing = false; }
    static bool showing() { return s_showing; }
    static OnScreenIndicators* currentInstance() { return s_currentInstance.Get(); }

    const std::vector<TargetData>& targetData() const { return m_targetData; }
    void SetIndicatorModel(Engine::GameObject* model) { m_indicatorModel = model; }

    bool m_rotate = false;
    bool m_forceShowOnScreen = false;
    bool m_clearOnScreenExit = false;
    bool m_projectDirection = false;
    bool m_scaleWithDistance = false;
    float m_edgeBuffer = 50.0f;
    float m_projectionStep = 1.0f;
    float m_maxScale = 2.0f;
    float m_minScale = 1.0f;

private:
    void Place(std::size_t index);
    static void Enter(TargetData& data);
    static void Exit(TargetData& data);

    Engine::Ref<Engine::GameObject> m_indicatorModel;
    float m_moveSpeedScaled = 0.0f;
    bool m_wasOnScreen = false;
    std::vector<TargetData> m_targetData;
    std::vector<Engine::Ref<Engine::GameObject>> m_targets;

    static inline bool s_showing = true;
    static inline Engine::Ref<OnScreenIndicators> s_currentInstance;
};
