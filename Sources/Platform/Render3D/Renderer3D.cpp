#include "Platform/Render3D/Renderer3D.hpp"

#include "Platform/Gpu/GpuContext.hpp"
#include "Platform/Gpu/GpuError.hpp"
#include "Platform/Gpu/GpuObject.hpp"
#include "Platform/Gpu/ProgramCache.hpp"
#include "Platform/Gpu/RenderTarget.hpp"
#include "Platform/Render3D/Private/Gl.hpp"

#include <glm/gtc/matrix_inverse.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include <chrono>
#include <map>
#include <unordered_map>

namespace platform::render {

namespace {

constexpr const char* litVertex = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
uniform mat4 uModel;
uniform mat3 uNormalMatrix;
uniform mat4 uViewProjection;
uniform mat4 uLightViewProjection;
out vec3 vNormal;
out vec4 vLight;
void main() {
    vec4 world = uModel * vec4(aPosition, 1.0);
    vNormal = uNormalMatrix * aNormal;
    vLight = uLightViewProjection * world;
    gl_Position = uViewProjection * world;
}
)";

constexpr const char* litFragment = R"(#version 330 core
in vec3 vNormal;
in vec4 vLight;
uniform vec3 uBaseColor;
uniform float uMetallic;
uniform float uRoughness;
uniform vec3 uMultiply;
uniform vec3 uView;
uniform vec3 uKeyDirection;
uniform vec3 uFillDirection;
uniform float uKey;
uniform float uFill;
uniform float uAmbient;
uniform vec3 uSH[9];
uniform float uEnvironment;
uniform int uHasEnvironment;
uniform sampler2D uSpecular;
uniform int uHasShadow;
uniform sampler2D uShadow;
uniform float uShadowAlpha;
uniform float uShadowBias;
uniform vec2 uShadowTexel;
uniform float uExposure;
out vec4 fragColor;
const float PI = 3.14159265;

float ggx(float nh, float a) { float a2 = a * a; float d = nh * nh * (a2 - 1.0) + 1.0; return a2 / (PI * d * d); }
float visibility(float nv, float nl, float a) { float k = a * 0.5; return 0.25 / ((nv * (1.0 - k) + k) * (nl * (1.0 - k) + k)); }
vec3 schlick(vec3 f0, float vh) { return f0 + (1.0 - f0) * pow(1.0 - vh, 5.0); }

// Intensity 1 lights a white matte surface facing the light to 1.
vec3 direct(vec3 n, vec3 v, vec3 l, vec3 diffuseColor, vec3 f0, float a) {
    float nl = dot(n, l);
    if (nl <= 0.0) return vec3(0.0);
    vec3 h = normalize(l + v);
    float nh = max(dot(n, h), 0.0), vh = max(dot(v, h), 0.0), nv = max(dot(n, v), 1e-3);
    vec3 f = schlick(f0, vh);
    vec3 specular = ggx(nh, a) * visibility(nv, nl, a) * f;
    return ((1.0 - f) * diffuseColor / PI + specular) * nl * PI;
}

vec3 irradiance(vec3 n) {
    return max(uSH[0] * 0.282095
        + uSH[1] * 0.488603 * n.y + uSH[2] * 0.488603 * n.z + uSH[3] * 0.488603 * n.x
        + uSH[4] * 1.092548 * n.x * n.y + uSH[5] * 1.092548 * n.y * n.z
        + uSH[6] * 0.315392 * (3.0 * n.z * n.z - 1.0) + uSH[7] * 1.092548 * n.x * n.z
        + uSH[8] * 0.546274 * (n.x * n.x - n.y * n.y), vec3(0.0));
}

// An analytic fit of the split-sum environment BRDF.
vec2 environmentBrdf(float roughness, float nv) {
    const vec4 c0 = vec4(-1.0, -0.0275, -0.572, 0.022);
    const vec4 c1 = vec4(1.0, 0.0425, 1.04, -0.04);
    vec4 r = roughness * c0 + c1;
    float a004 = min(r.x * r.x, exp2(-9.28 * nv)) * r.x + r.y;
    return vec2(-1.04, 1.04) * a004 + r.zw;
}

vec2 equirect(vec3 d) {
    return vec2(0.5 + atan(d.x, -d.z) / (2.0 * PI), acos(clamp(d.y, -1.0, 1.0)) / PI);
}

float lit() {
    if (uHasShadow == 0) return 1.0;
    vec3 p = vLight.xyz / vLight.w * 0.5 + 0.5;
    if (p.x <= 0.0 || p.x >= 1.0 || p.y <= 0.0 || p.y >= 1.0 || p.z >= 1.0) return 1.0;
    float shadowed = 0.0;
    for (int y = -1; y <= 1; ++y)
        for (int x = -1; x <= 1; ++x)
            shadowed += texture(uShadow, p.xy + vec2(x, y) * uShadowTexel).r < p.z - uShadowBias ? 1.0 : 0.0;
    return 1.0 - uShadowAlpha * shadowed / 9.0;
}

vec3 filmic(vec3 x) { return clamp(x * (2.51 * x + 0.03) / (x * (2.43 * x + 0.59) + 0.14), 0.0, 1.0); }
vec3 srgb(vec3 c) { return mix(c * 12.92, 1.055 * pow(c, vec3(1.0 / 2.4)) - 0.055, step(0.0031308, c)); }

void main() {
    vec3 n = normalize(vNormal);
    if (!gl_FrontFacing) n = -n;
    vec3 v = normalize(uView);
    float roughness = clamp(uRoughness, 0.04, 1.0);
    float a = roughness * roughness;
    vec3 diffuseColor = uBaseColor * (1.0 - uMetallic);
    vec3 f0 = mix(vec3(0.04), uBaseColor, uMetallic);
    vec3 color = direct(n, v, normalize(uKeyDirection), diffuseColor, f0, a) * uKey * lit();
    color += direct(n, v, normalize(uFillDirection), diffuseColor, f0, a) * uFill;
    color += uAmbient * (diffuseColor + f0);
    if (uHasEnvironment != 0) {
        float nv = max(dot(n, v), 1e-3);
        vec2 brdf = environmentBrdf(roughness, nv);
        vec3 r = reflect(-v, n);
        vec3 prefiltered = textureLod(uSpecular, equirect(r), roughness * 4.0).rgb;
        color += (irradiance(n) * diffuseColor + prefiltered * (f0 * brdf.x + brdf.y)) * uEnvironment;
    }
    color *= uMultiply * uExposure;
    fragColor = vec4(srgb(filmic(color)), 1.0);
}
)";

