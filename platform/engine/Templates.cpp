/*
 * Turns a template path into a live object tree. Both Build and Model get the parsed file from
 * LoadTemplate, which caches it, and run an ObjectBuilder inside a World::Scope; Build then
 * finishes the builder for an ordinary instance, while Model holds it back and remembers the root
 * for later calls. Parsed files and models are cached apart, so dropping the files leaves the
 * models usable.
 */
#include "platform/engine/Templates.h"

#include "platform/device/Log.h"
#include "platform/device/Resources.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/ObjectBuilder.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/TemplateRef.h"
#include "platform/engine/TypeName.h"
#include "platform/engine/World.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <unordered_map>

namespace Engine {

namespace {

// Parsed files by the path asked for; templates are instantiated again and again.
std::map<std::string, std::shared_ptr<const detail::TemplateFile>, std::less<>> s_cache;

// Template models by the file read, and the active flag each root's file gives it.
std::map<std::string, Ref<GameObject>, std::less<>> s_models;
// Written by Model and read through detail::ModelRootActive, since a held root cannot show this
// flag itself.
std::unordered_map<std::uint64_t, bool> s_modelRootActive;  // by the root's instance id

}  // namespace

namespace detail {

// Only success is cached: a path that fails is tried, and logged, again on the next request.
std::shared_ptr<const TemplateFile> LoadTemplate(std::string_view path) {
    if (auto it = s_cache.find(path); it != s_cache.end()) return it->second;
    // Resolved apart from the load so the log can tell a file that is absent from one that is
    // there but yields no JSON.
    const auto file = Platform::Resources::Resolve(path);
    auto json = file ? Platform::Resources::LoadJson(path) : std::nullopt;
    if (!json) {
        Platform::Log::Error("engine", "template '{}' {}", std::string(path),
                             file ? "is damaged" : "is not packaged");
        return nullptr;
    }
    if (!json->is_object()) {
        Platform::Log::Error("engine", "template '{}' is not one object (found {})",
                             std::string(path), json->type_name());
        return nullptr;
    }
    auto shared =
        std::make_shared<const TemplateFile>(TemplateFile{std::move(*json), file->string()});
    // Keyed by the spelling asked for, so two spellings of one file are parsed and kept
    // separately; the resolved name in the value is what they share.
    s_cache.emplace(std::string(path), shared);
    return shared;
}

std::optional<bool> ModelRootActive(const GameObject& object) {
    auto it = s_modelRootActive.find(object.instanceId());
    if (it == s_modelRootActive.end()) return std::nullopt;
    return it->second;
}

void ReportNoModelComponent(std::string_view path, const std::type_info& type) {
    Platform::Log::Error("engine", "template '{}' has no {} on its top object", std::string(path),
                         TypeFullName(type));
}

}  // namespace detail

namespace {

GameObject* Build(std::string_view path, GameObject* parent, const Vector3* position,
                  const Quaternion* rotation) {
    if (parent && (!parent->IsAlive() || parent->IsPendingDestroy())) {
        Platform::Log::Warning("engine",
                               "template '{}' not built: its parent '{}' is being destroyed",
                               std::string(path), parent->name());
        return nullptr;
    }
    auto tpl = detail::LoadTemplate(path);
    if (!tpl) return nullptr;
    detail::World::Scope scope;
    // A child joins its parent's scene, which need not be the active one.
    const int scene = parent ? parent->scene().handle() : SceneManager::GetActiveScene().handle();
    detail::ObjectBuilder builder{std::string(path)};
    Ref<GameObject> root = builder.Build(tpl->json, parent, scene, tpl->file);
    // Placement comes after Build, over the local values read from the file, and before Finish, so
    // whatever Finish sets off already finds the object in place.
    if (GameObject* g = root.Get()) {
        if (position) g->transform().SetPosition(*position);
        if (rotation) g->transform().SetRotation(*rotation);
    }
    builder.Finish();
    // Asked of the Ref again, because the object may have been destroyed while Finish ran; the
    // caller then gets null.
    return root.Get();
}

}  // namespace

GameObject* Templates::Instantiate(std::string_view path, GameObject* parent) {
    return Build(path, parent, nullptr, nullptr);
}

GameObject* Templates::Instantiate(std::string_view path, const Vector3& position,
                                   const Quaternion& rotation, GameObject* parent) {
    return Build(path, parent, &position, &rotation);
}

GameObject* Templates::Model(std::string_view path) {
    auto tpl = detail::LoadTemplate(path);
    if (!tpl) return nullptr;
    // Looked up by resolved file rather than by path, which is how different spellings reach one
    // model.
    if (auto it = s_models.find(tpl->file); it != s_models.end()) {
        if (GameObject* g = it->second.Get()) return g;
        s_models.erase(it);  // destroyed by someone: built again
    }
    detail::World::Scope scope;
    detail::ObjectBuilder builder{std::string(path)};
    const Ref<GameObject> root = builder.Build(tpl->json, nullptr, detail::MODEL_SCENE, tpl->file);
    const bool active = builder.FinishHeld();
    GameObject* g = root.Get();
    if (!g) return nullptr;
    s_models.emplace(tpl->file, root);
    // The instance id is new for each model built, so a rebuilt model gets an entry of its own.
    s_modelRootActive[g->instanceId()] = active;
    return g;
}

bool Templates::Exists(std::string_view path) {
    return Platform::Resources::Exists(path);
}

void Templates::UnloadUnusedAssets() {
    // Builders hold their own reference while they use a file, so this is always safe.
    s_cache.clear();
}

void Templates::Reset() {
    s_cache.clear();
    s_models.clear();
    s_modelRootActive.clear();
}

GameObject* TemplateRef::Instantiate(GameObject* parent) const {
    // An empty reference gives a quiet null: it never reaches LoadTemplate, which logs its
    // failures.
    if (path.empty()) return nullptr;
    return Templates::Instantiate(path, parent);
}

}  // namespace Engine
