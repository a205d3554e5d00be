/*
 * Passes a character's material and mesh on to the rigid parts that draw it. parts() works the
 * renderers out anew on each call, and OnCreate, the two setters and bounds() go through it. A
 * part added after a setter has run does not get that material or mesh until the setter is called
 * again.
 */
#include "platform/render/SkinnedMeshRenderer.h"

#include "platform/engine/GameObject.h"
#include "platform/engine/Transform.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/MeshRenderer.h"

#include <algorithm>

namespace Engine {

void SkinnedMeshRenderer::OnCreate() {
    Material* material = m_material.shared.Get();
    if (!material) return;
    for (MeshRenderer* part : parts())
        if (!part->sharedMaterial()) part->SetSharedMaterial(material);
}

void SkinnedMeshRenderer::SetSharedMaterial(Material* material) {
    m_material.shared = material;
    for (MeshRenderer* part : parts())
        part->SetSharedMaterial(material);
}

void SkinnedMeshRenderer::SetSharedMesh(MeshPtr mesh) {
    m_mesh = std::move(mesh);
    for (MeshRenderer* part : parts()) {
        MeshFilter* filter = part->GetComponent<MeshFilter>();
        if (!filter) {
            // With no mesh to set, a part without a filter is left as it is; one that has a filter
            // still gets the null below.
            if (!m_mesh) continue;
            filter = part->gameObject().AddComponent<MeshFilter>();
        }
        filter->SetMesh(m_mesh);
    }
}

std::vector<Transform*> SkinnedMeshRenderer::bones() const {
    std::vector<Transform*> out;
    out.reserve(m_bones.size());
    for (const Ref<GameObject>& bone : m_bones) {
        GameObject* g = bone.Get();
        out.push_back(g ? &g->transform() : nullptr);
    }
    return out;
}

void SkinnedMeshRenderer::SetBones(const std::vector<Transform*>& bones) {
    m_bones.clear();
    m_bones.reserve(bones.size());
    for (Transform* bone : bones)
        m_bones.emplace_back(bone ? &bone->gameObject() : nullptr);
}

Transform* SkinnedMeshRenderer::rootBone() const {
    GameObject* g = m_rootBone.Get();
    return g ? &g->transform() : nullptr;
}

void SkinnedMeshRenderer::SetRootBone(Transform* bone) {
    m_rootBone = bone ? &bone->gameObject() : nullptr;
}

std::vector<MeshRenderer*> SkinnedMeshRenderer::parts() const {
    std::vector<MeshRenderer*> out;
    // Tests the list itself, not its live entries: if all the listed parts are gone the result is
    // empty, and the bones are not searched.
    if (!m_parts.empty()) {
        for (const Ref<MeshRenderer>& part : m_parts)
            if (MeshRenderer* r = part.Get()) out.push_back(r);
        return out;
    }
    auto collect = [&out](const Ref<GameObject>& bone) {
        GameObject* g = bone.Get();
        if (!g) return;
        // Bones nest, so a renderer can turn up more than once: a cap under the head is found from
        // the hips and again from the head, and added the first time.
        for (MeshRenderer* r : g->GetComponentsInChildren<MeshRenderer>(true))
            if (std::find(out.begin(), out.end(), r) == out.end()) out.push_back(r);
    };
    collect(m_rootBone);
    for (const Ref<GameObject>& bone : m_bones)
        collect(bone);
    return out;
}

void SkinnedMeshRenderer::SetParts(const std::vector<MeshRenderer*>& parts) {
    m_parts.assign(parts.begin(), parts.end());
}

Bounds SkinnedMeshRenderer::bounds() const {
    bool any = false;
    Bounds all;
    for (MeshRenderer* part : parts()) {
        if (!part->isActiveAndEnabled()) continue;
        const Bounds b = part->bounds();
        if (any) {
            all.Encapsulate(b);
        } else {
            // The first box replaces the default one, which would otherwise be taken into the
            // result wherever it lies.
            all = b;
            any = true;
        }
    }
    if (!any) {
        const Transform* root = rootBone();
        all.center = root ? root->position() : transform().position();
    }
    return all;
}

}  // namespace Engine
