/*
 * Describes the UI components to the component registry and to the animation system, so that files
 * can name them and fill in their fields, and curves can drive some of their values. Control
 * starts at RegisterUITypes, which hands RegisterNow to the registry; that function registers the
 * small data structs, then runs each class's RegisterType, then adds the animated properties. The
 * enumeration name tables stand ahead of all this because a template specialisation has to be
 * declared before the first use that would instantiate it. Fields are bound straight to members,
 * while curves go through getters and setters. The sprite property is the one with state of its
 * own: a list of sprites built when a curve is bound and shared by its reader and writer.
 */
#include "platform/ui/UITypes.h"

#include "platform/anim/AnimatedProperties.h"
#include "platform/device/Log.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/ContentSizeFitter.h"
#include "platform/ui/GridLayoutGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/LayoutElement.h"
#include "platform/ui/LayoutGroup.h"
#include "platform/ui/Outline.h"
#include "platform/ui/RawImage.h"
#include "platform/ui/RectMask.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Shadow.h"
#include "platform/ui/Text.h"
#include "platform/ui/UIFieldCodecs.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>

// The names files give the values of the enumerations below.
template <>
struct Engine::EnumNames<Engine::UI::Canvas::RenderMode> {
    using E = Engine::UI::Canvas::RenderMode;
    // The string and the enumerator are independent. Renaming the enumerator leaves files
    // readable, while changing the string means files that use the old one no longer match.
    static constexpr EnumName<E> NAMES[] = {{"ScreenSpaceOverlay", E::ScreenSpaceOverlay},
                                            {"ScreenSpaceCamera", E::ScreenSpaceCamera},
                                            {"WorldSpace", E::WorldSpace}};
};

// The array takes its size from its initialiser, so a new value needs only a new pair here. An
// enumerator left out of the list still compiles but has no name.
template <>
struct Engine::EnumNames<Engine::UI::CanvasScaler::ScaleMode> {
    using E = Engine::UI::CanvasScaler::ScaleMode;
    static constexpr EnumName<E> NAMES[] = {{"ConstantPixelSize", E::ConstantPixelSize},
                                            {"ScaleWithScreenSize", E::ScaleWithScreenSize}};
};

template <>
struct Engine::EnumNames<Engine::UI::Image::Type> {
    using E = Engine::UI::Image::Type;
    static constexpr EnumName<E> NAMES[] = {
        {"Simple", E::Simple}, {"Sliced", E::Sliced}, {"Tiled", E::Tiled}, {"Filled", E::Filled}};
};

template <>
struct Engine::EnumNames<Engine::UI::Image::FillMethod> {
    using E = Engine::UI::Image::FillMethod;
    static constexpr EnumName<E> NAMES[] = {{"Horizontal", E::Horizontal},
                                            {"Vertical", E::Vertical},
                                            {"Radial90", E::Radial90},
                                            {"Radial180", E::Radial180},
                                            {"Radial360", E::Radial360}};
};

template <>
struct Engine::EnumNames<Engine::UI::TextAnchor> {
    using E = Engine::UI::TextAnchor;
    static constexpr EnumName<E> NAMES[] = {
        {"UpperLeft", E::UpperLeft},       {"UpperCenter", E::UpperCenter},
        {"UpperRight", E::UpperRight},     {"MiddleLeft", E::MiddleLeft},
        {"MiddleCenter", E::MiddleCenter}, {"MiddleRight", E::MiddleRight},
        {"LowerLeft", E::LowerLeft},       {"LowerCenter", E::LowerCenter},
        {"LowerRight", E::LowerRight}};
};

template <>
struct Engine::EnumNames<Engine::UI::Button::Transition> {
    using E = Engine::UI::Button::Transition;
    // Both effects together are a value with its own name, so a file gives one string and does not
    // combine two.
    static constexpr EnumName<E> NAMES[] = {{"None", E::None},
                                            {"ColorTint", E::ColorTint},
                                            {"Scale", E::Scale},
                                            {"ColorTintAndScale", E::ColorTintAndScale}};
};

template <>
struct Engine::EnumNames<Engine::UI::GridLayoutGroup::Corner> {
    using E = Engine::UI::GridLayoutGroup::Corner;
    // These strings also occur in the TextAnchor table. They don't clash, because each enumeration
    // has its own specialisation and a name is looked up by type.
    static constexpr EnumName<E> NAMES[] = {{"UpperLeft", E::UpperLeft},
                                            {"UpperRight", E::UpperRight},
                                            {"LowerLeft", E::LowerLeft},
                                            {"LowerRight", E::LowerRight}};
};

