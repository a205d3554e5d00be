#pragma once

#include "core/Events/HubEvent.h"
#include "core/Utils/MonoSingleton.h"
#include "gameplay/economy/UpgradeData.h"
#include "settings/GameSettings.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace ZBGameplay {

// The registry of named, levelled upgrades bought with soft currency (or for
// a video): each has a saved level ("upgrade_manager_upgrade" + name) and a
// definition (UpgradeData) that answers cost, value, cap and decay. One
// registered upgrade may be the offline-earnings upgrade, whose value is the
// soft currency earned per minute while the application is away: the
// manager keeps the moment away time counts from ("while_away_time_stamp")
// and, when the player comes back after long enough, shows the offline
// earnings pop-up.
//
// The host registers its upgrades, then calls Configure. A name that was never
// registered is a host error: logged, nothing changes and getters answer 0,
// false or "". So is a second registration of a name.
//
// Life cycle: a scene singleton (MonoSingleton); Init subscribes to the core's
// high-priority pause event, so the time stamp is written before the saves
// of a pause. With offline earnings registered and Configure run, a pause
// writes the stamp and a resume checks for earnings. Main thread only.
class UpgradeManager final : public ZBCore::Utils::MonoSingleton<UpgradeManager> {
public:
    static constexpr const char* TYPE_NAME = "ZBGameplay.UpgradeManager";
    static void RegisterType();

    using UpgradeSettings = ZBGameSettings::GameSettings::UpgradeSettings;
    using VideoRewardButtonSettings = ZBGameSettings::GameSettings::VideoRewardButtonSettings;

    static constexpr const char* KEY_UPGRADE_LEVEL = "upgrade_manager_upgrade";
    static constexpr const char* KEY_DECAY = "upgrade_decay";
    static constexpr const char* KEY_WHILE_AWAY_TIME_STAMP = "while_away_time_stamp";
    static constexpr const char* UPGRADE_PRESSED_EVENT = "upgrade_pressed";
    static constexpr const char* DEFAULT_COST_FORMAT = "#,##0";
    static constexpr float MIN_TIME_AWAY = 60.0f;
    static constexpr float MAX_TIME_AWAY = 7200.0f;
    static constexpr std::int32_t MAX_CHANCE_FREE_UPGRADE = 100;

    // After every upgrade, with its name.
    static inline ZBCore::Events::HubEvent<std::string> UpgradeUpgraded;
    static void SendUpgradeUpgraded(const std::string& name) { UpgradeUpgraded.Raise(name); }
    // Raised by Configure.
    static inline ZBCore::Events::HubEvent<> Configured;
    static void SendConfigured() { Configured.Raise(); }

    // Level: the saved one, else `defaultLevel`.
    void Register(const std::string& name, UpgradeData upgradeData, std::int32_t defaultLevel = 0);
    void Register(const std::string& name, const UpgradeSettings& upgradeData,
                  std::int32_t defaultLevel = 0);
    // A new definition from the entry; the level stays.
    void UpdateUpgrade(const std::string& upgradeName, const UpgradeSettings& upgradeData);
    // Stores the flag, then (with offline earnings registered) checks for
    // them, then raises Configured.
    void Configure(bool useLocalisedStrings = false);
    bool Localised() const { return m_useLocalisedStrings; }
    bool IsRegistered(std::string_view upgradeName) const;

