/*
 * Fans analytics calls out to a list of providers. Initialize builds that list and must run first,
 * because with an empty list the calls reach nobody; it then sets the user id, starts the session
 * and applies the sampling lists from the settings. Event parameters pass through Filter into a
 * JSON table and on through Dispatch, while ForEachProvider shields the providers from one
 * another's failures. The first settings update after Initialize applies sampling once more, since
 * the settings may not have been there earlier.
 */
#include "services/analytics/AnalyticsHandler.h"

#include "core/Ziroduzi/GameSettingsAccess.h"
#include "platform/device/Log.h"
#include "platform/device/Prefs.h"
#include "services/analytics/FacebookProvider.h"
#include "services/analytics/GAProvider.h"
#include "services/analytics/RovikProvider.h"
#include "settings/GameSettings.h"
#include "settings/GameSettingsEvents.h"

#include <algorithm>
#include <exception>
#include <stdexcept>
#include <typeinfo>

namespace ZBAnalytics::Analytics {

using ZBCore::Events::SubscriberId;
using ZBGameSettings::GameSettingsEvents;

namespace {

std::shared_ptr<ZBGameSettings::GameSettings> Settings() {
    ZBCore::Ziroduzi::GameSettingsAccess* access = ZBCore::Ziroduzi::GameSettings();
    return access ? access->GetGameSettings() : nullptr;
}

std::vector<std::string> Texts(const auto& list) {
    std::vector<std::string> texts;
    if (list)
        for (const auto& text : *list)
            texts.push_back(text);
    return texts;
}

}  // namespace

AnalyticsHandler::AnalyticsHandler(ProviderFactory makeProviders)
    : m_makeProviders(std::move(makeProviders)) {}

AnalyticsHandler::~AnalyticsHandler() {
    UnsubscribeSettings();
}

// Catches exceptions derived from std::exception one provider at a time; anything else thrown
// still leaves the loop.
template <class F>
void AnalyticsHandler::ForEachProvider(F&& call) {
    for (const std::unique_ptr<Provider>& provider : m_providersList) {
        try {
            call(*provider);
        } catch (const std::exception&) {
            // One provider's failure never keeps the event from the next.
        }
    }
}

// May be called again: the old providers are flushed before they are dropped, and the new ones get
// the user id before their session starts. A missing id is passed as an empty string.
void AnalyticsHandler::Initialize(std::optional<std::string> userId) {
    ForEachProvider([](Provider& p) { p.FlushSession(); });
    m_providersList.clear();
    if (m_makeProviders) {
        m_providersList = m_makeProviders();
    } else {
        m_providersList.push_back(std::make_unique<RovikProvider>());
        m_providersList.push_back(std::make_unique<GAProvider>());
        m_providersList.push_back(std::make_unique<FacebookProvider>());
    }
    SetUserId(userId.value_or(std::string()));
    StartSession();
    SetSampling();
    if (!m_listeningToSettings) {
        m_listeningToSettings = true;
        GameSettingsEvents::GameSettingsUpdated.Subscribe(
            SubscriberId::Key(this), [this, alive = std::weak_ptr<int>(m_alive)] {
                if (!alive.expired()) GameSettingsReceived();
            });
    }
    // A preference that was never stored reads as 1, so recording starts on.
    const bool record = Platform::Prefs::GetInt(PREF_RECORDANALYTICS, 1) != 0;
    for (const std::unique_ptr<Provider>& provider : m_providersList)
        if (auto* rovik = dynamic_cast<RovikProvider*>(provider.get())) {
            SetRovikMandatoryEvents(*rovik, record);
            break;
        }
}

// Listens for one update only. Unsubscribing clears m_listeningToSettings, so a later Initialize
// can subscribe again.
void AnalyticsHandler::GameSettingsReceived() {
    SetSampling();
    UnsubscribeSettings();
}

void AnalyticsHandler::UnsubscribeSettings() {
    if (!m_listeningToSettings) return;
    m_listeningToSettings = false;
    GameSettingsEvents::GameSettingsUpdated.Unsubscribe(SubscriberId::Key(this));
}

void AnalyticsHandler::SetUserId(const std::string& userId) {
    ForEachProvider([&](Provider& p) { p.SetUserId(userId); });
}

void AnalyticsHandler::StartSession() {
    ForEachProvider([](Provider& p) { p.StartSession(); });
}

void AnalyticsHandler::FlushSession() {
    ForEachProvider([](Provider& p) { p.FlushSession(); });
}

// Only text is altered: "level-1/boss fight" becomes "level_1_boss_fight". Other kinds go into
// JsonValue as they are, and an unset value becomes a default JsonValue. Parameter names do not
// pass through here.
JsonValue AnalyticsHandler::Filter(const Param::Value& value) {
    if (const std::string* text = std::get_if<std::string>(&value)) {
        std::string cleaned = *text;
        for (char& c : cleaned)
            if (c == '/' || c == '-' || c == ' ') c = '_';
        return JsonValue(cleaned);
    }
    return std::visit(
        [](const auto& v) -> JsonValue {
            using V = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<V, std::monostate>)
                return JsonValue();
            else
                return JsonValue(v);
        },
        value);
}

