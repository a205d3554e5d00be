// Built with -ffp-contract=off and without fast maths (gameplay/CMakeLists.txt):
// each product and sum rounds to single precision on its own, in the order
// written, so no fused multiply-add moves the last bit.
#include "gameplay/motion/ZBEase.h"

#include "platform/engine/AnimationCurve.h"

#include <cmath>
#include <utility>

namespace ZBGameplay {

namespace {

constexpr float PI = 3.14159265f;
// 120 degrees in radians. The elastic curves multiply it by 10x, so their sine completes one swing
// for every 0.3 of x.
constexpr float C4 = (2.0f * PI) / 3.0f;
// Formed in single precision: 1.3962635, one step above the nearest float to 2π/4.5.
constexpr float C5 = (2.0f * PI) / 4.5f;
constexpr float IN_OUT_BACK_C2_PLUS_1 = ZBEase::IN_OUT_BACK_C2 + 1.0f;
// Doubled ahead of time because the first half of EaseInOutBack multiplies it by x where the
// formula wants 2x.
constexpr float IN_OUT_BACK_2_C2_PLUS_1 = IN_OUT_BACK_C2_PLUS_1 * 2.0f;

}  // namespace

// The switch has no default label: a number outside the enumeration, such as 31, runs past it to
// the same return that LINEAR reaches through its break.
ZBEase::EaseFunction ZBEase::GetEase(Type type) {
    switch (type) {
        case Type::IN_SINE:
            return &EaseInSine;
        case Type::OUT_SINE:
            return &EaseOutSine;
        case Type::IN_OUT_SINE:
            return &EaseInOutSine;
        case Type::IN_BACK:
            return &EaseInBack;
        case Type::OUT_BACK:
            return &EaseOutBack;
        case Type::IN_OUT_BACK:
            return &EaseInOutBack;
        case Type::IN_QUAD:
            return &EaseInQuad;
        case Type::OUT_QUAD:
            return &EaseOutQuad;
        case Type::IN_OUT_QUAD:
            return &EaseInOutQuad;
        case Type::IN_CUBIC:
            return &EaseInCubic;
        case Type::OUT_CUBIC:
            return &EaseOutCubic;
        case Type::IN_OUT_CUBIC:
            return &EaseInOutCubic;
        case Type::IN_QUART:
            return &EaseInQuart;
        case Type::OUT_QUART:
            return &EaseOutQuart;
        case Type::IN_OUT_QUART:
            return &EaseInOutQuart;
        case Type::IN_QUINT:
            return &EaseInQuint;
        case Type::OUT_QUINT:
            return &EaseOutQuint;
        case Type::IN_OUT_QUINT:
            return &EaseInOutQuint;
        case Type::IN_EXPO:
            return &EaseInExpo;
        case Type::OUT_EXPO:
            return &EaseOutExpo;
        case Type::IN_OUT_EXPO:
            return &EaseInOutExpo;
        case Type::IN_CIRC:
            return &EaseInCirc;
        case Type::OUT_CIRC:
            return &EaseOutCirc;
        case Type::IN_OUT_CIRC:
            return &EaseInOutCirc;
        case Type::IN_ELASTIC:
            return &EaseInElastic;
        case Type::OUT_ELASTIC:
            return &EaseOutElastic;
        case Type::IN_OUT_ELASTIC:
            return &EaseInOutElastic;
        case Type::IN_BOUNCE:
            return &EaseInBounce;
        case Type::OUT_BOUNCE:
            return &EaseOutBounce;
        case Type::IN_OUT_BOUNCE:
            return &EaseInOutBounce;
        case Type::LINEAR:
            break;
    }
    return &Linear;
}

// Null is dealt with before the lambda is made, because the lambda dereferences the curve on each
// call without a test.
ZBEase::EaseFunction ZBEase::GetEase(std::shared_ptr<const Engine::AnimationCurve> curve) {
    if (!curve) return GetEase(Type::LINEAR);
    return [curve = std::move(curve)](float value) { return curve->Evaluate(value); };
}

float ZBEase::Linear(float x) {
    return x;
}

float ZBEase::EaseInSine(float x) {
    return 1.0f - std::cos(x * PI * 0.5f);
}

float ZBEase::EaseOutSine(float x) {
    return std::sin(x * PI * 0.5f);
}

float ZBEase::EaseInOutSine(float x) {
    return (std::cos(x * PI) - 1.0f) * -0.5f;
}

// Computes 2.70158x³ - 1.70158x², which is negative until x is about 0.63: at 0.5 it gives about
// -0.088. Whatever consumes the result has to accept values below 0.
float ZBEase::EaseInBack(float x) {
    return x * IN_BACK_C3 * x * x + x * -IN_BACK_C1 * x;
}

// EaseInBack turned round: a runs from -1 to 0, and the curve passes 1 before settling, with about
// 1.088 at x = 0.5.
float ZBEase::EaseOutBack(float x) {
    const float a = x - 1.0f;
    return 1.0f + OUT_BACK_C3 * a * a * a + OUT_BACK_C1 * a * a;
}

// Each half is a back curve at half size, and both give 0.5 at x = 0.5. It leaves the range on
// both sides: about -0.1 at x = 0.25 and 1.1 at 0.75.
float ZBEase::EaseInOutBack(float x) {
    if (x < 0.5f) {
        const float d = 2.0f * x;
        return d * d * (IN_OUT_BACK_2_C2_PLUS_1 * x - IN_OUT_BACK_C2) * 0.5f;
    }
    const float a = 2.0f * x - 2.0f;
    return (a * a * (IN_OUT_BACK_C2_PLUS_1 * a + IN_OUT_BACK_C2) + 2.0f) * 0.5f;
}

float ZBEase::EaseInQuad(float x) {
    return x * x;
}

float ZBEase::EaseOutQuad(float x) {
    const float a = 1.0f - x;
    return 1.0f - a * a;
}

float ZBEase::EaseInOutQuad(float x) {
    if (x < 0.5f) return 2.0f * x * x;
    const float b = 2.0f - 2.0f * x;
    return 1.0f - 0.5f * (b * b);
}

float ZBEase::EaseInCubic(float x) {
    return x * x * x;
}

float ZBEase::EaseOutCubic(float x) {
    const float a = 1.0f - x;
    return 1.0f - a * a * a;
}

float ZBEase::EaseInOutCubic(float x) {
    if (x < 0.5f) return 4.0f * x * x * x;
    const float b = 2.0f - 2.0f * x;
    return 1.0f - 0.5f * (b * b * b);
}

float ZBEase::EaseInQuart(float x) {
    return x * x * x * x;
}

float ZBEase::EaseOutQuart(float x) {
    const float a = 1.0f - x;
    return 1.0f - a * a * a * a;
}

float ZBEase::EaseInOutQuart(float x) {
    if (x < 0.5f) return 8.0f * x * x * x * x;
    const float b = 2.0f - 2.0f * x;
    return 1.0f - 0.5f * (b * b * b * b);
}

float ZBEase::EaseInQuint(float x) {
    return x * x * x * x * x;
}

float ZBEase::EaseOutQuint(float x) {
    const float a = 1.0f - x;
    return 1.0f - a * a * a * a * a;
}

float ZBEase::EaseInOutQuint(float x) {
    if (x < 0.5f) return 16.0f * x * x * x * x * x;
    const float b = 2.0f - 2.0f * x;
    return 1.0f - 0.5f * (b * b * b * b * b);
}

float ZBEase::EaseInExpo(float x) {
    // The formula alone would give 2^-10, about 0.001, at the start, so a tween would begin with a
    // small jump.
    if (x == 0.0f) return 0.0f;
    return std::exp2(10.0f * x - 10.0f);
}

float ZBEase::EaseOutExpo(float x) {
    // The formula stops at 1 - 2^-10 here, just short of the end.
    if (x == 1.0f) return 1.0f;
    return 1.0f - std::exp2(-10.0f * x);
}

// Both ends need the exact tests for the same reason as the one-sided curves. The halves meet at x
// = 0.5, where each exponent is 0 and each gives 0.5.
float ZBEase::EaseInOutExpo(float x) {
    if (x == 0.0f) return 0.0f;
    if (x == 1.0f) return 1.0f;
    if (x < 0.5f) return std::exp2(20.0f * x - 10.0f) * 0.5f;
    return (2.0f - std::exp2(-20.0f * x + 10.0f)) * 0.5f;
}

float ZBEase::EaseInCirc(float x) {
    return 1.0f - std::sqrt(1.0f - x * x);
}

float ZBEase::EaseOutCirc(float x) {
    const float a = x - 1.0f;
    return std::sqrt(1.0f - a * a);
}

// Two quarter circles at half size: x = 0.3 gives d = 0.6 and a result of 0.1, and x = 0.7 gives b
// = 0.6 and 0.9.
float ZBEase::EaseInOutCirc(float x) {
    if (x < 0.5f) {
        const float d = 2.0f * x;
        return (1.0f - std::sqrt(1.0f - d * d)) * 0.5f;
    }
    const float b = 2.0f - 2.0f * x;
    return (std::sqrt(1.0f - b * b) + 1.0f) * 0.5f;
}

// A sine under an envelope that grows to 1 at the end. It swings below 0 on the way, to about
// -0.35 at x = 0.85. The two tests make the end values exact, which the rounded sine and the
// envelope do not promise.
float ZBEase::EaseInElastic(float x) {
    if (x == 0.0f) return 0.0f;
    if (x == 1.0f) return 1.0f;
    return -std::exp2(10.0f * x - 10.0f) * std::sin((10.0f * x - 10.75f) * C4);
}

// The same swing with a decaying envelope, placed around 1: x = 0.15 overshoots to about 1.35.
float ZBEase::EaseOutElastic(float x) {
    if (x == 0.0f) return 0.0f;
    if (x == 1.0f) return 1.0f;
    return std::exp2(-10.0f * x) * std::sin((10.0f * x - 0.75f) * C4) + 1.0f;
}

float ZBEase::EaseInOutElastic(float x) {
    if (x == 0.0f) return 0.0f;
    if (x == 1.0f) return 1.0f;
    if (x < 0.5f)
        return -0.5f * std::exp2(20.0f * x - 10.0f) * std::sin((20.0f * x - 11.125f) * C5);
    // At x = 0.5 the sine's angle is -1.125 * C5, a quarter turn back, so its value is -1 and both
    // halves give 0.5. Changing 11.125 or C5 alone would open a gap there.
    return 0.5f * std::exp2(10.0f - 20.0f * x) * std::sin((20.0f * x - 11.125f) * C5) + 1.0f;
}

// The bounce played backwards and upside down, so a change to EaseOutBounce changes this curve
// too.
float ZBEase::EaseInBounce(float x) {
    return 1.0f - EaseOutBounce(1.0f - x);
}

// Four parabolas of equal steepness that touch 1 where they join, at x of about 0.364, 0.727 and
// 0.909. After the first, x is shifted to the middle of its arc and the added constant is that
// arc's low point: x = 0.5 becomes about -0.045 and gives 0.015625 + 0.75 = 0.765625.
float ZBEase::EaseOutBounce(float x) {
    if (x < 1.0f / OUT_BOUNCE_D1) return OUT_BOUNCE_N1 * x * x;
    if (x < 2.0f / OUT_BOUNCE_D1) {
        x -= 1.5f / OUT_BOUNCE_D1;
        return OUT_BOUNCE_N1 * x * x + 0.75f;
    }
    // This one breakpoint is compared in double precision.
    if (static_cast<double>(x) < 2.5 / static_cast<double>(OUT_BOUNCE_D1)) {
        x -= 2.25f / OUT_BOUNCE_D1;
        return OUT_BOUNCE_N1 * x * x + 0.9375f;
    }
    x -= 2.625f / OUT_BOUNCE_D1;
    return OUT_BOUNCE_N1 * x * x + 0.984375f;
}

// Each half runs a whole bounce at half height, the first one reversed: x = 0.25 gives (1 -
// 0.765625) / 2, about 0.117.
float ZBEase::EaseInOutBounce(float x) {
    if (x < 0.5f) return (1.0f - EaseOutBounce(1.0f - 2.0f * x)) * 0.5f;
    return (1.0f + EaseOutBounce(2.0f * x - 1.0f)) * 0.5f;
}

}  // namespace ZBGameplay
