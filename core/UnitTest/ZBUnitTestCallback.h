#pragma once

#include <source_location>
#include <string>
#include <string_view>

namespace ZBCore::UnitTest {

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

    void Success(std::source_location caller = std::source_location::current()) {
        Success(caller.function_name(), caller.file_name(), static_cast<int>(caller.line()));
    }
    void Success(std::string_view callerName, std::string_view callerPath = {},
                 int callerLineNumber = 0);
    void Failed(std::source_location caller = std::source_location::current()) {
        Failed(caller.function_name(), caller.file_name(), static_cast<int>(caller.line()));
    }
    void Failed(std::string_view callerName, std::string_view callerPath = {},
                int callerLineNumber = 0);

private:
    IDelegate* m_delegate = nullptr;
};

}  // namespace ZBCore::UnitTest
