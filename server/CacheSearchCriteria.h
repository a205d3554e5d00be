#pragma once

#include "server/ServerObjectDocument.h"

#include <map>
#include <optional>
#include <string>
#include <typeindex>
#include <typeinfo>

namespace ZBServer {

// Which cached records may answer a request or join its result: documents of a class (or of a
// class derived from it) whose written-back table holds the given texts.
class CacheSearchCriteria {
public:
    // Matches nothing until given a type.
    CacheSearchCriteria() = default;

    template <class T>
    static CacheSearchCriteria For() {
        static_assert(std::is_base_of_v<Requests::ServerObjectDocument, T>);
        CacheSearchCriteria criteria;
        criteria.type = std::type_index(typeid(T));
        criteria.m_isA = [](const Requests::ServerObjectDocument& document) {
            return dynamic_cast<const T*>(&document) != nullptr;
        };
        return criteria;
    }

    // The class is `type` or derives from it, and for every fieldData entry the document's
    // table (all keys) holds exactly that text under that key; a value that is not a text
    // matches only an absent text. An empty fieldData matches every document of the class.
    bool Matches(Requests::ServerObjectDocument& document) const;
    bool MatchesType(const Requests::ServerObjectDocument& document) const {
        return m_isA && m_isA(document);
    }

    std::type_index type = std::type_index(typeid(void));
    std::map<std::string, std::optional<std::string>> fieldData;
    bool includeInServerResponse = false;

private:
    bool (*m_isA)(const Requests::ServerObjectDocument&) = nullptr;
};

}  // namespace ZBServer
