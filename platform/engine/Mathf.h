#pragma once

#include <algorithm>
#include <cmath>
#include <limits>

namespace Engine {

// Scalar helpers with the usual game-engine meanings. Angles are in degrees
// unless a name says otherwise.
struct Mathf {
    static constexpr float PI = 3.14159265358979323846f;
    static constexpr float Deg2Rad = PI / 180.0f;
    static constexpr float Rad2Deg = 180.0f / PI;
    static constexpr float Epsilon = std::numeric_limits<float>::denorm_min();
    static constexpr float Infinity = std::numeric_limits<float>::infinity();

    static float Clamp(float value, float min, float max) {
        return value < min ? min : (value > max ? max : value);
    }
    static int Clamp(int value, int min, int max) {
        return value < min ? min : (value > max ? max : value);
    }
    static float Clamp01(float value) { return Clamp(value, 0.0f, 1.0f); }

    static float Lerp(float a, float b, float t) { return a + (b - a) * Clamp01(t); }
    static float LerpUnclamped(float a, float b, float t) { return a + (b - a) * t; }
    // Where `value` lies between a and b, limited to 0..1 (0 when a == b).
    static float InverseLerp(float a, float b, float value) {
        return a != b ? Clamp01((value - a) / (b - a)) : 0.0f;
    }

    // Steps `current` towards `target` by at most `maxDelta` (negative moves away).
    static float MoveTowards(float current, float target, float maxDelta) {
        if (std::fabs(target - current) <= maxDelta) return target;
        return current + (target > current ? maxDelta : -maxDelta);
    }

    // Equal within a few float steps of the larger magnitude.
    static bool Approximately(float a, float b) {
        return std::fabs(b - a) <
               std::max(1e-6f * std::max(std::fabs(a), std::fabs(b)), Epsilon * 8.0f);
    }

    // Wraps t into 0..length (never negative).
    static float Repeat(float t, float length) {
        return Clamp(t - std::floor(t / length) * length, 0.0f, length);
    }
    // Bounces t between 0 and length.
    static float PingPong(float t, float length) {
        t = Repeat(t, length * 2.0f);
        return length - std::fabs(t - length);
    }

    // Shortest signed difference from `current` to `target`, in -180..180.
    static float DeltaAngle(float current, float target) {
        float delta = Repeat(target - current, 360.0f);
        if (delta > 180.0f) delta -= 360.0f;
        return delta;
    }
    static float LerpAngle(float a, float b, float t) { return a + DeltaAngle(a, b) * Clamp01(t); }
    static float MoveTowardsAngle(float current, float target, float maxDelta) {
        float delta = DeltaAngle(current, target);
        if (-maxDelta < delta && delta < maxDelta) return target;
        return MoveTowards(current, current + delta, maxDelta);
    }

    // Hermite interpolation between from and to, with t limited to 0..1.
    static float SmoothStep(float from, float to, float t) {
        t = Clamp01(t);
        t = -2.0f * t * t * t + 3.0f * t * t;
        return to * t + from * (1.0f - t);
    }

    // One step of critically damped smoothing from current towards target;
    // velocity carries the state between steps (start it at 0). The smooth
    // time is about how long the value takes to get there (at least 0.0001 s);
    // maxSpeed limits how far from the target a step starts. A step that
    // would carry the value past the target stops on it, with velocity 0.
    static float SmoothDamp(float current, float target, float& velocity, float smoothTime,
                            float deltaTime, float maxSpeed = Infinity) {
        smoothTime = std::max(0.0001f, smoothTime);
        const float omega = 2.0f / smoothTime;
        const float x = omega * deltaTime;
        const float k = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
        const float maxChange = maxSpeed * smoothTime;
        const float change = Clamp(current - target, -maxChange, maxChange);
        const float moved = (velocity + omega * change) * deltaTime;
        const float result = (current - change) + (change + moved) * k;
        if (target - current > 0.0f ? result > target : result <= target) {
            velocity = 0.0f;
            return target;
        }
        velocity = (velocity - omega * moved) * k;
        return result;
    }

    // SmoothDamp for an angle in degrees: the target is first taken to within
    // half a turn of current, so the value goes the short way round (and is
    // not wrapped afterwards).
    static float SmoothDampAngle(float current, float target, float& velocity, float smoothTime,
                                 float deltaTime, float maxSpeed = Infinity) {
        return SmoothDamp(current, current + DeltaAngle(current, target), velocity, smoothTime,
                          deltaTime, maxSpeed);
    }
    // The same for an angle in radians.
    static float SmoothDampAngleRadians(float current, float target, float& velocity,
                                        float smoothTime, float deltaTime,
                                        float maxSpeed = Infinity) {
        float delta = Repeat(target - current, 2.0f * PI);
        if (delta > PI) delta -= 2.0f * PI;
        return SmoothDamp(current, current + delta, velocity, smoothTime, deltaTime, maxSpeed);
    }

    static float Sign(float f) { return f >= 0.0f ? 1.0f : -1.0f; }
    // Halves go to the even neighbour, as the game code expects of its engine.
    // The three saturate: NaN gives 0, results beyond int give INT_MIN or
    // INT_MAX (infinities included), never an undefined cast.
    static int RoundToInt(float f) { return SaturateToInt(std::nearbyint(f)); }
    static int FloorToInt(float f) { return SaturateToInt(std::floor(f)); }
    static int CeilToInt(float f) { return SaturateToInt(std::ceil(f)); }

    // A whole-valued float as an int, by the rule above.
    static int SaturateToInt(float whole) {
        if (std::isnan(whole)) return 0;
        // 2^31 is exact in float; every float below it converts.
        if (whole >= 2147483648.0f) return std::numeric_limits<int>::max();
        if (whole <= -2147483648.0f) return std::numeric_limits<int>::min();
        return static_cast<int>(whole);
    }
};

}  // namespace Engine
