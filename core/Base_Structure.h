#pragma once

// The byte image of a ghost file and the array of ghost times that every layer passes around.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace trailscope {

// Leaves new elements uninitialised on resize: the loader overwrites every byte it allocates,
// and on this kind of machine touching fresh memory twice costs more than reading the file.
template <class T> struct TDefault_Init_Allocator : std::allocator<T> {
    template <class U> struct rebind { using other = TDefault_Init_Allocator<U>; };
    TDefault_Init_Allocator() = default;
    template <class U> TDefault_Init_Allocator(const TDefault_Init_Allocator<U>&) noexcept {}
    template <class U> void construct(U* p) noexcept { ::new (static_cast<void*>(p)) U; }
    template <class U, class... A> void construct(U* p, A&&... args) {
        ::new (static_cast<void*>(p)) U(std::forward<A>(args)...);
    }
};

// A whole ghost file, byte i being the file's byte at offset i.
using TFlexible_Byte_Array = std::vector<std::uint8_t, TDefault_Init_Allocator<std::uint8_t>>;

// The section split table and other runs of ghost times.
using TTime_Dword_Array = std::vector<std::uint32_t>;

} // namespace trailscope
