#include "gameplay/motion/RoadMesh.h"

#include "gameplay/motion/Spline.h"
#include "platform/device/Log.h"
#include "platform/engine/Transform.h"
#include "platform/render/Material.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/MeshRenderer.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace ZBGameplay {

namespace {

using Engine::Vector3;

// Fine samples per curve for measuring the length: enough that a curve's
// chords and its arc differ by far less than a section spacing.
constexpr int MEASURE_STEPS_PER_CURVE = 128;

// Right of a direction of travel, level: the engine is left-handed, so
// up × forward points right.
Vector3 LevelRight(const Vector3& tangent, const Vector3& previous) {
    const Vector3 right = Vector3::Cross(Vector3::up(), tangent);
    // Straight up or down the road has no right of its own: keep the last.
    if (right.sqrMagnitude() < 1e-12f) return previous;
    return right.normalized();
}

// A strip of quads between two rows of vertices, both `count` long, each
// triangle turned so its front faces the way its first corner's normal does.
void Strip(Engine::Mesh& mesh, std::vector<std::uint32_t>& indices, std::uint32_t a,
           std::uint32_t b, std::uint32_t stride, std::size_t count) {
    auto add = [&](std::uint32_t p, std::uint32_t q, std::uint32_t r) {
        const Vector3 face = Vector3::Cross(mesh.vertices[q] - mesh.vertices[p],
                                            mesh.vertices[r] - mesh.vertices[p]);
        if (Vector3::Dot(face, mesh.normals[p]) < 0.0f) std::swap(q, r);
        indices.insert(indices.end(), {p, q, r});
    };
    for (std::size_t k = 0; k + 1 < count; ++k) {
        const auto row = static_cast<std::uint32_t>(k) * stride;
        add(a + row, a + row + stride, b + row);
        add(b + row, a + row + stride, b + row + stride);
    }
}

// The mesh of the slot (made on first use) with no vertices left and that
// many empty sub-meshes: each build writes it whole again.
Engine::Mesh& Emptied(std::shared_ptr<Engine::Mesh>& slot, const char* name,
                      std::size_t subMeshes) {
    if (!slot) slot = Engine::Mesh::Create(name);
    Engine::Mesh& mesh = *slot;
    mesh.vertices.clear();
    mesh.normals.clear();
    mesh.uv.clear();
    mesh.colors.clear();
    mesh.subMeshes.assign(subMeshes, {});
    return mesh;
}

}  // namespace

void RoadMesh::OnCreate() {
    Rebuild();
}

std::vector<RoadMesh::Section> RoadMesh::Cut(const Spline& spline, float spacing) {
    // The spline's length, measured along fine chords, with the running
    // distance at each fine sample.
    const int steps = std::max(1, spline.CurveCount()) * MEASURE_STEPS_PER_CURVE;
    std::vector<float> ts(static_cast<std::size_t>(steps) + 1);
    std::vector<float> run(ts.size(), 0.0f);
    Vector3 last = spline.GetWorldPoint(0.0f);
    for (int i = 1; i <= steps; ++i) {
        ts[i] = static_cast<float>(i) / static_cast<float>(steps);
        const Vector3 p = spline.GetWorldPoint(ts[i]);
        run[i] = run[i - 1] + Vector3::Distance(last, p);
        last = p;
    }
    const float length = run.back();
    if (!(length > 0.0f) || !std::isfinite(length)) return {};

    if (!(spacing >= MIN_SPACING)) spacing = MIN_SPACING;
    int count = static_cast<int>(std::ceil(length / spacing));
    count = std::clamp(count, 1, MAX_SECTIONS - 1);

    std::vector<Section> sections;
    sections.reserve(static_cast<std::size_t>(count) + 1);
    Vector3 right = Vector3::right();
    std::size_t at = 0;
    for (int k = 0; k <= count; ++k) {
        // The parameter at this distance, between the fine samples around it.
        const float want = length * static_cast<float>(k) / static_cast<float>(count);
        while (at + 2 < run.size() && run[at + 1] < want)
            ++at;
        const float span = run[at + 1] - run[at];
        const float f = span > 0.0f ? std::clamp((want - run[at]) / span, 0.0f, 1.0f) : 0.0f;
        Section s;
        s.t = k == count ? 1.0f : ts[at] + (ts[at + 1] - ts[at]) * f;
        s.point = spline.GetWorldPoint(s.t);
        Vector3 tangent = spline.GetWorldVelocity(s.t);
        if (tangent.sqrMagnitude() < 1e-12f) {
            // Handles on their end point give no direction there: the chord's.
            const float near = std::clamp(s.t + (k == count ? -1e-3f : 1e-3f), 0.0f, 1.0f);
            tangent = k == count ? s.point - spline.GetWorldPoint(near)
                                 : spline.GetWorldPoint(near) - s.point;
        }
        tangent = tangent.normalized();
        right = LevelRight(tangent, right);
        s.right = right;
        s.up = Vector3::Cross(tangent, right).normalized();
        if (s.up.sqrMagnitude() < 0.5f) s.up = Vector3::up();
        // Distances along what is built: the chords between sections.
        s.distance = sections.empty() ? 0.0f
                                      : sections.back().distance +
                                            Vector3::Distance(sections.back().point, s.point);
        sections.push_back(s);
    }
    return sections;
}

