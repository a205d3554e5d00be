#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

namespace ZBServer {

// A set of ids that remembers the order they were added in.
class OrderedIdSet {
public:
    // False when already present.
    bool Add(const std::string& id) {
        if (!m_members.insert(id).second) return false;
        m_ids.push_back(id);
        return true;
    }
    // Linear in the set's size: for many ids use RemoveIf.
    bool Remove(const std::string& id) {
        if (m_members.erase(id) == 0) return false;
        std::erase(m_ids, id);
        return true;
    }
    // Removes every id the predicate picks, in one pass (called once an id, in order); how many
    // went.
    template <class Pred>
    std::size_t RemoveIf(Pred pred) {
        std::size_t kept = 0;
        for (std::size_t i = 0; i < m_ids.size(); ++i) {
            if (pred(m_ids[i])) {
                m_members.erase(m_ids[i]);
            } else {
                if (kept != i) m_ids[kept] = std::move(m_ids[i]);
                ++kept;
            }
        }
        const std::size_t removed = m_ids.size() - kept;
        m_ids.resize(kept);
        return removed;
    }
    bool Contains(const std::string& id) const { return m_members.count(id) != 0; }
    std::size_t Size() const { return m_ids.size(); }
    void Clear() {
        m_ids.clear();
        m_members.clear();
    }
    // Room for `count` ids in all, so adding that many rehashes nothing.
    void Reserve(std::size_t count) {
        m_ids.reserve(count);
        m_members.reserve(count);
    }
    const std::vector<std::string>& Ids() const { return m_ids; }
    auto begin() const { return m_ids.begin(); }
    auto end() const { return m_ids.end(); }

private:
    std::vector<std::string> m_ids;
    std::unordered_set<std::string> m_members;
};

}  // namespace ZBServer
