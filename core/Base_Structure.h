#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace trailscope {

// A whole ghost file, byte i being the file's byte at offset i.
using TFlexible_Byte_Array = std::vector<std::uint8_t>;

// The section split table and other runs of ghost times.
using TTime_Dword_Array = std::vector<std::uint32_t>;

// An ordered list of text lines. The lines are kept already joined, each followed by CR LF,
// because that joined text is what every user of a list wants in the end (the clipboard, a
// saved script); a script of a million lines then costs its text plus one offset per line.
class TText_List {
  public:
    void Clear() {
        text_.clear();
        ends_.clear();
    }
    void Add(std::string_view line) {
        text_.append(line);
        text_.append("\r\n");
        ends_.push_back(text_.size());
    }
    // Room for roughly this many bytes and lines, to spare reallocations in big exports.
    void Reserve(std::size_t bytes, std::size_t lines) {
        text_.reserve(bytes);
        ends_.reserve(lines);
    }
    std::size_t Count() const { return ends_.size(); }
    // Line i without its CR LF.
    std::string_view Line(std::size_t i) const {
        const std::size_t begin = i == 0 ? 0 : ends_[i - 1];
        return std::string_view(text_).substr(begin, ends_[i] - 2 - begin);
    }
    // All lines, each followed by CR LF, the last one included.
    const std::string& Text() const { return text_; }

  private:
    std::string text_;
    std::vector<std::size_t> ends_;
};

} // namespace trailscope
