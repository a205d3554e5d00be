#pragma once

#include "core/Services/IAnalytics.h"
#include "services/analytics/BaseProvider.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <typeindex>
#include <vector>

namespace ZBAnalytics::Analytics {

class BaseSchema;
class FirehoseProvider;

// The typed-event manager: it takes the typed records of every layer, keeps open records until
// they are closed (by type, or by a key it hands out), owns the game session id every record
// carries, logs the install and session records itself and hands every finished record to its
// providers in registration order.
//
// Providers are chosen once, at Initialize, from the settings document then held: the batch
// uploader and the debug copy when "firehoseSettings" is enabled, else none (records are then
// dropped). The game session id lives in memory: every launch makes a new one, and a resume
// keeps it only within SESSION_RESUME_MS of the pause. Main thread.
class AnalyticsManager final : public ZBCore::Services::IAnalyticsManager {
public:
    static constexpr std::int64_t SESSION_RESUME_MS = 120000;
    // Epoch milliseconds.
    using Clock = std::function<std::int64_t()>;

    AnalyticsManager();
    ~AnalyticsManager() override;

    void Initialize() override;
    void RegisterProvider(std::unique_ptr<BaseProvider> provider);
    void AppSuspendHasBegun(bool suspend) override;
    void DoOnApplicationPause(bool paused) override;
    void FlushSession() override;
    void DoOnApplicationQuit() { FlushSession(); }

    void AddInstantEvent(ClosedSchemaPtr schema) override;
    void LogEvent(BaseSchema& record);
    void AddOpenEvent(OpenSchemaPtr schema) override;
    int AddOpenEventWithKey(OpenSchemaPtr schema) override;
    OpenSchemaPtr GetOpenEvent(std::type_index type) const;
    OpenSchemaPtr GetOpenEventWithKey(std::type_index type, int key) const;
    OpenSchemaPtr GetOpenOrJoinEvent(std::type_index type, const OpenSchemaFactory& make) override;
    OpenSchemaPtr GetOpenOrJoinEventWithKey(std::type_index type, int key,
                                            const OpenSchemaFactory& make) override;
    void CloseOpenEvent(std::type_index type) override;
    void CloseOpenEventWithKey(std::type_index type, int key) override;

    static std::string GetGameSessionID();
    const std::vector<std::unique_ptr<BaseProvider>>& Providers() const { return m_providersList; }
    FirehoseProvider* Firehose() const { return m_firehose; }

    // Tests: the clock of the session rules, the store file of the uploader, and the statics
    // back to a launch's (empty session id, no previous session).
    static void SetClockForTests(Clock clock);
    static void SetStoreFileForTests(std::filesystem::path file);
    static void ResetStatics();

private:
    void TryGenerateNewSessionID(bool fromPauseEvent);
    template <class F>
    void EachProvider(const char* what, F&& f);
    static std::int64_t Now();

    std::vector<std::unique_ptr<BaseProvider>> m_providersList;
    std::map<std::type_index, OpenSchemaPtr> m_openSchemas;
    std::map<int, OpenSchemaPtr> m_openKeySchemas;
    int m_openSchemaKeyIndex = 0;
    FirehoseProvider* m_firehose = nullptr;

    static inline std::int64_t PREVIOUS_SESSION_START_TIME = 0;
    static inline std::int64_t PREVIOUS_SESSION_END_TIME = 0;
    static inline Clock s_clock;
    static inline std::filesystem::path s_storeFile;
};

}  // namespace ZBAnalytics::Analytics
