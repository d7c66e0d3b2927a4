// The deleter of a service whose table of virtual operations is shared with
// plug-ins and so has no destructor slot: its destructor is not virtual, and
// its owner deletes it as exactly the class it is. A unique_ptr of the
// service's class cannot take over an object of a derived class, as this
// deleter has no converting constructor.
//
// A service header specialises std::default_delete with it:
//   template <>
//   struct std::default_delete<CService> : ExactDelete<CService> {};
#pragma once

#include <memory>

template <class T>
struct ExactDelete {
    constexpr ExactDelete() noexcept = default;
    void operator()(T* object) const
    {
        static_assert(sizeof(T) > 0, "the type must be complete");
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdelete-non-virtual-dtor"
        delete object;
#pragma GCC diagnostic pop
    }
};
