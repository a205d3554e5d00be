#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <vector>

namespace ZBCore::Events {

// Who a subscription belongs to. C++ callbacks cannot be compared, so each
// subscription carries an identity that can: an object and one of its member
// functions, a free function, or a key of the subscriber's choosing (usually
// `this`, plus a tag when one object subscribes several lambdas). Subscribing
// with the same identity twice adds two entries; unsubscribing with it
// removes the last one added.
class SubscriberId {
public:
    SubscriberId() = default;

    static SubscriberId Key(const void* key, std::uintptr_t tag = 0) {
        SubscriberId id;
        id.m_target = key;
        id.m_kind = &typeid(void);
        std::memcpy(id.m_bytes.data(), &tag, sizeof tag);
        return id;
    }

    template <class M>
    requires std::is_member_function_pointer_v<M>
    static SubscriberId Method(const void* object, M method) {
        static_assert(sizeof method <= sizeof(std::array<unsigned char, 16>),
                      "member function pointers wider than 16 bytes are not supported");
        SubscriberId id;
        id.m_target = object;
        id.m_kind = &typeid(method);
        std::memcpy(id.m_bytes.data(), &method, sizeof method);
        return id;
    }

    template <class R, class... A>
    static SubscriberId Function(R (*function)(A...)) {
        SubscriberId id;
        id.m_kind = &typeid(function);
        static_assert(sizeof function <= sizeof(std::array<unsigned char, 16>));
        std::memcpy(id.m_bytes.data(), &function, sizeof function);
        return id;
    }

    friend bool operator==(const SubscriberId&, const SubscriberId&) = default;

private:
    const void* m_target = nullptr;
    const std::type_info* m_kind = nullptr;
    std::array<unsigned char, 16> m_bytes{};
};

// One static event of a hub: an immutable list of subscribers, replaced as a
// whole by Subscribe and Unsubscribe with a compare-and-swap loop, so both are
// safe from any thread. Raise reads the list once and calls that snapshot in
// subscription order: a subscriber added meanwhile waits for the next raise,
// one removed meanwhile (even itself) is still called this time. Nothing is
// caught: a subscriber that throws stops the rest and the exception reaches
// the caller of Raise.
//
// A subscriber removes itself with the identity it subscribed with:
//
//     CoreEvents::PopupShown.Subscribe(this, &ZBInputController::CoreEvents_PopupShown);
//     ...
//     CoreEvents::PopupShown.Unsubscribe(this, &ZBInputController::CoreEvents_PopupShown);
//
//     hub.Subscribe(SubscriberId::Key(this), [this] { ... });
//     hub.Unsubscribe(SubscriberId::Key(this));
template <class... Args>
class HubEvent {
public:
    using Callback = std::function<void(Args...)>;

    HubEvent() = default;
    HubEvent(const HubEvent&) = delete;
    HubEvent& operator=(const HubEvent&) = delete;

    // An empty callback is ignored.
    void Subscribe(SubscriberId id, Callback callback) {
        if (!callback) return;
        auto entry = Entry{id, std::move(callback)};
        Update([&entry](const List& current) {
            auto next = std::make_shared<List>(current);
            next->push_back(entry);
            return next;
        });
    }
    // `method` may belong to a base of C.
    template <class C, class B>
    requires std::is_base_of_v<B, C>
    void Subscribe(C* object, void (B::*method)(Args...)) {
        if (!object) return;
        Subscribe(SubscriberId::Method(object, method),
                  [object, method](Args... args) { (object->*method)(args...); });
    }
    void Subscribe(void (*function)(Args...)) {
        if (!function) return;
        Subscribe(SubscriberId::Function(function), Callback(function));
    }

    // Removes the last subscription with that identity; false when there is none.
    bool Unsubscribe(const SubscriberId& id) {
        bool removed = false;
        Update([&id, &removed](const List& current) -> std::shared_ptr<const List> {
            removed = false;
            for (std::size_t i = current.size(); i-- > 0;) {
                if (current[i].id == id) {
                    auto next = std::make_shared<List>(current);
                    next->erase(next->begin() + static_cast<std::ptrdiff_t>(i));
                    removed = true;
                    return next;
                }
            }
            return nullptr;  // unchanged
        });
        return removed;
    }
    template <class C, class B>
    requires std::is_base_of_v<B, C>
    bool Unsubscribe(C* object, void (B::*method)(Args...)) {
        return Unsubscribe(SubscriberId::Method(object, method));
    }
    bool Unsubscribe(void (*function)(Args...)) {
        return Unsubscribe(SubscriberId::Function(function));
    }

    // Calls every subscriber of this moment, in subscription order.
    void Raise(Args... args) const {
        const std::shared_ptr<const List> snapshot = m_list.load();
        if (!snapshot) return;
        for (const Entry& entry : *snapshot)
            entry.callback(args...);
    }

    std::size_t Count() const {
        const auto snapshot = m_list.load();
        return snapshot ? snapshot->size() : 0;
    }
    bool HasSubscribers() const { return Count() > 0; }
    std::size_t Count(const SubscriberId& id) const {
        const auto snapshot = m_list.load();
        std::size_t n = 0;
        if (snapshot) {
            for (const Entry& entry : *snapshot)
                n += entry.id == id ? 1 : 0;
        }
        return n;
    }

    // Drops every subscriber (tests reset the hubs with it).
    void Clear() { m_list.store(nullptr); }

private:
    struct Entry {
        SubscriberId id;
        Callback callback;
    };
    using List = std::vector<Entry>;

    // `change` builds the next list from the current one, or returns null to leave it.
    template <class F>
    void Update(F&& change) {
        static const List s_empty;
        std::shared_ptr<const List> current = m_list.load();
        for (;;) {
            std::shared_ptr<const List> next = change(current ? *current : s_empty);
            if (!next) return;
            if (m_list.compare_exchange_weak(current, next)) return;
        }
    }

    std::atomic<std::shared_ptr<const List>> m_list;
};

}  // namespace ZBCore::Events
