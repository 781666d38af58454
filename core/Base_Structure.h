#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <string>
#include <string_view>
#include <vector>

namespace trailscope {

// Leaves new elements uninitialised on resize: the loader overwrites every byte it allocates,
// and on this kind of machine touching fresh memory twice costs more than reading the file.
template <class T> struct TDefault_Init_Allocator : std::allocator<T> {
    template <class U> struct rebind {
        using other = TDefault_Init_Allocator<U>;
    };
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

// An ordered list of text lines. The lines are kept already joined, each followed by CR LF,
// since that joined text is what every user of a list wants in the end (the clipboard, a saved
// script). A list given a sink passes its text on in chunks as it grows, so that a script of a
// million lines is written out without ever standing whole in memory.
class TText_List {
  public:
    using TSink = std::function<void(std::string_view)>;

    TText_List() = default;
    explicit TText_List(TSink sink, std::size_t chunk_bytes = 1 << 20)
        : sink_(std::move(sink)), chunk_bytes_(chunk_bytes) {
        text_.reserve(chunk_bytes_ + 4096);
    }

    // Empties the list; with a sink, what was passed on already stays passed on.
    void Clear() {
        text_.clear();
        count_ = 0;
    }
    void Add(std::string_view line) {
        text_.append(line);
        text_.append("\r\n");
        ++count_;
        if (sink_ && text_.size() >= chunk_bytes_)
            Flush();
    }
    // Passes the text held on to the sink; without a sink it does nothing.
    void Flush() {
        if (sink_ && !text_.empty()) {
            sink_(text_);
            text_.clear();
        }
    }
    std::size_t Count() const { return count_; }
    // The lines held, each followed by CR LF, the last one included.
    const std::string& Text() const { return text_; }

  private:
    TSink sink_;
    std::size_t chunk_bytes_ = 0;
    std::string text_;
    std::size_t count_ = 0;
};

} // namespace trailscope
