/*
 * Fills the player's track with AI traffic in both directions and answers distance questions about
 * it. Each spawn method walks a distance along the track, places a car, and moves on by a random
 * gap until the track's length is reached; the north-bound walk also packs one traffic jam into
 * the row. The gap checks run before the walks, because a gap that does not advance would keep
 * them going for ever. The player's car is not in the spawner's own lists, so the queries add it
 * separately.
 */
#include "game/chase/PlayerTrackCarSpawner.h"

#include "game/chase/CarAI.h"
#include "game/chase/CarManager.h"
#include "game/chase/CarPlayer.h"
#include "game/chase/CurrentChase.h"
#include "game/flow/GameManager.h"
#include "game/flow/GameplayConfig.h"
#include "gameplay/motion/SplineArcLength.h"
#include "platform/device/Log.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Random.h"

#include <algorithm>

void PlayerTrackCarSpawner::RegisterType() {
    auto builder = Engine::ComponentRegistry::Register<PlayerTrackCarSpawner>(TYPE_NAME);
    RegisterBaseFields(builder)
        .Field("m_aiTrafficJamSpeed", &PlayerTrackCarSpawner::m_aiTrafficJamSpeed)
        .Field("m_gapBeforeFirstCar", &PlayerTrackCarSpawner::m_gapBeforeFirstCar)
        .Field("m_trafficJamStartPos", &PlayerTrackCarSpawner::m_trafficJamStartPos)
        .Field("m_numCarsInTrafficJam", &PlayerTrackCarSpawner::m_numCarsInTrafficJam)
        .Field("m_minDistanceBetweenCarsInTrafficJam",
               &PlayerTrackCarSpawner::m_minDistanceBetweenCarsInTrafficJam)
        .Field("m_maxDistanceBetweenCarsInTrafficJam",
               &PlayerTrackCarSpawner::m_maxDistanceBetweenCarsInTrafficJam)
        .Field("m_minPullOverTime", &PlayerTrackCarSpawner::m_minPullOverTime)
        .Field("m_maxPullOverTime", &PlayerTrackCarSpawner::m_maxPullOverTime);
}

void PlayerTrackCarSpawner::OnCreate() {
    CarManager::Instance()->SetPlayerTrackCarSpawner(this);
}

// Only stores the values; they count from the next north-bound spawn. With any cars in the jam,
// both gaps must be above 0, or that spawn places nothing.
void PlayerTrackCarSpawner::SetTrafficJam(int32_t cars, float startPos, float minGap, float maxGap,
                                          float speed) {
    m_numCarsInTrafficJam = cars;
    m_trafficJamStartPos = startPos;
    m_minDistanceBetweenCarsInTrafficJam = minGap;
    m_maxDistanceBetweenCarsInTrafficJam = maxGap;
    m_aiTrafficJamSpeed = speed;
}

// Applies to cars spawned afterwards; those already placed keep the time they drew.
void PlayerTrackCarSpawner::SetPullOverTimeRange(float minTime, float maxTime) {
    m_minPullOverTime = minTime;
    m_maxPullOverTime = maxTime;
}

// Tests the smaller of the two bounds, so a range given the wrong way round still passes as long
// as both ends are above 0.
bool PlayerTrackCarSpawner::TrafficJamGapFills() const {
    // Only a jam that is placed needs a jam gap that moves on; NaN fails too.
    if (m_numCarsInTrafficJam <= 0 ||
        std::min(m_minDistanceBetweenCarsInTrafficJam, m_maxDistanceBetweenCarsInTrafficJam) > 0.0f)
        return true;
    Platform::Log::Warning("chase",
                           "{} '{}': traffic-jam gap range [{}, {}] allows no gap; no traffic",
                           TYPE_NAME, gameObject().name(), m_minDistanceBetweenCarsInTrafficJam,
                           m_maxDistanceBetweenCarsInTrafficJam);
    return false;
}

// Starts from the nearest listed car and lets the player's car replace it when that is nearer in
// the same lane. closestCar is overwritten only in that case.
float PlayerTrackCarSpawner::ClosestCarAhead(const Car& thisCar, Car*& closestCar) {
    float best = ClosestListedCarAhead(thisCar, closestCar, true);
    const CarPlayer* player = CarManager::Exist() ? CarManager::Instance()->playersCar() : nullptr;
    if (!player || &thisCar == player || thisCar.Lane() != player->Lane()) return best;
    // Lane 1 runs towards rising positions and the other way is counted falling, so ahead comes
    // out positive in both: from 100, a player at 130 in lane 1 or at 70 in the other lane is 30
    // ahead.
    const float sign = thisCar.Lane() == 1 ? 1.0f : -1.0f;
    const float a = sign * (player->Position() - thisCar.Position());
    if (a > 0.0f && a < best) {
        best = a;
        closestCar = const_cast<CarPlayer*>(player);
    }
    return best;
}

