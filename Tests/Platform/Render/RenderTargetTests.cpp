/*
 * Checks offscreen render targets and the shader program cache against a real GL context: which
 * sizes a target refuses, how its pixels relate to points, what a read-back holds, and how a
 * source that fails to compile is reported. The drawing test goes from target to program to quad
 * batch to read-back with plain GL calls, so it has to bind the framebuffer and set viewport,
 * program and blending itself before the flush.
 */
#include "Platform/Render/GlApi.hpp"
#include "Platform/Render/QuadBatch.hpp"
#include "Platform/Render/RenderError.hpp"
#include "Platform/Render/RenderTarget.hpp"
#include "Platform/Render/ShaderCache.hpp"
#include "Platform/Render/ShaderSource.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace platform::render;
using platform::graphics::Pixel;

namespace {

// Turns the constructor's exception into a value the table can compare. A size that is accepted
// falls through to noContext, which differs from badTargetSize and so fails the check.
RenderErrorCode codeOf(int w, int h, double scale)
{
    try {
        RenderTarget target(w, h, scale);
    } catch (const RenderError& error) {
        return error.code();
    }
    return RenderErrorCode::noContext;
}

// A flat-coloured quad over the clip rectangle (x0, y0)…(x1, y1).
void addQuad(QuadBatch& batch, float x0, float y0, float x1, float y1, float r, float g, float b, float a)
{
    QuadVertex v;
    v.r = r, v.g = g, v.b = b, v.a = a;
    QuadVertex bl = v, br = v, tl = v, tr = v;
    bl.x = x0, bl.y = y0, br.x = x1, br.y = y0, tl.x = x0, tl.y = y1, tr.x = x1, tr.y = y1;
    batch.add(bl, br, tl, tr);
}

} // namespace

TEST(RenderTarget, RejectsSizesItCannotHold)
{
    // NaN compares false with everything, so a plain "scale <= 0" test would let it through.
    double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        int w, h;
        double scale;
    } cases[] = {{0, 10, 1}, {10, 0, 1}, {-4, 4, 1}, {100000, 4, 1}, {4, 100000, 1}, {4, 4, 0}, {4, 4, nan}};
    for (auto c : cases)
        EXPECT_EQ(codeOf(c.w, c.h, c.scale), RenderErrorCode::badTargetSize) << c.w << " x " << c.h;
}

TEST(RenderTarget, ReportsPointSizeFromBackingScale)
{
    RenderTarget target(30, 20, 2);
    EXPECT_EQ(target.pointSize().width, 15);
    EXPECT_EQ(target.pointSize().height, 10);
    auto pixels = target.readBack();
    ASSERT_EQ(pixels.width(), 30);
    ASSERT_EQ(pixels.height(), 20);
    EXPECT_EQ(pixels.at(7, 7), (Pixel{0, 0, 0, 0}));
}

TEST(RenderTarget, ReadsBackBottomRowFirstAndPremultiplied)
{
    RenderTarget target(8, 8);
    ShaderCache shaders;
    QuadBatch batch;
    // GL state comes first because flush() draws with whatever is bound at that moment.
    auto& f = gl::functions();
    f.glBindFramebuffer(GL_FRAMEBUFFER, target.framebuffer());
    f.glViewport(0, 0, 8, 8);
    f.glUseProgram(shaders.builtin(NodeKind::color).id());
    f.glEnable(GL_BLEND);
    f.glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    // Half-transparent red over the bottom half only.
    addQuad(batch, -1, -1, 1, 0, 1, 0, 0, 0.5f);
    ASSERT_TRUE(batch.flush());
    auto pixels = target.readBack();
    Pixel bottom = pixels.at(3, 0), top = pixels.at(3, 7);
    // The quad is given red 1 with alpha 0.5, and GL_ONE adds the source unscaled, so 128 appears
    // only if red was multiplied by alpha before blending: 1 · 0.5 · 255 = 127.5.
    EXPECT_NEAR(bottom.r, 128, 1);
    EXPECT_NEAR(bottom.a, 128, 1);
    EXPECT_EQ(bottom.g, 0);
    EXPECT_EQ(top, (Pixel{0, 0, 0, 0}));
}

TEST(ShaderCache, ReportsAFailingSourceOnceAndKeepsTheBuiltin)
{
    RenderContext::shared().makeCurrent();
    ShaderCache shaders;
    int reports = 0;
    std::string log;
    shaders.setFailureHandler([&](const ShaderFailure& failure) {
        ++reports;
        log = failure.log;
    });
    std::string broken = "void main() { fragColor = undefinedThing; }";
    EXPECT_EQ(shaders.program(broken), nullptr);
    EXPECT_EQ(shaders.program(broken), nullptr);
    // Asking with another node kind adds no second report.
    EXPECT_EQ(shaders.program(broken, NodeKind::shape), nullptr);
    EXPECT_EQ(reports, 1);
    EXPECT_NE(log.find("undefinedThing"), std::string::npos) << log;

    std::string good = "uniform float u_level; void main() { fragColor = default_shading() * u_level; }";
    ShaderProgram* program = shaders.program(good);
    ASSERT_NE(program, nullptr);
    EXPECT_EQ(shaders.program(good), program);
    EXPECT_GE(program->location("u_level"), 0);
    EXPECT_EQ(program->location("u_absent"), -1);
    EXPECT_EQ(reports, 1);
}
