/*
 * Draws a scene of nodes, lit by a key and a fill light, through OpenGL into an off-screen image
 * that can be shown as a texture or read back as a bitmap. Each entry point leads to renderInto,
 * which makes the context current, picks a route from the settings, sizes the output and calls
 * draw. The draw prepares material constants and surround tables, then runs an optional shadow
 * pass and the lit pass. On the filtered and resolved routes, downsample then carries the result
 * into the output, using the covered rectangle that draw has just stored. GL objects are cached in
 * Impl and dropped when the context's generation changes.
 */
#include "Platform/Render3D/Renderer3D.hpp"

#include "Platform/Gpu/GpuContext.hpp"
#include "Platform/Gpu/GpuError.hpp"
#include "Platform/Gpu/GpuObject.hpp"
#include "Platform/Gpu/ProgramCache.hpp"
#include "Platform/Gpu/RenderTarget.hpp"
#include "Platform/Render3D/Private/Gl.hpp"
#include "Platform/Render3D/Private/Shaders3D.hpp"

#include <glm/gtc/matrix_inverse.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <compare>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <unordered_map>

namespace platform::render {

namespace {

using namespace shaders3d;

// At 8 bytes a texel (RGBA16F) a layer takes 64 × 64 × 8 = 32 KiB, so the full array of 128 layers
// takes 4 MiB, allocated at once on first use.
constexpr int surroundSize = 64;      // texels a side: finer than the environment's sharpest level
constexpr int surroundCapacity = 128; // far more materials than any scene holds

struct MeshBuffers {
    gpu::GpuObject vertexArray, vertices, indices;
};

// One mesh to draw. The node pointer borrows from the scene, so items are good only during the
// draw that collected them; the next draw clears the list before reading it.
struct DrawItem {
    const Node3D* node;
    glm::mat4 world;
    float depth; // towards the camera, for front-to-back order
};

// Walks the tree depth first, multiplying transforms on the way down. A hidden node takes its
// whole subtree with it, while a node with no mesh, or an empty one, still passes its transform to
// its children. Depth is left at 0 for draw to fill in.
void collect(const Node3D& node, const glm::mat4& parent, std::vector<DrawItem>& into)
{
    if (node.hidden) return;
    glm::mat4 world = parent * node.localTransform();
    if (node.mesh && !node.mesh->indices().empty()) into.push_back({&node, world, 0});
    for (const Node3DPtr& child : node.children())
        collect(*child, world, into);
}

double since(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// The bits of i, from 0 to 7, choose max or min for x, y and z in turn: i = 5 is binary 101,
// giving max.x, min.y, max.z.
glm::vec3 corner(const Bounds3D& b, int i)
{
    return {i & 1 ? b.max.x : b.min.x, i & 2 ? b.max.y : b.min.y, i & 4 ? b.max.z : b.min.z};
}

// A slot that is negative, past the end or empty gives the default material. The fallback is
// static because the shadings are keyed by address: all such runs share one entry, and the
// reference outlives the call.
const Material3D& materialOf(const Node3D& node, const Primitive3D& run)
{
    static const Material3D fallback;
    const auto& list = node.materials;
    return run.materialSlot >= 0 && std::size_t(run.materialSlot) < list.size() && list[run.materialSlot]
               ? *list[run.materialSlot]
               : fallback;
}

// Schlick's approximation of the Fresnel term. With f0 = 0.04 and vh = 0.5, m^5 is 0.03125 and the
// result 0.04 + 0.96 × 0.03125 = 0.07. A negative vh counts as 0, which keeps m from passing 1.
glm::vec3 schlick(glm::vec3 f0, float vh)
{
    const float m = 1 - std::max(vh, 0.0f);
    return f0 + (1.0f - f0) * (m * m * m * m * m);
}

// A material as the shaders take it, and its surround table's layer.
struct Shading {
    glm::vec3 diffuse, f0, keyFresnel, fillFresnel, tint;
    float alpha, roughness;
    int layer;
};

// What a surround table depends on: the material's reflectance and the scene's fixed light.
struct SurroundKey {
    // Filled in surround: three of diffuse, three of f0, roughness, ambient, environment intensity
    // and two of the view direction. Whatever else the surround shader comes to depend on must
    // join the key, or materials would share a table drawn for another light.
    std::array<float, 11> values;
    // Compared by address, not by contents.
    const EnvironmentMap* environment;
    auto operator<=>(const SurroundKey&) const = default;
};

// A depth-only target for the key light's shadow: no colour to clear or store.
struct ShadowMap {
    gpu::GpuObject framebuffer, depth;
    int size = 0;

    // Needs a current context. Leaves its framebuffer bound, so the caller must bind the one it
    // wants next.
    explicit ShadowMap(int mapSize) : size(mapSize)
    {
        auto& f = gl3d::functions();
        depth = gpu::GpuObject(gpu::GpuObjectType::texture);
        f.glBindTexture(GL_TEXTURE_2D, depth.name());
        f.glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, size, size, 0, GL_DEPTH_COMPONENT,
                       GL_UNSIGNED_INT, nullptr);
        // With comparison on, linear filtering blends the results of four texel comparisons, which
        // gives the soft edge that the shader's single fetch relies on. The default minifying
        // filter would need mip levels, and there are none here.
        f.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        f.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        f.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        f.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        f.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
        f.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_GREATER); // 1 where shadowed
        f.glBindTexture(GL_TEXTURE_2D, 0);
        framebuffer = gpu::GpuObject(gpu::GpuObjectType::framebuffer);
        f.glBindFramebuffer(GL_FRAMEBUFFER, framebuffer.name());
        f.glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, depth.name(), 0);
        // With no colour attachment, the draw and read buffers are set to none so that the
        // framebuffer can count as complete. This is state of the bound framebuffer, so it has to
        // be set after the bind and before the status check.
        GLenum none = GL_NONE;
        f.glDrawBuffers(1, &none);
        f.glReadBuffer(GL_NONE);
        GLenum status = f.glCheckFramebufferStatus(GL_FRAMEBUFFER);
        if (status != GL_FRAMEBUFFER_COMPLETE)
            throw gpu::GpuError(gpu::GpuErrorCode::targetIncomplete,
                                "shadow map status " + std::to_string(status));
    }
};