// Refuses while a north-bound car or the player is within the stopping distance after the track's
// start. Both bounds are exclusive: with a distance of 10, a car at 4 blocks, but one at exactly 0
// or 10 does not.
bool PlayerTrackCarSpawner::CanResetTrackPosition() const {
    const float stopping =
        GameManager::Exist() ? GameManager::Instance()->StoppingDistanceBetweenCars() : 10.0f;
    const auto nearStart = [stopping](const Car& car) {
        return car.Position() > 0.0f && car.Position() < stopping;
    };
    for (const auto& ref : m_northBoundCars)
        if (const CarAI* car = ref.Get(); car && nearStart(*car)) return false;
    const CarPlayer* player = CarManager::Exist() ? CarManager::Instance()->playersCar() : nullptr;
    return !(player && nearStart(*player));
}

// Prefers the level's track and falls back to the spawner's own spline. With neither, the length
// is 0, which leaves no room for cars.
float PlayerTrackCarSpawner::FillLength() const {
    if (const ChaseLevel* level = CurrentChaseLevel())
        if (const ZBGameplay::Spline* track = level->TrackSpline())
            return ZBGameplay::SplineArcLength::Of(*track).Length();
    const ZBGameplay::Spline* own = spline();
    return own ? ZBGameplay::SplineArcLength::Of(*own).Length() : 0.0f;
}

// The distance range comes from the gameplay configuration and the time range from this spawner;
// each car draws its own pair.
void PlayerTrackCarSpawner::GivePullOver(CarAI& car) const {
    const GameplayConfig& config = GameplayConfig::Current();
    car.SetPullOverDistance(
        Engine::Random::Range(config.minPullOverDistance, config.maxPullOverDistance));
    car.SetPullOverTime(Engine::Random::Range(m_minPullOverTime, m_maxPullOverTime));
}

void PlayerTrackCarSpawner::SpawnSouthBoundCars() {
    if (m_aiCarPrefabs.empty() || !GapRangeFills(TYPE_NAME)) return;
    const float length = FillLength();
    // The first car already stands one random gap from the start. The gap is added even when a
    // spawn fails, so a failure leaves a hole and the walk still ends.
    for (float d = RandomGapSize(); d < length; d += RandomGapSize()) {
        CarAI* car = SpawnSouthBoundAICar(d);
        if (!car) continue;
        GivePullOver(*car);
        car->SetIsOnPlayerTrack();
    }
}

// Differs from the south-bound fill in starting at a fixed gap, setting each car's speed, and
// marking the cars as locked and not resettable.
void PlayerTrackCarSpawner::SpawnNorthBoundCars() {
    if (m_aiCarPrefabs.empty() || !GapRangeFills(TYPE_NAME) || !TrafficJamGapFills()) return;
    const float length = FillLength();
    int32_t jamCount = 0;
    bool inJam = false;
    // d advances at the end of the body, because the kind of gap depends on whether the jam goes
    // on after this car.
    for (float d = m_gapBeforeFirstCar; d < length;) {
        bool jamCar = inJam;
        // Opens the jam at the first car past its start. Once the jam is full, jamCount stays at
        // the configured number, so this test fails from then on and no second jam forms; a number
        // of 0 never opens one.
        if (!inJam && d > m_trafficJamStartPos) {
            jamCar = jamCount < m_numCarsInTrafficJam;
            if (jamCar) jamCount = 0;
        }
        CarAI* car = SpawnNorthBoundAICar(d);
        if (jamCar) {
            if (car) car->SetSpeed(m_aiTrafficJamSpeed);
            // Counts the place even if the spawn failed, so the jam keeps its planned extent. With
            // three cars, the count goes 1, 2, 3 and inJam turns false on the third.
            ++jamCount;
            inJam = jamCount < m_numCarsInTrafficJam;
        } else {
            if (car) car->SetSpeed(m_aiCarSpeed);
            inJam = false;
        }
        if (car) {
            GivePullOver(*car);
            car->SetIsOnPlayerTrack();
            car->SetCannotResetPosition();
            car->SetLockedUntilPlayerWithinRange();
        }
        // Uses the state after this car: the last jam car is already followed by an ordinary gap,
        // and so is the last car before the jam.
        d += inJam ? Engine::Random::Range(m_minDistanceBetweenCarsInTrafficJam,
                                           m_maxDistanceBetweenCarsInTrafficJam)
                   : RandomGapSize();
    }
}
