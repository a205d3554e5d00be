#include "platform/camera/Camera.h"
#include "platform/camera/GeometryUtility.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Matrix4x4.h"
#include "platform/render/DrawPasses.h"
#include "platform/render/Light.h"
#include "platform/render/RenderSettings.h"
#include "platform/render/Renderer.h"
#include "platform/render/WorldDrawList.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <span>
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

// An item drawn after the solid world, back to front.
struct Blended {
    float distance = 0.0f;
    std::size_t item = 0;
};

class CameraPass {
public:
    // `list` is emptied and filled anew.
    CameraPass(DrawTarget& target, const Camera& camera, WorldDrawList& list)
        : m_t(target),
          m_gpu(target.gpu),
          m_w(target.gpu.world()),
          m_p(camera.projection()),
          m_list(list) {
        m_list.Clear();
        m_view.position = m_p.position;
        m_view.rotation = m_p.rotation;
        m_view.orthographic = m_p.orthographic;
    }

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

    // What the renderer draws: its solid items now, its blended ones kept for Transparent.
    void Solid(const Renderer& r) {
        const std::size_t first = m_list.items().size();
        r.PopulateDrawList(m_list, m_view);
        bool measured = false;
        float distance = 0.0f;
        for (std::size_t i = first; i < m_list.items().size(); ++i) {
            if (!m_list.items()[i].surface.blended) {
                Opaque(true);
                Draw(m_list.items()[i]);
                continue;
            }
            if (!measured) {
                distance = Vector3::Distance(r.bounds().center, m_p.position);
                measured = true;
            }
            m_later.push_back({distance, i});
        }
    }

    // The blended ones, furthest first, over the solid world without hiding each other by
    // depth.
    void Transparent() {
        std::stable_sort(m_later.begin(), m_later.end(), [](const Blended& a, const Blended& b) {
            return a.distance > b.distance;
        });
        Opaque(false);
        for (const Blended& b : m_later)
            Draw(m_list.items()[b.item]);
        Opaque(true);
    }

private:
    void Draw(const WorldDrawItem& item) {
        if (item.kind == WorldDrawItem::Kind::Mesh) {
            DrawMesh(item);
        } else {
            DrawTriangles(item);
        }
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

    void Surface(const WorldSurface& surface) {
        const Texture* texture = surface.texture.get();
        glBindTexture(GL_TEXTURE_2D, texture ? m_gpu.TextureFor(*texture) : m_gpu.white());
        glUniform1i(m_w.hasTexture, texture ? 1 : 0);
        glUniform1i(m_w.flipV, surface.flipV ? 1 : 0);
        const Color& e = surface.emission;
        glUniform3f(m_w.emission, e.r * e.a, e.g * e.a, e.b * e.a);
    }

    // The sub-meshes the item's part picks.
    void DrawMesh(const WorldDrawItem& item) {
        if (!item.mesh) return;
        const GpuMesh* g = m_gpu.MeshFor(*item.mesh);
        if (!g) return;
        const Color& base = item.surface.color;
        bool bound = false;
        for (const GpuMesh::Range& range : g->ranges) {
            const Color c{base.r * range.color.r, base.g * range.color.g, base.b * range.color.b,
                          base.a * range.color.a};
            if (item.part != WorldDrawItem::Part::All &&
                (c.a < 1.0f) != (item.part == WorldDrawItem::Part::SeeThrough))
                continue;
            if (!bound) {
                Model(item.model);
                Surface(item.surface);
                glBindVertexArray(g->vao);
                bound = true;
            }
            SetColor(m_w.color, c);
            glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(range.count), GL_UNSIGNED_INT,
                           reinterpret_cast<const void*>(range.first * sizeof(std::uint32_t)));
            m_t.stats.faces += range.count / 3;
        }
    }

    // Streamed geometry in world space: an identity model, one colour, seen from either side.
    void DrawTriangles(const WorldDrawItem& item) {
        if (item.indexCount == 0) return;
        Surface(item.surface);
        if (item.surface.unlit) glUniform1i(m_w.unlit, 1);
        glDisable(GL_CULL_FACE);
        Model(Matrix4x4::identity());
        SetColor(m_w.color, item.surface.color);
        m_gpu.StreamWorld(std::span(m_list.vertices()).subspan(item.firstVertex, item.vertexCount),
                          std::span(m_list.indices()).subspan(item.firstIndex, item.indexCount));
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(item.indexCount), GL_UNSIGNED_INT,
                       nullptr);
        m_t.stats.faces += item.indexCount / 3;
        glEnable(GL_CULL_FACE);
        if (item.surface.unlit) glUniform1i(m_w.unlit, 0);
    }

    DrawTarget& m_t;
    Gpu& m_gpu;
    const WorldProgram& m_w;
    Camera::Projection m_p;
    WorldDrawList& m_list;
    WorldView m_view;
    std::vector<Blended> m_later;
};

}  // namespace

void DrawWorld(DrawTarget& t) {
    static WorldDrawList list;  // main thread; its memory is kept from frame to frame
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

        CameraPass pass(t, *camera, list);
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
    list.Clear();  // holds no mesh or texture past the frame
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDepthMask(GL_TRUE);
    glViewport(0, 0, t.output.width, t.output.height);
}

}  // namespace Engine::detail
