#pragma once

#include <memory>

namespace platform::shell {

// A shared handle to a view or node held by raw pointer, so it stays alive while an event is
// delivered to it; null for null.
template <typename T> std::shared_ptr<T> keep(T* object)
{
    return object ? std::static_pointer_cast<T>(object->shared_from_this()) : nullptr;
}

} // namespace platform::shell
