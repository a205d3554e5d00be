#pragma once

#include "core/Services/IAnalytics.h"
#include "core/json/JsonValue.h"
#include "services/analytics/Provider.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ZBAnalytics::Analytics {

class RovikProvider;

// The named-event dispatcher: cleans each event's values and hands it to every registered
// provider that the settings' sampling lists let it reach (backend, analytics service SDK,
// social SDK). A provider that throws is skipped; the next still gets the event.
class AnalyticsHandler final : public ZBCore::Services::IAnalyticsHandler {
public:
    static constexpr const char* PREF_RECORDANALYTICS = "prefs_recordAnalytics";

    // Makes the providers `Initialize` registers; empty: the three of this program.
    using ProviderFactory = std::function<std::vector<std::unique_ptr<Provider>>()>;

    explicit AnalyticsHandler(ProviderFactory makeProviders = {});
    ~AnalyticsHandler() override;

    void Initialize(std::optional<std::string> userId) override;
    void ChangePlayerID(std::optional<std::string> userId) override {
        Initialize(std::move(userId));
    }
    void SetUserId(const std::string& userId) override;
    void StartSession() override;
    void FlushSession() override;
    void DoOnApplicationPause(bool paused) override {
        if (paused) FlushSession();
    }
    void DoOnApplicationQuit() override { FlushSession(); }

    void SendEvent(const std::string& eventName) override;
    void SendEvent(const std::string& eventName, const std::string& paramName,
                   const std::string& paramVal) override;
    void SendEvent(const std::string& eventName, const std::vector<Param>& moreParams) override;
    void SendProgressionEvent(int levelNumber, int stageNumber, ProgressPhase progressPhase,
                              ProgressState progressState, int score) override;
    void SendAdEvent(const std::string& eventName) override;
    void LogErrorEvent(const std::string& eventName, const std::string& description) override;
    void StartTimeEvent(const std::string& eventName, const std::vector<Param>& params);
    void StopTimedEvent(const std::string& eventName);

    void EnableEvents(bool enabled) override { m_enabled = enabled; }
    void SetSampling() override;
    void SetRovikMandatoryEvents(RovikProvider& provider, bool recordEvents);
    void SetPlayerRecordRovikAnalytics(bool recordAnalytics) override;

    // A text with every "/", "-" and " " made "_"; any other value as it is.
    static JsonValue Filter(const Param::Value& value);

    const std::vector<std::unique_ptr<Provider>>& providers() const { return m_providersList; }
    bool enabled() const { return m_enabled; }

private:
    template <class F>
    void ForEachProvider(F&& call);
    void Dispatch(const std::string& eventName, const JsonTable* parameters);
    void GameSettingsReceived();
    void UnsubscribeSettings();

    ProviderFactory m_makeProviders;
    std::vector<std::unique_ptr<Provider>> m_providersList;
    bool m_enabled = true;
    bool m_listeningToSettings = false;
    std::shared_ptr<int> m_alive = std::make_shared<int>(0);
};

}  // namespace ZBAnalytics::Analytics
