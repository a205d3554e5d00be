#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"

namespace ZBGameplay {

// Asks cross-promotion for an ambient promotion inside a container (its
// own transform unless m_parent is set) on its first frame; whether one is
// placed is cross-promotion's business.
class TryShowAmbientAd final : public Engine::Component {
public:
    static constexpr const char* TYPE_NAME = "ZBGameplay.TryShowAmbientAd";
    static void RegisterType();

    void OnFirstFrame() override;

    void SetParent(Engine::GameObject* parent) { m_parent = parent; }

private:
    Engine::Ref<Engine::GameObject> m_parent;  // none: this object
};

}  // namespace ZBGameplay
