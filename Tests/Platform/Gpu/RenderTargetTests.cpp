#include "Platform/Gpu/GpuContext.hpp"
#include "Platform/Gpu/GpuError.hpp"
#include "Platform/Gpu/GpuImage.hpp"
#include "Platform/Gpu/ProgramCache.hpp"
#include "Platform/Gpu/RenderTarget.hpp"

#include <QOpenGLContext>
#include <QOpenGLExtraFunctions>

#include <gtest/gtest.h>

#include <limits>

using namespace platform::gpu;
using platform::graphics::Bitmap;
using platform::graphics::Pixel;

namespace {

GpuErrorCode codeOf(int w, int h, double scale, TargetFormat format = {})
{
    try {
        RenderTarget target(w, h, scale, format);
    } catch (const GpuError& error) {
        return error.code();
    }
    return GpuErrorCode::noContext;
}

// Two triangles over the whole target, sampling the image at unit 0 with y up.
constexpr std::string_view fullScreenVertex = R"(#version 330 core
out vec2 v_uv;
void main()
{
    vec2 corner = vec2(float(gl_VertexID & 1), float((gl_VertexID >> 1) & 1));
    v_uv = corner;
    gl_Position = vec4(corner * 2.0 - 1.0, 0.0, 1.0);
}
)";

// A flat colour over a triangle of the lower-left half, at a depth of its own.
constexpr std::string_view depthVertex = R"(#version 330 core
uniform float u_depth;
void main()
{
    vec2 corner = vec2(float(gl_VertexID == 1), float(gl_VertexID == 2));
    gl_Position = vec4(corner * 2.0 - 1.0, u_depth, 1.0);
}
)";

constexpr std::string_view flatFragment = R"(#version 330 core
uniform vec4 u_color;
out vec4 color;
void main() { color = u_color; }
)";

// Draws the depth vertex's triangle into the target's framebuffer, with the depth test on.
void drawTriangle(RenderTarget& target, Program& program, float depth, float r, float g, float b)
{
    auto& f = *QOpenGLContext::currentContext()->extraFunctions();
    f.glBindFramebuffer(GL_FRAMEBUFFER, target.framebuffer().name);
    f.glViewport(0, 0, target.pixelWidth(), target.pixelHeight());
    f.glEnable(GL_DEPTH_TEST);
    f.glDepthFunc(GL_LESS);
    f.glUseProgram(program.name());
    f.glUniform1f(program.location("u_depth"), depth);
    f.glUniform4f(program.location("u_color"), r, g, b, 1);
    unsigned vertexArray = 0;
    f.glGenVertexArrays(1, &vertexArray);
    f.glBindVertexArray(vertexArray);
    f.glDrawArrays(GL_TRIANGLES, 0, 3);
    f.glDeleteVertexArrays(1, &vertexArray);
    f.glDisable(GL_DEPTH_TEST);
}

constexpr std::string_view sampleFragment = R"(#version 330 core
in vec2 v_uv;
uniform sampler2D u_image;
out vec4 color;
void main() { color = texture(u_image, v_uv); }
)";

// Covers the target with the sampling program's view of `texture`.
void drawSampled(RenderTarget& target, Program& program, unsigned texture)
{
    auto& f = *QOpenGLContext::currentContext()->extraFunctions();
    f.glBindFramebuffer(GL_FRAMEBUFFER, target.framebuffer().name);
    f.glViewport(0, 0, target.pixelWidth(), target.pixelHeight());
    f.glUseProgram(program.name());
    f.glUniform1i(program.location("u_image"), 0);
    f.glActiveTexture(GL_TEXTURE0);
    f.glBindTexture(GL_TEXTURE_2D, texture);
    unsigned vertexArray = 0;
    f.glGenVertexArrays(1, &vertexArray);
    f.glBindVertexArray(vertexArray);
    f.glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    f.glDeleteVertexArrays(1, &vertexArray);
}

} // namespace

TEST(RenderTarget, RejectsSizesItCannotHold)
{
    double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        int w, h;
        double scale;
    } cases[] = {{0, 10, 1}, {10, 0, 1}, {-4, 4, 1}, {100000, 4, 1}, {4, 100000, 1}, {4, 4, 0}, {4, 4, nan}};
    for (auto c : cases)
        EXPECT_EQ(codeOf(c.w, c.h, c.scale), GpuErrorCode::badTargetSize) << c.w << " x " << c.h;
}

TEST(RenderTarget, ReportsPointSizeFromBackingScale)
{
    RenderTarget target(30, 20, 2);
    EXPECT_EQ(target.pointSize().width, 15);
    EXPECT_EQ(target.pointSize().height, 10);
    EXPECT_EQ(target.framebuffer().pointSize().width, 15);
    auto pixels = target.readBack();
    ASSERT_EQ(pixels.width(), 30);
    ASSERT_EQ(pixels.height(), 20);
    EXPECT_EQ(pixels.at(7, 7), (Pixel{0, 0, 0, 0}));
}

