/*
 * Turns its object while function keys are held, reading them every frame. The keys are tested one
 * by one rather than as alternatives, so opposite keys cancel out and different axes combine.
 */
#include "game/screens/SunControl.h"

#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Time.h"
#include "platform/engine/Transform.h"
#include "platform/input/Input.h"

void SunControl::RegisterType() {
    Engine::ComponentRegistry::Register<SunControl>(TYPE_NAME);
}

void SunControl::OnUpdate() {
    using Engine::Input;
    using Engine::KeyCode;
    using Engine::Vector3;
    Engine::Transform& t = transform();
    // Scaled by frame time to keep the pace independent of frame rate: a frame of 0.02 s turns 0.1
    // degrees.
    const float step = TURN_SPEED * Engine::Time::deltaTime();
    if (Input::GetKeyDown(KeyCode::F1)) t.SetEulerAngles(Vector3::zero());
    if (Input::GetKey(KeyCode::F2)) t.Rotate(Vector3(step, 0.0f, 0.0f));
    if (Input::GetKey(KeyCode::F3)) t.Rotate(Vector3(-step, 0.0f, 0.0f));
    if (Input::GetKey(KeyCode::F4)) t.Rotate(Vector3(0.0f, step, 0.0f));
    if (Input::GetKey(KeyCode::F5)) t.Rotate(Vector3(0.0f, -step, 0.0f));
    if (Input::GetKey(KeyCode::F6)) t.Rotate(Vector3(0.0f, 0.0f, step));
    if (Input::GetKey(KeyCode::F7)) t.Rotate(Vector3(0.0f, 0.0f, -step));
}
