#pragma once

#include "core/Debugger.h"
#include "platform/device/Log.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Random.h"
#include "platform/engine/Ref.h"

#include <algorithm>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// The engine's shared random source (Engine::Random) as the list helpers
// draw from it: seeding the engine's source makes every draw below repeat.
struct EngineRandomSource {
    int Range(int minInclusive, int maxExclusive) const {
        return Engine::Random::Range(minInclusive, maxExclusive);
    }
};

// Anything that draws a whole number uniformly from min up to max
// (exclusive), as Engine::Random::Range does; tests pass their own.
template <class S>
concept ListRandomSource = requires(S& source, int a, int b) {
    { source.Range(a, b) } -> std::convertible_to<int>;
};

// Random picks and small edits over lists: the read-only members take any
// list with size() and operator[] (vector, array, string, span), the editing
// ones a std::vector. An empty list gives a value-initialised item where an
// item is asked for. Random members draw from the engine's source unless a
// source is passed last. Stateless.
class ListExtensions {
public:
    ListExtensions() = delete;

    // Draws allowed per item when an item has to be avoided.
    static constexpr std::int32_t MAX_ITERATION_MULT = 100;

    template <class List>
    using Item = std::decay_t<decltype(std::declval<const List&>()[0])>;

    template <class List, ListRandomSource Source = EngineRandomSource>
    static Item<List> GetRandom(const List& list, Source&& source = Source{}) {
        if (list.size() == 0) return Item<List>{};
        return list[Index(source.Range(0, Count(list)))];
    }

    // A uniform pick drawn again while it equals `exclude`; after
    // count * MAX_ITERATION_MULT draws the last one is taken as it is. Default
    // for lists of fewer than 2 items (as are the three forms below).
    template <class List, ListRandomSource Source = EngineRandomSource>
    static Item<List> GetRandomExcluding(const List& list, const Item<List>& exclude,
                                         Source&& source = Source{}) {
        return DrawAvoiding(list, source, [&](int i) { return list[Index(i)] == exclude; });
    }
    // Drawn again while the pick is any item of excludeList.
    template <class List, ListRandomSource Source = EngineRandomSource>
    static Item<List> GetRandomExcluding(const List& list,
                                         const std::vector<Item<List>>& excludeList,
                                         Source&& source = Source{}) {
        return DrawAvoiding(list, source, [&](int i) {
            return std::find(excludeList.begin(), excludeList.end(), list[Index(i)]) !=
                   excludeList.end();
        });
    }
    // Drawn again while the pick matches.
    template <class List, class Match, ListRandomSource Source = EngineRandomSource>
    requires std::predicate < Match&, const Item<List>
    & > static Item<List> GetRandomExcluding(const List& list, Match match,
                                             Source&& source = Source{}) {
        return DrawAvoiding(list, source, [&](int i) { return match(list[Index(i)]); });
    }
    // Drawn again while the pick is at excludeIndex. Named apart from the item
    // form, which a list of numbers would otherwise confuse it with.
    template <class List, ListRandomSource Source = EngineRandomSource>
    static Item<List> GetRandomExcludingIndex(const List& list, int excludeIndex,
                                              Source&& source = Source{}) {
        return DrawAvoiding(list, source, [&](int i) { return i == excludeIndex; });
    }

