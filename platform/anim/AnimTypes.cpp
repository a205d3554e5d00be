/*
 * Describes the animator and the timeline player to the component registry, tying text names to
 * their fields and methods. RegisterAnimTypes hands the registry one function that registers both
 * types.
 */
#include "platform/anim/AnimTypes.h"

#include "platform/anim/Animator.h"
#include "platform/anim/TimelinePlayer.h"
#include "platform/engine/ComponentRegistry.h"

// The names files give an animator's update mode.
template <>
struct Engine::EnumNames<Engine::Animator::UpdateMode> {
    using E = Engine::Animator::UpdateMode;
    // This specialization has to stand before the registration code that may use it, since C++
    // forbids specializing a template after its first implicit instantiation.
    static constexpr EnumName<E> NAMES[] = {{"Normal", E::Normal},
                                            {"UnscaledTime", E::UnscaledTime}};
};

namespace Engine {

void Animator::RegisterType() {
    // The names in quotes are separate from the C++ members: "m_controller" maps to
    // m_controllerPath, so renaming a member need not change its registered name. The cast picks
    // the SetTrigger overload that takes a string_view.
    ComponentRegistry::Register<Animator>("Engine.Animator")
        .Field("m_controller", &Animator::m_controllerPath)
        .Field("m_speed", &Animator::m_speed)
        .Field("m_updateMode", &Animator::m_updateMode)
        .Field("m_applyRootMotion", &Animator::m_applyRootMotion)
        .Method("SetTrigger",
                static_cast<void (Animator::*)(std::string_view)>(&Animator::SetTrigger));
}

void TimelinePlayer::RegisterType() {
    ComponentRegistry::Register<TimelinePlayer>(TYPE_NAME)
        .Field("m_timeline", &TimelinePlayer::m_timelinePath)
        .Field("m_playOnAwake", &TimelinePlayer::m_playOnAwake)
        .Method("Play", &TimelinePlayer::Play)
        .Method("Stop", &TimelinePlayer::Stop)
        .Method("Pause", &TimelinePlayer::Pause)
        .Method("Resume", &TimelinePlayer::Resume);
}

namespace {

void RegisterNow() {
    Animator::RegisterType();
    TimelinePlayer::RegisterType();
}

}  // namespace

void RegisterAnimTypes() {
    // Passes the function's address instead of calling it, leaving the registry to run it.
    ComponentRegistry::AddStaticRegistration(&RegisterNow);
}

}  // namespace Engine
