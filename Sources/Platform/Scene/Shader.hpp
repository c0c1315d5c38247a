#pragma once

#include "Platform/Scene/Uniform.hpp"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace platform::scene {

// A GLSL fragment program with its named uniforms. The renderer compiles it on first draw and
// caches the program by `id`; the source never changes after construction.
//
// Inside the program: `v_tex_coord` is the texture coordinate (0…1 over a sprite, over a
// shape's path bounding box, y-up), `u_texture` the node's texture and `u_alpha` its accumulated
// alpha; the node's own shading (texture times colour) is `default_shading()`.
class Shader {
public:
    explicit Shader(std::string source, std::vector<std::shared_ptr<Uniform>> uniforms = {});
    static std::shared_ptr<Shader> make(std::string source,
                                        std::vector<std::shared_ptr<Uniform>> uniforms = {})
    {
        return std::make_shared<Shader>(std::move(source), std::move(uniforms));
    }

    std::uint64_t id() const { return id_; }
    const std::string& source() const { return source_; }
    const std::vector<std::shared_ptr<Uniform>>& uniforms() const { return uniforms_; }
    // The uniform of that name, null when there is none.
    std::shared_ptr<Uniform> uniform(std::string_view name) const;
    // Adds a uniform, replacing one of the same name.
    void addUniform(std::shared_ptr<Uniform> uniform);

private:
    std::uint64_t id_;
    std::string source_;
    std::vector<std::shared_ptr<Uniform>> uniforms_;
};

} // namespace platform::scene
