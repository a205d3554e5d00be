#pragma once

#include "core/UnitTest/ZBUnitTestAttribute.h"
#include "core/UnitTest/ZBUnitTestNodeInfo.h"
#include "platform/engine/Routine.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace ZBCore::UnitTest {

// The registered tests of one mode by group: groups in group-name order,
// each group's tests by priority (lowest first, registration order among
// equals).
using ZBUnitTestNodeGroups =
    std::vector<std::pair<std::string, std::vector<std::shared_ptr<ZBUnitTestNodeInfo>>>>;

// One line of a results file.
struct ZembraUnitTestInfo {
    std::string GroupName;
    std::string TestName;
    int Priority = 0;
    bool Result = false;
};

// Collects the marked test functions, runs the edit-mode ones one after
// another, and writes a mode's results as JSON.
//
// Results file: "ZembraUnitTestResults_" + mode + ".json" in RESULTS_FOLDER
// under the working folder, pretty-printed:
//   {"UnitTestInfo": [{"GroupName": ..., "TestName": ..., "Priority": ..., "Result": ...}]}
class ZBUnitTestNodeManager {
public:
    static constexpr const char* RESULTS_FOLDER = "ZBTools/tmp";
    static constexpr const char* RESULTS_FILE_PREFIX = "ZembraUnitTestResults_";

    // Collects every registered test (ZBUnitTestRegistry).
    ZBUnitTestNodeManager() : ZBUnitTestNodeManager(ZBUnitTestRegistry::All()) {}
    // Collects these instead.
    explicit ZBUnitTestNodeManager(const std::vector<ZBUnitTestRegistration>& registrations);

    // Absent when there are no tests of that mode.
    const std::optional<ZBUnitTestNodeGroups>& NodeInfoGroupEDIT() const {
        return m_nodeInfoGroupEDIT;
    }
    const std::optional<ZBUnitTestNodeGroups>& NodeInfoGroupPLAY() const {
        return m_nodeInfoGroupPLAY;
    }

    // Calls each edit-mode test with its callback, in group and priority
    // order, and waits (a frame at a time) until the test is marked finished
    // before the next. An exception from a test ends the run.
    Engine::Routine RunAllMethodsEdit();
    // Writes one mode's results; nothing for an absent or empty one. False
    // when the file could not be written.
    static bool SaveToJson(const std::optional<ZBUnitTestNodeGroups>& dictionaryNodeInfo,
                           std::string_view modeType);
    static std::string ResultsFileName(std::string_view modeType);
    void InvokeAllTestMethods() {}

    // Culture-style order of group names: letters compare without case
    // first, then lower case before upper case.
    static bool GroupNameLess(std::string_view a, std::string_view b);

private:
    void GetAllAtributes(const std::vector<ZBUnitTestRegistration>& registrations);

    std::optional<ZBUnitTestNodeGroups> m_nodeInfoGroupEDIT;
    std::optional<ZBUnitTestNodeGroups> m_nodeInfoGroupPLAY;
};

// A runner for the edit-mode tests: marks each node from its callback
// (Success: passed and finished; Failed: failed and finished), runs them,
// then writes the edit-mode results file.
class ZBUnitTestRunner {
public:
    explicit ZBUnitTestRunner(ZBUnitTestNodeManager& manager);
    ~ZBUnitTestRunner();
    ZBUnitTestRunner(const ZBUnitTestRunner&) = delete;
    ZBUnitTestRunner& operator=(const ZBUnitTestRunner&) = delete;

    Engine::Routine RunEditModeAndSave();

private:
    class NodeDelegate;

    ZBUnitTestNodeManager& m_manager;
    std::vector<std::unique_ptr<NodeDelegate>> m_delegates;
};

}  // namespace ZBCore::UnitTest
