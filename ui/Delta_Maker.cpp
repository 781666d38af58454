#include "Delta_Maker.h"

#include <new>

namespace trailscope {

void TDelta_Maker::Start(std::shared_ptr<const TTrack> reference, const TGhost_Race& reference_race,
                         std::shared_ptr<const TTrack> other, const TGhost_Race& other_race,
                         const TDelta_Options& options) {
    work_.Run([this, reference, reference_race, other, other_race, options]() -> TBackground_Work::TDelivery {
        QString failure;
        try {
            auto made = Prepare_Delta(reference, reference_race, other, other_race, options);
            return [this, made] { emit Made(made); };
        } catch (const TDelta_Error& error) {
            failure = QString::fromUtf8(error.what());
        } catch (const std::bad_alloc&) {
            failure = QStringLiteral("there is not enough memory for the delta of these ghosts");
        } catch (const std::exception& error) {
            failure = QString::fromUtf8(error.what());
        }
        return [this, failure] { emit Failed(failure); };
    });
}

} // namespace trailscope
