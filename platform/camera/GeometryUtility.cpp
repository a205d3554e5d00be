/*
 * Builds a camera's six bounding planes and tests boxes against them. The planes are first laid
 * out in camera space, where they depend only on the projection scales and clip distances, and
 * then carried into world space by the camera's rotation and position. The box test rejects on a
 * single plane, so a box outside the frustum but not wholly behind one plane still passes.
 */
#include "platform/camera/GeometryUtility.h"

#include "platform/camera/Camera.h"

namespace Engine {

GeometryUtility::FrustumPlanes GeometryUtility::CalculateFrustumPlanes(const Camera& camera) {
    const Camera::Projection p = camera.projection();
    // Inward normals in camera space, and the points the planes pass through.
    Vector3 normals[6];
    Vector3 points[6];
    const Vector3 origin;
    if (p.orthographic) {
        // Inverting the scales gives the half extents: size 5 and aspect 2 make scaleX 0.1, so sx
        // is 10.
        const float sx = 1.0f / p.scaleX;
        const float sy = 1.0f / p.scaleY;
        normals[0] = Vector3::right(), points[0] = Vector3(-sx, 0, 0);
        normals[1] = Vector3::left(), points[1] = Vector3(sx, 0, 0);
        normals[2] = Vector3::up(), points[2] = Vector3(0, -sy, 0);
        normals[3] = Vector3::down(), points[3] = Vector3(0, sy, 0);
    } else {
        // tan of the half angles.
        const float tx = 1.0f / p.scaleX;
        const float ty = 1.0f / p.scaleY;
        // Perpendicular to the left edge, which runs along (-tx, 0, 1): the dot product is -tx +
        // tx = 0.
        normals[0] = Vector3(1, 0, tx), points[0] = origin;
        normals[1] = Vector3(-1, 0, tx), points[1] = origin;
        normals[2] = Vector3(0, 1, ty), points[2] = origin;
        normals[3] = Vector3(0, -1, ty), points[3] = origin;
    }
    normals[4] = Vector3::forward(), points[4] = Vector3(0, 0, p.nearClip);
    normals[5] = Vector3::back(), points[5] = Vector3(0, 0, p.farClip);
    FrustumPlanes planes;
    for (int i = 0; i < 6; ++i) {
        // Normals are directions and are only rotated; the points also need the camera's position
        // added.
        planes[i] = Plane(p.rotation * normals[i], p.position + p.rotation * points[i]);
    }
    return planes;
}

bool GeometryUtility::TestPlanesAABB(const FrustumPlanes& planes, const Bounds& bounds) {
    for (const Plane& plane : planes) {
        // The corner furthest along the normal: when even it is behind, all are.
        const Vector3 n = plane.normal;
        const Vector3 e = bounds.extents;
        // With normal (0.6, 0, 0.8) and extents (1, 1, 1) reach is 1.4: a centre at distance -1
        // passes, one at -2 is rejected.
        const float reach = std::fabs(n.x) * e.x + std::fabs(n.y) * e.y + std::fabs(n.z) * e.z;
        if (plane.GetDistanceToPoint(bounds.center) + reach < 0.0f) return false;
    }
    return true;
}

}  // namespace Engine
