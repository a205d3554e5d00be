#pragma once

#include <limits>

class CarPlayer;

namespace App {

// What a player reads off the road before holding GO or letting go: where the
// police car would be over the next seconds with GO held and with it let go
// (its own speed model stepped ahead), against where each car of another road
// (cross streets, the railway) is going at the speed it moves now. Traffic of
// the car's own road is left out: it pulls over for the sirens and never
// crashes the car. Main thread only; reads the scene, changes nothing.
class ChaseLookAhead {
public:
    static constexpr float HORIZON = 4.5f;  // seconds looked ahead
    static constexpr float NONE = std::numeric_limits<float>::infinity();

    struct Course {
        // Seconds until the car's box, widened by a safety margin, first meets
        // another car's; NONE when it never does within the look. A course
        // that comes to rest counts as meeting whatever later drives over the
        // place where it stands.
        float conflictAt = NONE;
        // The same with a wider margin: a pass that is clear by more than
        // the margin (to hold again after letting go, not at the first gap).
        float wideConflictAt = NONE;
        // Seconds until the boxes overlap well inside their edges: a sure hit.
        float hitAt = NONE;
        // The smallest distance between the car and another road's car ahead
        // of the car's back (m).
        float nearest = NONE;
    };
    struct View {
        Course hold;     // GO held all the way
        Course release;  // GO let go now and left up
    };

    static View Look(const CarPlayer& car);
};

}  // namespace App
