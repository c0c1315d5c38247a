/*
 * Compiles and links GLSL pairs and remembers the outcome, good or bad, under a key made of both
 * sources. A request first drops what an older context generation left, then looks up the pair; on
 * a miss it takes the vertex stage from its own map or compiles it, compiles the fragment stage,
 * links, and stores the entry. Programs look up their uniform locations lazily and keep them as
 * well.
 */
#include "Platform/Gpu/ProgramCache.hpp"

#include "Private/Gl.hpp"

#include <algorithm>

namespace platform::gpu {

namespace {

// A shader's or program's info log, given the matching pair of getters.
template <class Parameter, class Log>
std::string infoLog(QOpenGLExtraFunctions& f, GLuint object, Parameter parameter, Log read)
{
    // The length GL reports counts the closing zero, so the text is cut at the first zero: "abc"
    // reports 4 and ends as 3 characters. A length of 0 still gets one zeroed byte and becomes an
    // empty string.
    GLint length = 0;
    (f.*parameter)(object, GL_INFO_LOG_LENGTH, &length);
    std::string log(std::max(length, 1), '\0');
    (f.*read)(object, length, nullptr, log.data());
    log.resize(log.find('\0') == std::string::npos ? log.size() : log.find('\0'));
    return log;
}

// The shader, or 0 with the log filled.
GLuint compileStage(QOpenGLExtraFunctions& f, GLenum stage, std::string_view text, std::string& log)
{
    GLuint shader = f.glCreateShader(stage);
    const char* data = text.data();
    // A string_view need not end in a zero, so the length is passed explicitly.
    GLint length = GLint(text.size());
    f.glShaderSource(shader, 1, &data, &length);
    f.glCompileShader(shader);
    GLint ok = 0;
    f.glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok) return shader;
    log =
        infoLog(f, shader, &QOpenGLExtraFunctions::glGetShaderiv, &QOpenGLExtraFunctions::glGetShaderInfoLog);
    f.glDeleteShader(shader);
    return 0;
}

} // namespace

int Program::location(std::string_view uniform)
{
    auto found = locations_.find(std::string(uniform));
    if (found != locations_.end()) return found->second;
    std::string name(uniform);
    int at = gl::functions().glGetUniformLocation(object_.name(), name.c_str());
    // A location of -1 is kept too, so an unused uniform is asked for only once.
    locations_.emplace(std::move(name), at);
    return at;
}

void ProgramCache::forgetLost()
{
    auto generation = GpuContext::shared().generation();
    if (generation == generation_) return;
    // The old objects carry the old generation, so clearing only forgets their names and deletes
    // nothing in the new context.
    clear();
    generation_ = generation;
}

void ProgramCache::clear()
{
    programs_.clear();
    vertexStages_.clear();
}

unsigned ProgramCache::vertexStage(std::string_view source, std::string& log)
{
    auto found = vertexStages_.find(std::string(source));
    if (found != vertexStages_.end()) return found->second.name();
    GLuint shader = compileStage(gl::functions(), GL_VERTEX_SHADER, source, log);
    // A failure is not stored here; the caller keeps it, with the log, in the entry for the pair.
    if (!shader) return 0;
    vertexStages_.emplace(std::string(source), GpuObject::adopt(GpuObjectType::shader, shader));
    return shader;
}

Program* ProgramCache::program(std::string_view vertexSource, std::string_view fragmentSource,
                               std::string* log)
{
    forgetLost();
    std::string key;
    key.reserve(vertexSource.size() + 1 + fragmentSource.size());
    // The zero byte marks where the vertex source ends; without it "a" with "bc" and "ab" with "c"
    // would share a key.
    key.append(vertexSource).push_back('\0');
    key.append(fragmentSource);
    auto found = programs_.find(key);
    if (found == programs_.end()) {
        auto& f = gl::functions();
        Entry entry;
        GLuint vertex = vertexStage(vertexSource, entry.log);
        GLuint fragment = vertex ? compileStage(f, GL_FRAGMENT_SHADER, fragmentSource, entry.log) : 0;
        if (fragment) {
            GLuint linked = f.glCreateProgram();
            f.glAttachShader(linked, vertex);
            f.glAttachShader(linked, fragment);
            f.glLinkProgram(linked);
            // GL keeps an attached shader until its program goes, so only the cached vertex stage
            // needs an owner here.
            f.glDeleteShader(fragment);
            GLint ok = 0;
            f.glGetProgramiv(linked, GL_LINK_STATUS, &ok);
            if (ok) {
                entry.program = std::make_unique<Program>();
                entry.program->object_ = GpuObject::adopt(GpuObjectType::program, linked);
            } else {
                entry.log = infoLog(f, linked, &QOpenGLExtraFunctions::glGetProgramiv,
                                    &QOpenGLExtraFunctions::glGetProgramInfoLog);
                f.glDeleteProgram(linked);
            }
        }
        found = programs_.emplace(std::move(key), std::move(entry)).first;
    }
    if (!found->second.program && log) *log = found->second.log;
    // The cache owns the program: the pointer lasts until clear, or until a call that finds a new
    // context generation.
    return found->second.program.get();
}

} // namespace platform::gpu
