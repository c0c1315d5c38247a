/*
 * Hands out one GPU program per fragment source and kind, and remembers the answer, null included.
 * A miss goes to compile unless the source already failed for another kind. abandon drops the
 * programs but keeps the failed sources, so those are not tried again.
 */
#include "Platform/Render/ShaderCache.hpp"

#include "Private/Gl.hpp"

#include <cstdio>
#include <stdexcept>

namespace platform::render {

ShaderCache::ShaderCache()
    : onFailure_([](const ShaderFailure& failure) {
          std::fprintf(stderr, "shader failed to compile; drawing without it:\n%s\n", failure.log.c_str());
      })
{
}

void ShaderCache::abandon()
{
    for (auto& programs : programs_)
        programs.clear();
    compiled_.clear();
}

gpu::Program* ShaderCache::program(const std::string& source, ProgramKind kind)
{
    auto& programs = programs_[static_cast<int>(kind)];
    auto found = programs.find(source);
    if (found != programs.end()) return found->second;
    auto made = failed_.contains(source) ? nullptr : compile(source, kind);
    return programs.emplace(source, made).first->second;
}

gpu::Program* ShaderCache::compile(const std::string& source, ProgramKind kind)
{
    std::string log;
    gpu::Program* made =
        compiled_.program(shader_source::vertex, shader_source::fragment(source, kind), &log);
    if (!made) {
        // The empty source is the built-in shading, which has no other shading to fall back on.
        if (source.empty()) throw std::logic_error("built-in shader: " + log);
        failed_.emplace(source, true);
        failures_.push_back({source, log});
        if (onFailure_) onFailure_(failures_.back());
        return nullptr;
    }
    auto& f = gl::functions();
    // glUniform1i writes to the program in use, so this one is bound first, and it stays bound on
    // return.
    f.glUseProgram(made->name());
    f.glUniform1i(made->location("u_texture"), shader_source::textureUnit);
    f.glUniform1i(made->location("u_coverage"), shader_source::coverageUnit);
    return made;
}

} // namespace platform::render
