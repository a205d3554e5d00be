#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char** argv) {
    // No display or sound card on test machines.
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
