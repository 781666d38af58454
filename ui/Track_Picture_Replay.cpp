#include "Track_Picture.h"
#include "Track_Picture_Style.h"

#include <QPainter>

namespace trailscope {

using namespace track_picture;

void TTrack_Picture::Paint_Replay(QPainter& painter, QSizeF size) const {
    // The others first, so that the reference's car stays on top where they meet.
    for (std::size_t k = Replay_Cars.size(); k-- > 0;) {
        const TReplay_Mark& car = Replay_Cars[k];
        const QColor colour = Qt_Colour(Ghost_Colour(car.Ghost));
        // Each piece of the trail more opaque than the one before: it fades into the past.
        const std::size_t n = car.Trail.size();
        for (std::size_t i = 1; i < n; ++i) {
            QColor faded = colour;
            faded.setAlphaF(0.7 * double(i) / double(n - 1));
            painter.setPen(QPen(faded, 3.5, Qt::SolidLine, Qt::RoundCap));
            painter.drawLine(To_Screen(size, car.Trail[i - 1].X, car.Trail[i - 1].Y),
                             To_Screen(size, car.Trail[i].X, car.Trail[i].Y));
        }
        painter.setPen(QPen(Paper, 2));
        painter.setBrush(colour);
        painter.drawEllipse(To_Screen(size, car.At.X, car.At.Y), 6.5, 6.5);
    }
}

} // namespace trailscope
