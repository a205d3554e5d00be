/*
 * Joins the core services behind one object: saved values, use statistics, device settings,
 * notifications, pop-ups, input, network state, IDFA prompts and cached web resources. The
 * constructor only stores what it is given. List and dictionary calls go straight to the save-data
 * manager, with a null check in front. Accessors near the end hand out some of the services
 * themselves, and their callers then do their own null checks.
 */
#pragma once

#include "core/Ziroduzi.h"
#include "core/IDFA/ZBIDFAManager.h"
#include "core/Input/ZBInputController.h"
#include "core/Network/NetworkSettings.h"
#include "core/SaveData/SaveDataManager.h"
#include "core/UI/CoreUI.h"
#include "core/UseStats/UseStatsManager.h"
#include "core/Utils/DeviceSettingsManager.h"
#include "core/Utils/LocalPushNotification.h"
#include "core/WebResources/WebResourcesManager.h"
#include "platform/engine/Ref.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

namespace ZBCore {

class Ziroduzi::CoreAccess {
public:
    // The order differs from InitialiseCoreZiroduzi, which takes the network and web services
    // before the input controller. The pointer types differ, so swapped services should not
    // compile, but swapped nullptr arguments would go unnoticed.
    CoreAccess(SaveData::SaveDataManager* saveDataManager, Stats::UseStatsManager* useStatsManager,
               Engine::Ref<Utils::DeviceSettingsManager> deviceSettingsManager,
               Utils::LocalPushNotification* localPushNotification, CoreUI* coreUI,
               Engine::Ref<ZBInputController> inputController,
               Network::NetworkSettingsManager* networkSettingsManager,
               IDFA::ZBIDFAManager* idfaManager,
               WebResources::WebResourcesManager* webResourcesManager)
        : m_saveDataManager(saveDataManager),
          m_useStatsManager(useStatsManager),
          m_deviceSettingsManager(std::move(deviceSettingsManager)),
          m_localPushNotification(localPushNotification),
          m_coreUI(coreUI),
          m_inputController(std::move(inputController)),
          m_networkSettingsManager(networkSettingsManager),
          m_idfaManager(idfaManager),
          m_webResourcesManager(webResourcesManager) {}

    // Returned as stored, so it is null if the access was built without use statistics.
    Stats::UseStatsManager* GetUseStats() const { return m_useStatsManager; }

    // Save values by key and optional sub-key. Without a save-data manager
    // reads give the default and writes do nothing.
    std::int32_t GetInt(std::string_view bucketKey, std::int32_t defaultValue,
                        std::string_view subKey = {}) const;
    std::int64_t GetLong(std::string_view bucketKey, std::int64_t defaultValue,
                         std::string_view subKey = {}) const;
    // The second argument is the default, not the sub-key, and both are string views, so a mix-up
    // compiles: GetString("a", "b") reads key a with b as the fallback.
    std::string GetString(std::string_view bucketKey, std::string_view defaultValue,
                          std::string_view subKey = {}) const;
    bool GetBool(std::string_view bucketKey, bool defaultValue, std::string_view subKey = {}) const;
    float GetFloat(std::string_view bucketKey, float defaultValue,
                   std::string_view subKey = {}) const;
    void SetInt(std::string_view bucketKey, std::int32_t value, std::string_view subKey = {});
    void SetLong(std::string_view bucketKey, std::int64_t value, std::string_view subKey = {});
    // All three arguments have the same type, so their order matters: SetString("a", "b", "c")
    // means value b under key a, sub-key c.
    void SetString(std::string_view bucketKey, std::string_view value,
                   std::string_view subKey = {});
    void SetBool(std::string_view bucketKey, bool value, std::string_view subKey = {});
    void SetFloat(std::string_view bucketKey, float value, std::string_view subKey = {});
    template <class T>
    std::vector<T> GetList(std::string_view bucketKey, std::string_view subKey = {}) const {
        // T appears in no argument, so callers must name it, as in GetList<int>(key). An empty
        // result can mean an empty list or no manager. The vector is the caller's own, so changes
        // to it need SetList to be stored.
        return m_saveDataManager ? m_saveDataManager->GetList<T>(bucketKey, subKey)
                                 : std::vector<T>();
    }
    template <class T>
    void SetList(std::string_view bucketKey, const std::vector<T>& list,
                 std::string_view subKey = {}) {
        // The sub-key comes last here so that it can be left out, but the manager expects it
        // before the list.
        if (m_saveDataManager) m_saveDataManager->SetList<T>(bucketKey, subKey, list);
    }
    template <class K, class V>
    std::map<K, V> GetDictionary(std::string_view bucketKey, std::string_view subKey = {}) const {
        // Both K and V must be named by the caller. Without a manager the map is empty, the same
        // as for an empty stored dictionary.
        return m_saveDataManager ? m_saveDataManager->GetDictionary<K, V>(bucketKey, subKey)
                                 : std::map<K, V>();
    }
    template <class K, class V>
    void SetDictionary(std::string_view bucketKey, const std::map<K, V>& dict,
                       std::string_view subKey = {}) {
        // Passes the whole map, with the sub-key moved ahead of it as the manager expects.
        if (m_saveDataManager) m_saveDataManager->SetDictionary<K, V>(bucketKey, subKey, dict);
    }
    void DeleteKey(std::string_view bucketKey, std::string_view subKey = {});
    // Writes the changed buckets and flushes the preferences store.
    void SaveBucketData();

