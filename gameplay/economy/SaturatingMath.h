#pragma once

#include <cmath>
#include <cstdint>
#include <limits>
#include <type_traits>

namespace ZBGameplay {

// Counters, balances and costs stop at the limits of their type instead of
// wrapping round (a balance at the top stays there, it never turns negative).
struct SaturatingMath {
    template <class T>
    requires std::is_signed_v<T> && std::is_integral_v<T>
    static T Add(T a, T b) {
        T sum;
        if (!__builtin_add_overflow(a, b, &sum)) return sum;
        return b > 0 ? std::numeric_limits<T>::max() : std::numeric_limits<T>::min();
    }

    template <class T>
    requires std::is_signed_v<T> && std::is_integral_v<T>
    static T Subtract(T a, T b) {
        T difference;
        if (!__builtin_sub_overflow(a, b, &difference)) return difference;
        return b < 0 ? std::numeric_limits<T>::max() : std::numeric_limits<T>::min();
    }

    template <class T>
    requires std::is_signed_v<T> && std::is_integral_v<T>
    static T Multiply(T a, T b) {
        T product;
        if (!__builtin_mul_overflow(a, b, &product)) return product;
        return (a < 0) != (b < 0) ? std::numeric_limits<T>::min() : std::numeric_limits<T>::max();
    }

    // Truncated toward zero; beyond the range the nearest limit, NaN 0.
    template <class F>
    requires std::is_floating_point_v<F>
    static std::int64_t TruncateToInt64(F value) {
        if (std::isnan(value)) return 0;
        // 2^63 is exact in every floating type; the largest int64 is not.
        constexpr F LIMIT = static_cast<F>(9223372036854775808.0);
        if (value >= LIMIT) return std::numeric_limits<std::int64_t>::max();
        if (value < -LIMIT) return std::numeric_limits<std::int64_t>::min();
        return static_cast<std::int64_t>(value);
    }

    // Rounded to the nearest whole number, a half to the even one (2.5 -> 2,
    // 3.5 -> 4), then as TruncateToInt64.
    static std::int64_t RoundHalfEvenToInt64(float value) {
        return TruncateToInt64(std::nearbyint(value));
    }

    // The int64 value clamped into int32.
    static std::int32_t ClampToInt32(std::int64_t value) {
        if (value > std::numeric_limits<std::int32_t>::max())
            return std::numeric_limits<std::int32_t>::max();
        if (value < std::numeric_limits<std::int32_t>::min())
            return std::numeric_limits<std::int32_t>::min();
        return static_cast<std::int32_t>(value);
    }
};

}  // namespace ZBGameplay
