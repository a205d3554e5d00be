/*
 * Finds the canvases that govern an object, keeps the list of sorting layers and computes the
 * scale from canvas units to pixels. UI components register themselves in their rect transform's
 * list when constructed, and canvas lookups climb the parents and search those lists. Enabling or
 * disabling a canvas adds it to or removes it from UISystem.
 */
#include "platform/ui/Canvas.h"

#include "platform/engine/GameObject.h"
#include "platform/engine/Screen.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UISystem.h"

#include <algorithm>
#include <cmath>

namespace Engine::UI {

namespace {

std::vector<std::string>& SortingLayers() {
    static std::vector<std::string> layers{Canvas::DEFAULT_SORTING_LAYER};
    return layers;
}

}  // namespace

// Every UI component of an object with a rect transform, as the layout pass sees them.
const std::vector<UIBehaviour*>* UIComponentsOf(const GameObject& g) {
    // The cast only serves the call to Of; the caller still gets a const list, or null for an
    // object without a rect transform.
    const RectTransform* rt = RectTransform::Of(const_cast<Transform*>(&g.transform()));
    return rt ? &rt->m_ui : nullptr;
}

namespace {

// Tests the component's own switch, not whether the object is active; callers that care check
// activeInHierarchy themselves. The kind tag is what makes the static_cast valid.
Canvas* EnabledCanvasOn(const GameObject& g) {
    const auto* list = UIComponentsOf(g);
    if (!list) return nullptr;
    for (UIBehaviour* ui : *list) {
        if (ui->kind() == UIBehaviour::CANVAS && ui->enabled()) return static_cast<Canvas*>(ui);
    }
    return nullptr;
}

}  // namespace

UIBehaviour::UIBehaviour(std::uint8_t kind) : m_kind(kind) {
    // Made by AddComponent for its object (a refused component has none);
    // the object and its transform outlive every component of it.
    if (GameObject* owner = detail::ConstructionScope::Current()) {
        m_rect = RectTransform::Of(&owner->transform());
        if (m_rect) m_rect->m_ui.push_back(this);
    }
}

UIBehaviour::~UIBehaviour() {
    // The list holds raw pointers, so a component left in it would dangle.
    if (m_rect) std::erase(m_rect->m_ui, this);
}

void Canvas::OnEnable() {
    UISystem::Instance().AddCanvas(*this);
}

void Canvas::OnDisable() {
    UISystem::Instance().RemoveCanvas(*this);
}

bool Canvas::IsRootCanvasObject(const GameObject& object) {
    if (!EnabledCanvasOn(object)) return false;
    for (const Transform* t = object.transform().parent(); t; t = t->parent()) {
        const GameObject& g = t->gameObject();
        // A canvas on an inactive ancestor does not count, so one below it can still be a root.
        if (g.activeInHierarchy() && EnabledCanvasOn(g)) return false;
    }
    return true;
}

// Unlike the root searches, this one does not skip inactive ancestors.
Canvas* Canvas::Of(const GameObject& object) {
    for (const Transform* t = &object.transform(); t; t = t->parent()) {
        if (Canvas* c = EnabledCanvasOn(t->gameObject())) return c;
    }
    return nullptr;
}

float Canvas::ScaleFactorOf(const GameObject& object) {
    Canvas* root = nullptr;
    for (const Transform* t = &object.transform(); t; t = t->parent()) {
        const GameObject& g = t->gameObject();
        // The object itself counts even when inactive; only ancestors must be active.
        if (t != &object.transform() && !g.activeInHierarchy()) continue;
        // Overwritten at each canvas on the way up, so the topmost one remains.
        if (Canvas* c = EnabledCanvasOn(g)) root = c;
    }
    if (!root) return 1.0f;
    const auto* scaler = root->gameObject().GetComponent<CanvasScaler>();
    return scaler && scaler->enabled() ? scaler->scaleFactor() : 1.0f;
}

bool Canvas::isRootCanvas() const {
    return IsAlive() && IsRootCanvasObject(gameObject());
}

Canvas* Canvas::rootCanvas() const {
    if (!IsAlive()) return nullptr;
    // Starts from itself, so the result is this canvas when no other counts above it.
    Canvas* root = const_cast<Canvas*>(this);
    for (const Transform* t = transform().parent(); t; t = t->parent()) {
        const GameObject& g = t->gameObject();
        if (!g.activeInHierarchy()) continue;
        if (Canvas* c = EnabledCanvasOn(g)) root = c;
    }
    return root;
}

float Canvas::scaleFactor() const {
    return IsAlive() ? ScaleFactorOf(gameObject()) : 1.0f;
}

void Canvas::SetSortingLayers(std::vector<std::string> names) {
    UISystem::Instance();  // its reset puts the default back
    // The list is never left empty, so an empty setting means the default layer alone.
    if (names.empty()) names.emplace_back(DEFAULT_SORTING_LAYER);
    SortingLayers() = std::move(names);
}

void Canvas::AddSortingLayer(std::string name) {
    UISystem::Instance();
    auto& layers = SortingLayers();
    if (std::find(layers.begin(), layers.end(), name) == layers.end())
        layers.push_back(std::move(name));
}

int Canvas::SortingLayerIndex(std::string_view name) {
    const auto& layers = SortingLayers();
    auto it = std::find(layers.begin(), layers.end(), name);
    // With layers Back, Default, Top, the name Top gives 2 and an unknown name gives 1, the index
    // of Default. If Default is not listed either, the result is 0.
    if (it == layers.end()) it = std::find(layers.begin(), layers.end(), DEFAULT_SORTING_LAYER);
    return it == layers.end() ? 0 : static_cast<int>(it - layers.begin());
}

float CanvasScaler::scaleFactor() const {
    float f = m_scaleFactor;
    if (m_uiScaleMode == ScaleMode::ScaleWithScreenSize && m_referenceResolution.x > 0.0f &&
        m_referenceResolution.y > 0.0f) {
        const float logW = std::log2(static_cast<float>(Screen::width()) / m_referenceResolution.x);
        const float logH =
            std::log2(static_cast<float>(Screen::height()) / m_referenceResolution.y);
        const float m = std::clamp(m_matchWidthOrHeight, 0.0f, 1.0f);
        // Blends in logarithms, so doubling and halving weigh the same. A 2160 x 1920 screen
        // against 1080 x 1920 has logs 1 and 0: match 0 gives 2, match 1 gives 1, and 0.5 gives
        // about 1.41.
        f = std::exp2(logW + (logH - logW) * m);
    }
    // A screen side of 0 has a log of minus infinity, which ends as 0 or NaN here and so becomes
    // 1.
    return std::isfinite(f) && f > 0.0f ? f : 1.0f;
}

}  // namespace Engine::UI