    // Device language and region; none without device settings.
    std::optional<std::string> DeviceGetLanguageCode();
    std::optional<std::string> DeviceGetRegion();

    // The time is 64-bit because milliseconds soon outgrow 32 bits: 30 days is 2,592,000,000,
    // above the signed 32-bit limit of 2,147,483,647.
    void CreateLocalPushNotification(std::int64_t inMilisecons, const std::string& title,
                                     const std::string& messageBody, const std::string& cancelKey);
    // The optional keeps "no override" apart from an override that is an empty string.
    void ShowPopUpInfo(std::function<void()> closedCallback,
                       std::optional<std::string> overrideBodyText = std::nullopt);
    Engine::Ref<Engine::Component> GetCanvas() const;

    void TryShowIDFAPopUp(const std::function<void()>& callback);
    void TryShowIDFASoftPopUp(const std::function<void()>& callback);
    void TryShowIDFAHardPopUp(const std::function<void()>& callback);
    void TryShowIDFAUsingTimeBomb(const std::function<void()>& callback);

    bool CheckForConnectionToPlay(std::function<void()> closedCallback = {});
    bool IsAirplaneMode();

    // False without an input controller.
    bool GetMouseButtonDown(int fingerIndex) const;
    bool GetMouseButtonUp(int fingerIndex) const;
    bool GetMouseButton(int fingerIndex) const;

    void CacheResource(const std::string& url, const std::string& resourceId,
                       WebResources::WebResourcesManager::IDelegate* del = nullptr);
    // The optional lets a missing entry be told from a resource whose text is empty.
    std::optional<std::string> GetCachedResource(const std::string& url);
    // Never refreshes the entry's time stamp.
    bool IsResourceCached(const std::string& url);

    // Going through this pointer skips the null checks and defaults of the methods above, so test
    // it first.
    SaveData::SaveDataManager* saveDataManager() const { return m_saveDataManager; }
    Utils::DeviceSettingsManager* deviceSettingsManager() const {
        // Asks the reference on each call, so the result becomes null once the component is gone.
        // Fetch it again rather than keeping the raw pointer.
        return m_deviceSettingsManager.Get();
    }
    // Null once the controller is no longer alive, as with the device settings.
    ZBInputController* inputController() const { return m_inputController.Get(); }
    WebResources::WebResourcesManager* webResourcesManager() const {
        return m_webResourcesManager;
    }

private:
    // The raw pointers are borrowed and must stay valid for as long as this access exists. The two
    // Ref members point at scene components, which can go away earlier, and a Ref can report that
    // where a raw pointer cannot.
    SaveData::SaveDataManager* m_saveDataManager;
    Stats::UseStatsManager* m_useStatsManager;
    Engine::Ref<Utils::DeviceSettingsManager> m_deviceSettingsManager;
    Utils::LocalPushNotification* m_localPushNotification;
    CoreUI* m_coreUI;
    Engine::Ref<ZBInputController> m_inputController;
    Network::NetworkSettingsManager* m_networkSettingsManager;
    IDFA::ZBIDFAManager* m_idfaManager;
    WebResources::WebResourcesManager* m_webResourcesManager;
};

}  // namespace ZBCore
