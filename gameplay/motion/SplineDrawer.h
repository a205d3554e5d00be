#pragma once

#include "platform/engine/AnimationCurve.h"
#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/engine/TemplateRef.h"
#include "platform/render/Renderer.h"

namespace Engine {
class LineRenderer;
}

namespace ZBGameplay {

class Spline;

// Draws a spline with a line renderer on a child of its object: a copy of
// m_lineRenderPrefab (which brings its own material and width), or a new
// child "LineRender" with m_lineMat and the width curve m_lineCurve. The line
// goes through truncate(m_accuracy) + 1 points of the spline at equal steps of
// its parameter, where they stand in the world (given in the line's space when
// it does not draw in world space), whichever space the spline evaluates in;
// with m_updateInRealtime it is rebuilt every physics step, so edits show.
//
// Life cycle:
//   OnFirstFrame     builds the line;
//   OnFixedUpdate    rebuilds it with m_updateInRealtime.
class SplineDrawer final : public Engine::Component {
public:
    static constexpr const char* TYPE_NAME = "ZBGameplay.SplineDrawer";
    static void RegisterType();  // GameplayTypes.cpp

    // More points than this are not drawn (logged): the line stays bounded
    // whatever the accuracy says.
    static constexpr int MAX_POINTS = 100000;

    void OnFirstFrame() override;
    void OnFixedUpdate() override;

    // The line renderer in use, or null before the first frame or without one.
    Engine::LineRenderer* LineRender() const;

private:
    void Fill(Engine::LineRenderer& line) const;

    bool m_updateInRealtime = false;
    Engine::Ref<Spline> m_spline;
    Engine::TemplateRef m_lineRenderPrefab;
    Engine::MaterialSlot m_lineMat;
    // A line one unit wide unless the file says otherwise.
    Engine::AnimationCurve m_lineCurve = Engine::AnimationCurve::Linear(0.0f, 1.0f, 1.0f, 1.0f);
    float m_accuracy = 100.0f;
    Engine::Ref<Engine::LineRenderer> m_lr;
};

}  // namespace ZBGameplay
