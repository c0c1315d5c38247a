#pragma once

#include "Platform/Gpu/RenderTarget.hpp"
#include "Platform/Graphics/Bitmap.hpp"
#include "Platform/Render3D/Scene3D.hpp"
#include "Platform/Scene/GpuTextureHandle.hpp"
#include "Platform/Scene/Texture.hpp"

#include <cstdint>
#include <memory>
#include <optional>

namespace platform::render {

// How edges are smoothed when more than one sample is asked for.
enum class Smoothing3D {
    supersample, // drawn larger without multisampling and averaged down: cheaper on a software rasteriser
    multisample, // the driver's multisampling
};

// How one render is made.
struct RenderSettings3D {
    int pixelSize = 192;   // square
    int samples = 1;       // 1, 2 or 4 asked for
    int shadowMapSize = 0; // 0: no shadows; else the key light's map size
    Smoothing3D smoothing = Smoothing3D::supersample;

    friend bool operator==(const RenderSettings3D&, const RenderSettings3D&) = default;
};

// What the last render cost and got.
struct RenderStats3D {
    int samples = 1; // per output pixel: what the driver gave, or the supersampling's factor squared
    std::size_t triangles = 0;
    double shadowMs = 0, mainMs = 0, resolveMs = 0; // CPU time issuing each part (wall with `finish`)
};

// One caller's own image (a rig's): each render into it overwrites it on the GPU, and its texture,
// which sprites show directly, stays the same object for the output's whole life. Made without
// GPU work; the image comes with the first render, is remade at a new size, and again after the
// context was lost. A supersampled image up to 768 pixels a side keeps its drawn size, twice the
// render's each way: shown at the render's size, its sprite's linear filtering averages it. Larger
// ones are filtered down to the render's size. Main thread only.
class RenderOutput3D {
public:
    RenderOutput3D();
    ~RenderOutput3D();
    RenderOutput3D(RenderOutput3D&&) noexcept = default;
    RenderOutput3D& operator=(RenderOutput3D&& other) noexcept;

    // Has no pixels of its own; its size is the last image's (none before the first).
    const std::shared_ptr<const scene::Texture>& texture() const { return texture_; }
    // Whether its image died with a lost context and must be rendered again.
    bool isLost() const;

private:
    friend class Renderer3D;
    std::shared_ptr<scene::GpuTextureHandle> handle_;
    std::shared_ptr<const scene::Texture> texture_;
    std::optional<gpu::RenderTarget> target_;
    int pixelSize_ = 0; // the render's; a supersampled image is larger
};

// The offscreen 3-D pass on the shared GPU context: metallic-roughness shading under a key and a
// fill light, a flat ambient term, image-based light from an environment map and the key light's
// shadow map. Images come out premultiplied, transparent where nothing was drawn, rows bottom first
// and sRGB-encoded, as the 2-D renderer draws them. Mesh buffers are made once per mesh and context
// generation; targets once per size and format. Main thread only.
class Renderer3D {
public:
    static Renderer3D& shared();
    ~Renderer3D();
    Renderer3D(const Renderer3D&) = delete;
    Renderer3D& operator=(const Renderer3D&) = delete;

    // Renders the scene into the output's image, with no read-back. Throws gpu::GpuError when no
    // context or image can be made.
    void render(const Scene3D& scene, const RenderSettings3D& settings, RenderOutput3D& output);
    // The output's pixels at the render's size (a supersampled image averaged down). Throws
    // gpu::GpuError(readBackFailed) before its first render or after its context was lost.
    graphics::Bitmap readBack(const RenderOutput3D& output);
    // Renders the scene and reads the image back. Throws gpu::GpuError when no context can be made.
    graphics::Bitmap render(const Scene3D& scene, const RenderSettings3D& settings);
    // Renders as into an output, without reading back (benchmarks); `waitForGpu` finishes the GPU's
    // work in each part, so the parts' times are the GPU's.
    void renderOnly(const Scene3D& scene, const RenderSettings3D& settings, bool waitForGpu = false);

    const RenderStats3D& lastStats() const { return stats_; }
    // Meshes with GPU buffers in the current generation.
    std::size_t meshBufferCount() const;
    // Multiplies the linear result before the tone curve.
    static constexpr float exposure = 0.6f;

    struct Impl;

private:
    Renderer3D();
    void renderInto(const Scene3D& scene, const RenderSettings3D& settings, RenderOutput3D& output,
                    bool waitForGpu);
    // Shadow and main passes into the target, left unresolved.
    void draw(const Scene3D& scene, const RenderSettings3D& settings, gpu::RenderTarget& target,
              bool waitForGpu);
    std::unique_ptr<Impl> impl_;
    RenderStats3D stats_;
};

} // namespace platform::render
