/*
 * Keeps the list of enabled renderers and gives a renderer its own material the first time
 * material() is called.
 */
#include "platform/render/Renderer.h"

#include "platform/engine/GameObject.h"

#include <algorithm>

namespace Engine {

namespace {

std::vector<Renderer*>& Enabled() {
    static std::vector<Renderer*> renderers;
    return renderers;
}

}  // namespace

void Renderer::OnEnable() {
    Enabled().push_back(this);
}

void Renderer::OnDisable() {
    // Most renderers that go are recent ones: look from the end.
    auto& list = Enabled();
    const auto it = std::find(list.rbegin(), list.rend(), this);
    // A reverse iterator's base() lies one past its element, so it is advanced first: in {A, B, C}
    // with `it` at B, the result points at B. Erasing keeps the enabling order.
    if (it != list.rend()) list.erase(std::next(it).base());
}

void Renderer::OnDestroy() {
    // The shared material may have other users, so it is left alone.
    if (Material* own = m_material.own.Get()) GameObject::Destroy(own);
}

Material* Renderer::material() {
    if (Material* own = m_material.own.Get()) {
        // Still the one drawn with, unless a shared one was set since.
        if (m_material.shared.Get() == own) return own;
    }
    Material* shared = m_material.shared.Get();
    Material* instance = shared ? Material::Instantiate(*shared)
                                : Material::Create(Color::white(), "Default-Material");
    if (!shared) instance->SetName(std::string("Default-Material") + Material::INSTANCE_SUFFIX);
    // A shared material set since then has displaced this instance; dropping the reference without
    // destroying it would leave it behind.
    if (Material* previous = m_material.own.Get()) GameObject::Destroy(previous);
    m_material.own = instance;
    m_material.shared = instance;
    return instance;
}

Color Renderer::materialColor() const {
    const Material* m = m_material.shared.Get();
    return m ? m->color() : Color::white();
}

const std::vector<Renderer*>& Renderer::enabledRenderers() {
    return Enabled();
}

}  // namespace Engine
