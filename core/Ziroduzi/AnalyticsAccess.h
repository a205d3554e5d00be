/*
 * Gives game code one place to send analytics, over a handler and a manager that it borrows. The
 * templated calls turn a record type into its type id, so the manager can find an open record
 * without knowing T. Opening also passes a factory for a missing record, and closing sends the
 * type id alone.
 */
#pragma once

#include "core/Ziroduzi.h"
#include "core/Services/IAnalytics.h"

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

class Ziroduzi::AnalyticsAccess {
public:
    using Param = Services::IAnalyticsHandler::Param;
    using ProgressPhase = Services::IAnalyticsHandler::ProgressPhase;
    using ProgressState = Services::IAnalyticsHandler::ProgressState;

    AnalyticsAccess(Services::IAnalyticsHandler* analyticsHandler,
                    Services::IAnalyticsManager* analyticsManager)
        : m_analyticsHandler(analyticsHandler), m_analyticsManager(analyticsManager) {}

    void SendEvent(const std::string& eventName);
    void SendEvent(const std::string& eventName, const std::string& paramName,
                   const std::string& paramVal);
    void SendEvent(const std::string& eventName, const std::vector<Param>& moreParams);
    void SendProgressionEvent(int levelNumber, int stageNumber, ProgressPhase progressPhase,
                              ProgressState progressState, int score = -1);
    void SetPlayerID(const std::string& playerID);

    void AddEvent(Services::IAnalyticsManager::ClosedSchemaPtr schema);
    void AddEvent(Services::IAnalyticsManager::OpenSchemaPtr schema);
    int AddEventWithKey(Services::IAnalyticsManager::OpenSchemaPtr schema);
    // The open record of type T, or a new T kept open in its place.
    template <class T>
    std::shared_ptr<T> GetOrJoinEvent() {
        // Null here means no manager, so callers test the result before filling in the record.
        if (!m_analyticsManager) return nullptr;
        // The manager returns a base pointer; the checked cast shares its ownership and gives null
        // if the record is not a T.
        return std::dynamic_pointer_cast<T>(
            m_analyticsManager->GetOpenOrJoinEvent(typeid(T), &MakeSchema<T>));
    }
    template <class T>
    std::shared_ptr<T> GetOrJoinEventWithKey(int key) {
        if (!m_analyticsManager) return nullptr;
        // Type and key together pick the record, so a later close must repeat both.
        return std::dynamic_pointer_cast<T>(
            m_analyticsManager->GetOpenOrJoinEventWithKey(typeid(T), key, &MakeSchema<T>));
    }
    template <class T>
    void CloseEvent() {
        // Matching is by the exact type named: a record opened as a derived type is not addressed
        // by naming its base.
        if (m_analyticsManager) m_analyticsManager->CloseOpenEvent(typeid(T));
    }
    template <class T>
    void CloseEventWithKey(int key) {
        if (m_analyticsManager) m_analyticsManager->CloseOpenEventWithKey(typeid(T), key);
    }

    Services::IAnalyticsHandler* handler() const { return m_analyticsHandler; }

private:
    // T needs a default constructor. The return type is the same for each T, so the address fits
    // one callback type.
    template <class T>
    static Services::IAnalyticsManager::OpenSchemaPtr MakeSchema() {
        return std::make_shared<T>();
    }

    // Borrowed pointers: both services must outlive this access.
    Services::IAnalyticsHandler* m_analyticsHandler;
    Services::IAnalyticsManager* m_analyticsManager;
};

}  // namespace ZBCore