void RoadMesh::Rebuild() {
    const Spline* spline = m_spline.Get();
    if (!spline) {
        Platform::Log::Error("gameplay", "road '{}' has no spline", name());
        return;
    }
    if (!(m_sectionSpacing >= MIN_SPACING)) {
        Platform::Log::Warning("gameplay", "road '{}': spacing {} is too fine, {} used", name(),
                               m_sectionSpacing, MIN_SPACING);
        m_sectionSpacing = MIN_SPACING;
    }
    m_sections = Cut(*spline, m_sectionSpacing);
    if (m_sections.empty()) {
        Platform::Log::Warning("gameplay", "road '{}': its spline has no length", name());
        return;
    }
    if (m_sections.size() >= static_cast<std::size_t>(MAX_SECTIONS))
        Platform::Log::Warning("gameplay",
                               "road '{}': spacing {} is too fine, cut into {} sections", name(),
                               m_sectionSpacing, m_sections.size());
    if (!(m_uvLength > 0.0f)) {
        Platform::Log::Warning("gameplay", "road '{}': uv length {} is not positive, 1 used",
                               name(), m_uvLength);
        m_uvLength = 1.0f;
    }
    BuildSurface(Child(m_surfaceObject, "Road Surface")->transform());
    if (m_sides) BuildSides(Child(m_sidesObject, "Road Sides")->transform());
}

Engine::GameObject* RoadMesh::Child(Engine::Ref<Engine::GameObject>& slot, const char* name) {
    if (Engine::GameObject* existing = slot.Get()) return existing;
    Engine::GameObject* child = Engine::GameObject::Create(name, &gameObject());
    child->AddComponent<Engine::MeshFilter>();
    child->AddComponent<Engine::MeshRenderer>();
    slot = child;
    return child;
}

Engine::TexturePtr RoadMesh::RepeatingTexture() {
    if (m_repeating && m_repeatingFrom == m_texture) return m_repeating;
    m_repeating.reset();
    m_repeatingFrom = m_texture;
    if (m_texture.empty()) return nullptr;
    const Engine::TexturePtr picture = Engine::Texture::Load(m_texture);  // logged when missing
    if (!picture) return nullptr;
    m_repeating = Engine::Texture::Create(picture->width(), picture->height(), picture->pixels());
    m_repeating->SetWrapMode(Engine::Texture::WrapMode::Repeat);
    m_repeating->SetFilterMode(Engine::Texture::FilterMode::Bilinear);
    return m_repeating;
}

