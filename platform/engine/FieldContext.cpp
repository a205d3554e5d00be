#include "platform/engine/FieldContext.h"

#include "platform/device/Log.h"
#include "platform/engine/GameObject.h"

namespace Engine {

bool FieldContext::Fail(std::string_view message) const {
    Platform::Log::Warning("engine", "{}: {}", m_where.empty() ? m_source : m_where, message);
    return false;
}

void FieldContext::Warn(std::string_view message) const {
    Fail(message);
}

void FieldContext::RunDeferred() {
    // Resolvers never add more, but index anyway in case one does.
    for (std::size_t i = 0; i < m_deferred.size(); ++i) {
        auto fn = std::move(m_deferred[i]);
        if (fn) fn();
    }
    m_deferred.clear();
}

GameObject* FieldContext::FindObject(std::string_view path) const {
    if (!path.empty() && path.front() == '/') path.remove_prefix(1);
    const auto slash = path.find('/');
    const std::string_view first = path.substr(0, slash);
    const std::string_view rest =
        slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
    for (GameObject* root : m_roots) {
        if (!root->IsAlive() || root->name() != first) continue;
        if (rest.empty()) return root;
        if (Transform* t = root->transform().Find(rest)) return &t->gameObject();
    }
    return nullptr;
}

}  // namespace Engine