// An image goes up, is drawn by a cached program into a target and comes back pixel for pixel:
// rows bottom first all the way, nothing flipped or filtered.
TEST(RenderTarget, ReadsBackAnUploadedImageDrawnByACachedProgram)
{
    RenderTarget target(4, 2);
    Bitmap image(4, 2);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x)
            image.at(x, y) = {std::uint8_t(60 * x), std::uint8_t(200 * y), 40, 255};
    GpuImage uploaded;
    uploaded.upload(image, ImageFilter::nearest);
    EXPECT_EQ(uploaded.width(), 4);
    EXPECT_EQ(uploaded.height(), 2);

    ProgramCache programs;
    Program* program = programs.program(fullScreenVertex, sampleFragment);
    ASSERT_NE(program, nullptr);
    EXPECT_EQ(programs.program(fullScreenVertex, sampleFragment), program);

    drawSampled(target, *program, uploaded.name());
    EXPECT_EQ(target.readBack(), image);
}

TEST(ProgramCache, KeepsAFailedPairWithItsLogAndSharesNothingBetweenPairs)
{
    GpuContext::shared().makeCurrent();
    ProgramCache programs;
    std::string broken = "#version 330 core\nout vec4 color;\nvoid main() { color = undefinedThing; }\n";
    std::string log, again;
    EXPECT_EQ(programs.program(fullScreenVertex, broken, &log), nullptr);
    EXPECT_NE(log.find("undefinedThing"), std::string::npos) << log;
    EXPECT_EQ(programs.program(fullScreenVertex, broken, &again), nullptr);
    EXPECT_EQ(again, log);

    Program* sampling = programs.program(fullScreenVertex, sampleFragment);
    std::string flat = "#version 330 core\nout vec4 color;\nvoid main() { color = vec4(1.0); }\n";
    Program* flatProgram = programs.program(fullScreenVertex, flat);
    ASSERT_NE(sampling, nullptr);
    ASSERT_NE(flatProgram, nullptr);
    EXPECT_NE(sampling->name(), flatProgram->name());
    EXPECT_GE(sampling->location("u_image"), 0);
    EXPECT_EQ(flatProgram->location("u_image"), -1);
}

// A shadow map's depth is a texture a later draw samples: depth 0.5 in clip space is 0.75 there,
// the far plane 1 where nothing was drawn.
TEST(RenderTarget, KeepsADepthTextureThatLaterDrawsSample)
{
    EXPECT_EQ(codeOf(8, 8, 1, {.samples = 4, .depth = TargetDepth::texture}), GpuErrorCode::badTargetSize);
    ProgramCache programs;
    GpuContext::shared().makeCurrent();
    Program* drawing = programs.program(depthVertex, flatFragment);
    Program* sampling = programs.program(fullScreenVertex, sampleFragment);
    ASSERT_NE(drawing, nullptr);
    ASSERT_NE(sampling, nullptr);
    RenderTarget shadow(8, 8, 1, {.depth = TargetDepth::texture});
    ASSERT_NE(shadow.depthTexture(), 0u);
    drawTriangle(shadow, *drawing, 0.5f, 1, 1, 1);

    RenderTarget seen(8, 8);
    drawSampled(seen, *sampling, shadow.depthTexture());
    auto depths = seen.readBack();
    EXPECT_NEAR(depths.at(1, 1).r, 191, 1);
    EXPECT_EQ(depths.at(7, 7).r, 255);
}

// The 3-D pass's targets: a depth buffer keeps the nearer of two draws whatever their order, and
// a multisampled target resolves partly covered edge pixels into its texture.
TEST(RenderTarget, KeepsTheNearerDrawWithDepthAndSmoothsEdgesWithSamples)
{
    ProgramCache programs;
    GpuContext::shared().makeCurrent();
    Program* program = programs.program(depthVertex, flatFragment);
    ASSERT_NE(program, nullptr);

    RenderTarget deep(8, 8, 1, {.samples = 1, .depth = TargetDepth::buffer});
    EXPECT_EQ(deep.depth(), TargetDepth::buffer);
    EXPECT_EQ(deep.samples(), 1);
    drawTriangle(deep, *program, -0.5f, 1, 0, 0);
    drawTriangle(deep, *program, 0.5f, 0, 1, 0); // farther: hidden
    EXPECT_EQ(deep.readBack().at(1, 1), (Pixel{255, 0, 0, 255}));
    EXPECT_EQ(deep.depthTexture(), 0u);

    RenderTarget flat(8, 8);
    drawTriangle(flat, *program, -0.5f, 1, 0, 0);
    drawTriangle(flat, *program, 0.5f, 0, 1, 0); // no depth buffer: drawn over
    EXPECT_EQ(flat.readBack().at(1, 1), (Pixel{0, 255, 0, 255}));

    // The triangle's edge runs through the centres of the pixels on the diagonal.
    RenderTarget smooth(8, 8, 1, {.samples = 4});
    EXPECT_GE(smooth.samples(), 4);
    drawTriangle(smooth, *program, 0, 1, 1, 1);
    smooth.resolve();
    auto smoothed = smooth.readBack();
    auto hard = flat.readBack();
    int partial = 0;
    for (int i = 0; i < 8; ++i) {
        std::uint8_t a = smoothed.at(i, 7 - i).a;
        partial += a > 0 && a < 255;
    }
    EXPECT_GT(partial, 0);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            EXPECT_TRUE(hard.at(x, y).a == 0 || hard.at(x, y).a == 255);
}
