/*
 * Turns a label's text and settings into a layout and draws each laid-out piece as one textured
 * quad. Text and style become runs, the runs and the other settings become a TextLayoutSettings,
 * and LayoutInto keeps what LayoutText makes of them. Two layouts are kept apart: the one in the
 * drawn box, and an unwrapped one that gives the preferred sizes. The setters clear nothing; each
 * request compares the kept key instead. The caches are mutable, so const methods, drawing and
 * size queries included, may replace them.
 */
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

// 0 is the top and 1 the bottom, since the layout's y goes down, unlike the screen's.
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

// Infinity equals itself, so a kept key that holds it can still match in Matches.
constexpr float UNBOUNDED = std::numeric_limits<float>::infinity();

// To the nearest whole number, ties to even: adding and taking away 1.5 x 2^23
// leaves no fraction in a float and costs no conversion (screen coordinates are
// far below 2^22; needs IEEE arithmetic, which the build keeps: no fast-math).
float Nearest(float v) {
    constexpr float SHIFT = 12582912.0f;
    // 2.5 becomes 12582914.5, which rounds to the even 12582914 and gives 2; 3.5 gives 4.
    return (v + SHIFT) - SHIFT;
}

}  // namespace

std::vector<TextRun> Text::runs() const {
    std::vector<TextRun> out;
    if (!readsMarkup()) {
        // An empty plain text has no runs at all, not one empty run.
        if (m_text.empty()) return {};
        out.push_back(TextRun{.text = m_text});
    } else {
        out = ParseRichText(m_text);
    }
    const bool bold = m_fontStyle == FontStyle::Bold || m_fontStyle == FontStyle::BoldAndItalic;
    const bool italic = m_fontStyle == FontStyle::Italic || m_fontStyle == FontStyle::BoldAndItalic;
    // The label's style is or-ed in: an italic run in a Bold label comes out bold and italic.
    for (TextRun& run : out) {
        run.bold = run.bold || bold;
        run.italic = run.italic || italic;
    }
    return out;
}

std::string Text::plainText() const {
    return readsMarkup() ? StripRichText(m_text) : m_text;
}

// The label's colour is not handed over: a piece without a colour of its own takes m_color when it
// is drawn, so a new colour needs no new layout.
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

// Compares exactly, numbers first and the longer strings last. A field compared here but not
// stored by Remember would stay at its default and could force a new layout on each call.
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

// The reference points into the cache, so the next layout made in the same cache overwrites what
// the caller sees.
const TextLayoutResult& Text::LayoutInto(Cached& cache, float boxWidth, float boxHeight,
                                         float pixelsPerUnit, bool natural) const {
    if (cache.valid && Matches(cache.key, boxWidth, boxHeight, pixelsPerUnit)) return cache.result;
    TextLayoutSettings settings = layoutSettings();
    // Preferred sizes are asked at the set font size, so best fit is turned off in the settings
    // alone; the key still records the label's own flag, which Matches compares.
    if (natural) settings.bestFit = false;
    cache.result = LayoutText(settings, boxWidth, boxHeight, pixelsPerUnit);
    Remember(cache.key, boxWidth, boxHeight, pixelsPerUnit);
    cache.valid = true;
    // PopulateDrawList compares this with m_piecesFor to see whether its pieces are out of date.
    // Both start at 0 and the first layout makes this 1, so the first pieces are never taken for
    // current.
    ++cache.version;
    return cache.result;
}

const TextLayoutResult& Text::Layout(float boxWidth, float boxHeight, float pixelsPerUnit) const {
    return LayoutInto(m_drawn, boxWidth, boxHeight, pixelsPerUnit, false);
}

// At one pixel per unit, the result's pixels are canvas units.
const TextLayoutResult& Text::NaturalLayout() const {
    return LayoutInto(m_natural, UNBOUNDED, UNBOUNDED, 1.0f, true);
}

