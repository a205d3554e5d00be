/*
 * Filters log lines by severity and category and hands the rest to the platform log. The logging
 * and printing calls end in Write, which asks Passes, which in turn reads one process-wide State
 * of atomic settings, so these can change while other threads log. The table printers ask Passes
 * themselves first, to avoid building text that would be dropped. Assert also feeds AssertManager,
 * and ServerObjectAsString turns nested tables into indented text by calling itself.
 */
#include "core/Debugger.h"

#include "core/Debug/AssertManager.h"
#include "core/Debug/DebuggerSettingsScriptable.h"
#include "core/json/JsonList.h"
#include "core/json/JsonSerializer.h"
#include "core/json/JsonTable.h"
#include "platform/device/Log.h"

#include <fmt/format.h>

#include <array>
#include <atomic>
#include <mutex>
#include <set>

namespace ZBCore {

namespace {

struct State {
    // One switch per category, MAX_SYSTEMS included; all on by default.
    std::array<std::atomic<bool>, SharedSystems::MAX_SYSTEMS + 1> enabled;
    std::atomic<int> level{Debugger::MESSAGE};
    std::atomic<bool> popups{true};
    std::mutex ignoreMutex;
    // The transparent comparison lets IsStackTraceIgnored search with a string_view without making
    // a string.
    std::set<std::string, std::less<>> ignoreDebug;

