/*
 * Keeps the list of enabled cameras and converts points between world, camera, viewport (0 to 1
 * across the view) and screen pixels. The conversions to and from the viewport share projection(),
 * a snapshot of the transform, clip planes and scales taken anew on each call, so moving the
 * camera or resizing the screen needs no update step. Screen versions go through the viewport ones
 * by way of pixelRect().
 */
#include "platform/camera/Camera.h"

#include "platform/engine/GameObject.h"
#include "platform/engine/Mathf.h"
#include "platform/engine/Screen.h"

#include <algorithm>
#include <cmath>

namespace Engine {

namespace {

// Enabled cameras, in the order they were enabled (a reset disables them all).
std::vector<Camera*>& Enabled() {
    static std::vector<Camera*> cameras;
    return cameras;
}

std::uint64_t s_enableCounter = 0;

constexpr float MIN_FIELD_OF_VIEW = 1e-5f;
constexpr float MAX_FIELD_OF_VIEW = 179.0f;
// The nearest a projected point is taken to be, so nothing divides by zero.
constexpr float MIN_PROJECTED_DEPTH = 1e-6f;

// Keeps the sign, so a point just behind the camera stays behind: -1e-9 becomes -1e-6, and 0
// becomes 1e-6.
float SafeDepth(float z) {
    return std::fabs(z) >= MIN_PROJECTED_DEPTH
               ? z
               : (z < 0.0f ? -MIN_PROJECTED_DEPTH : MIN_PROJECTED_DEPTH);
}

}  // namespace

void Camera::OnEnable() {
    // Enabling a camera again gives it a new, higher number, which moves it behind others of the
    // same depth in allCameras.
    m_enabledOrder = ++s_enableCounter;
    Enabled().push_back(this);
}

void Camera::OnDisable() {
    std::erase(Enabled(), this);
}

// Null when no enabled camera carries the tag.
Camera* Camera::main() {
    Camera* found = nullptr;
    for (Camera* c : Enabled()) {
        if (!c->CompareTag(MAIN_CAMERA_TAG)) continue;
        // The first made of those tagged, as a scene lists them.
        if (!found || c->instanceId() < found->instanceId()) found = c;
    }
    return found;
}

// Returns a sorted copy, lowest depth first, so callers may enable or disable cameras while they
// walk it.
std::vector<Camera*> Camera::allCameras() {
    std::vector<Camera*> cameras = Enabled();
    std::stable_sort(cameras.begin(), cameras.end(), [](const Camera* a, const Camera* b) {
        if (a->m_depth != b->m_depth) return a->m_depth < b->m_depth;
        return a->m_enabledOrder < b->m_enabledOrder;
    });
    return cameras;
}

void Camera::SetFieldOfView(float degrees) {
    // NaN is caught first because clamping cannot order it; 200 becomes 179.
    m_fieldOfView = std::isnan(degrees)
                        ? DEFAULT_FIELD_OF_VIEW
                        : Mathf::Clamp(degrees, MIN_FIELD_OF_VIEW, MAX_FIELD_OF_VIEW);
}

Rect Camera::pixelRect() const {
    const float w = static_cast<float>(Screen::width());
    const float h = static_cast<float>(Screen::height());
    const float x0 = Mathf::Clamp01(m_rect.x);
    const float y0 = Mathf::Clamp01(m_rect.y);
    // The edges are clamped, not the width: x 0.5 with width 1 ends at 1, so on an 800-pixel
    // screen the view covers 400 to 800. The max below turns a negative size into an empty
    // rectangle.
    const float x1 = Mathf::Clamp01(m_rect.x + m_rect.width);
    const float y1 = Mathf::Clamp01(m_rect.y + m_rect.height);
    return Rect::MinMax(x0 * w, y0 * h, std::max(x0, x1) * w, std::max(y0, y1) * h);
}

int Camera::pixelWidth() const {
    return static_cast<int>(std::lround(pixelRect().width));
}

int Camera::pixelHeight() const {
    return static_cast<int>(std::lround(pixelRect().height));
}

float Camera::aspect() const {
    const Rect r = pixelRect();
    // An empty view counts as square, which keeps zero out of the divisions in projection().
    return r.width > 0.0f && r.height > 0.0f ? r.width / r.height : 1.0f;
}

Camera::Projection Camera::projection() const {
    Projection p;
    const Transform& t = transform();
    p.position = t.position();
    p.rotation = t.rotation();
    p.inverse = Quaternion::Inverse(p.rotation);
    p.orthographic = m_orthographic;
    p.nearClip = m_nearClipPlane;
    p.farClip = m_farClipPlane;
    const float a = aspect();
    // Clamped here as well, whatever the field holds: half the angle stays below 90 degrees, where
    // the tangent has no finite value.
    const float fov =
        Mathf::Clamp(std::isnan(m_fieldOfView) ? DEFAULT_FIELD_OF_VIEW : m_fieldOfView,
                     MIN_FIELD_OF_VIEW, MAX_FIELD_OF_VIEW);
    const float halfHeight =
        m_orthographic ? m_orthographicSize : std::tan(fov * 0.5f * Mathf::Deg2Rad);
    // A zero size would divide by zero: such a camera sees a point.
    const float h = std::fabs(halfHeight) > 1e-12f ? halfHeight : 1e-12f;
    // The scales take camera space to -1..1 across the view. A 90 degree field has a half height
    // of 1 at depth 1, so scaleY is 1, and at an aspect of 2 scaleX is 0.5.
    p.scaleY = 1.0f / h;
    p.scaleX = 1.0f / (h * a);
    return p;
}

// Uses position and rotation alone, so the scale of the camera's object does not distort
// distances.
Vector3 Camera::WorldToCameraPoint(const Vector3& world) const {
    const Transform& t = transform();
    return Quaternion::Inverse(t.rotation()) * (world - t.position());
}

Vector3 Camera::CameraToWorldPoint(const Vector3& camera) const {
    const Transform& t = transform();
    return t.position() + t.rotation() * camera;
}

Vector3 Camera::WorldToViewportPoint(const Vector3& world) const {
    const Projection p = projection();
    const Vector3 c = p.inverse * (world - p.position);
    const float w = p.orthographic ? 1.0f : SafeDepth(c.z);
    // With both scales 1, a point at camera space (1, 0, 2) gives x = (1 / 2 + 1) * 0.5 = 0.75.
    // The z returned is the true depth, negative behind the camera, not the adjusted divisor.
    return {(c.x * p.scaleX / w + 1.0f) * 0.5f, (c.y * p.scaleY / w + 1.0f) * 0.5f, c.z};
}

Vector3 Camera::WorldToScreenPoint(const Vector3& world) const {
    return ViewportToScreenPoint(WorldToViewportPoint(world));
}

// Undoes WorldToViewportPoint, with z as the depth in front of the camera: x 0.75 at depth 2 gives
// nx 0.5 and camera x 1 again. In perspective a depth of 0 gives the camera's own position for any
// x and y.
Vector3 Camera::ViewportToWorldPoint(const Vector3& viewport) const {
    const Projection p = projection();
    const float nx = viewport.x * 2.0f - 1.0f;
    const float ny = viewport.y * 2.0f - 1.0f;
    const float w = p.orthographic ? 1.0f : viewport.z;
    const Vector3 c(nx / p.scaleX * w, ny / p.scaleY * w, viewport.z);
    return p.position + p.rotation * c;
}

Vector3 Camera::ScreenToWorldPoint(const Vector3& screen) const {
    return ViewportToWorldPoint(ScreenToViewportPoint(screen));
}

// Along an empty side the result is 0 instead of a division by zero; z passes through unchanged.
Vector3 Camera::ScreenToViewportPoint(const Vector3& screen) const {
    const Rect r = pixelRect();
    return {r.width > 0.0f ? (screen.x - r.x) / r.width : 0.0f,
            r.height > 0.0f ? (screen.y - r.y) / r.height : 0.0f, screen.z};
}

Vector3 Camera::ViewportToScreenPoint(const Vector3& viewport) const {
    const Rect r = pixelRect();
    return {r.x + viewport.x * r.width, r.y + viewport.y * r.height, viewport.z};
}

// The ray starts on the near plane and viewport.z is not used. Orthographic rays all run along the
// camera's forward axis and differ only in origin.
Ray Camera::ViewportPointToRay(const Vector3& viewport) const {
    const Projection p = projection();
    const float nx = viewport.x * 2.0f - 1.0f;
    const float ny = viewport.y * 2.0f - 1.0f;
    if (p.orthographic) {
        const Vector3 c(nx / p.scaleX, ny / p.scaleY, p.nearClip);
        return Ray(p.position + p.rotation * c, p.rotation * Vector3::forward());
    }
    // With z at 1, multiplying by the near distance lands exactly on that plane: the view's centre
    // with a near clip of 0.3 starts at camera space (0, 0, 0.3).
    const Vector3 along(nx / p.scaleX, ny / p.scaleY, 1.0f);
    return Ray(p.position + p.rotation * (along * p.nearClip), p.rotation * along);
}

Ray Camera::ScreenPointToRay(const Vector3& screen) const {
    return ViewportPointToRay(ScreenToViewportPoint(screen));
}

}  // namespace Engine
