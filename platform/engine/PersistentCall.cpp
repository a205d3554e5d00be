/*
 * Turns JSON descriptions of method calls into PersistentCall values and carries them out when an
 * event fires. Reading has two stages: the codec checks the entry and stores the method name and
 * plain arguments at once, while links to objects are queued on the FieldContext and looked up
 * when that deferred work runs. Until then a target is unset, so the queued work has to run before
 * the first Invoke. Invoke then picks component call or object message by the target's actual
 * type.
 */
#include "platform/engine/PersistentCall.h"

#include "platform/device/Log.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/FieldCodec.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/World.h"

#include <fmt/format.h>

#include <cstdint>
#include <limits>

namespace Engine {

namespace {

// {"ref": "Path"[, "component": "Type"]}
bool ReadLink(const nlohmann::json& in, std::string& path, std::string& component,
              FieldContext& ctx) {
    // The order of the tests matters: indexing a const json object with a key it lacks is not
    // allowed, so contains comes before in["ref"].
    if (!in.is_object() || !in.contains("ref") || !in["ref"].is_string())
        return ctx.Fail(R"(expected a link {"ref": "Path/To/Object"})");
    path = in["ref"].get<std::string>();
    // An empty component name means the object itself. It results both from a link without
    // "component" and from one that gives "component": "".
    component.clear();
    if (auto it = in.find("component"); it != in.end()) {
        if (!it->is_string()) return ctx.Fail("\"component\" must be a registered type name");
        component = it->get<std::string>();
    }
    return true;
}

// The object at `path`, or its first component registered as `component`.
Object* ResolveLink(FieldContext& ctx, const std::string& path, const std::string& component) {
    GameObject* object = ctx.FindObject(path);
    if (!object) {
        ctx.Fail(fmt::format("reference to '{}': no such object in this file", path));
        return nullptr;
    }
    if (component.empty()) return object;
    // The lowest index wins when several components match, and null slots are passed over.
    for (std::size_t i = 0; i < object->componentCount(); ++i) {
        Component* c = object->GetComponentAt(i);
        if (c && ComponentRegistry::IsRegisteredAs(*c, component)) return c;
    }
    ctx.Fail(fmt::format("reference to '{}': no {} there", path, component));
    return nullptr;
}

// Defers setting `out` to the link, with the file location of now.
void DeferLink(FieldContext& ctx, std::string path, std::string component,
               std::function<void(Object*)> set) {
    // The location is copied now because the context will have moved on by the time this runs, and
    // a failed lookup should still be logged against the link's own place. The context itself is
    // held by reference and must outlive the queued work.
    ctx.Defer([&ctx, where = ctx.where(), path = std::move(path), component = std::move(component),
               set = std::move(set)] {
        FieldContext::Nested at(ctx, "");
        ctx.SetWhere(where);
        set(ResolveLink(ctx, path, component));
    });
}

}  // namespace

bool PersistentCall::Invoke(const CallArgs& given) const {
    detail::World::Scope scope;
    // Copies: the call may change the field this call lives in.
    const std::string name = method;
    // The two argument sources are never merged: a list from the file replaces the event's
    // arguments entirely.
    const CallArgs passed = fixedArgs ? args : given;
    Object* o = target.Get();
    if (!o) {
        Platform::Log::Warning("engine",
                               "call to '{}' not made: its target is gone or was never set", name);
        return false;
    }
    if (auto* c = dynamic_cast<Component*>(o))
        return detail::CallMethod(*c, name, passed, !fixedArgs);
    // The send yields a count, so the call succeeds if at least one component took the message.
    if (auto* g = dynamic_cast<GameObject*>(o))
        return detail::SendMethodMessage(*g, name, passed, !fixedArgs) > 0;
    Platform::Log::Warning("engine",
                           "call to '{}' not made: its target is not an object or component", name);
    return false;
}

void PersistentCallList::Invoke(const CallArgs& given) const {
    // The list as it stands, in memory that lasts the whole loop: a call may
    // change the list or destroy its owner.
    detail::World::Scope scope;
    // Calls added while the loop runs wait for the next Invoke, and calls removed meanwhile still
    // run in this one.
    const std::vector<PersistentCall> snapshot = calls;
    for (const PersistentCall& call : snapshot)
        call.Invoke(given);
}

// Every check comes before the first write to `out`, so a failed read leaves the earlier value as
// it was. The links found are only checked for shape here; whether their objects exist shows later
// and does not change the result of this read.
bool FieldCodec<PersistentCall>::Read(const nlohmann::json& in, PersistentCall& out,
                                      FieldContext& ctx) {
    if (!in.is_object())
        return ctx.Fail(R"(expected a call {"target": {"ref": ...}, "method": "Name"})");
    auto methodIt = in.find("method");
    if (methodIt == in.end() || !methodIt->is_string() || methodIt->get<std::string>().empty())
        return ctx.Fail("a call needs a \"method\" name");
    auto targetIt = in.find("target");
    if (targetIt == in.end()) return ctx.Fail(R"(a call needs a "target" {"ref": ...})");
    std::string path, component;
    {
        FieldContext::Nested at(ctx, " target");
        if (!ReadLink(*targetIt, path, component, ctx)) return false;
    }

    CallArgs args;
    std::vector<std::pair<std::size_t, nlohmann::json>> links;
    // The presence of the key decides, not its content: "args": [] fixes an empty argument list,
    // and the event's own values are then not passed.
    const bool fixedArgs = in.contains("args");
    if (fixedArgs) {
        const nlohmann::json& list = in["args"];
        if (!list.is_array()) return ctx.Fail("\"args\" must be a list");
        args.resize(list.size());
        for (std::size_t i = 0; i < list.size(); ++i) {
            const nlohmann::json& a = list[i];
            FieldContext::Nested at(ctx, fmt::format(" args[{}]", i));
            if (a.is_null()) {
                args[i] = std::monostate{};
            } else if (a.is_boolean()) {
                args[i] = a.get<bool>();
            } else if (a.is_number_unsigned()) {
                // Unsigned has to be tested before the general integer case, which is also true
                // for unsigned numbers. Arguments hold signed 64-bit values, so
                // 9223372036854775807 is accepted and 9223372036854775808 fails instead of
                // wrapping to a negative number.
                const auto v = a.get<std::uint64_t>();
                if (v > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
                    return ctx.Fail(fmt::format("{} is out of range", v));
                args[i] = static_cast<std::int64_t>(v);
            } else if (a.is_number_integer()) {
                args[i] = a.get<std::int64_t>();
            } else if (a.is_number()) {
                args[i] = a.get<double>();
            } else if (a.is_string()) {
                args[i] = a.get<std::string>();
            } else if (a.is_object()) {
                std::string p, c;
                if (!ReadLink(a, p, c, ctx)) return false;
                // Only the position and the link are kept; the slot in the argument list is filled
                // when the link is resolved.
                links.emplace_back(i, a);
            } else {
                return ctx.Fail(fmt::format("an argument cannot be {}", a.type_name()));
            }
        }
    }

    out.target.Reset();
    out.method = methodIt->get<std::string>();
    out.args = std::move(args);
    out.fixedArgs = fixedArgs;
    // The callback writes through a reference to `out`, so the call must stay at the same address
    // until the deferred work has run. An unresolved target leaves the Ref reset, and Invoke then
    // logs and returns false.
    DeferLink(ctx, path, component, [&out, &ctx](Object* o) {
        if (!o) return;
        out.target = Ref<Object>(o);
        auto* c = dynamic_cast<Component*>(o);
        if (!c) return;  // a message: the object's components may change meanwhile
        const MethodBinding* m = ComponentRegistry::FindMethod(*c, out.method);
        if (!m) {
            // A missing method or a wrong argument count is only a warning, and the call is kept.
            // The count can be checked just for fixed arguments, since the event's own are not
            // known before Invoke.
            ctx.Warn(
                fmt::format("{} has no method '{}'", ComponentRegistry::NameOf(*c), out.method));
        } else if (out.fixedArgs && m->arity != out.args.size()) {
            ctx.Warn(fmt::format("'{}' takes {} arguments, the call gives {}", out.method, m->arity,
                                 out.args.size()));
        }
    });
    for (const auto& [index, link] : links) {
        std::string p, c;
        // This parse cannot fail, as the same link passed ReadLink in the loop above.
        ReadLink(link, p, c, ctx);
        DeferLink(ctx, std::move(p), std::move(c),
                  [&out, i = index](Object* o) { out.args[i] = Ref<Object>(o); });
    }
    return true;
}

bool FieldCodec<PersistentCallList>::Read(const nlohmann::json& in, PersistentCallList& out,
                                          FieldContext& ctx) {
    // Checked here so that the message speaks of calls; the elements are then read by the general
    // vector codec.
    if (!in.is_array())
        return ctx.Fail(fmt::format("expected a list of calls, found {}", in.type_name()));
    return FieldCodec<std::vector<PersistentCall>>::Read(in, out.calls, ctx);
}

}  // namespace Engine
