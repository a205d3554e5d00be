/*
 * Checks how TypeFullName spells a type: namespaces, enclosing classes and the name joined by
 * dots, with template arguments kept in angle brackets. The type is given either as a template
 * argument or through a live object.
 */
#include "EngineTestSupport.h"
#include "TestProbe.h"

#include "platform/engine/TypeName.h"

#include <gtest/gtest.h>

#include <string>

// Declared outside any namespace, so its full name must come out bare, with no leading dot.
class Unspaced : public Engine::Component {};

namespace ZBCore::Utils {
class PopUpLike : public Engine::Component {};
struct Holder {
    class Inner : public Engine::Component {};
};
template <class T>
class Boxed : public Engine::Component {};
}  // namespace ZBCore::Utils

namespace {

using namespace Engine;

class TypeNameTest : public EngineTest::EngineFixture {};

TEST_F(TypeNameTest, FullNameJoinsNamespacesWithDots) {
    struct Case {
        std::string got;
        const char* want;
    };
    const Case cases[] = {
        {TypeFullName<ZBCore::Utils::PopUpLike>(), "ZBCore.Utils.PopUpLike"},
        {TypeFullName<Unspaced>(), "Unspaced"},
        {TypeFullName<ZBCore::Utils::Holder::Inner>(), "ZBCore.Utils.Holder.Inner"},
        {TypeFullName<ZBCore::Utils::Boxed<Unspaced>>(), "ZBCore.Utils.Boxed<Unspaced>"},
        // Registered or not, the C++ name decides.
        {TypeFullName<EngineTest::Probe>(), "EngineTest.Probe"},
        {TypeFullName<GameObject>(), "Engine.GameObject"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.got, c.want);
}

TEST_F(TypeNameTest, AnObjectIsNamedByItsOwnType) {
    GameObject* g = GameObject::Create("G");
    // Held as a Component pointer, so the name checked below has to come from the object's
    // run-time type, not from the type of the expression.
    Component* popup = g->AddComponent<ZBCore::Utils::PopUpLike>();
    EXPECT_EQ(TypeFullName(*popup), "ZBCore.Utils.PopUpLike");
    EXPECT_EQ(TypeFullName(*g), "Engine.GameObject");
    EXPECT_EQ(TypeFullName(*popup), TypeFullName(*popup)) << "asked again, the same text";
}

}  // namespace
