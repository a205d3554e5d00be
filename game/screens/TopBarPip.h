#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Ref.h"

// One decision of the police scene on the top bar: its mark shows once the
// stage is passed.
class TopBarPip final : public Engine::Component {
public:
    static constexpr const char* TYPE_NAME = "TopBarPip";
    static void RegisterType();

    void SetCompleted();
    void ResetState();
    bool completed() const;

private:
    Engine::Ref<Engine::GameObject> m_completedPip;
};
