#pragma once

#include "platform/engine/FieldCodec.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Methods.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <typeindex>
#include <utility>
#include <variant>
#include <vector>

namespace Engine {

// What a field's value is made of, for tools and tests that walk files
// without reading them: the names of an enumeration (of the field, or of the
// elements of a list field), and the registered data type of a data field
// (or of a list's elements).
struct FieldShape {
    const EnumTable* enumNames = nullptr;
    std::type_index dataType = typeid(void);
};

namespace detail {

template <class>
inline constexpr bool IS_VECTOR = false;
template <class U>
inline constexpr bool IS_VECTOR<std::vector<U>> = true;

template <class F>
FieldShape ShapeOf() {
    if constexpr (IS_VECTOR<F>) {
        return ShapeOf<typename F::value_type>();
    } else if constexpr (std::is_enum_v<F>) {
        return {&EnumTableOf<F>(), typeid(void)};
    } else if constexpr (requires { FieldCodec<F>::DATA_STRUCT; }) {
        return {nullptr, typeid(F)};
    } else {
        return {};
    }
}

}  // namespace detail

// One field a file may set on a registered component type.
struct FieldBinding {
    std::string name;
    // Reads the value into the component; false (logged) when it is bad.
    std::function<bool(Component&, const nlohmann::json&, FieldContext&)> read;
    // Copies it from an original to its copy (GameObject::Instantiate).
    std::function<void(const Component&, Component&, const CloneMap&)> copy;
    FieldShape shape;
};

// One method that files and messages may call by name.
struct MethodBinding {
    std::string name;
    std::size_t arity = 0;
    // Called with exactly `arity` arguments; false, with `error` set, when one
    // does not fit its parameter.
    std::function<bool(Component&, const CallArgs&, std::string& error)> call;
};

// A component type that scene and template files can name. Its registered
// fields are what files set and what GameObject::Instantiate copies.
struct ComponentType {
    std::string name;
    std::type_index type = typeid(void);
    std::function<Component*(GameObject&)> add;
    std::vector<FieldBinding> fields;
    std::vector<MethodBinding> methods;

    const FieldBinding* FindField(std::string_view fieldName) const;
    const MethodBinding* FindMethod(std::string_view methodName) const;
};

// One field of a registered data type.
struct DataFieldBinding {
    std::string name;
    std::function<bool(void*, const nlohmann::json&, FieldContext&)> read;
    std::function<void(const void*, void*, const CloneMap&)> copy;
    FieldShape shape;
};

// A plain struct that data asset files (DataAssets.h) and fields of that type
// (DataFieldCodec) are read into.
struct DataType {
    std::string name;
    std::type_index type = typeid(void);
    std::vector<DataFieldBinding> fields;
    // Whole-value copy (for GameObject::Instantiate; links are then remapped).
    std::function<void(const void* from, void* to)> assign;

    const DataFieldBinding* FindField(std::string_view fieldName) const;
};

// One field of a registered transform type.
struct TransformFieldBinding {
    std::string name;
    std::function<bool(Transform&, const nlohmann::json&, FieldContext&)> read;
    FieldShape shape;
    // Read before the type's other fields whatever the file's order (a preset
    // that the fields beside it refine).
    bool first = false;
};

// A Transform subclass that files may give an object in place of the plain
// transform ("transform": {"type": ..., "fields": {...}}, see Templates.h).
// Copies (GameObject::Instantiate) take its values through CopyFrom, so its
// fields are read, never copied, through the registry.
struct TransformType {
    std::string name;
    std::type_index type = typeid(void);
    Transform::Maker maker = nullptr;
    std::vector<TransformFieldBinding> fields;

