#include "platform/camera/Camera.h"
#include "platform/camera/GeometryUtility.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Matrix4x4.h"
#include "platform/render/DrawPasses.h"
#include "platform/render/Light.h"
#include "platform/render/LineRenderer.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/RenderSettings.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/ui/Sprite.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace Engine::detail {

namespace {

using Mat4 = std::array<float, 16>;  // row-major, uploaded transposed

Mat4 Multiply(const Mat4& a, const Mat4& b) {
    Mat4 r{};
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            for (int k = 0; k < 4; ++k)
                r[i * 4 + j] += a[i * 4 + k] * b[k * 4 + j];
    return r;
}

Mat4 FromMatrix(const Matrix4x4& m) {
    Mat4 r{};
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            r[i * 4 + j] = m(i, j);
    return r;
}

// World to clip space of a camera: its inverse rotation about its position,
// then the projection the camera's own point conversions use (camera space
// looks along +Z), with depth mapped from the near to the far plane.
Mat4 ViewProjection(const Camera::Projection& p) {
    const Matrix4x4 rotation = Matrix4x4::TRS(Vector3::zero(), p.inverse, Vector3::one());
    Mat4 view = FromMatrix(rotation);
    const Vector3 t = p.inverse * (-p.position);
    view[3] = t.x;
    view[7] = t.y;
    view[11] = t.z;
    const float n = p.nearClip, f = std::max(p.farClip, p.nearClip + 1e-4f);
    Mat4 proj{};
    proj[0] = p.scaleX;
    proj[5] = p.scaleY;
    if (p.orthographic) {
        proj[10] = 2.0f / (f - n);
        proj[11] = -(f + n) / (f - n);
        proj[15] = 1.0f;
    } else {
        proj[10] = (f + n) / (f - n);
        proj[11] = -2.0f * f * n / (f - n);
        proj[14] = 1.0f;
    }
    return Multiply(proj, view);
}

// The inverse transpose of the model's upper 3 x 3 (row-major), so scaled
// shapes keep normals at right angles to their faces.
std::array<float, 9> NormalMatrix(const Matrix4x4& model) {
    const Matrix4x4 inv = model.inverse();
    std::array<float, 9> n{};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            n[i * 3 + j] = inv(j, i);
    return n;
}

float Determinant3(const Matrix4x4& m) {
    return m(0, 0) * (m(1, 1) * m(2, 2) - m(1, 2) * m(2, 1)) -
           m(0, 1) * (m(1, 0) * m(2, 2) - m(1, 2) * m(2, 0)) +
           m(0, 2) * (m(1, 0) * m(2, 1) - m(1, 1) * m(2, 0));
}

void SetColor(GLint at, const Color& c) {
    glUniform4f(at, c.r, c.g, c.b, c.a);
}

// Something drawn after the solid world, back to front.
struct Blended {
    float distance = 0.0f;
    const Renderer* renderer = nullptr;
};

class CameraPass {
public:
    CameraPass(DrawTarget& target, const Camera& camera)
        : m_t(target), m_gpu(target.gpu), m_w(target.gpu.world()), m_p(camera.projection()) {}

