#pragma once

namespace Engine {

class Collider;
class Collider2D;
class GameObject;
struct Collision;

// How physics tells the components of an object about its contacts. Each
// call reaches every enabled component of `receiver` (active objects only),
// in the order they were added; a throwing callback is logged.
class Contacts {
public:
    static void TriggerEnter(GameObject& receiver, Collider& other);
    static void TriggerStay(GameObject& receiver, Collider& other);
    static void TriggerExit(GameObject& receiver, Collider& other);
    static void CollisionEnter(GameObject& receiver, const Collision& collision);
    static void CollisionStay(GameObject& receiver, const Collision& collision);
    static void CollisionExit(GameObject& receiver, const Collision& collision);
    static void TriggerEnter2D(GameObject& receiver, Collider2D& other);
    static void TriggerStay2D(GameObject& receiver, Collider2D& other);
    static void TriggerExit2D(GameObject& receiver, Collider2D& other);
};

}  // namespace Engine
