#pragma once

#include "game/flow/StagePass.h"
#include "platform/engine/FieldCodec.h"
#include "platform/engine/Ref.h"

#include <cstdint>

namespace Engine {
class TimelinePlayer;
}

// One stage of a police scene: the timelines its decision plays (pass and
// fail always; idle for stage 0 and where authored; taser and taser-end
// where the taser is offered). The pass states say what a choice does to
// the stage; the hub's decision and stage-number events carry them.
class Stage : public StagePass {
public:
    static constexpr const char* TYPE_NAME = "Stage";
    static void RegisterType();

    Engine::TimelinePlayer* idleTimeline() const;
    Engine::TimelinePlayer* passTimeline() const;
    Engine::TimelinePlayer* failTimeline() const;
    Engine::TimelinePlayer* taserTimeline() const;
    Engine::TimelinePlayer* taserEndTimeline() const;

    Engine::Ref<Engine::TimelinePlayer> m_idleTimeline;
    Engine::Ref<Engine::TimelinePlayer> m_passTimeline;
    Engine::Ref<Engine::TimelinePlayer> m_failTimeline;
    Engine::Ref<Engine::TimelinePlayer> m_taserTimeline;
    Engine::Ref<Engine::TimelinePlayer> m_taserEndTimeline;
};

template <>
struct Engine::FieldCodec<Stage> : Engine::DataFieldCodec<Stage> {};
