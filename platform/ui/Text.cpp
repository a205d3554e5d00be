#include "platform/ui/Text.h"

#include "platform/engine/GameObject.h"
#include "platform/text/TextTextures.h"
#include "platform/ui/DrawList.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Shadow.h"

#include <cmath>
#include <limits>
#include <utility>

namespace Engine::UI {

namespace {

float AlignX(TextAnchor a) {
    switch (a) {
        case TextAnchor::UpperCenter:
        case TextAnchor::MiddleCenter:
        case TextAnchor::LowerCenter:
            return 0.5f;
        case TextAnchor::UpperRight:
        case TextAnchor::MiddleRight:
        case TextAnchor::LowerRight:
            return 1.0f;
        default:
            return 0.0f;
    }
}

float AlignY(TextAnchor a) {
    switch (a) {
        case TextAnchor::MiddleLeft:
        case TextAnchor::MiddleCenter:
        case TextAnchor::MiddleRight:
            return 0.5f;
        case TextAnchor::LowerLeft:
        case TextAnchor::LowerCenter:
        case TextAnchor::LowerRight:
            return 1.0f;
        default:
            return 0.0f;
    }
}

constexpr float UNBOUNDED = std::numeric_limits<float>::infinity();

// One piece's quad: `origin` is the box's upper-left corner in screen
// pixels (before the context's map), `out` target pixels per screen pixel.
void AddPiece(DrawList& list, const DrawContext& context, const PlacedText& piece,
              const TexturePtr& texture, const Vector2& origin, float out, const Color& color) {
    float left = origin.x + piece.x / out;
    float top = origin.y - piece.y / out;
    if (!context.rotated()) {
        // On whole target pixels, so glyphs are not resampled between texels.
        left = std::round(left * out) / out;
        top = std::round(top * out) / out;
    }
    const float w = static_cast<float>(texture->width()) / out;
    const float h = static_cast<float>(texture->height()) / out;
    const Vector2 corners[4] = {context.Map({left, top - h}), context.Map({left + w, top - h}),
                                context.Map({left + w, top}), context.Map({left, top})};
    static constexpr Vector2 UVS[4] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
    list.AddQuad(texture, corners, UVS, color);
}

}  // namespace

std::vector<TextRun> Text::runs() const {
    if (!readsMarkup()) {
        if (m_text.empty()) return {};
        TextRun run;
        run.text = m_text;
        return {run};
    }
    return ParseRichText(m_text);
}

std::string Text::plainText() const {
    return readsMarkup() ? StripRichText(m_text) : m_text;
}

TextLayoutSettings Text::layoutSettings() const {
    TextLayoutSettings s;
    s.runs = runs();
    s.font = m_font;
    s.fontSize = m_fontSize;
    s.bestFit = m_resizeTextForBestFit;
    s.minSize = m_resizeTextMinSize;
    s.maxSize = m_resizeTextMaxSize;
    s.alignX = AlignX(m_alignment);
    s.alignY = AlignY(m_alignment);
    s.lineSpacing = m_lineSpacing;
    return s;
}

bool Text::Matches(const LayoutKey& k, float boxWidth, float boxHeight, float pixelsPerUnit) const {
    return k.boxWidth == boxWidth && k.boxHeight == boxHeight && k.pixelsPerUnit == pixelsPerUnit &&
           k.fontSize == m_fontSize && k.bestFit == m_resizeTextForBestFit &&
           k.minSize == m_resizeTextMinSize && k.maxSize == m_resizeTextMaxSize &&
           k.alignment == m_alignment && k.lineSpacing == m_lineSpacing &&
           k.markup == readsMarkup() && k.font == m_font && k.text == m_text;
}

void Text::Remember(LayoutKey& k, float boxWidth, float boxHeight, float pixelsPerUnit) const {
    k.text = m_text;
    k.markup = readsMarkup();
    k.font = m_font;
    k.fontSize = m_fontSize;
    k.bestFit = m_resizeTextForBestFit;
    k.minSize = m_resizeTextMinSize;
    k.maxSize = m_resizeTextMaxSize;
    k.alignment = m_alignment;
    k.lineSpacing = m_lineSpacing;
    k.boxWidth = boxWidth;
    k.boxHeight = boxHeight;
    k.pixelsPerUnit = pixelsPerUnit;
}

const TextLayoutResult& Text::LayoutInto(Cached& cache, float boxWidth, float boxHeight,
                                         float pixelsPerUnit, bool natural) const {
    if (cache.valid && Matches(cache.key, boxWidth, boxHeight, pixelsPerUnit)) return cache.result;
    TextLayoutSettings settings = layoutSettings();
    if (natural) settings.bestFit = false;
    cache.result = LayoutText(settings, boxWidth, boxHeight, pixelsPerUnit);
    Remember(cache.key, boxWidth, boxHeight, pixelsPerUnit);
    cache.valid = true;
    ++cache.version;
    return cache.result;
}

const TextLayoutResult& Text::Layout(float boxWidth, float boxHeight, float pixelsPerUnit) const {
    return LayoutInto(m_drawn, boxWidth, boxHeight, pixelsPerUnit, false);
}

const TextLayoutResult& Text::NaturalLayout() const {
    return LayoutInto(m_natural, UNBOUNDED, UNBOUNDED, 1.0f, true);
}

int Text::bestFitSize() const {
    if (!m_resizeTextForBestFit) return m_fontSize;
    if (m_drawn.valid)
        return Layout(m_drawn.key.boxWidth, m_drawn.key.boxHeight, m_drawn.key.pixelsPerUnit)
            .fontSize;
    const RectTransform* rt = rectTransform();
    const Rect box = rt ? rt->layoutRect() : Rect();
    const float scale = rt ? rt->layoutScale().y : 1.0f;
    return Layout(box.width, box.height, scale).fontSize;
}

float Text::preferredWidth() const {
    return NaturalLayout().width;
}

float Text::preferredHeight() const {
    return NaturalLayout().height;
}

void Text::PopulateDrawList(DrawList& list, const DrawContext& context) const {
    if (m_text.empty()) return;
    const float out = context.outputScale > 0.0f ? context.outputScale : 1.0f;
    const float perUnit = context.unitScale * out;
    if (!(perUnit > 0.0f) || !std::isfinite(perUnit)) return;
    const TextLayoutResult& layout =
        Layout(context.rect.width * out, context.rect.height * out, perUnit);
    if (layout.pieces.empty()) return;
    std::vector<TexturePtr> textures;
    textures.reserve(layout.pieces.size());
    for (const PlacedText& piece : layout.pieces)
        textures.push_back(TextTextures::Get(piece.look, piece.text));
    const Vector2 origin{context.rect.x, context.rect.yMax()};
    auto emit = [&](const Vector2& offset, const Color* effect) {
        const Vector2 at{origin.x + offset.x, origin.y + offset.y};
        for (std::size_t i = 0; i < layout.pieces.size(); ++i) {
            if (!textures[i]) continue;
            const PlacedText& piece = layout.pieces[i];
            Color c = PieceColor(piece, m_color, context.alpha);
            if (effect) c = Color(effect->r, effect->g, effect->b, effect->a * c.a);
            AddPiece(list, context, piece, textures[i], at, out, c);
        }
    };
    // Shadows and outlines first, in the order they were added, under the text.
    if (const auto* components = IsAlive() ? UIComponentsOf(gameObject()) : nullptr) {
        for (const UIBehaviour* b : *components) {
            if (b->kind() != UIBehaviour::OTHER || !b->isActiveAndEnabled()) continue;
            const auto* effect = dynamic_cast<const Shadow*>(b);
            if (!effect) continue;
            Vector2 offsets[4];
            const int n = effect->CopyOffsets(offsets);
            for (int i = 0; i < n; ++i)
                emit({offsets[i].x * context.unitScale, offsets[i].y * context.unitScale},
                     &effect->effectColor());
        }
    }
    emit({0.0f, 0.0f}, nullptr);
}

}  // namespace Engine::UI
