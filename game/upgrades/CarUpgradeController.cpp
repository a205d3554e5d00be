/*
 * Fits upgrades to a car model by turning each upgrade's id into its index within its category,
 * and that index into a child object, a material or a new model. Refresh does this for the saved
 * choices on the first frame, and the CarUpgraded event does it for one upgrade afterwards; both
 * go through Equip. The paint also depends on the body index, so that index has to be right before
 * Paint runs.
 */
#include "game/upgrades/CarUpgradeController.h"

#include "game/flow/GameplayEvents.h"
#include "platform/device/Log.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Templates.h"
#include "platform/engine/Transform.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/RenderFieldCodecs.h"

#include <algorithm>

namespace {

// The position of the id in the list; -1 when absent.
std::int32_t IndexOf(const std::vector<const CarUpgradeData*>& list, const std::string& id) {
    for (std::size_t i = 0; i < list.size(); ++i)
        if (list[i]->clientID == id) return static_cast<std::int32_t>(i);
    return -1;
}

}  // namespace

void CarUpgradeController::RegisterType() {
    Engine::ComponentRegistry::Register<CarUpgradeController>(TYPE_NAME)
        .Field("m_headLightsParent", &CarUpgradeController::m_headLightsParent)
        .Field("m_grillParent", &CarUpgradeController::m_grillParent)
        .Field("m_wheelsParent", &CarUpgradeController::m_wheelsParent)
        .Field("m_bodyRenderer", &CarUpgradeController::m_bodyRenderer)
        .Field("m_carModelIndex", &CarUpgradeController::m_carModelIndex);
}

void CarUpgradeController::OnCreate() {
    s_current = this;
}

void CarUpgradeController::OnEnable() {
    GameplayEvents::CarUpgraded.Subscribe(this, &CarUpgradeController::GameplayEvents_CarUpgraded);
}

void CarUpgradeController::OnDisable() {
    GameplayEvents::CarUpgraded.Unsubscribe(this,
                                            &CarUpgradeController::GameplayEvents_CarUpgraded);
}

void CarUpgradeController::OnFirstFrame() {
    // The renderers are gathered before Refresh, because Paint works through this list.
    if (m_bodyRenderer.empty())
        for (Engine::MeshRenderer* renderer : GetComponentsInChildren<Engine::MeshRenderer>(true))
            m_bodyRenderer.emplace_back(renderer);
    Refresh();
}

void CarUpgradeController::GameplayEvents_CarUpgraded(UpgradeCategory category,
                                                      const std::string& clientID) {
    Equip(category, clientID);
}

// Works in two passes. The equipped list follows the manager's category order, so paint may come
// before body; the first pass sets the body index that Paint needs in the second. The body is left
// out of the second pass because Equip would build a new model, whose own first frame would do the
// same again. With no body equipped, m_carModelIndex keeps the value it had.
void CarUpgradeController::Refresh() {
    const CarUpgradeManager* manager = CarUpgradeManager::Instance();
    if (!manager) return;
    const auto equipped = manager->GetEquippedUpgrades();
    for (const CarUpgradeData* upgrade : equipped) {
        if (upgrade->upgradeCategory == CarUpgradeManager::BODY)
            m_carModelIndex =
                IndexOf(manager->GetCarUpgrades(CarUpgradeManager::BODY), upgrade->clientID);
        else if (upgrade->upgradeCategory == CarUpgradeManager::PAINT)
            m_carPaintIndex =
                IndexOf(manager->GetCarUpgrades(CarUpgradeManager::PAINT), upgrade->clientID);
    }
    // The body is this model itself: it was built for the equipped body.
    for (const CarUpgradeData* upgrade : equipped)
        if (upgrade->upgradeCategory != CarUpgradeManager::BODY)
            Equip(upgrade->upgradeCategory, upgrade->clientID);
}