    const TransformFieldBinding* FindField(std::string_view fieldName) const;
};

namespace detail {

template <class>
inline constexpr bool IS_REF = false;
template <class U>
inline constexpr bool IS_REF<Ref<U>> = true;

bool ArgFail(const CallArg& arg, std::size_t index, const char* wanted, std::string& error);

// Converts a call argument to a parameter of type P (decayed).
template <class P>
bool ArgTo(const CallArg& arg, P& out, std::size_t index, std::string& error) {
    if constexpr (std::is_same_v<P, bool>) {
        if (const bool* b = std::get_if<bool>(&arg)) {
            out = *b;
            return true;
        }
        return ArgFail(arg, index, "true or false", error);
    } else if constexpr (std::is_enum_v<P>) {
        std::underlying_type_t<P> v{};
        if (!ArgTo(arg, v, index, error)) return false;
        out = static_cast<P>(v);
        return true;
    } else if constexpr (std::is_integral_v<P>) {
        std::int64_t v = 0;
        if (const auto* i = std::get_if<std::int64_t>(&arg)) {
            v = *i;
        } else if (const double* d = std::get_if<double>(&arg);
                   d && std::isfinite(*d) && std::floor(*d) == *d && std::fabs(*d) < 9.2e18) {
            v = static_cast<std::int64_t>(*d);
        } else {
            return ArgFail(arg, index, "a whole number", error);
        }
        if (!std::in_range<P>(v)) return ArgFail(arg, index, "a whole number in range", error);
        out = static_cast<P>(v);
        return true;
    } else if constexpr (std::is_floating_point_v<P>) {
        if (const double* d = std::get_if<double>(&arg)) {
            out = static_cast<P>(*d);
            return true;
        }
        if (const auto* i = std::get_if<std::int64_t>(&arg)) {
            out = static_cast<P>(*i);
            return true;
        }
        return ArgFail(arg, index, "a number", error);
    } else if constexpr (std::is_same_v<P, std::string> || std::is_same_v<P, std::string_view>) {
        if (const auto* text = std::get_if<std::string>(&arg)) {
            out = P(*text);
            return true;
        }
        return ArgFail(arg, index, "a text", error);
    } else if constexpr (IS_REF<P> || std::is_pointer_v<P>) {
        using U = std::conditional_t<IS_REF<P>, typename std::pointer_traits<P>::element_type,
                                     std::remove_pointer_t<P>>;
        if (std::holds_alternative<std::monostate>(arg)) {
            out = P{};
            return true;
        }
        const auto* link = std::get_if<Ref<Object>>(&arg);
        if (!link) return ArgFail(arg, index, "a link", error);
        Object* o = link->Get();
        U* p = o ? dynamic_cast<U*>(o) : nullptr;
        if (o && !p) return ArgFail(arg, index, "a link of the parameter's type", error);
        if constexpr (IS_REF<P>) {
            out = Ref<U>(p);
        } else {
            out = p;
        }
        return true;
    } else {
        static_assert(sizeof(P) == 0,
                      "Method: parameters may be bool, numbers, enumerations, std::string, "
                      "std::string_view, Ref<T> or T*");
        return false;
    }
}

// What every builder's Field asks of a member: that it belongs to the registered type T (or
// a base), and, when copies take it, that its value can be copied.
template <class T, class C, class F, bool COPIED>
constexpr void CheckMember() {
    static_assert(std::is_base_of_v<C, T>, "Field: the member must belong to the registered type");
    static_assert(!COPIED || std::is_copy_assignable_v<F>, "Field: the value must be copyable");
}

// Puts `binding` at the end of `bindings`, or in place of the one of the same name.
template <class Binding>
void SetByName(std::vector<Binding>& bindings, Binding binding) {
    for (auto& existing : bindings) {
        if (existing.name == binding.name) {
            existing = std::move(binding);
            return;
        }
    }
    bindings.push_back(std::move(binding));
}

template <class... P, class F>
bool CallWithArgs(const CallArgs& args, std::string& error, F&& f) {
    std::tuple<P...> values{};
    const bool converted = [&]<std::size_t... I>(std::index_sequence<I...>) {
        return (ArgTo(args[I], std::get<I>(values), I, error) && ...);
    }
    (std::index_sequence_for<P...>{});
    if (!converted) return false;
    std::apply(f, values);
    return true;
}

}  // namespace detail

// Declares the fields and methods of one registered type:
// Register<T>(...).Field(...).Method(...)...
template <class T>
class ComponentTypeBuilder {
public:
    explicit ComponentTypeBuilder(ComponentType& type) : m_type(&type) {}

    // `member` may belong to T or to one of its bases.
    template <class C, class F>
    ComponentTypeBuilder& Field(std::string name, F C::*member) {
        detail::CheckMember<T, C, F, true>();
        detail::SetByName(
            m_type->fields,
            FieldBinding{std::move(name),
                         [member](Component& c, const nlohmann::json& in, FieldContext& ctx) {
                             return FieldCodec<F>::Read(in, static_cast<T&>(c).*member, ctx);
                         },
                         [member](const Component& from, Component& to, const CloneMap& map) {
                             FieldCopy<F>::Copy(static_cast<const T&>(from).*member,
                                                static_cast<T&>(to).*member, map);
                         },
                         detail::ShapeOf<F>()});
        return *this;
    }

