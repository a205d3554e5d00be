/*
 * Looks up a location's tuning entry and logs one of the wrong kind. GetParam calls Find first,
 * tests the kind itself and reaches LogWrongKind only with an entry that Find returned.
 */
#include "server/Requests/CrossPromotionLocationExtension.h"

#include "core/Debugger.h"
#include "server/Requests/CrossPromotionLocationInfo.h"

#include <fmt/format.h>

namespace ZBServer::Requests {

const JsonValue* CrossPromotionLocationExtension::Find(const CrossPromotionLocationInfo* config,
                                                       std::string_view param) {
    if (!config || !config->customSettings) return nullptr;
    const JsonValue* entry = config->customSettings->Find(param);
    // A JSON null counts as absent, so the caller falls back without a log line.
    return entry && !entry->IsNull() ? entry : nullptr;
}

void CrossPromotionLocationExtension::LogWrongKind(const CrossPromotionLocationInfo* config,
                                                   std::string_view param, const JsonValue& entry) {
    // A location without a name is logged as "".
    ZBCore::Debugger::Warning(
        fmt::format("CrossPromotion: location \"{}\" has \"{}\" as a {}; the default is used",
                    config && config->name ? *config->name : std::string(), param,
                    ToString(entry.Kind())),
        SharedSystems::CROSS_PROMOTION);
}

}  // namespace ZBServer::Requests
