/*
 * Computes range mappings, angles, points on circles, nearest items and colour conversions. The
 * circle functions take and return angles in radians, while the ones built on Quaternion::Euler
 * take degrees, so an angle passed from one group to the other must be converted. Nothing is kept
 * between calls, but MoveInCircle reads the frame time, MakeRandomColour draws a random colour and
 * HexToColor logs text it cannot parse.
 */
#include "game/tools/MathHelper.h"

#include "platform/device/Log.h"
#include "platform/engine/ColorUtility.h"
#include "platform/engine/Time.h"
#include "platform/engine/Transform.h"

#include <algorithm>
#include <cmath>

using Engine::Mathf;
using Engine::Quaternion;
using Engine::Vector2;
using Engine::Vector3;

Vector2 MathHelper::Abs(const Vector2& v) {
    return {std::fabs(v.x), std::fabs(v.y)};
}

Vector3 MathHelper::Abs(const Vector3& v) {
    return {std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)};
}

Engine::Vector4 MathHelper::Abs(const Engine::Vector4& v) {
    return {std::fabs(v.x), std::fabs(v.y), std::fabs(v.z), std::fabs(v.w)};
}

float MathHelper::MapFloatUnclamped(float value, float inMin, float inMax, float outMin,
                                    float outMax) {
    // inMin and inMax must differ, since their difference is the divisor. Either range may run
    // backwards: 2 in 0..10 mapped onto 100..0 gives 2 * -100 / 10 + 100 = 80.
    return (value - inMin) * (outMax - outMin) / (inMax - inMin) + outMin;
}

float MathHelper::MapFloatClamped(float value, float inMin, float inMax, float outMin,
                                  float outMax) {
    return Mathf::Clamp(MapFloatUnclamped(value, inMin, inMax, outMin, outMax),
                        std::min(outMin, outMax), std::max(outMin, outMax));
}

float MathHelper::Remap(float value, float from1, float to1, float from2, float to2) {
    // The same line as MapFloatUnclamped, but it divides before scaling, so the last bits may
    // differ. from1 must not equal to1.
    return (value - from1) / (to1 - from1) * (to2 - from2) + from2;
}

float MathHelper::KeyInterpolate(float key, float minKey, float maxKey, float minValue,
                                 float maxValue) {
    return Mathf::Lerp(minValue, maxValue, Mathf::InverseLerp(minKey, maxKey, key));
}

std::int64_t MathHelper::LongPower(std::int64_t a, std::uint64_t n) {
    // Unsigned so that overflow wraps as two's complement instead of being undefined;
    // squaring keeps a huge n from looping for ever.
    std::uint64_t base = static_cast<std::uint64_t>(a);
    std::uint64_t result = 1;
    // The bits of n, lowest first, decide which squares go into the result. For a = 3 and n = 5
    // (binary 101), base runs 3, 9, 81 and result becomes 3, then 3 * 81 = 243.
    while (n > 0) {
        if (n & 1u) result *= base;
        base *= base;
        n >>= 1;
    }
    return static_cast<std::int64_t>(result);
}

float MathHelper::AngleBetween(const Vector2& vec1, const Vector2& vec2) {
    const float angle = Vector2::Angle(Vector2::right(), vec2 - vec1);
    // The y order supplies the sign: from (0, 0) to (1, -1) the angle is 45 degrees, returned as
    // -45.
    return vec2.y < vec1.y ? -angle : angle;
}

float MathHelper::AngleBetween3D(const Vector3& vec1, const Vector3& vec2) {
    const Vector3 d = vec2 - vec1;
    const float angle = Vector2::Angle(Vector2::right(), Vector2(d.x, d.y));
    return vec2.z < vec1.z ? -angle : angle;
}

Vector3 MathHelper::DirectionTo(const Vector3& from, const Vector3& target) {
    const Vector3 d = target - from;
    const float length = d.magnitude();
    // Keeps a zero length out of the division, which would give NaN components.
    return length > 0.0f ? d / length : Vector3::zero();
}

Vector2 MathHelper::DirectionTo(const Vector2& from, const Vector2& target) {
    const Vector2 d = target - from;
    const float length = d.magnitude();
    return length > 0.0f ? d / length : Vector2::zero();
}

Vector3 MathHelper::PerpendicularVector2D(const Vector3& vector, bool left) {
    return left ? Vector3(vector.y, -vector.x, 0.0f) : Vector3(-vector.y, vector.x, 0.0f);
}

Vector3 MathHelper::RotateDirectionByAngle(const Vector3& direction, float angle) {
    return Quaternion::Euler(0.0f, 0.0f, angle) * direction;
}

Quaternion MathHelper::LookAt2D(const Vector3& from, const Vector3& target) {
    const Vector3 d = from - target;
    return Quaternion::Euler(0.0f, 0.0f, std::atan2(d.y, d.x) * 57.29578f - 90.0f);
}

float MathHelper::AngleOnCircle(const Vector2& center, const Vector2& pointOnCircle) {
    return std::atan2(pointOnCircle.y - center.y, pointOnCircle.x - center.x);
}

float MathHelper::AngleOnCircle3D(const Vector3& center, const Vector3& point) {
    return AngleOnCircle({center.x, center.z}, {point.x, point.z});
}

Vector3 MathHelper::MoveInCircle(const Vector3& center, float radius, float angleOnCircle,
                                 float angularVelocity, bool clockWise) {
    // The advanced angle is not handed back, so a caller that keeps going round must advance its
    // own copy by the same amount.
    const float a =
        angleOnCircle + (clockWise ? -1.0f : 1.0f) * angularVelocity * Engine::Time::deltaTime();
    return {center.x + std::cos(a) * radius, center.y + std::sin(a) * radius, 0.0f};
}

