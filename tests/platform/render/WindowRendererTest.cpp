// The renderer a window gets: OpenGL ES 2 where the system has it, and what the environment names when it
// names one. On SDL's offscreen video driver, which draws through EGL without a display.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/render/WindowRenderer.h"

namespace {
class WindowRendererTest : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        unsetenv("SDL_RENDER_DRIVER");
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
        _window = SDL_CreateWindow("test", 0, 0, 64, 64, SDL_WINDOW_HIDDEN);
        ASSERT_NE(_window, nullptr) << SDL_GetError();
    }
    void TearDown() override {
        if (_renderer) SDL_DestroyRenderer(_renderer);
        if (_window) SDL_DestroyWindow(_window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        unsetenv("SDL_RENDER_DRIVER");
        unsetenv("SDL_VIDEODRIVER");
    }
    std::string Made(SDL_Renderer* r) {
        _renderer = r;
        SDL_RendererInfo info{};
        if (!r || SDL_GetRendererInfo(r, &info) != 0) return std::string("none: ") + SDL_GetError();
        return info.name;
    }
    SDL_Window* _window = nullptr;
    SDL_Renderer* _renderer = nullptr;
};

TEST_F(WindowRendererTest, AWindowDrawsThroughOpenGlEs2WhereTheSystemHasIt) {
    // Whether this machine can make one at all, asked for by its index: SDL's own order puts desktop
    // OpenGL first.
    SDL_Renderer* probe = nullptr;
    for (int i = 0; i < SDL_GetNumRenderDrivers() && !probe; ++i) {
        SDL_RendererInfo info{};
        if (SDL_GetRenderDriverInfo(i, &info) == 0 && std::string(info.name) == WindowRenderer::Preferred)
            probe = SDL_CreateRenderer(_window, i, SDL_RENDERER_ACCELERATED);
    }
    if (!probe) GTEST_SKIP() << "no OpenGL ES 2 renderer on this machine: " << SDL_GetError();
    SDL_DestroyRenderer(probe);
    // A window as the game opens it, not yet made for OpenGL by the probe.
    SDL_DestroyWindow(_window);
    _window = SDL_CreateWindow("test", 0, 0, 64, 64, SDL_WINDOW_HIDDEN);
    ASSERT_NE(_window, nullptr) << SDL_GetError();
    EXPECT_EQ(Made(WindowRenderer::Create(_window, 0)), WindowRenderer::Preferred);
    // Without a depth buffer, which nothing draws with.
    int depth = -1;
    EXPECT_EQ(SDL_GL_GetAttribute(SDL_GL_DEPTH_SIZE, &depth), 0) << SDL_GetError();
    EXPECT_EQ(depth, 0);
}

TEST_F(WindowRendererTest, ADriverTheEnvironmentNamesStillChooses) {
    setenv("SDL_RENDER_DRIVER", "software", 1);
    EXPECT_EQ(Made(WindowRenderer::Create(_window, 0)), "software");
}
}  // namespace
