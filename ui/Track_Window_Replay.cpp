// The track view's replay under the map, kept to the ghosts and the delta shown.

#include "Application.h"
#include "Compare_Model.h"
#include "Delta_Drawing.h"
#include "Delta_Panel.h"
#include "Delta_Plot_View.h"
#include "Delta_Text.h"
#include "Flow_Layout.h"
#include "Ghost_File.h"
#include "Ghost_Layout.h"
#include "Memory_Tools.h"
#include "Mini_Sector_Model.h"
#include "Picture_File.h"
#include "Qt_Palette.h"
#include "Qt_Text.h"
#include "Replay_Panel.h"
#include "Trace_Panel.h"
#include "Trace_Plot_View.h"
#include "Track_Loader.h"
#include "Track_Window.h"
#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QShortcut>
#include <QSignalBlocker>
#include <QSplitter>
#include <QTableView>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <map>

namespace trailscope {

void TTrack_Window::Update_Replay() {
    if (!has_ghost_ || !reference_track_ || reference_track_->Track.Points.empty()) {
        Replay_Panel->Set_Replay(nullptr, {});
        Replay_Panel->hide();
        replay_space_->setEnabled(false);
        return;
    }
    // The tracks are shared with the picture, not copied.
    const auto track_of = [](const std::shared_ptr<const TPrepared_Track>& prepared) {
        return std::shared_ptr<const TTrack>(prepared, &prepared->Track);
    };
    // The shown others whose records are read, each with its delta once made.
    std::vector<TReplay_Other> others;
    QStringList names{file_name_.Leaf().Shown};
    replay_ghosts_ = {0};
    const std::vector<std::shared_ptr<const TPrepared_Delta>>& deltas = Delta_Panel->Deltas();
    for (std::size_t k = 0; k < others_.size(); ++k) {
        if (!others_[k].Track || !others_[k].Shown)
            continue;
        TReplay_Other other;
        other.Track = track_of(others_[k].Track);
        other.Race = others_[k].Race;
        if (k < deltas.size() && deltas[k])
            other.Delta = deltas[k]->Delta;
        others.push_back(std::move(other));
        names << others_[k].Name;
        replay_ghosts_.push_back(k + 1);
    }
    // Alone, the reference's traces place it along its line for the plots' cursor.
    std::shared_ptr<const TChannels> channels;
    if (!Delta() && Trace_Panel->Traces())
        channels = Trace_Panel->Traces()->Reference;
    Replay_Panel->Set_Replay(std::make_shared<const TReplay>(TReplay_Ghost{track_of(reference_track_), race_},
                                                             std::move(others), std::move(channels)),
                             names);
    Replay_Panel->show();
    replay_space_->setEnabled(true);
}

void TTrack_Window::Show_Replay() {
    TTrack_Picture& picture = View->Picture;
    const bool had_cars = !picture.Replay_Cars.empty();
    picture.Replay_Cars.clear();
    const std::shared_ptr<const TReplay>& replay = Replay_Panel->Replay();
    if (!replay || !Replay_Panel->Active()) {
        if (had_cars)
            View->update();
        return;
    }
    // The active replay owns the plots' cursor: the marks of a place pointed at before would be
    // another moment's.
    picture.Cars.reset();
    const TReplay_Frame& frame = Replay_Panel->Frame();
    for (std::size_t k = 0; k < frame.Cars.size(); ++k)
        picture.Replay_Cars.push_back({frame.Cars[k].Place,
                                       replay->Trail(k, frame.Time, Replay_Panel->Mode()),
                                       k < replay_ghosts_.size() ? replay_ghosts_[k] : k});
    // Following, the map moves only when the car leaves its middle half: moving it redraws the
    // whole line, which a ghost of a million records cannot afford at every frame.
    if (Replay_Panel->Following() && !frame.Cars.empty()) {
        const TPlane_Point car = frame.Cars.front().Place;
        const QSizeF size = View->size();
        const QRectF middle(size.width() / 4, size.height() / 4, size.width() / 2, size.height() / 2);
        if (!middle.contains(picture.To_Screen(size, car.X, car.Y)))
            View->Centre_On(car.X, car.Y);
    }
    for (TDistance_Plot_View* plot : Plots())
        plot->Set_Cursor(frame.Distance);
    View->update();
}

void TTrack_Window::Jump_Replay(double distance) {
    const std::shared_ptr<const TReplay>& replay = Replay_Panel->Replay();
    if (!replay || !Replay_Panel->Active())
        return;
    if (const std::optional<double> time = replay->Time_At(distance))
        Replay_Panel->Set_Time(*time);
}

} // namespace trailscope