// Any sample count above 1 doubles the side, so asking for 8 supersampled samples still gives 2 ×
// 2 = 4 a pixel.
int supersampleFactor(int samples) { return samples > 1 ? 2 : 1; }

// How a render reaches its output.
enum class Route {
    direct,   // drawn straight into it: one sample, or supersampled and averaged as it is shown
    filtered, // supersampled into a shared target and filtered down into it
    resolved, // multisampled into a shared target and resolved into it
};

// Supersampled images up to this size a side are left for the sprite to average. The filtering
// pass costs about the same at any size, but sampling a large image costs the 2-D pass more.
constexpr int largestUnfilteredImage = 768;

// Multisampling wins whenever it is asked for with more than one sample. Otherwise the drawn size
// decides: at 4 samples a 384-pixel image is drawn at 768 and stays direct, while a 385-pixel one
// is drawn at 770 and is filtered. One sample is direct at any size.
Route routeFor(const RenderSettings3D& settings)
{
    if (settings.samples > 1 && settings.smoothing == Smoothing3D::multisample) return Route::resolved;
    const int factor = supersampleFactor(settings.samples);
    return factor > 1 && settings.pixelSize * factor > largestUnfilteredImage ? Route::filtered
                                                                              : Route::direct;
}

// Four pixels into one: what the sprite's filtering shows of a supersampled image.
graphics::Bitmap boxFiltered(const graphics::Bitmap& image, int factor)
{
    graphics::Bitmap out(image.width() / factor, image.height() / factor);
    // Adding n / 2 before dividing rounds to nearest: with n = 4, a channel sum of 10 gives (10 +
    // 2) / 4 = 3, where plain division would give 2.
    const int n = factor * factor;
    for (int y = 0; y < out.height(); ++y)
        for (int x = 0; x < out.width(); ++x) {
            int r = 0, g = 0, b = 0, a = 0;
            for (int j = 0; j < factor; ++j)
                for (int i = 0; i < factor; ++i) {
                    const graphics::Pixel& p = image.at(x * factor + i, y * factor + j);
                    r += p.r, g += p.g, b += p.b, a += p.a;
                }
            out.at(x, y) = {std::uint8_t((r + n / 2) / n), std::uint8_t((g + n / 2) / n),
                            std::uint8_t((b + n / 2) / n), std::uint8_t((a + n / 2) / n)};
        }
    return out;
}

} // namespace

// The GL objects and scratch state behind the renderer. Call begin before anything else here that
// touches GL, since the caches are usable only in the generation they were made in.
struct Renderer3D::Impl {
    std::uint64_t generation = 0;
    gpu::ProgramCache programs;
    // Keyed by the mesh's id. Entries stay until the generation changes, so data changed under the
    // same id would not be uploaded again.
    std::unordered_map<std::uint64_t, MeshBuffers> meshes;
    std::map<std::pair<int, int>, gpu::RenderTarget> drawTargets; // (size, samples), shared by outputs
    // What renders that keep no output of their own draw into: by size, samples and route.
    std::map<std::tuple<int, int, Route>, RenderOutput3D> ownOutputs;
    std::map<int, ShadowMap> shadowMaps;
    const EnvironmentMap* environment = nullptr;
    gpu::GpuObject specular;
    gpu::GpuObject surroundTables; // an array texture, a layer a material
    std::map<SurroundKey, int> surroundLayers;
    gpu::GpuObject surroundFramebuffer, emptyVertexArray;
    std::vector<DrawItem> items; // kept between renders for their storage
    // The last drawing's covered pixels in output pixels (x0, y0, x1, y1): only they need filtering.
    glm::ivec4 covered{0};
    // Keyed by material address and rebuilt in every draw, so no entry is read after the scene
    // that owned the material may have gone.
    std::unordered_map<const Material3D*, Shading> shadings;

    // Makes the context current first, so that the clearing and every GL call after it act on the
    // right one. A new generation means the cached names belong to a lost context, so they go
    // before anyone can bind them. The own outputs are left alone: renderInto compares each
    // output's generation and replaces its target itself.
    void begin()
    {
        auto& context = gpu::GpuContext::shared();
        context.makeCurrent();
        if (context.generation() != generation) {
            meshes.clear();
            drawTargets.clear();
            shadowMaps.clear();
            specular = {};
            environment = nullptr;
            surroundTables = {};
            surroundLayers.clear();
            surroundFramebuffer = {};
            emptyVertexArray = {};
            generation = context.generation();
        }
    }

