#pragma once

#include "platform/engine/CloneMap.h"
#include "platform/engine/Color.h"
#include "platform/engine/EnumNames.h"
#include "platform/engine/FieldContext.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/PersistentCall.h"
#include "platform/engine/Quaternion.h"
#include "platform/engine/Rect.h"
#include "platform/engine/Ref.h"
#include "platform/engine/TemplateRef.h"
#include "platform/engine/Vector2.h"
#include "platform/engine/Vector3.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <vector>

namespace Engine {

class ComponentRegistry;

namespace detail {
// The component's exact type is registered under that name.
bool IsRegisteredAs(const Component& c, std::string_view name);
const char* JsonTypeName(const nlohmann::json& j);
}  // namespace detail

// Reads one field value of type T from a scene or template file. Each kind
// returns false (after ctx.Fail) on a bad value and leaves the field as it
// was. Specialise it for further field types.
template <class T>
struct FieldCodec;

template <>
struct FieldCodec<bool> {
    static bool Read(const nlohmann::json& in, bool& out, FieldContext& ctx) {
        if (!in.is_boolean())
            return ctx.Fail(
                fmt::format("expected true or false, found {}", detail::JsonTypeName(in)));
        out = in.get<bool>();
        return true;
    }
};

template <class T>
requires(std::is_integral_v<T> && !std::is_same_v<T, bool>) struct FieldCodec<T> {
    static bool Read(const nlohmann::json& in, T& out, FieldContext& ctx) {
        if (in.is_number_unsigned()) {
            const auto v = in.get<std::uint64_t>();
            if (v > static_cast<std::uint64_t>(std::numeric_limits<T>::max()))
                return ctx.Fail(fmt::format("{} is out of range", v));
            out = static_cast<T>(v);
            return true;
        }
        if (in.is_number_integer()) {
            const auto v = in.get<std::int64_t>();
            if constexpr (std::is_unsigned_v<T>) {
                if (v < 0) return ctx.Fail(fmt::format("{} is out of range", v));
                if (static_cast<std::uint64_t>(v) >
                    static_cast<std::uint64_t>(std::numeric_limits<T>::max()))
                    return ctx.Fail(fmt::format("{} is out of range", v));
            } else {
                if (v < static_cast<std::int64_t>(std::numeric_limits<T>::min()) ||
                    v > static_cast<std::int64_t>(std::numeric_limits<T>::max()))
                    return ctx.Fail(fmt::format("{} is out of range", v));
            }
            out = static_cast<T>(v);
            return true;
        }
        return ctx.Fail(fmt::format("expected a whole number, found {}", detail::JsonTypeName(in)));
    }
};

template <class T>
requires std::is_floating_point_v<T>
struct FieldCodec<T> {
    static bool Read(const nlohmann::json& in, T& out, FieldContext& ctx) {
        if (!in.is_number())
            return ctx.Fail(fmt::format("expected a number, found {}", detail::JsonTypeName(in)));
        const double v = in.get<double>();
        if (std::is_same_v<T, float> && std::isfinite(v) &&
            std::fabs(v) > std::numeric_limits<float>::max())
            return ctx.Fail(fmt::format("{} is out of range", v));
        out = static_cast<T>(v);
        return true;
    }
};

// Enumerations are written by name ("MiddleCenter"; EnumNames.h) or by
// number. Write gives the name, or the number of a value that has none.
template <class T>
requires std::is_enum_v<T>
struct FieldCodec<T> {
    static_assert(NamedEnum<T>,
                  "an enumeration field needs a name table: specialise Engine::EnumNames "
                  "(platform/engine/EnumNames.h) beside the registration");

    static bool Read(const nlohmann::json& in, T& out, FieldContext& ctx) {
        const EnumTable& table = EnumTableOf<T>();
        if (in.is_string()) {
            const auto& name = in.get_ref<const std::string&>();
            const auto value = table.ValueOf(name);
            if (!value)
                return ctx.Fail(fmt::format("unknown name '{}' (one of {})", name, table.List()));
            out = static_cast<T>(*value);
            return true;
        }
        if (!in.is_number_integer())
            return ctx.Fail(fmt::format("expected a name (one of {}) or its number, found {}",
                                        table.List(), detail::JsonTypeName(in)));
        // A number stands as it is: some take values between the named ones
        // (a render queue of 2001).
        std::underlying_type_t<T> v{};
        if (!FieldCodec<std::underlying_type_t<T>>::Read(in, v, ctx)) return false;
        out = static_cast<T>(v);
        return true;
    }

