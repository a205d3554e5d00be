#pragma once

#include <algorithm>
#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <type_traits>
#include <typeinfo>
#include <unordered_map>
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

    std::size_t Hash() const noexcept {
        std::size_t h = std::hash<const void*>()(m_target) ^
                        (std::hash<const void*>()(m_kind) * 0x9e3779b97f4a7c15ull);
        for (std::size_t i = 0; i < m_bytes.size(); i += sizeof(std::uint64_t)) {
            std::uint64_t word;
            std::memcpy(&word, m_bytes.data() + i, sizeof word);
            h = (h ^ std::hash<std::uint64_t>()(word)) * 0x100000001b3ull;
        }
        return h;
    }

private:
    const void* m_target = nullptr;
    const std::type_info* m_kind = nullptr;
    std::array<unsigned char, 16> m_bytes{};
};

// One static event of a hub. Raise reads the subscribers of that moment and
// calls them in subscription order: a subscriber added meanwhile waits for
// the next raise, one removed meanwhile (even itself) is still called this
// time. Nothing is caught: a subscriber that throws stops the rest and the
// exception reaches the caller of Raise. Subscribe and Unsubscribe are safe
// from any thread and take constant time (amortised), however many there
// are: a thousand cars come and go without copying the list each time.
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
        std::lock_guard lock(m_write);
        Writer& w = Writing();
        std::shared_ptr<const State> current = m_state.load();
        State next = current ? *current : State{};
        if (!next.storage || next.size == next.storage->capacity)
            next = Compacted(next, std::max<std::size_t>(MIN_CAPACITY, 2 * next.live + 1));
        Slot& slot = next.storage->slots[next.size];
        slot.id = id;
        slot.callback = std::move(callback);
        slot.seq = w.nextSeq++;
        w.where[id].push_back(slot.seq);
        ++next.size;
        ++next.live;
        next.generation = ++w.generation;
        m_state.store(std::make_shared<const State>(std::move(next)));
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
        std::lock_guard lock(m_write);
        Writer& w = Writing();
        auto found = w.where.find(id);
        if (found == w.where.end()) return false;
        const std::uint64_t seq = found->second.back();
        found->second.pop_back();
        if (found->second.empty()) w.where.erase(found);
        State next = *m_state.load();
        // The slots are in subscription order, so in order of their numbers.
        Slot* slots = next.storage->slots.get();
        Slot* slot = std::lower_bound(slots, slots + next.size, seq,
                                      [](const Slot& x, std::uint64_t n) { return x.seq < n; });
        next.generation = ++w.generation;
        // Raises that read the list before this one still call it.
        slot->removedAt.store(next.generation, std::memory_order_release);
        --next.live;
        // Closed up once the removed are three times the rest: constant time a
        // removal, amortised, and a raise walks at most four slots a subscriber.
        if (next.size - next.live > 3 * next.live + MIN_CAPACITY)
            next = Compacted(next, 2 * next.live + 1);
        m_state.store(std::make_shared<const State>(std::move(next)));
        return true;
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
        const std::shared_ptr<const State> state = m_state.load();
        if (!state || !state->storage) return;
        const Slot* slots = state->storage->slots.get();
        for (std::size_t i = 0; i < state->size; ++i) {
            if (!state->Holds(slots[i])) continue;
            slots[i].callback(args...);
        }
    }

    std::size_t Count() const {
        const auto state = m_state.load();
        return state ? state->live : 0;
    }
    bool HasSubscribers() const { return Count() > 0; }
    std::size_t Count(const SubscriberId& id) const {
        const auto state = m_state.load();
        std::size_t n = 0;
        if (state && state->storage) {
            for (std::size_t i = 0; i < state->size; ++i) {
                const Slot& slot = state->storage->slots[i];
                n += state->Holds(slot) && slot.id == id ? 1 : 0;
            }
        }
        return n;
    }

    // Drops every subscriber (tests reset the hubs with it).
    void Clear() {
        std::lock_guard lock(m_write);
        m_writer.reset();
        m_state.store(nullptr);
    }

private:
    static constexpr std::size_t MIN_CAPACITY = 8;

    // Written once, before any list that holds it is published; only its
    // removal mark changes after.
    struct Slot {
        SubscriberId id;
        Callback callback;
        std::uint64_t seq = 0;                    // the subscription's number
        std::atomic<std::uint64_t> removedAt{0};  // the generation that removed it; 0: none
    };
    // Slots appended in place: a list published earlier never reads past its size.
    struct Storage {
        explicit Storage(std::size_t n) : slots(std::make_unique<Slot[]>(n)), capacity(n) {}
        std::unique_ptr<Slot[]> slots;
        std::size_t capacity;
    };
    // The subscribers of one moment: the first `size` slots of `storage`,
    // less those removed at or before `generation`.
    struct State {
        std::shared_ptr<Storage> storage;
        std::size_t size = 0;
        std::size_t live = 0;
        std::uint64_t generation = 0;

        bool Holds(const Slot& slot) const {
            const std::uint64_t removed = slot.removedAt.load(std::memory_order_acquire);
            return removed == 0 || removed > generation;
        }
    };
    struct IdHash {
        std::size_t operator()(const SubscriberId& id) const noexcept { return id.Hash(); }
    };
    // The writers' side, made at the first subscription (hubs are statics).
    struct Writer {
        std::uint64_t generation = 0;
        std::uint64_t nextSeq = 0;
        // The numbers of each identity's subscriptions, in subscription order.
        std::unordered_map<SubscriberId, std::vector<std::uint64_t>, IdHash> where;
    };

    Writer& Writing() {
        if (!m_writer) m_writer = std::make_unique<Writer>();
        return *m_writer;
    }

    // The same subscribers, in order, in a fresh storage of `capacity` slots
    // (the old one stays with the raises still reading it).
    static State Compacted(const State& from, std::size_t capacity) {
        State next;
        next.storage = std::make_shared<Storage>(capacity);
        next.generation = from.generation;
        if (from.storage) {
            for (std::size_t i = 0; i < from.size; ++i) {
                const Slot& slot = from.storage->slots[i];
                if (!from.Holds(slot)) continue;
                Slot& to = next.storage->slots[next.size];
                to.id = slot.id;
                to.callback = slot.callback;
                to.seq = slot.seq;
                ++next.size;
            }
        }
        next.live = next.size;
        return next;
    }

    std::atomic<std::shared_ptr<const State>> m_state;
    std::mutex m_write;
    std::unique_ptr<Writer> m_writer;
};

}  // namespace ZBCore::Events
