#include "Platform/Render/ShaderCache.hpp"

#include "Platform/Render/GlApi.hpp"
#include "Platform/Render/ShaderSource.hpp"

#include <cstdio>

namespace platform::render {

namespace {

std::string shaderLog(QOpenGLExtraFunctions& f, GLuint shader)
{
    GLint length = 0;
    f.glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
    std::string log(std::max(length, 1), '\0');
    f.glGetShaderInfoLog(shader, length, nullptr, log.data());
    log.resize(log.find('\0') == std::string::npos ? log.size() : log.find('\0'));
    return log;
}

std::string programLog(QOpenGLExtraFunctions& f, GLuint program)
{
    GLint length = 0;
    f.glGetProgramiv(program, GL_INFO_LOG_LENGTH, &length);
    std::string log(std::max(length, 1), '\0');
    f.glGetProgramInfoLog(program, length, nullptr, log.data());
    log.resize(log.find('\0') == std::string::npos ? log.size() : log.find('\0'));
    return log;
}

// The shader, or 0 with the log filled.
GLuint compileStage(QOpenGLExtraFunctions& f, GLenum stage, const std::string& text, std::string& log)
{
    GLuint shader = f.glCreateShader(stage);
    const char* data = text.c_str();
    f.glShaderSource(shader, 1, &data, nullptr);
    f.glCompileShader(shader);
    GLint ok = 0;
    f.glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok) return shader;
    log = shaderLog(f, shader);
    f.glDeleteShader(shader);
    return 0;
}

} // namespace

int ShaderProgram::location(std::string_view uniform)
{
    auto found = locations_.find(std::string(uniform));
    if (found != locations_.end()) return found->second;
    std::string name(uniform);
    int at = gl::functions().glGetUniformLocation(id_, name.c_str());
    locations_.emplace(std::move(name), at);
    return at;
}

ShaderCache::ShaderCache()
    : onFailure_([](const ShaderFailure& failure) {
          std::fprintf(stderr, "shader failed to compile; drawing without it:\n%s\n", failure.log.c_str());
      })
{
}

ShaderCache::~ShaderCache()
{
    if (!QOpenGLContext::currentContext() || RenderContext::shared().generation() != generation_) return;
    auto& f = gl::functions();
    for (auto& programs : programs_)
        for (auto& [_, program] : programs)
            if (program) f.glDeleteProgram(program->id_);
    if (vertexShader_) f.glDeleteShader(vertexShader_);
}

void ShaderCache::abandon()
{
    for (auto& programs : programs_)
        programs.clear();
    vertexShader_ = 0;
}

ShaderProgram* ShaderCache::program(const std::string& source, NodeKind kind)
{
    auto& programs = programs_[static_cast<int>(kind)];
    auto found = programs.find(source);
    if (found != programs.end()) return found->second.get();
    auto made = failed_.contains(source) ? nullptr : compile(source, kind);
    return programs.emplace(source, std::move(made)).first->second.get();
}

std::unique_ptr<ShaderProgram> ShaderCache::compile(const std::string& source, NodeKind kind)
{
    auto& f = gl::functions();
    std::string log;
    if (!vertexShader_) {
        generation_ = RenderContext::shared().generation();
        vertexShader_ = compileStage(f, GL_VERTEX_SHADER, std::string(shader_source::vertex), log);
        if (!vertexShader_) throw std::logic_error("built-in vertex shader: " + log);
    }
    GLuint fragment = compileStage(f, GL_FRAGMENT_SHADER, shader_source::fragment(source, kind), log);
    GLuint program = 0;
    if (fragment) {
        program = f.glCreateProgram();
        f.glAttachShader(program, vertexShader_);
        f.glAttachShader(program, fragment);
        f.glLinkProgram(program);
        f.glDeleteShader(fragment);
        GLint ok = 0;
        f.glGetProgramiv(program, GL_LINK_STATUS, &ok);
        if (!ok) {
            log = programLog(f, program);
            f.glDeleteProgram(program);
            program = 0;
        }
    }
    if (!program) {
        if (source.empty()) throw std::logic_error("built-in fragment shader: " + log);
        failed_.emplace(source, true);
        failures_.push_back({source, log});
        if (onFailure_) onFailure_(failures_.back());
        return nullptr;
    }
    auto made = std::make_unique<ShaderProgram>();
    made->id_ = program;
    f.glUseProgram(program);
    f.glUniform1i(made->location("u_texture"), shader_source::textureUnit);
    f.glUniform1i(made->location("u_coverage"), shader_source::coverageUnit);
    return made;
}

} // namespace platform::render