    static nlohmann::json Write(T value) {
        const std::string_view name = EnumToName(value);
        if (name.empty()) return static_cast<std::int64_t>(value);
        return std::string(name);
    }
};

template <>
struct FieldCodec<std::string> {
    static bool Read(const nlohmann::json& in, std::string& out, FieldContext& ctx) {
        if (!in.is_string())
            return ctx.Fail(fmt::format("expected a string, found {}", detail::JsonTypeName(in)));
        out = in.get<std::string>();
        return true;
    }
};

namespace detail {
// [x, y, ...] or {"x": .., "y": .., ...}; missing members keep their value.
bool ReadFloats(const nlohmann::json& in, float* out, const char* const* names, int count,
                FieldContext& ctx);
}  // namespace detail

template <>
struct FieldCodec<Vector2> {
    static bool Read(const nlohmann::json& in, Vector2& out, FieldContext& ctx) {
        static constexpr const char* NAMES[] = {"x", "y"};
        float v[2] = {out.x, out.y};
        if (!detail::ReadFloats(in, v, NAMES, 2, ctx)) return false;
        out = {v[0], v[1]};
        return true;
    }
};

template <>
struct FieldCodec<Vector3> {
    static bool Read(const nlohmann::json& in, Vector3& out, FieldContext& ctx) {
        static constexpr const char* NAMES[] = {"x", "y", "z"};
        float v[3] = {out.x, out.y, out.z};
        if (!detail::ReadFloats(in, v, NAMES, 3, ctx)) return false;
        out = {v[0], v[1], v[2]};
        return true;
    }
};

// Written as Euler angles in degrees.
template <>
struct FieldCodec<Quaternion> {
    static bool Read(const nlohmann::json& in, Quaternion& out, FieldContext& ctx) {
        Vector3 euler = out.eulerAngles();
        if (!FieldCodec<Vector3>::Read(in, euler, ctx)) return false;
        out = Quaternion::Euler(euler);
        return true;
    }
};

// [r, g, b] or [r, g, b, a], or {"r", "g", "b", "a"}, channels 0..1.
template <>
struct FieldCodec<Color> {
    static bool Read(const nlohmann::json& in, Color& out, FieldContext& ctx) {
        static constexpr const char* NAMES[] = {"r", "g", "b", "a"};
        float v[4] = {out.r, out.g, out.b, out.a};
        const int count = in.is_array() && in.size() == 3 ? 3 : 4;
        if (!detail::ReadFloats(in, v, NAMES, count, ctx)) return false;
        out = {v[0], v[1], v[2], v[3]};
        return true;
    }
};

// [x, y, width, height] or {"x", "y", "width", "height"}.
template <>
struct FieldCodec<Rect> {
    static bool Read(const nlohmann::json& in, Rect& out, FieldContext& ctx) {
        static constexpr const char* NAMES[] = {"x", "y", "width", "height"};
        float v[4] = {out.x, out.y, out.width, out.height};
        if (!detail::ReadFloats(in, v, NAMES, 4, ctx)) return false;
        out = {v[0], v[1], v[2], v[3]};
        return true;
    }
};

template <class T>
struct FieldCodec<std::vector<T>> {
    static bool Read(const nlohmann::json& in, std::vector<T>& out, FieldContext& ctx) {
        if (!in.is_array())
            return ctx.Fail(fmt::format("expected a list, found {}", detail::JsonTypeName(in)));
        // Sized once: deferred references point into the elements.
        out.clear();
        out.resize(in.size());
        bool ok = true;
        for (std::size_t i = 0; i < in.size(); ++i) {
            FieldContext::Nested at(ctx, fmt::format("[{}]", i));
            ok = FieldCodec<T>::Read(in[i], out[i], ctx) && ok;
        }
        return ok;
    }
};

// A packaged template path, as a plain string.
template <>
struct FieldCodec<TemplateRef> {
    static bool Read(const nlohmann::json& in, TemplateRef& out, FieldContext& ctx);
};

// A link to an object of the same file: {"ref": "Root/Child"} for a
// GameObject, plus "component": "RegisteredName" for a component (without
// it, the first component of the field's type on that object). null clears.
// Set once the file (or the template inside a file) is built.
template <class T>
struct FieldCodec<Ref<T>> {
    static bool Read(const nlohmann::json& in, Ref<T>& out, FieldContext& ctx) {
        if (in.is_null()) {
            out.Reset();
            return true;
        }
        if (!in.is_object() || !in.contains("ref") || !in["ref"].is_string()) {
            return ctx.Fail(R"(expected a reference {"ref": "Path/To/Object"})");
        }
        std::string path = in["ref"].get<std::string>();
        std::string component;
        if (auto it = in.find("component"); it != in.end()) {
            if (!it->is_string()) return ctx.Fail("\"component\" must be a registered type name");
            component = it->get<std::string>();
        }
        ctx.Defer([&out, &ctx, where = ctx.where(), path = std::move(path),
                   component = std::move(component)] {
            FieldContext::Nested at(ctx, "");
            ctx.SetWhere(where);
            Resolve(out, ctx, path, component);
        });
        return true;
    }

private:
    static void Resolve(Ref<T>& out, FieldContext& ctx, const std::string& path,
                        const std::string& component) {
        GameObject* object = ctx.FindObject(path);
        if (!object) {
            ctx.Fail(fmt::format("reference to '{}': no such object in this file", path));
            return;
        }
        if constexpr (std::is_same_v<T, GameObject>) {
            if (!component.empty())
                ctx.Warn(
                    fmt::format("reference to '{}': \"component\" ignored for an object", path));
            out = Ref<GameObject>(object);
        } else {
            T* found = nullptr;
            if (component.empty()) {
                found = object->GetComponent<T>();
            } else {
                for (std::size_t i = 0; i < object->componentCount() && !found; ++i) {
                    Component* c = object->GetComponentAt(i);
                    if (detail::IsRegisteredAs(*c, component)) {
                        found = dynamic_cast<T*>(c);
                        if (!found) {
                            ctx.Fail(fmt::format("reference to '{}': {} is not of the field's type",
                                                 path, component));
                            return;
                        }
                    }
                }
            }
            if (!found) {
                ctx.Fail(fmt::format(
                    "reference to '{}': no {} there", path,
                    component.empty() ? std::string("component of the field's type") : component));
                return;
            }
            out = Ref<T>(found);
        }
    }
};

// A call for later: {"target": {"ref": ...[, "component": ...]}, "method":
// "Name"[, "args": [...]]} (PersistentCall.h). The target is set once the
// whole file is built; a component target without that method is logged.
template <>
struct FieldCodec<PersistentCall> {
    static bool Read(const nlohmann::json& in, PersistentCall& out, FieldContext& ctx);
};

// A list of such calls: [{...}, {...}].
template <>
struct FieldCodec<PersistentCallList> {
    static bool Read(const nlohmann::json& in, PersistentCallList& out, FieldContext& ctx);
};

namespace detail {
// Through the data type registered for `type` (ComponentRegistry::RegisterData).
bool ReadDataStruct(std::type_index type, void* out, const nlohmann::json& in, FieldContext& ctx);
void CopyDataStruct(std::type_index type, const void* from, void* to, const CloneMap& map);
}  // namespace detail

// Makes a registered data type readable as a field of a component or of
// another data type: inline as an object of its fields ({"speed": 2}, missing
// ones keep their value), or as the path of a data asset file of that type
// ("Configs/Gameplay"), whose fields are read in. Opt in beside the
// registration:
//
//     template <>
//     struct Engine::FieldCodec<StageData> : Engine::DataFieldCodec<StageData> {};
template <class T>
struct DataFieldCodec {
    static constexpr bool DATA_STRUCT = true;
    static bool Read(const nlohmann::json& in, T& out, FieldContext& ctx) {
        return detail::ReadDataStruct(std::type_index(typeid(T)), &out, in, ctx);
    }
};

// Copies one field from an original component to its copy
// (GameObject::Instantiate): links into the copied tree go to the copies,
// everything else is copied as it is. REMAPS says whether a value can hold
// links at all.
template <class T>
struct FieldCopy {
    static constexpr bool REMAPS = requires { FieldCodec<T>::DATA_STRUCT; };
    static void Copy(const T& from, T& to, const CloneMap& map) {
        if constexpr (REMAPS) {
            detail::CopyDataStruct(std::type_index(typeid(T)), &from, &to, map);
        } else {
            to = from;
        }
    }
};

template <class T>
struct FieldCopy<Ref<T>> {
    static constexpr bool REMAPS = true;
    static void Copy(const Ref<T>& from, Ref<T>& to, const CloneMap& map) { to = map.Remap(from); }
};

template <class T>
struct FieldCopy<std::vector<T>> {
    static constexpr bool REMAPS = FieldCopy<T>::REMAPS;
    static void Copy(const std::vector<T>& from, std::vector<T>& to, const CloneMap& map) {
        if constexpr (REMAPS) {
            to.clear();
            to.resize(from.size());
            for (std::size_t i = 0; i < from.size(); ++i)
                FieldCopy<T>::Copy(from[i], to[i], map);
        } else {
            to = from;
        }
    }
};

template <>
struct FieldCopy<PersistentCall> {
    static constexpr bool REMAPS = true;
    static void Copy(const PersistentCall& from, PersistentCall& to, const CloneMap& map) {
        to = from;
        to.target = map.Remap(from.target);
        for (CallArg& arg : to.args) {
            if (auto* link = std::get_if<Ref<Object>>(&arg)) *link = map.Remap(*link);
        }
    }
};

template <>
struct FieldCopy<PersistentCallList> {
    static constexpr bool REMAPS = true;
    static void Copy(const PersistentCallList& from, PersistentCallList& to, const CloneMap& map) {
        FieldCopy<std::vector<PersistentCall>>::Copy(from.calls, to.calls, map);
    }
};

}  // namespace Engine