constexpr const char* depthVertex = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
uniform mat4 uModel;
uniform mat4 uViewProjection;
void main() { gl_Position = uViewProjection * uModel * vec4(aPosition, 1.0); }
)";

constexpr const char* depthFragment = R"(#version 330 core
void main() {}
)";

struct MeshBuffers {
    gpu::GpuObject vertexArray, vertices, indices;
};

struct DrawItem {
    const Node3D* node;
    glm::mat4 world;
};

void collect(const Node3D& node, const glm::mat4& parent, std::vector<DrawItem>& into)
{
    if (node.hidden) return;
    glm::mat4 world = parent * node.localTransform();
    if (node.mesh && !node.mesh->indices().empty()) into.push_back({&node, world});
    for (const Node3DPtr& child : node.children())
        collect(*child, world, into);
}

double since(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

} // namespace

struct Renderer3D::Impl {
    std::uint64_t generation = 0;
    gpu::ProgramCache programs;
    std::unordered_map<std::uint64_t, MeshBuffers> meshes;
    std::map<std::pair<int, int>, gpu::RenderTarget> targets; // (size, samples)
    std::map<int, gpu::RenderTarget> shadowTargets;
    const EnvironmentMap* environment = nullptr;
    gpu::GpuObject specular;

    void begin()
    {
        auto& context = gpu::GpuContext::shared();
        context.makeCurrent();
        if (context.generation() != generation) {
            meshes.clear();
            targets.clear();
            shadowTargets.clear();
            specular = {};
            environment = nullptr;
            generation = context.generation();
        }
    }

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
        f.glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex3D),
                                reinterpret_cast<const void*>(offsetof(Vertex3D, normal)));
        f.glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, b.indices.name());
        f.glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                       static_cast<GLsizeiptr>(mesh.indices().size() * sizeof(std::uint32_t)),
                       mesh.indices().data(), GL_STATIC_DRAW);
        f.glBindVertexArray(0);
        return meshes.emplace(mesh.id(), std::move(b)).first->second;
    }

    gpu::RenderTarget& target(int size, int samples)
    {
        auto key = std::make_pair(size, samples);
        auto found = targets.find(key);
        if (found != targets.end()) return found->second;
        return targets.emplace(key, gpu::RenderTarget(size, size, 1, {samples, gpu::TargetDepth::buffer}))
            .first->second;
    }

    gpu::RenderTarget& shadowTarget(int size)
    {
        auto found = shadowTargets.find(size);
        if (found != shadowTargets.end()) return found->second;
        return shadowTargets.emplace(size, gpu::RenderTarget(size, size, 1, {1, gpu::TargetDepth::texture}))
            .first->second;
    }

    // The environment's specular levels as one mip chain, uploaded once per map and generation.
    void bindEnvironment(const EnvironmentMap& map)
    {
        auto& f = gl3d::functions();
        if (environment != &map || !specular.isLive()) {
            specular = gpu::GpuObject(gpu::GpuObjectType::texture);
            f.glBindTexture(GL_TEXTURE_2D, specular.name());
            f.glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
            for (int level = 0; level < EnvironmentMap::specularLevels; ++level) {
                const EnvironmentImage& image = map.specular(level);
                f.glTexImage2D(GL_TEXTURE_2D, level, GL_RGB16F, image.width, image.height, 0, GL_RGB,
                               GL_FLOAT, image.texels.data());
            }
            f.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, 0);
            f.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, EnvironmentMap::specularLevels - 1);
            f.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
            f.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
            f.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
            f.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
            environment = &map;
        } else {
            f.glBindTexture(GL_TEXTURE_2D, specular.name());
        }
    }
};

