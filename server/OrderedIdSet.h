#pragma once

#include <string>
#include <string_view>
#include <unordered_set>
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
    bool Remove(const std::string& id) {
        if (m_members.erase(id) == 0) return false;
        std::erase(m_ids, id);
        return true;
    }
    bool Contains(const std::string& id) const { return m_members.count(id) != 0; }
    std::size_t Size() const { return m_ids.size(); }
    void Clear() {
        m_ids.clear();
        m_members.clear();
    }
    const std::vector<std::string>& Ids() const { return m_ids; }
    auto begin() const { return m_ids.begin(); }
    auto end() const { return m_ids.end(); }

private:
    std::vector<std::string> m_ids;
    std::unordered_set<std::string> m_members;
};

}  // namespace ZBServer