int Text::bestFitSize() const {
    if (!m_resizeTextForBestFit) return m_fontSize;
    // Asks again with the last box and scale, so the answer follows a changed text without moving
    // m_drawn to another box.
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
    // Written as a negation so that NaN is refused too. perUnit is target pixels per canvas unit:
    // 2 screen pixels a unit at an output scale of 1.5 make 3, and a rectangle 100 screen pixels
    // wide is laid out in a box of 150.
    if (!(perUnit > 0.0f) || !std::isfinite(perUnit)) return;
    const TextLayoutResult& layout =
        Layout(context.rect.width * out, context.rect.height * out, perUnit);
    if (layout.pieces.empty()) return;
    // Fresh pieces drop the handles held for the old layout. The loops below index layout.pieces
    // by the size of m_pieces, so both must have the same length.
    if (m_piecesFor != m_drawn.version || m_pieces.size() != layout.pieces.size()) {
        m_pieces.assign(layout.pieces.size(), {});
        for (std::size_t i = 0; i < layout.pieces.size(); ++i) {
            m_pieces[i].x = layout.pieces[i].x;
            m_pieces[i].y = layout.pieces[i].y;
            m_pieces[i].color = layout.pieces[i].color;
        }
        m_piecesFor = m_drawn.version;
    }
    // The textures as the last frame found them: no lookup while they are kept.
    for (std::size_t i = 0; i < m_pieces.size(); ++i) {
        DrawnPiece& p = m_pieces[i];
        p.texture = TextTextures::Use(p.held);
        // Only a null pointer leads to a lookup. A pointer to a null TexturePtr does not, and emit
        // skips both.
        if (!p.texture) {
            TextTextures::Get(layout.pieces[i].look, layout.pieces[i].text, &p.held);
            p.texture = TextTextures::Use(p.held);
            if (p.texture && *p.texture) {
                p.width = static_cast<float>((*p.texture)->width());
                p.height = static_cast<float>((*p.texture)->height());
            }
        }
    }
    const float inv = 1.0f / out;
    // Turned text is not snapped: the turn would carry whole-pixel corners off the pixel grid
    // anyway.
    const bool snap = !context.rotated();
    // In the order of `corners` below: lower left, lower right, upper right, upper left, with v =
    // 0 at the top edge.
    static constexpr Vector2 UVS[4] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
    // `offset` in screen pixels; `effect` replaces the colour (its alpha times the text's).
    auto emit = [&](const Vector2& offset, const Color* effect) {
        const float x0 = context.rect.x + offset.x;
        const float y0 = context.rect.yMax() + offset.y;
        for (const DrawnPiece& p : m_pieces) {
            if (!p.texture || !*p.texture) continue;
            Color c = p.color ? *p.color : m_color;
            // A piece's own colour replaces m_color, so the label's alpha is multiplied in here;
            // otherwise c already has it. Piece, label and context alphas of 0.5 each give 0.125.
            c.a *= (p.color ? m_color.a : 1.0f) * context.alpha;
            if (effect) c = Color(effect->r, effect->g, effect->b, effect->a * c.a);
            // Screen y goes up, the layout's down.
            float left = x0 + p.x * inv;
            float top = y0 - p.y * inv;
            if (snap) {
                // On whole target pixels, so glyphs are not resampled between texels.
                left = Nearest(left * out) * inv;
                top = Nearest(top * out) * inv;
            }
            // Only the corner is rounded; the size stays the texture's, so one texel covers one
            // target pixel. With `out` 1.5, a left of 10.3 is 15.45 target pixels, rounds to 15
            // and goes back to 10.
            const float right = left + p.width * inv;
            const float bottom = top - p.height * inv;
            const Vector2 corners[4] = {context.Map({left, bottom}), context.Map({right, bottom}),
                                        context.Map({right, top}), context.Map({left, top})};
            list.AddQuad(*p.texture, corners, UVS, c);
        }
    };
    // Shadows and outlines first, in the order they were added, under the text.
    if (const auto* components = IsAlive() ? UIComponentsOf(gameObject()) : nullptr) {
        for (const UIBehaviour* b : *components) {
            // The kind check spares components of other kinds the dynamic_cast; it also means a
            // Shadow is found only under kind OTHER.
            if (b->kind() != UIBehaviour::OTHER || !b->isActiveAndEnabled()) continue;
            const auto* effect = dynamic_cast<const Shadow*>(b);
            if (!effect) continue;
            // There is room for four offsets, in canvas units: (1, -1) at a unitScale of 2 moves
            // the copy 2 screen pixels right and 2 down.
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
