#pragma once

#include "platform/engine/Component.h"

namespace Engine {

// Base of the flat (2D) physics shapes. Their contacts reach the components
// of an object through Contacts' 2D calls, apart from the 3D ones: a 2D
// shape never touches a 3D one.
class Collider2D : public Component {
public:
    bool isTrigger() const { return m_isTrigger; }
    void SetTrigger(bool trigger) { m_isTrigger = trigger; }

private:
    bool m_isTrigger = false;
};

}  // namespace Engine
