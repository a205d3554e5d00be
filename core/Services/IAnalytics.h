#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <typeindex>
#include <variant>
#include <vector>

namespace ZBAnalytics::Analytics {
class ClosedSchema;
class OpenSchema;
}  // namespace ZBAnalytics::Analytics

namespace ZBCore::Services {

// What the core asks of the named-event dispatcher.
class IAnalyticsHandler {
public:
    enum ProgressPhase : int { LEVEL_PROGRESS = 0, FIGHT_WITH_BOSS = 1 };
    enum ProgressState : int { START = 0, COMPLETE = 1, FAIL = 2 };

    // A parameter of a named event: a name and a boxed value.
    struct Param {
        using Value =
            std::variant<std::monostate, std::string, std::int32_t, std::int64_t, bool, double>;
        Param() = default;
        Param(std::string paramName, Value paramValue)
            : name(std::move(paramName)), value(std::move(paramValue)) {}
        std::string name;
        Value value;
    };

    virtual ~IAnalyticsHandler() = default;

    // `userId`: the backend player id, or none.
    virtual void Initialize(std::optional<std::string> userId) = 0;
    virtual void SendEvent(const std::string& eventName) = 0;
    virtual void SendEvent(const std::string& eventName, const std::string& paramName,
                           const std::string& paramVal) = 0;
    virtual void SendEvent(const std::string& eventName, const std::vector<Param>& moreParams) = 0;
    virtual void SendProgressionEvent(int levelNumber, int stageNumber, ProgressPhase progressPhase,
                                      ProgressState progressState, int score) = 0;
    virtual void SetUserId(const std::string& userId) = 0;
    virtual void FlushSession() = 0;

    // The dispatcher's other operations; a dispatcher that has none of them may leave them.
    virtual void ChangePlayerID(std::optional<std::string> userId) {
        Initialize(std::move(userId));
    }
    virtual void StartSession() {}
    virtual void DoOnApplicationPause(bool paused) {
        if (paused) FlushSession();
    }
    virtual void DoOnApplicationQuit() { FlushSession(); }
    virtual void SendAdEvent(const std::string&) {}
    virtual void LogErrorEvent(const std::string&, const std::string&) {}
    virtual void EnableEvents(bool) {}
    virtual void SetSampling() {}
    virtual void SetPlayerRecordRovikAnalytics(bool) {}
};

// What the core asks of the typed-event manager. Records are shared: an open
// record stays with the manager until closed while its owner keeps using it.
class IAnalyticsManager {
public:
    using ClosedSchemaPtr = std::shared_ptr<ZBAnalytics::Analytics::ClosedSchema>;
    using OpenSchemaPtr = std::shared_ptr<ZBAnalytics::Analytics::OpenSchema>;
    // Makes a new record of the asked type, for the get-or-join operations.
    using OpenSchemaFactory = std::function<OpenSchemaPtr()>;

    virtual ~IAnalyticsManager() = default;

    virtual void Initialize() = 0;
    virtual void AppSuspendHasBegun(bool suspend) = 0;
    virtual void DoOnApplicationPause(bool paused) = 0;
    virtual void FlushSession() = 0;

    virtual void AddInstantEvent(ClosedSchemaPtr schema) = 0;
    virtual void AddOpenEvent(OpenSchemaPtr schema) = 0;
    // The key the record is kept under (not negative).
    virtual int AddOpenEventWithKey(OpenSchemaPtr schema) = 0;
    // The open record of that type (or key), or a new one from `make` kept in its place.
    virtual OpenSchemaPtr GetOpenOrJoinEvent(std::type_index type,
                                             const OpenSchemaFactory& make) = 0;
    virtual OpenSchemaPtr GetOpenOrJoinEventWithKey(std::type_index type, int key,
                                                    const OpenSchemaFactory& make) = 0;
    virtual void CloseOpenEvent(std::type_index type) = 0;
    virtual void CloseOpenEventWithKey(std::type_index type, int key) = 0;
};

// The install-attribution manager (not reached through the facade).
class IAttributionManager {
public:
    virtual ~IAttributionManager() = default;
    virtual void CreateAttributionProvider() = 0;
    // Passes the notice to its provider, when it has one.
    virtual void DoOnApplicationPause(bool paused) = 0;
};

}  // namespace ZBCore::Services