Renderer3D& Renderer3D::shared()
{
    // Kept for the whole process, as the context is: GL torn down among static destructors races Qt.
    static Renderer3D* renderer = new Renderer3D;
    return *renderer;
}

Renderer3D::Renderer3D() : impl_(std::make_unique<Impl>()) {}
Renderer3D::~Renderer3D() = default;

std::size_t Renderer3D::meshBufferCount() const { return impl_->meshes.size(); }

RenderOutput3D::RenderOutput3D()
    : handle_(std::make_shared<scene::GpuTextureHandle>()), texture_(scene::Texture::fromGpuImage(handle_))
{
}

RenderOutput3D::~RenderOutput3D()
{
    // Textures of it may outlive it in sprites and caches; they must not draw a name GL reuses.
    if (handle_) handle_->release();
}

RenderOutput3D& RenderOutput3D::operator=(RenderOutput3D&& other) noexcept
{
    if (this != &other) {
        if (handle_) handle_->release();
        target_ = std::move(other.target_);
        handle_ = std::move(other.handle_);
        texture_ = std::move(other.texture_);
    }
    return *this;
}

bool RenderOutput3D::isLost() const
{
    return target_ && handle_->generation() != gpu::GpuContext::shared().generation();
}

graphics::Bitmap Renderer3D::render(const Scene3D& scene, const RenderSettings3D& settings)
{
    return draw(scene, settings, false).readBack();
}

void Renderer3D::renderOnly(const Scene3D& scene, const RenderSettings3D& settings, bool waitForGpu)
{
    gpu::RenderTarget& target = draw(scene, settings, waitForGpu);
    auto start = std::chrono::steady_clock::now();
    target.resolve();
    if (waitForGpu) gl3d::functions().glFinish();
    stats_.resolveMs = since(start);
}

void Renderer3D::render(const Scene3D& scene, const RenderSettings3D& settings, RenderOutput3D& output)
{
    gpu::RenderTarget& drawn = draw(scene, settings, false);
    auto start = std::chrono::steady_clock::now();
    const std::uint64_t generation = gpu::GpuContext::shared().generation();
    scene::GpuTextureHandle& handle = *output.handle_;
    if (!output.target_ || handle.generation() != generation ||
        output.target_->pixelWidth() != drawn.pixelWidth()) {
        // The old image (of another size, or of a lost context) goes first, so GL may reuse its memory.
        handle.release();
        output.target_.reset();
        output.target_.emplace(drawn.pixelWidth(), drawn.pixelHeight());
        handle.attach(drawn.pixelWidth(), drawn.pixelHeight(), output.target_->colorTexture(), generation);
    } else {
        handle.markChanged();
    }
    // The multisampled drawing resolves straight into the output's texture.
    auto& f = gl3d::functions();
    f.glBindFramebuffer(GL_READ_FRAMEBUFFER, drawn.framebuffer().name);
    f.glBindFramebuffer(GL_DRAW_FRAMEBUFFER, output.target_->framebuffer().name);
    GLboolean scissor = f.glIsEnabled(GL_SCISSOR_TEST);
    f.glDisable(GL_SCISSOR_TEST);
    f.glBlitFramebuffer(0, 0, drawn.pixelWidth(), drawn.pixelHeight(), 0, 0, drawn.pixelWidth(),
                        drawn.pixelHeight(), GL_COLOR_BUFFER_BIT, GL_NEAREST);
    if (scissor) f.glEnable(GL_SCISSOR_TEST);
    stats_.resolveMs = since(start);
}

