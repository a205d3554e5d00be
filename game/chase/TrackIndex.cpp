#include "game/chase/TrackIndex.h"

#include "game/chase/Car.h"
#include "platform/engine/GameObject.h"

#include <algorithm>
#include <cmath>
#include <limits>

bool TrackIndex::Before(const Entry& a, const Entry& b) {
    const float pa = a.position;
    const float pb = b.position;
    if (pa < pb) return true;
    if (pb < pa) return false;
    // Equal, or a NaN: NaN goes last, then creation order.
    const bool nanA = std::isnan(pa);
    const bool nanB = std::isnan(pb);
    if (nanA != nanB) return nanB;
    return a.order < b.order;
}

void TrackIndex::Swap(std::size_t i, std::size_t j) {
    std::swap(m_entries[i], m_entries[j]);
    if (Car* car = m_entries[i].car) car->m_indexSlot = static_cast<int32_t>(i);
    if (Car* car = m_entries[j].car) car->m_indexSlot = static_cast<int32_t>(j);
}

// Left in its place, with no car: closing the gap at once would renumber
// every car after it, a walk over the road's cars (each a cache miss) for
// every car that leaves. Gaps keep their position, so the list stays sorted.
void TrackIndex::Erase(std::size_t slot) {
    m_entries[slot].car->m_indexSlot = -1;
    m_entries[slot].car = nullptr;
    ++m_gaps;
}

// Closes the gaps up once they outnumber the cars: constant time a removal, amortised.
void TrackIndex::CloseGaps() {
    if (m_gaps * 2 <= m_entries.size()) return;
    std::erase_if(m_entries, [](const Entry& e) { return !e.car; });
    for (std::size_t i = 0; i < m_entries.size(); ++i)
        m_entries[i].car->m_indexSlot = static_cast<int32_t>(i);
    m_gaps = 0;
}

bool TrackIndex::Holds(const Car& car) const {
    const int32_t slot = car.m_indexSlot;
    return slot >= 0 && static_cast<std::size_t>(slot) < m_entries.size() &&
           m_entries[static_cast<std::size_t>(slot)].car == &car;
}

void TrackIndex::Add(Car& car, std::uint32_t order) {
    CloseGaps();
    const Entry entry{&car, car.Position(), order};
    const auto at = std::upper_bound(m_entries.begin(), m_entries.end(), entry, Before);
    const std::size_t slot = static_cast<std::size_t>(at - m_entries.begin());
    m_entries.insert(at, entry);
    for (std::size_t i = slot; i < m_entries.size(); ++i)
        if (Car* c = m_entries[i].car) c->m_indexSlot = static_cast<int32_t>(i);
}

void TrackIndex::Moved(Car& car) {
    if (!Holds(car)) return;
    auto slot = static_cast<std::size_t>(car.m_indexSlot);
    m_entries[slot].position = car.Position();
    while (slot > 0 && Before(m_entries[slot], m_entries[slot - 1])) {
        Swap(slot, slot - 1);
        --slot;
    }
    while (slot + 1 < m_entries.size() && Before(m_entries[slot + 1], m_entries[slot])) {
        Swap(slot, slot + 1);
        ++slot;
    }
}

void TrackIndex::Remove(Car& car) {
    if (!Holds(car)) return;
    Erase(static_cast<std::size_t>(car.m_indexSlot));
    CloseGaps();
}

void TrackIndex::Clear() {
    for (const Entry& e : m_entries)
        if (e.car) e.car->m_indexSlot = -1;
    m_entries.clear();
    m_gaps = 0;
}

float TrackIndex::ClosestAhead(float position, bool towardsEnd, bool activeOnly, Car*& closest) {
    constexpr float NONE = std::numeric_limits<float>::max();
    closest = nullptr;
    float best = NONE;
    std::uint32_t bestOrder = 0;
    if (std::isnan(position)) return best;

    // Distances only grow along the walk (a float subtraction is monotonic),
    // so the walk ends at the first one past the best. Equal distances from
    // different positions can still round alike: among those the first
    // listed wins, as in a walk of the list.
    const auto visit = [&](std::size_t slot) {
        const Entry e = m_entries[slot];
        if (!e.car) return true;  // a gap
        const float d = e.position - position;
        const float a = towardsEnd ? d : -d;
        if (std::isnan(a) || (closest && a > best) || !(a < NONE && a > 0.0f && a <= best))
            return false;
        if (e.car->IsPulledOver()) {
            // For good: it never counts again.
            Erase(slot);
            return true;
        }
        if (activeOnly && !e.car->gameObject().activeInHierarchy()) return true;
        if (a < best || e.order < bestOrder) {
            best = a;
            closest = e.car;
            bestOrder = e.order;
        }
        return true;
    };

    if (towardsEnd) {
        auto i = static_cast<std::size_t>(
            std::partition_point(m_entries.begin(), m_entries.end(),
                                 [position](const Entry& e) { return e.position <= position; }) -
            m_entries.begin());
        while (i < m_entries.size() && visit(i))
            ++i;
    } else {
        auto i = static_cast<std::size_t>(
            std::partition_point(m_entries.begin(), m_entries.end(),
                                 [position](const Entry& e) { return e.position < position; }) -
            m_entries.begin());
        while (i > 0 && visit(i - 1))
            --i;
    }
    CloseGaps();
    return best;
}
