/*
 * Ties open records together: SetAsNewInstance stores an identifier under the join-key name, and
 * ApplySpecialParams copies it into the record.
 */
#include "core/Analytics/OpenSchema.h"

#include "platform/device/Guid.h"

namespace ZBAnalytics::Analytics {

void OpenSchema::SetAsNewInstance() {
    const std::string key = GetUniqueKeyForJoin();
    if (key.empty()) return;
    // Replaces any earlier identifier, so records still open under this name take the new one when
    // ApplySpecialParams next runs.
    s_jointKeys[key] = Platform::Guid::NewGuid();
}

void OpenSchema::ApplySpecialParams() {
    BaseSchema::ApplySpecialParams();
    if (!RequiresJoinKey()) return;
    const std::string key = GetUniqueKeyForJoin();
    if (key.empty()) return;
    const auto found = s_jointKeys.find(key);
    if (found == s_jointKeys.end() || found->second.empty()) return;
    SetDictValue<AnalyticParameterTypes::EventJointID>(found->second);
}

}  // namespace ZBAnalytics::Analytics
