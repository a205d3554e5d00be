#pragma once

#include "platform/engine/Color.h"
#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Texture.h"
#include "platform/engine/Vector3.h"
#include "platform/render/Mesh.h"

#include <memory>
#include <string>
#include <vector>

namespace ZBGameplay {

class Spline;

// The visible road of a spline track: a continuous strip of asphalt whose
// centre line is the spline, with a kerb and a pavement along each edge, so
// that cars placed at a side offset from the spline drive on it. Built once
// when the component is created (and again on Rebuild), on two children of
// its object: "Road Surface" (the asphalt, drawn with the road picture) and
// "Road Sides" (kerbs and pavements in plain colours).
//
// The strip is cut into cross sections at equal distances along the spline,
// at most m_sectionSpacing apart, so curves stay smooth whatever the
// spline's control points. Each section is level across (its right vector
// is horizontal, at right angles to the spline's direction) and follows the
// spline's rise and fall along. Right is the right of the direction of
// travel (towards the spline's end): a side offset of +x lies at
// point + right × x. Texture coordinates: u runs 0 at the left edge to 1 at
// the right, v is the distance along the road over m_uvLength, so the
// picture repeats every m_uvLength metres.
//
// The spline should be created first (earlier in the file, or earlier on the
// same object). A bend tighter than half the road's width folds its inner
// edge over itself: tracks are drawn with gentler curves.
//
// Life cycle:
//   OnCreate   builds the road (nothing, logged, without a spline).
class RoadMesh final : public Engine::Component {
public:
    static constexpr const char* TYPE_NAME = "ZBGameplay.RoadMesh";
    static void RegisterType();  // GameplayTypes.cpp

    // Bounds on the sections, whatever the fields say: a long spline with a
    // tiny spacing must not build a mesh without end.
    static constexpr int MAX_SECTIONS = 20000;
    static constexpr float MIN_SPACING = 0.05f;

    // One cross section of the road, in world space.
    struct Section {
        float t = 0.0f;         // the spline's parameter
        float distance = 0.0f;  // along the road from its start, in metres
        Engine::Vector3 point;  // on the spline: the road's centre line
        Engine::Vector3 right;  // across, horizontal, unit length
        Engine::Vector3 up;     // the surface's normal, unit length
    };

    void OnCreate() override;

    // Builds both meshes again from the spline as it now stands.
    void Rebuild();

    // The asphalt and the kerbs-and-pavements meshes, in their objects' own
    // space; null before a build, without a spline, and (sides) with
    // m_sides off.
    const Engine::Mesh* Surface() const { return m_surface.get(); }
    const Engine::Mesh* Sides() const { return m_sidesMesh.get(); }
    // The sections of the last build, from the start to the end.
    const std::vector<Section>& Sections() const { return m_sections; }

    float Width() const { return m_width; }
    float UvLength() const { return m_uvLength; }

    // The sections of a road along `spline`, at equal distances at most
    // `spacing` apart (limited as above); empty when the spline has no
    // length.
    static std::vector<Section> Cut(const Spline& spline, float spacing);

private:
    void BuildSurface(const Engine::Transform& space);
    void BuildSides(const Engine::Transform& space);
    Engine::GameObject* Child(Engine::Ref<Engine::GameObject>& slot, const char* name);
    Engine::TexturePtr RepeatingTexture();

    Engine::Ref<Spline> m_spline;
    // Edge to edge of the asphalt: the chase's lanes run at ±10 from the
    // centre line, each in a 16-metre half.
    float m_width = 32.0f;
    float m_sectionSpacing = 2.0f;
    float m_uvLength = 16.0f;
    // The road picture (a packaged PNG), stretched across the width.
    std::string m_texture = "Meshes/Chase/Road";
    Engine::Color m_color = Engine::Color::white();
    bool m_sides = true;
    float m_kerbWidth = 0.4f;
    float m_kerbHeight = 0.2f;
    float m_pavementWidth = 5.0f;
    Engine::Color m_kerbColor{0.86f, 0.87f, 0.85f, 1.0f};
    Engine::Color m_pavementColor{0.74f, 0.73f, 0.71f, 1.0f};

    std::vector<Section> m_sections;
    std::shared_ptr<Engine::Mesh> m_surface;
    std::shared_ptr<Engine::Mesh> m_sidesMesh;
    Engine::Ref<Engine::GameObject> m_surfaceObject;
    Engine::Ref<Engine::GameObject> m_sidesObject;
    // A copy of the road picture that repeats along the road (packaged
    // pictures clamp at their edges).
    std::shared_ptr<Engine::Texture> m_repeating;
    std::string m_repeatingFrom;
};

}  // namespace ZBGameplay
