#pragma once

// The text list that the timing report and every export fill: lines joined with CR LF, held
// whole or passed on to a file in chunks.

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <utility>

namespace trailscope {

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
