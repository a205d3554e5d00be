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

// Column by column, as GL reads matrices.
void ColumnMajor(const Matrix4x4& m, float (&out)[16]) {
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r)
            out[c * 4 + r] = m(r, c);
}

WorldInstance InstanceOf(const Matrix4x4& model, const WorldSurface& surface) {
    WorldInstance i{};
    ColumnMajor(model, i.model);
    // NormalMatrix is row by row; its transpose is the same numbers column by column.
    const std::array<float, 9> n = NormalMatrix(model);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            i.normal[c * 3 + r] = n[r * 3 + c];
    const Color& t = surface.color;
    i.tint[0] = t.r;
    i.tint[1] = t.g;
    i.tint[2] = t.b;
    i.tint[3] = t.a;
    const Color& e = surface.emission;
    i.emission[0] = e.r * e.a;
    i.emission[1] = e.g * e.a;
    i.emission[2] = e.b * e.a;
    return i;
}

// Renderers' draw items, as the camera draws them:
//  - the solid ones front to back (nearest renderer first, by the centre of
//    its bounds) within each render queue, so that the depth test rejects
//    what nearer ones hide before its pixels are worked out; copies of one
//    mesh with one look (texture, winding, alpha) go in one instanced draw,
//    placed where the nearest of them comes;
//  - then the blended ones, furthest first, over the solid world without
//    hiding each other by depth, one at a time.
class CameraPass {
public:
    // `list` is emptied and filled anew.
    CameraPass(DrawTarget& target, const Camera& camera, WorldDrawList& list)
        : m_t(target), m_gpu(target.gpu), m_p(camera.projection()), m_list(list) {
        static std::uint64_t passes = 0;
        m_pass = ++passes;
        m_list.Clear();
        m_view.position = m_p.position;
        m_view.rotation = m_p.rotation;
        m_view.orthographic = m_p.orthographic;
        if (RenderSettings::fog()) m_fog = static_cast<int>(RenderSettings::fogMode());
    }

    // What the renderer draws, kept for Draw.
    void Add(const Renderer& r, int queue) {
        const std::size_t first = m_list.items().size();
        r.PopulateDrawList(m_list, m_view);
        if (m_list.items().size() == first) return;
        const float distance = Vector3::Distance(r.bounds().center, m_p.position);
        for (std::size_t i = first; i < m_list.items().size(); ++i) {
            if (m_list.items()[i].surface.blended) {
                m_blended.push_back({i, distance, queue});
            } else {
                m_solid.push_back({i, distance, queue});
            }
        }
    }

    void Draw() {
        Batch();
        m_gpu.StreamInstances(m_instances);
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
        glEnable(GL_CULL_FACE);
        glCullFace(GL_BACK);
        glActiveTexture(GL_TEXTURE0);
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        Opaque(true);
        for (const Run& run : m_runs) {
            if (run.blended) Opaque(false);
            const WorldDrawItem& item = m_list.items()[run.item];
            if (item.kind == WorldDrawItem::Kind::Mesh) {
                DrawMesh(run, item);
            } else {
                DrawTriangles(item, !run.blended);
            }
        }
        Opaque(true);
        glBindVertexArray(0);
    }

private:
    struct Entry {
        std::size_t item = 0;
        float distance = 0.0f;
        int queue = 0;
    };
    // One draw: an item alone, or instances of one mesh drawn alike.
    struct Run {
        std::size_t item = 0;  // the first (nearest) of them
        const GpuMesh* mesh = nullptr;
        std::size_t firstInstance = 0;
        std::size_t instances = 1;
        bool mirrored = false;
        bool blended = false;
    };
    // What copies of a mesh must share to be drawn as one.
    struct Look {
        const GpuMesh* mesh;
        const Texture* texture;
        float alpha;
        WorldDrawItem::Part part;
        bool flipV, unlit, mirrored;
        int queue;
        bool operator==(const Look&) const = default;
    };

