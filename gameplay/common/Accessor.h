#pragma once

#include "core/Debugger.h"
#include "core/Utils/MonoSingleton.h"
#include "core/Zembra.h"
#include "platform/device/Prefs.h"
#include "platform/engine/Random.h"

#include <fmt/format.h>

#include <algorithm>
#include <string>
#include <vector>

namespace ZBGameplay {

// A scene singleton (of the concrete type C) that serves the items of a list
// by a saved index: straight in the preferences store under save key + sub
// key, or in the save buckets under the key and sub key. Past the end the
// index loops (all items, or only the last m_loopLastX), or is clamped to
// the last item, or is taken as it is. Get answers null for an empty list
// or an index that is still outside it; a m_loopLastX of 0 or below −1
// counts as −1 (logged). A concrete accessor names its save key and sub key
// and whether it uses the buckets.
//
// Life cycle: a scene singleton (MonoSingleton); Init takes the save key, sub
// key and bucket choice from the overrides. Main thread only.
template <class T, class C>
class Accessor : public ZBCore::Utils::MonoSingleton<C> {
public:
    void SetList(std::vector<T> list) { m_list = std::move(list); }
    template <std::size_t N>
    void SetList(const T (&array)[N]) {
        m_list.assign(std::begin(array), std::end(array));
    }
    void Add(const T& item) { m_list.push_back(item); }
    void Add(const std::vector<T>& items) {
        m_list.insert(m_list.end(), items.begin(), items.end());
    }
    void Remove(const T& item) {
        if (auto it = std::find(m_list.begin(), m_list.end(), item); it != m_list.end())
            m_list.erase(it);
    }
    void Remove(const std::vector<T>& items) {
        for (const T& item : items)
            Remove(item);
    }
    const std::vector<T>& GetList() const { return m_list; }
    // Null for an empty list.
    const T* GetRandom() const {
        if (m_list.empty()) return nullptr;
        return &m_list[static_cast<std::size_t>(
            Engine::Random::Range(0, static_cast<int>(m_list.size())))];
    }

    std::int32_t GetIndex(std::int32_t defaultValue) const {
        if (!m_useBuckets) return Platform::Prefs::GetInt(m_saveKey + m_saveSubKey, defaultValue);
        return Zembra::GetInt(m_saveKey, defaultValue, m_saveSubKey);
    }
    void SetIndex(std::int32_t value) {
        if (!m_useBuckets) {
            Platform::Prefs::SetInt(m_saveKey + m_saveSubKey, value);
        } else {
            Zembra::SetInt(m_saveKey, value, m_saveSubKey);
        }
    }
    void IncrementIndex(std::int32_t n) { SetIndex(GetIndex(0) + n); }

    const T* GetCurrent() { return Get(GetIndex(0)); }
    const T* Get(std::int32_t index) {
        const std::int32_t resolved = ResolveIndex(index);
        if (resolved < 0 || static_cast<std::size_t>(resolved) >= m_list.size()) return nullptr;
        return &m_list[static_cast<std::size_t>(resolved)];
    }

    // The index Get reads, which may still lie outside the list.
    std::int32_t ResolveIndex(std::int32_t index) {
        const auto n = static_cast<std::int32_t>(m_list.size());
        if (n == 0) return -1;
        if (m_loop) {
            const std::int32_t loopLastX = LoopLastX();
            if (loopLastX == -1) {
                index %= n;
            } else if (index > n - 1) {
                // As stepping back by loopLastX until inside: into [n − x, n − 1].
                const std::int64_t first = std::int64_t{n} - loopLastX;
                index = static_cast<std::int32_t>(first + (index - first) % loopLastX);
            }
            return std::clamp(index, 0, n - 1);
        }
        if (m_clamp) return std::min(index, n - 1);
        return index;
    }

    void SetLoop(bool loop, std::int32_t loopLastX) {
        m_loop = loop;
        m_loopLastX = loopLastX;
    }
    void SetClamp(bool clamp) { m_clamp = clamp; }

protected:
    void Init() override {
        m_saveKey = SetIndexSaveKey();
        m_saveSubKey = SetIndexSaveSubKey();
        m_useBuckets = UseBuckets();
    }
    virtual std::string SetIndexSaveKey() { return {}; }
    virtual std::string SetIndexSaveSubKey() { return {}; }
    virtual bool UseBuckets() { return false; }

private:
    // 0 would never leave the loop and below −1 would climb away from it.
    std::int32_t LoopLastX() {
        if (m_loopLastX >= 1 || m_loopLastX == -1) return m_loopLastX;
        if (m_loggedLoopLastX != m_loopLastX) {
            ZBCore::Debugger::Warning(fmt::format("Accessor \"{}\": m_loopLastX {} counts as -1",
                                                  m_saveKey, m_loopLastX));
            m_loggedLoopLastX = m_loopLastX;
        }
        return -1;
    }

    std::vector<T> m_list;
    bool m_clamp = false;
    bool m_loop = true;
    std::int32_t m_loopLastX = -1;
    std::string m_saveKey;
    std::string m_saveSubKey;
    bool m_useBuckets = false;
    std::int32_t m_loggedLoopLastX = -1;
};

}  // namespace ZBGameplay