    void Begin() {
        glUseProgram(m_w.id);
        const Mat4 vp = ViewProjection(m_p);
        glUniformMatrix4fv(m_w.viewProjection, 1, GL_TRUE, vp.data());
        glUniform3f(m_w.cameraPosition, m_p.position.x, m_p.position.y, m_p.position.z);
        if (Light* l = Light::MainLight()) {
            const Vector3 towards = (-l->direction()).normalized();
            const float k = std::max(0.0f, l->intensity());
            glUniform1i(m_w.hasSun, 1);
            glUniform3f(m_w.sunDirection, towards.x, towards.y, towards.z);
            glUniform3f(m_w.sunColor, l->color().r * k, l->color().g * k, l->color().b * k);
        } else {
            glUniform1i(m_w.hasSun, 0);
        }
        // The gradient's ends at straight up, sideways and straight down.
        const Color sky = RenderSettings::AmbientFor(1.0f);
        const Color equator = RenderSettings::AmbientFor(0.0f);
        const Color ground = RenderSettings::AmbientFor(-1.0f);
        glUniform3f(m_w.ambientSky, sky.r, sky.g, sky.b);
        glUniform3f(m_w.ambientEquator, equator.r, equator.g, equator.b);
        glUniform3f(m_w.ambientGround, ground.r, ground.g, ground.b);
        glUniform1i(m_w.ambientGradient, 1);
        int fog = 0;
        if (RenderSettings::fog()) fog = static_cast<int>(RenderSettings::fogMode());
        glUniform1i(m_w.fogMode, fog);
        const Color fc = RenderSettings::fogColor();
        glUniform3f(m_w.fogColor, fc.r, fc.g, fc.b);
        glUniform1f(m_w.fogStart, RenderSettings::fogStartDistance());
        glUniform1f(m_w.fogEnd, RenderSettings::fogEndDistance());
        glUniform1f(m_w.fogDensity, RenderSettings::fogDensity());
        glUniform1i(m_w.texture, 0);
        glUniform1i(m_w.unlit, 0);
        glActiveTexture(GL_TEXTURE0);
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
        glEnable(GL_CULL_FACE);
        glCullFace(GL_BACK);
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    }

    void Solid(const Renderer& r) {
        if (const auto* mesh = dynamic_cast<const MeshRenderer*>(&r)) {
            // Its see-through parts (a see-through material, or sub-meshes
            // whose colour is) wait for the transparent pass.
            Opaque(true);
            if (DrawMesh(*mesh, false)) Later(r);
        } else if (dynamic_cast<const SpriteRenderer*>(&r) ||
                   dynamic_cast<const ParticleSystem*>(&r)) {
            Later(r);
        } else if (const auto* line = dynamic_cast<const LineRenderer*>(&r)) {
            if (line->materialColor().a < 1.0f) {
                Later(r);
                return;
            }
            Opaque(true);
            DrawLine(*line);
        }
    }

    // The transparent ones, furthest first, blended over the solid world
    // without hiding each other by depth.
    void Transparent() {
        std::stable_sort(m_later.begin(), m_later.end(),
                         [](const Blended& a, const Blended& b) { return a.distance > b.distance; });
        Opaque(false);
        for (const Blended& b : m_later) {
            if (const auto* mesh = dynamic_cast<const MeshRenderer*>(b.renderer)) {
                DrawMesh(*mesh, true);
            } else if (const auto* sprite = dynamic_cast<const SpriteRenderer*>(b.renderer)) {
                DrawSprite(*sprite);
            } else if (const auto* line = dynamic_cast<const LineRenderer*>(b.renderer)) {
                DrawLine(*line);
            } else if (const auto* particles = dynamic_cast<const ParticleSystem*>(b.renderer)) {
                DrawParticles(*particles);
            }
        }
        Opaque(true);
    }

private:
    void Later(const Renderer& r) {
        m_later.push_back({Vector3::Distance(r.bounds().center, m_p.position), &r});
    }

    void Opaque(bool on) {
        if (on) {
            glDisable(GL_BLEND);
            glDepthMask(GL_TRUE);
        } else {
            glEnable(GL_BLEND);
            glDepthMask(GL_FALSE);
        }
    }

    void Model(const Matrix4x4& model) {
        const Mat4 m = FromMatrix(model);
        glUniformMatrix4fv(m_w.model, 1, GL_TRUE, m.data());
        const std::array<float, 9> n = NormalMatrix(model);
        glUniformMatrix3fv(m_w.normalMatrix, 1, GL_TRUE, n.data());
        // Faces wind clockwise on screen seen from the front (Gpu.cpp makes
        // them so); a mirroring transform turns that round.
        glFrontFace(Determinant3(model) < 0.0f ? GL_CCW : GL_CW);
    }

