/*
 * Decides which OpenGL ES context is drawn in: the window's while one is set, otherwise a headless
 * EGL context made on demand. Both are kept in one State, where each new context gets a number
 * that is not used again. GLContext::current() hands out that number, and Gpu keeps its objects
 * under it, so those objects must be released while their own context is current, before it is
 * destroyed or replaced.
 */
#include "platform/render/GLContext.h"

#include "platform/device/Log.h"
#include "platform/render/Gpu.h"

#include <SDL.h>
#include <epoxy/egl.h>

#include <cstdlib>
#include <string>

namespace Engine {

namespace {

struct Headless {
    EGLDisplay display = EGL_NO_DISPLAY;
    EGLContext context = EGL_NO_CONTEXT;
    std::uint64_t id = 0;
    bool tried = false;
};

// Context numbers start at 1; 0 in `current` or `windowId` means none.
struct State {
    Headless headless;
    SDL_Window* window = nullptr;
    void* windowContext = nullptr;
    std::uint64_t windowId = 0;
    std::uint64_t current = 0;
    std::uint64_t nextId = 1;
    std::string error;
    bool said = false;  // the failure is logged once
};

State& state() {
    static State* s = new State;  // lives to the end: GPU objects may be released late
    return *s;
}

// Keeps the newest reason for error() but logs the first one alone, so a failure repeated every
// frame does not flood the log. Returns false for callers to pass on.
bool Fail(std::string why) {
    State& s = state();
    s.error = std::move(why);
    if (!s.said) {
        s.said = true;
        Platform::Log::Error("render", "no OpenGL ES 3 device: {}; nothing is drawn", s.error);
    }
    return false;
}

// Destroys the headless context (the driver's threads for it end), keeping
// its display and the driver loaded.
void EndContext() {
    // Deleting GPU objects needs their context current, hence the first call; the context is then
    // let go before it is destroyed. `tried` stays set, so no new context is made until Shutdown
    // resets it.
    Headless& h = state().headless;
    if (h.context == EGL_NO_CONTEXT) return;
    if (eglMakeCurrent(h.display, EGL_NO_SURFACE, EGL_NO_SURFACE, h.context))
        detail::Gpu::Release(h.id);
    eglMakeCurrent(h.display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    eglDestroyContext(h.display, h.context);
    eglReleaseThread();
    h.context = EGL_NO_CONTEXT;
    if (state().current == h.id) state().current = 0;
}

bool MakeHeadless() {
    Headless& h = state().headless;
    // The first outcome, good or bad, answers every later call.
    if (h.tried) return h.context != EGL_NO_CONTEXT;
    h.tried = true;
    if (!epoxy_has_egl_extension(EGL_NO_DISPLAY, "EGL_MESA_platform_surfaceless"))
        return Fail("EGL has no surfaceless platform");
    h.display = eglGetPlatformDisplayEXT(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY,
                                         nullptr);
    EGLint major = 0, minor = 0;
    if (h.display == EGL_NO_DISPLAY || !eglInitialize(h.display, &major, &minor))
        return Fail("the surfaceless EGL display does not start");
    if (!eglBindAPI(EGL_OPENGL_ES_API)) return Fail("EGL cannot take OpenGL ES");
    const EGLint configAttributes[] = {EGL_RENDERABLE_TYPE, EGL_OPENGL_ES3_BIT, EGL_NONE};
    EGLConfig config = nullptr;
    EGLint configs = 0;
    if (!eglChooseConfig(h.display, configAttributes, &config, 1, &configs) || configs < 1)
        config = nullptr;  // surfaceless contexts may go without one
    const EGLint contextAttributes[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_CONTEXT_MINOR_VERSION, 0,
                                        EGL_NONE};
    h.context = eglCreateContext(h.display, config, EGL_NO_CONTEXT, contextAttributes);
    if (h.context == EGL_NO_CONTEXT) {
        eglTerminate(h.display);
        h.display = EGL_NO_DISPLAY;
        return Fail("no OpenGL ES 3.0 context");
    }
    h.id = state().nextId++;
    // The driver's worker threads are ended before the process's last
    // checks run (a leak checker stopping them mid-frame crashes).
    // The display stays: terminating it unloads the driver, whose start-up
    // memory would then read as leaked.
    static const bool registered = std::atexit([] { EndContext(); }) == 0;
    (void)registered;
    return true;
}

}  // namespace

bool GLContext::MakeCurrent() {
    State& s = state();
    // A window takes precedence, and the headless context is not even tried while one is set.
    if (s.window) {
        if (SDL_GL_MakeCurrent(s.window, s.windowContext) != 0)
            return Fail(std::string("the window's context: ") + SDL_GetError());
        s.current = s.windowId;
        return true;
    }
    if (!MakeHeadless()) return false;
    if (!eglMakeCurrent(s.headless.display, EGL_NO_SURFACE, EGL_NO_SURFACE, s.headless.context))
        return Fail("the headless context cannot be made current");
    s.current = s.headless.id;
    return true;
}

// Makes nothing current, so MakeCurrent is still needed before drawing.
bool GLContext::Available() {
    return state().window || MakeHeadless();
}

const char* GLContext::error() {
    return state().error.c_str();
}

// `current` drops to 0, so Gpu::ForCurrentContext gives nothing until the next MakeCurrent. The
// new window's fresh number keeps it from finding objects made for the old one.
void GLContext::SetWindowContext(SDL_Window* window, void* sdlContext) {
    State& s = state();
    if (s.window && s.windowContext) {
        if (SDL_GL_MakeCurrent(s.window, s.windowContext) == 0) detail::Gpu::Release(s.windowId);
    }
    s.window = window;
    s.windowContext = sdlContext;
    s.windowId = window ? s.nextId++ : 0;
    s.current = 0;
}

std::uint64_t GLContext::current() {
    return state().current;
}

// Resetting Headless clears `tried` as well, so a later MakeCurrent can start again, under a new
// number.
void GLContext::Shutdown() {
    State& s = state();
    Headless& h = s.headless;
    EndContext();
    if (h.display != EGL_NO_DISPLAY) eglTerminate(h.display);
    h = Headless{};
    if (s.current != s.windowId) s.current = 0;
}

}  // namespace Engine
