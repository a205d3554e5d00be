/*
 * Builds, combines, applies and inverts 4x4 float matrices whose translation sits in the last
 * column. TRS turns a placement into one matrix, the product chains such matrices, and the
 * Multiply functions carry points or directions through the result. determinant() and inverse()
 * share one helper that works in double and narrows to float at the end. Every operation returns a
 * new value and leaves its operands as they were, so calls may come in any order.
 */
#include "platform/engine/Matrix4x4.h"

#include <cmath>

namespace Engine {

Matrix4x4 Matrix4x4::zero() {
    Matrix4x4 r;
    // A default-made matrix is the identity, so the ones on its diagonal have to be overwritten
    // too.
    for (auto& row : r.m)
        for (float& v : row)
            v = 0.0f;
    return r;
}

Matrix4x4 Matrix4x4::TRS(const Vector3& t, const Quaternion& qIn, const Vector3& s) {
    // The products below form a pure rotation only for a unit quaternion; any other length would
    // leak into the matrix as extra scale.
    const Quaternion q = Quaternion::Normalize(qIn);
    const float xx = q.x * q.x, yy = q.y * q.y, zz = q.z * q.z;
    const float xy = q.x * q.y, xz = q.x * q.z, yz = q.y * q.z;
    const float wx = q.w * q.x, wy = q.w * q.y, wz = q.w * q.z;
    Matrix4x4 r;
    // Each column is a rotated axis times that axis's scale, so scale acts before rotation. A
    // quarter turn about z has z = w = 0.7071, so zz and wz are 0.5: with s.x = 2 the first column
    // becomes (0, 2, 0), and x is sent to y at double length.
    r.m[0][0] = (1 - 2 * (yy + zz)) * s.x;
    r.m[0][1] = 2 * (xy - wz) * s.y;
    r.m[0][2] = 2 * (xz + wy) * s.z;
    r.m[0][3] = t.x;
    r.m[1][0] = 2 * (xy + wz) * s.x;
    r.m[1][1] = (1 - 2 * (xx + zz)) * s.y;
    r.m[1][2] = 2 * (yz - wx) * s.z;
    r.m[1][3] = t.y;
    r.m[2][0] = 2 * (xz - wy) * s.x;
    r.m[2][1] = 2 * (yz + wx) * s.y;
    r.m[2][2] = (1 - 2 * (xx + yy)) * s.z;
    r.m[2][3] = t.z;
    // With 0, 0, 0, 1 in the last row w stays 1, so MultiplyPoint and MultiplyPoint3x4 agree on a
    // matrix made here.
    r.m[3][0] = r.m[3][1] = r.m[3][2] = 0.0f;
    r.m[3][3] = 1.0f;
    return r;
}

Matrix4x4 operator*(const Matrix4x4& a, const Matrix4x4& b) {
    // The loops add into the result, so it must start from zero and not from the identity. Applied
    // to a point, a * b acts with b first and then a: parent * child takes child space to parent
    // space.
    Matrix4x4 r = Matrix4x4::zero();
    for (int i = 0; i < 4; ++i)
        for (int k = 0; k < 4; ++k)
            for (int j = 0; j < 4; ++j)
                r.m[i][j] += a.m[i][k] * b.m[k][j];
    return r;
}

Vector3 Matrix4x4::MultiplyPoint(const Vector3& p) const {
    const Vector3 v = MultiplyPoint3x4(p);
    const float w = m[3][0] * p.x + m[3][1] * p.y + m[3][2] * p.z + m[3][3];
    // A point with w = 0 has no finite image; it comes back undivided instead of as infinities.
    // With w = 2 each coordinate is halved.
    return w != 0.0f ? v / w : v;
}

Vector3 Matrix4x4::MultiplyPoint3x4(const Vector3& p) const {
    return {m[0][0] * p.x + m[0][1] * p.y + m[0][2] * p.z + m[0][3],
            m[1][0] * p.x + m[1][1] * p.y + m[1][2] * p.z + m[1][3],
            m[2][0] * p.x + m[2][1] * p.y + m[2][2] * p.z + m[2][3]};
}

// Leaves out the last column, so moving the object changes nothing, but scale still applies and a
// unit direction may come back with another length.
Vector3 Matrix4x4::MultiplyVector(const Vector3& v) const {
    return {m[0][0] * v.x + m[0][1] * v.y + m[0][2] * v.z,
            m[1][0] * v.x + m[1][1] * v.y + m[1][2] * v.z,
            m[2][0] * v.x + m[2][1] * v.y + m[2][2] * v.z};
}

Matrix4x4 Matrix4x4::transpose() const {
    Matrix4x4 r;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            r.m[i][j] = m[j][i];
    return r;
}

namespace {

// Cofactor expansion on doubles: keeps small-scale transforms invertible in float.
void Cofactors(const float (&a)[4][4], double (&inv)[16], double& det) {
    // Flattened row by row: s[6] is a[1][2]. The results in inv use the same layout.
    double s[16];
    for (int i = 0; i < 16; ++i)
        s[i] = a[i / 4][i % 4];
    // The cofactors are stored already transposed: inv[4], in row 1 and column 0, belongs to s[1],
    // in row 0 and column 1. Dividing by the determinant is then all that inverse() has left to
    // do.
    inv[0] = s[5] * s[10] * s[15] - s[5] * s[11] * s[14] - s[9] * s[6] * s[15] +
             s[9] * s[7] * s[14] + s[13] * s[6] * s[11] - s[13] * s[7] * s[10];
    inv[4] = -s[4] * s[10] * s[15] + s[4] * s[11] * s[14] + s[8] * s[6] * s[15] -
             s[8] * s[7] * s[14] - s[12] * s[6] * s[11] + s[12] * s[7] * s[10];
    inv[8] = s[4] * s[9] * s[15] - s[4] * s[11] * s[13] - s[8] * s[5] * s[15] +
             s[8] * s[7] * s[13] + s[12] * s[5] * s[11] - s[12] * s[7] * s[9];
    inv[12] = -s[4] * s[9] * s[14] + s[4] * s[10] * s[13] + s[8] * s[5] * s[14] -
              s[8] * s[6] * s[13] - s[12] * s[5] * s[10] + s[12] * s[6] * s[9];
    inv[1] = -s[1] * s[10] * s[15] + s[1] * s[11] * s[14] + s[9] * s[2] * s[15] -
             s[9] * s[3] * s[14] - s[13] * s[2] * s[11] + s[13] * s[3] * s[10];
    inv[5] = s[0] * s[10] * s[15] - s[0] * s[11] * s[14] - s[8] * s[2] * s[15] +
             s[8] * s[3] * s[14] + s[12] * s[2] * s[11] - s[12] * s[3] * s[10];
    inv[9] = -s[0] * s[9] * s[15] + s[0] * s[11] * s[13] + s[8] * s[1] * s[15] -
             s[8] * s[3] * s[13] - s[12] * s[1] * s[11] + s[12] * s[3] * s[9];
    inv[13] = s[0] * s[9] * s[14] - s[0] * s[10] * s[13] - s[8] * s[1] * s[14] +
              s[8] * s[2] * s[13] + s[12] * s[1] * s[10] - s[12] * s[2] * s[9];
    inv[2] = s[1] * s[6] * s[15] - s[1] * s[7] * s[14] - s[5] * s[2] * s[15] + s[5] * s[3] * s[14] +
             s[13] * s[2] * s[7] - s[13] * s[3] * s[6];
    inv[6] = -s[0] * s[6] * s[15] + s[0] * s[7] * s[14] + s[4] * s[2] * s[15] -
             s[4] * s[3] * s[14] - s[12] * s[2] * s[7] + s[12] * s[3] * s[6];
    inv[10] = s[0] * s[5] * s[15] - s[0] * s[7] * s[13] - s[4] * s[1] * s[15] +
              s[4] * s[3] * s[13] + s[12] * s[1] * s[7] - s[12] * s[3] * s[5];
    inv[14] = -s[0] * s[5] * s[14] + s[0] * s[6] * s[13] + s[4] * s[1] * s[14] -
              s[4] * s[2] * s[13] - s[12] * s[1] * s[6] + s[12] * s[2] * s[5];
    inv[3] = -s[1] * s[6] * s[11] + s[1] * s[7] * s[10] + s[5] * s[2] * s[11] -
             s[5] * s[3] * s[10] - s[9] * s[2] * s[7] + s[9] * s[3] * s[6];
    inv[7] = s[0] * s[6] * s[11] - s[0] * s[7] * s[10] - s[4] * s[2] * s[11] + s[4] * s[3] * s[10] +
             s[8] * s[2] * s[7] - s[8] * s[3] * s[6];
    inv[11] = -s[0] * s[5] * s[11] + s[0] * s[7] * s[9] + s[4] * s[1] * s[11] - s[4] * s[3] * s[9] -
              s[8] * s[1] * s[7] + s[8] * s[3] * s[5];
    inv[15] = s[0] * s[5] * s[10] - s[0] * s[6] * s[9] - s[4] * s[1] * s[10] + s[4] * s[2] * s[9] +
              s[8] * s[1] * s[6] - s[8] * s[2] * s[5];
    // Expands along the first row, reusing four of the cofactors above, so those must be filled in
    // first.
    det = s[0] * inv[0] + s[1] * inv[4] + s[2] * inv[8] + s[3] * inv[12];
}

}  // namespace

float Matrix4x4::determinant() const {
    double inv[16], det;
    Cofactors(m, inv, det);
    // Narrowing can round a tiny determinant to 0. A uniform scale of 1e-16 gives 1e-48, below the
    // float range, while inverse() still works from the double.
    return static_cast<float>(det);
}

Matrix4x4 Matrix4x4::inverse() const {
    double inv[16], det;
    Cofactors(m, inv, det);
    // Only an exact zero counts as singular, so very small scales still invert. The second test
    // catches NaN or infinity coming from the elements.
    if (det == 0.0 || !std::isfinite(det)) return zero();
    Matrix4x4 r;
    for (int i = 0; i < 16; ++i)
        r.m[i / 4][i % 4] = static_cast<float>(inv[i] / det);
    return r;
}

}  // namespace Engine
