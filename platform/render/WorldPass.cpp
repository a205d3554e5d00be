#include "platform/camera/Camera.h"
#include "platform/camera/GeometryUtility.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Mathf.h"
#include "platform/render/DrawPasses.h"
#include "platform/render/Light.h"
#include "platform/render/LineRenderer.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/RenderSettings.h"
#include "platform/render/SpriteRenderer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

namespace Engine::detail {

namespace {

// How far outside its viewport a polygon is kept before it is cut, in
// viewport sizes: far enough that a cut edge is never seen, near enough
// that the rasteriser's coordinates stay small.
constexpr float GUARD_BAND = 4.0f;
constexpr int CYLINDER_SIDES = 16;
// Depth slabs long faces are cut into: each this much deeper than the last
// (perspective), or this many across the depth range (orthographic).
constexpr float SLAB_RATIO = 1.15f;
constexpr float ORTHOGRAPHIC_SLABS = 64.0f;

// A point in camera space with its texture coordinates.
struct CamPoint {
    Vector3 c;
    float u = 0.0f;
    float v = 0.0f;
};

struct Poly {
    float depth;
    std::uint32_t first;
    std::uint32_t count;
    SDL_Texture* texture;
};

// One light for the whole pass.
struct Lighting {
    bool hasLight = false;
    Vector3 towardsLight;  // unit, world space
    Color light;           // colour times intensity
};

class CameraPass {
public:
    CameraPass(const Camera& camera, const OutputMapping& out)
        : m_p(camera.projection()), m_viewport(camera.pixelRect()), m_out(out) {
        m_forward = m_p.rotation * Vector3::forward();
        if (Light* l = Light::MainLight()) {
            m_lighting.hasLight = true;
            m_lighting.towardsLight = (-l->direction()).normalized();
            const float k = std::max(0.0f, l->intensity());
            m_lighting.light = {l->color().r * k, l->color().g * k, l->color().b * k, 1.0f};
        }
    }

    Vector3 ToCamera(const Vector3& world) const { return m_p.inverse * (world - m_p.position); }

    // Seen from the front: the face's normal points back at the camera.
    bool FacesCamera(const Vector3& normal, const Vector3& pointOnFace) const {
        const Vector3 view = m_p.orthographic ? m_forward : pointOnFace - m_p.position;
        return Vector3::Dot(normal, view) < 0.0f;
    }

    // Flat shade: ambient by the normal, the main light by its angle, then fog.
    SDL_Color Shade(const Color& base, const Vector3& normal, const Vector3& centre) const {
        Color lit = RenderSettings::AmbientFor(normal.y);
        if (m_lighting.hasLight) {
            const float d = std::max(0.0f, Vector3::Dot(normal, m_lighting.towardsLight));
            lit.r += m_lighting.light.r * d;
            lit.g += m_lighting.light.g * d;
            lit.b += m_lighting.light.b * d;
        }
        Color c{base.r * lit.r, base.g * lit.g, base.b * lit.b, base.a};
        return ToSdl(Fogged(c, centre));
    }

    Color Fogged(const Color& c, const Vector3& centre) const {
        if (!RenderSettings::fog()) return c;
        const float f = RenderSettings::FogFactor(Vector3::Distance(centre, m_p.position));
        const Color fog = RenderSettings::fogColor();
        return {fog.r + (c.r - fog.r) * f, fog.g + (c.g - fog.g) * f, fog.b + (c.b - fog.b) * f,
                c.a};
    }

    // Cuts the polygon to the view, projects it and keeps it for sorting.
    void Emit(const CamPoint* in, int n, SDL_Color color, SDL_Texture* texture) {
        if (n < 3 || color.a == 0) return;
        m_a.assign(in, in + n);
        // Planes as f(c) >= 0 inside.
        const bool ortho = m_p.orthographic;
        const float sx = m_p.scaleX, sy = m_p.scaleY, g = GUARD_BAND;
        auto w = [ortho](const Vector3& c) { return ortho ? 1.0f : c.z; };
        Clip([&](const Vector3& c) { return c.z - m_p.nearClip; });
        Clip([&](const Vector3& c) { return m_p.farClip - c.z; });
        Clip([&](const Vector3& c) { return g * w(c) + c.x * sx; });
        Clip([&](const Vector3& c) { return g * w(c) - c.x * sx; });
        Clip([&](const Vector3& c) { return g * w(c) + c.y * sy; });
        Clip([&](const Vector3& c) { return g * w(c) - c.y * sy; });
        if (m_a.size() < 3) return;
        // A face that runs deep into the view (a road, a wall along it) goes
        // in slabs of depth, each sorted by its own depth, so that what stands
        // on it or beside it sorts against the part of it that is near.
        float zmin = m_a[0].c.z, zmax = zmin;
        for (const CamPoint& p : m_a) {
            zmin = std::min(zmin, p.c.z);
            zmax = std::max(zmax, p.c.z);
        }
        for (float b = FirstSlabAbove(zmin); b < zmax; b = NextSlab(b)) {
            m_rest = m_a;
            Clip([b](const Vector3& c) { return b - c.z; });
            Push(color, texture);
            m_a.swap(m_rest);
            Clip([b](const Vector3& c) { return c.z - b; });
            if (m_a.size() < 3) return;
        }
        Push(color, texture);
    }

