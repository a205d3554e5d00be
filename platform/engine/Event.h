#pragma once

#include "platform/device/Log.h"

#include <cstdint>
#include <exception>
#include <functional>
#include <utility>
#include <vector>

namespace Engine {

// A list of handlers raised together. Handlers added while it is raised wait
// for the next raise; handlers removed while it is raised are skipped. A
// handler that throws is logged and the rest still run.
template <class... Args>
class Event {
public:
    using Handler = std::function<void(Args...)>;
    using Id = std::uint64_t;

    Id Subscribe(Handler handler) {
        if (!handler) return 0;
        const Id id = ++m_lastId;
        m_handlers.push_back({id, std::move(handler)});
        return id;
    }

    bool Unsubscribe(Id id) {
        for (auto& h : m_handlers) {
            if (h.id == id && h.fn) {
                h.fn = nullptr;
                ++m_removed;
                Compact();
                return true;
            }
        }
        return false;
    }

    void Invoke(Args... args) {
        ++m_raising;
        const size_t n = m_handlers.size();
        for (size_t i = 0; i < n; ++i) {
            if (!m_handlers[i].fn) continue;
            Handler fn = m_handlers[i].fn;  // the handler may unsubscribe itself
            try {
                fn(args...);
            } catch (const std::exception& e) {
                Platform::Log::Error("engine", "event handler threw: {}", e.what());
            } catch (...) {
                Platform::Log::Error("engine", "event handler threw a non-standard exception");
            }
        }
        --m_raising;
        Compact();
    }

    void Clear() {
        for (auto& h : m_handlers)
            h.fn = nullptr;
        m_removed = m_handlers.size();
        Compact();
    }

    size_t count() const { return m_handlers.size() - m_removed; }

private:
    struct Entry {
        Id id;
        Handler fn;
    };

    void Compact() {
        if (m_raising > 0 || m_removed == 0) return;
        std::erase_if(m_handlers, [](const Entry& e) { return !e.fn; });
        m_removed = 0;
    }

    std::vector<Entry> m_handlers;
    Id m_lastId = 0;
    size_t m_removed = 0;
    int m_raising = 0;
};

}  // namespace Engine