    // A method callable by name (Methods, PersistentCall, messages); `method`
    // may belong to T or to one of its bases, and a virtual one calls the
    // override. Its parameters: see detail::ArgTo. Its result is dropped.
    template <class C, class R, class... P>
    ComponentTypeBuilder& Method(std::string name, R (C::*method)(P...)) {
        static_assert(std::is_base_of_v<C, T>,
                      "Method: the method must belong to the registered type");
        return AddMethod(std::move(name), sizeof...(P),
                         [method](Component& c, const CallArgs& args, std::string& error) {
                             return detail::CallWithArgs<std::decay_t<P>...>(
                                 args, error, [&c, method](auto&... values) {
                                     (static_cast<T&>(c).*method)(values...);
                                 });
                         });
    }
    template <class C, class R, class... P>
    ComponentTypeBuilder& Method(std::string name, R (C::*method)(P...) const) {
        static_assert(std::is_base_of_v<C, T>,
                      "Method: the method must belong to the registered type");
        return AddMethod(std::move(name), sizeof...(P),
                         [method](Component& c, const CallArgs& args, std::string& error) {
                             return detail::CallWithArgs<std::decay_t<P>...>(
                                 args, error, [&c, method](auto&... values) {
                                     (static_cast<const T&>(c).*method)(values...);
                                 });
                         });
    }

private:
    ComponentTypeBuilder& AddMethod(
        std::string name, std::size_t arity,
        std::function<bool(Component&, const CallArgs&, std::string&)> call) {
        detail::SetByName(m_type->methods, MethodBinding{std::move(name), arity, std::move(call)});
        return *this;
    }

    ComponentType* m_type;
};

// Declares the fields of one registered data type: RegisterData<T>(...).Field(...)...
template <class T>
class DataTypeBuilder {
public:
    explicit DataTypeBuilder(DataType& type) : m_type(&type) {}

    template <class C, class F>
    DataTypeBuilder& Field(std::string name, F C::*member) {
        detail::CheckMember<T, C, F, true>();
        detail::SetByName(
            m_type->fields,
            DataFieldBinding{std::move(name),
                             [member](void* object, const nlohmann::json& in, FieldContext& ctx) {
                                 return FieldCodec<F>::Read(in, static_cast<T*>(object)->*member,
                                                            ctx);
                             },
                             [member](const void* from, void* to, const CloneMap& map) {
                                 FieldCopy<F>::Copy(static_cast<const T*>(from)->*member,
                                                    static_cast<T*>(to)->*member, map);
                             },
                             detail::ShapeOf<F>()});
        return *this;
    }

private:
    DataType* m_type;
};

// Declares the fields of one registered transform type: RegisterTransform<T>(...).Field(...)...
template <class T>
class TransformTypeBuilder {
public:
    explicit TransformTypeBuilder(TransformType& type) : m_type(&type) {}

    template <class C, class F>
    TransformTypeBuilder& Field(std::string name, F C::*member) {
        // Read, never copied: see TransformType.
        detail::CheckMember<T, C, F, false>();
        detail::SetByName(m_type->fields,
                          TransformFieldBinding{
                              std::move(name),
                              [member](Transform& t, const nlohmann::json& in, FieldContext& ctx) {
                                  F value = static_cast<T&>(t).*member;
                                  if (!FieldCodec<F>::Read(in, value, ctx)) return false;
                                  T& typed = static_cast<T&>(t);
                                  typed.*member = value;
                                  if constexpr (requires { typed.OnFieldsRead(); })
                                      typed.OnFieldsRead();
                                  return true;
                              },
                              detail::ShapeOf<F>()});
        return *this;
    }

