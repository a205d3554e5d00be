#pragma once

#include "platform/engine/Color.h"
#include "platform/engine/Component.h"
#include "platform/engine/Quaternion.h"
#include "platform/engine/Ray.h"
#include "platform/engine/Rect.h"
#include "platform/engine/Vector3.h"

#include <cstdint>
#include <vector>

namespace Engine {

// A view of the world: where it looks from (its object's position and
// rotation; scale is ignored), how it projects (perspective with a vertical
// field of view, or orthographic with a half height), what depth range it
// keeps (near and far clip planes) and which part of the screen it fills (its
// viewport rectangle, fractions of the screen from the lower-left corner).
// Enabled cameras are drawn in order of depth, lower first; the one tagged
// MAIN_CAMERA_TAG is Camera::main().
//
// Spaces:
//   world      the scene's frame (left-handed, Y up);
//   camera     x right, y up, z forward from the camera, in world units;
//   viewport   (0, 0) lower-left to (1, 1) upper-right of its viewport, z the
//              distance in front of the camera along its forward axis;
//   screen     pixels from the screen's lower-left corner (as the UI's), z as
//              in viewport space.
// A point behind a perspective camera (z < 0) projects mirrored, with its
// negative z telling; one in its plane (z = 0) is taken a hair in front, so
// nothing comes back infinite.
class Camera final : public Component {
public:
    static constexpr const char* MAIN_CAMERA_TAG = "MainCamera";
    static constexpr float DEFAULT_FIELD_OF_VIEW = 60.0f;
    static constexpr float DEFAULT_NEAR_CLIP_PLANE = 0.3f;
    static constexpr float DEFAULT_FAR_CLIP_PLANE = 1000.0f;
    static constexpr std::int32_t EVERYTHING = -1;

    // What is drawn in its viewport before the world: the sky (the render
    // settings' skybox, else the background colour), the background colour,
    // or nothing (the cameras drawn before it show through).
    enum class ClearFlags : int { Skybox = 1, SolidColor = 2, Depth = 3, Nothing = 4 };

    static void RegisterType();

    void OnEnable() override;
    void OnDisable() override;

    // The first enabled camera on an active object tagged MAIN_CAMERA_TAG, or null.
    static Camera* main();
    // Enabled cameras on active objects, by depth, then in the order they were enabled.
    static std::vector<Camera*> allCameras();

    // Vertical, in degrees; kept within 1e-5..179.
    float fieldOfView() const { return m_fieldOfView; }
    void SetFieldOfView(float degrees);
    float nearClipPlane() const { return m_nearClipPlane; }
    void SetNearClipPlane(float distance) { m_nearClipPlane = distance; }
    float farClipPlane() const { return m_farClipPlane; }
    void SetFarClipPlane(float distance) { m_farClipPlane = distance; }
    bool orthographic() const { return m_orthographic; }
    void SetOrthographic(bool on) { m_orthographic = on; }
    // Half the viewport's height in world units.
    float orthographicSize() const { return m_orthographicSize; }
    void SetOrthographicSize(float size) { m_orthographicSize = size; }
    // Fractions of the screen; drawn and projected within 0..1.
    const Rect& rect() const { return m_rect; }
    void SetRect(const Rect& viewport) { m_rect = viewport; }
    float depth() const { return m_depth; }
    void SetDepth(float depth) { m_depth = depth; }
    ClearFlags clearFlags() const { return m_clearFlags; }
    void SetClearFlags(ClearFlags flags) { m_clearFlags = flags; }
    const Color& backgroundColor() const { return m_backgroundColor; }
    void SetBackgroundColor(const Color& color) { m_backgroundColor = color; }
    // Bit n set: objects on layer n are drawn.
    std::int32_t cullingMask() const { return m_cullingMask; }
    void SetCullingMask(std::int32_t mask) { m_cullingMask = mask; }
    bool DrawsLayer(int layer) const {
        return layer >= 0 && layer < 32 &&
               (static_cast<std::uint32_t>(m_cullingMask) >> layer) & 1u;
    }

    // Its viewport on the screen, in pixels (the rectangle limited to the screen).
    Rect pixelRect() const;
    int pixelWidth() const;
    int pixelHeight() const;
    // Viewport width over height (1 for an empty viewport).
    float aspect() const;

    Vector3 WorldToCameraPoint(const Vector3& world) const;
    Vector3 CameraToWorldPoint(const Vector3& camera) const;
    Vector3 WorldToViewportPoint(const Vector3& world) const;
    Vector3 WorldToScreenPoint(const Vector3& world) const;
    // z is the distance in front of the camera.
    Vector3 ViewportToWorldPoint(const Vector3& viewport) const;
    Vector3 ScreenToWorldPoint(const Vector3& screen) const;
    Vector3 ScreenToViewportPoint(const Vector3& screen) const;
    Vector3 ViewportToScreenPoint(const Vector3& viewport) const;
    // From the near plane through the point (perspective: away from the
    // camera's position; orthographic: along its forward axis).
    Ray ViewportPointToRay(const Vector3& viewport) const;
    Ray ScreenPointToRay(const Vector3& screen) const;

    // How camera space maps to the viewport, for one frame of drawing: x and
    // y of a camera-space point over its projection (z for perspective, 1
    // for orthographic) times these scales give -1..1 across the viewport.
    struct Projection {
        Vector3 position;
        Quaternion rotation;  // camera to world
        Quaternion inverse;   // world to camera
        float scaleX = 1.0f;  // 1 / (tan(fov / 2) * aspect), or 1 / (size * aspect)
        float scaleY = 1.0f;  // 1 / tan(fov / 2), or 1 / size
        bool orthographic = false;
        float nearClip = DEFAULT_NEAR_CLIP_PLANE;
        float farClip = DEFAULT_FAR_CLIP_PLANE;
    };
    Projection projection() const;

private:
    float m_fieldOfView = DEFAULT_FIELD_OF_VIEW;
    float m_nearClipPlane = DEFAULT_NEAR_CLIP_PLANE;
    float m_farClipPlane = DEFAULT_FAR_CLIP_PLANE;
    bool m_orthographic = false;
    float m_orthographicSize = 5.0f;
    Rect m_rect{0.0f, 0.0f, 1.0f, 1.0f};
    float m_depth = 0.0f;
    ClearFlags m_clearFlags = ClearFlags::Skybox;
    Color m_backgroundColor{0.19f, 0.30f, 0.47f, 0.0f};
    std::int32_t m_cullingMask = EVERYTHING;
    std::uint64_t m_enabledOrder = 0;
};

}  // namespace Engine
