#pragma once

#include "Platform/Gpu/ProgramCache.hpp"
#include "Platform/Render/ShaderSource.hpp"

#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

namespace platform::render {

struct ShaderFailure {
    std::string source;
    std::string log;
};

// The programs node shaders become, keyed by their fragment source and compiled on first use. The
// source is the body a node's shader carries (see ShaderSource.hpp for what it may use); the empty
// source is the built-in shading. A source that fails is reported once, with its log, and
// remembered as failed, so the nodes carrying it draw with the built-in shading instead.
class ShaderCache {
public:
    ShaderCache();
    ShaderCache(const ShaderCache&) = delete;
    ShaderCache& operator=(const ShaderCache&) = delete;

    // Null when the source does not compile or link. Needs the shared context current.
    gpu::Program* program(const std::string& source, ProgramKind kind = ProgramKind::texture);
    gpu::Program& builtin(ProgramKind kind = ProgramKind::texture) { return *program({}, kind); }

    // Called once per failing source; by default the failure goes to standard error.
    void setFailureHandler(std::function<void(const ShaderFailure&)> handler)
    {
        onFailure_ = std::move(handler);
    }
    const std::vector<ShaderFailure>& failures() const { return failures_; }

    // Forgets every program (the context that held them is gone).
    void abandon();

private:
    gpu::Program* compile(const std::string& source, ProgramKind kind);

    gpu::ProgramCache compiled_;
    std::unordered_map<std::string, gpu::Program*> programs_[3]; // by kind
    // Sources that failed, whatever kind they were compiled for: reported once.
    std::unordered_map<std::string, bool> failed_;
    std::vector<ShaderFailure> failures_;
    std::function<void(const ShaderFailure&)> onFailure_;
};

} // namespace platform::render
