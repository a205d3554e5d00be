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
    return Create(source.m_color, source.name() + INSTANCE_SUFFIX);
}

Material* Material::Load(std::string_view path) {
    auto& loaded = Loaded();
    if (auto it = loaded.find(path); it != loaded.end()) {
        if (Material* m = it->second.Get()) return m;
    }
    const std::optional<MaterialData> data = DataAssets::Load<MaterialData>(path);
    if (!data) {
        Platform::Log::Warning("render", "material '{}' could not be loaded", path);
        return nullptr;
    }
    const std::string key(path);
    const auto slash = key.find_last_of('/');
    Material* m = Create(data->color, slash == std::string::npos ? key : key.substr(slash + 1));
    loaded[key] = Ref<Material>(m);
    return m;
}

}  // namespace Engine