Vector3 MathHelper::MoveInCircleByAngle3D(const Vector3& center, float startAngle, float angle) {
    return {center.x + std::cos(startAngle + angle), 0.0f, center.z + std::sin(startAngle + angle)};
}

Vector3 MathHelper::PointOnCircle(const Vector3& center, float angle) {
    return {center.x + std::cos(angle), center.y + std::sin(angle), 0.0f};
}

Vector3 MathHelper::PointOnCircle3D(const Vector3& center, float angle) {
    return {center.x + std::cos(angle), 0.0f, center.z + std::sin(angle)};
}

Vector3 MathHelper::RotateByAngle(const Vector3& vector, float angle) {
    // Takes the vector's angle about the origin, then the unit point further round: (3, 5, 0) has
    // angle 0, so a quarter turn gives about (0, 0, 1). A zero vector counts as angle 0.
    return MoveInCircleByAngle3D(Vector3::zero(), AngleOnCircle3D(Vector3::zero(), vector), angle);
}

Engine::Transform* MathHelper::GetClosest(const Vector3& referencePoint,
                                          const std::vector<Engine::Transform*>& transforms,
                                          float maxDistance) {
    Engine::Transform* closest = nullptr;
    // Starting at the limit lets one comparison test both the range and the nearest so far.
    float best = maxDistance;
    for (Engine::Transform* transform : transforms) {
        if (!transform) continue;
        const float distance = Vector3::Distance(referencePoint, transform->position());
        if (distance < best) {
            best = distance;
            closest = transform;
        }
    }
    return closest;
}

Vector3 MathHelper::GetClosest(const Vector3& referencePoint, const std::vector<Vector3>& points) {
    // Survives an empty list, so a caller must check for it before using the result as a position.
    Vector3 closest(-Mathf::Infinity, -Mathf::Infinity, -Mathf::Infinity);
    float best = Mathf::Infinity;
    for (const Vector3& point : points) {
        const float distance = Vector3::Distance(referencePoint, point);
        if (distance < best) {
            best = distance;
            closest = point;
        }
    }
    return closest;
}

float MathHelper::NormalizeAngle(float eulerAngle) {
    // fmod keeps the sign of its input, so a negative remainder needs one more turn: -450 gives
    // -90, then 270.
    float angle = std::fmod(eulerAngle, 360.0f);
    if (angle < 0.0f) angle += 360.0f;
    // A tiny negative remainder rounds up to a whole turn once 360 is added.
    return angle >= 360.0f ? 0.0f : angle;
}

float MathHelper::ClampAngle(float angle, float min, float max) {
    // k is the whole turns that bring the angle within 180 degrees of the middle of min..max. For
    // 300 with -30..30, k is 360, so the clamp runs from 330 to 390 and returns 330, not -30. min
    // must not exceed max.
    const float k = std::floor((angle - ((min + max) * 0.5f - 180.0f)) / 360.0f) * 360.0f;
    return Mathf::Clamp(angle, k + min, k + max);
}

Quaternion MathHelper::RoundRotation2D(const Quaternion& rotation, float anglePrecision) {
    const float z = rotation.eulerAngles().z;
    // Negated so that a NaN precision also takes this branch.
    if (!(anglePrecision > 0.0f)) return Quaternion::Euler(0.0f, 0.0f, z);
    // Euler angles read back from a quaternion carry float noise of about 1e-5
    // degrees; the small allowance keeps a true tie going up.
    const float steps = std::floor(z / anglePrecision + 0.5f + 1e-4f);
    return Quaternion::Euler(0.0f, 0.0f, steps * anglePrecision);
}

Vector3 MathHelper::LimitMagnitude(const Vector3& v, float maxMagnitude) {
    // Comparing squares avoids a square root for vectors already short enough. Squaring loses the
    // sign, so maxMagnitude must be zero or more.
    return v.sqrMagnitude() > maxMagnitude * maxMagnitude ? v.normalized() * maxMagnitude : v;
}

Vector2 MathHelper::LimitMagnitude(const Vector2& v, float maxMagnitude) {
    return v.sqrMagnitude() > maxMagnitude * maxMagnitude ? v.normalized() * maxMagnitude : v;
}

Engine::Color MathHelper::MakeRandomColour() {
    return Engine::ColorUtility::RandomHSV(0.0f, 0.8f, 0.5f, 0.8f, 0.8f, 1.0f);
}

Engine::Color MathHelper::HexToColor(std::string_view hexCode) {
    const std::string text = "#" + std::string(hexCode);
    // The return value alone cannot tell a failed parse from a valid "00000000"; the log entry is
    // the difference.
    if (auto colour = Engine::ColorUtility::ParseHtmlString(text)) return *colour;
    Platform::Log::Warning("MathHelper", "\"{}\" is not a hex colour; using clear", hexCode);
    return Engine::Color::clear();
}

std::string MathHelper::ColorToHex(const Engine::Color& colour) {
    return Engine::ColorUtility::ToHtmlStringRGBA(colour);
}

bool MathHelper::AreColoursEqual(const Engine::Color& colour1, const Engine::Color& colour2,
                                 float tolerance) {
    // The comparison is strict, so a tolerance of 0 makes even identical colours unequal. At 0.02,
    // channels of 0.50 and 0.51 match but 0.50 and 0.53 do not.
    return std::fabs(colour1.r - colour2.r) < tolerance &&
           std::fabs(colour1.g - colour2.g) < tolerance &&
           std::fabs(colour1.b - colour2.b) < tolerance &&
           std::fabs(colour1.a - colour2.a) < tolerance;
}