    // Uploads a mesh on first use and returns the cached buffers afterwards. The reference stays
    // good while others are added, as an unordered_map does not move its elements.
    MeshBuffers& buffers(const Mesh3D& mesh)
    {
        auto found = meshes.find(mesh.id());
        if (found != meshes.end()) return found->second;
        auto& f = gl3d::functions();
        MeshBuffers b{gpu::GpuObject(gpu::GpuObjectType::vertexArray),
                      gpu::GpuObject(gpu::GpuObjectType::buffer), gpu::GpuObject(gpu::GpuObjectType::buffer)};
        f.glBindVertexArray(b.vertexArray.name());
        f.glBindBuffer(GL_ARRAY_BUFFER, b.vertices.name());
        f.glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh.vertices().size() * sizeof(Vertex3D)),
                       mesh.vertices().data(), GL_STATIC_DRAW);
        f.glEnableVertexAttribArray(0);
        f.glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex3D), nullptr);
        f.glEnableVertexAttribArray(1);
        // Must match the shader's layout: location 0 is the position at the start of Vertex3D,
        // location 1 the normal.
        f.glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex3D),
                                reinterpret_cast<const void*>(offsetof(Vertex3D, normal)));
        // The vertex array records the index buffer bound while it is itself bound, so this comes
        // before the unbind at the end; drawAll then binds the vertex array alone.
        f.glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, b.indices.name());
        f.glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                       static_cast<GLsizeiptr>(mesh.indices().size() * sizeof(std::uint32_t)),
                       mesh.indices().data(), GL_STATIC_DRAW);
        f.glBindVertexArray(0);
        return meshes.emplace(mesh.id(), std::move(b)).first->second;
    }

    // These targets hold the depth buffer for the filtered and resolved routes, whose outputs have
    // none. Outputs of the same size and sample count share one, so its contents last only until
    // the next such render.
    gpu::RenderTarget& drawTarget(int size, int samples)
    {
        auto key = std::make_pair(size, samples);
        auto found = drawTargets.find(key);
        if (found != drawTargets.end()) return found->second;
        return drawTargets
            .emplace(key,
                     gpu::RenderTarget(size, size, 1, gpu::TargetFormat{samples, gpu::TargetDepth::buffer}))
            .first->second;
    }

    // The first use of a combination creates an empty output, whose target renderInto then
    // allocates. A later render with the same settings overwrites it, so a caller who wants the
    // pixels must read them back before that.
    RenderOutput3D& ownOutput(const RenderSettings3D& settings)
    {
        return ownOutputs[std::make_tuple(settings.pixelSize, settings.samples, routeFor(settings))];
    }

    ShadowMap& shadowMap(int size)
    {
        auto found = shadowMaps.find(size);
        if (found != shadowMaps.end()) return found->second;
        return shadowMaps.emplace(size, ShadowMap(size)).first->second;
    }

    // The environment's specular levels as one mip chain, uploaded once per map and generation.
    void bindEnvironment(const EnvironmentMap& map)
    {
        auto& f = gl3d::functions();
        // Compared by address, and dropped by begin when the context changes. Either way the map
        // ends up bound to the active texture unit, which has to be unit 0, where the surround
        // shader looks for it.
        if (environment == &map && specular.isLive()) {
            f.glBindTexture(GL_TEXTURE_2D, specular.name());
            return;
        }
        specular = gpu::GpuObject(gpu::GpuObjectType::texture);
        f.glBindTexture(GL_TEXTURE_2D, specular.name());
        // Three floats make 12 bytes a texel, so each row is already a multiple of 4 and this
        // alignment adds no padding.
        f.glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
        for (int level = 0; level < EnvironmentMap::specularLevels; ++level) {
            const EnvironmentImage& image = map.specular(level);
            f.glTexImage2D(GL_TEXTURE_2D, level, GL_RGB16F, image.width, image.height, 0, GL_RGB, GL_FLOAT,
                           image.texels.data());
        }
        f.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, 0);
        // Only these levels exist. Without the limit GL would expect a chain down to 1 × 1 and
        // treat the texture as incomplete.
        f.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, EnvironmentMap::specularLevels - 1);
        f.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
        f.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        // Across, the image is longitude, so filtering must wrap from the right edge to the left;
        // downwards it ends at the poles and must not.
        f.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
        f.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        environment = &map;
    }

    // The layer of the material's surround table, drawn on first use; -1 when every layer is taken.
    int surround(const Shading& shading, const Scene3D& scene, glm::vec3 toCamera)
    {
        const EnvironmentMap* map = scene.environment.get();
        // With no environment the intensity is stored as 0, as the shader ignores it then;
        // otherwise scenes differing only in that unused number would take separate layers.
        SurroundKey key{{shading.diffuse.r, shading.diffuse.g, shading.diffuse.b, shading.f0.r, shading.f0.g,
                         shading.f0.b, shading.roughness, scene.ambient, map ? scene.environmentIntensity : 0,
                         toCamera.x, toCamera.z},
                        map};
        if (auto found = surroundLayers.find(key); found != surroundLayers.end()) return found->second;
        if (surroundLayers.size() >= std::size_t(surroundCapacity)) return -1;
        gpu::Program* program = programs.program(fullScreenVertex, std::string("#version 330 core\n") +
                                                                       lightingCommon + surroundFragmentBody);
        // Nothing is recorded in this case, so the next render tries again.
        if (!program) return 0;
        auto& f = gl3d::functions();
        if (!surroundTables.isLive()) {
            surroundTables = gpu::GpuObject(gpu::GpuObjectType::texture);
            // Created on unit 2, where the lit pass reads it, and unit 0 is made active again for
            // bindEnvironment.
            f.glActiveTexture(GL_TEXTURE2);
            f.glBindTexture(GL_TEXTURE_2D_ARRAY, surroundTables.name());
            f.glTexImage3D(GL_TEXTURE_2D_ARRAY, 0, GL_RGBA16F, surroundSize, surroundSize, surroundCapacity,
                           0, GL_RGBA, GL_FLOAT, nullptr);
            f.glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
            f.glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
            f.glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
            f.glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
            f.glBindTexture(GL_TEXTURE_2D_ARRAY, 0);
            f.glActiveTexture(GL_TEXTURE0);
        }
        // Layers are handed out in order and not given back singly, so the map's size is the next
        // free one: with layers 0 to 4 taken, the sixth table goes into 5. Erasing a single entry
        // would break this by handing out a layer still in use.
        const int layer = int(surroundLayers.size());
        if (!surroundFramebuffer.isLive())
            surroundFramebuffer = gpu::GpuObject(gpu::GpuObjectType::framebuffer);
        if (!emptyVertexArray.isLive()) emptyVertexArray = gpu::GpuObject(gpu::GpuObjectType::vertexArray);
        f.glBindFramebuffer(GL_FRAMEBUFFER, surroundFramebuffer.name());
        f.glFramebufferTextureLayer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, surroundTables.name(), 0, layer);
        f.glViewport(0, 0, surroundSize, surroundSize);
        gpu::Program& p = *program;
        f.glUseProgram(p.name());
        f.glUniform3fv(p.location("uDiffuseColor"), 1, glm::value_ptr(shading.diffuse));
        f.glUniform3fv(p.location("uF0"), 1, glm::value_ptr(shading.f0));
        f.glUniform1f(p.location("uRoughness"), shading.roughness);
        f.glUniform3fv(p.location("uView"), 1, glm::value_ptr(toCamera));
        f.glUniform1f(p.location("uAmbient"), scene.ambient);
        f.glUniform1f(p.location("uSize"), float(surroundSize));
        f.glUniform1i(p.location("uHasEnvironment"), map ? 1 : 0);
        if (map) {
            bindEnvironment(*map);
            // The harmonics carry the intensity from here, so the shader applies uEnvironment to
            // the specular part alone.
            glm::vec3 sh[9];
            for (int i = 0; i < 9; ++i)
                sh[i] = map->irradianceSH()[i] * scene.environmentIntensity;
            f.glUniform1i(p.location("uSpecular"), 0);
            f.glUniform3fv(p.location("uSH"), 9, glm::value_ptr(sh[0]));
            f.glUniform1f(p.location("uEnvironment"), scene.environmentIntensity);
        }
        // The vertex shader makes its three corners from gl_VertexID, but the core profile still
        // wants a vertex array bound to draw.
        f.glBindVertexArray(emptyVertexArray.name());
        f.glDrawArrays(GL_TRIANGLES, 0, 3);
        f.glBindVertexArray(0);
        // Detaches the layer, so the framebuffer keeps no hold on the array that the lit pass
        // samples.
        f.glFramebufferTextureLayer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, 0, 0, 0);
        f.glBindTexture(GL_TEXTURE_2D, 0);
        // Recorded only once drawn, so a key in the map always has a finished layer.
        surroundLayers.emplace(key, layer);
        return layer;
    }

    // Resolves a multisampled drawing into the framebuffer, or filters a supersampled one down:
    // drawn, as the driver's scaled copy costs a software rasteriser several times as much.
    void downsample(const gpu::RenderTarget& drawn, unsigned intoFramebuffer, int size)
    {
        auto& f = gl3d::functions();
        GLboolean scissor = f.glIsEnabled(GL_SCISSOR_TEST), depthTest = f.glIsEnabled(GL_DEPTH_TEST);
        // Only what the model covers is filtered; the rest is cleared, which costs far less.
        f.glDisable(GL_SCISSOR_TEST);
        f.glBindFramebuffer(GL_FRAMEBUFFER, intoFramebuffer);
        f.glViewport(0, 0, size, size);
        f.glClearColor(0, 0, 0, 0);
        // Clears the whole output, with scissor off, so that nothing of an earlier image remains
        // outside the new covered rectangle.
        f.glClear(GL_COLOR_BUFFER_BIT);
        const glm::ivec4 rect = covered;
        if (rect.z > rect.x && rect.w > rect.y) {
            // The shader takes a single-sampled drawing of another size. A multisampled one has
            // the output's own size and is resolved by the blit below, which also stands in when
            // the shader is not available.
            gpu::Program* program = drawn.samples() == 1 && drawn.pixelWidth() != size
                                        ? programs.program(fullScreenVertex, downsampleFragment)
                                        : nullptr;
            if (program) {
                if (!emptyVertexArray.isLive())
                    emptyVertexArray = gpu::GpuObject(gpu::GpuObjectType::vertexArray);
                f.glDisable(GL_DEPTH_TEST);
                f.glEnable(GL_SCISSOR_TEST);
                f.glScissor(rect.x, rect.y, rect.z - rect.x, rect.w - rect.y);
                f.glUseProgram(program->name());
                f.glUniform1i(program->location("uImage"), 0);
                // At size 512 the first pixel's centre, 0.5, maps to 0.5 / 512, which in a 1024
                // image is texel position 1.0: the corner shared by the first four texels.
                f.glUniform1f(program->location("uScale"), 1.0f / float(size));
                f.glActiveTexture(GL_TEXTURE0);
                f.glBindTexture(GL_TEXTURE_2D, drawn.colorTexture());
                f.glBindVertexArray(emptyVertexArray.name());
                f.glDrawArrays(GL_TRIANGLES, 0, 3);
                f.glBindVertexArray(0);
                f.glBindTexture(GL_TEXTURE_2D, 0);
                f.glUseProgram(0);
                f.glDisable(GL_SCISSOR_TEST);
                if (depthTest) f.glEnable(GL_DEPTH_TEST);
            } else {
                // The covered rectangle is in output pixels, so the source side is scaled by k. A
                // resolve has k = 1, where both rectangles match, as GL requires of a multisampled
                // source.
                const int k = drawn.pixelWidth() / size;
                f.glBindFramebuffer(GL_READ_FRAMEBUFFER, drawn.framebuffer().name);
                f.glBindFramebuffer(GL_DRAW_FRAMEBUFFER, intoFramebuffer);
                f.glBlitFramebuffer(rect.x * k, rect.y * k, rect.z * k, rect.w * k, rect.x, rect.y, rect.z,
                                    rect.w, GL_COLOR_BUFFER_BIT, k == 1 ? GL_NEAREST : GL_LINEAR);
                f.glBindFramebuffer(GL_FRAMEBUFFER, intoFramebuffer);
            }
        }
        if (scissor) f.glEnable(GL_SCISSOR_TEST);
    }

    // Builds the lit program in one of two variants. The order matters: the version line must come
    // first, the define before the body that tests it, and the common part before the body that
    // uses its uniforms and octahedral.
    gpu::Program* litProgram(bool shadow)
    {
        std::string source = "#version 330 core\n";
        if (shadow) source += "#define SHADOW\n";
        source += lightingCommon;
        source += litFragmentBody;
        std::string log;
        return programs.program(litVertex, source, &log);
    }
};

