#pragma once

#include "core/SharedSystems.h"

#include <string_view>

namespace ZBCore {

// Logging facade of the whole system. Lines go to the platform log, which is
// silent unless the program was started with --log (or a test captures it).
// Never throws, never blocks for long, callable from any thread.
class Debugger {
public:
    enum Severity : int { MESSAGE = 1, WARNING = 16, ERROR = 256 };
    enum Colour : int { WHITE = 0, RED = 1, BLUE = 2, GREEN = 3, YELLOW = 4, BLACK = 5 };

    static void Log(std::string_view message, int category = -1, Colour colour = WHITE);
    static void Warning(std::string_view message, int category = -1);
    static void Error(std::string_view message, int category = -1);
};

}  // namespace ZBCore
