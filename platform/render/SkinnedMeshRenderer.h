#pragma once

#include "platform/engine/Bounds.h"
#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/render/Mesh.h"
#include "platform/render/Renderer.h"

#include <vector>

namespace Engine {

class MeshRenderer;
class Transform;

// A character's skin: the mesh and material its body is drawn with, and the
// bones that carry it. There is no vertex skinning: the body is rigid parts,
// ordinary child objects under the bones with MeshRenderers, that move with
// their bones. This component draws nothing itself; it is the one place a
// skin swap goes through. Setting its shared material (or mesh) sets it on
// every part.
//
// Its parts: the renderers its file lists ("m_parts"); with none listed,
// every MeshRenderer on its bones, its root bone and the objects below them
// (inactive ones too, so a part shown later has the skin), each once. List
// them when the bones also carry things that keep their own look (a gun in
// a hand). When it starts (OnCreate), parts without a material take its
// shared material; parts that have one keep it, so a copy looks like its
// original.
//
// Files: {"type": "SkinnedMeshRenderer", "fields": {"m_mesh": "Meshes/Officer",
//   "m_material": "Materials/Police", "m_rootBone": {"ref": "Officer/Hips"},
//   "m_bones": [{"ref": "Officer/Hips"}, {"ref": "Officer/Hips/Head"}],
//   "m_parts": [{"ref": "Officer/Hips/Head/Cap"}]}}
// A copy of the character (GameObject::Instantiate) has its bones, root bone
// and parts on the copy's objects.
class SkinnedMeshRenderer final : public Component {
public:
    static void RegisterType();

    void OnCreate() override;

    Material* sharedMaterial() const { return m_material.shared.Get(); }
    // Sets it on every part too.
    void SetSharedMaterial(Material* material);

    // Null when none is set.
    const MeshPtr& sharedMesh() const { return m_mesh; }
    // Sets it as every part's mesh too (through the part's MeshFilter, added
    // where there is none; null leaves the parts drawing nothing).
    void SetSharedMesh(MeshPtr mesh);

    // In file order; a bone whose object is gone reads null, so the others
    // keep their places.
    std::vector<Transform*> bones() const;
    void SetBones(const std::vector<Transform*>& bones);
    Transform* rootBone() const;
    void SetRootBone(Transform* bone);

    // The renderers a skin swap reaches (see above), live ones only.
    std::vector<MeshRenderer*> parts() const;
    // Lists them (an empty list: found under the bones again).
    void SetParts(const std::vector<MeshRenderer*>& parts);

    // Where the parts are, together (enabled parts on active objects; with
    // none, an empty box at the root bone, or at its own object).
    Bounds bounds() const;

private:
    MeshPtr m_mesh;
    MaterialSlot m_material;
    std::vector<Ref<GameObject>> m_bones;
    Ref<GameObject> m_rootBone;
    std::vector<Ref<MeshRenderer>> m_parts;
};

}  // namespace Engine