Renderer3D& Renderer3D::shared()
{
    // Kept for the whole process, as the context is: GL torn down among static destructors races Qt.
    static Renderer3D* renderer = new Renderer3D;
    return *renderer;
}

Renderer3D::Renderer3D() : impl_(std::make_unique<Impl>()) {}
// Defined here, where Impl is complete, as the unique_ptr must be able to destroy it.
Renderer3D::~Renderer3D() = default;

std::size_t Renderer3D::meshBufferCount() const { return impl_->meshes.size(); }

// The texture is built around the handle once; renderInto then attaches each new image to that
// same handle, so the texture need not be replaced when the target is.
RenderOutput3D::RenderOutput3D()
    : handle_(std::make_shared<scene::GpuTextureHandle>()), texture_(scene::Texture::fromGpuImage(handle_))
{
}

RenderOutput3D::~RenderOutput3D()
{
    // Textures of it may outlive it in sprites and caches; they must not draw a name GL reuses.
    if (handle_) handle_->release();
}

// Releases its own handle first, for the same reason as the destructor: textures given out earlier
// must stop drawing the old image. Handle and texture move together, since the texture refers to
// that handle.
RenderOutput3D& RenderOutput3D::operator=(RenderOutput3D&& other) noexcept
{
    if (this != &other) {
        if (handle_) handle_->release();
        target_ = std::move(other.target_);
        handle_ = std::move(other.handle_);
        texture_ = std::move(other.texture_);
        pixelSize_ = other.pixelSize_;
    }
    return *this;
}

