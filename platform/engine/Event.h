#pragma once

#include "platform/device/Log.h"
#include "platform/engine/Ref.h"

#include <cstdint>
#include <exception>
#include <functional>
#include <utility>
#include <vector>

namespace Engine {

// A list of handlers raised together. Handlers added while it is raised wait
// for the next raise; handlers removed while it is raised are skipped. A
// handler that throws is logged and the rest still run.
//
// A component that listens should subscribe with itself as the owner: its
// handler is then never called once the component is destroyed (it goes at
// the next raise), whichever of the two, event or component, goes first.
template <class... Args>
class Event {
public:
    using Handler = std::function<void(Args...)>;
    using Id = std::uint64_t;

    Id Subscribe(Handler handler) {
        if (!handler) return 0;
        const Id id = ++m_lastId;
        m_handlers.push_back({id, std::move(handler), {}, false});
        return id;
    }

    // Tied to `owner` (a component, object or asset): skipped and dropped once
    // it is destroyed. 0 (nothing added) when the owner is already gone.
    Id Subscribe(const Object& owner, Handler handler) {
        Ref<Object> life(const_cast<Object*>(&owner));
        if (!handler || !life) return 0;
        const Id id = ++m_lastId;
        m_handlers.push_back({id, std::move(handler), std::move(life), true});
        ++m_owned;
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
            if (m_handlers[i].owned && !m_handlers[i].owner) {
                Drop(m_handlers[i]);  // its owner was destroyed, perhaps by an earlier handler
                continue;
            }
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

    // Handlers that would run now (those of destroyed owners not counted).
    size_t count() const {
        size_t n = m_handlers.size() - m_removed;
        if (m_owned == 0) return n;
        for (const auto& h : m_handlers) {
            if (h.fn && h.owned && !h.owner) --n;
        }
        return n;
    }

private:
    struct Entry {
        Id id;
        Handler fn;
        Ref<Object> owner;
        bool owned = false;
    };

    void Drop(Entry& e) {
        e.fn = nullptr;
        ++m_removed;
    }

    void Compact() {
        if (m_raising > 0 || m_removed == 0) return;
        std::erase_if(m_handlers, [](const Entry& e) { return !e.fn; });
        m_removed = 0;
        m_owned = 0;
        for (const auto& h : m_handlers)
            m_owned += h.owned ? 1 : 0;
    }

    std::vector<Entry> m_handlers;
    Id m_lastId = 0;
    size_t m_removed = 0;
    size_t m_owned = 0;  // entries with an owner (count() looks at them)
    int m_raising = 0;
};

}  // namespace Engine
