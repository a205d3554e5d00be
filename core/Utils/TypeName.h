#pragma once

#include <string>
#include <typeinfo>

namespace ZBCore::Utils {

// The full name of a C++ type in the system's dotted form: "ZBCore.Utils.CoroutineHelper".
std::string DottedTypeName(const std::type_info& type);

// T::TYPE_NAME when T declares one, else the dotted C++ name.
template <class T>
std::string FullTypeName() {
    if constexpr (requires { T::TYPE_NAME; }) {
        return T::TYPE_NAME;
    } else {
        return DottedTypeName(typeid(T));
    }
}

}  // namespace ZBCore::Utils
