/*
 * Keeps resource balances in a map and writes each change through to the preferences store.
 * RegisterResource must come first for an id, since it loads the stored balance; later reads use
 * the map alone. Add, OverrideValue and Purchase find the entry, work out the new balance and pass
 * it to Store, which saves and announces it.
 */
#include "gameplay/economy/ResourcesManager.h"

#include "core/Debugger.h"
#include "gameplay/economy/PlayerPrefsExtension.h"
#include "gameplay/economy/SaturatingMath.h"

#include <fmt/format.h>

#include <utility>

namespace ZBGameplay {

using ZBCore::Debugger;

namespace {

// Loading and saving both build the key here, so they must keep agreeing or saved balances would
// not be found again. The id "gems" gives "Resource_gems".
std::string PrefsKey(std::string_view resourceId) {
    return std::string(ResourcesManager::PREFS_RESOURCE) + std::string(resourceId);
}

}  // namespace

const std::int64_t* ResourcesManager::Find(std::string_view resourceId,
                                           const char* operation) const {
    const auto found = m_resourcesValues.find(resourceId);
    if (found != m_resourcesValues.end()) return &found->second;
    Debugger::Error(
        fmt::format("ResourcesManager.{}: no resource \"{}\" is registered", operation, resourceId),
        SharedSystems::ECONOMY);
    return nullptr;
}

std::int64_t* ResourcesManager::Find(std::string_view resourceId, const char* operation) {
    // as_const picks the const overload; without it this method would call itself without end.
    // Casting const away is valid because this object is not const here.
    return const_cast<std::int64_t*>(std::as_const(*this).Find(resourceId, operation));
}

bool ResourcesManager::IsRegistered(std::string_view resourceId) const {
    // Looks up without logging, unlike Find, so callers can test an id that may be unknown.
    return m_resourcesValues.find(resourceId) != m_resourcesValues.end();
}

void ResourcesManager::RegisterResource(const std::string& resourceId) {
    if (IsRegistered(resourceId)) {
        Debugger::Error(fmt::format("ResourcesManager.RegisterResource: \"{}\" is already "
                                    "registered; nothing changes",
                                    resourceId),
                        SharedSystems::ECONOMY);
        return;
    }
    const std::int64_t value = PlayerPrefsExtension::GetLong(PrefsKey(resourceId), 0);
    // The entry goes in before the event, so a subscriber that calls GetResource already finds it.
    m_resourcesValues.emplace(resourceId, value);
    SendResourceValueChanged(resourceId, value);
}

std::int64_t ResourcesManager::GetResource(std::string_view resourceId) const {
    const std::int64_t* entry = Find(resourceId, "GetResource");
    return entry ? *entry : 0;
}

void ResourcesManager::Store(const std::string& resourceId, std::int64_t& entry,
                             std::int64_t value) {
    // Saved and set in memory before the event, so subscribers that read the balance back see the
    // new value.
    PlayerPrefsExtension::SetLong(PrefsKey(resourceId), value);
    entry = value;
    SendResourceValueChanged(resourceId, value);
}

void ResourcesManager::Add(const std::string& resourceId, std::int64_t value) {
    // The sum stops at the int64 limits: adding 10 to a balance 3 below the maximum gives the
    // maximum. A negative value lowers the balance.
    if (std::int64_t* entry = Find(resourceId, "Add"))
        Store(resourceId, *entry, SaturatingMath::Add(*entry, value));
}

void ResourcesManager::OverrideValue(const std::string& resourceId, std::int64_t newValue) {
    if (std::int64_t* entry = Find(resourceId, "OverrideValue"))
        Store(resourceId, *entry, newValue);
}

bool ResourcesManager::Purchase(const std::string& resourceId, std::int64_t cost) {
    std::int64_t* entry = Find(resourceId, "Purchase");
    if (!entry) return false;
    if (cost < 0) {
        // A negative price would add to the resource.
        Debugger::Warning(fmt::format("ResourcesManager.Purchase: a cost of {} for \"{}\" is "
                                      "refused; nothing is paid",
                                      cost, resourceId),
                          SharedSystems::ECONOMY);
        return false;
    }
    // Too small a balance is an ordinary refusal and is not logged. A balance of 50 covers a cost
    // of 50 and leaves 0. As the cost is at least 0 and no larger than the balance here, the
    // subtraction cannot overflow.
    if (*entry < cost) return false;
    Store(resourceId, *entry, *entry - cost);
    return true;
}

bool ResourcesManager::CanAfford(std::string_view resourceId, std::int64_t cost) const {
    const std::int64_t* entry = Find(resourceId, "CanAfford");
    // An unknown id is logged by Find and affords nothing, not even a cost of 0.
    return entry && *entry >= cost;
}

}  // namespace ZBGameplay