    std::int32_t GetLevel(std::string_view upgradeName) const;
    // A negative level means the current one.
    std::int64_t GetCost(std::string_view upgradeName, std::int32_t level = -1) const;
    // With the internal cap and the accumulated decay.
    float GetValue(std::string_view upgradeName, std::int32_t level = -1) const;
    std::string GetCostFormatted(std::string_view upgradeName, std::int32_t level = -1,
                                 std::string_view format = DEFAULT_COST_FORMAT) const;
    // The plain curve's value: neither the internal cap nor decay apply.
    std::string GetValueFormatted(std::string_view upgradeName, std::int32_t level = -1) const;
    std::string GetName(std::string_view upgradeName) const;
    std::int32_t GetOrder(std::string_view upgradeName) const;
    std::string GetCostAdLocation(std::string_view upgradeName) const;
    std::int32_t GetGamesPlayedThisBootForVideoReward(std::string_view upgradeName) const;
    std::int32_t GetCantAffordVideoRewardTarget(std::string_view upgradeName) const;
    bool GetAdPersists(std::string_view upgradeName) const;
    std::int32_t GetAttemptsWhilstAvailableBeforeUpgradeHint(std::string_view upgradeName) const;
    std::int32_t GetFreeUpgradeAfterUpgradingChance(std::string_view upgradeName) const;
    bool GetForceUpdateOnHint(std::string_view upgradeName) const;
    bool GetFreeUpgradeAfterUpgrading(std::string_view upgradeName) const;
    // The cap as the player sees it: capped, reached and not internal only.
    bool IsAtLevelCap(std::string_view upgradeName) const;

    void SetUpgradeHintActive(std::string_view upgradeName, bool active);
    // True when every hint is on (also with nothing registered).
    bool AreAllHintsActive() const;

    // One level up, saved, announced and reported. Refused (logged) at the
    // visible cap.
    void Upgrade(const std::string& upgradeName, bool videoReward = false);
    // With decay on: one decay step more, flushed at once, while the value
    // stays above the minimum.
    void TryDecay(std::string_view upgradeName);
    const std::string& GetLastUpgradeType() const { return m_lastUpgrade; }
    void LastUpgradePurchasedForVideo(std::string_view type);

    // ---- offline earnings

    // Away time from the entry's minTimeAway and maxTimeAway (milliseconds,
    // whole seconds by integer division), then the upgrade is registered.
    void RegisterOfflineEarnings(
        const std::string& name, const UpgradeSettings& upgradeData,
        std::shared_ptr<const VideoRewardButtonSettings> videoRewardButtonSettings = nullptr,
        std::int32_t defaultLevel = 0);
    // Away time MIN_TIME_AWAY to MAX_TIME_AWAY; the button settings stay.
    void RegisterOfflineEarnings(const std::string& name, UpgradeData upgradeData,
                                 std::int32_t defaultLevel = 0);
    void EnableOfflineEarnings(bool enabled) { m_hasOfflineEarnings = enabled; }
    // Away time counts from now.
    void ResetOfflineTime();
    // The moment away time counts from, in epoch seconds; `now` when none is saved.
    std::int64_t GetOfflineTimeStamp(std::int64_t now) const;
    // Shows the offline earnings pop-up when the player was away long enough
    // and none is open. Never writes the stamp.
    void CheckOfflineEarnings();

    // Where "now" comes from, in epoch seconds (tests); empty: the wall clock.
    void SetTimeSource(std::function<std::int64_t()> epochSeconds) {
        m_now = std::move(epochSeconds);
    }
    std::int64_t Now() const;

    const std::string& offlineEarningsKey() const { return m_offlineEarningsKey; }
    bool hasOfflineEarnings() const { return m_hasOfflineEarnings; }
    bool initialised() const { return m_initialised; }
    float minTimeAway() const { return m_minTimeAway; }
    float maxTimeAway() const { return m_maxTimeAway; }

protected:
    void Init() override;
    void OnBehaviourDestroy() override;

private:
    // The index, or -1 after logging that `operation` met an unknown name.
    int Find(std::string_view upgradeName, const char* operation) const;
    void OnPause(bool paused);

    std::map<std::string, int, std::less<>> m_upgradeIndex;
    std::vector<std::int32_t> m_upgradeLevel;
    std::vector<UpgradeData> m_upgradeData;
    bool m_useLocalisedStrings = false;
    std::int32_t m_nUpgrades = 0;
    std::vector<bool> m_hintsActive;
    std::string m_offlineEarningsKey;
    bool m_initialised = false;
    float m_minTimeAway = MIN_TIME_AWAY;
    float m_maxTimeAway = MAX_TIME_AWAY;
    bool m_hasOfflineEarnings = false;
    std::shared_ptr<const VideoRewardButtonSettings> m_offlineEarningsButtonSettings;
    std::string m_lastUpgrade;
    std::function<std::int64_t()> m_now;
};

}  // namespace ZBGameplay