    // r drawn in (0, sum of weights]; the first item at which the running sum
    // of weights reaches r, so an item of weight 0 is never picked while some
    // weight is positive. The first item when the walk passes the end (all
    // weights 0). weights should be at least as long as the list: missing
    // weights count as 0 (logged).
    template <class List, class Weights, ListRandomSource Source = EngineRandomSource>
    static Item<List> GetRandomWithWeights(const List& list, const Weights& weights,
                                           Source&& source = Source{}) {
        const std::size_t count = list.size();
        if (count == 0) return Item<List>{};
        if (weights.size() < count) {
            Platform::Log::Warning("ListExtensions", "{} weights for {} items; the rest weigh 0",
                                   weights.size(), count);
        }
        const std::size_t weighed = std::min(count, static_cast<std::size_t>(weights.size()));
        double sum = 0.0;
        for (std::size_t i = 0; i < weighed; ++i)
            sum += static_cast<double>(weights[i]);
        // A draw of 0..STEPS-1 becomes (draw + 1) / STEPS of the sum: never 0.
        constexpr int STEPS = 1 << 24;
        const double r = sum * (static_cast<double>(source.Range(0, STEPS)) + 1.0) / STEPS;
        double running = 0.0;
        for (std::size_t i = 0; i < weighed; ++i) {
            running += static_cast<double>(weights[i]);
            if (running >= r) return list[i];
        }
        return list[0];
    }

    // In place: from the last item down, each swapped with a uniform pick at
    // or before it. Lists of fewer than 2 items are left alone.
    template <class T, ListRandomSource Source = EngineRandomSource>
    static void Shuffle(std::vector<T>& list, Source&& source = Source{}) {
        for (int i = Count(list) - 1; i >= 1; --i) {
            const int j = source.Range(0, i + 1);
            std::swap(list[Index(i)], list[Index(j)]);
        }
    }

    template <class List, class Match>
    static Item<List> ZBFindFirstOrDefault(const List& list, Match match) {
        for (std::size_t i = 0; i < list.size(); ++i) {
            if (match(list[i])) return list[i];
        }
        return Item<List>{};
    }
    template <class List, class Match>
    static std::vector<Item<List>> ZBWhere(const List& list, Match match) {
        std::vector<Item<List>> found;
        for (std::size_t i = 0; i < list.size(); ++i) {
            if (match(list[i])) found.push_back(list[i]);
        }
        return found;
    }

    template <class List>
    static Item<List> LastItem(const List& list) {
        return list.size() == 0 ? Item<List>{} : list[list.size() - 1];
    }
    // Removes and returns the last item; default for an empty or missing list.
    template <class T>
    static T Pop(std::vector<T>& list) {
        if (list.empty()) return T{};
        T last = std::move(list.back());
        list.pop_back();
        return last;
    }
    template <class T>
    static T Pop(std::vector<T>* list) {
        return list ? Pop(*list) : T{};
    }
    // Both return the new count.
    template <class T>
    static int Push(std::vector<T>& list, T item) {
        list.push_back(std::move(item));
        return Count(list);
    }
    template <class T>
    static int Unshift(std::vector<T>& list, T item) {
        list.insert(list.begin(), std::move(item));
        return Count(list);
    }

    // Appends listToAdd and returns list; nothing changes when either is missing.
    template <class T>
    static std::vector<T>* Concatenate(std::vector<T>* list, const std::vector<T>* listToAdd) {
        if (list && listToAdd) list->insert(list->end(), listToAdd->begin(), listToAdd->end());
        return list;
    }
    template <class T>
    static std::vector<T>& Concatenate(std::vector<T>& list, const std::vector<T>& listToAdd) {
        return *Concatenate(&list, &listToAdd);
    }
    // Moves listToAdd's items onto the end of list; nothing when either is missing.
    template <class T>
    static void ConcatAndClear(std::vector<T>* list, std::vector<T>* listToAdd) {
        if (!list || !listToAdd || list == listToAdd) return;
        list->insert(list->end(), std::make_move_iterator(listToAdd->begin()),
                     std::make_move_iterator(listToAdd->end()));
        listToAdd->clear();
    }
    template <class T>
    static void ConcatAndClear(std::vector<T>& list, std::vector<T>& listToAdd) {
        ConcatAndClear(&list, &listToAdd);
    }