    // The slab boundaries: depths growing by a constant ratio from the near
    // plane (perspective), or evenly spaced (orthographic).
    float FirstSlabAbove(float z) const {
        if (m_p.orthographic) {
            const float step = SlabStep();
            return m_p.nearClip + (std::floor((z - m_p.nearClip) / step) + 1.0f) * step;
        }
        const float near = std::max(m_p.nearClip, 1e-3f);
        if (z <= near) return near * SLAB_RATIO;
        return near *
               std::pow(SLAB_RATIO, std::floor(std::log(z / near) / std::log(SLAB_RATIO)) + 1.0f);
    }
    float NextSlab(float b) const { return m_p.orthographic ? b + SlabStep() : b * SLAB_RATIO; }
    float SlabStep() const {
        return std::max((m_p.farClip - m_p.nearClip) / ORTHOGRAPHIC_SLABS, 1e-3f);
    }

    // Projects the polygon in m_a and keeps it for sorting.
    void Push(SDL_Color color, SDL_Texture* texture) {
        if (m_a.size() < 3) return;
        const bool ortho = m_p.orthographic;
        const float sx = m_p.scaleX, sy = m_p.scaleY;
        Poly poly{0.0f, static_cast<std::uint32_t>(m_pool.size()),
                  static_cast<std::uint32_t>(m_a.size()), texture};
        float depth = 0.0f;
        for (const CamPoint& p : m_a) {
            const float pw = ortho ? 1.0f : p.c.z;
            const float nx = p.c.x * sx / pw;
            const float ny = p.c.y * sy / pw;
            const float screenX = m_viewport.x + (nx + 1.0f) * 0.5f * m_viewport.width;
            const float screenY = m_viewport.y + (ny + 1.0f) * 0.5f * m_viewport.height;
            SDL_Vertex v;
            v.position = {m_out.X(screenX), m_out.Y(screenY)};
            v.color = color;
            v.tex_coord = {p.u, p.v};
            m_pool.push_back(v);
            depth += p.c.z;
        }
        poly.depth = depth / static_cast<float>(m_a.size());
        m_polys.push_back(poly);
    }

