/*
 * Fills and exports the table behind every typed record. Construction stamps the facts known at
 * that moment; export passes through ApplySpecialParams, which adds the event name and submit time
 * and reads the player id again. Values go in under fixed keys, so a repeated write replaces the
 * earlier one.
 */
#include "core/Analytics/BaseSchema.h"

#include "core/Analytics/AnalyticsSession.h"
#include "core/Utils/TimeUtils.h"
#include "core/Utils/VendorID.h"
#include "core/Ziroduzi/CoreAccess.h"
#include "core/Ziroduzi/ServerAccess.h"
#include "platform/device/Device.h"
#include "platform/engine/EngineAnalytics.h"

namespace ZBAnalytics::Analytics {

using P = AnalyticParameterTypes;

namespace {
std::string PlayerId() {
    const ZBCore::Ziroduzi::ServerAccess* server = ZBCore::Ziroduzi::Server();
    return server ? server->GetPlayerID() : std::string();
}
}  // namespace

BaseSchema::BaseSchema(std::string eventName) : m_eventName(std::move(eventName)) {
    WriteCommonParameters();
}

// Leaves the event name empty; SetEventName must follow before export, which is when the name
// enters the table.
BaseSchema::BaseSchema() {
    WriteCommonParameters();
}

void BaseSchema::SetEventName(std::string eventName) {
    m_eventName = std::move(eventName);
}

void BaseSchema::WriteCommonParameters() {
    SetDictValue<P::EventInfoCreated>(ZBCore::Utils::TimeUtils::GetEpochTimeMills());
    SetDictValue<P::EventInfoTimezoneOffset>(
        static_cast<std::int32_t>(ZBCore::Utils::TimeUtils::GetUTCOffsetHours()));
    SetDictValue<P::AppSessionID>(Engine::EngineAnalytics::SessionId());
    SetDictValue<P::GameSessionID>(AnalyticsSession::GameSessionID());
    SetDictValue<P::GameInfoID>(GAME_INFO_ID);
    const ZBCore::Ziroduzi::ServerAccess* server = ZBCore::Ziroduzi::Server();
    const std::string playerId = PlayerId();
    // An unknown player is stored as a default JsonValue, unlike the install and platform ids
    // below, which become empty text.
    if (playerId.empty()) {
        m_dataDict.Set(P::GamePlayerID::NAME, JsonValue());
    } else {
        SetDictValue<P::GamePlayerID>(playerId);
    }
    SetDictValue<P::AppInstallID>(server ? server->GetInstallID() : std::string());
    SetDictValue<P::GameDevicePlatform>(server ? server->GetPlatformID() : std::string());
    ZBCore::Ziroduzi::CoreAccess* core = ZBCore::Ziroduzi::Core();
    SetDictValue<P::GameVendorID>(ZBCore::Utils::VendorID::Get(
        core ? core->saveDataManager() : nullptr, Platform::Device::DeviceUniqueIdentifier()));
}

void BaseSchema::SetBoxed(const BaseParameterType& parameter, const AnalyticValue& value) {
    // No conversion is tried: an int32 box, index 2, is dropped for a 64-bit parameter, index 3.
    if (value.index() != parameter.Type()) return;
    std::visit(
        [&](const auto& v) {
            using V = std::decay_t<decltype(v)>;
            if constexpr (!std::is_same_v<V, std::monostate>) {
                m_dataDict.Set(parameter.Name(), JsonValue(v));
            }
        },
        value);
}

void BaseSchema::ApplySpecialParams() {
    SetDictValue<P::EventInfoType>(m_eventName);
    // Read afresh, so a record built before the player was known still exports the id.
    const std::string playerId = PlayerId();
    if (playerId.empty()) {
        m_dataDict.Set(P::GamePlayerID::NAME, JsonValue());
    } else {
        SetDictValue<P::GamePlayerID>(playerId);
    }
    SetDictValue<P::EventInfoSubmitted>(ZBCore::Utils::TimeUtils::GetEpochTimeMills());
}

// Each call stamps a new submit time, so reading the table this way changes the record.
const JsonTable& BaseSchema::GetDataDictionary() {
    ApplySpecialParams();
    return m_dataDict;
}

JsonTable BaseSchema::GetDataHastable() {
    ApplySpecialParams();
    return m_dataDict;
}

}  // namespace ZBAnalytics::Analytics