void RoadMesh::BuildSurface(const Engine::Transform& space) {
    Engine::Mesh& mesh = Emptied(m_surface, "Road Surface", 1);
    mesh.subMeshes[0].material = "Asphalt";
    const float half = m_width * 0.5f;
    // Three vertices a section (left edge, centre line, right edge), so the
    // centre line is where the spline is.
    for (const Section& s : m_sections) {
        const Vector3 n = space.InverseTransformDirection(s.up).normalized();
        const float v = s.distance / m_uvLength;
        for (int j = 0; j < 3; ++j) {
            const float across = -half + half * static_cast<float>(j);
            mesh.vertices.push_back(space.InverseTransformPoint(s.point + s.right * across));
            mesh.normals.push_back(n);
            mesh.uv.emplace_back(0.5f * static_cast<float>(j), v);
        }
    }
    for (std::uint32_t j = 0; j < 2; ++j)
        Strip(mesh, mesh.subMeshes[0].indices, j, j + 1, 3, m_sections.size());
    mesh.MarkChanged();

    auto* filter = space.gameObject().GetComponent<Engine::MeshFilter>();
    auto* renderer = space.gameObject().GetComponent<Engine::MeshRenderer>();
    if (filter) filter->SetMesh(m_surface);
    if (renderer) {
        Engine::Material* material = renderer->material();
        material->SetColor(m_color);
        material->SetMainTexture(RepeatingTexture());
    }
}

void RoadMesh::BuildSides(const Engine::Transform& space) {
    Engine::Mesh& mesh = Emptied(m_sidesMesh, "Road Sides", 2);
    mesh.subMeshes[0].material = "Kerb";
    mesh.subMeshes[0].color = m_kerbColor;
    mesh.subMeshes[1].material = "Pavement";
    mesh.subMeshes[1].color = m_pavementColor;

    const float edge = m_width * 0.5f;
    const float kerb = edge + std::max(0.0f, m_kerbWidth);
    const float outer = kerb + std::max(0.0f, m_pavementWidth);
    const float top = std::max(0.0f, m_kerbHeight);
    // The outer face reaches below the ground, so a slope shows no gap.
    constexpr float SINK = 0.5f;
    // One strip: two lines along the road (offset across, height) with the
    // normal given as (across, up) parts, both sides mirrored.
    struct Band {
        float across0, height0, across1, height1;
        float normalAcross, normalUp;
        int subMesh;
    };
    const Band bands[] = {
        {edge, 0.0f, edge, top, -1.0f, 0.0f, 0},    // the kerb's face, towards the road
        {edge, top, kerb, top, 0.0f, 1.0f, 0},      // the kerb's top
        {kerb, top, outer, top, 0.0f, 1.0f, 1},     // the pavement
        {outer, top, outer, -SINK, 1.0f, 0.0f, 1},  // its outer face
    };
    const auto count = static_cast<std::uint32_t>(m_sections.size());
    for (float side : {-1.0f, 1.0f}) {
        for (const Band& band : bands) {
            const auto first = static_cast<std::uint32_t>(mesh.vertices.size());
            for (const Section& s : m_sections) {
                const Vector3 normal =
                    space
                        .InverseTransformDirection(s.right * (band.normalAcross * side) +
                                                   s.up * band.normalUp)
                        .normalized();
                for (int end = 0; end < 2; ++end) {
                    const float across = (end ? band.across1 : band.across0) * side;
                    const float height = end ? band.height1 : band.height0;
                    mesh.vertices.push_back(
                        space.InverseTransformPoint(s.point + s.right * across + s.up * height));
                    mesh.normals.push_back(normal);
                }
            }
            Strip(mesh, mesh.subMeshes[band.subMesh].indices, first, first + 1, 2, count);
        }
    }
    mesh.MarkChanged();

    auto* filter = space.gameObject().GetComponent<Engine::MeshFilter>();
    auto* renderer = space.gameObject().GetComponent<Engine::MeshRenderer>();
    if (filter) filter->SetMesh(m_sidesMesh);
    if (renderer) renderer->material()->SetColor(Engine::Color::white());
}

}  // namespace ZBGameplay
