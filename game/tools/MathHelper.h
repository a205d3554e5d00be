#pragma once

#include "platform/engine/Color.h"
#include "platform/engine/Mathf.h"
#include "platform/engine/Quaternion.h"
#include "platform/engine/Vector2.h"
#include "platform/engine/Vector3.h"
#include "platform/engine/Vector4.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace Engine {
class Transform;
}

// Maths and colour helpers shared by the game's components: range mapping,
// angles and circles in the x-y (2D) and x-z (ground) planes, nearest-point
// searches and HTML colour text. Angles are in degrees unless a name or
// comment says radians. Stateless.
class MathHelper {
public:
    MathHelper() = delete;

    static Engine::Vector2 Abs(const Engine::Vector2& v);
    static Engine::Vector3 Abs(const Engine::Vector3& v);
    static Engine::Vector4 Abs(const Engine::Vector4& v);

    // Linear map of inMin..inMax onto outMin..outMax, extrapolated outside.
    static float MapFloatUnclamped(float value, float inMin, float inMax, float outMin,
                                   float outMax);
    // The same, kept between outMin and outMax (either order).
    static float MapFloatClamped(float value, float inMin, float inMax, float outMin, float outMax);
    static float Remap(float value, float from1, float to1, float from2, float to2);
    // minValue..maxValue at where key lies in minKey..maxKey, limited to the
    // ends (minValue when the keys are equal).
    static float KeyInterpolate(float key, float minKey, float maxKey, float minValue,
                                float maxValue);
    // a to the power n in 64-bit integers, wrapping on overflow; 1 for n = 0.
    static std::int64_t LongPower(std::int64_t a, std::uint64_t n);

    // Degrees from the x axis to vec2 - vec1, negative when vec2 lies below vec1.
    static float AngleBetween(const Engine::Vector2& vec1, const Engine::Vector2& vec2);
    // The x-y part's angle from the x axis, signed by z (negative when vec2.z < vec1.z).
    static float AngleBetween3D(const Engine::Vector3& vec1, const Engine::Vector3& vec2);
    // Unit vector from `from` to `target`; zero when the two are the same point.
    static Engine::Vector3 DirectionTo(const Engine::Vector3& from, const Engine::Vector3& target);
    static Engine::Vector2 DirectionTo(const Engine::Vector2& from, const Engine::Vector2& target);
    // (v.y, -v.x, 0) when left, else (-v.y, v.x, 0).
    static Engine::Vector3 PerpendicularVector2D(const Engine::Vector3& vector, bool left = true);
    // Turned by angle degrees about the z axis.
    static Engine::Vector3 RotateDirectionByAngle(const Engine::Vector3& direction, float angle);
    // A z rotation that points a sprite's up axis from `from` at `target`.
    static Engine::Quaternion LookAt2D(const Engine::Vector3& from, const Engine::Vector3& target);

    // Radians of the point around the centre, from the x axis (x-y plane).
    static float AngleOnCircle(const Engine::Vector2& center, const Engine::Vector2& pointOnCircle);
    // The same in the x-z plane.
    static float AngleOnCircle3D(const Engine::Vector3& center, const Engine::Vector3& point);
    // One frame's step round a circle in the x-y plane: the point at
    // angleOnCircle (radians) advanced by angularVelocity (radians a second)
    // times the scaled frame time, backwards when clockWise.
    static Engine::Vector3 MoveInCircle(const Engine::Vector3& center, float radius,
                                        float angleOnCircle, float angularVelocity,
                                        bool clockWise = false);
    // The unit-circle point at startAngle + angle (radians) in the x-z plane.
    static Engine::Vector3 MoveInCircleByAngle3D(const Engine::Vector3& center, float startAngle,
                                                 float angle);
    // The unit-circle point at angle radians: in the x-y plane, or x-z for 3D.
    static Engine::Vector3 PointOnCircle(const Engine::Vector3& center, float angle);
    static Engine::Vector3 PointOnCircle3D(const Engine::Vector3& center, float angle);
    // The unit x-z direction at the vector's own x-z angle plus angle
    // (radians); its length and y are dropped.
    static Engine::Vector3 RotateByAngle(const Engine::Vector3& vector, float angle);

    // The transform strictly nearer than maxDistance and nearest of all (the
    // first of equals); null when none. Null entries are passed over.
    static Engine::Transform* GetClosest(const Engine::Vector3& referencePoint,
                                         const std::vector<Engine::Transform*>& transforms,
                                         float maxDistance = Engine::Mathf::Infinity);
    // The nearest point (the first of equals); negative infinities when there is none.
    static Engine::Vector3 GetClosest(const Engine::Vector3& referencePoint,
                                      const std::vector<Engine::Vector3>& points);

    // Into 0 <= angle < 360.
    static float NormalizeAngle(float eulerAngle);
    // Clamped to min..max shifted by whole turns to the window nearest the angle.
    static float ClampAngle(float angle, float min, float max);
    // About z only, by the rotation's z angle snapped to the nearer multiple
    // of anglePrecision (the upper one on a tie); a precision of 0 or less
    // keeps the z angle as it is.
    static Engine::Quaternion RoundRotation2D(const Engine::Quaternion& rotation,
                                              float anglePrecision);
    // v shortened to maxMagnitude when it is longer.
    static Engine::Vector3 LimitMagnitude(const Engine::Vector3& v, float maxMagnitude);
    static Engine::Vector2 LimitMagnitude(const Engine::Vector2& v, float maxMagnitude);

    // Bright, fairly saturated, hue short of magenta (engine random source).
    static Engine::Color MakeRandomColour();
    // hexCode without the "#" ("FF8800" or "FF8800CC"); text that does not
    // parse is logged and gives clear (0, 0, 0, 0).
    static Engine::Color HexToColor(std::string_view hexCode);
    // Eight hex digits, RGBA, no "#".
    static std::string ColorToHex(const Engine::Color& colour);
    // Every channel within (strictly) tolerance.
    static bool AreColoursEqual(const Engine::Color& colour1, const Engine::Color& colour2,
                                float tolerance = 0.02f);
};
