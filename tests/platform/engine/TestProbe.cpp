/*
 * Makes the Probe component known to the engine's registry under its type name, with an entry for
 * each field that files may set, so that templates and scenes can build and fill it.
 */
#include "TestProbe.h"

// Stands before RegisterType because a specialisation must be declared before its first use. Two
// names may give one value, as "THIRD" and "Third" do.
template <>
struct Engine::EnumNames<EngineTest::Probe::Mode> {
    using E = EngineTest::Probe::Mode;
    static constexpr EnumName<E> NAMES[] = {
        {"FIRST", E::FIRST}, {"SECOND", E::SECOND}, {"THIRD", E::THIRD}, {"Third", E::THIRD}};
};

namespace EngineTest {

// A field named in a file but not entered here is logged as unknown, as 'm_missing' is in the
// template tests.
void Probe::RegisterType() {
    Engine::ComponentRegistry::Register<Probe>(TYPE_NAME)
        .Field("m_flag", &Probe::m_flag)
        .Field("m_count", &Probe::m_count)
        .Field("m_big", &Probe::m_big)
        .Field("m_small", &Probe::m_small)
        .Field("m_speed", &Probe::m_speed)
        .Field("m_ratio", &Probe::m_ratio)
        .Field("m_label", &Probe::m_label)
        .Field("m_offset", &Probe::m_offset)
        .Field("m_position", &Probe::m_position)
        .Field("m_rotation", &Probe::m_rotation)
        .Field("m_tint", &Probe::m_tint)
        .Field("m_mode", &Probe::m_mode)
        .Field("m_values", &Probe::m_values)
        .Field("m_names", &Probe::m_names)
        .Field("m_target", &Probe::m_target)
        .Field("m_anyComponent", &Probe::m_anyComponent)
        .Field("m_objects", &Probe::m_objects)
        .Field("m_popup", &Probe::m_popup);
}

// Survives every engine reset, as a type's own registrar would.
static const Engine::ComponentRegistrar s_registrar(&Probe::RegisterType);

}  // namespace EngineTest