    void Mesh(const MeshRenderer& r) {
        const Matrix4x4 m = r.transform().localToWorldMatrix();
        const Matrix4x4 inv = m.inverse();
        const Color base = r.materialColor();
        // Normals go by the inverse transpose, so scaled shapes shade right.
        auto normal = [&inv](const Vector3& n) {
            return Vector3(inv(0, 0) * n.x + inv(1, 0) * n.y + inv(2, 0) * n.z,
                           inv(0, 1) * n.x + inv(1, 1) * n.y + inv(2, 1) * n.z,
                           inv(0, 2) * n.x + inv(1, 2) * n.y + inv(2, 2) * n.z)
                .normalized();
        };
        auto face = [&](const Vector3* local, int n, const Vector3& localNormal) {
            std::array<Vector3, CYLINDER_SIDES> world;
            Vector3 centre;
            for (int i = 0; i < n; ++i) {
                world[i] = m.MultiplyPoint3x4(local[i]);
                centre += world[i];
            }
            centre /= static_cast<float>(n);
            const Vector3 nw = normal(localNormal);
            if (!FacesCamera(nw, centre)) return;
            std::array<CamPoint, CYLINDER_SIDES> cam;
            for (int i = 0; i < n; ++i)
                cam[i].c = ToCamera(world[i]);
            Emit(cam.data(), n, Shade(base, nw, centre), nullptr);
        };
        switch (r.primitive()) {
            case MeshRenderer::Primitive::Quad: {
                const Vector3 q[4] = {
                    {-0.5f, -0.5f, 0}, {0.5f, -0.5f, 0}, {0.5f, 0.5f, 0}, {-0.5f, 0.5f, 0}};
                face(q, 4, Vector3::back());
                break;
            }
            case MeshRenderer::Primitive::Cylinder: {
                Vector3 top[CYLINDER_SIDES], bottom[CYLINDER_SIDES];
                for (int i = 0; i < CYLINDER_SIDES; ++i) {
                    const float a = 2.0f * Mathf::PI * static_cast<float>(i) / CYLINDER_SIDES;
                    top[i] = {0.5f * std::cos(a), 1.0f, 0.5f * std::sin(a)};
                    bottom[i] = {0.5f * std::cos(a), -1.0f, 0.5f * std::sin(a)};
                }
                for (int i = 0; i < CYLINDER_SIDES; ++i) {
                    const int j = (i + 1) % CYLINDER_SIDES;
                    const float mid =
                        2.0f * Mathf::PI * (static_cast<float>(i) + 0.5f) / CYLINDER_SIDES;
                    const Vector3 side[4] = {bottom[i], bottom[j], top[j], top[i]};
                    face(side, 4, Vector3(std::cos(mid), 0.0f, std::sin(mid)));
                }
                face(top, CYLINDER_SIDES, Vector3::up());
                face(bottom, CYLINDER_SIDES, Vector3::down());
                break;
            }
            case MeshRenderer::Primitive::Box:
            default: {
                static const Vector3 N[6] = {{1, 0, 0},  {-1, 0, 0}, {0, 1, 0},
                                             {0, -1, 0}, {0, 0, 1},  {0, 0, -1}};
                for (const Vector3& n : N) {
                    // Two axes across the face.
                    const Vector3 a = std::fabs(n.x) > 0.5f ? Vector3(0, 1, 0) : Vector3(1, 0, 0);
                    const Vector3 b = Vector3::Cross(n, a);
                    const Vector3 c = n * 0.5f;
                    const Vector3 q[4] = {c - a * 0.5f - b * 0.5f, c + a * 0.5f - b * 0.5f,
                                          c + a * 0.5f + b * 0.5f, c - a * 0.5f + b * 0.5f};
                    face(q, 4, n);
                }
                break;
            }
        }
    }

    void Sprite(const SpriteRenderer& r, TextureCache& textures) {
        const UI::SpritePtr& sprite = r.sprite();
        if (!sprite) return;
        const TextureCache::Entry tex = textures.Get(*sprite);
        if (!tex.texture) return;
        SDL_SetTextureColorMod(tex.texture, 255, 255, 255);
        SDL_SetTextureAlphaMod(tex.texture, 255);
        const Vector2 size = r.size();
        const Vector2 pivot = sprite->pivot;
        const Transform& t = r.transform();
        const float x0 = -pivot.x * size.x, x1 = (1.0f - pivot.x) * size.x;
        const float y0 = -pivot.y * size.y, y1 = (1.0f - pivot.y) * size.y;
        const float u0 = r.flipX() ? 1.0f : 0.0f, u1 = 1.0f - u0;
        const float v0 = r.flipY() ? 0.0f : 1.0f, v1 = 1.0f - v0;  // v runs down the picture
        const CamPoint q[4] = {{ToCamera(t.TransformPoint({x0, y0, 0})), u0, v0},
                               {ToCamera(t.TransformPoint({x1, y0, 0})), u1, v0},
                               {ToCamera(t.TransformPoint({x1, y1, 0})), u1, v1},
                               {ToCamera(t.TransformPoint({x0, y1, 0})), u0, v1}};
        const Color m = r.materialColor();
        const Color c = r.color();
        const Color tint{c.r * m.r, c.g * m.g, c.b * m.b, c.a * m.a};
        Emit(q, 4, ToSdl(tint), tex.texture);
    }

    void Line(const LineRenderer& r) {
        const std::vector<Vector3> world = r.WorldPositions();
        if (world.size() < 2) return;
        float total = 0.0f;
        for (std::size_t i = 1; i < world.size(); ++i)
            total += Vector3::Distance(world[i - 1], world[i]);
        const SDL_Color color = ToSdl(r.materialColor());
        float along = 0.0f;
        for (std::size_t i = 1; i < world.size(); ++i) {
            const float length = Vector3::Distance(world[i - 1], world[i]);
            const float fa = total > 0.0f ? along / total : 0.0f;
            along += length;
            const float fb = total > 0.0f ? along / total : 1.0f;
            const Vector3 a = ToCamera(world[i - 1]);
            const Vector3 b = ToCamera(world[i]);
            const Vector3 view = m_p.orthographic ? Vector3::forward() : (a + b) * 0.5f;
            const Vector3 side = Vector3::Cross(b - a, view).normalized();
            if (side == Vector3::zero()) continue;  // seen end on
            const float wa = r.WidthAt(fa) * 0.5f, wb = r.WidthAt(fb) * 0.5f;
            const CamPoint q[4] = {
                {a + side * wa}, {b + side * wb}, {b - side * wb}, {a - side * wa}};
            Emit(q, 4, color, nullptr);
        }
    }