void AnalyticsHandler::SendEvent(const std::string& eventName) {
    Dispatch(eventName, nullptr);
}

void AnalyticsHandler::SendEvent(const std::string& eventName, const std::string& paramName,
                                 const std::string& paramVal) {
    JsonTable table;
    table.Set(paramName, Filter(Param::Value(paramVal)));
    Dispatch(eventName, &table);
}

void AnalyticsHandler::SendEvent(const std::string& eventName,
                                 const std::vector<Param>& moreParams) {
    JsonTable table;
    for (const Param& param : moreParams) {
        // A repeated name drops the whole event, so no provider sees a partly filled table.
        if (table.Contains(param.name)) {
            Platform::Log::Error("Analytics",
                                 "Analytic event {} with Param array contained errors. An item "
                                 "with the same key has already been added. Key: {}",
                                 eventName, param.name);
            return;
        }
        table.Set(param.name, Filter(param.value));
    }
    Dispatch(eventName, &table);
}

// A null table means the event was sent without parameters; SendEvent with an empty list passes an
// empty table instead.
void AnalyticsHandler::Dispatch(const std::string& eventName, const JsonTable* parameters) {
    if (!m_enabled) return;
    ForEachProvider([&](Provider& p) { p.LogEvent(eventName, parameters); });
}

void AnalyticsHandler::SendProgressionEvent(int levelNumber, int stageNumber,
                                            ProgressPhase progressPhase,
                                            ProgressState progressState, int score) {
    if (!m_enabled) return;
    ForEachProvider([&](Provider& p) {
        p.SendProgressionEvent(levelNumber, stageNumber, progressPhase, progressState, score);
    });
}

void AnalyticsHandler::SendAdEvent(const std::string& eventName) {
    if (!m_enabled) return;
    ForEachProvider([&](Provider& p) { p.LogAdEvent(eventName); });
}

// Runs whatever m_enabled says, unlike SendEvent and SendAdEvent.
void AnalyticsHandler::LogErrorEvent(const std::string& eventName, const std::string& description) {
    ForEachProvider([&](Provider& p) { p.LogErrorEvent(eventName, description); });
}

// Unlike SendEvent, this does not look for repeated names. The table lives only for this call, so
// a provider that needs the values when the event stops has to copy them.
void AnalyticsHandler::StartTimeEvent(const std::string& eventName,
                                      const std::vector<Param>& params) {
    JsonTable table;
    for (const Param& param : params)
        table.Set(param.name, Filter(param.value));
    ForEachProvider([&](Provider& p) { p.StartTimedEvent(eventName, &table); });
}

void AnalyticsHandler::StopTimedEvent(const std::string& eventName) {
    ForEachProvider([&](Provider& p) { p.StopTimedEvent(eventName); });
}

// Lists are cleared before the settings are looked at, so missing settings or a removed entry
// leave no old list behind. An entry applies to each provider whose GetName equals one of its
// provider names exactly, and is skipped when either of its lists is empty.
void AnalyticsHandler::SetSampling() {
    for (const std::unique_ptr<Provider>& provider : m_providersList)
        provider->ClearLists();
    const auto settings = Settings();
    if (!settings || !settings->analitycsSamplingSettings ||
        !settings->analitycsSamplingSettings->samplingLists)
        return;
    for (const auto& entry : *settings->analitycsSamplingSettings->samplingLists) {
        if (!entry) continue;
        const std::vector<std::string> events = Texts(entry->events);
        const std::vector<std::string> providers = Texts(entry->providers);
        if (events.empty() || providers.empty()) continue;
        for (const std::unique_ptr<Provider>& provider : m_providersList) {
            if (std::find(providers.begin(), providers.end(), provider->GetName()) ==
                providers.end())
                continue;
            if (entry->isWhiteList)
                provider->SetWhiteList(events);
            else
                provider->SetBlackList(events);
        }
    }
}

// Stores the choice, which Initialize reads back at the next start. The mandatory list is passed
// on only when recording is turned off, and only if the settings are present.
void AnalyticsHandler::SetRovikMandatoryEvents(RovikProvider& provider, bool recordEvents) {
    provider.SetLogEvents(recordEvents);
    Platform::Prefs::SetInt(PREF_RECORDANALYTICS, recordEvents ? 1 : 0);
    if (recordEvents) return;
    const auto settings = Settings();
    if (settings && settings->analitycsSamplingSettings)
        provider.SetMandatoryList(Texts(settings->analitycsSamplingSettings->rovikMandatoryEvents));
}

// typeid matches RovikProvider exactly, which is what permits the static_cast; a derived class is
// passed over here, though the dynamic_cast in Initialize would accept it.
void AnalyticsHandler::SetPlayerRecordRovikAnalytics(bool recordAnalytics) {
    for (const std::unique_ptr<Provider>& provider : m_providersList)
        if (provider && typeid(*provider) == typeid(RovikProvider))
            SetRovikMandatoryEvents(static_cast<RovikProvider&>(*provider), recordAnalytics);
}

}  // namespace ZBAnalytics::Analytics
