#pragma once

#include <string>
#include <vector>

// Checks the packaged levels and their two scenes before anyone plays them
// (`police validate`): what would otherwise show up in play as a hang at a
// decision, a stage without its timeline or a chase that never ends. Levels
// are read with the data-asset loader and scenes are built with the engine's
// own loaders into a throw-away scene (creation callbacks run, no frame
// does), so a file the game cannot read is refused here the same way.
//
// The component types the files name must be registered before Run (the
// app's RegisterComponents). Main thread; reads the current resource root.
class ContentValidator {
public:
    // One fault: the file relative to the resources folder ("Scenes/Level1Police"),
    // the object path in it (the scene's object names joined by '/', or a
    // field path in a data asset; may be empty) and what is wrong.
    struct Problem {
        std::string file;
        std::string object;
        std::string what;

        // "file: object path: what is wrong".
        std::string ToString() const;
        bool operator==(const Problem&) const = default;
    };

    struct Report {
        std::vector<Problem> problems;
        int levels = 0;  // level assets read
        int scenes = 0;  // distinct scenes the levels name
    };

    // The speed curve is sampled this finely up to its last checked point.
    static constexpr float SPEED_CURVE_END = 0.999f;
    static constexpr int SPEED_CURVE_SAMPLES = 999;

    static Report Run();
};
