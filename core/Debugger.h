#pragma once

#include "core/SharedSystems.h"

#include <map>
#include <string>
#include <string_view>
#include <typeinfo>

class JsonTable;
class JsonValue;

namespace Engine {
class Object;
}

namespace ZBCore {

// Logging facade of the whole system: messages, warnings, errors and
// assertions, each under a log category (SharedSystems::Systems; -1 is
// "DEFAULT"). Lines go to the platform log, which is silent unless the program
// was started with --log (or a test captures it), so the shipped
// configuration prints nothing. Categories can be switched off one by one and
// a minimum severity set. A failed assertion is logged and queued for the
// assertion dialog. Never throws, never blocks for long, callable from any
// thread.
class Debugger {
public:
    enum Severity : int { MESSAGE = 1, WARNING = 16, ERROR = 256 };
    enum Colour : int { WHITE = 0, RED = 1, BLUE = 2, GREEN = 3, YELLOW = 4, BLACK = 5 };

    // A category as the settings name it.
    struct System {
        std::string name = "DEFAULT";
        bool enableLogging = false;
    };

    static constexpr const char* SETTINGS_PATH = "DebuggerSettings/DebuggerSettings";

    // Loads the settings asset (SETTINGS_PATH); a missing asset leaves the
    // defaults. Its per-category switches are read but not applied: every
    // category stays on until SetLoggingEnabled says otherwise.
    static void Init(const std::type_info& systems = typeid(SharedSystems::Systems));

    static void Log(std::string_view message, int category = -1, Colour colour = WHITE,
                    const Engine::Object* context = nullptr);
    static void Log(std::string_view message, Severity severity,
                    const Engine::Object* context = nullptr, int category = -1,
                    Colour colour = WHITE);
    static void Warning(std::string_view message, int category = -1,
                        const Engine::Object* context = nullptr);
    static void Error(std::string_view message, int category = -1);
    static void Error(std::string_view message, const Engine::Object* context);
    // A false condition logs an error and, with debug pop-ups on (the
    // default), queues the message for the assertion dialog.
    static void Assert(bool condition, std::string_view message);

    static void SetLoggingEnabled(bool enabled, int category);
    static bool IsLoggingEnabled(int category);
    // Lines below this severity are dropped (MESSAGE by default: all pass).
    static void SetLoggingLevel(int level);
    static void EnableAllSystems(bool enable = true);
    static void EnableDebugPopups(bool enabled);
    // Lines are never written to a file of their own; nothing to close.
    static void CloseFileStream();

    static void LogHashtableAsJson(std::string_view message, const JsonTable& table,
                                   int category = -1);
    static void PrintHashTableAsServerObject(const JsonTable& table,
                                             std::string_view name = "object", int category = -1);
    static void PrintDictionaryAsServerObject(const std::map<std::string, JsonValue>& dictionary,
                                              std::string_view name = "object", int category = -1);
    static void PrintHashTableKeys(const JsonTable& table, std::string_view name = "object",
                                   int category = -1);

    static void IgnoreStackTrace(std::string text);
    static bool IsStackTraceIgnored(std::string_view text);

    // "RRGGBBAA" of the colour; grey ("C0C0C0FF") for WHITE and unknown values.
    static std::string GetColour(int colour);
    // A multi-line text of the table, nested tables indented by a tab a level.
    static std::string ServerObjectAsString(const JsonTable& table, int level = 0);
    // `level` tab characters; "" for 0 or less.
    static std::string GetTabs(int level);

    // Back to the defaults (tests).
    static void Reset();
};

}  // namespace ZBCore