void CarUpgradeController::Equip(UpgradeCategory category, const std::string& clientID) {
    // The old model may still hear events while its destruction is pending.
    if (m_replaced) return;
    const CarUpgradeManager* manager = CarUpgradeManager::Instance();
    if (!manager) return;
    const auto list = manager->GetCarUpgrades(category);
    // An unknown id gives -1. For wheels, head lights and grill that becomes child 0, the stock
    // part; paint and body ignore it. The upgrade at index 1 shows child 2.
    const std::int32_t index = IndexOf(list, clientID);
    switch (category) {
        case CarUpgradeManager::WHEELS:
            ShowVariant(m_wheelsParent.Get(), index + 1, category);
            break;
        case CarUpgradeManager::HEAD_LIGHTS:
            ShowVariant(m_headLightsParent.Get(), index + 1, category);
            break;
        case CarUpgradeManager::GRILL:
            ShowVariant(m_grillParent.Get(), index + 1, category);
            break;
        case CarUpgradeManager::PAINT:
            if (index >= 0) {
                m_carPaintIndex = index;
                Paint(*list[static_cast<std::size_t>(index)]);
            }
            break;
        case CarUpgradeManager::BODY:
            // There is no check for the same body, so equipping the current one again also
            // rebuilds the model.
            if (index >= 0) ReplaceBody(*list[static_cast<std::size_t>(index)], index);
            break;
        default:
            break;
    }
}

void CarUpgradeController::ShowVariant(Engine::GameObject* parent, int child,
                                       UpgradeCategory category) {
    if (!parent) return;
    Engine::Transform& t = parent->transform();
    if (child >= t.childCount())
        Platform::Log::Warning(
            "upgrades", "CarUpgradeController: {} has no variant {} under \"{}\"; all hidden",
            CarUpgradeCategory::SubKey(category), child, parent->name());
    // A child number past the end matches nothing: with three children, variant 3 switches off 0,
    // 1 and 2.
    for (int i = 0; i < t.childCount(); ++i)
        t.GetChild(i)->gameObject().SetActive(i == child);
}

void CarUpgradeController::Paint(const CarUpgradeData& paint) {
    // The default body (-1) reads element 0 and body 1 reads element 2, so a paint needs at least
    // three paths to cover body 1.
    const std::size_t element = static_cast<std::size_t>(m_carModelIndex + 1);
    if (m_carModelIndex + 1 < 0 || element >= paint.extraAssets.size()) {
        // A paint made before this body existed: keep the model's colour.
        Platform::Log::Warning("upgrades",
                               "CarUpgradeController: paint \"{}\" has no material for body {}; "
                               "skipped",
                               paint.clientID, m_carModelIndex);
        return;
    }
    // Load logs a path that is no material; the body then draws with none, as asked.
    Engine::Material* material = Engine::Material::Load(paint.extraAssets[element]);
    // Renderers that have since been destroyed are skipped.
    for (const auto& renderer : m_bodyRenderer)
        if (Engine::MeshRenderer* r = renderer.Get()) r->SetSharedMaterial(material);
}

void CarUpgradeController::ReplaceBody(const CarUpgradeData& body, std::int32_t index) {
    if (body.extraAssets.empty() || body.extraAssets[0].empty()) {
        Platform::Log::Warning(
            "upgrades", "CarUpgradeController: body \"{}\" has no model; skipped", body.clientID);
        return;
    }
    Engine::Transform& place = transform();
    Engine::GameObject* parent = place.parent() ? &place.parent()->gameObject() : nullptr;
    Engine::GameObject* model = Engine::Templates::Instantiate(
        body.extraAssets[0], place.position(), place.rotation(), parent);
    // m_replaced is still false here, so a later body event can try again.
    if (!model) return;  // logged by Instantiate; this model stays
    // Tells the new controller which body it stands for, so its Paint does not pick the default
    // body's material.
    if (auto* next = model->GetComponent<CarUpgradeController>()) next->m_carModelIndex = index;
    // A hidden car is replaced by a hidden one.
    model->SetActive(gameObject().activeSelf());
    // Set before the event is raised, so a listener that equips something in response cannot make
    // this controller build a second replacement.
    m_replaced = true;
    Engine::GameObject* old = &gameObject();
    // Raised before Destroy, so listeners can still read the old model while they switch to the
    // new one.
    BodyReplaced.Raise(old, model);
    Engine::GameObject::Destroy(old);
}
