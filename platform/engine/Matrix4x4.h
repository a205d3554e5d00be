#pragma once

#include "platform/engine/Quaternion.h"
#include "platform/engine/Vector3.h"

namespace Engine {

// A 4x4 transformation matrix acting on column vectors (p' = M * p).
struct Matrix4x4 {
    float m[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};  // [row][column]

    static Matrix4x4 identity() { return {}; }
    static Matrix4x4 zero();
    // Translation * rotation * scale.
    static Matrix4x4 TRS(const Vector3& position, const Quaternion& rotation, const Vector3& scale);

    float operator()(int row, int column) const { return m[row][column]; }
    float& operator()(int row, int column) { return m[row][column]; }

    friend Matrix4x4 operator*(const Matrix4x4& a, const Matrix4x4& b);

    // Full projective transform of a point (divides by w).
    Vector3 MultiplyPoint(const Vector3& p) const;
    // Affine transform of a point (ignores the projective row).
    Vector3 MultiplyPoint3x4(const Vector3& p) const;
    // Transform of a direction (no translation).
    Vector3 MultiplyVector(const Vector3& v) const;

    float determinant() const;
    // Zero matrix when singular.
    Matrix4x4 inverse() const;
    Matrix4x4 transpose() const;
};

}  // namespace Engine
