/*
 * Keeps each upgrade's state in parallel arrays joined by one index: a name is looked up once
 * through Find, and the number it returns addresses level, definition and hint flag alike. Levels
 * are read from the saves at registration and from memory afterwards, while decay stays in the
 * saves and is read each time it is needed. Registration comes first, then Configure, which makes
 * the first offline-earnings check and opens the gate for the pause handler. From then on a pause
 * writes the time stamp and a resume measures against it.
 */
#include "gameplay/economy/UpgradeManager.h"

#include "core/Analytics/PlayerInteractionSchema.h"
#include "core/Analytics/ProgressionSchema.h"
#include "core/Debugger.h"
#include "core/Events/CoreEvents.h"
#include "core/Utils/CompositeFormat.h"
#include "core/Utils/TimeUtils.h"
#include "core/Zembra.h"
#include "gameplay/economy/OfflineEarningsPopUp.h"
#include "gameplay/economy/SaturatingMath.h"
#include "gameplay/economy/SimpleBank.h"
#include "core/Ziroduzi/AnalyticsAccess.h"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <limits>

namespace ZBGameplay {

using ZBAnalytics::Analytics::PlayerInteractionSchema;
using ZBAnalytics::Analytics::ProgressionSchema;
using ZBCore::Debugger;
using ZBCore::Events::CoreEvents;
using ZBCore::Events::SubscriberId;

namespace {

// The cast to unsigned char matters: std::tolower is undefined for negative values, which a plain
// char can hold for bytes above 127.
std::string Lower(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

// `format` with `argument` for {0}; a format that is not one shows as it is,
// with "{0}" replaced.
std::string FormatWith(const std::string& format, const ZBCore::Utils::FormatArg& argument,
                       const std::string& argumentText) {
    const ZBCore::Utils::FormatArg args[] = {argument};
    if (auto formatted = ZBCore::Utils::FormatComposite(format, args)) return *formatted;
    Debugger::Warning(
        fmt::format("UpgradeManager: \"{}\" is not a format for one argument", format),
        SharedSystems::UPGRADES_SERVER);
    std::string out = format;
    // The search resumes behind the inserted text, so an argument that itself contains "{0}" is
    // not replaced again and the loop ends.
    for (std::size_t at = out.find("{0}"); at != std::string::npos;
         at = out.find("{0}", at + argumentText.size()))
        out.replace(at, 3, argumentText);
    return out;
}

// Milliseconds to whole seconds (integer division, toward zero), as a float.
float WholeSeconds(std::int64_t milliseconds) {
    // 1999 gives 1.0 and 999 gives 0.0: the fraction is dropped before the conversion to float.
    return static_cast<float>(milliseconds / 1000);
}

}  // namespace

void UpgradeManager::Init() {
    // The handler captures this, so the subscription must not outlive the object.
    // OnBehaviourDestroy removes it with the same key, built from the object's address.
    CoreEvents::highPriorityOnApplicationPause.Subscribe(SubscriberId::Key(this),
                                                         [this](bool paused) { OnPause(paused); });
}

void UpgradeManager::OnBehaviourDestroy() {
    CoreEvents::highPriorityOnApplicationPause.Unsubscribe(SubscriberId::Key(this));
}

std::int64_t UpgradeManager::Now() const {
    // An empty time source falls back to the wall clock. Both must count in epoch seconds, because
    // the saved stamp is compared with this number.
    return m_now ? m_now() : ZBCore::Utils::TimeUtils::GetEpochTimeSeconds();
}

int UpgradeManager::Find(std::string_view upgradeName, const char* operation) const {
    // The map's std::less<> comparator allows the lookup by string_view without building a
    // std::string.
    const auto found = m_upgradeIndex.find(upgradeName);
    if (found != m_upgradeIndex.end()) return found->second;
    Debugger::Error(
        fmt::format("UpgradeManager.{}: no upgrade \"{}\" is registered", operation, upgradeName),
        SharedSystems::UPGRADES_SERVER);
    return -1;
}

bool UpgradeManager::IsRegistered(std::string_view upgradeName) const {
    // Searches the map directly instead of using Find, because an unknown name is a normal answer
    // here and must not be logged as an error.
    return m_upgradeIndex.find(upgradeName) != m_upgradeIndex.end();
}

// ---- registry

void UpgradeManager::Register(const std::string& name, UpgradeData upgradeData,
                              std::int32_t defaultLevel) {
    if (IsRegistered(name)) {
        Debugger::Error(fmt::format("UpgradeManager.Register: \"{}\" is already registered; the "
                                    "first definition stays",
                                    name),
                        SharedSystems::UPGRADES_SERVER);
        return;
    }
    // The index is the position the next push_back will fill. The three vectors must therefore
    // grow together, exactly once per registration. Entries are not removed or reordered, so an
    // index stays valid.
    const int index = m_nUpgrades;
    m_upgradeIndex.emplace(name, index);
    // A saved level wins over the default: with 4 saved and a default of 0 the upgrade starts at
    // 4. The default itself is not written to the saves here.
    m_upgradeLevel.push_back(Zembra::GetInt(KEY_UPGRADE_LEVEL, defaultLevel, name));
    m_upgradeData.push_back(std::move(upgradeData));
    m_hintsActive.push_back(false);
    ++m_nUpgrades;
}

void UpgradeManager::Register(const std::string& name, const UpgradeSettings& upgradeData,
                              std::int32_t defaultLevel) {
    Register(name, UpgradeData::FromSettings(upgradeData), defaultLevel);
}

void UpgradeManager::UpdateUpgrade(const std::string& upgradeName,
                                   const UpgradeSettings& upgradeData) {
    const int index = Find(upgradeName, "UpdateUpgrade");
    if (index < 0) return;
    // Replaces only the definition. Level, hint flag and saved decay stay, and so do the away
    // limits if this is the offline-earnings upgrade.
    m_upgradeData[static_cast<std::size_t>(index)] = UpgradeData::FromSettings(upgradeData);
}

void UpgradeManager::Configure(bool useLocalisedStrings) {
    m_useLocalisedStrings = useLocalisedStrings;
    // Set before the event is raised, so listeners of Configured find the manager initialised. The
    // offline check also comes first and uses the time stamp left by an earlier session.
    m_initialised = true;
    if (m_hasOfflineEarnings) CheckOfflineEarnings();
    SendConfigured();
}

// ---- questions

std::int32_t UpgradeManager::GetLevel(std::string_view upgradeName) const {
    const int index = Find(upgradeName, "GetLevel");
    return index < 0 ? 0 : m_upgradeLevel[static_cast<std::size_t>(index)];
}

std::int64_t UpgradeManager::GetCost(std::string_view upgradeName, std::int32_t level) const {
    const int index = Find(upgradeName, "GetCost");
    if (index < 0) return 0;
    const auto i = static_cast<std::size_t>(index);
    // Level 0 is a real level, so only negative numbers stand for the current one.
    return m_upgradeData[i].GetCost(level < 0 ? m_upgradeLevel[i] : level);
}

float UpgradeManager::GetValue(std::string_view upgradeName, std::int32_t level) const {
    const int index = Find(upgradeName, "GetValue");
    if (index < 0) return 0.0f;
    const auto i = static_cast<std::size_t>(index);
    const UpgradeData& data = m_upgradeData[i];
    float value = data.GetValue(level < 0 ? m_upgradeLevel[i] : level, true);
    // Decay is subtracted from the capped value and the result is held between the decay limits.
    // With value 10, saved decay 3 and limits 5 to 8 the answer is 7; with decay 6 it is 5, and
    // with no decay yet it is 8.
    if (data.CanDecay()) {
        const float decayed = value - Zembra::GetFloat(KEY_DECAY, 0.0f, upgradeName);
        // std::clamp is undefined when the upper limit is below the lower one. The std::max raises
        // the upper limit to the minimum in that case, and the answer is then the minimum.
        value = std::clamp(decayed, data.GetDecayMin(),
                           std::max(data.GetDecayMin(), data.GetDecayMax()));
    }
    return value;
}

std::string UpgradeManager::GetCostFormatted(std::string_view upgradeName, std::int32_t level,
                                             std::string_view format) const {
    // Looked up here as well as inside GetCost, so that an unknown name is logged under this
    // operation and returns before any formatting.
    const int index = Find(upgradeName, "GetCostFormatted");
    if (index < 0) return {};
    const UpgradeData& data = m_upgradeData[static_cast<std::size_t>(index)];
    const std::int64_t cost = GetCost(upgradeName, level);
    // The number is formatted first and then placed into the cost text as a finished string. If
    // `format` cannot be applied, the plain digits are used, so a cost is still shown.
    std::string text = ZBCore::Utils::FormatValue(cost, format).value_or(std::to_string(cost));
    // The definition's cost format has two readings: with localised strings on it is handed to the
    // localisation lookup, otherwise it is itself the format with {0} for the cost.
    if (m_useLocalisedStrings) return Zembra::GetLocalisedText(data.GetCostFormat(), {text});
    return FormatWith(data.GetCostFormat(), text, text);
}

std::string UpgradeManager::GetValueFormatted(std::string_view upgradeName,
                                              std::int32_t level) const {
    const int index = Find(upgradeName, "GetValueFormatted");
    if (index < 0) return {};
    const auto i = static_cast<std::size_t>(index);
    const UpgradeData& data = m_upgradeData[i];
    const float value = data.GetValue(level < 0 ? m_upgradeLevel[i] : level, false);
    // The value goes in as a number, not as text, so the format string can decide on its digits.
    // The ready-made text below serves only the fallback in FormatWith.
    if (m_useLocalisedStrings) return Zembra::GetLocalisedText(data.GetBenefitFormat(), {value});
    return FormatWith(data.GetBenefitFormat(), value,
                      ZBCore::Utils::FormatValue(value, {}).value_or(std::string()));
}

std::string UpgradeManager::GetName(std::string_view upgradeName) const {
    const int index = Find(upgradeName, "GetName");
    if (index < 0) return {};
    const std::string& name = m_upgradeData[static_cast<std::size_t>(index)].GetName();
    return m_useLocalisedStrings ? Zembra::GetLocalisedText(name) : name;
}

// Writes one getter per use: look up, log under the getter's own name, return the default for an
// unknown name, else ask the definition. Operation and Getter are separate because some public
// names differ from those in UpgradeData. #Operation turns the public name into the text for the
// log.
#define ZB_UPGRADE_FIELD(Type, Operation, Getter, Default)               \
    Type UpgradeManager::Operation(std::string_view upgradeName) const { \
        const int index = Find(upgradeName, #Operation);                 \
        if (index < 0) return Default;                                   \
        return m_upgradeData[static_cast<std::size_t>(index)].Getter();  \
    }
// Unknown names give -1 here, which keeps them apart from an upgrade whose order is 0.
ZB_UPGRADE_FIELD(std::int32_t, GetOrder, GetOrder, -1)
ZB_UPGRADE_FIELD(std::string, GetCostAdLocation, GetRewardAdLocation, std::string())
ZB_UPGRADE_FIELD(std::int32_t, GetGamesPlayedThisBootForVideoReward,
                 GetGamesPlayedThisBootForVideoReward, 0)
ZB_UPGRADE_FIELD(std::int32_t, GetCantAffordVideoRewardTarget,
                 GetNumberOfUpgradesUnaffordableBeforeFreeOffer, 0)
ZB_UPGRADE_FIELD(bool, GetAdPersists, GetAdPersists, false)
ZB_UPGRADE_FIELD(std::int32_t, GetAttemptsWhilstAvailableBeforeUpgradeHint,
                 GetAttemptsWhilstAvailableBeforeUpgradeHint, 0)
ZB_UPGRADE_FIELD(std::int32_t, GetFreeUpgradeAfterUpgradingChance,
                 GetFreeUpgradeAfterUpgradingChance, 0)
ZB_UPGRADE_FIELD(bool, GetForceUpdateOnHint, GetForceUpgradeOnHint, false)
ZB_UPGRADE_FIELD(bool, GetFreeUpgradeAfterUpgrading, GetFreeUpgradeAfterUpgrading, false)
#undef ZB_UPGRADE_FIELD

bool UpgradeManager::IsAtLevelCap(std::string_view upgradeName) const {
    const int index = Find(upgradeName, "IsAtLevelCap");
    if (index < 0) return false;
    const auto i = static_cast<std::size_t>(index);
    const UpgradeLevelCap& cap = m_upgradeData[i].GetLevelCap();
    // With a visible cap of 5, levels 5 and above answer true, so a saved level beyond a lowered
    // cap counts as capped too. An internal cap answers false, and Upgrade then goes on raising
    // the level.
    return cap.isCapped && m_upgradeLevel[i] >= cap.maxLevel && !cap.cappedInternal;
}

void UpgradeManager::SetUpgradeHintActive(std::string_view upgradeName, bool active) {
    const int index = Find(upgradeName, "SetUpgradeHintActive");
    if (index >= 0) m_hintsActive[static_cast<std::size_t>(index)] = active;
}

bool UpgradeManager::AreAllHintsActive() const {
    return std::all_of(m_hintsActive.begin(), m_hintsActive.end(), [](bool on) { return on; });
}

// ---- changes

void UpgradeManager::Upgrade(const std::string& upgradeName, bool videoReward) {
    // Looked up before the cap test, because IsAtLevelCap answers false for an unknown name and
    // would let it through.
    const int index = Find(upgradeName, "Upgrade");
    if (index < 0) return;
    if (IsAtLevelCap(upgradeName)) {
        // Nothing past the cap the player sees, however the step was paid for.
        Debugger::Warning(
            fmt::format("UpgradeManager.Upgrade: \"{}\" is at its level cap; it stays",
                        upgradeName),
            SharedSystems::UPGRADES_SERVER);
        return;
    }
    const auto i = static_cast<std::size_t>(index);
    // Taken before the level rises, so it is the price of this step: going from level 3 to 4
    // reports the cost at level 3. It is used only for the report; this method takes no payment.
    const std::int64_t cost = m_upgradeData[i].GetCost(m_upgradeLevel[i]);
    m_upgradeLevel[i] = SaturatingMath::Add(m_upgradeLevel[i], 1);
    const std::int32_t level = m_upgradeLevel[i];
    Zembra::SetInt(KEY_UPGRADE_LEVEL, level, upgradeName);
    // Raised after the new level is in memory and handed to the saves, so a listener that asks
    // GetLevel gets the new one. m_lastUpgrade is set only at the end of the method.
    SendUpgradeUpgraded(upgradeName);

    // Without analytics only the reports are left out; the upgrade itself is already done and is
    // still remembered as the last one.
    if (auto* analytics = ZBCore::Ziroduzi::Analytics()) {
        const std::string lower = Lower(upgradeName);
        auto progression = std::make_shared<ProgressionSchema>(lower);
        progression->SetDescription(videoReward ? "reward" : "free");
        progression->SetValue(level);
        analytics->AddEvent(progression);
        if (videoReward) {
            analytics->AddEvent(std::make_shared<PlayerInteractionSchema>(
                lower, PlayerInteractionSchema::InteractionAction::ACCEPT, 0));
        }
        std::string id = lower;
        // "Speed.Boost" is reported as "speed.boost" in the schemas and as "speed_boost" in
        // upgrade_id.
        std::replace(id.begin(), id.end(), '.', '_');
        using Param = ZBCore::Ziroduzi::AnalyticsAccess::Param;
        analytics->SendEvent(UPGRADE_PRESSED_EVENT,
                             {Param("upgrade_id", id), Param("upgrade_cost", cost),
                              Param("upgrade_level", level), Param("reward_used", videoReward)});
    }
    m_lastUpgrade = upgradeName;
}

void UpgradeManager::TryDecay(std::string_view upgradeName) {
    const int index = Find(upgradeName, "TryDecay");
    if (index < 0) return;
    const auto i = static_cast<std::size_t>(index);
    const UpgradeData& data = m_upgradeData[i];
    if (!data.CanDecay()) return;
    const float value = data.GetValue(m_upgradeLevel[i], true);
    const float decayed = Zembra::GetFloat(KEY_DECAY, 0.0f, upgradeName);
    // The test looks at the value before the step, so the last step may pass the minimum. With
    // value 10, minimum 5 and step 3 the saved decay goes 0, 3, 6 and then stops, since 10 - 6 is
    // no longer above 5. GetValue's clamp hides the overshoot.
    if (value - decayed > data.GetDecayMin()) {
        Zembra::SetFloat(KEY_DECAY, decayed + data.GetDecayValue(), upgradeName);
        Zembra::Save();
    }
}

void UpgradeManager::LastUpgradePurchasedForVideo(std::string_view type) {
    // Clears the memory only when it names this upgrade; a different last upgrade is kept.
    if (m_lastUpgrade == type) m_lastUpgrade.clear();
}

// ---- offline earnings

void UpgradeManager::RegisterOfflineEarnings(
    const std::string& name, const UpgradeSettings& upgradeData,
    std::shared_ptr<const VideoRewardButtonSettings> videoRewardButtonSettings,
    std::int32_t defaultLevel) {
    // Checked here although Register checks too: by the time Register refused the name, the key,
    // limits and button settings would already have been overwritten.
    if (IsRegistered(name)) {
        Debugger::Error(fmt::format("UpgradeManager.RegisterOfflineEarnings: \"{}\" is already "
                                    "registered; nothing changes",
                                    name),
                        SharedSystems::UPGRADES_SERVER);
        return;
    }
    m_offlineEarningsButtonSettings = std::move(videoRewardButtonSettings);
    // An entry of 90500 ms becomes 90 seconds, the unit in which away time is compared.
    m_minTimeAway = WholeSeconds(upgradeData.minTimeAway);
    m_maxTimeAway = WholeSeconds(upgradeData.maxTimeAway);
    m_hasOfflineEarnings = true;
    m_offlineEarningsKey = name;
    Register(name, upgradeData, defaultLevel);
}

void UpgradeManager::RegisterOfflineEarnings(const std::string& name, UpgradeData upgradeData,
                                             std::int32_t defaultLevel) {
    if (IsRegistered(name)) {
        Debugger::Error(fmt::format("UpgradeManager.RegisterOfflineEarnings: \"{}\" is already "
                                    "registered; nothing changes",
                                    name),
                        SharedSystems::UPGRADES_SERVER);
        return;
    }
    // There is one offline-earnings key. Registering a second, different name moves the role to
    // it, and the earlier upgrade remains as an ordinary one.
    m_offlineEarningsKey = name;
    m_hasOfflineEarnings = true;
    m_minTimeAway = MIN_TIME_AWAY;
    m_maxTimeAway = MAX_TIME_AWAY;
    Register(name, std::move(upgradeData), defaultLevel);
}

void UpgradeManager::ResetOfflineTime() {
    Zembra::SetLong(KEY_WHILE_AWAY_TIME_STAMP, Now());
}

std::int64_t UpgradeManager::GetOfflineTimeStamp(std::int64_t now) const {
    constexpr std::int64_t NOT_TEXT = std::numeric_limits<std::int64_t>::min();
    // The smallest 64-bit number serves as the default, so that 0 and other ordinary numbers still
    // count as saved stamps.
    const std::int64_t stamp = Zembra::GetLong(KEY_WHILE_AWAY_TIME_STAMP, NOT_TEXT);
    if (stamp != NOT_TEXT) return stamp;
    // Older saves kept the stamp as a 32-bit number.
    constexpr std::int32_t MISSING = std::numeric_limits<std::int32_t>::min();
    const std::int32_t older = Zembra::GetInt(KEY_WHILE_AWAY_TIME_STAMP, MISSING);
    // With nothing saved the caller's own `now` comes back, which makes the away time exactly 0
    // rather than the whole span since 1970.
    return older == MISSING ? now : older;
}

void UpgradeManager::CheckOfflineEarnings() {
    // The clock is read once, so the fallback stamp and the subtraction use the same moment.
    const std::int64_t now = Now();
    const std::int64_t away = SaturatingMath::Subtract(now, GetOfflineTimeStamp(now));
    const float awayTime = static_cast<float>(away);
    // With limits 60 and 7200, 60 seconds away gives nothing, 61 pays for 61 and 10000 pays for
    // 7200. A clock that was set back gives a negative time, which also ends here with these
    // limits.
    if (awayTime <= m_minTimeAway) return;
    // The float serves only for the comparisons. Below the maximum the exact integer is passed on,
    // free of float rounding.
    const std::int64_t seconds =
        awayTime > m_maxTimeAway ? SaturatingMath::TruncateToInt64(m_maxTimeAway) : away;
    if (OfflineEarningsPopUp::IsShowing()) return;
    auto* popUp =
        ZBCore::UI::PopUpBase::ShowPopup<OfflineEarningsPopUp>(OfflineEarningsPopUp::PREFAB_NAME);
    if (!popUp) {
        Debugger::Error("UpgradeManager: the offline earnings pop-up could not be shown",
                        SharedSystems::UPGRADES_SERVER);
        return;
    }
    // The rate is the value at the current level, with internal cap and decay applied. As the
    // stamp stays untouched, the same span counts again at the next check until ResetOfflineTime
    // or a pause moves it.
    popUp->Configure(seconds, GetValue(m_offlineEarningsKey), m_offlineEarningsButtonSettings);
}

void UpgradeManager::OnPause(bool paused) {
    // Before Configure a pause must not write the stamp: it would replace the one from the last
    // session before Configure has measured against it.
    if (!m_hasOfflineEarnings || !m_initialised) return;
    if (paused) {
        ResetOfflineTime();
    } else {
        CheckOfflineEarnings();
    }
}

}  // namespace ZBGameplay
