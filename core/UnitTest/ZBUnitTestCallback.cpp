/*
 * Both reports copy their text into strings and reach the delegate within the same call, so
 * whatever the delegate records is in place when Success or Failed returns.
 */
#include "core/UnitTest/ZBUnitTestCallback.h"

namespace ZBCore::UnitTest {

void ZBUnitTestCallback::Success(std::string_view callerName, std::string_view callerPath,
                                 int callerLineNumber) {
    if (m_delegate)
        m_delegate->OnSuccess(std::string(callerName), std::string(callerPath), callerLineNumber);
}

void ZBUnitTestCallback::Failed(std::string_view callerName, std::string_view callerPath,
                                int callerLineNumber) {
    if (m_delegate)
        m_delegate->OnFailure(std::string(callerName), std::string(callerPath), callerLineNumber);
}

}  // namespace ZBCore::UnitTest
