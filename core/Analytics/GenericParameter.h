#pragma once

#include "core/Analytics/AnalyticParameterTypes.h"

#include <string>
#include <type_traits>

namespace ZBAnalytics::Analytics {

// A numbered free-form parameter of GenericEvent: "generic_" + type word + "_" + index, so an
// int and a string at the same index are two parameters.
template <class T>
class GenericParameter : public FixedParameter<T> {
public:
    explicit GenericParameter(int index = 0) : m_index(index) {}

    // "unkown" is spelled so on the wire.
    static constexpr const char* TypeWord() {
        if constexpr (std::is_same_v<T, std::int32_t>)
            return "int";
        else if constexpr (std::is_same_v<T, std::string>)
            return "string";
        else if constexpr (std::is_same_v<T, float>)
            return "float";
        else if constexpr (std::is_same_v<T, bool>)
            return "bool";
        else
            return "unkown";
    }
    std::string Name() const override {
        return std::string("generic_") + TypeWord() + "_" + std::to_string(m_index);
    }
    int Index() const { return m_index; }

private:
    int m_index;
};

// The five fixed-index variants.
template <class T, int I>
class GenericParameterAt final : public GenericParameter<T> {
public:
    GenericParameterAt() : GenericParameter<T>(I) {}
};
template <class T>
using GenericParameter0 = GenericParameterAt<T, 0>;
template <class T>
using GenericParameter1 = GenericParameterAt<T, 1>;
template <class T>
using GenericParameter2 = GenericParameterAt<T, 2>;
template <class T>
using GenericParameter3 = GenericParameterAt<T, 3>;
template <class T>
using GenericParameter4 = GenericParameterAt<T, 4>;

}  // namespace ZBAnalytics::Analytics
