/*
 * Checks which mesh a renderer draws, where its bounds lie in the world, and how a skinned
 * renderer spreads one material or mesh over several part renderers. A filter on the object
 * decides the mesh, and without one the renderer's primitive does. The objects come from a scene
 * file, from the officer prefab or are built by hand. Most comparisons are by pointer, because
 * meshes and materials loaded by path are shared, so an equal copy would fail.
 */
#include "RenderTestSupport.h"

#include "platform/device/Log.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/Templates.h"
#include "platform/engine/Transform.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/SkinnedMeshRenderer.h"

#include <gmock/gmock.h>

#include <string>
#include <vector>

using Engine::Color;
using Engine::GameObject;
using Engine::Material;
using Engine::Mesh;
using Engine::MeshFilter;
using Engine::MeshPtr;
using Engine::MeshRenderer;
using Engine::SkinnedMeshRenderer;
using Engine::Transform;
using Engine::Vector3;

namespace {

class MeshComponentsTest : public RenderTest::RenderFixture {
protected:
    // The mesh cache belongs to the class and not to a test, so it is emptied here, before the
    // base fixture takes the host down. Otherwise a mesh loaded by one test could still be handed
    // out in the next.
    void TearDown() override {
        Mesh::ClearLoaded();
        RenderFixture::TearDown();
    }