    void Surface(const Material* material, bool flipV) {
        const TexturePtr texture = material ? material->mainTexture() : nullptr;
        glBindTexture(GL_TEXTURE_2D, texture ? m_gpu.TextureFor(*texture) : m_gpu.white());
        glUniform1i(m_w.hasTexture, texture ? 1 : 0);
        glUniform1i(m_w.flipV, flipV ? 1 : 0);
        const Color e = material ? material->emission() : Color::clear();
        glUniform3f(m_w.emission, e.r * e.a, e.g * e.a, e.b * e.a);
    }

    // Draws the mesh's solid sub-meshes, or its see-through ones; true when
    // it has see-through ones (drawn or still to draw).
    bool DrawMesh(const MeshRenderer& r, bool seeThrough) {
        const MeshPtr mesh = r.mesh();
        if (!mesh) return false;
        const GpuMesh* g = m_gpu.MeshFor(*mesh);
        if (!g) return false;
        const Material* material = r.sharedMaterial();
        const bool allSeeThrough = material && material->transparent();
        const Color base = r.materialColor();
        bool bound = false, any = false;
        for (const GpuMesh::Range& range : g->ranges) {
            const Color c{base.r * range.color.r, base.g * range.color.g, base.b * range.color.b,
                          base.a * range.color.a};
            const bool blended = allSeeThrough || c.a < 1.0f;
            any = any || blended;
            if (blended != seeThrough) continue;
            if (!bound) {
                Model(r.transform().localToWorldMatrix());
                Surface(material, true);
                glBindVertexArray(g->vao);
                bound = true;
            }
            SetColor(m_w.color, c);
            glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(range.count), GL_UNSIGNED_INT,
                           reinterpret_cast<const void*>(range.first * sizeof(std::uint32_t)));
            m_t.stats.faces += range.count / 3;
        }
        return any;
    }