    // Orders the items into runs and writes their instances.
    void Batch() {
        auto nearFirst = [](const Entry& a, const Entry& b) {
            return a.queue != b.queue ? a.queue < b.queue : a.distance < b.distance;
        };
        std::stable_sort(m_solid.begin(), m_solid.end(), nearFirst);
        // The instances of each look, in the order their nearest copies come.
        std::vector<Look> looks;
        std::vector<std::vector<std::size_t>> members;  // items by look
        std::vector<std::size_t> order;                 // looks and lone items, as drawn
        std::vector<std::size_t> alone;                 // streamed items, in order
        constexpr std::size_t LONE = static_cast<std::size_t>(1) << 62;
        for (const Entry& e : m_solid) {
            const WorldDrawItem& item = m_list.items()[e.item];
            if (item.kind != WorldDrawItem::Kind::Mesh) {
                order.push_back(LONE | alone.size());
                alone.push_back(e.item);
                continue;
            }
            const GpuMesh* g = item.mesh ? m_gpu.MeshFor(*item.mesh) : nullptr;
            if (!g) continue;
            const Look look{g,
                            item.surface.texture.get(),
                            item.surface.color.a,
                            item.part,
                            item.surface.flipV,
                            item.surface.unlit,
                            Determinant3(item.model) < 0.0f,
                            e.queue};
            // Few looks a frame: a scan back over the recent ones finds most.
            std::size_t found = looks.size();
            for (std::size_t l = looks.size(); l-- > 0;) {
                if (looks[l] == look) {
                    found = l;
                    break;
                }
                if (looks[l].queue != look.queue) break;
            }
            if (found == looks.size()) {
                looks.push_back(look);
                members.emplace_back();
                order.push_back(found);
            }
            members[found].push_back(e.item);
        }
        m_instances.clear();
        m_runs.clear();
        for (std::size_t o : order) {
            if (o & LONE) {
                m_runs.push_back({alone[o & ~LONE]});
                continue;
            }
            Run run;
            run.item = members[o].front();
            run.mesh = looks[o].mesh;
            run.mirrored = looks[o].mirrored;
            run.firstInstance = m_instances.size();
            run.instances = members[o].size();
            for (std::size_t i : members[o]) {
                const WorldDrawItem& item = m_list.items()[i];
                m_instances.push_back(InstanceOf(item.model, item.surface));
            }
            m_runs.push_back(run);
        }
        std::stable_sort(m_blended.begin(), m_blended.end(), [](const Entry& a, const Entry& b) {
            return a.distance != b.distance ? a.distance > b.distance : a.queue < b.queue;
        });
        for (const Entry& e : m_blended) {
            const WorldDrawItem& item = m_list.items()[e.item];
            Run run;
            run.item = e.item;
            run.blended = true;
            if (item.kind == WorldDrawItem::Kind::Mesh) {
                run.mesh = item.mesh ? m_gpu.MeshFor(*item.mesh) : nullptr;
                if (!run.mesh) continue;
                run.mirrored = Determinant3(item.model) < 0.0f;
                run.firstInstance = m_instances.size();
                m_instances.push_back(InstanceOf(item.model, item.surface));
            }
            m_runs.push_back(run);
        }
    }

    void Opaque(bool on) {
        if (on == m_opaque) return;
        m_opaque = on;
        if (on) {
            glDisable(GL_BLEND);
            glDepthMask(GL_TRUE);
        } else {
            glEnable(GL_BLEND);
            glDepthMask(GL_FALSE);
        }
    }

    // The program for a draw, with this camera's uniforms in it.
    WorldProgram* Use(bool textured, bool cutout) {
        WorldVariant v;
        v.textured = textured;
        v.cutout = cutout;
        v.fog = m_fog;
        WorldProgram* p = m_gpu.WorldProgramFor(v);
        if (!p) return nullptr;
        if (p != m_program) {
            glUseProgram(p->id);
            m_program = p;
        }
        if (p->pass != m_pass) {
            p->pass = m_pass;
            CameraUniforms(*p);
        }
        return p;
    }

    void CameraUniforms(const WorldProgram& w) const {
        const Mat4 vp = ViewProjection(m_p);
        glUniformMatrix4fv(w.viewProjection, 1, GL_TRUE, vp.data());
        glUniform3f(w.cameraPosition, m_p.position.x, m_p.position.y, m_p.position.z);
        if (Light* l = Light::MainLight()) {
            const Vector3 towards = (-l->direction()).normalized();
            const float k = std::max(0.0f, l->intensity());
            glUniform1i(w.hasSun, 1);
            glUniform3f(w.sunDirection, towards.x, towards.y, towards.z);
            glUniform3f(w.sunColor, l->color().r * k, l->color().g * k, l->color().b * k);
        } else {
            glUniform1i(w.hasSun, 0);
        }
        // The gradient's ends at straight up, sideways and straight down.
        const Color sky = RenderSettings::AmbientFor(1.0f);
        const Color equator = RenderSettings::AmbientFor(0.0f);
        const Color ground = RenderSettings::AmbientFor(-1.0f);
        glUniform3f(w.ambientSky, sky.r, sky.g, sky.b);
        glUniform3f(w.ambientEquator, equator.r, equator.g, equator.b);
        glUniform3f(w.ambientGround, ground.r, ground.g, ground.b);
        glUniform1i(w.ambientGradient, 1);
        const Color fc = RenderSettings::fogColor();
        glUniform3f(w.fogColor, fc.r, fc.g, fc.b);
        glUniform1f(w.fogStart, RenderSettings::fogStartDistance());
        glUniform1f(w.fogEnd, RenderSettings::fogEndDistance());
        glUniform1f(w.fogDensity, RenderSettings::fogDensity());
        glUniform1i(w.texture, 0);
    }