    // Atomics don't start out true by themselves, so the switches are set before S() hands the
    // state to anyone.
    State() { SetAll(true); }
    void SetAll(bool on) {
        // The switches are stored one at a time, so a thread logging meanwhile may see some
        // changed and others not yet.
        for (auto& e : enabled)
            e.store(on, std::memory_order_relaxed);
    }
};

State& S() {
    // Made on first use, so code that logs from another static object's constructor finds the
    // state ready. The language makes this first call thread-safe.
    static State s;
    return s;
}

std::string_view CategoryName(int category) {
    return category < 0 ? std::string_view("DEFAULT")
                        : std::string_view(SharedSystems::Name(category));
}

bool Passes(int severity, int category) {
    // The level is a minimum: at WARNING (16) a MESSAGE (1) is dropped, while 16 and 256 go on to
    // the category test.
    if (severity < S().level.load(std::memory_order_relaxed)) return false;
    return Debugger::IsLoggingEnabled(category);
}

void Write(int severity, int category, std::string_view message) noexcept {
    if (!Passes(severity, category)) return;
    // Severities between the named ones round down: 300 is written as an error, 100 as a warning
    // and 5 as information.
    const auto level = severity >= Debugger::ERROR     ? Platform::LogLevel::Error
                       : severity >= Debugger::WARNING ? Platform::LogLevel::Warning
                                                       : Platform::LogLevel::Info;
    Platform::Log::Write(level, CategoryName(category), message);
}

// The value's text as the dump writes values that are neither texts nor containers.
std::string DefaultText(const JsonValue& v) {
    // Kinds other than these five give empty text. ServerObjectAsString writes nulls and tables
    // itself before it gets here.
    switch (v.Kind()) {
        case JsonKind::Bool:
            return v.AsBool() ? "True" : "False";
        case JsonKind::Int32:
            return std::to_string(v.AsInt32());
        case JsonKind::Int64:
            return std::to_string(v.AsInt64());
        case JsonKind::Double:
            return fmt::format("{}", v.AsDouble());
        case JsonKind::String:
            return std::string(v.AsString());
        default:
            return {};
    }
}

}  // namespace

void Debugger::Init(const std::type_info&) {
    // The asset's switches are read but do not change what prints: every
    // category stays on until code says otherwise.
    if (auto settings = DebuggerSettingsScriptable::Load(SETTINGS_PATH)) {
        Write(MESSAGE, SharedSystems::DEBUG_UTILS,
              fmt::format("debugger settings: {} categories listed",
                          settings->DebuggerSettings().size()));
    }
}

void Debugger::Log(std::string_view message, int category, Colour, const Engine::Object*) {
    Write(MESSAGE, category, message);
}

void Debugger::Log(std::string_view message, Severity severity, const Engine::Object*, int category,
                   Colour) {
    Write(severity, category, message);
}

void Debugger::Warning(std::string_view message, int category, const Engine::Object*) {
    Write(WARNING, category, message);
}

void Debugger::Error(std::string_view message, int category) {
    Write(ERROR, category, message);
}

void Debugger::Error(std::string_view message, const Engine::Object*) {
    Write(ERROR, -1, message);
}

void Debugger::Assert(bool condition, std::string_view message) {
    if (condition) return;
    Write(ERROR, -1, fmt::format("Assertion failed: {}", message));
    // The pop-up depends on its own switch alone, so an assertion is still queued when the logging
    // level drops its log line. Its system is "DEFAULT", which becomes part of the text that
    // AssertManager hashes.
    if (S().popups.load()) AssertManager::HandleAssertion(CategoryName(-1), message);
}

void Debugger::SetLoggingEnabled(bool enabled, int category) {
    // MAX_SYSTEMS itself is a valid index, as the array has one more slot than that number.
    if (category < 0 || category > SharedSystems::MAX_SYSTEMS) return;
    S().enabled[static_cast<std::size_t>(category)].store(enabled);
}

bool Debugger::IsLoggingEnabled(int category) {
    // Numbers without a switch, such as the default -1, count as enabled, so only the logging
    // level can silence them.
    if (category < 0 || category > SharedSystems::MAX_SYSTEMS) return true;
    return S().enabled[static_cast<std::size_t>(category)].load(std::memory_order_relaxed);
}

void Debugger::SetLoggingLevel(int level) {
    // Any number is accepted; 257 lies above ERROR and drops every line logged with a named
    // severity.
    S().level.store(level);
}

void Debugger::EnableAllSystems(bool enable) {
    S().SetAll(enable);
}

void Debugger::EnableDebugPopups(bool enabled) {
    S().popups.store(enabled);
}

void Debugger::CloseFileStream() {}

void Debugger::LogHashtableAsJson(std::string_view message, const JsonTable& table, int category) {
    if (!Passes(MESSAGE, category)) return;
    // JsonEncode can come back without a text, and the line then ends in "null".
    const auto text = Utils::JsonSerializer::JsonEncode(table);
    Write(MESSAGE, category, fmt::format("{}{}", message, text ? *text : std::string("null")));
}

void Debugger::PrintHashTableAsServerObject(const JsonTable& table, std::string_view name,
                                            int category) {
    if (!Passes(MESSAGE, category)) return;
    Write(MESSAGE, category, fmt::format("{}:{}", name, ServerObjectAsString(table)));
}

void Debugger::PrintDictionaryAsServerObject(const std::map<std::string, JsonValue>& dictionary,
                                             std::string_view name, int category) {
    // Tested here as well as in the call below, so that a dropped line doesn't cost a copy of the
    // whole dictionary.
    if (!Passes(MESSAGE, category)) return;
    JsonTable table;
    for (const auto& [key, value] : dictionary)
        table.Set(key, value);
    PrintHashTableAsServerObject(table, name, category);
}

void Debugger::PrintHashTableKeys(const JsonTable& table, std::string_view name, int category) {
    if (!Passes(MESSAGE, category)) return;
    std::string keys;
    for (const auto member : table) {
        // The separator goes before each key but the first, so an empty table leaves nothing after
        // "keys: ".
        if (!keys.empty()) keys += ", ";
        keys += member.key;
    }
    Write(MESSAGE, category, fmt::format("{} keys: {}", name, keys));
}

void Debugger::IgnoreStackTrace(std::string text) {
    // The set is shared between threads and, unlike the atomic settings, needs the lock for
    // reading as well as writing.
    std::lock_guard lock(S().ignoreMutex);
    S().ignoreDebug.insert(std::move(text));
}

bool Debugger::IsStackTraceIgnored(std::string_view text) {
    std::lock_guard lock(S().ignoreMutex);
    return S().ignoreDebug.find(text) != S().ignoreDebug.end();
}

std::string Debugger::GetColour(int colour) {
    switch (colour) {
        case RED:
            return "FF0000FF";
        case BLUE:
            return "00FFFFFF";
        case GREEN:
            return "00FF00FF";
        case YELLOW:
            return "FFFF00FF";
        case BLACK:
            return "000000FF";
        default:
            return "C0C0C0FF";
    }
}

std::string Debugger::GetTabs(int level) {
    // Without the test, a negative level would turn into an enormous length in the cast.
    return level > 0 ? std::string(static_cast<std::size_t>(level), '\t') : std::string();
}

std::string Debugger::ServerObjectAsString(const JsonTable& table, int level) {
    const std::string t = GetTabs(level);
    // The text opens with a line break, so a nested table's brace lands on its own line below its
    // key. At level 0, a table with a = 1 and b = null gives the lines {, "a" : 1, with its comma,
    // "b" : null without one, and }, the two members indented by one tab.
    std::string out = "\n" + t + "{";
    const std::size_t count = table.Size();
    std::size_t position = 0;
    for (const auto member : table) {
        // Counted from 1, so position equals count at the last member, which gets no comma.
        ++position;
        const char* s = position == count ? "" : ",";
        const JsonValue& value = member.value;
        const std::string_view key = member.key;
        if (value.IsNull()) {
            out += fmt::format("\n{}\t\"{}\" : null{}", t, key, s);
        } else if (value.IsTable()) {
            // One level deeper, the nested braces line up with the key, and the separator follows
            // the closing brace.
            out += fmt::format("\n{}\t\"{}\" : {}{}", t, key,
                               ServerObjectAsString(*value.AsTable(), level + 1), s);
        } else if (value.IsList()) {
            const JsonList& list = *value.AsList();
            out += fmt::format("\n\t{}\"{}\": [", t, key);
            for (std::size_t i = 0; i < list.Size(); ++i) {
                const JsonValue& element = list[i];
                if (element.IsNull()) {
                    out += fmt::format("\n\t\t{} null", t);
                } else if (element.IsTable()) {
                    // A table in a list starts its own line, so no line break is added here.
                    out += ServerObjectAsString(*element.AsTable(), level + 1);
                } else {
                    // Strings inside a list are written without quotes, while those that are
                    // direct members of a table get them below.
                    out += fmt::format("\n\t\t{}{}", t, DefaultText(element));
                }
                if (i + 1 < list.Size()) out += ",";
            }
            out += fmt::format("\n\t{}]{}", t, s);
        } else if (value.IsString()) {
            out += fmt::format("\n{}\t\"{}\" : \"{}\"{}", t, key, value.AsString(), s);
        } else {
            out += fmt::format("\n{}\t\"{}\" : {}{}", t, key, DefaultText(value), s);
        }
    }
    out += "\n" + t + "}";
    return out;
}

void Debugger::Reset() {
    State& s = S();
    s.SetAll(true);
    s.level.store(MESSAGE);
    s.popups.store(true);
    {
        // The lock covers just the clearing and is released before AssertManager::Reset destroys
        // the dialog and the queue.
        std::lock_guard lock(s.ignoreMutex);
        s.ignoreDebug.clear();
    }
    AssertManager::Reset();
}

}  // namespace ZBCore
