#pragma once

#include <string>
#include <typeindex>
#include <typeinfo>

namespace Engine {

class Object;

// The full name of a C++ type as the system writes its class names: the
// namespaces and the class joined by '.', "ZBCore.Utils.BaseBehaviour" for
// ZBCore::Utils::BaseBehaviour; a class in no namespace is its bare name.
// Registered or not. A nested class reads like a namespace ("Outer.Inner");
// template arguments keep the compiler's spelling. Analytics records and
// singleton objects are named by it.
std::string TypeFullName(std::type_index type);
inline std::string TypeFullName(const std::type_info& type) {
    return TypeFullName(std::type_index(type));
}
template <class T>
std::string TypeFullName() {
    return TypeFullName(typeid(T));
}
// Of the object's own (most derived) type.
std::string TypeFullName(const Object& object);

}  // namespace Engine