    template <class T>
    static void Fill(std::vector<T>& list, const T& item) {
        std::fill(list.begin(), list.end(), item);
    }
    // Entries with start <= index <= end (those inside the list).
    template <class T>
    static void Fill(std::vector<T>& list, const T& item, int start, int end) {
        for (int i = std::max(start, 0); i <= end && i < Count(list); ++i)
            list[Index(i)] = item;
    }
    // Items from start up to, not including, end (those inside the list).
    template <class List>
    static std::vector<Item<List>> Split(const List& list, int start, int end) {
        std::vector<Item<List>> part;
        for (int i = std::max(start, 0); i < end && i < Count(list); ++i)
            part.push_back(list[Index(i)]);
        return part;
    }
    // Each item kept once, where it first appears.
    template <class T>
    static void RemoveDuplicates(std::vector<T>& list) {
        std::vector<T> unique;
        unique.reserve(list.size());
        for (T& item : list) {
            if (std::find(unique.begin(), unique.end(), item) == unique.end())
                unique.push_back(std::move(item));
        }
        list = std::move(unique);
    }

    template <class List>
    static bool IsValidIndex(const List& list, int index) {
        return index >= 0 && index < Count(list);
    }
    // index when below the count, else 0.
    template <class List>
    static int WrapIndex(const List& list, int index) {
        return index < Count(list) ? index : 0;
    }
    // index when below the count, else the last index.
    template <class List>
    static int ClampIndex(const List& list, int index) {
        return index < Count(list) ? index : Count(list) - 1;
    }

    // True when appended (the list did not hold it).
    template <class T>
    static bool AddIfUnique(std::vector<T>& list, T element) {
        if (std::find(list.begin(), list.end(), element) != list.end()) return false;
        list.push_back(std::move(element));
        return true;
    }
    // Some entry is text-equal to element.
    static bool Contains(const std::vector<std::string>& list, std::string_view element) {
        return std::find(list.begin(), list.end(), element) != list.end();
    }
    // Some entry equals element (for handles and pointers: the same object).
    template <class List>
    static bool Contains(const List& list, const Item<List>& element) {
        for (std::size_t i = 0; i < list.size(); ++i) {
            if (list[i] == element) return true;
        }
        return false;
    }
    // The list exists and is not empty.
    template <class List>
    static bool CheckList(const List* list) {
        return list && list->size() > 0;
    }
    template <class List>
    static bool CheckList(const List& list) {
        return list.size() > 0;
    }

    // No entry is unset or destroyed.
    template <class T>
    static bool AreAllItemsValid(const std::vector<Engine::Ref<T>>& list) {
        return std::all_of(list.begin(), list.end(),
                           [](const Engine::Ref<T>& item) { return static_cast<bool>(item); });
    }
    // Destroys every live entry, last to first (at the end of the frame, as
    // Destroy does), then empties the list.
    template <class T>
    static void DestroyAllAndClear(std::vector<Engine::Ref<T>>& list) {
        for (auto it = list.rbegin(); it != list.rend(); ++it) {
            if (*it) Engine::GameObject::Destroy(*it);
        }
        list.clear();
    }

    // One line per item through the core logger (silent unless logging is on).
    template <class List>
    static void DebugLog(const List& list, int system = -1, int colour = 0) {
        for (std::size_t i = 0; i < list.size(); ++i) {
            std::ostringstream line;
            line << list[i];
            ZBCore::Debugger::Log(line.str(), system,
                                  static_cast<ZBCore::Debugger::Colour>(colour));
        }
    }

private:
    template <class List>
    static int Count(const List& list) {
        return static_cast<int>(list.size());
    }
    static std::size_t Index(int i) { return static_cast<std::size_t>(i); }

    template <class List, class Source, class Excluded>
    static Item<List> DrawAvoiding(const List& list, Source& source, Excluded excluded) {
        const int count = Count(list);
        if (count < 2) return Item<List>{};
        const std::int64_t limit = static_cast<std::int64_t>(count) * MAX_ITERATION_MULT;
        int pick = source.Range(0, count);
        for (std::int64_t draws = 1; excluded(pick) && draws < limit; ++draws)
            pick = source.Range(0, count);
        return list[Index(pick)];
    }
};
