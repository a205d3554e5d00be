/*
 * Connects the render layer to the component registry: which strings stand for which enumerators,
 * how a material or mesh field is read and copied, which fields files may set and which floats
 * animation curves may drive. RegisterRenderTypes hands RegisterNow to the registry; RegisterNow
 * registers the material data, then the component types through their own RegisterType, then the
 * animated properties. The codecs serve fields of type MaterialSlot and MeshPtr among those
 * registered. The strings are what files spell out, so changing one breaks files that use it.
 */
#include "platform/render/RenderTypes.h"

#include "platform/anim/AnimatedProperties.h"
#include "platform/engine/AnimationCurveCodec.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/render/Light.h"
#include "platform/render/LineRenderer.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/RenderFieldCodecs.h"
#include "platform/render/SkinnedMeshRenderer.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/ui/UIFieldCodecs.h"

#include <fmt/format.h>

// The names files give the values of the enumerations below.
template <>
struct Engine::EnumNames<Engine::Light::Type> {
    using E = Engine::Light::Type;
    // Each name is paired with its enumerator explicitly, so reordering or renumbering the
    // enumeration does not change what files mean. A new enumerator needs a pair here to have a
    // name.
    static constexpr EnumName<E> NAMES[] = {
        {"Spot", E::Spot}, {"Directional", E::Directional}, {"Point", E::Point}};
};

template <>
struct Engine::EnumNames<Engine::Material::RenderQueue> {
    using E = Engine::Material::RenderQueue;
    static constexpr EnumName<E> NAMES[] = {{"Background", E::Background},
                                            {"Geometry", E::Geometry},
                                            {"AlphaTest", E::AlphaTest},
                                            {"Transparent", E::Transparent},
                                            {"Overlay", E::Overlay}};
};

template <>
struct Engine::EnumNames<Engine::Mesh::Primitive> {
    using E = Engine::Mesh::Primitive;
    static constexpr EnumName<E> NAMES[] = {
        {"Box", E::Box}, {"Quad", E::Quad}, {"Cylinder", E::Cylinder}};
};

