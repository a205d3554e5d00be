#pragma once

#include "core/Analytics/BaseSchema.h"
#include "core/Analytics/ClosedSchema.h"
#include "core/Analytics/OpenSchema.h"
#include "core/Analytics/PlayerPopupSchema.h"
#include "core/Services/IAnalytics.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <typeindex>
#include <typeinfo>
#include <utility>
#include <variant>
#include <vector>

namespace TestSupport {

// The named-event dispatcher and the typed-event manager in one, as the analytics layer would
// be: every call is noted as a line, in order ("event <name> <param>=<value>,...",
// "progression <level>,<stage>,<state>,<score>", "user <id>", "record <instant record>",
// "open record <record> <key>", "closed record ...", "flush", "pause", ...), and the records are
// kept as the manager keeps them: instant ones in order, open ones by type or by key until
// closed, then in the order closed.
class RecordingAnalytics final : public ZBCore::Services::IAnalyticsHandler,
                                 public ZBCore::Services::IAnalyticsManager {
public:
    using Schema = ZBAnalytics::Analytics::BaseSchema;

    // A parameter's value as a line shows it.
    static std::string Text(const Param::Value& value) {
        return std::visit(
            [](const auto& v) -> std::string {
                using T = std::decay_t<decltype(v)>;
                if constexpr (std::is_same_v<T, std::monostate>) {
                    return "null";
                } else if constexpr (std::is_same_v<T, std::string>) {
                    return v;
                } else if constexpr (std::is_same_v<T, bool>) {
                    return v ? "true" : "false";
                } else {
                    return std::to_string(v);
                }
            },
            value);
    }

    // The dispatcher.
    void Initialize(std::optional<std::string> userId) override {
        Note("initialize " + userId.value_or("(no player)"));
    }
    void SendEvent(const std::string& eventName) override { Note("event " + eventName); }
    void SendEvent(const std::string& eventName, const std::string& paramName,
                   const std::string& paramVal) override {
        Note("event " + eventName + " " + paramName + "=" + paramVal);
    }
    void SendEvent(const std::string& eventName, const std::vector<Param>& params) override {
        std::string line = "event " + eventName;
        for (std::size_t i = 0; i < params.size(); ++i)
            line += (i == 0 ? " " : ",") + params[i].name + "=" + Text(params[i].value);
        Note(line);
    }
    void SendProgressionEvent(int level, int stage, ProgressPhase phase, ProgressState state,
                              int score) override {
        static constexpr const char* STATES[] = {"START", "COMPLETE", "FAIL"};
        Note("progression " + std::to_string(level) + "," + std::to_string(stage) + "," +
             STATES[state] + "," + std::to_string(score) +
             (phase == LEVEL_PROGRESS ? "" : " (other phase)"));
    }
    void SetUserId(const std::string& userId) override { Note("user " + userId); }
    // Both halves flush and pause alike, so one line each.
    void FlushSession() override { Note("flush"); }
    void DoOnApplicationPause(bool paused) override { Note(paused ? "pause" : "resume"); }

    // The manager.
    void Initialize() override { Note("initialize"); }
    void AppSuspendHasBegun(bool suspend) override {
        Note(suspend ? "suspend begun" : "suspend over");
    }
    void AddInstantEvent(ClosedSchemaPtr schema) override {
        Note("record " + Describe(schema.get()));
        records.push_back(std::move(schema));
    }
    void AddOpenEvent(OpenSchemaPtr schema) override {
        Note("open record " + Describe(schema.get()));
        if (schema) openByType[std::type_index(typeid(*schema))] = std::move(schema);
    }
    int AddOpenEventWithKey(OpenSchemaPtr schema) override {
        const int key = nextKey++;
        Note("open record " + Describe(schema.get()) + " " + std::to_string(key));
        keyed.push_back(schema);
        open[key] = std::move(schema);
        return key;
    }
    OpenSchemaPtr GetOpenOrJoinEvent(std::type_index type, const OpenSchemaFactory& make) override {
        if (auto found = openByType.find(type); found != openByType.end()) {
            Note("joined record " + Describe(found->second.get()));
            return found->second;
        }
        OpenSchemaPtr made = make ? make() : nullptr;
        Note("joined record " + Describe(made.get()));
        if (made) openByType[type] = made;
        return made;
    }
    OpenSchemaPtr GetOpenOrJoinEventWithKey(std::type_index, int key,
                                            const OpenSchemaFactory& make) override {
        if (auto found = open.find(key); found != open.end()) return found->second;
        ++strayJoins;
        OpenSchemaPtr made = make ? make() : nullptr;
        if (made) open[key] = made;
        return made;
    }
    void CloseOpenEvent(std::type_index type) override {
        const auto found = openByType.find(type);
        if (found == openByType.end()) return;
        Note("closed record " + Describe(found->second.get()));
        closed.push_back(found->second);
        openByType.erase(found);
    }
    void CloseOpenEventWithKey(std::type_index type, int key) override {
        const auto found = open.find(key);
        if (found == open.end()) {
            Note("closed record " + std::to_string(key) + " (not open)");
            return;
        }
        const bool ofType = found->second && std::type_index(typeid(*found->second)) == type;
        Note("closed record " + Describe(found->second.get()) + " " + std::to_string(key) +
             (ofType ? "" : " (of another type)"));
        closed.push_back(found->second);
        open.erase(found);
    }

    // The lines starting with `prefix`, in order.
    std::vector<std::string> Lines(const std::string& prefix = "") const {
        std::vector<std::string> out;
        for (const auto& line : journal)
            if (line.rfind(prefix, 0) == 0) out.push_back(line);
        return out;
    }
    // The named events (their lines without "event ") that start with `prefix`, in order.
    std::vector<std::string> Events(const std::string& prefix = "") const {
        std::vector<std::string> out;
        for (const auto& line : Lines("event " + prefix))
            out.push_back(line.substr(6));
        return out;
    }
    // The closed records of one type, in order.
    template <class S>
    std::vector<std::shared_ptr<S>> Of() const {
        return Typed<S>(records);
    }
    // The records added under a key, of one type, in the order added.
    template <class S>
    std::vector<std::shared_ptr<S>> KeyedOf() const {
        return Typed<S>(keyed);
    }
    // The records closed from open, of one type, in order.
    template <class S>
    std::vector<std::shared_ptr<S>> ClosedOf() const {
        return Typed<S>(closed);
    }

    // How each closed pop-up record was closed, in order.
    std::vector<std::string> CloseTypes() const {
        std::vector<std::string> out;
        for (const auto& popup : ClosedOf<ZBAnalytics::Analytics::PlayerPopupSchema>())
            out.push_back(popup->CloseType());
        return out;
    }

    std::vector<std::string> journal;
    std::vector<ClosedSchemaPtr> records;
    std::map<int, OpenSchemaPtr> open;
    std::map<std::type_index, OpenSchemaPtr> openByType;
    std::vector<OpenSchemaPtr> closed;
    // Every record added under a key, in order, closed or not.
    std::vector<OpenSchemaPtr> keyed;
    // Joins of a key that was not open (a new record is made and kept under it).
    int strayJoins = 0;
    // The key the next keyed record is kept under: not 0, so that a key never handed out does
    // not match by chance.
    int nextKey = 7;
    // How a record shows in a line; its event name unless the test says otherwise.
    std::function<std::string(const Schema&)> describe;
    // Runs with each line before it is kept (a journal shared with other stand-ins, a look at
    // what the program had done by then).
    std::function<void(const std::string&)> onNote;

private:
    std::string Describe(const Schema* schema) const {
        if (!schema) return "(none)";
        return describe ? describe(*schema) : schema->EventName();
    }
    void Note(std::string line) {
        if (onNote) onNote(line);
        journal.push_back(std::move(line));
    }
    template <class S, class List>
    static std::vector<std::shared_ptr<S>> Typed(const List& list) {
        std::vector<std::shared_ptr<S>> found;
        for (const auto& record : list)
            if (auto typed = std::dynamic_pointer_cast<S>(record)) found.push_back(typed);
        return found;
    }
};

}  // namespace TestSupport
