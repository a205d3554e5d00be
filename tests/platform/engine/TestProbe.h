#pragma once

#include "EngineTestSupport.h"

#include "platform/engine/Color.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Quaternion.h"
#include "platform/engine/Ref.h"
#include "platform/engine/TemplateRef.h"
#include "platform/engine/Vector2.h"
#include "platform/engine/Vector3.h"

#include <cstdint>
#include <string>
#include <vector>

namespace EngineTest {

// A component with one field of every kind files can set, registered as
// "Test.Probe" for the whole test program. OnCreate journals what its
// reference field pointed at by then.
class Probe : public Engine::Component {
public:
    enum class Mode { FIRST = 0, SECOND = 1, THIRD = 2 };

    static constexpr const char* TYPE_NAME = "Test.Probe";
    static void RegisterType();

    void OnCreate() override {
        const Probe* target = m_target.Get();
        Journal::Add(m_label +
                     ":OnCreate target=" + (target ? target->m_label : std::string("none")));
    }
    void OnEnable() override { Journal::Add(m_label + ":OnEnable"); }
    void OnDestroy() override { Journal::Add(m_label + ":OnDestroy"); }

    bool m_flag = false;
    int m_count = 7;
    std::int64_t m_big = 0;
    std::uint8_t m_small = 0;
    float m_speed = 1.0f;
    double m_ratio = 0.0;
    std::string m_label = "unset";
    Engine::Vector2 m_offset;
    Engine::Vector3 m_position;
    Engine::Quaternion m_rotation;
    Engine::Color m_tint;
    Mode m_mode = Mode::FIRST;
    std::vector<int> m_values;
    std::vector<std::string> m_names;
    Engine::Ref<Probe> m_target;
    Engine::Ref<Engine::Component> m_anyComponent;
    std::vector<Engine::Ref<Engine::GameObject>> m_objects;
    Engine::TemplateRef m_popup;
};

}  // namespace EngineTest
