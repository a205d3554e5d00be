/*
 * Exercises calling component methods by their registered names, with arguments whose types are
 * known only at run time. Switchboard registers one method per kind of parameter and Echo shares
 * the name "Ping"; both journal what they receive, so a test sees which methods ran and with what.
 * Calls are made in three ways: directly through Methods::Call, as messages to the components of
 * an object, and through PersistentCall lists built in code or read from a scene. A refused call
 * writes nothing to the Journal and explains itself in the log, so the tests watch both.
 */
#include "EngineTestSupport.h"

#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Methods.h"
#include "platform/engine/PersistentCall.h"
#include "platform/engine/SceneManager.h"

#include <fmt/format.h>
#include <gmock/gmock.h>

#include <ostream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

using namespace Engine;
using EngineTest::Journal;
using ::testing::ElementsAre;

namespace {

// Stands for an enum parameter; the caller passes a plain integer, as in the "Level" case.
enum class Volume { LOW = 0, MID = 1, HIGH = 2 };

class Pinger : public Component {
public:
    // Overridden in Switchboard, so this line in the journal would mean the call through
    // &Pinger::Ping had missed virtual dispatch.
    virtual void Ping() { Journal::Add("pinger:Ping"); }
};

// Methods of every parameter kind; each journals "<label>:<what> <arguments>".
class Switchboard : public Pinger {
public:
    // Binds names to members. Calls, messages and scene data refer to these strings, so changing
    // one here breaks every place that spells it, and a method left out can't be reached by name
    // at all.
    static void RegisterType() {
        ComponentRegistry::Register<Switchboard>("Test.Switchboard")
            .Field("m_label", &Switchboard::m_label)
            .Field("m_onPress", &Switchboard::m_onPress)
            .Field("m_one", &Switchboard::m_one)
            .Method("Ping", &Pinger::Ping)  // a base's virtual: the override runs
            .Method("SetVolume", &Switchboard::SetVolume)
            .Method("Choose", &Switchboard::Choose)
            .Method("Named", &Switchboard::Named)
            .Method("Toggle", &Switchboard::Toggle)
            .Method("Level", &Switchboard::Level)
            .Method("Aim", &Switchboard::Aim)
            .Method("Point", &Switchboard::Point)
            .Method("Pair", &Switchboard::Pair)
            .Method("Report", &Switchboard::Report)
            .Method("Fail", &Switchboard::Fail)
            .Method("Kill", &Switchboard::Kill);
    }

    void Ping() override { Note("Ping"); }
    void SetVolume(float v) { Note(fmt::format("SetVolume {}", v)); }
    // Returns a value to show that such methods can be registered too; Methods::Call itself only
    // tells whether the call was made.
    int Choose(int i) {
        Note(fmt::format("Choose {}", i));
        return i;
    }
    void Named(const std::string& s) { Note("Named " + s); }
    void Toggle(bool on) { Note(on ? "Toggle true" : "Toggle false"); }
    void Level(Volume v) { Note(fmt::format("Level {}", static_cast<int>(v))); }
    // An empty link is a valid argument here and arrives as an empty Ref, journaled as "none".
    void Aim(Ref<GameObject> g) { Note("Aim " + (g ? g->name() : std::string("none"))); }
    void Point(Component* c) { Note(std::string("Point ") + (c ? c->name() : "none")); }
    void Pair(std::int64_t n, std::string_view s) { Note(fmt::format("Pair {} {}", n, s)); }
    void Report() const { Journal::Add(m_label + ":Report"); }
    // Throws before journaling anything, so the call counts as failed and leaves no line.
    void Fail() { throw std::runtime_error("out of order"); }
    void Kill() {
        // Has to come before the destruction, since Note reads m_label from this very component.
        Note("Kill");
        // Destroys the object that owns this component; no member may be touched afterwards.
        GameObject::DestroyImmediate(&gameObject());
    }

    // Prefix of the journal lines, which tells several boards apart in one test.
    std::string m_label = "board";
    PersistentCallList m_onPress;
    PersistentCall m_one;

private:
    void Note(const std::string& what) { Journal::Add(m_label + ":" + what); }
};

// A second receiver of "Ping" on the same object.
struct Echo : Component {
    static void RegisterType() {
        ComponentRegistry::Register<Echo>("Test.Echo").Method("Ping", &Echo::Ping);
    }
    void Ping() { Journal::Add("echo:Ping"); }
};

void RegisterTypes() {
    Switchboard::RegisterType();
    Echo::RegisterType();
}
// Constructed during static initialisation, so the function is handed over before any test runs.
const ComponentRegistrar s_registrar(&RegisterTypes);

// Deliberately absent from RegisterTypes, so it's a component with no methods that can be called
// by name.
struct Unregistered : Component {};

// Gives each test a fresh object "Target" carrying one Switchboard. Both pointers are plain, so a
// test that destroys the object needs its own Ref to ask about it later.
class MethodsTest : public EngineTest::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        target = GameObject::Create("Target");
        board = target->AddComponent<Switchboard>();
    }
    GameObject* target = nullptr;
    Switchboard* board = nullptr;
};