    // Takes a slash-separated path below the root, such as "Hips/Chest/Gun". A path that leads
    // nowhere gives null.
    static MeshRenderer* Part(GameObject& root, const char* path) {
        Transform* t = root.transform().Find(path);
        return t ? t->gameObject().GetComponent<MeshRenderer>() : nullptr;
    }
};

TEST_F(MeshComponentsTest, SceneFilesGiveMeshRenderersTheirFiltersMesh) {
    // The capture has to be in place before the scene loads: the line about the broken mesh file
    // is written during the load or the step after it, and is looked for at the end.
    Platform::LogCapture capture;
    Engine::SceneManager::LoadScene("MeshScene");
    host.Step();
    auto* crate = GameObject::Find("Crate")->GetComponent<MeshRenderer>();
    auto* pillar = GameObject::Find("Pillar")->GetComponent<MeshRenderer>();
    auto* damaged = GameObject::Find("Damaged")->GetComponent<MeshRenderer>();
    ASSERT_TRUE(crate && pillar && damaged);

    const MeshPtr cube = Mesh::Load("Meshes/Cube");
    ASSERT_NE(cube, nullptr);
    EXPECT_EQ(crate->GetComponent<MeshFilter>()->mesh(), cube);
    EXPECT_EQ(crate->mesh(), cube);  // the filter's, not the cylinder its primitive names
    // The cube file spans one unit on each axis around its origin, so the centre of the bounds is
    // simply where the crate stands.
    EXPECT_EQ(crate->bounds().size(), Vector3::one());
    EXPECT_EQ(crate->bounds().center, Vector3(0, 0, 4));
    // This one draws its primitive, and the built-in meshes are shared, so the pointers match.
    EXPECT_EQ(pillar->mesh(), Mesh::Get(Mesh::Primitive::Cylinder));

    // A mesh file that cannot be read is logged, and its renderer draws nothing.
    EXPECT_EQ(damaged->GetComponent<MeshFilter>()->mesh(), nullptr);
    // A filter that holds no mesh still overrides the primitive. Falling back to the primitive
    // here would hide the failed load behind a box.
    EXPECT_EQ(damaged->mesh(), nullptr);
    EXPECT_TRUE(capture.Contains("Meshes/NaN.obj:2:"));
}

TEST_F(MeshComponentsTest, BoundsAreTheMeshsUnderTheTransform) {
    // Off-centre on purpose: from (0, 0, 0) to (2, 1, 1).
    auto wedge = Mesh::Create("Wedge");
    wedge->vertices = {{0, 0, 0}, {2, 0, 0}, {0, 1, 1}};
    wedge->subMeshes.push_back({{0, 1, 2}});
    // The arrays are filled in directly, so the mesh has to be told; its bounds are then taken
    // from the new corners.
    wedge->MarkChanged();

    auto* g = GameObject::Create("Wedge");
    g->AddComponent<MeshFilter>()->SetMesh(wedge);
    auto* r = g->AddComponent<MeshRenderer>();
    g->transform().SetPosition({10, 0, 0});
    g->transform().SetLocalScale({2, 3, 4});
    // The mesh's own centre (1, 0.5, 0.5) scaled by (2, 3, 4) is (2, 1.5, 2), and moved by (10, 0,
    // 0) it is (12, 1.5, 2). The size (2, 1, 1) becomes (4, 3, 4) in the same way.
    EXPECT_EQ(r->bounds().center, Vector3(12, 1.5f, 2));
    EXPECT_EQ(r->bounds().size(), Vector3(4, 3, 4));
    // A quarter turn about Y puts its length along Z.
    g->transform().SetRotation(Engine::Quaternion::Euler(0, 90, 0));
    // Scaled, the length is 2 * 2 and the depth 1 * 4, so swapping them leaves the size as it was.
    // The centre is what shows the turn: its offset (2, 1.5, 2) becomes (2, 1.5, -2).
    EXPECT_EQ(r->bounds().size(), Vector3(4, 3, 4));
    EXPECT_EQ(r->bounds().center, Vector3(12, 1.5f, -2));

    // The filter's mesh taken away: nothing drawn, bounds of no size at its place;
    // the filter gone, the primitive again.
    g->GetComponent<MeshFilter>()->SetMesh(nullptr);
    // Turned back before the quad is measured below; still turned, its width would lie along Z and
    // the size would be (0, 3, 2).
    g->transform().SetRotation(Engine::Quaternion::identity());
    EXPECT_EQ(r->mesh(), nullptr);
    EXPECT_EQ(r->bounds().size(), Vector3::zero());
    EXPECT_EQ(r->bounds().center, Vector3(10, 0, 0));
    // Destroyed at once, since the next lines read the renderer without a step of the host in
    // between.
    Engine::GameObject::DestroyImmediate(g->GetComponent<MeshFilter>());
    r->SetPrimitive(MeshRenderer::Primitive::Quad);
    EXPECT_EQ(r->bounds().size(), Vector3(2, 3, 0));
    // The local bounds take no renderer, so the scale of (2, 3, 4) plays no part in them.
    EXPECT_EQ(MeshRenderer::LocalBounds(MeshRenderer::Primitive::Cylinder).size(),
              Vector3(1, 2, 1));
}

TEST_F(MeshComponentsTest, SkinSwapReachesEveryListedPartAndOnlyThem) {
    GameObject* officer = Engine::Templates::Instantiate("Prefabs/Officer");
    ASSERT_NE(officer, nullptr);
    host.Step();
    auto* skin = officer->GetComponent<SkinnedMeshRenderer>();
    ASSERT_NE(skin, nullptr);
    Material* red = Material::Load("Materials/Red");
    EXPECT_EQ(skin->sharedMaterial(), red);
    EXPECT_EQ(skin->sharedMesh(), Mesh::Load("Meshes/Cube"));
    EXPECT_EQ(skin->rootBone(), officer->transform().Find("Hips"));
    EXPECT_THAT(skin->bones(),
                ::testing::ElementsAre(officer->transform().Find("Hips"),
                                       officer->transform().Find("Hips/Chest"),
                                       officer->transform().Find("Hips/Chest/Head")));
    // The gun hangs under the chest, which is a bone, yet is not among the skin's parts. It serves
    // as the control for both swaps below.
    MeshRenderer* gun = Part(*officer, "Hips/Chest/Gun");
    const std::vector<MeshRenderer*> body = {Part(*officer, "Hips/Pelvis"),
                                             Part(*officer, "Hips/Chest/Torso"),
                                             Part(*officer, "Hips/Chest/Head/Face")};
    // The matcher is an ordered one: the parts must come in this order, not just be the same
    // three.
    EXPECT_THAT(skin->parts(), ::testing::ElementsAreArray(body));
    // Parts that had no material started with the skin's.
    for (MeshRenderer* part : body)
        EXPECT_EQ(part->sharedMaterial(), red);
    Material* gunMetal = gun->sharedMaterial();
    ASSERT_NE(gunMetal, nullptr);

    Material* blue = Material::Create(Color::blue(), "Night Shift");
    skin->SetSharedMaterial(blue);
    EXPECT_EQ(skin->sharedMaterial(), blue);
    for (MeshRenderer* part : body)
        EXPECT_EQ(part->sharedMaterial(), blue) << part->name();
    EXPECT_EQ(gun->sharedMaterial(), gunMetal);

    // A mesh swap goes through each part's filter; taking it away leaves them drawing nothing.
    auto plate = Mesh::Create("Plate");
    plate->vertices = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    plate->subMeshes.push_back({{0, 1, 2}});
    plate->MarkChanged();
    skin->SetSharedMesh(plate);
    for (MeshRenderer* part : body)
        EXPECT_EQ(part->mesh(), plate) << part->name();
    // The gun still draws its box, so the mesh swap kept to the parts too.
    EXPECT_EQ(gun->mesh(), Mesh::Get(Mesh::Primitive::Box));
    skin->SetSharedMesh(nullptr);
    EXPECT_EQ(body[1]->mesh(), nullptr);
}

TEST_F(MeshComponentsTest, WithoutAListEveryRendererUnderTheBonesIsAPart) {
    auto* root = GameObject::Create("Robber");
    auto* hips = GameObject::Create("Hips", root);
    auto* head = GameObject::Create("Head", hips);
    auto* legs = GameObject::Create("Legs", hips)->AddComponent<MeshRenderer>();
    auto* face = GameObject::Create("Face", head)->AddComponent<MeshRenderer>();
    auto* mask = GameObject::Create("Mask", head)->AddComponent<MeshRenderer>();
    mask->gameObject().SetActive(false);  // shown later: it must have the skin by then
    // Beside the hips and not under them, so neither the root bone nor the bones lead to it.
    auto* sign = GameObject::Create("Sign", root)->AddComponent<MeshRenderer>();
    auto* skin = root->AddComponent<SkinnedMeshRenderer>();
    skin->SetRootBone(&hips->transform());
    skin->SetBones({&hips->transform(), &head->transform()});
    // Under the root bone and again under a bone: still one part.
    EXPECT_THAT(skin->parts(), ::testing::UnorderedElementsAre(legs, face, mask));

    Material* stripes = Material::Create(Color::white(), "Stripes");
    skin->SetSharedMaterial(stripes);
    for (MeshRenderer* part : {legs, face, mask})
        EXPECT_EQ(part->sharedMaterial(), stripes) << part->name();
    EXPECT_EQ(sign->sharedMaterial(), nullptr);

    // The parts' place, together; a gone bone keeps the others in their places.
    legs->transform().SetLocalPosition({0, -2, 0});
    // With the legs moved to y = -2 their unit box reaches from -2.5 to -1.5, while the face stays
    // between -0.5 and 0.5. The bounds of the parts together therefore run from -2.5 to 0.5.
    EXPECT_EQ(skin->bounds().min().y, -2.5f);
    EXPECT_EQ(skin->bounds().max().y, 0.5f);
    // The destruction takes effect with the step that follows. The head is a child of the hips and
    // goes with them, so both bones read null while the list keeps its length of two.
    GameObject::Destroy(hips);
    host.Step();
    EXPECT_THAT(skin->bones(), ::testing::ElementsAre(nullptr, nullptr));
    EXPECT_TRUE(skin->parts().empty());
}

TEST_F(MeshComponentsTest, ACopiedCharactersBonesAndPartsAreTheCopys) {
    GameObject* original = Engine::Templates::Instantiate("Prefabs/Officer");
    ASSERT_NE(original, nullptr);
    // The original's face in a colour of its own, made after the skin was applied.
    MeshRenderer* originalFace = Part(*original, "Hips/Chest/Head/Face");
    originalFace->material()->SetColor(Color::green());

    GameObject* copy = GameObject::Instantiate(*original);
    copy->transform().SetPosition({5, 0, 0});
    host.Step();
    auto* skin = copy->GetComponent<SkinnedMeshRenderer>();
    ASSERT_NE(skin, nullptr);
    const char* const bonePaths[] = {"Hips", "Hips/Chest", "Hips/Chest/Head"};
    const std::vector<Transform*> bones = skin->bones();
    ASSERT_EQ(bones.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(bones[i], copy->transform().Find(bonePaths[i])) << bonePaths[i];
        EXPECT_TRUE(bones[i]->IsChildOf(copy->transform()));
    }
    EXPECT_EQ(skin->rootBone(), copy->transform().Find("Hips"));
    for (MeshRenderer* part : skin->parts())
        EXPECT_TRUE(part->transform().IsChildOf(copy->transform())) << part->name();
    // The green must survive the copying: putting the skin's material on the copied parts again
    // would turn this face back to the skin's colour.
    EXPECT_EQ(Part(*copy, "Hips/Chest/Head/Face")->materialColor(), Color::green());

    // A swap on the copy leaves the original alone.
    skin->SetSharedMaterial(Material::Create(Color::blue(), "Copy"));
    EXPECT_EQ(Part(*original, "Hips/Pelvis")->sharedMaterial(), Material::Load("Materials/Red"));
    EXPECT_EQ(Part(*copy, "Hips/Pelvis")->materialColor(), Color::blue());
    EXPECT_NEAR(skin->bounds().center.x, 5.0f, 1e-4f);  // the gun is no part
}

}  // namespace
