/*
 * Finds lane positions beside a spline's centre line.
 */
#include "game/chase/CurvyExtensions.h"

#include "gameplay/motion/SplineArcLength.h"

Engine::Vector3 CurvyExtensions::PositionFromTF(const ZBGameplay::Spline& spline, float laneOffset,
                                                float tf) {
    const auto& view = ZBGameplay::SplineArcLength::Of(spline);
    // With the tangent along +z and up along +y, side is -x, so subtracting it moves a positive
    // offset to +x.
    const Engine::Vector3 side = Engine::Vector3::Cross(view.Tangent(tf), view.Up(tf)).normalized();
    return view.Point(tf) - side * laneOffset;
}
