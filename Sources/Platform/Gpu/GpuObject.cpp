/*
 * Makes, moves and deletes single GL names, each stamped with the context generation it was made
 * in. Deletion goes through reset, which compares that stamp with the shared context's generation
 * before it touches GL, because a remade context may have given the same number to another object.
 */
#include "Platform/Gpu/GpuObject.hpp"

#include "Private/Gl.hpp"

#include <utility>

namespace platform::gpu {

GpuObject::GpuObject(GpuObjectType type) : type_(type), generation_(GpuContext::shared().generation())
{
    auto& f = gl::functions();
    switch (type) {
    case GpuObjectType::texture:
        f.glGenTextures(1, &name_);
        break;
    case GpuObjectType::buffer:
        f.glGenBuffers(1, &name_);
        break;
    case GpuObjectType::vertexArray:
        f.glGenVertexArrays(1, &name_);
        break;
    case GpuObjectType::framebuffer:
        f.glGenFramebuffers(1, &name_);
        break;
    case GpuObjectType::renderbuffer:
        f.glGenRenderbuffers(1, &name_);
        break;
    case GpuObjectType::shader:
    case GpuObjectType::program:
        break; // made by compiling and linking: see adopt
    }
}

// The name must come from the current generation, since that is the one stamped on it here.
GpuObject GpuObject::adopt(GpuObjectType type, unsigned name)
{
    GpuObject object;
    object.type_ = type;
    object.name_ = name;
    object.generation_ = GpuContext::shared().generation();
    return object;
}

GpuObject& GpuObject::operator=(GpuObject&& other) noexcept
{
    // Without this test a self-move would delete the very name it should keep.
    if (this != &other) {
        reset();
        type_ = other.type_;
        // The source is left with 0, so its destructor deletes nothing.
        name_ = std::exchange(other.name_, 0);
        generation_ = other.generation_;
    }
    return *this;
}

// The name is tested first, so asking an empty object never brings up the shared context.
bool GpuObject::isLive() const { return name_ && GpuContext::shared().generation() == generation_; }

void GpuObject::reset()
{
    if (!name_) return;
    // Cleared before the checks below, so the object ends up empty on each way out and a second
    // reset does nothing.
    unsigned name = std::exchange(name_, 0);
    // The context is kept for the process; objects die with their owners while it is current.
    if (GpuContext::shared().generation() != generation_ ||
        QOpenGLContext::currentContext() != &gl::qtContext())
        return;
    auto& f = gl::functions();
    switch (type_) {
    case GpuObjectType::texture:
        f.glDeleteTextures(1, &name);
        break;
    case GpuObjectType::buffer:
        f.glDeleteBuffers(1, &name);
        break;
    case GpuObjectType::vertexArray:
        f.glDeleteVertexArrays(1, &name);
        break;
    case GpuObjectType::framebuffer:
        f.glDeleteFramebuffers(1, &name);
        break;
    case GpuObjectType::renderbuffer:
        f.glDeleteRenderbuffers(1, &name);
        break;
    case GpuObjectType::shader:
        f.glDeleteShader(name);
        break;
    case GpuObjectType::program:
        f.glDeleteProgram(name);
        break;
    }
}

} // namespace platform::gpu
