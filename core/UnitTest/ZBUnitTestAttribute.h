#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ZBCore::UnitTest {

class ZBUnitTestCallback;

enum UnitTestType : int { EDIT_MODE = 0, PLAY_MODE = 1 };

// "EDIT_MODE", "PLAY_MODE": the mode part of a results file's name.
const char* ToString(UnitTestType type);

// What a test function is marked with: its mode, group, name and priority
// (lower runs first; -1 when not given).
class ZBUnitTestAttribute {
public:
    ZBUnitTestAttribute(UnitTestType testType, std::string groupName, std::string testName,
                        int priority = -1)
        : m_groupName(std::move(groupName)),
          m_testName(std::move(testName)),
          m_priority(priority),
          m_testType(testType) {}

    const std::string& GroupName() const { return m_groupName; }
    const std::string& TestName() const { return m_testName; }
    int Priority() const { return m_priority; }
    UnitTestType TestType() const { return m_testType; }
    bool Output() const { return m_output; }
    void SetOutput(bool output) { m_output = output; }

private:
    std::string m_groupName;
    std::string m_testName;
    int m_priority = -1;
    bool m_output = false;
    UnitTestType m_testType = EDIT_MODE;
};

// A test function: static, reporting through the callback it is given.
using ZBUnitTestFunction = std::function<void(ZBUnitTestCallback&)>;

// One function as the registration macro records it.
struct ZBUnitTestRegistration {
    std::string className;  // full name, '.' separated ("ZBCore.Tests.SaveTests")
    std::string methodName;
    ZBUnitTestFunction function;
    std::optional<ZBUnitTestAttribute> attribute;  // none: not a test
};

// Every function registered with ZB_UNIT_TEST in the program, in the order
// the registrations ran. Stands in for finding marked functions at run time:
// a registration in a static library's object that nothing else uses is left
// out by the linker, so tests live in the program (or tool) that runs them.
class ZBUnitTestRegistry {
public:
    static bool Add(std::string_view qualifiedClassName, std::string_view methodName,
                    ZBUnitTestFunction function, ZBUnitTestAttribute attribute);
    static const std::vector<ZBUnitTestRegistration>& All();
};

}  // namespace ZBCore::UnitTest

#define ZB_UNIT_TEST_CONCAT_INNER_(a, b) a##b
#define ZB_UNIT_TEST_CONCAT_(a, b) ZB_UNIT_TEST_CONCAT_INNER_(a, b)

// Marks a public static function `Class::Method(ZBUnitTestCallback&)` as a
// test, at namespace scope after the class:
//   ZB_UNIT_TEST(MyTests, SavesOnPause, EDIT_MODE, "Saves", "saves on pause", 5);
// The arguments after the method are ZBUnitTestAttribute's.
#define ZB_UNIT_TEST(Class, Method, ...)                                                          \
    [[maybe_unused]] static const bool ZB_UNIT_TEST_CONCAT_(zbUnitTestRegistered_, __COUNTER__) = \
        ::ZBCore::UnitTest::ZBUnitTestRegistry::Add(                                              \
            #Class, #Method,                                                                      \
            [](::ZBCore::UnitTest::ZBUnitTestCallback& callback) { Class::Method(callback); },    \
            [] {                                                                                  \
                using namespace ::ZBCore::UnitTest;                                               \
                return ZBUnitTestAttribute(__VA_ARGS__);                                          \
            }())
