// The two ways the layer gets an OpenGL 4.5 core context: EGL without a surface (Mesa's surfaceless
// platform; tests and tools, no display needed) and SDL on the program's window.
#include "platform/gfx/GfxInternal.h"

#include <SDL.h>
#include <epoxy/egl.h>

#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <link.h>

namespace Platform::Gfx::Detail {

namespace {

// One EGL display for the process, initialised by the first offscreen context and kept: tearing it
// down unloads the driver, and bringing it up again costs more than every test's drawing. It goes
// at exit, before the handlers registered earlier (the leak checker's among them) run: the driver's
// worker threads are joined and its memory given back, so nothing of it is running or held while
// the process ends.
struct EglDisplay {
    EGLDisplay display = EGL_NO_DISPLAY;
};
EglDisplay gEgl;

// The driver modules stay loaded when the display goes: what the driver keeps for the process is
// still its own then, not memory of a module that left (which a leak check would report).
int PinDriverModule(dl_phdr_info* info, size_t, void*)
{
    if (info->dlpi_name && std::strstr(info->dlpi_name, "/dri/"))
        dlopen(info->dlpi_name, RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE);
    return 0;
}

void TerminateEglDisplay()
{
    if (gEgl.display == EGL_NO_DISPLAY) return;
    eglMakeCurrent(gEgl.display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    eglTerminate(gEgl.display);
    eglReleaseThread();
    gEgl.display = EGL_NO_DISPLAY;
}

class OffscreenBackend final : public ContextBackend {
public:
    ~OffscreenBackend() override
    {
        if (mContext != EGL_NO_CONTEXT) {
            if (eglGetCurrentContext() == mContext)
                eglMakeCurrent(gEgl.display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
            eglDestroyContext(gEgl.display, mContext);
        }
    }

    bool Create(std::string* error)
    {
        if (gEgl.display == EGL_NO_DISPLAY) {
            if (!epoxy_has_egl_extension(EGL_NO_DISPLAY, "EGL_MESA_platform_surfaceless")) {
                *error = "EGL has no surfaceless platform";
                return false;
            }
            EGLDisplay display = eglGetPlatformDisplayEXT(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
            EGLint major = 0, minor = 0;
            if (display == EGL_NO_DISPLAY || !eglInitialize(display, &major, &minor)) {
                *error = "EGL surfaceless display cannot be initialised";
                return false;
            }
            gEgl.display = display;
            dl_iterate_phdr(PinDriverModule, nullptr);
            std::atexit(TerminateEglDisplay);
        }
        if (!eglBindAPI(EGL_OPENGL_API)) {
            *error = "EGL cannot bind the OpenGL API";
            return false;
        }
        EGLConfig config = EGL_NO_CONFIG_KHR;
        if (!epoxy_has_egl_extension(gEgl.display, "EGL_KHR_no_config_context")) {
            const EGLint wanted[] = {EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT, EGL_NONE};
            EGLint found = 0;
            if (!eglChooseConfig(gEgl.display, wanted, &config, 1, &found) || found < 1) {
                *error = "EGL offers no OpenGL configuration";
                return false;
            }
        }
        const EGLint attributes[] = {EGL_CONTEXT_MAJOR_VERSION, 4, EGL_CONTEXT_MINOR_VERSION, 5,
                                     EGL_CONTEXT_OPENGL_PROFILE_MASK, EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT,
                                     EGL_NONE};
        mContext = eglCreateContext(gEgl.display, config, EGL_NO_CONTEXT, attributes);
        if (mContext == EGL_NO_CONTEXT) {
            *error = "EGL cannot make an OpenGL 4.5 core context";
            return false;
        }
        return true;
    }

    bool MakeCurrent() override
    {
        return eglMakeCurrent(gEgl.display, EGL_NO_SURFACE, EGL_NO_SURFACE, mContext) == EGL_TRUE;
    }
    bool IsWindow() const override { return false; }

private:
    EGLContext mContext = EGL_NO_CONTEXT;
};

class WindowBackend final : public ContextBackend {
public:
    explicit WindowBackend(SDL_Window* window) : mWindow(window) {}
    ~WindowBackend() override
    {
        if (mContext) {
            if (SDL_GL_GetCurrentContext() == mContext) SDL_GL_MakeCurrent(mWindow, nullptr);
            SDL_GL_DeleteContext(mContext);
        }
    }

    bool Create(std::string* error)
    {
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 4);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 5);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
        mContext = SDL_GL_CreateContext(mWindow);
        if (!mContext) {
            *error = SDL_GetError();
            return false;
        }
        return true;
    }

    bool MakeCurrent() override { return SDL_GL_MakeCurrent(mWindow, mContext) == 0; }
    bool IsWindow() const override { return true; }
    void DrawableSize(uint32_t* width, uint32_t* height) const override
    {
        int w = 0, h = 0;
        SDL_GL_GetDrawableSize(mWindow, &w, &h);
        *width = w > 0 ? uint32_t(w) : 0;
        *height = h > 0 ? uint32_t(h) : 0;
    }
    void SetSwapInterval(int interval) override
    {
        if (interval != mInterval && SDL_GL_SetSwapInterval(interval) == 0) mInterval = interval;
    }
    void Swap() override { SDL_GL_SwapWindow(mWindow); }
    bool SetFullscreen(bool fullscreen) override
    {
        return SDL_SetWindowFullscreen(mWindow, fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) == 0;
    }

private:
    SDL_Window* mWindow;
    SDL_GLContext mContext = nullptr;
    int mInterval = -2;
};

} // namespace

std::unique_ptr<ContextBackend> CreateOffscreenBackend(std::string* error)
{
    auto backend = std::make_unique<OffscreenBackend>();
    if (!backend->Create(error)) return nullptr;
    return backend;
}

std::unique_ptr<ContextBackend> CreateWindowBackend(void* sdlWindow, std::string* error)
{
    if (!sdlWindow) {
        *error = "no window";
        return nullptr;
    }
    auto* window = static_cast<SDL_Window*>(sdlWindow);
    if (!(SDL_GetWindowFlags(window) & SDL_WINDOW_OPENGL)) {
        *error = "the window was not made for OpenGL";
        return nullptr;
    }
    auto backend = std::make_unique<WindowBackend>(window);
    if (!backend->Create(error)) return nullptr;
    return backend;
}

} // namespace Platform::Gfx::Detail

namespace Platform::Gfx {

bool QueryRefreshRate(void* sdlWindow, Rational* rate)
{
    if (!rate || SDL_WasInit(SDL_INIT_VIDEO) == 0) return false;
    int display = 0;
    if (sdlWindow) {
        display = SDL_GetWindowDisplayIndex(static_cast<SDL_Window*>(sdlWindow));
        if (display < 0) return false;
    }
    SDL_DisplayMode mode;
    if (SDL_GetCurrentDisplayMode(display, &mode) != 0 || mode.refresh_rate <= 0) return false;
    rate->numerator = uint32_t(mode.refresh_rate);
    rate->denominator = 1;
    return true;
}

} // namespace Platform::Gfx
