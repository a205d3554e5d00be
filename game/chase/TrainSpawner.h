#pragma once

#include "game/chase/CarSpawner.h"
#include "platform/engine/FieldCodec.h"
#include "platform/engine/TemplateRef.h"

#include <string>
#include <vector>

// One kind of train: a front carriage, middle carriages and a rear one,
// each with its length along the railway (editor data).
struct TrainGroup {
    static constexpr const char* TYPE_NAME = "TrainGroup";

    Engine::TemplateRef FrontCarriage;
    float FrontCarriageLength = 0.0f;
    std::vector<Engine::TemplateRef> MiddleCarriages;
    std::vector<float> MiddleCarriageLengths;
    Engine::TemplateRef RearCarriage;
    float RearCarriageLength = 0.0f;

    // Front + rear + every middle length.
    float TrainLength() const;
    // One length per middle carriage; what is wrong otherwise ("" when fine).
    std::string Problem() const;
};

template <>
struct Engine::FieldCodec<TrainGroup> : Engine::DataFieldCodec<TrainGroup> {};

// A railway: filled from d = 0 with whole trains of random groups, a random
// gap between trains; a train that would run past the end is left out, its
// length still counted. Carriages are TRAIN vehicles, listed once each, and
// keep their distance through the closest-car rule. Does not register with
// the car manager.
class TrainSpawner : public CarSpawner {
public:
    static constexpr const char* TYPE_NAME = "TrainSpawner";
    static void RegisterType();

    float ClosestCarAhead(const Car& thisCar, Car*& closestCar) override;
    void SpawnNorthBoundCars() override;
    void SpawnSouthBoundCars() override;

    // Places one train of a random group at d; returns its length (0 when
    // no usable group).
    float SpawnTrain(float d, bool northBound);

    void SetTrains(std::vector<TrainGroup> trains) { m_trains = std::move(trains); }
    const std::vector<TrainGroup>& Trains() const { return m_trains; }
    // Whether every group is usable; logs the first that is not.
    bool TrainsUsable() const;

private:
    void Fill(bool northBound);

    std::vector<TrainGroup> m_trains;
};
