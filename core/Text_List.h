#pragma once

// The text list that the timing report and every export fill: lines joined with CR LF, held
// whole or passed on to a file in chunks.

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <functional>
#include <memory>
#include <string_view>
#include <utility>

namespace trailscope {

// An ordered list of text lines. The lines are kept already joined, each followed by CR LF,
// since that joined text is what every user of a list wants in the end (the clipboard, a saved
// script). A list given a sink passes its text on in chunks as it grows, so that a script of a
// million lines is written out without ever standing whole in memory. Lines may be built in
// place, so that an export of millions of points formats straight into the chunk.
class TText_List {
  public:
    using TSink = std::function<void(std::string_view)>;

    TText_List() = default;
    explicit TText_List(TSink sink, std::size_t chunk_bytes = 1 << 20)
        : sink_(std::move(sink)), chunk_bytes_(chunk_bytes) {
        Reserve(chunk_bytes_ + 4096);
    }

    // Empties the list; with a sink, what was passed on already stays passed on.
    void Clear() {
        size_ = 0;
        count_ = 0;
    }
    void Add(std::string_view line) {
        Add_In_Place(line.size(), [&](char* out) {
            if (!line.empty())
                std::memcpy(out, line.data(), line.size());
            return out + line.size();
        });
    }
    // Adds lines built in place: build(out) writes at most max_size bytes at out and returns
    // their end. The text holds lines - 1 CR LF of its own; the last one is added here.
    template <class Build> void Add_In_Place(std::size_t max_size, Build&& build, std::size_t lines = 1) {
        if (size_ + max_size + 2 > capacity_)
            Reserve(std::max(2 * capacity_, size_ + max_size + 2));
        char* end = build(data_.get() + size_);
        *end++ = '\r';
        *end++ = '\n';
        size_ = static_cast<std::size_t>(end - data_.get());
        count_ += lines;
        if (sink_ && size_ >= chunk_bytes_)
            Flush();
    }
    // Passes the text held on to the sink; without a sink it does nothing.
    void Flush() {
        if (sink_ && size_ > 0) {
            sink_(Text());
            size_ = 0;
        }
    }
    std::size_t Count() const { return count_; }
    // The lines held, each followed by CR LF, the last one included.
    std::string_view Text() const { return {data_.get(), size_}; }

  private:
    void Reserve(std::size_t capacity) {
        auto bigger = std::make_unique_for_overwrite<char[]>(capacity);
        if (size_ > 0)
            std::memcpy(bigger.get(), data_.get(), size_);
        data_ = std::move(bigger);
        capacity_ = capacity;
    }

    TSink sink_;
    std::size_t chunk_bytes_ = 0;
    std::unique_ptr<char[]> data_;
    std::size_t size_ = 0, capacity_ = 0;
    std::size_t count_ = 0;
};

} // namespace trailscope
