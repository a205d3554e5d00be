#pragma once

#include "platform/engine/FieldCodec.h"
#include "platform/engine/GameObject.h"

#include <nlohmann/json.hpp>

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <vector>

namespace Engine {

// One field a file may set on a registered component type.
struct FieldBinding {
    std::string name;
    // Reads the value into the component; false (logged) when it is bad.
    std::function<bool(Component&, const nlohmann::json&, FieldContext&)> read;
};

// A component type that scene and template files can name.
struct ComponentType {
    std::string name;
    std::type_index type = typeid(void);
    std::function<Component*(GameObject&)> add;
    std::vector<FieldBinding> fields;

    const FieldBinding* FindField(std::string_view fieldName) const;
};

// Declares the fields of one registered type: Register<T>(...).Field(...)...
template <class T>
class ComponentTypeBuilder {
public:
    explicit ComponentTypeBuilder(ComponentType& type) : m_type(&type) {}

    // `member` may belong to T or to one of its bases.
    template <class C, class F>
    ComponentTypeBuilder& Field(std::string name, F C::*member) {
        static_assert(std::is_base_of_v<C, T>,
                      "Field: the member must belong to the registered type");
        FieldBinding binding{std::move(name),
                             [member](Component& c, const nlohmann::json& in, FieldContext& ctx) {
                                 return FieldCodec<F>::Read(in, static_cast<T&>(c).*member, ctx);
                             }};
        for (auto& existing : m_type->fields) {
            if (existing.name == binding.name) {
                existing = std::move(binding);
                return *this;
            }
        }
        m_type->fields.push_back(std::move(binding));
        return *this;
    }

private:
    ComponentType* m_type;
};

// Type name -> factory and fields, for scene and template files. Names are
// the system's own full type names ("ZBCore.Bootstrap").
//
// Register explicitly (e.g. a RegisterComponents() function run at start-up)
// or through a ComponentRegistrar in the type's .cpp. Fields are usually
// private, so the registering function is best a static member of the type:
//
//     void Bootstrap::RegisterType() {
//         Engine::ComponentRegistry::Register<Bootstrap>("ZBCore.Bootstrap")
//             .Field("m_coreUIInterface", &Bootstrap::m_coreUIInterface);
//     }
//     static const Engine::ComponentRegistrar s_registrar(&Bootstrap::RegisterType);
//
// A registrar in a static library only runs when its object file is linked
// in, i.e. when something else in that file is used.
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

    // Back to the registrations made by ComponentRegistrar objects.
    static void Reset();
    static void AddStaticRegistration(void (*registration)());

private:
    static ComponentType& Add(std::string name, std::type_index type,
                              std::function<Component*(GameObject&)> add);
};

// Runs a registration now and again after every registry reset.
class ComponentRegistrar {
public:
    explicit ComponentRegistrar(void (*registration)()) {
        ComponentRegistry::AddStaticRegistration(registration);
    }
};

}  // namespace Engine
