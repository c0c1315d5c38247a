#include "Platform/Gpu/GpuContext.hpp"
#include "Platform/Gpu/GpuError.hpp"
#include "Platform/Gpu/WindowSurface.hpp"
#include "Support/GuiTestApplication.hpp"

#include <QOpenGLContext>
#include <QOpenGLExtraFunctions>
#include <QWindow>

#include <gtest/gtest.h>

#include <cmath>

using namespace platform::gpu;

// A frame begun on a window's surface draws into that window's own framebuffer, at its pixel
// size, and presents without leaving the shared context unusable offscreen; an opaque window has
// no alpha channel and still draws with the shared context.
class WindowSurfaceAlpha : public ::testing::TestWithParam<WindowAlpha> {};

TEST_P(WindowSurfaceAlpha, DrawsIntoTheWindowsFramebufferAndPresents)
{
    QWindow window;
    WindowSurface surface({&window}, GetParam());
    EXPECT_EQ(window.format().alphaBufferSize(), GetParam() == WindowAlpha::opaque ? 0 : 8);
    window.resize(64, 48);
    window.show();
    ASSERT_TRUE(test_support::waitUntilExposed(window));

    Framebuffer frame = surface.beginFrame();
    double scale = window.devicePixelRatio();
    EXPECT_EQ(frame.pixelWidth, int(std::lround(64 * scale)));
    EXPECT_EQ(frame.pixelHeight, int(std::lround(48 * scale)));
    EXPECT_EQ(frame.backingScale, scale);
    auto& f = *QOpenGLContext::currentContext()->extraFunctions();
    EXPECT_EQ(QOpenGLContext::currentContext()->surface(), &window);
    f.glBindFramebuffer(GL_FRAMEBUFFER, frame.name);
    f.glViewport(0, 0, frame.pixelWidth, frame.pixelHeight);
    f.glClearColor(0, 1, 0, 1);
    f.glClear(GL_COLOR_BUFFER_BIT);
    unsigned char pixel[4] = {};
    f.glReadPixels(frame.pixelWidth / 2, frame.pixelHeight / 2, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
    EXPECT_EQ(pixel[0], 0);
    EXPECT_EQ(pixel[1], 255);
    EXPECT_EQ(pixel[3], 255);
    surface.present();
    EXPECT_EQ(f.glGetError(), GLenum(GL_NO_ERROR));

    GpuContext::shared().makeCurrent();
    EXPECT_NE(QOpenGLContext::currentContext()->surface(), &window);
}

INSTANTIATE_TEST_SUITE_P(WindowSurface, WindowSurfaceAlpha,
                         ::testing::Values(WindowAlpha::kept, WindowAlpha::opaque));

// A window that was never shown has nothing to draw on: the frame fails with its reason and the
// shared context, with everything made on it, stays as it was.
TEST(WindowSurface, AWindowNotYetMadeFailsItsFrameAndKeepsTheContext)
{
    QWindow window;
    WindowSurface surface({&window});
    auto& context = GpuContext::shared();
    auto generation = context.generation();
    try {
        surface.beginFrame();
        ADD_FAILURE() << "a frame began on a window that was never made";
    } catch (const GpuError& error) {
        EXPECT_EQ(error.code(), GpuErrorCode::lostContext);
    }
    EXPECT_EQ(context.generation(), generation);
    context.makeCurrent();
    EXPECT_NE(QOpenGLContext::currentContext(), nullptr);
}