    void Draw(SDL_Renderer* renderer, FrameDrawer::Stats& stats) {
        std::stable_sort(m_polys.begin(), m_polys.end(),
                         [](const Poly& a, const Poly& b) { return a.depth > b.depth; });
        GeometryBatch batch(renderer);
        for (const Poly& p : m_polys)
            batch.Polygon(p.texture, &m_pool[p.first], static_cast<int>(p.count));
        batch.Flush();
        stats.faces += m_polys.size();
    }

private:
    // One Sutherland-Hodgman step against f(c) >= 0.
    template <class F>
    void Clip(F&& f) {
        if (m_a.size() < 3) return;
        m_b.clear();
        const std::size_t n = m_a.size();
        for (std::size_t i = 0; i < n; ++i) {
            const CamPoint& p = m_a[i];
            const CamPoint& q = m_a[(i + 1) % n];
            const float fp = f(p.c), fq = f(q.c);
            if (fp >= 0.0f) m_b.push_back(p);
            if ((fp >= 0.0f) != (fq >= 0.0f)) {
                const float t = fp / (fp - fq);
                m_b.push_back(
                    {p.c + (q.c - p.c) * t, p.u + (q.u - p.u) * t, p.v + (q.v - p.v) * t});
            }
        }
        m_a.swap(m_b);
    }

    Camera::Projection m_p;
    Rect m_viewport;
    const OutputMapping& m_out;
    Vector3 m_forward;
    Lighting m_lighting;
    std::vector<CamPoint> m_a, m_b, m_rest;
    std::vector<SDL_Vertex> m_pool;
    std::vector<Poly> m_polys;
};

SDL_Rect TargetRect(const OutputMapping& out, const Rect& r) {
    const int x0 = static_cast<int>(std::floor(out.X(r.x)));
    const int y0 = static_cast<int>(std::floor(out.Y(r.yMax())));
    const int x1 = static_cast<int>(std::ceil(out.X(r.xMax())));
    const int y1 = static_cast<int>(std::ceil(out.Y(r.y)));
    return SDL_Rect{x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
}

}  // namespace

void DrawWorld(DrawTarget& t) {
    const std::vector<Camera*> cameras = Camera::allCameras();
    for (const Camera* camera : cameras) {
        const Rect viewport = camera->pixelRect();
        if (viewport.width <= 0.0f || viewport.height <= 0.0f) continue;
        const SDL_Rect clip = TargetRect(t.output, viewport);
        SDL_RenderSetClipRect(t.renderer, &clip);
        const Camera::ClearFlags flags = camera->clearFlags();
        if (flags == Camera::ClearFlags::Skybox || flags == Camera::ClearFlags::SolidColor) {
            Color sky = camera->backgroundColor();
            if (flags == Camera::ClearFlags::Skybox) {
                if (const Material* skybox = RenderSettings::skybox()) sky = skybox->color();
            }
            const SDL_Color c = ToSdl({sky.r, sky.g, sky.b, 1.0f});
            SDL_SetRenderDrawBlendMode(t.renderer, SDL_BLENDMODE_NONE);
            SDL_SetRenderDrawColor(t.renderer, c.r, c.g, c.b, 255);
            SDL_RenderFillRect(t.renderer, &clip);
        }
        SDL_SetRenderDrawBlendMode(t.renderer, SDL_BLENDMODE_BLEND);
        CameraPass pass(*camera, t.output);
        const GeometryUtility::FrustumPlanes planes =
            GeometryUtility::CalculateFrustumPlanes(*camera);
        for (const Renderer* r : Renderer::enabledRenderers()) {
            if (!camera->DrawsLayer(r->gameObject().layer())) continue;
            if (!GeometryUtility::TestPlanesAABB(planes, r->bounds())) continue;
            if (const auto* mesh = dynamic_cast<const MeshRenderer*>(r)) {
                pass.Mesh(*mesh);
            } else if (const auto* sprite = dynamic_cast<const SpriteRenderer*>(r)) {
                pass.Sprite(*sprite, t.textures);
            } else if (const auto* line = dynamic_cast<const LineRenderer*>(r)) {
                pass.Line(*line);
            }
        }
        pass.Draw(t.renderer, t.stats);
        ++t.stats.cameras;
    }
    SDL_RenderSetClipRect(t.renderer, nullptr);
}

}  // namespace Engine::detail