// An output that was never rendered into is not lost, merely empty; readBack tells the two apart.
bool RenderOutput3D::isLost() const
{
    return target_ && handle_->generation() != gpu::GpuContext::shared().generation();
}

graphics::Bitmap Renderer3D::render(const Scene3D& scene, const RenderSettings3D& settings)
{
    RenderOutput3D& output = impl_->ownOutput(settings);
    renderInto(scene, settings, output, false);
    return readBack(output);
}

// Draws into a shared output and returns no pixels, leaving its effect in the timings.
void Renderer3D::renderOnly(const Scene3D& scene, const RenderSettings3D& settings, bool waitForGpu)
{
    renderInto(scene, settings, impl_->ownOutput(settings), waitForGpu);
}

void Renderer3D::render(const Scene3D& scene, const RenderSettings3D& settings, RenderOutput3D& output)
{
    renderInto(scene, settings, output, false);
}

// Sizes the output for the route, draws, and brings the result down if needed. For 256 pixels at 4
// supersampled samples, both the drawing and the image are 512 a side; for 512 pixels the drawing
// is 1024 and the image 512.
void Renderer3D::renderInto(const Scene3D& scene, const RenderSettings3D& settings, RenderOutput3D& output,
                            bool waitForGpu)
{
    impl_->begin();
    const Route route = routeFor(settings);
    const int size = settings.pixelSize;
    const int drawSize = route == Route::resolved ? size : size * supersampleFactor(settings.samples);
    // A supersampled image drawn straight in keeps its drawn size: the sprite's linear filtering
    // averages it as it shows it, which saves a pass and the wait for it.
    const int imageSize = route == Route::direct ? drawSize : size;
    // The direct route draws into the output itself, which then needs a depth buffer; on the
    // others the depth belongs to the shared draw target.
    const gpu::TargetDepth depth = route == Route::direct ? gpu::TargetDepth::buffer : gpu::TargetDepth::none;
    const std::uint64_t generation = gpu::GpuContext::shared().generation();
    scene::GpuTextureHandle& handle = *output.handle_;
    if (!output.target_ || handle.generation() != generation || output.target_->pixelWidth() != imageSize ||
        output.target_->depth() != depth) {
        // The old image (of another size, or of a lost context) goes first, so GL may reuse its memory.
        handle.release();
        output.target_.reset();
        output.target_.emplace(imageSize, imageSize, 1, gpu::TargetFormat{1, depth});
        handle.attach(imageSize, imageSize, output.target_->colorTexture(), generation);
    } else {
        handle.markChanged();
    }
    output.pixelSize_ = size;
    if (route == Route::direct) {
        draw(scene, settings, *output.target_, waitForGpu);
        // Set after draw, which resets all the stats when it starts.
        stats_.resolveMs = 0;
        return;
    }
    gpu::RenderTarget& drawn = impl_->drawTarget(drawSize, route == Route::resolved ? settings.samples : 1);
    draw(scene, settings, drawn, waitForGpu);
    auto start = std::chrono::steady_clock::now();
    impl_->downsample(drawn, output.target_->framebuffer().name, size);
    // GL queues its work, so without this wait the time covers issuing the commands, not running
    // them.
    if (waitForGpu) gl3d::functions().glFinish();
    stats_.resolveMs = since(start);
}

// Returns a bitmap of the requested size whatever the route. A direct supersampled image is still
// twice that size, say 512 for 256, so factor is 2 and it is averaged here; on the other routes it
// is 1.
graphics::Bitmap Renderer3D::readBack(const RenderOutput3D& output)
{
    if (!output.target_) throw gpu::GpuError(gpu::GpuErrorCode::readBackFailed, "nothing was rendered yet");
    if (output.isLost())
        throw gpu::GpuError(gpu::GpuErrorCode::readBackFailed, "the image's context was lost");
    graphics::Bitmap image = output.target_->readBack();
    const int factor = image.width() / output.pixelSize_;
    return factor > 1 ? boxFiltered(image, factor) : image;
}

