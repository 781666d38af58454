#pragma once

// A ghost whose records come a block at a time, as a gate lets them through; a block may fail as
// a file that became shorter. For the track view's reading in a thread: its tests and its pictures.

#include "Ghost_Builder.h"
#include "Ghost_Layout.h"
#include "Ghost_Source.h"
#include "Memory_IO.h"

#include <QSemaphore>

#include <algorithm>
#include <cstdint>
#include <memory>

namespace trailscope::test {

class TGated_Source final : public TGhost_Source {
  public:
    TGated_Source(const ghostgen::TGhost_Plan& plan, std::size_t block)
        : TGhost_Source(plan.Ght ? TGhost_Kind::Ght : TGhost_Kind::Seq), block_(block) {
        const std::vector<std::uint8_t> bytes = ghostgen::Build_Ghost(plan);
        image_.assign(bytes.begin(), bytes.end());
        const TImage_Source whole(image_, kind_);
        header_ = whole.Header();
        race_ = whole.Race();
        record_count_ = whole.Record_Count();
    }
    void For_Each_Block(const TVisit& visit) const override {
        const std::uint8_t* records = image_.data() + Header_Offset(Seq_Offset::Records, kind_);
        for (std::uint64_t done = 0; done < record_count_; done += block_) {
            Gate->acquire();
            if (done >= Fail_At)
                throw TIo_Error("gated.SEQ", "Cannot read file", "it became shorter while it was read");
            visit(records + done * Record_Size,
                  static_cast<std::size_t>(std::min<std::uint64_t>(block_, record_count_ - done)));
        }
    }
    std::shared_ptr<QSemaphore> Gate = std::make_shared<QSemaphore>();
    std::uint64_t Fail_At = UINT64_MAX; // the first record whose block fails

  private:
    TFlexible_Byte_Array image_;
    std::size_t block_;
};

} // namespace trailscope::test
