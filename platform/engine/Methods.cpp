/*
 * Calls registered component methods by name, on one component or on each component of an object
 * that has the method. Public calls go through the detail functions, which events can also use
 * with their own looser rule on arguments. A message first collects its receivers and then passes
 * them one by one through CallMethod, where the lookup, the argument count check and the catching
 * of exceptions take place. Failures end in a log line or a false or zero result, not in an
 * exception from the called method.
 */
#include "platform/engine/Methods.h"

#include "platform/device/Log.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/TypeName.h"
#include "platform/engine/World.h"

#include <fmt/format.h>

#include <exception>

namespace Engine {

namespace {

// Log lines name a component as files do; a type without a registered name falls back to its full
// type name, marked as such.
std::string TypeLabel(const Component& c) {
    const std::string name = ComponentRegistry::NameOf(c);
    return name.empty() ? TypeFullName(c) + " (unregistered)" : name;
}

}  // namespace

std::string DescribeCallArg(const CallArg& arg) {
    struct Describe {
        std::string operator()(std::monostate) const { return "null"; }
        std::string operator()(bool b) const { return b ? "true" : "false"; }
        std::string operator()(std::int64_t i) const { return std::to_string(i); }
        std::string operator()(double d) const { return fmt::format("{}", d); }
        std::string operator()(const std::string& s) const { return fmt::format("\"{}\"", s); }
        std::string operator()(const Ref<Object>& r) const {
            return r ? "a link to " + TypeFullName(*r) : "a link to nothing";
        }
    };
    // The overloads match the alternatives of CallArg one for one, so a new kind of argument needs
    // its own here. Text is quoted to tell the string "3" from the number 3.
    return std::visit(Describe{}, arg);
}

bool Methods::Has(const Component& target, std::string_view method) {
    // Uses the same lookup as CallMethod, but says nothing about whether given arguments would
    // fit.
    return ComponentRegistry::FindMethod(target, method) != nullptr;
}

bool Methods::Call(Component& target, std::string_view method, const CallArgs& args) {
    return detail::CallMethod(target, method, args, false);
}

int Methods::SendMessage(GameObject& target, std::string_view method, const CallArgs& args) {
    return detail::SendMethodMessage(target, method, args, false);
}

bool detail::CallMethod(Component& target, std::string_view method, const CallArgs& given,
                        bool eventArgs) {
    if (!target.IsAlive()) {
        Platform::Log::Warning("engine", "call to '{}' not made: the component is destroyed",
                               std::string(method));
        return false;
    }
    // The method may destroy its own object: names are taken first, memory is kept.
    detail::World::Scope scope;
    const std::string where =
        fmt::format("'{}' of {} on '{}'", std::string(method), TypeLabel(target), target.name());
    const MethodBinding* binding = ComponentRegistry::FindMethod(target, method);
    if (!binding) {
        Platform::Log::Warning("engine", "call to {} not made: no such method registered", where);
        return false;
    }
    // A static empty list lets both branches yield a reference, without copying the arguments. An
    // event with one argument calls a method of arity 0 with none; a method of arity 2 still gets
    // the one and is refused below.
    static const CallArgs NONE;
    const CallArgs& args = eventArgs && binding->arity == 0 ? NONE : given;
    if (args.size() != binding->arity) {
        Platform::Log::Warning("engine", "call to {} not made: it takes {} arguments, given {}",
                               where, binding->arity, args.size());
        return false;
    }
    std::string error;
    try {
        // A false return means the arguments did not convert, with the reason in error. An
        // exception means the method had been entered, so its effects up to that point remain.
        if (binding->call(target, args, error)) return true;
        Platform::Log::Warning("engine", "call to {} not made: {}", where, error);
    } catch (const std::exception& e) {
        Platform::Log::Error("engine", "call to {} threw: {}", where, e.what());
    } catch (...) {
        Platform::Log::Error("engine", "call to {} threw a non-standard exception", where);
    }
    return false;
}

int detail::SendMethodMessage(GameObject& target, std::string_view method, const CallArgs& args,
                              bool eventArgs) {
    // A destroyed object gets nothing, without a log line; an inactive one is reported below.
    if (!target.IsAlive()) return 0;
    detail::World::Scope scope;
    if (!target.activeInHierarchy()) {
        Platform::Log::Warning("engine", "message '{}' to '{}' not sent: the object is inactive",
                               std::string(method), target.name());
        return 0;
    }
    // The receivers as of now: a call may add or remove components.
    std::vector<Ref<Component>> receivers;
    // Handles are collected, not plain pointers, because one receiver may destroy another that is
    // still waiting its turn.
    for (std::size_t i = 0; i < target.componentCount(); ++i) {
        Component* c = target.GetComponentAt(i);
        if (c && c->IsAlive() && Methods::Has(*c, method)) receivers.emplace_back(c);
    }
    if (receivers.empty()) {
        Platform::Log::Warning("engine", "message '{}' to '{}' has no receiver",
                               std::string(method), target.name());
        return 0;
    }
    int called = 0;
    for (const auto& r : receivers) {
        // A receiver destroyed meanwhile reads null and is passed over, and one that throws does
        // not stop the rest. Of three receivers, one destroyed and one throwing, the count is 1.
        if (Component* c = r.Get(); c && CallMethod(*c, method, args, eventArgs)) ++called;
    }
    return called;
}

int Methods::SendMessage(std::string_view objectName, std::string_view method,
                         const CallArgs& args) {
    GameObject* target = GameObject::Find(objectName);
    if (!target) {
        Platform::Log::Warning("engine",
                               "message '{}' to '{}' not sent: no active object of that name",
                               std::string(method), std::string(objectName));
        return 0;
    }
    // The reference picks the overload that takes an object, so the checks and the count are the
    // same as for a direct message.
    return SendMessage(*target, method, args);
}

}  // namespace Engine
