/*
 * Builds triangle meshes and shares them. Built-in shapes are put together in code once, packaged
 * files go through ObjLoader, and run-time meshes start empty from Create. The shape makers append
 * vertices first and then triangles that refer to them by index, and bounds are computed last.
 * Loaded files are remembered by path through weak pointers, together with the paths that failed,
 * all behind one mutex; an engine reset empties both lists.
 */
#include "platform/render/Mesh.h"

#include "platform/device/Log.h"
#include "platform/engine/Runtime.h"
#include "platform/engine/RuntimeSystem.h"
#include "platform/render/ObjLoader.h"

#include <fmt/format.h>

#include <atomic>
#include <cmath>
#include <map>
#include <mutex>
#include <numbers>
#include <set>

namespace Engine {

namespace {

// Atomic, so meshes made on several threads at once still get different ids. Counting starts at 1,
// so the first mesh does not get 0.
std::atomic<std::uint64_t> s_nextId{1};

struct Loaded {
    std::mutex mutex;
    // Weak pointers, so the map does not keep a mesh alive: once its last holder lets go, the next
    // Load reads the file again and overwrites the entry. The transparent std::less<> lets a
    // string_view be looked up without making a string.
    std::map<std::string, std::weak_ptr<const Mesh>, std::less<>> byPath;
    std::set<std::string, std::less<>> failed;  // logged once each
};

Loaded& loaded() {
    static Loaded* l = new Loaded;  // never destroyed: meshes may outlive statics
    return *l;
}

// Forgets the loaded meshes at every engine reset, once anything was loaded.
class ResetHook final : public RuntimeSystem {
public:
    void OnReset() override { Mesh::ClearLoaded(); }
};

// The static's initialiser runs once even when several threads load their first mesh together, so
// the hook is added to the runtime a single time.
void InstallResetHook() {
    static ResetHook* hook = [] {
        static ResetHook h;
        Runtime::AddSystem(h, SystemPriority::RENDER);
        return &h;
    }();
    (void)hook;
}

// A triangle whose front faces `outward`, whatever order its corners came in.
void AddTriangle(Mesh& mesh, Mesh::SubMesh& sub, std::uint32_t a, std::uint32_t b, std::uint32_t c,
                 const Vector3& outward) {
    const Vector3& pa = mesh.vertices[a];
    // For the box's +X face, b - a is (0, 0, 1) and c - a is (0, 1, 1). Their cross product is
    // (-1, 0, 0), against the normal (1, 0, 0), so b and c change places and the front faces
    // outward.
    const Vector3 front = Vector3::Cross(mesh.vertices[b] - pa, mesh.vertices[c] - pa);
    if (Vector3::Dot(front, outward) < 0.0f) std::swap(b, c);
    sub.indices.insert(sub.indices.end(), {a, b, c});
}

// The three arrays grow together, which keeps one normal and one uv per vertex, as Valid demands.
// The returned index stays good because vertices are only appended.
std::uint32_t AddVertex(Mesh& mesh, const Vector3& p, const Vector3& n, const Vector2& uv) {
    mesh.vertices.push_back(p);
    mesh.normals.push_back(n);
    mesh.uv.push_back(uv);
    return static_cast<std::uint32_t>(mesh.vertices.size() - 1);
}

std::shared_ptr<Mesh> MakeBox() {
    auto mesh = Mesh::Create("Box");
    Mesh::SubMesh& sub = mesh->subMeshes.emplace_back();
    // Each face: its normal and two axes across it (u right, v up, seen from outside).
    struct Face {
        Vector3 normal, u, v;
    };
    static constexpr Face FACES[] = {
        {{1, 0, 0}, {0, 0, 1}, {0, 1, 0}},  {{-1, 0, 0}, {0, 0, -1}, {0, 1, 0}},
        {{0, 1, 0}, {1, 0, 0}, {0, 0, 1}},  {{0, -1, 0}, {1, 0, 0}, {0, 0, -1}},
        {{0, 0, 1}, {-1, 0, 0}, {0, 1, 0}}, {{0, 0, -1}, {1, 0, 0}, {0, 1, 0}},
    };
    for (const Face& f : FACES) {
        const Vector3 centre = f.normal * 0.5f;
        std::uint32_t corner[4];
        // Corners go round the face: (-u, -v), (+u, -v), (+u, +v), (-u, +v). Both triangles below
        // share the diagonal from corner 0 to corner 2, so this order must stay a loop and not a
        // zigzag.
        for (int i = 0; i < 4; ++i) {
            const float su = (i == 1 || i == 2) ? 0.5f : -0.5f;
            const float sv = i >= 2 ? 0.5f : -0.5f;
            corner[i] =
                AddVertex(*mesh, centre + f.u * su + f.v * sv, f.normal, {su + 0.5f, sv + 0.5f});
        }
        AddTriangle(*mesh, sub, corner[0], corner[1], corner[2], f.normal);
        AddTriangle(*mesh, sub, corner[0], corner[2], corner[3], f.normal);
    }
    return mesh;
}

std::shared_ptr<Mesh> MakeQuad() {
    auto mesh = Mesh::Create("Quad");
    Mesh::SubMesh& sub = mesh->subMeshes.emplace_back();
    // The face looks along -Z, so a viewer at negative z looking forward sees it, with x to the
    // right and u rising the same way.
    const Vector3 front = Vector3::back();
    std::uint32_t corner[4];
    for (int i = 0; i < 4; ++i) {
        const float x = (i == 1 || i == 2) ? 0.5f : -0.5f;
        const float y = i >= 2 ? 0.5f : -0.5f;
        corner[i] = AddVertex(*mesh, {x, y, 0.0f}, front, {x + 0.5f, y + 0.5f});
    }
    AddTriangle(*mesh, sub, corner[0], corner[1], corner[2], front);
    AddTriangle(*mesh, sub, corner[0], corner[2], corner[3], front);
    return mesh;
}

std::shared_ptr<Mesh> MakeCylinder() {
    constexpr int SIDES = 16;
    constexpr float RADIUS = 0.5f;
    auto mesh = Mesh::Create("Cylinder");
    Mesh::SubMesh& sub = mesh->subMeshes.emplace_back();
    // Points round the Y axis, the first repeated at the end for the uv seam.
    auto around = [](int i) {
        if (i % SIDES == 0) return Vector3(1, 0, 0);  // exact, for exact bounds
        const double a = 2.0 * std::numbers::pi * i / SIDES;
        return Vector3(static_cast<float>(std::cos(a)), 0.0f, static_cast<float>(std::sin(a)));
    };
    // One more column than there are sides: columns 0 and 16 lie at the same place but carry u = 0
    // and u = 1. With a shared column the last side would run its texture backwards from 15/16 to
    // 0.
    std::uint32_t bottom[SIDES + 1], top[SIDES + 1];
    for (int i = 0; i <= SIDES; ++i) {
        const Vector3 d = around(i);
        const float u = static_cast<float>(i) / SIDES;
        bottom[i] = AddVertex(*mesh, d * RADIUS + Vector3(0, -1, 0), d, {u, 0.0f});
        top[i] = AddVertex(*mesh, d * RADIUS + Vector3(0, 1, 0), d, {u, 1.0f});
    }
    for (int i = 0; i < SIDES; ++i) {
        // The sum of the two edge directions points out through the middle of the side. Its length
        // does not matter, since AddTriangle looks at the sign alone.
        const Vector3 out = around(i) + around(i + 1);
        AddTriangle(*mesh, sub, bottom[i], bottom[i + 1], top[i + 1], out);
        AddTriangle(*mesh, sub, bottom[i], top[i + 1], top[i], out);
    }
    for (const float y : {1.0f, -1.0f}) {
        const Vector3 n(0, y, 0);
        // The caps get vertices of their own, because the side's normals point outwards and
        // sharing them would shade the rim as if it were rounded. The shape ends with 34 side and
        // 34 cap vertices.
        const std::uint32_t centre = AddVertex(*mesh, n, n, {0.5f, 0.5f});
        std::uint32_t ring[SIDES];
        for (int i = 0; i < SIDES; ++i) {
            const Vector3 d = around(i);
            ring[i] = AddVertex(*mesh, d * RADIUS + n, n, {0.5f + d.x * 0.5f, 0.5f + d.z * 0.5f});
        }
        for (int i = 0; i < SIDES; ++i)
            AddTriangle(*mesh, sub, centre, ring[i], ring[(i + 1) % SIDES], n);
    }
    return mesh;
}

}  // namespace

Mesh::Mesh() : m_id(s_nextId.fetch_add(1)) {}

std::shared_ptr<Mesh> Mesh::Create(std::string name) {
    // std::make_shared cannot reach the private constructor, so the object is made with new here.
    std::shared_ptr<Mesh> mesh(new Mesh);
    mesh->m_name = std::move(name);
    return mesh;
}

std::shared_ptr<const Mesh> Mesh::Get(Primitive primitive) {
    // The order must match the values of Primitive, which index this array. Bounds are computed
    // here because the makers leave them at their default.
    static const std::shared_ptr<const Mesh> SHAPES[] = {
        [] {
            auto m = MakeBox();
            m->RecalculateBounds();
            return m;
        }(),
        [] {
            auto m = MakeQuad();
            m->RecalculateBounds();
            return m;
        }(),
        [] {
            auto m = MakeCylinder();
            m->RecalculateBounds();
            return m;
        }(),
    };
    const int i = static_cast<int>(primitive);
    return SHAPES[i >= 0 && i < 3 ? i : 0];
}

std::shared_ptr<const Mesh> Mesh::Load(std::string_view path) {
    // Done before the lock is taken, so the mutex is not held while the runtime is called; the
    // hook itself takes that mutex through ClearLoaded.
    InstallResetHook();
    Loaded& l = loaded();
    // Held through the read as well, so two threads asking for one path do not both parse it. The
    // price is that loads of different files wait for one another.
    std::lock_guard lock(l.mutex);
    if (auto it = l.byPath.find(path); it != l.byPath.end())
        if (auto held = it->second.lock()) return held;
    // A failed path is not tried again until ClearLoaded, so asking for it repeatedly neither
    // reads the file nor repeats the log line.
    if (l.failed.contains(path)) return nullptr;
    ObjLoader::Error error;
    std::shared_ptr<const Mesh> mesh = ObjLoader::LoadPackaged(path, error);
    if (!mesh) {
        Platform::Log::Error("render", "mesh '{}' cannot be read: {}", path, error.Describe());
        l.failed.emplace(path);
        return nullptr;
    }
    l.byPath[std::string(path)] = mesh;
    return mesh;
}

void Mesh::ClearLoaded() {
    Loaded& l = loaded();
    std::lock_guard lock(l.mutex);
    l.byPath.clear();
    l.failed.clear();
}

std::size_t Mesh::triangleCount() const {
    std::size_t n = 0;
    for (const SubMesh& s : subMeshes)
        n += s.indices.size() / 3;
    return n;
}

void Mesh::RecalculateBounds() {
    if (vertices.empty()) {
        m_bounds = Bounds();
        return;
    }
    // Starting from a real vertex, not from zero, keeps the origin out of the box when the mesh
    // lies away from it.
    Vector3 lo = vertices.front(), hi = vertices.front();
    for (const Vector3& v : vertices) {
        lo = Vector3::Min(lo, v);
        hi = Vector3::Max(hi, v);
    }
    m_bounds = Bounds::MinMax(lo, hi);
}

void Mesh::RecalculateNormals() {
    normals.assign(vertices.size(), Vector3::zero());
    const std::size_t count = vertices.size();
    for (const SubMesh& s : subMeshes) {
        // An incomplete triangle at the end is skipped: with 7 indices, those at 0 to 5 are used
        // and the last is left out.
        for (std::size_t i = 0; i + 2 < s.indices.size(); i += 3) {
            const std::uint32_t a = s.indices[i], b = s.indices[i + 1], c = s.indices[i + 2];
            if (a >= count || b >= count || c >= count) continue;  // Valid() says so
            // Twice the triangle's area long: larger triangles weigh more.
            const Vector3 n = Vector3::Cross(vertices[b] - vertices[a], vertices[c] - vertices[a]);
            normals[a] += n;
            normals[b] += n;
            normals[c] += n;
        }
    }
    for (Vector3& n : normals) {
        // Not Vector3::normalized(): its cut-off would zero the normals of small meshes.
        const float length = n.magnitude();
        // Vertices that no triangle uses, or whose triangles have no area, keep a zero normal;
        // dividing by their length would give NaN.
        n = length > 0.0f && std::isfinite(length) ? n / length : Vector3::zero();
    }
}

bool Mesh::Valid(std::string* error) const {
    auto fail = [error](std::string why) {
        if (error) *error = std::move(why);
        return false;
    };
    const std::size_t count = vertices.size();
    // An empty array passes, since the optional ones may be left out. The first fault found ends
    // the check, so `error` describes one problem at a time and is left untouched when the mesh is
    // valid.
    if (!normals.empty() && normals.size() != count)
        return fail(fmt::format("{} normals for {} vertices", normals.size(), count));
    if (!uv.empty() && uv.size() != count)
        return fail(fmt::format("{} texture coordinates for {} vertices", uv.size(), count));
    if (!colors.empty() && colors.size() != count)
        return fail(fmt::format("{} colours for {} vertices", colors.size(), count));
    auto finite = [](const Vector3& v) {
        return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
    };
    for (std::size_t i = 0; i < count; ++i)
        if (!finite(vertices[i])) return fail(fmt::format("vertex {} is not finite", i));
    for (std::size_t i = 0; i < normals.size(); ++i)
        if (!finite(normals[i])) return fail(fmt::format("normal {} is not finite", i));
    for (std::size_t s = 0; s < subMeshes.size(); ++s) {
        const auto& indices = subMeshes[s].indices;
        if (indices.size() % 3 != 0)
            return fail(
                fmt::format("sub-mesh {} has {} indices, not three a triangle", s, indices.size()));
        for (const std::uint32_t i : indices)
            if (i >= count)
                return fail(fmt::format("sub-mesh {} uses vertex {} of {}", s, i, count));
    }
    return true;
}

void Mesh::MarkChanged() {
    // Bounds come first, so that by the time the version moves on they already fit the new arrays.
    RecalculateBounds();
    ++m_version;
}

}  // namespace Engine
