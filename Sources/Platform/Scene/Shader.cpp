/*
 * Numbers shaders as they are constructed and replaces uniforms by name when adding them.
 */
#include "Platform/Scene/Shader.hpp"

#include <atomic>

namespace platform::scene {

Shader::Shader(std::string source, std::vector<std::shared_ptr<Uniform>> uniforms)
    : source_(std::move(source))
{
    // Atomic, so shaders built on different threads get different ids, starting at 1.
    static std::atomic<std::uint64_t> counter{0};
    id_ = ++counter;
    // Nulls are dropped here, and a later duplicate takes the earlier one's slot.
    for (auto& u : uniforms)
        addUniform(std::move(u));
}

std::shared_ptr<Uniform> Shader::uniform(std::string_view name) const
{
    for (const auto& u : uniforms_)
        if (u->name() == name) return u;
    return nullptr;
}

void Shader::addUniform(std::shared_ptr<Uniform> uniform)
{
    if (!uniform) return;
    for (auto& u : uniforms_) {
        if (u->name() == uniform->name()) {
            u = std::move(uniform);
            return;
        }
    }
    uniforms_.push_back(std::move(uniform));
}

} // namespace platform::scene
