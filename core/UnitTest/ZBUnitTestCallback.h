#pragma once

#include <string>
#include <string_view>

namespace ZBCore::UnitTest {

// Where a report was called from. Not std::source_location: clang 14 (the fuzz build) has no
// builtin for libstdc++ 12's, while both compilers take these in a default argument.
struct CallerLocation {
    static constexpr CallerLocation current(const char* function = __builtin_FUNCTION(),
                                            const char* file = __builtin_FILE(),
                                            int line = __builtin_LINE()) {
        return {function, file, line};
    }
    const char* function;
    const char* file;
    int line;
};

// How a test reports: Success or Failed, with where it was called from,
// forwarded to the runner's delegate (nothing happens without one).
class ZBUnitTestCallback {
public:
    class IDelegate {
    public:
        virtual ~IDelegate() = default;
        virtual void OnSuccess(const std::string& callerName, const std::string& callerPath,
                               int callerLineNumber) = 0;
        virtual void OnFailure(const std::string& callerName, const std::string& callerPath,
                               int callerLineNumber) = 0;
    };

    void Initialise(IDelegate* del) { m_delegate = del; }
    IDelegate* Delegate() const { return m_delegate; }

    void Success(CallerLocation caller = CallerLocation::current()) {
        Success(caller.function, caller.file, caller.line);
    }
    void Success(std::string_view callerName, std::string_view callerPath = {},
                 int callerLineNumber = 0);
    void Failed(CallerLocation caller = CallerLocation::current()) {
        Failed(caller.function, caller.file, caller.line);
    }
    void Failed(std::string_view callerName, std::string_view callerPath = {},
                int callerLineNumber = 0);

private:
    IDelegate* m_delegate = nullptr;
};

}  // namespace ZBCore::UnitTest