struct CallCase {
    const char* method;
    // Arguments; "target" stands for a link to the board's object, "board" to the board.
    std::vector<CallArg> args;
    const char* heard;  // journal line, or "" when refused
    // Part of the log message expected when the call fails; ignored when heard is not empty.
    const char* logged;
};

void PrintTo(const CallCase& c, std::ostream* os) {
    *os << c.method << "(";
    for (const auto& a : c.args)
        *os << DescribeCallArg(a) << " ";
    *os << ")";
}

class MethodCallTest : public MethodsTest, public ::testing::WithParamInterface<CallCase> {};

// The case table is built before the fixture has made any objects, so it can't hold links to them.
// Texts "@target" and "@board" are placeholders, swapped here for real links; all other arguments
// pass through as they are.
TEST_P(MethodCallTest, ArgumentsFitTheParametersOrTheCallIsRefused) {
    const CallCase& c = GetParam();
    CallArgs args;
    for (const CallArg& a : c.args) {
        // Null when the argument is not a text, hence the test of the pointer before each
        // comparison.
        const auto* text = std::get_if<std::string>(&a);
        if (text && *text == "@target") {
            args.emplace_back(Ref<Object>(target));
        } else if (text && *text == "@board") {
            args.emplace_back(Ref<Object>(board));
        } else {
            args.push_back(a);
        }
    }
    Platform::LogCapture log;
    const bool called = Methods::Call(*board, c.method, args);
    // An empty heard line marks a case that must fail, so the expected result is derived from it.
    EXPECT_EQ(called, *c.heard != '\0');
    if (called) {
        EXPECT_THAT(Journal::Lines(), ElementsAre(c.heard));
        // A call that succeeds must also be silent, so a needless warning fails the case.
        EXPECT_TRUE(log.Lines().empty());
    } else {
        EXPECT_TRUE(Journal::Lines().empty());
        EXPECT_TRUE(log.Contains(c.logged)) << (log.Lines().empty() ? "" : log.Lines()[0].message);
    }
}

// Arguments convert only where nothing is lost. Integer 2 is accepted as a float and 2.0 as an
// int, but 2.5 is not whole and 4294967296 = 2^32 exceeds a 32-bit int. Booleans and numbers never
// stand in for each other. A link must match the parameter's type: "Aim" wants an object and
// refuses the board, "Point" wants a component and refuses the object. "Fail" is found and run,
// but its exception still makes the call count as not made.
INSTANTIATE_TEST_SUITE_P(
    Kinds, MethodCallTest,
    ::testing::Values(
        CallCase{"Ping", {}, "board:Ping", ""},
        CallCase{"Ping", {std::int64_t{1}}, "", "takes 0 arguments, given 1"},
        CallCase{"SetVolume", {0.5}, "board:SetVolume 0.5", ""},
        CallCase{"SetVolume", {std::int64_t{2}}, "board:SetVolume 2", ""},
        CallCase{"SetVolume", {std::string("loud")}, "", "argument 1 is \"loud\", not a number"},
        CallCase{"Choose", {std::int64_t{3}}, "board:Choose 3", ""},
        CallCase{"Choose", {2.0}, "board:Choose 2", ""},
        CallCase{"Choose", {2.5}, "", "not a whole number"},
        CallCase{"Choose", {std::int64_t{4294967296}}, "", "not a whole number in range"},
        CallCase{"Choose", {true}, "", "argument 1 is true, not a whole number"},
        CallCase{"Named", {std::string("hi")}, "board:Named hi", ""},
        CallCase{"Named", {std::int64_t{3}}, "", "not a text"},
        CallCase{"Toggle", {false}, "board:Toggle false", ""},
        CallCase{"Toggle", {std::int64_t{1}}, "", "not true or false"},
        CallCase{"Level", {std::int64_t{2}}, "board:Level 2", ""},
        CallCase{"Aim", {std::string("@target")}, "board:Aim Target", ""},
        CallCase{"Aim", {std::monostate{}}, "board:Aim none", ""},
        CallCase{"Aim", {std::string("@board")}, "", "not a link of the parameter's type"},
        CallCase{"Point", {std::string("@board")}, "board:Point Target", ""},
        CallCase{"Point", {std::string("@target")}, "", "not a link of the parameter's type"},
        CallCase{"Pair", {std::int64_t{7}, std::string("x")}, "board:Pair 7 x", ""},
        CallCase{"Report", {}, "board:Report", ""},
        CallCase{"Missing",
                 {},
                 "",
                 "'Missing' of Test.Switchboard on 'Target' not made: no such method"},
        CallCase{"Fail", {}, "", "threw: out of order"}));