graphics::Bitmap Renderer3D::readBack(const RenderOutput3D& output)
{
    if (!output.target_) throw gpu::GpuError(gpu::GpuErrorCode::readBackFailed, "nothing was rendered yet");
    if (output.isLost())
        throw gpu::GpuError(gpu::GpuErrorCode::readBackFailed, "the image's context was lost");
    return output.target_->readBack();
}

gpu::RenderTarget& Renderer3D::draw(const Scene3D& scene, const RenderSettings3D& settings, bool waitForGpu)
{
    Impl& impl = *impl_;
    impl.begin();
    auto& f = gl3d::functions();
    stats_ = {};

    std::vector<DrawItem> items;
    if (scene.root) collect(*scene.root, glm::mat4(1.0f), items);
    Bounds3D bounds;
    for (const DrawItem& item : items) {
        const Bounds3D& b = item.node->mesh->bounds();
        for (int corner = 0; corner < 8; ++corner) {
            glm::vec3 p{corner & 1 ? b.max.x : b.min.x, corner & 2 ? b.max.y : b.min.y,
                        corner & 4 ? b.max.z : b.min.z};
            bounds.add(glm::vec3(item.world * glm::vec4(p, 1)));
        }
        stats_.triangles += item.node->mesh->triangleCount();
    }

    GLboolean blend = f.glIsEnabled(GL_BLEND), scissor = f.glIsEnabled(GL_SCISSOR_TEST),
              stencil = f.glIsEnabled(GL_STENCIL_TEST);
    f.glDisable(GL_BLEND);
    f.glDisable(GL_SCISSOR_TEST);
    f.glDisable(GL_STENCIL_TEST);
    f.glDisable(GL_CULL_FACE);
    f.glEnable(GL_DEPTH_TEST);
    f.glDepthFunc(GL_LESS);
    f.glDepthMask(GL_TRUE);

    auto drawAll = [&](gpu::Program& program, bool materials) {
        int model = program.location("uModel"), normalMatrix = program.location("uNormalMatrix");
        int base = program.location("uBaseColor"), metallic = program.location("uMetallic"),
            roughness = program.location("uRoughness"), multiply = program.location("uMultiply");
        for (const DrawItem& item : items) {
            MeshBuffers& b = impl.buffers(*item.node->mesh);
            f.glUniformMatrix4fv(model, 1, GL_FALSE, glm::value_ptr(item.world));
            if (materials) {
                glm::mat3 n = glm::inverseTranspose(glm::mat3(item.world));
                f.glUniformMatrix3fv(normalMatrix, 1, GL_FALSE, glm::value_ptr(n));
            }
            f.glBindVertexArray(b.vertexArray.name());
            for (const Primitive3D& run : item.node->mesh->primitives()) {
                if (run.indexCount == 0) continue;
                if (materials) {
                    static const Material3D fallback;
                    const auto& list = item.node->materials;
                    const Material3D& m = run.materialSlot >= 0 &&
                                                  static_cast<std::size_t>(run.materialSlot) < list.size() &&
                                                  list[run.materialSlot]
                                              ? *list[run.materialSlot]
                                              : fallback;
                    f.glUniform3fv(base, 1, glm::value_ptr(m.baseColor));
                    f.glUniform1f(metallic, m.metallic);
                    f.glUniform1f(roughness, m.roughness);
                    f.glUniform3fv(multiply, 1, glm::value_ptr(m.multiply));
                }
                f.glDrawElements(
                    GL_TRIANGLES, static_cast<GLsizei>(run.indexCount), GL_UNSIGNED_INT,
                    reinterpret_cast<const void*>(static_cast<std::uintptr_t>(run.firstIndex) * 4));
            }
        }
        f.glBindVertexArray(0);
    };

    // Shadow pass: the key light's depth, its frustum fitted around the model.
    glm::mat4 lightViewProjection(1.0f);
    bool shadows = settings.shadowMapSize > 0 && scene.key.castsShadow && !bounds.empty;
    auto start = std::chrono::steady_clock::now();
    gpu::RenderTarget* shadowMap = nullptr;
    if (shadows) {
        glm::vec3 center = (bounds.min + bounds.max) * 0.5f;
        float radius = std::max(glm::length(bounds.max - bounds.min) * 0.5f, 1.0f);
        radius = std::min(radius, scene.key.shadowScale);
        glm::vec3 direction = glm::normalize(scene.key.position);
        glm::vec3 up = std::abs(direction.y) > 0.99f ? glm::vec3(0, 0, 1) : glm::vec3(0, 1, 0);
        glm::mat4 view = glm::lookAt(center + direction * (radius + 10), center, up);
        lightViewProjection = glm::ortho(-radius, radius, -radius, radius, 1.0f, 2 * radius + 20) * view;
        shadowMap = &impl.shadowTarget(settings.shadowMapSize);
        shadowMap->clear();
        f.glBindFramebuffer(GL_FRAMEBUFFER, shadowMap->framebuffer().name);
        f.glViewport(0, 0, settings.shadowMapSize, settings.shadowMapSize);
        f.glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
        gpu::Program* depth = impl.programs.program(depthVertex, depthFragment);
        if (depth) {
            f.glUseProgram(depth->name());
            f.glUniformMatrix4fv(depth->location("uViewProjection"), 1, GL_FALSE,
                                 glm::value_ptr(lightViewProjection));
            drawAll(*depth, false);
        }
        f.glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        if (waitForGpu) f.glFinish();
    }
    stats_.shadowMs = since(start);

    start = std::chrono::steady_clock::now();
    gpu::RenderTarget& target = impl.target(settings.pixelSize, settings.samples);
    stats_.samples = target.samples();
    target.clear();
    f.glBindFramebuffer(GL_FRAMEBUFFER, target.framebuffer().name);
    f.glViewport(0, 0, settings.pixelSize, settings.pixelSize);
    std::string log;
    gpu::Program* program = impl.programs.program(litVertex, litFragment, &log);
    if (program) {
        const Camera3D& camera = scene.camera;
        glm::mat4 view = glm::lookAt(camera.position, camera.target, camera.up);
        glm::mat4 projection =
            glm::ortho(-camera.scale, camera.scale, -camera.scale, camera.scale, camera.near, camera.far);
        glm::mat4 viewProjection = projection * view;
        gpu::Program& p = *program;
        f.glUseProgram(p.name());
        f.glUniformMatrix4fv(p.location("uViewProjection"), 1, GL_FALSE, glm::value_ptr(viewProjection));
        f.glUniformMatrix4fv(p.location("uLightViewProjection"), 1, GL_FALSE,
                             glm::value_ptr(lightViewProjection));
        glm::vec3 toCamera = camera.position - camera.target;
        f.glUniform3fv(p.location("uView"), 1, glm::value_ptr(toCamera));
        f.glUniform3fv(p.location("uKeyDirection"), 1, glm::value_ptr(scene.key.position));
        f.glUniform3fv(p.location("uFillDirection"), 1, glm::value_ptr(scene.fill.position));
        f.glUniform1f(p.location("uKey"), scene.key.intensity);
        f.glUniform1f(p.location("uFill"), scene.fill.intensity);
        f.glUniform1f(p.location("uAmbient"), scene.ambient);
        f.glUniform1f(p.location("uExposure"), exposure);
        f.glUniform1i(p.location("uHasShadow"), shadowMap ? 1 : 0);
        f.glUniform1f(p.location("uShadowAlpha"), scene.key.shadowAlpha);
        f.glUniform1i(p.location("uShadow"), 1);
        f.glUniform1i(p.location("uSpecular"), 0);
        if (shadowMap) {
            f.glUniform2f(p.location("uShadowTexel"), 1.0f / settings.shadowMapSize,
                          1.0f / settings.shadowMapSize);
            f.glUniform1f(p.location("uShadowBias"), 0.004f);
            f.glActiveTexture(GL_TEXTURE1);
            f.glBindTexture(GL_TEXTURE_2D, shadowMap->depthTexture());
        }
        f.glActiveTexture(GL_TEXTURE0);
        if (scene.environment) {
            impl.bindEnvironment(*scene.environment);
            glm::vec3 sh[9];
            for (int i = 0; i < 9; ++i)
                sh[i] = scene.environment->irradianceSH()[i];
            f.glUniform3fv(p.location("uSH"), 9, glm::value_ptr(sh[0]));
            f.glUniform1f(p.location("uEnvironment"), scene.environmentIntensity);
            f.glUniform1i(p.location("uHasEnvironment"), 1);
        } else {
            f.glUniform1i(p.location("uHasEnvironment"), 0);
        }
        drawAll(p, true);
        f.glActiveTexture(GL_TEXTURE1);
        f.glBindTexture(GL_TEXTURE_2D, 0);
        f.glActiveTexture(GL_TEXTURE0);
        f.glBindTexture(GL_TEXTURE_2D, 0);
        f.glUseProgram(0);
    }
    if (waitForGpu) f.glFinish();
    stats_.mainMs = since(start);

    f.glDisable(GL_DEPTH_TEST);
    if (blend) f.glEnable(GL_BLEND);
    if (scissor) f.glEnable(GL_SCISSOR_TEST);
    if (stencil) f.glEnable(GL_STENCIL_TEST);
    return target;
}

} // namespace platform::render