    // Streamed geometry in world space: an identity model, one colour.
    void DrawStreamed(const Color& color) {
        Model(Matrix4x4::identity());
        SetColor(m_w.color, color);
        m_gpu.StreamWorld(m_vertices, m_indices);
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(m_indices.size()), GL_UNSIGNED_INT,
                       nullptr);
        m_t.stats.faces += m_indices.size() / 3;
    }

    void Corner(const Vector3& p, const Vector3& n, float u, float v) {
        WorldVertex w{{p.x, p.y, p.z}, {n.x, n.y, n.z}, {u, v}, {1, 1, 1, 1}};
        m_vertices.push_back(w);
    }

    void DrawSprite(const SpriteRenderer& r) {
        const UI::SpritePtr& sprite = r.sprite();
        if (!sprite) return;
        const TexturePtr texture = sprite->texture();
        if (!texture) return;
        const Rect uv = sprite->uv();  // v down from the picture's top row
        const Vector2 size = r.size();
        const Vector2 pivot = sprite->pivot;
        const Transform& t = r.transform();
        const float x0 = -pivot.x * size.x, x1 = (1.0f - pivot.x) * size.x;
        const float y0 = -pivot.y * size.y, y1 = (1.0f - pivot.y) * size.y;
        float u0 = uv.xMin(), u1 = uv.xMax();
        float vTop = uv.yMin(), vBottom = uv.yMax();
        if (r.flipX()) std::swap(u0, u1);
        if (r.flipY()) std::swap(vTop, vBottom);
        // A sprite faces the way its object's -Z points, as a quad does.
        const Vector3 n = t.TransformDirection(Vector3::back()).normalized();
        m_vertices.clear();
        m_indices.clear();
        Corner(t.TransformPoint({x0, y0, 0}), n, u0, vBottom);
        Corner(t.TransformPoint({x1, y0, 0}), n, u1, vBottom);
        Corner(t.TransformPoint({x1, y1, 0}), n, u1, vTop);
        Corner(t.TransformPoint({x0, y1, 0}), n, u0, vTop);
        m_indices = {0, 1, 2, 0, 2, 3};
        OrientStreamed();
        glBindTexture(GL_TEXTURE_2D, m_gpu.TextureFor(*texture));
        glUniform1i(m_w.hasTexture, 1);
        glUniform1i(m_w.flipV, 0);
        const Material* material = r.sharedMaterial();
        const Color e = material ? material->emission() : Color::clear();
        glUniform3f(m_w.emission, e.r * e.a, e.g * e.a, e.b * e.a);
        const Color m = r.materialColor();
        const Color c = r.color();
        glDisable(GL_CULL_FACE);  // seen from either side, as the flat sprite it is
        DrawStreamed({c.r * m.r, c.g * m.g, c.b * m.b, c.a * m.a});
        glEnable(GL_CULL_FACE);
    }

    // A line is a ribbon through its points, turned to face the camera.
    void DrawLine(const LineRenderer& r) {
        const std::vector<Vector3> world = r.WorldPositions();
        if (world.size() < 2) return;
        float total = 0.0f;
        for (std::size_t i = 1; i < world.size(); ++i)
            total += Vector3::Distance(world[i - 1], world[i]);
        m_vertices.clear();
        m_indices.clear();
        float along = 0.0f;
        for (std::size_t i = 1; i < world.size(); ++i) {
            const Vector3 a = world[i - 1], b = world[i];
            const float length = Vector3::Distance(a, b);
            const float fa = total > 0.0f ? along / total : 0.0f;
            along += length;
            const float fb = total > 0.0f ? along / total : 1.0f;
            const Vector3 view = m_p.orthographic ? m_p.rotation * Vector3::forward()
                                                  : (a + b) * 0.5f - m_p.position;
            const Vector3 side = Vector3::Cross(b - a, view).normalized();
            if (side == Vector3::zero()) continue;  // seen end on
            const Vector3 n = (-view).normalized();
            const float wa = r.WidthAt(fa) * 0.5f, wb = r.WidthAt(fb) * 0.5f;
            const auto base = static_cast<std::uint32_t>(m_vertices.size());
            Corner(a + side * wa, n, 0, 0);
            Corner(b + side * wb, n, 1, 0);
            Corner(b - side * wb, n, 1, 1);
            Corner(a - side * wa, n, 0, 1);
            m_indices.insert(m_indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
        }
        if (m_indices.empty()) return;
        OrientStreamed();
        Surface(r.sharedMaterial(), true);
        glDisable(GL_CULL_FACE);
        DrawStreamed(r.materialColor());
        glEnable(GL_CULL_FACE);
    }

    // Every live particle as a quad facing the camera, coloured by its age,
    // in one streamed draw; unlit (sparks and coins glow), still fogged.
    void DrawParticles(const ParticleSystem& r) {
        const std::vector<ParticleSystem::Particle>& live = r.particles();
        if (live.empty()) return;
        const Vector3 right = m_p.rotation * Vector3::right();
        const Vector3 up = m_p.rotation * Vector3::up();
        const Vector3 n = -(m_p.rotation * Vector3::forward());
        m_vertices.clear();
        m_indices.clear();
        for (const ParticleSystem::Particle& p : live) {
            const float half = r.SizeAt(p.age) * 0.5f;
            if (!(half > 0.0f)) continue;
            const Color c = r.ColorAt(p.age);
            const Vector3 dx = right * half, dy = up * half;
            const auto base = static_cast<std::uint32_t>(m_vertices.size());
            auto corner = [&](const Vector3& at, float u, float v) {
                m_vertices.push_back(
                    {{at.x, at.y, at.z}, {n.x, n.y, n.z}, {u, v}, {c.r, c.g, c.b, c.a}});
            };
            corner(p.position - dx - dy, 0, 1);
            corner(p.position + dx - dy, 1, 1);
            corner(p.position + dx + dy, 1, 0);
            corner(p.position - dx + dy, 0, 0);
            m_indices.insert(m_indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
        }
        if (m_indices.empty()) return;
        OrientStreamed();
        Surface(r.sharedMaterial(), false);
        glUniform3f(m_w.emission, 0.0f, 0.0f, 0.0f);
        glUniform1i(m_w.unlit, 1);
        glDisable(GL_CULL_FACE);
        DrawStreamed(r.materialColor());
        glEnable(GL_CULL_FACE);
        glUniform1i(m_w.unlit, 0);
    }

    // Streamed triangles wind as meshes do (they are drawn without culling,
    // but one rule for all keeps the depth test's tie-breaking alike).
    void OrientStreamed() {
        for (std::size_t i = 0; i + 2 < m_indices.size(); i += 3) {
            const WorldVertex& a = m_vertices[m_indices[i]];
            const WorldVertex& b = m_vertices[m_indices[i + 1]];
            const WorldVertex& c = m_vertices[m_indices[i + 2]];
            const Vector3 pa(a.position[0], a.position[1], a.position[2]);
            const Vector3 face =
                Vector3::Cross(Vector3(b.position[0], b.position[1], b.position[2]) - pa,
                               Vector3(c.position[0], c.position[1], c.position[2]) - pa);
            const Vector3 n(a.normal[0], a.normal[1], a.normal[2]);
            if (Vector3::Dot(face, n) < 0.0f) std::swap(m_indices[i + 1], m_indices[i + 2]);
        }
    }

    DrawTarget& m_t;
    Gpu& m_gpu;
    const WorldProgram& m_w;
    Camera::Projection m_p;
    std::vector<Blended> m_later;
    std::vector<WorldVertex> m_vertices;
    std::vector<std::uint32_t> m_indices;
};

}  // namespace

