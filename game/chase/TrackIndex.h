#pragma once

#include <cstdint>
#include <vector>

class Car;

// The cars of one spawner's list, kept sorted by track position, so the
// nearest car ahead is a binary search and a short walk instead of a walk of
// the whole road: with every car asking once a step, a frame stays linear in
// the cars of a road.
//
// A car keeps its slot; a car whose position changes is moved to its place
// by neighbour swaps (cars barely move a step, so that is a swap or none; a
// wrap to the road's other end walks it across once). Ties in position keep
// creation order, so the answers are exactly those of a walk of the list in
// creation order: the nearest strictly ahead, the first listed among equals.
// A NaN position sorts last and is never ahead. Pulled-over cars never count
// again, so a search drops those it meets. A car leaves in constant time
// (amortised). Main thread only.
class TrackIndex {
public:
    // `order` is the car's place in its spawner's list (creation order).
    void Add(Car& car, std::uint32_t order);
    // Puts a listed car back in order after its position changed.
    void Moved(Car& car);
    void Remove(Car& car);
    bool Holds(const Car& car) const;
    void Clear();
    std::size_t size() const { return m_entries.size() - m_gaps; }

    // Distance to the nearest not-pulled-over car strictly ahead of
    // `position` (towards the road's end when `towardsEnd`, else its start),
    // and that car; the largest finite float and null when there is none.
    // `activeOnly` also skips cars on inactive objects.
    float ClosestAhead(float position, bool towardsEnd, bool activeOnly, Car*& closest);

private:
    // The position is the car's own, copied in at every move: the searches
    // and the reordering read the list alone, not a car each (a cache miss
    // each with a thousand cars on a road).
    struct Entry {
        Car* car;
        float position;
        std::uint32_t order;
    };
    static bool Before(const Entry& a, const Entry& b);
    void Swap(std::size_t i, std::size_t j);
    void Erase(std::size_t slot);
    void CloseGaps();

    // Entries of cars that left keep their place, with no car, until closed up.
    std::vector<Entry> m_entries;
    std::size_t m_gaps = 0;
};
