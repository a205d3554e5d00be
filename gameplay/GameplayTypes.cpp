// The gameplay layer's types, registered in one place: the registry's header
// stays out of the component files.
#include "gameplay/GameplayTypes.h"

#include "gameplay/Pattern.h"
#include "gameplay/PatternDrawer.h"
#include "gameplay/PatternMovement.h"
#include "gameplay/Spline.h"
#include "gameplay/SplineDrawer.h"
#include "gameplay/SplinePlacer.h"
#include "platform/engine/AnimationCurveCodec.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/render/RenderFieldCodecs.h"

namespace ZBGameplay {

// Pairs the key a scene file writes, such as "m_loop", with the member that receives the value.
// Registration sits in a static member function so that the pointers may name private members,
// which a free function could not do. The compiler does not compare the string with the member:
// rename one alone and the code still builds, and files go by the string.
void Spline::RegisterType() {
    Engine::ComponentRegistry::Register<Spline>(TYPE_NAME)
        .Field("m_points", &Spline::m_points)
        .Field("m_modes", &Spline::m_modes)
        .Field("m_loop", &Spline::m_loop)
        .Field("m_distributedEvaluation", &Spline::m_distributedEvaluation)
        .Field("m_isInWorldSpace", &Spline::m_isInWorldSpace)
        .Field("m_showDirection", &Spline::m_showDirection)
        .Field("m_directionColour", &Spline::m_directionColour)
        .Field("m_stepsPerCurve", &Spline::m_stepsPerCurve)
        .Field("m_directionScale", &Spline::m_directionScale)
        .Field("m_renderWhenNotSelected", &Spline::m_renderWhenNotSelected);
}

// A field's codec is picked by the member's type, so the curve and render codec headers included
// above have to be visible where these Field calls are compiled.
void SplineDrawer::RegisterType() {
    Engine::ComponentRegistry::Register<SplineDrawer>(TYPE_NAME)
        .Field("m_updateInRealtime", &SplineDrawer::m_updateInRealtime)
        .Field("m_spline", &SplineDrawer::m_spline)
        .Field("m_lineRenderPrefab", &SplineDrawer::m_lineRenderPrefab)
        .Field("m_lineMat", &SplineDrawer::m_lineMat)
        .Field("m_lineCurve", &SplineDrawer::m_lineCurve)
        .Field("m_accuracy", &SplineDrawer::m_accuracy);
}

// The unqualified TYPE_NAME is looked up in SplinePlacer, because this is its member function. The
// template argument below has to name the same class, or one class would be registered under
// another's name.
void SplinePlacer::RegisterType() {
    Engine::ComponentRegistry::Register<SplinePlacer>(TYPE_NAME)
        .Field("m_spline", &SplinePlacer::m_spline)
        .Field("m_density", &SplinePlacer::m_density)
        .Field("m_objectToSpawn", &SplinePlacer::m_objectToSpawn)
        .Field("m_faceDirection", &SplinePlacer::m_faceDirection)
        .Field("m_rotationDirection", &SplinePlacer::m_rotationDirection);
}

// Keys are spelled as the members are, capitals included: m_MovementTransform has a capital M
// where its neighbours start in lower case.
void PatternMovement::RegisterType() {
    Engine::ComponentRegistry::Register<PatternMovement>(TYPE_NAME)
        .Field("m_type", &PatternMovement::m_type)
        .Field("m_initial", &PatternMovement::m_initial)
        .Field("m_end", &PatternMovement::m_end)
        .Field("m_pingpong", &PatternMovement::m_pingpong)
        .Field("m_reversed", &PatternMovement::m_reversed)
        .Field("m_duration", &PatternMovement::m_duration)
        .Field("m_loops", &PatternMovement::m_loops)
        .Field("m_curve", &PatternMovement::m_curve)
        .Field("m_initialTime", &PatternMovement::m_initialTime)
        .Field("m_timeOffset", &PatternMovement::m_timeOffset)
        .Field("m_playAtStart", &PatternMovement::m_playAtStart)
        .Field("m_spline", &PatternMovement::m_spline)
        .Field("m_rotationDirectionVector", &PatternMovement::m_rotationDirectionVector)
        .Field("m_orientateToSplineDirection", &PatternMovement::m_orientateToSplineDirection)
        .Field("m_directionColour", &PatternMovement::m_directionColour)
        .Field("m_MovementTransform", &PatternMovement::m_MovementTransform);
}

// m_timeOffset and m_pingpong are keys of PatternMovement too, but they are registered per type; a
// change here leaves the other type's fields as they were.
void Pattern::RegisterType() {
    Engine::ComponentRegistry::Register<Pattern>(TYPE_NAME)
        .Field("m_current", &Pattern::m_current)
        .Field("m_backWards", &Pattern::m_backWards)
        .Field("m_speedMultiplier", &Pattern::m_speedMultiplier)
        .Field("m_timeOffset", &Pattern::m_timeOffset)
        .Field("m_pingpong", &Pattern::m_pingpong)
        .Field("m_playOnStart", &Pattern::m_playOnStart);
}

// The three keys are ones that SplineDrawer also uses, registered here a second time for this
// class.
void PatternDrawer::RegisterType() {
    Engine::ComponentRegistry::Register<PatternDrawer>(TYPE_NAME)
        .Field("m_lineRenderPrefab", &PatternDrawer::m_lineRenderPrefab)
        .Field("m_lineMat", &PatternDrawer::m_lineMat)
        .Field("m_lineCurve", &PatternDrawer::m_lineCurve);
}

// Passes the registry the addresses of the six functions above. A new component needs both a
// RegisterType and a line here; with the first alone it compiles but is not handed over.
void RegisterGameplayTypes() {
    Engine::ComponentRegistry::AddStaticRegistration(&Spline::RegisterType);
    Engine::ComponentRegistry::AddStaticRegistration(&SplinePlacer::RegisterType);
    Engine::ComponentRegistry::AddStaticRegistration(&PatternMovement::RegisterType);
    Engine::ComponentRegistry::AddStaticRegistration(&Pattern::RegisterType);
    Engine::ComponentRegistry::AddStaticRegistration(&SplineDrawer::RegisterType);
    Engine::ComponentRegistry::AddStaticRegistration(&PatternDrawer::RegisterType);
}

}  // namespace ZBGameplay
