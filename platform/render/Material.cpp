/*
 * Makes materials from a colour, from another material or from packaged data, and keeps the loaded
 * ones in a map by path. Load runs the data through Make, which builds on Create just as
 * Instantiate does.
 */
#include "platform/render/Material.h"

#include "platform/device/Log.h"
#include "platform/engine/DataAssets.h"
#include "platform/engine/Ref.h"

#include <map>
#include <string>

namespace Engine {

namespace {

// Shared materials by path. An engine reset frees them: their handles read
// null and the next load makes them again.
std::map<std::string, Ref<Material>, std::less<>>& Loaded() {
    static std::map<std::string, Ref<Material>, std::less<>> loaded;
    return loaded;
}

}  // namespace

Material* Material::Create(const Color& color, std::string name) {
    Material* m = Asset::Create<Material>();
    m->m_color = color;
    m->SetName(std::move(name));
    return m;
}

Material* Material::Instantiate(const Material& source) {
    Material* m = Create(source.m_color, source.name() + INSTANCE_SUFFIX);
    m->m_texture = source.m_texture;
    m->m_emission = source.m_emission;
    m->m_queue = source.m_queue;
    return m;
}

Material* MaterialData::Make(std::string name) const {
    Material* m = Material::Create(color, std::move(name));
    if (!texture.empty()) m->SetMainTexture(Texture::Load(texture));
    m->SetEmission(emission);
    m->SetRenderQueue(renderQueue);
    return m;
}

Material* Material::Load(std::string_view path) {
    auto& loaded = Loaded();
    if (auto it = loaded.find(path); it != loaded.end()) {
        // A freed material leaves its entry behind with a null handle; the load then goes on and
        // overwrites that entry below.
        if (Material* m = it->second.Get()) return m;
    }
    const std::optional<MaterialData> data = DataAssets::Load<MaterialData>(path);
    // A failure is not remembered, so the next call for this path tries, and warns, again.
    if (!data) {
        Platform::Log::Warning("render", "material '{}' could not be loaded", path);
        return nullptr;
    }
    const std::string key(path);
    // "Materials/Road" gives the name "Road"; a path without a slash is used whole.
    const auto slash = key.find_last_of('/');
    Material* m = data->Make(slash == std::string::npos ? key : key.substr(slash + 1));
    loaded[key] = Ref<Material>(m);
    return m;
}

}  // namespace Engine
