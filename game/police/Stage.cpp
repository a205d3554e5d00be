/*
 * Describes a stage's five timeline slots to the registry and hands each out as a plain pointer. A
 * slot that was not authored reads as null, so callers test before playing.
 */
#include "game/police/Stage.h"

#include "platform/anim/TimelinePlayer.h"
#include "platform/engine/ComponentRegistry.h"

void Stage::RegisterType() {
    // Registered as data, not as a component: a Stage is a value that other objects hold in their
    // fields.
    Engine::ComponentRegistry::RegisterData<Stage>(TYPE_NAME)
        .Field("m_idleTimeline", &Stage::m_idleTimeline)
        .Field("m_passTimeline", &Stage::m_passTimeline)
        .Field("m_failTimeline", &Stage::m_failTimeline)
        .Field("m_taserTimeline", &Stage::m_taserTimeline)
        .Field("m_taserEndTimeline", &Stage::m_taserEndTimeline);
}

Engine::TimelinePlayer* Stage::idleTimeline() const {
    return m_idleTimeline.Get();
}

Engine::TimelinePlayer* Stage::passTimeline() const {
    return m_passTimeline.Get();
}

Engine::TimelinePlayer* Stage::failTimeline() const {
    return m_failTimeline.Get();
}

Engine::TimelinePlayer* Stage::taserTimeline() const {
    return m_taserTimeline.Get();
}

Engine::TimelinePlayer* Stage::taserEndTimeline() const {
    return m_taserEndTimeline.Get();
}
