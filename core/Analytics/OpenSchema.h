#pragma once

#include "core/Analytics/BaseSchema.h"

#include <map>
#include <string>

namespace ZBAnalytics::Analytics {

// A long-lived record, kept open by the typed-event manager and delivered when it is closed or
// flushed. Open records that share a join-key name carry the same join identifier
// ("event_join_id"), so they can be tied together downstream; the identifier is new each time a
// record of that name is added through the manager, and lives in memory only.
class OpenSchema : public BaseSchema {
public:
    using BaseSchema::BaseSchema;

    virtual bool RequiresJoinKey() const { return true; }
    // The name of the join key this record shares; empty when it has none yet.
    virtual std::string GetUniqueKeyForJoin() const = 0;

    // A new random GUID under this record's join-key name (nothing without a name).
    void SetAsNewInstance();
    // Adds "event_join_id" when the record wants one and its name has an identifier. A record
    // without a join-key name is exported without it rather than lost.
    void ApplySpecialParams() override;

    // Join-key name to its current identifier.
    static std::map<std::string, std::string>& JointKeys() { return s_jointKeys; }
    static void ResetJointKeys() { s_jointKeys.clear(); }

private:
    static inline std::map<std::string, std::string> s_jointKeys;
};

}  // namespace ZBAnalytics::Analytics
