#pragma once

#include <cstdint>

namespace platform::gpu {

enum class GpuObjectType { texture, buffer, vertexArray, framebuffer, renderbuffer, shader, program };

// One GL object of the shared context, owned: deleted with its owner while the context that made
// it lives, and only forgotten when that context was lost (its name died with it). Every GPU
// object of the game is held by one of these, so a lost context never deletes a stranger's name.
class GpuObject {
public:
    GpuObject() = default;
    // A new object; the shared context must be current.
    explicit GpuObject(GpuObjectType type);
    // Takes over a name GL made (shaders and programs are created, not generated).
    static GpuObject adopt(GpuObjectType type, unsigned name);
    ~GpuObject() { reset(); }
    GpuObject(GpuObject&& other) noexcept { *this = static_cast<GpuObject&&>(other); }
    GpuObject& operator=(GpuObject&& other) noexcept;
    GpuObject(const GpuObject&) = delete;
    GpuObject& operator=(const GpuObject&) = delete;

    // 0 when there is none.
    unsigned name() const { return name_; }
    explicit operator bool() const { return name_ != 0; }
    // Whether the context that made it is still the shared context's generation.
    bool isLive() const;
    // Deletes the object now (when its context lives and is current) and holds none.
    void reset();

private:
    GpuObjectType type_ = GpuObjectType::texture;
    unsigned name_ = 0;
    std::uint64_t generation_ = 0;
};

} // namespace platform::gpu
