/*
 * Carries one test from its registration to the saved results: its identity is fixed at
 * construction, and the two flags change when the test reports. The runner attaches a delegate to
 * the callback, the node manager passes that callback to the function and waits for the finished
 * flag, and the result flag is what gets written out.
 */
#pragma once

#include "core/UnitTest/ZBUnitTestAttribute.h"
#include "core/UnitTest/ZBUnitTestCallback.h"

#include <optional>
#include <string>

namespace ZBCore::UnitTest {

// One registered test: what its mark says, its function, its callback, and
// the two flags the runner sets (finished, and its result).
class ZBUnitTestNodeInfo {
public:
    // Without a mark: priority 0, no group or name, edit mode.
    ZBUnitTestNodeInfo(std::string className, std::string methodName, ZBUnitTestFunction function,
                       const std::optional<ZBUnitTestAttribute>& attribute)
        : m_priotity(attribute ? attribute->Priority() : 0),
          m_groupName(attribute ? attribute->GroupName() : std::string()),
          m_testName(attribute ? attribute->TestName() : std::string()),
          m_className(std::move(className)),
          m_methodName(std::move(methodName)),
          m_function(std::move(function)),
          m_unitTestType(attribute ? attribute->TestType() : EDIT_MODE) {}

    int Priority() const { return m_priotity; }
    const std::string& GroupName() const { return m_groupName; }
    const std::string& TestName() const { return m_testName; }
    const std::string& ClassName() const { return m_className; }
    const std::string& MethodName() const { return m_methodName; }
    UnitTestType GetUnitTestType() const { return m_unitTestType; }
    // Not const, because the runner sets its delegate and the test reports through it.
    ZBUnitTestCallback& Callback() { return m_callback; }
    const ZBUnitTestFunction& Function() const { return m_function; }
    // False both before a report and after a failure; OnFinishedCallback tells the two apart.
    bool OutputCallback() const { return m_outputCallback; }
    void SetOutputCallback(bool output) { m_outputCallback = output; }
    bool OnFinishedCallback() const { return m_onFinishedCallback; }
    void SetOnFinishedCallback(bool finished) { m_onFinishedCallback = finished; }

private:
    // A mark without a priority gives -1, which runs ahead of an explicit 0 in the same group.
    int m_priotity;
    std::string m_groupName;
    std::string m_testName;
    std::string m_className;
    std::string m_methodName;
    bool m_outputCallback = false;
    bool m_onFinishedCallback = false;
    ZBUnitTestCallback m_callback;
    ZBUnitTestFunction m_function;
    UnitTestType m_unitTestType;
};

}  // namespace ZBCore::UnitTest