void DrawWorld(DrawTarget& t) {
    const std::vector<Camera*> cameras = Camera::allCameras();
    for (const Camera* camera : cameras) {
        const Rect viewport = camera->pixelRect();
        if (viewport.width <= 0.0f || viewport.height <= 0.0f) continue;
        const PixelBox box = ToTarget(t.output, viewport);
        if (box.width <= 0 || box.height <= 0) continue;
        glViewport(box.x, box.y, box.width, box.height);
        glScissor(box.x, box.y, box.width, box.height);
        glEnable(GL_SCISSOR_TEST);
        const Camera::ClearFlags flags = camera->clearFlags();
        GLbitfield clear = 0;
        if (flags == Camera::ClearFlags::Skybox || flags == Camera::ClearFlags::SolidColor) {
            Color sky = camera->backgroundColor();
            if (flags == Camera::ClearFlags::Skybox) {
                if (const Material* skybox = RenderSettings::skybox()) sky = skybox->color();
            }
            glClearColor(sky.r, sky.g, sky.b, 1.0f);
            clear |= GL_COLOR_BUFFER_BIT;
        }
        if (flags != Camera::ClearFlags::Nothing) clear |= GL_DEPTH_BUFFER_BIT;
        glDepthMask(GL_TRUE);
        if (clear) glClear(clear);

        CameraPass pass(t, *camera);
        pass.Begin();
        const GeometryUtility::FrustumPlanes planes =
            GeometryUtility::CalculateFrustumPlanes(*camera);
        // Renderers in queue order; within a queue, the order they were enabled.
        std::vector<const Renderer*> seen;
        for (const Renderer* r : Renderer::enabledRenderers()) {
            if (!camera->DrawsLayer(r->gameObject().layer())) continue;
            if (!GeometryUtility::TestPlanesAABB(planes, r->bounds())) continue;
            seen.push_back(r);
        }
        std::stable_sort(seen.begin(), seen.end(), [](const Renderer* a, const Renderer* b) {
            auto queue = [](const Renderer* r) {
                const Material* m = r->sharedMaterial();
                return m ? static_cast<int>(m->renderQueue())
                         : static_cast<int>(Material::RenderQueue::Geometry);
            };
            return queue(a) < queue(b);
        });
        for (const Renderer* r : seen)
            pass.Solid(*r);
        pass.Transparent();
        ++t.stats.cameras;
    }
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDepthMask(GL_TRUE);
    glViewport(0, 0, t.output.width, t.output.height);
}

}  // namespace Engine::detail
