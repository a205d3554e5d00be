#include "app/ChaseLookAhead.h"

#include "game/chase/CarAI.h"
#include "game/chase/CarPlayer.h"
#include "gameplay/motion/SplineArcLength.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Time.h"
#include "platform/physics/BoxCollider.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace App {

namespace {

using Engine::Vector3;

constexpr float FRAME = 1.0f / 60.0f;
constexpr int FRAMES_PER_SAMPLE = 3;
// A car at rest in a crossing is met by what comes along in the next seconds.
constexpr float PARKED_HORIZON = 10.0f;
constexpr float PARKED_SAMPLE = 0.1f;
constexpr float AT_REST = 0.3f;
// Widening of the boxes for a safe pass: along the police car, more ahead
// than behind (timing: the bot's reaction, speeds that change), and across
// it; and along the other car.
constexpr float MARGIN_AHEAD = 6.0f;
constexpr float MARGIN_BEHIND = 1.5f;
constexpr float MARGIN_ACROSS = 2.0f;
constexpr float MARGIN_OTHER = 3.0f;
constexpr float WIDER_ALONG = 3.0f;
constexpr float WIDER_ACROSS = 1.0f;
// A sure hit: boxes overlapping this far inside their edges.
constexpr float HIT_INSET = 0.6f;

// A box on the ground: its centre, unit forward, half width and half length.
struct Box {
    Vector3 centre;
    Vector3 forward;
    float halfWidth = 1.0f;
    float halfLength = 1.0f;
};

struct Other {
    Box box;
    Vector3 velocity;
    // Seconds until it drives off its road's end (it wraps to the far end or
    // leaves the scene there).
    float leavesAt = ChaseLookAhead::NONE;
};

Vector3 Flat(Vector3 v) {
    v.y = 0.0f;
    return v;
}

Vector3 FlatUnit(const Vector3& v) {
    const Vector3 flat = Flat(v);
    const float length = flat.magnitude();
    return length > 1e-5f ? flat / length : Vector3(0, 0, 1);
}

Vector3 Across(const Vector3& forward) {
    return {forward.z, 0.0f, -forward.x};
}

float Reach(const Box& box, const Vector3& axis) {
    return box.halfLength * std::abs(Vector3::Dot(box.forward, axis)) +
           box.halfWidth * std::abs(Vector3::Dot(Across(box.forward), axis));
}

// Separating axes of two rectangles on the ground.
bool Overlap(const Box& a, const Box& b) {
    const Vector3 gap = Flat(b.centre - a.centre);
    for (const Vector3& axis : {a.forward, Across(a.forward), b.forward, Across(b.forward)})
        if (std::abs(Vector3::Dot(gap, axis)) > Reach(a, axis) + Reach(b, axis)) return false;
    return true;
}

Box Grown(Box box, float along, float across) {
    box.halfLength = std::max(box.halfLength + along, 0.1f);
    box.halfWidth = std::max(box.halfWidth + across, 0.1f);
    return box;
}

// Grown more ahead than behind: what comes up from behind on another road
// ends its road there (the start screen's approach road) or passes by.
Box GrownAhead(Box box, float ahead, float behind, float across) {
    box.centre = box.centre + box.forward * ((ahead - behind) * 0.5f);
    return Grown(box, (ahead + behind) * 0.5f, across);
}

// The collider's footprint; a car without a box collider counts as a small car.
void Footprint(const Car& car, Box& box) {
    box.halfWidth = 1.0f;
    box.halfLength = 2.5f;
    if (const auto* collider = dynamic_cast<const Engine::BoxCollider*>(car.collider())) {
        const Vector3 scale = car.transform().lossyScale();
        box.halfWidth = std::abs(collider->size().x * scale.x) * 0.5f;
        box.halfLength = std::abs(collider->size().z * scale.z) * 0.5f;
    }
}

std::vector<Other> OtherRoads(const Vector3& from, float reach) {
    std::vector<Other> others;
    for (const CarAI* car : Engine::GameObject::FindObjectsOfType<CarAI>()) {
        if (car->IsOnPlayerSpline() || car->IsCrashed() || !car->gameObject().activeInHierarchy())
            continue;
        const Engine::Collider* collider = car->collider();
        if (!collider || !collider->enabled()) continue;
        Other other;
        other.box.centre = Flat(car->transform().position());
        const float speed = car->CanMove() ? car->Speed() * car->SpeedMultiplier() : 0.0f;
        if (Vector3::Distance(other.box.centre, Flat(from)) >
            reach + std::abs(speed) * ChaseLookAhead::HORIZON)
            continue;
        other.box.forward = FlatUnit(car->transform().forward());
        Footprint(*car, other.box);
        if (const ZBGameplay::Spline* spline = car->TrackSpline()) {
            const auto& arc = ZBGameplay::SplineArcLength::Of(*spline);
            const Vector3 tangent = arc.Tangent(arc.DistanceToTF(car->DistanceAlongTrack()));
            other.velocity = Flat(tangent) * speed;
            const float ahead =
                speed > 0.0f ? arc.Length() - car->DistanceAlongTrack() : car->DistanceAlongTrack();
            if (std::abs(speed) > 1e-3f) other.leavesAt = ahead / std::abs(speed);
        }
        others.push_back(other);
    }
    return others;
}

ChaseLookAhead::Course Follow(const CarPlayer& car, const std::vector<Other>& others, bool hold) {
    ChaseLookAhead::Course course;
    const ZBGameplay::Spline* track = car.TrackSpline();
    if (!track) return course;
    const auto& arc = ZBGameplay::SplineArcLength::Of(*track);
    Box mine;
    Footprint(car, mine);
    CarPlayer::SpeedInputs in = car.TunedSpeedInputs();
    in.dt = FRAME;
    in.gradient = car.TrackGradient();
    const float fixed = std::max(Engine::Time::fixedDeltaTime(), 1e-4f);
    const float coast = std::pow(car.Deceleration(), FRAME / fixed);
    float along = car.DistanceAlongTrack();
    float speed = car.Speed();
    const int frames = static_cast<int>(ChaseLookAhead::HORIZON / FRAME);
    for (int frame = 1; frame <= frames; ++frame) {
        in.speed = speed;
        in.thrusting = hold;
        in.behindStart = along < car.StartTrackPosition();
        speed = CarPlayer::SpeedStep(in);
        along = std::min(along + speed * car.SpeedMultiplier() * FRAME, arc.Length());
        if (!hold) speed *= coast;
        const bool resting = !hold && std::abs(speed) < AT_REST;
        if (frame % FRAMES_PER_SAMPLE != 0 && !resting) continue;
        const float t = static_cast<float>(frame) * FRAME;
        const auto at = arc.FrameAt(arc.DistanceToTF(along));
        mine.forward = FlatUnit(at.tangent);
        mine.centre = Flat(at.point) + Across(mine.forward) * car.LanePosition();
        const Box wide = GrownAhead(mine, MARGIN_AHEAD, MARGIN_BEHIND, MARGIN_ACROSS);
        const Box wider = GrownAhead(wide, WIDER_ALONG, 0.0f, WIDER_ACROSS);
        const Box tight = Grown(mine, -HIT_INSET, -HIT_INSET);
        // At rest the car stands there: what drives over the spot later meets it.
        const float until = resting ? PARKED_HORIZON : t;
        const float step = resting ? PARKED_SAMPLE : until;
        for (float when = t; when <= until + 1e-4f; when += step) {
            for (const Other& other : others) {
                if (when > other.leavesAt) continue;
                Box theirs = other.box;
                theirs.centre = other.box.centre + other.velocity * when;
                // Nearness counts ahead of the car's back only.
                const Vector3 rel = Flat(theirs.centre - mine.centre);
                if (Vector3::Dot(rel, mine.forward) > -mine.halfLength)
                    course.nearest = std::min(course.nearest, rel.magnitude());
                const Box widened = Grown(theirs, MARGIN_OTHER, 0.0f);
                if (course.wideConflictAt == ChaseLookAhead::NONE && Overlap(wider, widened))
                    course.wideConflictAt = when;
                if (course.conflictAt == ChaseLookAhead::NONE && Overlap(wide, widened))
                    course.conflictAt = when;
                if (course.hitAt == ChaseLookAhead::NONE &&
                    Overlap(tight, Grown(theirs, -HIT_INSET, -HIT_INSET)))
                    course.hitAt = when;
            }
        }
        if (resting) break;
    }
    return course;
}

}  // namespace

ChaseLookAhead::View ChaseLookAhead::Look(const CarPlayer& car) {
    // As far as the car could go in the look, and a little more.
    constexpr float REACH = 60.0f * HORIZON + 40.0f;
    const std::vector<Other> others = OtherRoads(car.transform().position(), REACH);
    return {Follow(car, others, true), Follow(car, others, false)};
}

}  // namespace App
