/*
 * Builds and tears down objects, finds them by name, path or tag, and passes activation, component
 * attachment and destruction on to detail::World, whose object list the finds walk. Create takes
 * the parent's scene, or the active one without a parent, and lets World make the object. The
 * finds skip null slots and objects inactive in the hierarchy, so results follow World's order.
 */
#include "platform/engine/GameObject.h"

#include "platform/device/Log.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/World.h"

#include <new>

namespace Engine {

namespace {

GameObject* FindByPath(std::string_view path) {
    // "UI/Panel/Title" gives first "UI" and rest "Panel/Title"; Find has already removed one
    // leading slash.
    const auto slash = path.find('/');
    const std::string_view first = path.substr(0, slash);
    const std::string_view rest =
        slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
    for (const auto& g : detail::World::Get().objects()) {
        // Only a parentless object can start a path. An inactive match does not end the search, as
        // a later root of the same name may lead to an active one.
        if (!g || g->transform().parent() || g->name() != first) continue;
        if (rest.empty()) {
            if (g->activeInHierarchy()) return g.get();
            continue;
        }
        Transform* t = g->transform().Find(rest);
        if (t && t->gameObject().activeInHierarchy()) return &t->gameObject();
    }
    return nullptr;
}

}  // namespace

// Members initialize in declaration order: m_otherTransform is already null when MakeTransform may
// set it, but m_name and m_scene are not built yet, so a transform's constructor must not read
// them through the object it is given.
GameObject::GameObject(std::string name, int scene, Transform::Maker maker)
    : m_transform(MakeTransform(maker)), m_name(std::move(name)), m_scene(scene) {
    m_transform.m_maker = maker;
}

Transform& GameObject::MakeTransform(Transform::Maker maker) {
    // The maker's address tells the plain kind, which is built in the object's own storage.
    // m_otherTransform then stays null, and both transform() and the destructor rely on that to
    // tell the two kinds apart.
    if (maker == &Transform::Make<Transform>)
        return *new (m_plainTransform) Transform(Transform::Key{}, *this);
    m_otherTransform = maker(Transform::Key{}, *this).release();
    return *m_otherTransform;
}

GameObject::~GameObject() {
    m_components.clear();  // they may still look at the transform
    if (m_otherTransform) {
        delete m_otherTransform;
    } else {
        // Built by placement new in the object's own bytes, so it is destroyed by hand and never
        // deleted.
        m_transform.~Transform();
    }
}

GameObject* GameObject::Create(std::string name, GameObject* parent) {
    return Create(std::move(name), parent, &Transform::Make<Transform>);
}

GameObject* GameObject::Create(std::string name, GameObject* parent, Transform::Maker maker) {
    const int scene = parent ? parent->m_scene : SceneManager::GetActiveScene().handle();
    return detail::World::Get().CreateObject(std::move(name), parent, scene, maker);
}

void GameObject::SetLayer(int layer) {
    // A refused value leaves the old layer in place: 31 is stored, 32 is not.
    if (layer < 0 || layer > 31) {
        Platform::Log::Warning("engine", "layer {} refused for '{}': layers are 0..31", layer,
                               m_name);
        return;
    }
    m_layer = layer;
}

void GameObject::SetActive(bool active) {
    detail::World::Get().SetActive(*this, active);
}

GameObject* GameObject::parent() const {
    return m_transform.parent() ? &m_transform.parent()->gameObject() : nullptr;
}

void GameObject::SetParent(GameObject* parent, bool worldPositionStays) {
    m_transform.SetParent(parent ? &parent->m_transform : nullptr, worldPositionStays);
}

bool GameObject::IsKeptAcrossScenes() const {
    // DontDestroyOnLoad moves the tree to the persistent scene, so comparing scene handles is
    // enough and no separate flag is kept.
    return m_scene == SceneManager::GetPersistentScene().handle();
}

// AddComponent asks this before constructing, so a refused component's constructor never runs.
bool GameObject::AcceptsComponents() const {
    if (IsAlive() && !m_destroying) return true;
    Platform::Log::Warning("engine", "component not added to '{}': the object is being destroyed",
                           m_name);
    return false;
}

bool GameObject::Attach(std::unique_ptr<Component> component, std::uint8_t callbacks) {
    return detail::World::Get().Attach(*this, std::move(component), callbacks);
}

GameObject* GameObject::Find(std::string_view nameOrPath) {
    if (nameOrPath.empty()) return nullptr;
    if (nameOrPath.front() == '/') nameOrPath.remove_prefix(1);
    if (nameOrPath.find('/') != std::string_view::npos) return FindByPath(nameOrPath);
    for (const auto& g : detail::World::Get().objects()) {
        // An object that is active itself but sits under an inactive parent is passed over.
        if (g && g->m_activeInHierarchy && g->m_name == nameOrPath) return g.get();
    }
    return nullptr;
}

GameObject* GameObject::FindWithTag(std::string_view tag) {
    for (const auto& g : detail::World::Get().objects()) {
        if (g && g->m_activeInHierarchy && g->m_tag == tag) return g.get();
    }
    return nullptr;
}

std::vector<GameObject*> GameObject::FindGameObjectsWithTag(std::string_view tag) {
    std::vector<GameObject*> out;
    for (const auto& g : detail::World::Get().objects()) {
        if (g && g->m_activeInHierarchy && g->m_tag == tag) out.push_back(g.get());
    }
    return out;
}

void GameObject::Destroy(Object* object) {
    detail::World::Get().Destroy(object);
}

void GameObject::Destroy(Object* object, float delaySeconds) {
    detail::World::Get().DestroyAfter(object, delaySeconds);
}

void GameObject::DestroyImmediate(Object* object) {
    detail::World::Get().DestroyImmediate(object);
}

void GameObject::DontDestroyOnLoad(GameObject* object) {
    if (!object || !object->IsAlive() || object->m_destroying) return;
    // Create gives a child its parent's scene, so moving the child alone would split one tree
    // between two scenes.
    GameObject& root = object->m_transform.root().gameObject();
    detail::World::Get().SetSceneOfTree(root, SceneManager::GetPersistentScene().handle());
}

}  // namespace Engine
