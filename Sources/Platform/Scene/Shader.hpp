#pragma once

#include "Platform/Scene/Uniform.hpp"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace platform::scene {

// A GLSL fragment program with its named uniforms. The renderer compiles it on first draw and
// caches the program; what the source may use besides its own uniforms is the renderer's
// contract (Render/ShaderSource.hpp). The source never changes after construction.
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
