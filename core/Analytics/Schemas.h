#pragma once

#include <string>
#include <utility>

namespace ZBAnalytics::Analytics {

// A typed analytics record: an event name (its parameters come with the
// record types). The record types live with the core because the core's own
// services and the game facade make records; the typed-event manager that
// keeps and sends them is the analytics layer's.
class BaseSchema {
public:
    BaseSchema() = default;
    explicit BaseSchema(std::string eventName) : m_eventName(std::move(eventName)) {}
    virtual ~BaseSchema() = default;
    const std::string& GetEventName() const { return m_eventName; }

protected:
    // For records whose caller names them.
    void SetEventName(std::string eventName) { m_eventName = std::move(eventName); }

private:
    std::string m_eventName;
};

// Delivered once, when it is added.
class ClosedSchema : public BaseSchema {
public:
    using BaseSchema::BaseSchema;
};

// Held by the typed-event manager until it is closed.
class OpenSchema : public BaseSchema {
public:
    using BaseSchema::BaseSchema;
};

}  // namespace ZBAnalytics::Analytics
