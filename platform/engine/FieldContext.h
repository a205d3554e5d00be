#pragma once

#include "platform/engine/Ref.h"

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace Engine {

class GameObject;

// What a field reader gets while a scene or template file is built: where it
// is (for log lines), a way to report a bad value, and a way to set a
// reference once every object of the file exists.
class FieldContext {
public:
    explicit FieldContext(std::string source);

    // "file: Object/Path [Type].field"
    const std::string& where() const { return m_where; }
    void SetWhere(std::string where) { m_where = std::move(where); }
    const std::string& source() const { return m_source; }

    // Logs "<where>: <message>" and returns false, for `return ctx.Fail(...)`.
    bool Fail(std::string_view message) const;
    void Warn(std::string_view message) const;

    // Runs after the whole file is built (in the order deferred), with the
    // lookup scope that was current when it was deferred, unless its scope
    // ran it first (RunDeferredOfScope).
    void Defer(std::function<void()> resolve);
    void RunDeferred();
    // Runs (and forgets) those deferred in the current lookup scope: a
    // template's links are set once it is built, before the outer file's
    // overrides change it.
    void RunDeferredOfScope();

    // Before a field is read again (an override): the links its earlier value
    // still waits for are dropped, rather than set later into memory that the
    // new value has replaced.
    void DropDeferred(const void* owner, const void* field);

    // Names the field being read (its owner and its binding) while it lives,
    // for DropDeferred.
    class Target {
    public:
        Target(FieldContext& ctx, const void* owner, const void* field);
        ~Target();
        Target(const Target&) = delete;
        Target& operator=(const Target&) = delete;

    private:
        FieldContext& m_ctx;
        const void* m_owner;
        const void* m_field;
    };

    // Object at a '/'-separated path whose first name is one of the current
    // scope's top-level objects; null if none.
    GameObject* FindObject(std::string_view path) const;
    // A top-level object of the current scope, known by its name as of now.
    void AddRoot(GameObject& root);

    // A template built inside another file links within itself: while a
    // TemplateScope lives, references are looked up among the roots added
    // meanwhile (the template's own root, by the name its file gives it).
    class TemplateScope {
    public:
        explicit TemplateScope(FieldContext& ctx);
        ~TemplateScope();
        TemplateScope(const TemplateScope&) = delete;
        TemplateScope& operator=(const TemplateScope&) = delete;

    private:
        FieldContext& m_ctx;
        std::size_t m_previous;
    };

    // Narrows `where` to an element or member while it lives.
    class Nested {
    public:
        Nested(FieldContext& ctx, std::string_view suffix) : m_ctx(ctx), m_saved(ctx.m_where) {
            ctx.m_where += suffix;
        }
        ~Nested() { m_ctx.m_where = std::move(m_saved); }
        Nested(const Nested&) = delete;
        Nested& operator=(const Nested&) = delete;

    private:
        FieldContext& m_ctx;
        std::string m_saved;
    };

private:
    struct Root {
        std::string name;
        Ref<GameObject> object;
    };
    struct Deferred {
        std::function<void()> resolve;
        std::size_t scope;
        const void* owner;
        const void* field;
    };

    std::string m_source;
    std::string m_where;
    std::vector<Deferred> m_deferred;
    std::vector<std::vector<Root>> m_scopes;  // [0]: the file's own top-level objects
    std::size_t m_scope = 0;
    const void* m_owner = nullptr;  // the field being read (Target)
    const void* m_field = nullptr;
};

}  // namespace Engine
