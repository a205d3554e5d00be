#pragma once

#include "core/Events/HubEvent.h"
#include "game/upgrades/CarUpgradeManager.h"
#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Ref.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Engine {
class MeshRenderer;
}

// Shows the equipped upgrades on one police-car model. Wheels, head lights
// and grill are variants under their parent (child 0 the stock part, child
// k + 1 the category's upgrade k): one is shown, the rest hidden. Paint sets
// the body renderers' material to the paint's asset for this model's body.
// Another body replaces the whole model with the body's template (whose own
// controller then fits the rest) and announces it through BodyReplaced, so
// whoever holds the old model takes the new one.
//
// Life cycle: OnCreate makes it Current; OnFirstFrame fits every equipped
// upgrade but the body; it hears CarUpgraded while enabled. Main thread only.
class CarUpgradeController final : public Engine::Component {
public:
    static constexpr const char* TYPE_NAME = "CarUpgradeController";
    static void RegisterType();

    using UpgradeCategory = CarUpgradeManager::UpgradeCategory;

    // A body swap: the model destroyed, then the model built in its place.
    static inline ZBCore::Events::HubEvent<Engine::GameObject*, Engine::GameObject*> BodyReplaced;
    static void ResetEvents() { BodyReplaced.Clear(); }

    // The controller created last; null when it is gone.
    static CarUpgradeController* Current() { return s_current.Get(); }

    void OnCreate() override;
    void OnEnable() override;
    void OnFirstFrame() override;
    void OnDisable() override;

    // Fits the upgrade on this model (a body replaces the model).
    void Equip(UpgradeCategory category, const std::string& clientID);

    std::int32_t carModelIndex() const { return m_carModelIndex; }
    std::int32_t carPaintIndex() const { return m_carPaintIndex; }

private:
    void GameplayEvents_CarUpgraded(UpgradeCategory category, const std::string& clientID);
    void Refresh();
    void ShowVariant(Engine::GameObject* parent, int child, UpgradeCategory category);
    void Paint(const CarUpgradeData& paint);
    void ReplaceBody(const CarUpgradeData& body, std::int32_t index);

    Engine::Ref<Engine::GameObject> m_headLightsParent;
    Engine::Ref<Engine::GameObject> m_grillParent;
    Engine::Ref<Engine::GameObject> m_wheelsParent;
    // Left empty in the file: every mesh renderer below the model.
    std::vector<Engine::Ref<Engine::MeshRenderer>> m_bodyRenderer;
    // The index of this model's body in the BODY list; -1 the default body.
    std::int32_t m_carModelIndex = -1;
    std::int32_t m_carPaintIndex = -1;
    // Set once this model has been replaced, so a later event touches nothing.
    bool m_replaced = false;

    static inline Engine::Ref<CarUpgradeController> s_current;
};