template <>
struct Engine::EnumNames<Engine::UI::GridLayoutGroup::Axis> {
    using E = Engine::UI::GridLayoutGroup::Axis;
    // "Horizontal" and "Vertical" are also names of Image::FillMethod; the type of the field being
    // read decides which table applies.
    static constexpr EnumName<E> NAMES[] = {{"Horizontal", E::Horizontal},
                                            {"Vertical", E::Vertical}};
};

template <>
struct Engine::EnumNames<Engine::UI::GridLayoutGroup::Constraint> {
    using E = Engine::UI::GridLayoutGroup::Constraint;
    static constexpr EnumName<E> NAMES[] = {{"Flexible", E::Flexible},
                                            {"FixedColumnCount", E::FixedColumnCount},
                                            {"FixedRowCount", E::FixedRowCount}};
};

template <>
struct Engine::EnumNames<Engine::UI::ContentSizeFitter::FitMode> {
    using E = Engine::UI::ContentSizeFitter::FitMode;
    static constexpr EnumName<E> NAMES[] = {{"Unconstrained", E::Unconstrained},
                                            {"MinSize", E::MinSize},
                                            {"PreferredSize", E::PreferredSize}};
};

template <>
struct Engine::EnumNames<Engine::UI::FontStyle> {
    using E = Engine::UI::FontStyle;
    // As with the button transitions, the combined style has an entry of its own.
    static constexpr EnumName<E> NAMES[] = {{"Normal", E::Normal},
                                            {"Bold", E::Bold},
                                            {"Italic", E::Italic},
                                            {"BoldAndItalic", E::BoldAndItalic}};
};

template <>
struct Engine::EnumNames<Engine::UI::AnchorPreset> {
    using E = Engine::UI::AnchorPreset;
    // These names are lower case with hyphens, unlike the other tables, which repeat the
    // enumerator's spelling. They are the values of the "anchors" preset registered for
    // RectTransform below.
    static constexpr EnumName<E> NAMES[] = {{"top-left", E::TopLeft},
                                            {"top-center", E::TopCenter},
                                            {"top-right", E::TopRight},
                                            {"middle-left", E::MiddleLeft},
                                            {"middle-center", E::MiddleCenter},
                                            {"middle-right", E::MiddleRight},
                                            {"bottom-left", E::BottomLeft},
                                            {"bottom-center", E::BottomCenter},
                                            {"bottom-right", E::BottomRight},
                                            {"top-stretch", E::TopStretch},
                                            {"middle-stretch", E::MiddleStretch},
                                            {"bottom-stretch", E::BottomStretch},
                                            {"stretch-left", E::StretchLeft},
                                            {"stretch-center", E::StretchCenter},
                                            {"stretch-right", E::StretchRight},
                                            {"stretch", E::Stretch}};
};

