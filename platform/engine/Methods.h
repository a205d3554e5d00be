#pragma once

#include "platform/engine/Ref.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace Engine {

class Component;
class GameObject;

// One argument of a call by name, as files write them (true, 3, 2.5, "text",
// null, {"ref": "Path"}) or code passes them. A method's parameters take the
// kinds they can hold: a whole number or a number for numbers, a handle or a
// pointer for a link, null for a link or pointer that is empty.
using CallArg = std::variant<std::monostate, bool, std::int64_t, double, std::string, Ref<Object>>;
using CallArgs = std::vector<CallArg>;

// Methods of registered component types, called by the names they were
// registered under (ComponentTypeBuilder::Method): what buttons, animation
// events and messages from outside the engine call. Main thread only.
class Methods {
public:
    // Calls the method on the component. False (logged) when its type has no
    // method of that name, the arguments do not fit it, or it threw.
    static bool Call(Component& target, std::string_view method, const CallArgs& args = {});
    // The component's own type has a method of that name.
    static bool Has(const Component& target, std::string_view method);

    // Calls the method on every component of the object whose type has it,
    // in the order they were added, enabled or not. An inactive object gets
    // nothing. Returns how many were called; none is logged.
    static int SendMessage(GameObject& target, std::string_view method, const CallArgs& args = {});
    // The same, to the first active object of that name or path
    // (GameObject::Find): how notices from outside the engine reach a scene
    // object known by its name.
    static int SendMessage(std::string_view objectName, std::string_view method,
                           const CallArgs& args = {});
};

namespace detail {
// As Methods::Call and SendMessage; with `eventArgs` the arguments are an
// event's own, and a method that takes none is called without them.
bool CallMethod(Component& target, std::string_view method, const CallArgs& args, bool eventArgs);
int SendMethodMessage(GameObject& target, std::string_view method, const CallArgs& args,
                      bool eventArgs);
}  // namespace detail

// "true", "3", "\"text\"", "null", "a link": for log lines.
std::string DescribeCallArg(const CallArg& arg);

}  // namespace Engine