    void Surface(const WorldProgram& w, const WorldSurface& surface, const Color& range) {
        glUniform1i(w.flipV, surface.flipV ? 1 : 0);
        glUniform1i(w.unlit, surface.unlit ? 1 : 0);
        glUniform4f(w.rangeColor, range.r, range.g, range.b, range.a);
    }

    void BindTexture(const WorldSurface& surface) {
        const Texture* texture = surface.texture.get();
        glBindTexture(GL_TEXTURE_2D, texture ? m_gpu.TextureFor(*texture) : m_gpu.white());
    }

    // Whether a solid draw of that alpha may have pixels of alpha 0 (they are not drawn).
    static bool Cutout(bool textured, float alpha, float lowestVertexAlpha) {
        return textured || !(alpha > 0.0f && lowestVertexAlpha > 0.0f);
    }

    // The sub-meshes the run's part picks, each for all its instances.
    void DrawMesh(const Run& run, const WorldDrawItem& item) {
        const GpuMesh& g = *run.mesh;
        const WorldSurface& surface = item.surface;
        const bool textured = surface.texture != nullptr;
        bool bound = false;
        for (const GpuMesh::Range& range : g.ranges) {
            const float alpha = surface.color.a * range.color.a;
            if (item.part != WorldDrawItem::Part::All &&
                (alpha < 1.0f) != (item.part == WorldDrawItem::Part::SeeThrough))
                continue;
            const bool cutout = !run.blended && Cutout(textured, alpha, g.lowestVertexAlpha);
            const WorldProgram* w = Use(textured, cutout);
            if (!w) continue;
            if (!bound) {
                // Faces wind clockwise on screen seen from the front (Gpu.cpp makes
                // them so); a mirroring transform turns that round.
                glFrontFace(run.mirrored ? GL_CCW : GL_CW);
                BindTexture(surface);
                m_gpu.BindMesh(g, run.firstInstance);
                bound = true;
            }
            Surface(*w, surface, range.color);
            glDrawElementsInstanced(
                GL_TRIANGLES, static_cast<GLsizei>(range.count), GL_UNSIGNED_INT,
                reinterpret_cast<const void*>(range.first * sizeof(std::uint32_t)),
                static_cast<GLsizei>(run.instances));
            m_t.stats.faces += range.count / 3 * run.instances;
        }
    }

    // Streamed geometry in world space: an identity model, one colour, seen from either side.
    void DrawTriangles(const WorldDrawItem& item, bool solid) {
        if (item.indexCount == 0) return;
        const WorldSurface& surface = item.surface;
        const bool textured = surface.texture != nullptr;
        bool cutout = false;
        if (solid) {
            float lowest = 1.0f;
            for (std::uint32_t v = 0; v < item.vertexCount; ++v)
                lowest = std::min(lowest, m_list.vertices()[item.firstVertex + v].color[3]);
            cutout = Cutout(textured, surface.color.a, lowest);
        }
        const WorldProgram* w = Use(textured, cutout);
        if (!w) return;
        BindTexture(surface);
        Surface(*w, surface, Color::white());
        glDisable(GL_CULL_FACE);
        m_gpu.StreamWorld(std::span(m_list.vertices()).subspan(item.firstVertex, item.vertexCount),
                          std::span(m_list.indices()).subspan(item.firstIndex, item.indexCount));
        Gpu::SetInstance(InstanceOf(Matrix4x4::identity(), surface));
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(item.indexCount), GL_UNSIGNED_INT,
                       nullptr);
        m_t.stats.faces += item.indexCount / 3;
        glEnable(GL_CULL_FACE);
    }

    DrawTarget& m_t;
    Gpu& m_gpu;
    Camera::Projection m_p;
    WorldDrawList& m_list;
    WorldView m_view;
    int m_fog = 0;
    std::uint64_t m_pass = 0;
    WorldProgram* m_program = nullptr;
    bool m_opaque = false;
    std::vector<Entry> m_solid;
    std::vector<Entry> m_blended;
    std::vector<Run> m_runs;
    std::vector<WorldInstance> m_instances;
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
        const GeometryUtility::FrustumPlanes planes =
            GeometryUtility::CalculateFrustumPlanes(*camera);
        for (const Renderer* r : Renderer::enabledRenderers()) {
            if (!camera->DrawsLayer(r->gameObject().layer())) continue;
            if (!GeometryUtility::TestPlanesAABB(planes, r->bounds())) continue;
            const Material* m = r->sharedMaterial();
            pass.Add(*r, m ? static_cast<int>(m->renderQueue())
                           : static_cast<int>(Material::RenderQueue::Geometry));
        }
        pass.Draw();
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
