/*
 * Maps the rectangle's corners through the draw context and hands them to the draw list as one
 * quad.
 */
#include "platform/ui/RawImage.h"

#include "platform/ui/DrawList.h"

#include <cmath>

namespace Engine::UI {

void RawImage::PopulateDrawList(DrawList& list, const DrawContext& context) const {
    DrawContext ctx;
    Color color;
    if (!Drawable(context, ctx, color)) return;
    const Rect& r = ctx.rect;
    const Vector2 corners[4] = {ctx.Map(r.min()), ctx.Map({r.xMax(), r.y}), ctx.Map(r.max()),
                                ctx.Map({r.x, r.yMax()})};
    const Rect& uv = m_uvRect;
    // Paired with `corners` by index: the first corner has the lowest y, but v grows downwards, so
    // it takes uv.yMax().
    Vector2 uvs[4] = {{uv.xMin(), uv.yMax()},
                      {uv.xMax(), uv.yMax()},
                      {uv.xMax(), uv.yMin()},
                      {uv.xMin(), uv.yMin()}};
    if (!m_texture) {
        for (Vector2& u : uvs)
            u = Vector2::zero();
    }
    list.AddQuad(m_texture, corners, uvs, color);
}

}  // namespace Engine::UI
