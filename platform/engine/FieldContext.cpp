/*
 * Holds back reference links until their targets exist, then sets them. Defer stamps each resolver
 * with the current lookup scope and the field set by the innermost Target, and FindObject searches
 * only the current scope's roots. A template's AddRoot, Defer and RunDeferredOfScope calls belong
 * inside one TemplateScope; RunDeferred then runs whatever is left.
 */
#include "platform/engine/FieldContext.h"

#include "platform/device/Log.h"
#include "platform/engine/GameObject.h"

namespace Engine {

FieldContext::FieldContext(std::string source) : m_source(std::move(source)), m_scopes(1) {}

bool FieldContext::Fail(std::string_view message) const {
    Platform::Log::Warning("engine", "{}: {}", m_where.empty() ? m_source : m_where, message);
    return false;
}

void FieldContext::Warn(std::string_view message) const {
    Fail(message);
}

void FieldContext::Defer(std::function<void()> resolve) {
    m_deferred.push_back(Deferred{std::move(resolve), m_scope, m_owner, m_field});
}

void FieldContext::DropDeferred(const void* owner, const void* field) {
    // Links deferred outside a Target carry a null owner, so null must match nothing.
    if (!owner) return;
    for (Deferred& d : m_deferred) {
        if (d.owner == owner && d.field == field) d.resolve = nullptr;
    }
}

FieldContext::Target::Target(FieldContext& ctx, const void* owner, const void* field)
    : m_ctx(ctx), m_owner(ctx.m_owner), m_field(ctx.m_field) {
    ctx.m_owner = owner;
    ctx.m_field = field;
}

FieldContext::Target::~Target() {
    m_ctx.m_owner = m_owner;
    m_ctx.m_field = m_field;
}

void FieldContext::RunDeferred() {
    const std::size_t current = m_scope;
    // Resolvers never add more, but index anyway in case one does.
    for (std::size_t i = 0; i < m_deferred.size(); ++i) {
        // Moved out before the call, since a resolver that defers more can reallocate m_deferred.
        auto fn = std::move(m_deferred[i].resolve);
        m_scope = m_deferred[i].scope;
        if (fn) fn();
    }
    m_scope = current;
    m_deferred.clear();
}

void FieldContext::RunDeferredOfScope() {
    const std::size_t scope = m_scope;
    for (std::size_t i = 0; i < m_deferred.size(); ++i) {
        if (m_deferred[i].scope != scope) continue;
        auto fn = std::move(m_deferred[i].resolve);
        // A moved-from std::function has no guaranteed state, so it is emptied explicitly for the
        // erase below to find it.
        m_deferred[i].resolve = nullptr;
        if (fn) fn();
        m_scope = scope;
    }
    std::erase_if(m_deferred, [](const Deferred& d) { return !d.resolve; });
}

void FieldContext::AddRoot(GameObject& root) {
    m_scopes[m_scope].push_back(Root{root.name(), Ref<GameObject>(root)});
}

GameObject* FieldContext::FindObject(std::string_view path) const {
    if (!path.empty() && path.front() == '/') path.remove_prefix(1);
    // "/Canvas/Panel/Title" gives first "Canvas" and rest "Panel/Title". A root that lacks the
    // child is passed over, and a later root of the same name is tried.
    const auto slash = path.find('/');
    const std::string_view first = path.substr(0, slash);
    const std::string_view rest =
        slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
    for (const Root& root : m_scopes[m_scope]) {
        GameObject* g = root.object.Get();
        if (!g || root.name != first) continue;
        if (rest.empty()) return g;
        if (Transform* t = g->transform().Find(rest)) return &t->gameObject();
    }
    return nullptr;
}

FieldContext::TemplateScope::TemplateScope(FieldContext& ctx)
    : m_ctx(ctx), m_previous(ctx.m_scope) {
    // Scopes are never removed, so the index in a deferred entry stays valid after its
    // TemplateScope ends.
    ctx.m_scopes.emplace_back();
    ctx.m_scope = ctx.m_scopes.size() - 1;
}

FieldContext::TemplateScope::~TemplateScope() {
    m_ctx.m_scope = m_previous;
}

}  // namespace Engine