namespace Engine::UI {

// Uses RegisterTransform where the other classes use Register. As a member function it can take
// pointers to the class's fields whatever their access, which is why each class registers itself
// and RegisterNow only makes the calls.
void RectTransform::RegisterType() {
    ComponentRegistry::RegisterTransform<RectTransform>("UI.RectTransform")
        // Before the fields below, which override what it sets.
        .Preset<AnchorPreset>("anchors",
                              [](RectTransform& t, AnchorPreset p) { t.SetAnchorPreset(p); })
        .Field("m_anchorMin", &RectTransform::m_anchorMin)
        .Field("m_anchorMax", &RectTransform::m_anchorMax)
        .Field("m_pivot", &RectTransform::m_pivot)
        .Field("m_sizeDelta", &RectTransform::m_sizeDelta)
        .Field("m_anchoredPosition", &RectTransform::m_anchoredPosition);
}

void Canvas::RegisterType() {
    // The quoted key is what a file refers to and the member pointer is where the value lands. A
    // member can be renamed freely as long as its key stays the same.
    ComponentRegistry::Register<Canvas>("UI.Canvas")
        .Field("m_renderMode", &Canvas::m_renderMode)
        .Field("m_sortingOrder", &Canvas::m_sortingOrder)
        .Field("m_overrideSorting", &Canvas::m_overrideSorting)
        .Field("m_sortingLayerName", &Canvas::m_sortingLayerName);
}

void CanvasScaler::RegisterType() {
    ComponentRegistry::Register<CanvasScaler>("UI.CanvasScaler")
        .Field("m_uiScaleMode", &CanvasScaler::m_uiScaleMode)
        .Field("m_scaleFactor", &CanvasScaler::m_scaleFactor)
        .Field("m_referenceResolution", &CanvasScaler::m_referenceResolution)
        .Field("m_matchWidthOrHeight", &CanvasScaler::m_matchWidthOrHeight);
}

void CanvasGroup::RegisterType() {
    ComponentRegistry::Register<CanvasGroup>("UI.CanvasGroup")
        .Field("m_alpha", &CanvasGroup::m_alpha)
        .Field("m_interactable", &CanvasGroup::m_interactable)
        .Field("m_blocksRaycasts", &CanvasGroup::m_blocksRaycasts)
        .Field("m_ignoreParentGroups", &CanvasGroup::m_ignoreParentGroups);
}

void Image::RegisterType() {
    // The colour and raycast fields are listed separately for Image, RawImage and Text, so a field
    // meant for all three has to be added in three places.
    ComponentRegistry::Register<Image>("UI.Image")
        .Field("m_color", &Image::m_color)
        .Field("m_raycastTarget", &Image::m_raycastTarget)
        .Field("m_sprite", &Image::m_sprite)
        .Field("m_type", &Image::m_type)
        .Field("m_fillMethod", &Image::m_fillMethod)
        .Field("m_fillOrigin", &Image::m_fillOrigin)
        .Field("m_fillAmount", &Image::m_fillAmount)
        .Field("m_fillClockwise", &Image::m_fillClockwise)
        .Field("m_preserveAspect", &Image::m_preserveAspect)
        .Field("m_fillCenter", &Image::m_fillCenter);
}

void RawImage::RegisterType() {
    ComponentRegistry::Register<RawImage>("UI.RawImage")
        .Field("m_color", &RawImage::m_color)
        .Field("m_raycastTarget", &RawImage::m_raycastTarget)
        .Field("m_texture", &RawImage::m_texture)
        .Field("m_uvRect", &RawImage::m_uvRect);
}

void RectMask::RegisterType() {
    // No fields are offered: a file can name the component but has nothing to set on it through
    // this registration.
    ComponentRegistry::Register<RectMask>("UI.RectMask");
}

void Text::RegisterType() {
    ComponentRegistry::Register<Text>("UI.Text")
        .Field("m_color", &Text::m_color)
        .Field("m_raycastTarget", &Text::m_raycastTarget)
        .Field("m_text", &Text::m_text)
        .Field("m_font", &Text::m_font)
        .Field("m_fontSize", &Text::m_fontSize)
        .Field("m_fontStyle", &Text::m_fontStyle)
        .Field("m_alignment", &Text::m_alignment)
        .Field("m_supportRichText", &Text::m_supportRichText)
        .Field("m_resizeTextForBestFit", &Text::m_resizeTextForBestFit)
        .Field("m_resizeTextMinSize", &Text::m_resizeTextMinSize)
        .Field("m_resizeTextMaxSize", &Text::m_resizeTextMaxSize)
        .Field("m_lineSpacing", &Text::m_lineSpacing);
}

void Shadow::RegisterType() {
    ComponentRegistry::Register<Shadow>("UI.Shadow")
        .Field("m_effectColor", &Shadow::m_effectColor)
        .Field("m_effectDistance", &Shadow::m_effectDistance);
}

void Outline::RegisterType() {
    // Has the same two keys as Shadow but its own list, so a field added to one does not appear on
    // the other.
    ComponentRegistry::Register<Outline>("UI.Outline")
        .Field("m_effectColor", &Outline::m_effectColor)
        .Field("m_effectDistance", &Outline::m_effectDistance);
}

void Button::RegisterType() {
    // Besides its fields, the button registers Press as a method under a name, the one such entry
    // among these components.
    ComponentRegistry::Register<Button>("UI.Button")
        .Field("m_interactable", &Button::m_interactable)
        .Field("m_onClick", &Button::m_onClick)
        .Field("m_onPointerDown", &Button::m_onPointerDown)
        .Field("m_onPointerUp", &Button::m_onPointerUp)
        .Field("m_transition", &Button::m_transition)
        .Field("m_targetGraphic", &Button::m_targetGraphic)
        .Field("m_colors", &Button::m_colors)
        .Field("m_scales", &Button::m_scales)
        .Method("Press", &Button::Press);
}

// Shares one field list between the vertical and horizontal groups. T is deduced from the builder,
// so every field is recorded for the concrete class and not for this base. The builder is taken by
// value, which lets callers pass the result of Register directly. The definition sits in this
// source file, so other source files cannot instantiate it.
template <class T>
void HorizontalOrVerticalLayoutGroup::RegisterFields(ComponentTypeBuilder<T> type) {
    type.Field("m_padding", &T::m_padding)
        .Field("m_spacing", &T::m_spacing)
        .Field("m_childAlignment", &T::m_childAlignment)
        .Field("m_childControlWidth", &T::m_childControlWidth)
        .Field("m_childControlHeight", &T::m_childControlHeight)
        .Field("m_childForceExpandWidth", &T::m_childForceExpandWidth)
        .Field("m_childForceExpandHeight", &T::m_childForceExpandHeight);
}

void VerticalLayoutGroup::RegisterType() {
    // Register supplies the type and its name, then RegisterFields chains the common fields onto
    // the same registration.
    RegisterFields(ComponentRegistry::Register<VerticalLayoutGroup>("UI.VerticalLayoutGroup"));
}

void HorizontalLayoutGroup::RegisterType() {
    RegisterFields(ComponentRegistry::Register<HorizontalLayoutGroup>("UI.HorizontalLayoutGroup"));
}

void GridLayoutGroup::RegisterType() {
    // The grid does not go through RegisterFields: a field added to the shared list has to be
    // added here too if the grid should have it.
    ComponentRegistry::Register<GridLayoutGroup>("UI.GridLayoutGroup")
        .Field("m_padding", &GridLayoutGroup::m_padding)
        .Field("m_childAlignment", &GridLayoutGroup::m_childAlignment)
        .Field("m_cellSize", &GridLayoutGroup::m_cellSize)
        .Field("m_spacing", &GridLayoutGroup::m_spacing)
        .Field("m_startCorner", &GridLayoutGroup::m_startCorner)
        .Field("m_startAxis", &GridLayoutGroup::m_startAxis)
        .Field("m_constraint", &GridLayoutGroup::m_constraint)
        .Field("m_constraintCount", &GridLayoutGroup::m_constraintCount);
}

void LayoutElement::RegisterType() {
    ComponentRegistry::Register<LayoutElement>("UI.LayoutElement")
        .Field("m_ignoreLayout", &LayoutElement::m_ignoreLayout)
        .Field("m_minWidth", &LayoutElement::m_minWidth)
        .Field("m_minHeight", &LayoutElement::m_minHeight)
        .Field("m_preferredWidth", &LayoutElement::m_preferredWidth)
        .Field("m_preferredHeight", &LayoutElement::m_preferredHeight)
        .Field("m_flexibleWidth", &LayoutElement::m_flexibleWidth)
        .Field("m_flexibleHeight", &LayoutElement::m_flexibleHeight);
}

void ContentSizeFitter::RegisterType() {
    ComponentRegistry::Register<ContentSizeFitter>("UI.ContentSizeFitter")
        .Field("m_horizontalFit", &ContentSizeFitter::m_horizontalFit)
        .Field("m_verticalFit", &ContentSizeFitter::m_verticalFit);
}

namespace {

// Registers the four colour channels of T as separate properties under the given component name. T
// must offer color(), SetColor() and SetAlpha(). Values are passed on as they come, with no
// clamping here.
template <class T>
void ColourProperties(const char* type) {
    AnimatedProperties::RegisterComponent<T>(
        type, "color.r",
        [](T& g, float v) {
            // The setter takes a whole colour, so the current one is read at the moment of writing
            // and one channel replaced. With (1, 0.5, 0, 1) and a curve value of 0.2 the result is
            // (0.2, 0.5, 0, 1), and curves on other channels keep what they wrote.
            Color c = g.color();
            c.r = v;
            g.SetColor(c);
        },
        [](const T& g) { return g.color().r; });
    AnimatedProperties::RegisterComponent<T>(
        type, "color.g",
        [](T& g, float v) {
            Color c = g.color();
            c.g = v;
            g.SetColor(c);
        },
        [](const T& g) { return g.color().g; });
    AnimatedProperties::RegisterComponent<T>(
        type, "color.b",
        [](T& g, float v) {
            Color c = g.color();
            c.b = v;
            g.SetColor(c);
        },
        [](const T& g) { return g.color().b; });
    // Alpha has a setter of its own, so no read of the other channels is needed; the getter still
    // takes it from the colour.
    AnimatedProperties::RegisterComponent<T>(
        type, "color.a", [](T& g, float v) { g.SetAlpha(v); },
        [](const T& g) { return g.color().a; });
}

// The sprite a curve's list names, as an image's file field reads it; a
// missing one is logged once by the sheet, or here, and shows none.
SpritePtr ListedSprite(const std::string& path) {
    // An empty name is a deliberate "no sprite": it gives null without a lookup or a warning.
    if (path.empty()) return nullptr;
    // A name containing the separator refers to a sprite within a sheet and is resolved there;
    // other names are treated as the path of a resource.
    if (path.find(SpriteSheet::SEPARATOR) != std::string::npos) return SpriteSheet::Find(path);
    // The warning does not end the function: the path still goes to FromPath below. It is written
    // while a curve is being bound, not each time a value is applied.
    if (!Platform::Resources::Exists(path))
        Platform::Log::Warning("ui", "animated sprite '{}' is not packaged", path);
    return Sprite::FromPath(path);
}

// Tells whether two pointers show the same picture. Identical pointers match, two nulls included,
// and a null never matches a sprite. Distinct objects match when path and rect agree and neither
// has pixels; a sprite with pixels matches only itself, since path and rect alone would not tell
// its content.
bool SameSprite(const SpritePtr& a, const SpritePtr& b) {
    if (a == b) return true;
    return a && b && a->path == b->path && a->rect == b->rect && !a->pixels && !b->pixels;
}

// "UI.Image" "sprite": the curve's value, its whole part, picks one of the
// curve's "sprites" (clamped to the list).
AnimatedProperties::Binding SpriteBinding(GameObject& g, const std::vector<std::string>& names) {
    // Looked up once, when the curve is bound: an Image added to the object afterwards is not
    // picked up by this binding.
    Image* image = g.GetComponent<Image>();
    // Returns a binding with neither setter nor getter. Refusing an empty list here also protects
    // the setter, where size() - 1 would wrap round to a huge number.
    if (!image || names.empty()) return {};
    // Held by shared_ptr because both lambdas use the list after this function has returned.
    // Resolving the names here means that applying a value costs no lookup by name.
    auto sprites = std::make_shared<std::vector<SpritePtr>>();
    // Every name adds an entry, even one that gives null, so positions in the list stay equal to
    // the indices the curve uses.
    for (const auto& name : names)
        sprites->push_back(ListedSprite(name));
    AnimatedProperties::Binding b;
    // Captures a Ref and not the raw pointer, since the image can go away while the binding lives
    // on. The pointer is fetched anew on each call.
    b.set = [ref = Ref<Image>(image), sprites](float v) {
        Image* live = ref.Get();
        // A NaN would pass through floor and clamp unchanged, and converting it to an integer is
        // undefined behaviour. Infinities are dropped too, leaving the sprite as it is.
        if (!live || !std::isfinite(v)) return;
        const auto last = static_cast<float>(sprites->size() - 1);
        // The small margin keeps a value that falls just short of a whole number on that number:
        // 1.99995 gives 2, while 1.9 gives 1. The clamp comes before the conversion because a
        // negative float cannot become an unsigned index. With three sprites, -0.5 gives 0 and 7
        // gives 2.
        const auto index = static_cast<std::size_t>(std::clamp(std::floor(v + 1e-4f), 0.0f, last));
        // Sets the sprite only when the picture changes, so a curve resting on one index does not
        // call SetSprite at each step.
        if (!SameSprite(live->sprite(), (*sprites)[index])) live->SetSprite((*sprites)[index]);
    };
    // The reverse of the setter: finds the position of the sprite now shown. It yields no value
    // once the image is gone.
    b.get = [ref = Ref<Image>(image), sprites]() -> std::optional<float> {
        Image* live = ref.Get();
        if (!live) return std::nullopt;
        // The first match wins, so a sprite listed twice reads back as its lower index: with a, b,
        // a the third entry reads as 0. An image without a sprite matches a null entry if the list
        // has one.
        for (std::size_t i = 0; i < sprites->size(); ++i) {
            if (SameSprite(live->sprite(), (*sprites)[i])) return static_cast<float>(i);
        }
        // The image shows something outside the list, which no index can express; returning 0
        // would wrongly name the first sprite.
        return std::nullopt;
    };
    return b;
}

// Names here are the ones the components are registered under, followed by the property name a
// curve uses. Writes go through the setters, not the members, so whatever a setter does besides
// storing the value also happens under animation.
void RegisterProperties() {
    AnimatedProperties::RegisterComponent<CanvasGroup>(
        "UI.CanvasGroup", "alpha", [](CanvasGroup& g, float v) { g.SetAlpha(v); },
        [](const CanvasGroup& g) { return g.alpha(); });
    ColourProperties<Image>("UI.Image");
    ColourProperties<RawImage>("UI.RawImage");
    ColourProperties<Text>("UI.Text");
    // The curve's value reaches SetFillAmount unchanged; no range is applied at this point.
    AnimatedProperties::RegisterComponent<Image>(
        "UI.Image", "fillAmount", [](Image& i, float v) { i.SetFillAmount(v); },
        [](const Image& i) { return i.fillAmount(); });
    // Sprites need a binding function because a setter taking just a component and a float has no
    // access to the curve's list of names.
    AnimatedProperties::RegisterBinding("UI.Image", "sprite", &SpriteBinding);
    // Each axis is a property of its own, while the setter takes both. The other axis is read at
    // the time of writing: at (10, 20) an x value of 35 gives (35, 20), so x and y curves can be
    // applied in either order.
    AnimatedProperties::RegisterTransform<RectTransform>(
        "UI.RectTransform", "anchoredPosition.x",
        [](RectTransform& t, float v) {
            t.SetAnchoredPosition({v, t.anchoredPosition().y});
        },
        [](const RectTransform& t) { return t.anchoredPosition().x; });
    AnimatedProperties::RegisterTransform<RectTransform>(
        "UI.RectTransform", "anchoredPosition.y",
        [](RectTransform& t, float v) {
            t.SetAnchoredPosition({t.anchoredPosition().x, v});
        },
        [](const RectTransform& t) { return t.anchoredPosition().y; });
    // Follows the same pattern as the position: one axis is written and the other kept, so a curve
    // can animate the width part alone.
    AnimatedProperties::RegisterTransform<RectTransform>(
        "UI.RectTransform", "sizeDelta.x",
        [](RectTransform& t, float v) {
            t.SetSizeDelta({v, t.sizeDelta().y});
        },
        [](const RectTransform& t) { return t.sizeDelta().x; });
    AnimatedProperties::RegisterTransform<RectTransform>(
        "UI.RectTransform", "sizeDelta.y",
        [](RectTransform& t, float v) {
            t.SetSizeDelta({t.sizeDelta().x, v});
        },
        [](const RectTransform& t) { return t.sizeDelta().y; });
}

// The single list of what the UI layer registers. A new component needs both its RegisterType
// above and a call here; without the call, nothing in this function makes its name known.
void RegisterNow() {
    // These structs go through RegisterData and not Register. Their keys have no "m_" prefix, as
    // they follow the spelling of the struct members.
    ComponentRegistry::RegisterData<RectOffset>("UI.RectOffset")
        .Field("left", &RectOffset::left)
        .Field("right", &RectOffset::right)
        .Field("top", &RectOffset::top)
        .Field("bottom", &RectOffset::bottom);
    ComponentRegistry::RegisterData<ButtonColors>("UI.ButtonColors")
        .Field("normal", &ButtonColors::normal)
        .Field("pressed", &ButtonColors::pressed)
        .Field("disabled", &ButtonColors::disabled);
    ComponentRegistry::RegisterData<ButtonScales>("UI.ButtonScales")
        .Field("normal", &ButtonScales::normal)
        .Field("pressed", &ButtonScales::pressed)
        .Field("disabled", &ButtonScales::disabled);
    RectTransform::RegisterType();
    Canvas::RegisterType();
    CanvasScaler::RegisterType();
    CanvasGroup::RegisterType();
    Image::RegisterType();
    RawImage::RegisterType();
    RectMask::RegisterType();
    Text::RegisterType();
    Shadow::RegisterType();
    Outline::RegisterType();
    Button::RegisterType();
    VerticalLayoutGroup::RegisterType();
    HorizontalLayoutGroup::RegisterType();
    GridLayoutGroup::RegisterType();
    LayoutElement::RegisterType();
    ContentSizeFitter::RegisterType();
    // Runs after the component calls and repeats their type names as plain strings. Renaming a
    // component therefore means changing both its RegisterType and its entries in
    // RegisterProperties; the compiler will not notice a mismatch.
    RegisterProperties();
}

}  // namespace

// Passes the address of RegisterNow without calling it, so the registry decides when it runs.
// RegisterNow itself is local to this source file, which makes this function the way in from
// outside.
void RegisterUITypes() {
    ComponentRegistry::AddStaticRegistration(&RegisterNow);
}

}  // namespace Engine::UI