// Draws the scene into the target, which may be larger than settings.pixelSize, and leaves covered
// set for downsample. The order is fixed: collect and sort, prepare materials, shadow pass, lit
// pass, restore state.
void Renderer3D::draw(const Scene3D& scene, const RenderSettings3D& settings, gpu::RenderTarget& target,
                      bool waitForGpu)
{
    Impl& impl = *impl_;
    auto& f = gl3d::functions();
    stats_ = {};

    const Camera3D& camera = scene.camera;
    const glm::mat4 view = glm::lookAt(camera.position, camera.target, camera.up);
    const glm::vec3 toCamera = glm::normalize(camera.position - camera.target);
    std::vector<DrawItem>& items = impl.items;
    items.clear();
    if (scene.root) collect(*scene.root, glm::mat4(1.0f), items);
    for (DrawItem& item : items) {
        const Bounds3D& b = item.node->mesh->bounds();
        // The distance of the bounds' centre along the direction to the camera, so a larger value
        // is nearer. It only sets the drawing order: the depth test decides what is visible, so a
        // rough value costs speed and not correctness.
        item.depth = glm::dot(glm::vec3(item.world * glm::vec4((b.min + b.max) * 0.5f, 1)), toCamera);
        stats_.triangles += item.node->mesh->triangleCount();
    }
    // Nearest first, so the depth test rejects hidden fragments before they are shaded.
    std::sort(items.begin(), items.end(),
              [](const DrawItem& a, const DrawItem& b) { return a.depth > b.depth; });

    // Saved to be switched back on at the end, as the caller may have them on. The surround tables
    // need them off as much as the two passes do.
    GLboolean blend = f.glIsEnabled(GL_BLEND), scissor = f.glIsEnabled(GL_SCISSOR_TEST),
              stencil = f.glIsEnabled(GL_STENCIL_TEST);
    f.glDisable(GL_BLEND);
    f.glDisable(GL_SCISSOR_TEST);
    f.glDisable(GL_STENCIL_TEST);
    f.glDisable(GL_CULL_FACE);
    f.glEnable(GL_DEPTH_TEST);
    f.glDepthFunc(GL_LESS);
    // The depth mask also governs glClear, so it must be on for the depth clears below to have an
    // effect.
    f.glDepthMask(GL_TRUE);

    // Each material's constants, and its surround table drawn now, before any pass begins.
    const glm::vec3 keyDirection = glm::normalize(scene.key.position),
                    fillDirection = glm::normalize(scene.fill.position);
    const glm::vec3 keyHalf = glm::normalize(keyDirection + toCamera),
                    fillHalf = glm::normalize(fillDirection + toCamera);
    // Works out the shading of each distinct material once, however many runs use it. Returns
    // false as soon as the tables have no free layer, leaving the shadings incomplete.
    auto prepare = [&] {
        impl.shadings.clear();
        for (const DrawItem& item : items)
            for (const Primitive3D& run : item.node->mesh->primitives()) {
                const Material3D& m = materialOf(*item.node, run);
                if (impl.shadings.count(&m)) continue;
                Shading shading;
                // Keeps alpha at 0.0016 or more. With alpha 0 and the normal along the half
                // vector, the shader's distribution would come to 0 / 0.
                shading.roughness = std::clamp(m.roughness, 0.04f, 1.0f);
                shading.alpha = shading.roughness * shading.roughness;
                // A full metal has no diffuse part and reflects in its base colour; a non-metal
                // keeps its base colour as diffuse and reflects 4 % of light head on.
                shading.diffuse = m.baseColor * (1 - m.metallic);
                shading.f0 = glm::mix(glm::vec3(0.04f), m.baseColor, m.metallic);
                shading.keyFresnel = schlick(shading.f0, glm::dot(toCamera, keyHalf));
                shading.fillFresnel = schlick(shading.f0, glm::dot(toCamera, fillHalf));
                shading.tint = m.multiply * exposure;
                shading.layer = impl.surround(shading, scene, toCamera);
                if (shading.layer < 0) return false;
                impl.shadings.emplace(&m, shading);
            }
        return true;
    };
    // Full after a long run of other materials: start the tables afresh.
    if (!prepare()) {
        // Forgetting the keys is enough: numbering restarts at layer 0 and the new tables
        // overwrite the old texels. The second prepare clears the shadings too, so no layer number
        // from the first attempt is used.
        impl.surroundLayers.clear();
        prepare();
    }

    // Draws the items in sorted order with a program already in use. The shadow pass passes false
    // for materials, as depth needs only the model matrix and the geometry.
    auto drawAll = [&](gpu::Program& program, bool materials) {
        int model = program.location("uModel"), normalMatrix = program.location("uNormalMatrix");
        int diffuse = program.location("uDiffuseColor"), f0 = program.location("uF0"),
            alpha = program.location("uAlpha"), keyFresnel = program.location("uKeyFresnel"),
            fillFresnel = program.location("uFillFresnel"), multiply = program.location("uMultiply"),
            layer = program.location("uLayer");
        // Starts empty so that the first run sends its material. Uniforms belong to a program, so
        // this must not be carried from one call to the next.
        const Material3D* bound = nullptr;
        for (const DrawItem& item : items) {
            MeshBuffers& b = impl.buffers(*item.node->mesh);
            f.glUniformMatrix4fv(model, 1, GL_FALSE, glm::value_ptr(item.world));
            // A mirroring transform turns the winding round.
            f.glFrontFace(glm::determinant(glm::mat3(item.world)) < 0 ? GL_CW : GL_CCW);
            if (materials) {
                // Keeps normals at right angles to the surface under uneven scale: stretching x by
                // 2 multiplies a normal's x by 0.5. The fragment shader normalises the length.
                glm::mat3 n = glm::inverseTranspose(glm::mat3(item.world));
                f.glUniformMatrix3fv(normalMatrix, 1, GL_FALSE, glm::value_ptr(n));
            }
            f.glBindVertexArray(b.vertexArray.name());
            for (const Primitive3D& run : item.node->mesh->primitives()) {
                if (run.indexCount == 0) continue;
                if (materials) {
                    const Material3D& m = materialOf(*item.node, run);
                    if (&m != bound) {
                        const Shading& shading = impl.shadings.at(&m);
                        f.glUniform3fv(diffuse, 1, glm::value_ptr(shading.diffuse));
                        f.glUniform3fv(f0, 1, glm::value_ptr(shading.f0));
                        // firstIndex counts indices, while GL wants a byte offset into the bound
                        // index buffer: index 6 starts at byte 24.
                        f.glUniform1f(alpha, shading.alpha);
                        f.glUniform3fv(keyFresnel, 1, glm::value_ptr(shading.keyFresnel));
                        f.glUniform3fv(fillFresnel, 1, glm::value_ptr(shading.fillFresnel));
                        f.glUniform3fv(multiply, 1, glm::value_ptr(shading.tint));
                        f.glUniform1f(layer, float(std::max(shading.layer, 0)));
                        bound = &m;
                    }
                }
                f.glDrawElements(
                    GL_TRIANGLES, static_cast<GLsizei>(run.indexCount), GL_UNSIGNED_INT,
                    reinterpret_cast<const void*>(static_cast<std::uintptr_t>(run.firstIndex) * 4));
            }
        }
        f.glBindVertexArray(0);
        f.glFrontFace(GL_CCW);
    };

    // Shadow pass: the key light's depth in an orthographic box fitted around what is drawn.
    glm::mat4 lightViewProjection(1.0f);
    // An empty scene is left out because the box fitted below would have no corners to fit, and
    // would stay inside out.
    bool shadows = settings.shadowMapSize > 0 && scene.key.castsShadow && !items.empty();
    auto start = std::chrono::steady_clock::now();
    ShadowMap* shadowMap = nullptr;
    if (shadows) {
        // lookAt needs an up vector that is not parallel to the view. Within about 8° of vertical
        // (cosine above 0.99) z is used instead of y.
        const glm::vec3 up = std::abs(keyDirection.y) > 0.99f ? glm::vec3(0, 0, 1) : glm::vec3(0, 1, 0);
        // Looks the way the light travels, from the origin. The eye's place does not matter, as
        // the projection is orthographic and its box is fitted in this space.
        const glm::mat4 lightView = glm::lookAt(glm::vec3(0), -keyDirection, up);
        glm::vec3 lo(std::numeric_limits<float>::max()), hi(-std::numeric_limits<float>::max());
        for (const DrawItem& item : items) {
            const Bounds3D& b = item.node->mesh->bounds();
            const glm::mat4 toLight = lightView * item.world;
            for (int i = 0; i < 8; ++i) {
                glm::vec3 p(toLight * glm::vec4(corner(b, i), 1));
                lo = glm::min(lo, p);
                hi = glm::max(hi, p);
            }
        }
        // Never wider than the light's own reach; a sliver of margin keeps edges off the border.
        const float margin = 0.5f;
        // With a reach of 100, a model from -120 to 80 gives lo = -100 and hi = 80.5. The depth
        // limits are so wide that in effect only x and y are cut.
        lo = glm::max(lo - margin, glm::vec3(-scene.key.shadowScale, -scene.key.shadowScale, -1e6f));
        hi = glm::min(hi + margin, glm::vec3(scene.key.shadowScale, scene.key.shadowScale, 1e6f));
        // Looking down −z: near is −hi.z, far −lo.z.
        lightViewProjection = glm::ortho(lo.x, hi.x, lo.y, hi.y, -hi.z, -lo.z) * lightView;
        // Texels as fine as the asked map's over the light's whole reach, but only as many as the
        // model covers (rounded, so few sizes are kept).
        const float extent = std::max(hi.x - lo.x, hi.y - lo.y);
        // For a 1024 map, a reach of 200 and an extent of 100: 1024 × 100 / 400 / 64 = 4, so the
        // map is 4 × 64 = 256 a side. The clamp then holds it between 64 and the size asked for.
        const int needed =
            int(std::ceil(float(settings.shadowMapSize) * extent / (2 * scene.key.shadowScale) / 64));
        shadowMap = &impl.shadowMap(std::clamp(needed * 64, 64, settings.shadowMapSize));
        f.glBindFramebuffer(GL_FRAMEBUFFER, shadowMap->framebuffer.name());
        f.glViewport(0, 0, shadowMap->size, shadowMap->size);
        f.glClearDepthf(1);
        f.glClear(GL_DEPTH_BUFFER_BIT);
        // The offset keeps lit faces from shadowing themselves, whatever their winding.
        f.glEnable(GL_POLYGON_OFFSET_FILL);
        // Back faces cast: a lit face never meets its own depth.
        f.glEnable(GL_CULL_FACE);
        f.glCullFace(GL_FRONT);
        f.glPolygonOffset(1.5f, 2.0f);
        gpu::Program* depth = impl.programs.program(depthVertex, depthFragment);
        // With no program the map stays cleared to 1, the farthest depth, against which nothing
        // compares as shadowed.
        if (depth) {
            f.glUseProgram(depth->name());
            f.glUniformMatrix4fv(depth->location("uViewProjection"), 1, GL_FALSE,
                                 glm::value_ptr(lightViewProjection));
            drawAll(*depth, false);
        }
        f.glDisable(GL_POLYGON_OFFSET_FILL);
        f.glDisable(GL_CULL_FACE);
        // The lit pass turns culling on without naming a face, so back faces must be the ones
        // culled again from here on.
        f.glCullFace(GL_BACK);
        if (waitForGpu) f.glFinish();
    }
    stats_.shadowMs = since(start);

    start = std::chrono::steady_clock::now();
    // A supersampled target is twice the asked size, giving 1 × 2 × 2 = 4 samples; a multisampled
    // one has factor 1 and counts its own samples.
    const int factor = target.pixelWidth() / settings.pixelSize;
    stats_.samples = target.samples() * factor * factor;
    const int drawSize = target.pixelWidth();
    f.glBindFramebuffer(GL_FRAMEBUFFER, target.framebuffer().name);
    f.glViewport(0, 0, drawSize, drawSize);
    // Alpha 0 leaves whatever no mesh covers transparent, while the lit shader writes alpha 1.
    f.glClearColor(0, 0, 0, 0);
    f.glClearDepthf(1);
    f.glClearStencil(0);
    f.glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    // The rigs' meshes are closed and single-sided, as glTF's default material is.
    f.glEnable(GL_CULL_FACE);
    const glm::mat4 viewProjection =
        glm::ortho(-camera.scale, camera.scale, -camera.scale, camera.scale, camera.near, camera.far) * view;
    // The projection is orthographic, so w is 1 and clip coordinates serve as normalised ones.
    // Starting inside out, at 1 and -1, makes lo.x > hi.x hold when nothing is drawn, which gives
    // an empty rectangle.
    glm::vec2 lo(1), hi(-1);
    for (const DrawItem& item : items) {
        const glm::mat4 toClip = viewProjection * item.world;
        for (int i = 0; i < 8; ++i) {
            const glm::vec2 p(toClip * glm::vec4(corner(item.node->mesh->bounds(), i), 1));
            lo = glm::min(lo, p);
            hi = glm::max(hi, p);
        }
    }
    const auto pixel = [&](float ndc) { return (ndc * 0.5f + 0.5f) * float(settings.pixelSize); };
    // Rounded outwards with a pixel to spare, then cut to the image: at 256 pixels, -0.5 to 0.5
    // maps to 64 to 192 and is kept as 63 to 193. It is in output pixels even when the target is
    // larger.
    impl.covered =
        lo.x > hi.x
            ? glm::ivec4(0)
            : glm::clamp(glm::ivec4(int(std::floor(pixel(lo.x))) - 1, int(std::floor(pixel(lo.y))) - 1,
                                    int(std::ceil(pixel(hi.x))) + 1, int(std::ceil(pixel(hi.y))) + 1),
                         0, settings.pixelSize);
    gpu::Program* program = impl.litProgram(shadowMap != nullptr);
    if (program) {
        gpu::Program& p = *program;
        f.glUseProgram(p.name());
        f.glUniformMatrix4fv(p.location("uViewProjection"), 1, GL_FALSE, glm::value_ptr(viewProjection));
        f.glUniformMatrix4fv(p.location("uLightViewProjection"), 1, GL_FALSE,
                             glm::value_ptr(lightViewProjection));
        f.glUniform3fv(p.location("uView"), 1, glm::value_ptr(toCamera));
        f.glUniform3fv(p.location("uKeyDirection"), 1, glm::value_ptr(keyDirection));
        f.glUniform3fv(p.location("uFillDirection"), 1, glm::value_ptr(fillDirection));
        f.glUniform3fv(p.location("uKeyHalf"), 1, glm::value_ptr(keyHalf));
        f.glUniform3fv(p.location("uFillHalf"), 1, glm::value_ptr(fillHalf));
        f.glUniform1f(p.location("uKey"), scene.key.intensity);
        f.glUniform1f(p.location("uFill"), scene.fill.intensity);
        // The units are fixed across the file: 0 for the environment and the downsample source, 1
        // for the shadow map, 2 for the surround tables.
        f.glUniform1i(p.location("uSurround"), 2);
        f.glActiveTexture(GL_TEXTURE2);
        f.glBindTexture(GL_TEXTURE_2D_ARRAY, impl.surroundTables.name());
        if (shadowMap) {
            f.glUniform1i(p.location("uShadow"), 1);
            f.glUniform1f(p.location("uShadowAlpha"), scene.key.shadowAlpha);
            f.glActiveTexture(GL_TEXTURE1);
            f.glBindTexture(GL_TEXTURE_2D, shadowMap->depth.name());
        }
        f.glActiveTexture(GL_TEXTURE0);
        drawAll(p, true);
        // The next render draws into the shadow map and the tables again, so they are not left
        // bound for sampling. Unit 0 ends up active, as bindEnvironment expects.
        f.glActiveTexture(GL_TEXTURE2);
        f.glBindTexture(GL_TEXTURE_2D_ARRAY, 0);
        f.glActiveTexture(GL_TEXTURE1);
        f.glBindTexture(GL_TEXTURE_2D, 0);
        f.glActiveTexture(GL_TEXTURE0);
        f.glBindTexture(GL_TEXTURE_2D, 0);
        f.glUseProgram(0);
    }
    f.glDisable(GL_CULL_FACE);
    if (waitForGpu) f.glFinish();
    stats_.mainMs = since(start);

    // Depth testing and culling are left off whatever they were before; the three saved switches
    // go back on if they were on. The target stays bound, with its viewport.
    f.glDisable(GL_DEPTH_TEST);
    if (blend) f.glEnable(GL_BLEND);
    if (scissor) f.glEnable(GL_SCISSOR_TEST);
    if (stencil) f.glEnable(GL_STENCIL_TEST);
}

} // namespace platform::render