TEST_F(MethodsTest, MessageReachesEveryComponentThatHasTheMethod) {
    target->AddComponent<Unregistered>();
    target->AddComponent<Echo>();
    board->SetEnabled(false);  // disabled components hear messages too
    EXPECT_TRUE(Methods::Has(*board, "Ping"));
    EXPECT_FALSE(Methods::Has(*target->GetComponent<Unregistered>(), "Ping"));

    // The result counts receivers: the board and the echo, but not the unregistered component.
    EXPECT_EQ(Methods::SendMessage(*target, "Ping"), 2);
    EXPECT_THAT(Journal::Lines(), ElementsAre("board:Ping", "echo:Ping"));

    Journal::Clear();
    EXPECT_EQ(Methods::SendMessage("Target", "Named", {std::string("by name")}), 1);
    EXPECT_THAT(Journal::Lines(), ElementsAre("board:Named by name"));

    Platform::LogCapture log;
    EXPECT_EQ(Methods::SendMessage(*target, "Nobody"), 0);
    EXPECT_TRUE(log.Contains("message 'Nobody' to 'Target' has no receiver"));
    // Nothing carries this name, so the lookup fails before any component is asked, and the log
    // gives a different reason from the one for "Nobody".
    EXPECT_EQ(Methods::SendMessage("Elsewhere", "Ping"), 0);
    EXPECT_TRUE(log.Contains("no active object of that name"));
    target->SetActive(false);
    EXPECT_EQ(Methods::SendMessage(*target, "Ping"), 0);
    EXPECT_TRUE(log.Contains("the object is inactive"));
    // The one line left is "by name" from before; none of the three messages after it reached a
    // method.
    EXPECT_EQ(Journal::Lines().size(), 1u);
}

TEST_F(MethodsTest, CallsReadFromAFileRunInOrderAndFailuresAreLogged) {
    // Set up before loading, because the faults in the scene's calls are logged while it loads and
    // checked further down.
    Platform::LogCapture log;
    SceneManager::LoadScene("Calls");
    host.Step();
    GameObject* panel = GameObject::Find("Panel");
    ASSERT_NE(panel, nullptr);
    Switchboard* p = panel->GetComponent<Switchboard>();
    // Faulty entries stay in the list and are counted; they are only refused, one by one, when the
    // list is invoked. The assertion also stops the test before it works with a wrongly read list.
    ASSERT_EQ(p->m_onPress.size(), 8u);

    // Checked once the links are set.
    EXPECT_TRUE(log.Contains("Test.Switchboard has no method 'Nope'"));
    EXPECT_TRUE(log.Contains("'Choose' takes 1 arguments, the call gives 2"));
    EXPECT_TRUE(log.Contains("reference to 'Panel/Gone': no such object in this file"));
    EXPECT_TRUE(log.Contains("a call needs a \"target\""));

    Journal::Clear();
    // The value given here reaches the call that takes its argument from the caller, heard as
    // "SetVolume 0.25". Refused entries in between don't stop the later ones.
    p->m_onPress.Invoke({0.25});
    EXPECT_THAT(Journal::Lines(), ElementsAre("sound:Toggle true", "sound:Ping", "echo:Ping",
                                              "sound:SetVolume 0.25", "sound:Aim Panel"));
    EXPECT_TRUE(log.Contains("call to 'Nope' of Test.Switchboard on 'Sound' not made"));
    EXPECT_TRUE(log.Contains("call to 'Ping' not made: its target is gone or was never set"));

    Journal::Clear();
    // The arguments stored with this call win over those passed to Invoke, so the text given here
    // is never heard.
    EXPECT_TRUE(p->m_one.Invoke({std::string("ignored: the file gave its own")}));
    EXPECT_THAT(Journal::Lines(), ElementsAre("panel:Named from the file"));
}

// The first call destroys the object that owns the very list being run. The remaining calls must
// still be tried: the one to the other board is made, and the last, aimed at the destroyed board,
// is refused and logged.
TEST_F(MethodsTest, ListGoesOnWhenACallDestroysItsOwner) {
    GameObject* other = GameObject::Create("Other");
    Switchboard* second = other->AddComponent<Switchboard>();
    second->m_label = "other";
    board->m_onPress.calls = {PersistentCall{board, "Kill", {}, true},
                              PersistentCall{second, "Ping", {}, true},
                              PersistentCall{board, "Ping", {}, true}};
    // board dangles after Invoke, so only this Ref can show that its component is gone.
    const Ref<Switchboard> owner(board);
    Platform::LogCapture log;
    // Outside any frame: the list's memory must last the whole loop (ASan).
    board->m_onPress.Invoke();
    EXPECT_FALSE(owner);
    EXPECT_THAT(Journal::Lines(), ElementsAre("board:Kill", "other:Ping"));
    EXPECT_TRUE(log.Contains("its target is gone"));
}

}  // namespace
