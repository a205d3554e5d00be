/*
 * Checks the component registry and the reading of JSON into component fields. The field tests
 * look a type up by name, take the binding of one field from it and read a JSON value through that
 * binding into a live Probe. The registry tests cover which registrations outlast an engine reset
 * and how a type behaves when it has two names or loses one. The registry is shared state, so
 * names added inside a test last until the next reset.
 */
#include "EngineTestSupport.h"
#include "TestProbe.h"

#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/EngineTypes.h"
#include "platform/engine/FieldCodec.h"
#include "platform/engine/FieldContext.h"

#include <fmt/format.h>
#include <gmock/gmock.h>

#include <ostream>

using namespace Engine;
using EngineTest::Probe;

namespace {

// The field after reading, as text, so one table covers every kind.
std::string Render(const Probe& p, const std::string& field) {
    if (field == "m_flag") return p.m_flag ? "true" : "false";
    if (field == "m_count") return std::to_string(p.m_count);
    if (field == "m_big") return std::to_string(p.m_big);
    if (field == "m_small") return std::to_string(p.m_small);
    // The plain format prints the shortest text that reads back as the same number, so 3 shows as
    // "3" and 0.125 as "0.125".
    if (field == "m_speed") return fmt::format("{}", p.m_speed);
    if (field == "m_ratio") return fmt::format("{}", p.m_ratio);
    if (field == "m_label") return p.m_label;
    if (field == "m_offset") return fmt::format("{},{}", p.m_offset.x, p.m_offset.y);
    if (field == "m_position")
        return fmt::format("{},{},{}", p.m_position.x, p.m_position.y, p.m_position.z);
    if (field == "m_rotation") {
        // The angles are worked back from the stored rotation and may be off by a tiny fraction,
        // so they are rounded to whole degrees.
        const Vector3 e = p.m_rotation.eulerAngles();
        return fmt::format("{:.0f},{:.0f},{:.0f}", e.x, e.y, e.z);
    }
    if (field == "m_tint")
        return fmt::format("{},{},{},{}", p.m_tint.r, p.m_tint.g, p.m_tint.b, p.m_tint.a);
    if (field == "m_mode") return std::to_string(static_cast<int>(p.m_mode));
    if (field == "m_values") return fmt::format("{}", fmt::join(p.m_values, ","));
    if (field == "m_names") return fmt::format("{}", fmt::join(p.m_names, ","));
    // A field missing from the chain above gives a text that matches no expected value, so a new
    // case without its line here fails.
    return "?";
}

struct FieldCase {
    const char* field;
    const char* json;
    bool ok;
    const char* after;  // the field's value after reading (the default when refused)
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// FieldCase. Failures then show the field and its JSON instead of raw bytes.
void PrintTo(const FieldCase& c, std::ostream* os) {
    *os << c.field << " = " << c.json;
}

class FieldReadTest : public EngineTest::EngineFixture,
                      public ::testing::WithParamInterface<FieldCase> {};

TEST_P(FieldReadTest, ReadsGoodValuesAndRefusesBadOnes) {
    const FieldCase& c = GetParam();
    const ComponentType* type = ComponentRegistry::Find(Probe::TYPE_NAME);
    ASSERT_NE(type, nullptr);
    const FieldBinding* binding = type->FindField(c.field);
    ASSERT_NE(binding, nullptr);
    Probe* probe = GameObject::Create("P")->AddComponent<Probe>();
    FieldContext ctx("test");
    ctx.SetWhere("test: P");
    // Capturing starts after the set-up, so the check below sees just the lines logged while the
    // value is read.
    Platform::LogCapture log;
    EXPECT_EQ(binding->read(*probe, nlohmann::json::parse(c.json), ctx), c.ok);
    // Checked for refused values too: the field must then still hold its default.
    EXPECT_EQ(Render(*probe, c.field), c.after);
    EXPECT_EQ(log.Lines().empty(), c.ok) << "a refused value is logged";
}

// The numbers sit at the edges of their types. 4294967296 is 2^32, too large for an int, and 1e300
// and 1e40 are beyond a float. 9007199254740993 is 2^53 + 1, which a double cannot hold, so it
// would come out one lower if read through one. A vector with one bad element is refused whole:
// [1, "x", 3] leaves 0,0,0 and not 1,0,0. A colour of three numbers gets alpha 1. Mode names are
// matched by case: "Third" is read, "third" is refused.
INSTANTIATE_TEST_SUITE_P(
    Kinds, FieldReadTest,
    ::testing::Values(
        FieldCase{"m_flag", "true", true, "true"}, FieldCase{"m_flag", "1", false, "false"},
        FieldCase{"m_count", "-12", true, "-12"}, FieldCase{"m_count", "2.5", false, "7"},
        FieldCase{"m_count", "\"3\"", false, "7"}, FieldCase{"m_count", "4294967296", false, "7"},
        FieldCase{"m_big", "9007199254740993", true, "9007199254740993"},
        FieldCase{"m_small", "255", true, "255"}, FieldCase{"m_small", "256", false, "0"},
        FieldCase{"m_small", "-1", false, "0"}, FieldCase{"m_speed", "3", true, "3"},
        FieldCase{"m_speed", "1e300", false, "1"}, FieldCase{"m_ratio", "0.125", true, "0.125"},
        FieldCase{"m_label", "\"hello\"", true, "hello"},
        FieldCase{"m_label", "null", false, "unset"},
        FieldCase{"m_offset", "[1.5, -2]", true, "1.5,-2"},
        FieldCase{"m_offset", "{\"y\": 4}", true, "0,4"},
        FieldCase{"m_position", "[1, 2, 3]", true, "1,2,3"},
        FieldCase{"m_position", "[1, 2]", false, "0,0,0"},
        FieldCase{"m_position", "[1, \"x\", 3]", false, "0,0,0"},
        FieldCase{"m_position", "[1, 1e40, 3]", false, "0,0,0"},
        FieldCase{"m_rotation", "[0, 90, 0]", true, "0,90,0"},
        FieldCase{"m_tint", "[1, 0.5, 0]", true, "1,0.5,0,1"},
        FieldCase{"m_tint", "{\"a\": 0.25}", true, "0,0,0,0.25"},
        FieldCase{"m_mode", "2", true, "2"}, FieldCase{"m_mode", "\"SECOND\"", true, "1"},
        FieldCase{"m_mode", "\"Third\"", true, "2"}, FieldCase{"m_mode", "\"third\"", false, "0"},
        FieldCase{"m_mode", "1.5", false, "0"}, FieldCase{"m_mode", "[1]", false, "0"},
        FieldCase{"m_values", "[1, 2, 3]", true, "1,2,3"}, FieldCase{"m_values", "5", false, ""},
        FieldCase{"m_names", "[\"a\", \"b\"]", true, "a,b"}));

class RegistryTest : public EngineTest::EngineFixture {};

TEST_F(RegistryTest, ResetKeepsOnlyStaticRegistrations) {
    struct Temporary : Component {
        int m_x = 0;
    };
    ComponentRegistry::Register<Temporary>("Test.Temporary").Field("m_x", &Temporary::m_x);
    ASSERT_NE(ComponentRegistry::Find("Test.Temporary"), nullptr);
    GameObject* go = GameObject::Create("G");
    // The type is made through its registered entry, with no mention of Temporary, and NameOf
    // finds the name from the object alone.
    Component* t = ComponentRegistry::Find("Test.Temporary")->add(*go);
    EXPECT_EQ(ComponentRegistry::NameOf(*t), "Test.Temporary");

    HeadlessHost::Reset();
    EXPECT_EQ(ComponentRegistry::Find("Test.Temporary"), nullptr);
    EXPECT_NE(ComponentRegistry::Find(Probe::TYPE_NAME), nullptr)
        << "registered by a registrar: kept";
}

TEST_F(RegistryTest, TypeKnownByTwoNamesKeepsItsFirstName) {
    struct Renamed : Component {};
    struct Other : Component {};
    EXPECT_EQ(ComponentRegistry::NameOf<Renamed>(), "") << "not registered yet";
    EXPECT_EQ(ComponentRegistry::NameOf<Probe>(), Probe::TYPE_NAME);

    ComponentRegistry::Register<Renamed>("Test.OldName");
    // A second name adds to the first and does not replace it: both find the type, but NameOf goes
    // on giving the older one.
    ComponentRegistry::Register<Renamed>("Test.NewName");
    EXPECT_EQ(ComponentRegistry::NameOf<Renamed>(), "Test.OldName");
    GameObject* go = GameObject::Create("G");
    Component* made = ComponentRegistry::Find("Test.NewName")->add(*go);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(ComponentRegistry::NameOf(*made), "Test.OldName");
    EXPECT_TRUE(ComponentRegistry::IsRegisteredAs(*made, "Test.OldName"));
    EXPECT_TRUE(ComponentRegistry::IsRegisteredAs(*made, "Test.NewName"));
    EXPECT_FALSE(ComponentRegistry::IsRegisteredAs(*made, Probe::TYPE_NAME));

    // A file may link to it by either name.
    for (const char* name : {"Test.OldName", "Test.NewName"}) {
        SCOPED_TRACE(name);
        FieldContext ctx("test");
        // The name "G" in the link is looked up among the roots given to the context.
        ctx.AddRoot(*go);
        Ref<Component> link;
        const nlohmann::json in = {{"ref", "G"}, {"component", name}};
        ASSERT_TRUE(FieldCodec<Ref<Component>>::Read(in, link, ctx));
        // The link is checked after the deferred work has run, as reading does not promise to have
        // resolved it.
        ctx.RunDeferred();
        EXPECT_EQ(link.Get(), made);
    }

    // Its first name given to another type: it goes on under the one it has left.
    Platform::LogCapture log;
    // Other takes the name over, which is logged. Renamed falls back to its second name, and so
    // does the component made before the change.
    ComponentRegistry::Register<Other>("Test.OldName");
    EXPECT_TRUE(log.Contains("registered again"));
    EXPECT_EQ(ComponentRegistry::NameOf<Renamed>(), "Test.NewName");
    EXPECT_EQ(ComponentRegistry::NameOf<Other>(), "Test.OldName");
    EXPECT_EQ(ComponentRegistry::NameOf(*made), "Test.NewName");
}

// Counts across the whole process and is not cleared by a reset, so the test compares differences
// and not totals.
int s_layerRuns = 0;
struct Layered : Component {};
void RegisterLayer() {
    ++s_layerRuns;
    ComponentRegistry::Register<Layered>("Test.Layered");
}

TEST_F(RegistryTest, LayerRegistrationIsKeptOnceAndLastsAcrossResets) {
    ComponentRegistry::AddStaticRegistration(&RegisterLayer);
    ComponentRegistry::AddStaticRegistration(&RegisterLayer);
    // No reset has happened since the registration was added, so adding it must also have run it.
    EXPECT_NE(ComponentRegistry::Find("Test.Layered"), nullptr);
    const int before = s_layerRuns;
    HeadlessHost::Reset();
    EXPECT_EQ(s_layerRuns - before, 1) << "added twice, kept once";
    EXPECT_NE(ComponentRegistry::Find("Test.Layered"), nullptr);

    // Registering the engine's own types again, even twice, must leave the list of names as it
    // was.
    const auto names = ComponentRegistry::Names();
    Engine::RegisterEngineTypes();
    Engine::RegisterEngineTypes();
    EXPECT_EQ(ComponentRegistry::Names(), names);
}

}  // namespace
