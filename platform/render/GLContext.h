#pragma once

#include <cstdint>

struct SDL_Window;

namespace Engine {

// The OpenGL ES 3.0 context frames are drawn in. While a window is open it
// is the window's (SDL's GL context, WindowHost.h); otherwise a headless one,
// made on first use: EGL on Mesa's surfaceless platform, drawing into
// framebuffer objects, with no display at all (screenshots, tests,
// benchmarks). There is no software fallback: where no EGL device opens,
// that is said once in the log and nothing is drawn. Main thread.
class GLContext {
public:
    // Makes the drawing context current; false when there is none.
    static bool MakeCurrent();
    // Whether a context can be had (tries the headless one once).
    static bool Available();
    // Why the last attempt failed ("" when it did not).
    static const char* error();

    // The window host hands its context over while its window lives; null
    // hands drawing back to the headless context. Whatever was made on the
    // GPU in the window's context is released first, while it is current.
    static void SetWindowContext(SDL_Window* window, void* sdlContext);

    // Different for every context made current since the process began:
    // GPU objects belong to the context that was current when they were
    // made (a framebuffer checks it before drawing).
    static std::uint64_t current();

    // Releases the headless context and what was made in it (end of the
    // process; tests that count leaks).
    static void Shutdown();
};

}  // namespace Engine
