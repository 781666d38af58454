// libFuzzer target: any bytes as a ghost image, as .SEQ and as .GHT, through everything that
// reads an image. Sanitizers report any read outside the image, overflow or crash.

#include "Ghost_Summary.h"
#include "Export_Formats.h"
#include "Ght_Seq_Export.h"
#include "Memory_IO.h"
#include "Single_Byte_Text.h"
#include "Timing_Report.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <deque>

using namespace trailscope;

namespace {

// Hands out the input in blocks whose sizes the input's first bytes choose, so the loader's
// short-block and size-change paths are fuzzed too.
class TFuzz_Source final : public TBlock_Source {
  public:
    TFuzz_Source(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {
        for (std::size_t i = 0; i < std::min<std::size_t>(size, 3); ++i)
            blocks_.push_back(data[i] % 4 == 0 ? std::size_t(data[i]) * 200 : Load_Block_Size);
    }
    std::uint64_t Size() override { return size_ - std::min(size_, shrink_); }
    std::uint64_t Position() override { return position_; }
    std::size_t Read(std::uint8_t* buffer, std::size_t count) override {
        std::size_t n = std::min<std::uint64_t>(count, Size() > position_ ? Size() - position_ : 0);
        if (!blocks_.empty()) {
            n = std::min(n, blocks_.front());
            blocks_.pop_front();
        }
        std::memcpy(buffer, data_ + position_, n);
        position_ += n;
        if (size_ > 0 && data_[size_ - 1] == 0xA5)
            shrink_ += 1000; // the file shrinks while it is read
        return n;
    }

  private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t position_ = 0;
    std::size_t shrink_ = 0;
    std::deque<std::size_t> blocks_;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    {
        TFuzz_Source source(data, size);
        TFlexible_Byte_Array loaded;
        if (Load_Source_To_Array(source, loaded) == Load_Ok && (loaded.size() != size || !std::equal(loaded.begin(), loaded.end(), data)))
            __builtin_trap();
    }

    const TFlexible_Byte_Array image(data, data + size);
    for (const bool is_ght : {false, true}) {
        for (const bool full : {false, true}) {
            const TGhost_Summary summary = Build_Ghost_Summary(image, is_ght, full, is_ght ? "/r/fuzz.GHT" : "fuzz.seq");
            (void)Build_Timing_Report(summary);
            // The base name travels as the window hands it to the writers.
            const std::string base = Utf8_To_Cp1252(summary.Base_Layer_Name);
            if (Cp1252_To_Utf8(Utf8_To_Cp1252(Cp1252_To_Utf8(base))) != Cp1252_To_Utf8(base))
                __builtin_trap();
            if (!full)
                continue;
            const TTime_Dword_Array table = Get_Section_Times(image, is_ght);
            if (table.size() < 12 || table.size() > 15 || table.back() != Section_Sentinel)
                __builtin_trap();
            // Only by-section mode has inter-section points; the other combinations repeat work
            // that slows the fuzzer down on large inputs.
            TText_List list;
            struct TMode { bool By_Section, Inter; };
            for (const auto& format : Export_Formats)
                for (const TMode mode : {TMode{false, false}, TMode{true, false}, TMode{true, true}}) {
                    format.Write(image, list,
                                 {.Is_Ght = is_ght, .By_Section = mode.By_Section, .Include_Inter_Sections = mode.Inter,
                                  .Base_Name = base});
                    if (list.Count() == 0 || list.Text().size() < list.Count() * 2)
                        __builtin_trap();
                }
        }
    }
    (void)Utf8_To_Cp1252(std::string_view(reinterpret_cast<const char*>(data), size));
    return 0;
}
