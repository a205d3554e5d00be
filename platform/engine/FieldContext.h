#pragma once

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
    explicit FieldContext(std::string source) : m_source(std::move(source)) {}

    // "file: Object/Path [Type].field"
    const std::string& where() const { return m_where; }
    void SetWhere(std::string where) { m_where = std::move(where); }
    const std::string& source() const { return m_source; }

    // Logs "<where>: <message>" and returns false, for `return ctx.Fail(...)`.
    bool Fail(std::string_view message) const;
    void Warn(std::string_view message) const;

    // Runs after the whole file is built (in the order deferred).
    void Defer(std::function<void()> resolve) { m_deferred.push_back(std::move(resolve)); }
    void RunDeferred();

    // Object at a '/'-separated path whose first name is one of the file's
    // top-level objects; null if none.
    GameObject* FindObject(std::string_view path) const;
    void AddRoot(GameObject& root) { m_roots.push_back(&root); }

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
    std::string m_source;
    std::string m_where;
    std::vector<std::function<void()>> m_deferred;
    std::vector<GameObject*> m_roots;
};

}  // namespace Engine