namespace Engine {

// Takes null for no material, a string for a packaged material's path, or an object for fields
// given in place. The slot is written after loading or parsing has succeeded, so a failed read
// leaves it as it was.
bool FieldCodec<MaterialSlot>::Read(const nlohmann::json& in, MaterialSlot& out,
                                    FieldContext& ctx) {
    if (in.is_null()) {
        out.shared.Reset();
        return true;
    }
    if (in.is_string()) {
        const std::string path = in.get<std::string>();
        Material* m = Material::Load(path);
        if (!m)
            return ctx.Fail(fmt::format("material '{}' is not packaged or cannot be read", path));
        out.shared = m;
        return true;
    }
    if (in.is_object()) {
        MaterialData data;
        // The nested read gets the same ctx, so its failure is passed on without a second message.
        if (!FieldCodec<MaterialData>::Read(in, data, ctx)) return false;
        // Goes into `shared`, not `own`: material() still makes an instance from it on first
        // access, just as it does for a packaged material.
        out.shared = data.Make();
        return true;
    }
    return ctx.Fail(fmt::format("expected a material's path or fields, found {}", in.type_name()));
}

// Two renderers must not hold the same `own`, because Renderer::OnDestroy destroys it and the
// other would lose its material. So a slot drawn with its own instance gets a fresh copy of it,
// and any other slot passes on just the shared one.
void FieldCopy<MaterialSlot>::Copy(const MaterialSlot& from, MaterialSlot& to, const CloneMap&) {
    Material* own = from.own.Get();
    if (own && from.shared.Get() == own) {
        Material* copy = Material::Instantiate(*own);
        // Instantiate gives the copy a name with the instance suffix added; taking the original's
        // name keeps a copy of a copy from collecting suffixes.
        copy->SetName(own->name());
        to.own = copy;
        to.shared = copy;
        return;
    }
    // Also reached when `own` exists but another shared material was set after it: the copy takes
    // what is drawn now and leaves the unused instance behind.
    to.shared = from.shared;
    to.own.Reset();
}

// Null clears the mesh and a string loads one; `out` is replaced only once the load has succeeded,
// so an error keeps the previous mesh.
bool FieldCodec<MeshPtr>::Read(const nlohmann::json& in, MeshPtr& out, FieldContext& ctx) {
    if (in.is_null()) {
        out.reset();
        return true;
    }
    if (!in.is_string())
        return ctx.Fail(fmt::format("expected a mesh's path, found {}", in.type_name()));
    const std::string path = in.get<std::string>();
    MeshPtr mesh = Mesh::Load(path);
    if (!mesh) return ctx.Fail(fmt::format("mesh '{}' is not packaged or cannot be read", path));
    out = std::move(mesh);
    return true;
}

void MeshFilter::RegisterType() {
    ComponentRegistry::Register<MeshFilter>("MeshFilter").Field("m_mesh", &MeshFilter::m_mesh);
}

void SkinnedMeshRenderer::RegisterType() {
    ComponentRegistry::Register<SkinnedMeshRenderer>("SkinnedMeshRenderer")
        .Field("m_mesh", &SkinnedMeshRenderer::m_mesh)
        .Field("m_material", &SkinnedMeshRenderer::m_material)
        .Field("m_bones", &SkinnedMeshRenderer::m_bones)
        .Field("m_rootBone", &SkinnedMeshRenderer::m_rootBone)
        .Field("m_parts", &SkinnedMeshRenderer::m_parts);
}

// m_material is a protected member of Renderer. C++ lets a derived class form a pointer to it only
// when it is named through the derived class, hence &MeshRenderer::m_material and not
// &Renderer::m_material.
void MeshRenderer::RegisterType() {
    ComponentRegistry::Register<MeshRenderer>("MeshRenderer")
        .Field("m_material", &MeshRenderer::m_material)
        .Field("m_primitive", &MeshRenderer::m_primitive);
}

void SpriteRenderer::RegisterType() {
    ComponentRegistry::Register<SpriteRenderer>("SpriteRenderer")
        .Field("m_material", &SpriteRenderer::m_material)
        .Field("m_sprite", &SpriteRenderer::m_sprite)
        .Field("m_color", &SpriteRenderer::m_color)
        .Field("m_flipX", &SpriteRenderer::m_flipX)
        .Field("m_flipY", &SpriteRenderer::m_flipY);
}

void LineRenderer::RegisterType() {
    ComponentRegistry::Register<LineRenderer>("LineRenderer")
        .Field("m_material", &LineRenderer::m_material)
        .Field("m_positions", &LineRenderer::m_positions)
        .Field("m_widthCurve", &LineRenderer::m_widthCurve)
        .Field("m_widthMultiplier", &LineRenderer::m_widthMultiplier)
        .Field("m_useWorldSpace", &LineRenderer::m_useWorldSpace);
}

// Besides its fields, this type registers two methods by name, so renaming Emit or Restart in C++
// need not change the strings.
void ParticleSystem::RegisterType() {
    ComponentRegistry::Register<ParticleSystem>("ParticleSystem")
        .Field("m_material", &ParticleSystem::m_material)
        .Field("m_rate", &ParticleSystem::m_rate)
        .Field("m_burst", &ParticleSystem::m_burst)
        .Field("m_life", &ParticleSystem::m_life)
        .Field("m_speed", &ParticleSystem::m_speed)
        .Field("m_spread", &ParticleSystem::m_spread)
        .Field("m_startSize", &ParticleSystem::m_startSize)
        .Field("m_endSize", &ParticleSystem::m_endSize)
        .Field("m_startColor", &ParticleSystem::m_startColor)
        .Field("m_endColor", &ParticleSystem::m_endColor)
        .Field("m_gravity", &ParticleSystem::m_gravity)
        .Field("m_seed", &ParticleSystem::m_seed)
        .Field("m_maxParticles", &ParticleSystem::m_maxParticles)
        .Field("m_emitting", &ParticleSystem::m_emitting)
        .Method("Emit", &ParticleSystem::Emit)
        .Method("Restart", &ParticleSystem::Restart);
}

void Light::RegisterType() {
    ComponentRegistry::Register<Light>("Light")
        .Field("m_type", &Light::m_type)
        .Field("m_color", &Light::m_color)
        .Field("m_intensity", &Light::m_intensity)
        .Field("m_range", &Light::m_range);
}

namespace {

// Gives a reference into `c`, which must outlive its use. Any index other than 0, 1 or 2 means
// alpha.
float& Channel(Color& c, int channel) {
    return channel == 0 ? c.r : channel == 1 ? c.g : channel == 2 ? c.b : c.a;
}

// Same order as Channel and the SET and GET tables below: one index picks the name, the writer and
// the reader.
constexpr const char* CHANNELS[] = {"r", "g", "b", "a"};

// "<prefix>.r" (.g, .b, .a) of a colour a T reads with `Get` and writes with `Set`.
template <class T, Color (*Get)(const T&), void (*Set)(T&, const Color&)>
void ColourChannels(const char* type, const char* prefix, int channels = 4) {
    // Plain function pointers cannot carry a channel number, so there is one lambda per channel.
    // Set takes a whole colour, so each reads the current one, changes one float and writes all
    // four back: 0.2 written to g of (1, 0.5, 0, 1) gives (1, 0.2, 0, 1).
    static constexpr void (*SET[4])(T&, float) = {[](T& o, float v) {
                                                      Color c = Get(o);
                                                      c.r = v;
                                                      Set(o, c);
                                                  },
                                                  [](T& o, float v) {
                                                      Color c = Get(o);
                                                      c.g = v;
                                                      Set(o, c);
                                                  },
                                                  [](T& o, float v) {
                                                      Color c = Get(o);
                                                      c.b = v;
                                                      Set(o, c);
                                                  },
                                                  [](T& o, float v) {
                                                      Color c = Get(o);
                                                      c.a = v;
                                                      Set(o, c);
                                                  }};
    // Channel needs a non-const lvalue, so the colour is copied to a local first. Reading goes
    // through Get alone, so sampling a material's colour does not make an instance.
    static constexpr float (*GET[4])(const T&) = {[](const T& o) {
                                                      Color c = Get(o);
                                                      return Channel(c, 0);
                                                  },
                                                  [](const T& o) {
                                                      Color c = Get(o);
                                                      return Channel(c, 1);
                                                  },
                                                  [](const T& o) {
                                                      Color c = Get(o);
                                                      return Channel(c, 2);
                                                  },
                                                  [](const T& o) {
                                                      Color c = Get(o);
                                                      return Channel(c, 3);
                                                  }};
    // With 3 channels the loop stops before "a": prefix "color" gives "color.r", "color.g" and
    // "color.b".
    for (int i = 0; i < channels; ++i)
        AnimatedProperties::RegisterComponent<T>(type, fmt::format("{}.{}", prefix, CHANNELS[i]),
                                                 SET[i], GET[i]);
}

Color LightColour(const Light& l) {
    return l.color();
}
void SetLightColour(Light& l, const Color& c) {
    l.SetColor(c);
}
Color SpriteColour(const SpriteRenderer& s) {
    return s.color();
}
void SetSpriteColour(SpriteRenderer& s, const Color& c) {
    s.SetColor(c);
}
// Read from the material drawn with; written to the renderer's own instance
// (made on the first write), so a shared material's other users keep theirs.
template <class T>
Color MaterialColour(const T& r) {
    return r.materialColor();
}
template <class T>
void SetMaterialColour(T& r, const Color& c) {
    // The first channel written makes the instance, and material() puts it into `shared` as well.
    // MaterialColour therefore reads the instance from then on, and writes to r, g and b one after
    // another build on each other instead of starting again from the original shared material.
    r.material()->SetColor(c);
}

template <class T>
void MaterialColourOf(const char* type) {
    ColourChannels<T, &MaterialColour<T>, &SetMaterialColour<T>>(type, "material.color");
}

// T is the type the setters and getters receive, so the base Renderer has its own registration
// beside the three derived types. Light passes 3 channels, which leaves its alpha out of reach of
// curves.
void RegisterProperties() {
    AnimatedProperties::RegisterComponent<Light>(
        "Light", "intensity", [](Light& l, float v) { l.SetIntensity(v); },
        [](const Light& l) { return l.intensity(); });
    ColourChannels<Light, &LightColour, &SetLightColour>("Light", "color", 3);
    ColourChannels<SpriteRenderer, &SpriteColour, &SetSpriteColour>("SpriteRenderer", "color");
    MaterialColourOf<Renderer>("Renderer");
    MaterialColourOf<MeshRenderer>("MeshRenderer");
    MaterialColourOf<SpriteRenderer>("SpriteRenderer");
    MaterialColourOf<LineRenderer>("LineRenderer");
}

// The type registered under the material's name is the plain MaterialData, not Material itself; a
// Material is built from it with Make(), as the object form of a material slot does.
void RegisterNow() {
    ComponentRegistry::RegisterData<MaterialData>(Material::TYPE_NAME)
        .Field("color", &MaterialData::color)
        .Field("texture", &MaterialData::texture)
        .Field("emission", &MaterialData::emission)
        .Field("renderQueue", &MaterialData::renderQueue);
    MeshFilter::RegisterType();
    MeshRenderer::RegisterType();
    SkinnedMeshRenderer::RegisterType();
    SpriteRenderer::RegisterType();
    LineRenderer::RegisterType();
    ParticleSystem::RegisterType();
    Light::RegisterType();
    RegisterProperties();
}

}  // namespace

// RegisterNow has internal linkage, so passing its address from here is how the registry gets to
// it.
void RegisterRenderTypes() {
    ComponentRegistry::AddStaticRegistration(&RegisterNow);
}

}  // namespace Engine
