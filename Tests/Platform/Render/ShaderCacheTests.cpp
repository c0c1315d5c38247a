/*
 * Checks the quad batch and the shader cache directly in GL, without a scene or renderer. One test
 * draws a quad with a built-in program into a target and reads the pixels back; the other feeds
 * the cache a broken and a working source and watches what it returns and reports.
 */
#include "Platform/Gpu/GpuContext.hpp"
#include "Platform/Gpu/RenderTarget.hpp"
#include "Platform/Render/Private/QuadBatch.hpp"
#include "Platform/Render/ShaderCache.hpp"
#include "Platform/Render/ShaderSource.hpp"

#include <QOpenGLContext>
#include <QOpenGLExtraFunctions>

#include <gtest/gtest.h>

using namespace platform::render;
using platform::gpu::GpuContext;
using platform::gpu::RenderTarget;
using platform::graphics::Pixel;

namespace {

// A flat-coloured quad over the clip rectangle (x0, y0)…(x1, y1).
void addQuad(QuadBatch& batch, float x0, float y0, float x1, float y1, float r, float g, float b, float a)
{
    QuadVertex v;
    v.r = r, v.g = g, v.b = b, v.a = a;
    // The corners are copied after the colour is set, so all four share it and differ only in
    // position.
    QuadVertex bl = v, br = v, tl = v, tr = v;
    bl.x = x0, bl.y = y0, br.x = x1, br.y = y0, tl.x = x0, tl.y = y1, tr.x = x1, tr.y = y1;
    batch.add(bl, br, tl, tr);
}

} // namespace

TEST(QuadBatch, DrawsIntoATargetThatReadsBackBottomRowFirstAndPremultiplied)
{
    RenderTarget target(8, 8);
    ShaderCache shaders;
    QuadBatch batch;
    // The functions come from the context current on this thread, and currentContext() is null
    // without one, so the target has to be made first.
    auto& f = *QOpenGLContext::currentContext()->extraFunctions();
    f.glBindFramebuffer(GL_FRAMEBUFFER, target.framebuffer().name);
    f.glViewport(0, 0, 8, 8);
    f.glUseProgram(shaders.builtin(ProgramKind::color).name());
    f.glEnable(GL_BLEND);
    f.glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    // Half-transparent red over the bottom half only.
    addQuad(batch, -1, -1, 1, 0, 1, 0, 0, 0.5f);
    ASSERT_TRUE(batch.flush());
    auto pixels = target.readBack();
    // Clip y −1…0 covers rows 0…3 of 8, so row 0 is inside the quad and row 7 is untouched.
    Pixel bottom = pixels.at(3, 0), top = pixels.at(3, 7);
    EXPECT_NEAR(bottom.r, 128, 1);
    EXPECT_NEAR(bottom.a, 128, 1);
    EXPECT_EQ(bottom.g, 0);
    EXPECT_EQ(top, (Pixel{0, 0, 0, 0}));
}

TEST(ShaderCache, ReportsAFailingSourceOnceAndKeepsTheBuiltin)
{
    // No target is made here, so the test makes the context current itself before anything
    // compiles.
    GpuContext::shared().makeCurrent();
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
    // A failure is remembered for the source across program kinds, so this third request reports
    // nothing new.
    EXPECT_EQ(shaders.program(broken, ProgramKind::shape), nullptr);
    EXPECT_EQ(reports, 1);
    EXPECT_NE(log.find("undefinedThing"), std::string::npos) << log;

    std::string good = "uniform float u_level; void main() { fragColor = default_shading() * u_level; }";
    platform::gpu::Program* program = shaders.program(good);
    ASSERT_NE(program, nullptr);
    EXPECT_EQ(shaders.program(good), program);
    EXPECT_GE(program->location("u_level"), 0);
    // GL answers −1 for a uniform the program does not have.
    EXPECT_EQ(program->location("u_absent"), -1);
    EXPECT_EQ(reports, 1);
}