    // A value that is no member but sets several (an anchor preset): read as
    // a V, handed to `apply`, and read before the type's fields, so that the
    // fields a file gives beside it override what it set.
    template <class V>
    TransformTypeBuilder& Preset(std::string name, void (*apply)(T&, V)) {
        detail::SetByName(m_type->fields,
                          TransformFieldBinding{
                              std::move(name),
                              [apply](Transform& t, const nlohmann::json& in, FieldContext& ctx) {
                                  V value{};
                                  if (!FieldCodec<V>::Read(in, value, ctx)) return false;
                                  T& typed = static_cast<T&>(t);
                                  apply(typed, value);
                                  if constexpr (requires { typed.OnFieldsRead(); })
                                      typed.OnFieldsRead();
                                  return true;
                              },
                              detail::ShapeOf<V>(), true});
        return *this;
    }

private:
    TransformType* m_type;
};

// Type name -> factory, fields and methods, for scene and template files, and
// the data types of data asset files. Names are the system's own full type
// names ("ZBCore.Bootstrap"). Registering a component type is also what lets
// GameObject::Instantiate copy it: a copy gets its registered fields.
//
// This header is heavy (JSON and every field codec): component files do not
// include it. Each layer registers its types in one function of its own, in
// one file, called from the app (and by tests that load files naming them):
// Engine::RegisterEngineTypes(), App::RegisterComponents(), and so on. Fields
// are usually private, so the registering function is best a static member
// of the type, defined in that layer's registration file:
//
//     // core/CoreTypes.cpp
//     void Bootstrap::RegisterType() {
//         Engine::ComponentRegistry::Register<Bootstrap>("ZBCore.Bootstrap")
//             .Field("m_coreUIInterface", &Bootstrap::m_coreUIInterface)
//             .Method("OnSettingsPressed", &Bootstrap::OnSettingsPressed);
//     }
//     void ZBCore::RegisterCoreTypes() {
//         Engine::ComponentRegistry::AddStaticRegistration(&Bootstrap::RegisterType);
//     }
//
// A registration added with AddStaticRegistration (or a ComponentRegistrar)
// runs at once and again after every engine reset. A registrar in a static
// library only runs when its object file is linked in, i.e. when something
// else in that file is used.
class ComponentRegistry {
public:
    // Registers (or replaces, with a warning) the type of that name. A type
    // may be registered under more than one name (files may use any); its
    // first name stays the one NameOf gives.
    template <class T>
    static ComponentTypeBuilder<T> Register(std::string name) {
        static_assert(std::is_base_of_v<Component, T>,
                      "Register<T>: T must derive from Engine::Component");
        static_assert(std::is_default_constructible_v<T>,
                      "Register<T>: files build T with its default constructor");
        ComponentType& type = Add(std::move(name), typeid(T),
                                  [](GameObject& g) -> Component* { return g.AddComponent<T>(); });
        return ComponentTypeBuilder<T>(type);
    }

    static const ComponentType* Find(std::string_view name);
    // The entry of the component's exact type, or null when unregistered.
    static const ComponentType* TypeOf(const Component& component);
    static const ComponentType* FindByType(std::type_index type);
    // Registered name of the component's exact type, or "" when unregistered.
    static std::string NameOf(const Component& component);
    template <class T>
    static std::string NameOf() {
        return NameOf(std::type_index(typeid(T)));
    }
    static std::string NameOf(std::type_index type);
    // The component's exact type is registered under that name.
    static bool IsRegisteredAs(const Component& component, std::string_view name);
    static std::vector<std::string> Names();
    // The method of that name of the component's exact type, or null.
    static const MethodBinding* FindMethod(const Component& component, std::string_view name);

    // A data type (a plain, default-constructible struct) for data asset
    // files; the same naming rules as components.
    template <class T>
    static DataTypeBuilder<T> RegisterData(std::string name) {
        static_assert(std::is_default_constructible_v<T> && std::is_copy_assignable_v<T>,
                      "RegisterData<T>: T must be a plain, default-constructible struct");
        static_assert(!std::is_base_of_v<Object, T>,
                      "RegisterData<T>: engine objects are registered with Register");
        DataType& type = AddData(std::move(name), typeid(T));
        type.assign = [](const void* from, void* to) {
            *static_cast<T*>(to) = *static_cast<const T*>(from);
        };
        return DataTypeBuilder<T>(type);
    }
    static const DataType* FindData(std::string_view name);
    static const DataType* FindData(std::type_index type);
    // First registered name of the data type, or "".
    static std::string DataNameOf(std::type_index type);

    // A Transform subclass files may give an object ("UI.RectTransform");
    // the same naming rules as components. When T has an OnFieldsRead(), it
    // runs after each field a file sets (the values changed under it).
    template <class T>
    static TransformTypeBuilder<T> RegisterTransform(std::string name) {
        static_assert(std::is_base_of_v<Transform, T> && !std::is_same_v<Transform, T>,
                      "RegisterTransform<T>: T must derive from Engine::Transform");
        TransformType& type = AddTransform(std::move(name), typeid(T), &Transform::Make<T>);
        return TransformTypeBuilder<T>(type);
    }
    static const TransformType* FindTransform(std::string_view name);
    // The entry of the transform's exact type, or null when unregistered.
    static const TransformType* TransformTypeOf(const Transform& transform);

    // Back to the registrations made by ComponentRegistrar objects and
    // AddStaticRegistration (components and data types alike).
    static void Reset();
    // Runs the registration now and after every reset; the same function
    // added again is not added twice.
    static void AddStaticRegistration(void (*registration)());

private:
    static ComponentType& Add(std::string name, std::type_index type,
                              std::function<Component*(GameObject&)> add);
    static DataType& AddData(std::string name, std::type_index type);
    static TransformType& AddTransform(std::string name, std::type_index type,
                                       Transform::Maker maker);
};

// Runs a registration now and again after every registry reset.
class ComponentRegistrar {
public:
    explicit ComponentRegistrar(void (*registration)()) {
        ComponentRegistry::AddStaticRegistration(registration);
    }
};

}  // namespace Engine
