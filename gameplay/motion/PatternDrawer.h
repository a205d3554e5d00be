#pragma once

#include "platform/engine/AnimationCurve.h"
#include "platform/engine/Component.h"
#include "platform/engine/TemplateRef.h"
#include "platform/render/Renderer.h"

namespace ZBGameplay {

// A visual aid: a two-point line from start to end of each POSITION movement
// on its object, on a child of its own: a copy of m_lineRenderPrefab (with its
// own material and width), or a new child "LineRender" with m_lineMat and the
// width curve m_lineCurve. The points are the movement's start and end as
// they stand, local to the moved object's parent. Other movement types get
// no line.
//
// Life cycle:
//   OnFirstFrame   builds the lines, once.
class PatternDrawer final : public Engine::Component {
public:
    static constexpr const char* TYPE_NAME = "ZBGameplay.PatternDrawer";
    static void RegisterType();  // GameplayTypes.cpp

    void OnFirstFrame() override;

private:
    Engine::TemplateRef m_lineRenderPrefab;
    Engine::MaterialSlot m_lineMat;
    // A line one unit wide unless the file says otherwise.
    Engine::AnimationCurve m_lineCurve = Engine::AnimationCurve::Linear(0.0f, 1.0f, 1.0f, 1.0f);
};

}  // namespace ZBGameplay
