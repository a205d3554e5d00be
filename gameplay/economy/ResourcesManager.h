#pragma once

#include "core/Events/HubEvent.h"
#include "core/Utils/MonoSingleton.h"

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

namespace ZBGameplay {

// Named 64-bit resources (gems, fuel, tickets: whatever the host registers),
// each kept straight in the preferences store under "Resource_" + its id as
// decimal text. Values stop at the int64 limits; purchases take only what a
// value covers and refuse a negative cost. An id that was never registered,
// or registered twice, is a host error: logged, nothing is stored and the
// getters answer 0.
//
// Life cycle: a scene singleton (MonoSingleton); Init does nothing. Main thread only.
class ResourcesManager final : public ZBCore::Utils::MonoSingleton<ResourcesManager> {
public:
    static constexpr const char* TYPE_NAME = "ZBGameplay.ResourcesManager";
    static void RegisterType();

    static constexpr const char* PREFS_RESOURCE = "Resource_";

    // A resource's new value, after every change (and at registration).
    static inline ZBCore::Events::HubEvent<std::string, std::int64_t> ResourceValueChanged;
    static void SendResourceValueChanged(const std::string& resourceId, std::int64_t value) {
        ResourceValueChanged.Raise(resourceId, value);
    }

    // Reads the stored value (0 when none or unreadable) and announces it.
    void RegisterResource(const std::string& resourceId);
    bool IsRegistered(std::string_view resourceId) const;
    std::int64_t GetResource(std::string_view resourceId) const;
    void Add(const std::string& resourceId, std::int64_t value);
    void OverrideValue(const std::string& resourceId, std::int64_t newValue);
    bool Purchase(const std::string& resourceId, std::int64_t cost);
    bool CanAfford(std::string_view resourceId, std::int64_t cost) const;

protected:
    void Init() override {}

private:
    // The entry, or null after logging that `operation` met an unknown id.
    std::int64_t* Find(std::string_view resourceId, const char* operation);
    const std::int64_t* Find(std::string_view resourceId, const char* operation) const;
    void Store(const std::string& resourceId, std::int64_t& entry, std::int64_t value);

    std::map<std::string, std::int64_t, std::less<>> m_resourcesValues;
};

}  // namespace ZBGameplay
