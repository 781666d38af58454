/*
 * Lets the user choose laps, has the deltas made for them and spreads the result over the plot,
 * the tables and the status line. A change of ghosts or laps ends in Start, which clears the
 * display and hands the work to the maker; its result comes back to Show, which keeps it and calls
 * Show_Chosen to draw it. others_, laps_ and deltas_ are matched by index, and chosen_ is an index
 * into them. Hiding a ghost or choosing another only redraws from the deltas already held. The
 * maker's cancel and failure go through Show_Nothing.
 */
#include "Delta_Panel.h"

#include "Delta_Maker.h"
#include "Delta_Plot_View.h"
#include "Flow_Layout.h"
#include "Loss_Model.h"
#include "Mini_Sector_Model.h"
#include "Qt_Palette.h"
#include "Qt_Text.h"
#include "Row_Table.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>

namespace trailscope {

TDelta_Panel::TDelta_Panel(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("Delta_Panel"));
    Status = new QLabel(this);
    Status->setObjectName(QStringLiteral("Delta_Status"));
    Status->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // A long message does not widen the window: it goes on in a second line (and whole in the
    // tooltip).
    Status->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    Status->setWordWrap(true);
    const QStringList laps{QStringLiteral("Whole race"), QStringLiteral("Lap 1"), QStringLiteral("Lap 2"),
                           QStringLiteral("Lap 3")};
    Reference_Lap_Box = new QComboBox(this);
    Reference_Lap_Box->setObjectName(QStringLiteral("Reference_Lap_Box"));
    Reference_Lap_Box->addItems(laps);
    Other_Lap_Box = new QComboBox(this);
    Other_Lap_Box->setObjectName(QStringLiteral("Other_Lap_Box"));
    Other_Lap_Box->addItems(laps);
    Map_Follows_Box = new QCheckBox(QStringLiteral("&Map follows the plot"), this);
    Map_Follows_Box->setToolTip(
        QStringLiteral("Zooming or dragging the plot shows the same stretch of the line on the map"));
    // Rows that wrap where the map is narrow.
    auto* row = new TFlow_Layout;
    row->addWidget(new QLabel(QStringLiteral("Delta of"), this));
    row->addWidget(Reference_Lap_Box);
    row->addWidget(new QLabel(QStringLiteral("against the other's"), this));
    row->addWidget(Other_Lap_Box);
    row->Add_Spacing(12);
    row->addWidget(Map_Follows_Box);
    Plot = new TDelta_Plot_View(this);
    Plot->setObjectName(QStringLiteral("Delta_Plot"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(row);
    // A row of its own: the choices leave no room beside them.
    Cancel_Button = new QPushButton(QStringLiteral("Cancel"), this);
    Cancel_Button->setObjectName(QStringLiteral("Delta_Cancel"));
    // Hidden until Show_Status finds the maker running; that is the one place that shows or hides
    // it later.
    Cancel_Button->setVisible(false);
    auto* status_row = new QHBoxLayout;
    status_row->addWidget(Status, 1);
    status_row->addWidget(Cancel_Button);
    layout->addLayout(status_row);
    layout->addWidget(Plot, 1);

    // The three tables are made here but added to none of the panel's layouts. Show_Chosen and
    // Show_Nothing still fill, empty, show and hide them.
    Loss_Model = new TLoss_Model(this);
    Loss_Table = Row_Table(Loss_Model, QStringLiteral("Loss_Table"), this);
    Gain_Model = new TLoss_Model(this, true);
    Gain_Table = Row_Table(Gain_Model, QStringLiteral("Gain_Table"), this);
    Mini_Sector_Model = new TMini_Sector_Model(this);
    Mini_Sector_Table = Row_Table(Mini_Sector_Model, QStringLiteral("Mini_Sector_Table"), this);

    maker_ = new TDelta_Maker(this);
    connect(Cancel_Button, &QPushButton::clicked, maker_, &TDelta_Maker::Cancel);
    connect(maker_, &TDelta_Maker::Progress, this,
            [this](int percent) { Show_Status(QStringLiteral("Making the delta\u2026 %1 %").arg(percent)); });
    connect(maker_, &TDelta_Maker::Cancelled, this,
            [this] { Show_Nothing(QStringLiteral("Delta cancelled: choose the laps again to make it")); });
    // A single delta is wrapped as a field of one, so that both kinds of result take the same way
    // through Show.
    connect(maker_, &TDelta_Maker::Made, this, [this](std::shared_ptr<const TPrepared_Delta> made) {
        auto field = std::make_shared<TPrepared_Field>();
        field->Deltas.push_back(made);
        field->Traces = made->Traces;
        Show(std::move(field));
    });
    connect(maker_, &TDelta_Maker::Field_Made, this, &TDelta_Panel::Show);
    // The colour is set after Show_Nothing, because Show_Status in there clears the style sheet.
    // The next status of any kind thus takes the colour away again.
    connect(maker_, &TDelta_Maker::Failed, this, [this](const QString& message) {
        Show_Nothing(QStringLiteral("No delta: ") + message);
        Status->setStyleSheet(QStringLiteral("color: %1").arg(Qt_Colour(Slower_Colour).name()));
        emit Delta_Failed();
    });
    connect(Reference_Lap_Box, &QComboBox::currentIndexChanged, this,
            [this] { Sync_Laps(Reference_Lap_Box); });
    connect(Other_Lap_Box, &QComboBox::currentIndexChanged, this, [this] { Sync_Laps(Other_Lap_Box); });
    connect(Plot, &TDelta_Plot_View::Cursor_Moved, this, &TDelta_Panel::Cursor_Moved);
    connect(Plot, &TDelta_Plot_View::Cursor_Left, this, &TDelta_Panel::Cursor_Left);
    connect(Plot, &TDelta_Plot_View::Range_Changed, this, [this](double from, double to) {
        emit Range_Changed(from, to);
        if (Map_Follows_Box->isChecked())
            emit Stretch_Wanted(from, to);
    });
    // Switching it on sends the plot's present range at once; otherwise the map would wait for the
    // next zoom or drag.
    connect(Map_Follows_Box, &QCheckBox::toggled, this, [this](bool on) {
        if (on && delta_)
            emit Stretch_Wanted(Plot->From(), Plot->To());
    });
    for (QTableView* table : {Loss_Table, Gain_Table, Mini_Sector_Table})
        connect(table, &QTableView::clicked, this, [this, table](const QModelIndex& index) {
            // One row marked: the stretch on show.
            for (QTableView* other : {Loss_Table, Gain_Table, Mini_Sector_Table})
                if (other != table)
                    other->clearSelection();
            // The model packs the row's stretch into a point: x is where it starts and y where it
            // ends. The map is asked for it whether or not Map_Follows_Box is checked, as the
            // click is itself the request.
            const QPointF range = index.data(Distance_Range_Role).toPointF();
            if (delta_)
                Plot->Set_Range(range.x(), range.y());
            emit Range_Changed(Plot->From(), Plot->To());
            emit Stretch_Wanted(range.x(), range.y());
        });
}

bool TDelta_Panel::Computing() const {
    return maker_->Running();
}

void TDelta_Panel::Set_Ghosts(std::shared_ptr<const TPrepared_Track> reference,
                              const TGhost_Race& reference_race, std::shared_ptr<const TPrepared_Track> other,
                              const TGhost_Race& other_race) {
    std::vector<TCompared> others;
    if (other)
        others.push_back({std::move(other), other_race, QString(), true});
    Set_Field(other || !reference ? std::move(reference) : nullptr, reference_race, std::move(others));
}

// Laps already chosen keep their place by index, and ghosts added at the end start with the lap
// that the box shows. With laps {2, 3} and the box on 3, a third ghost gives {2, 3, 3}. A chosen_
// past the new end falls back to the first.
void TDelta_Panel::Set_Field(std::shared_ptr<const TPrepared_Track> reference,
                             const TGhost_Race& reference_race, std::vector<TCompared> others) {
    reference_ = std::move(reference);
    reference_race_ = reference_race;
    others_ = std::move(others);
    // Without others the laps chosen stay for the next comparison, as the boxes do.
    if (!others_.empty())
        laps_.resize(others_.size(), Other_Lap_Box->currentIndex());
    if (chosen_ >= others_.size())
        chosen_ = 0;
    Show_Lap_Of_Chosen();
    Start();
}

// Drops the ghost's lap so that those after it stay matched with their ghosts; others_ is left as
// it is until Set_Field brings the shortened list. The choice stays with its ghost: with 2 chosen,
// forgetting 0 makes it 1. If the chosen one itself goes, the next takes its index, or the one
// before when it was the last.
void TDelta_Panel::Forget_Other(std::size_t other) {
    if (other < laps_.size())
        laps_.erase(laps_.begin() + static_cast<std::ptrdiff_t>(other));
    if (chosen_ > other || chosen_ >= laps_.size())
        chosen_ = chosen_ > 0 ? chosen_ - 1 : 0;
}

void TDelta_Panel::Choose_Other(std::size_t other) {
    if (other >= others_.size() || other == chosen_)
        return;
    chosen_ = other;
    Show_Lap_Of_Chosen();
    // While the deltas are still being made there is nothing to redraw; Show reads chosen_ when
    // they arrive.
    if (field_)
        Show_Chosen();
}

// Visibility is a matter of drawing only: the hidden ghost's delta is kept, so showing it again
// needs no new calculation.
void TDelta_Panel::Show_Other(std::size_t other, bool shown) {
    if (other >= others_.size() || others_[other].Shown == shown)
        return;
    others_[other].Shown = shown;
    if (field_)
        Show_Chosen();
}

// Empty when there is no result, or when the result holds no reason for this ghost.
QString TDelta_Panel::Left_Out_Reason(std::size_t other) const {
    return field_ && other < field_->Refused.size() ? Utf8_To_QString(field_->Refused[other]) : QString();
}

const std::shared_ptr<const TPrepared_Traces>& TDelta_Panel::Traces() const {
    // The function returns a reference, so the empty answer needs an object that outlives the
    // call.
    static const std::shared_ptr<const TPrepared_Traces> none;
    return field_ ? field_->Traces : none;
}

void TDelta_Panel::Show_Lap_Of_Chosen() {
    if (chosen_ >= laps_.size() || Other_Lap_Box->currentIndex() == laps_[chosen_])
        return;
    // Setting the box emits currentIndexChanged at once, which calls Sync_Laps. The flag makes
    // that return early; without it, merely choosing a ghost would make the deltas anew.
    syncing_laps_ = true;
    Other_Lap_Box->setCurrentIndex(laps_[chosen_]);
    syncing_laps_ = false;
}

void TDelta_Panel::Sync_Laps(QComboBox* changed) {
    if (syncing_laps_)
        return;
    // A race is compared with a race and a lap with a lap: every other's lap follows the
    // reference's between the two.
    syncing_laps_ = true;
    // The box just changed wins and the other gives way only if it must. With the reference set to
    // Lap 2, an other on the whole race moves to Lap 2, while one on Lap 3 stays there. Setting
    // either to the whole race sets both.
    if (changed == Reference_Lap_Box) {
        if (changed->currentIndex() == 0)
            Other_Lap_Box->setCurrentIndex(0);
        else if (Other_Lap_Box->currentIndex() == 0)
            Other_Lap_Box->setCurrentIndex(changed->currentIndex());
    } else {
        if (changed->currentIndex() == 0)
            Reference_Lap_Box->setCurrentIndex(0);
        else if (Reference_Lap_Box->currentIndex() == 0)
            Reference_Lap_Box->setCurrentIndex(changed->currentIndex());
    }
    const int reference = Reference_Lap_Box->currentIndex();
    // The same rule for the others not in the box: with the reference on lap 2, laps {0, 3} become
    // {2, 3}; with it on the whole race all become 0.
    for (int& lap : laps_)
        lap = reference == 0 ? 0 : lap == 0 ? reference : lap;
    if (chosen_ < laps_.size())
        laps_[chosen_] = Other_Lap_Box->currentIndex();
    syncing_laps_ = false;
    // Called once, after both boxes and all laps agree; the nested signals returned early and
    // started nothing.
    Start();
}

void TDelta_Panel::Start() {
    maker_->Stop();
    // A null Track is a ghost still being read. An empty list also passes this test, which is why
    // others_.empty() is asked separately below.
    const bool read = std::all_of(others_.begin(), others_.end(), [](const TCompared& c) { return c.Track; });
    // The deltas made stay known while a ghost added is read: only its own is made then.
    if (!reference_ || others_.empty() || !read) {
        Show_Nothing(reference_ && !others_.empty() ? QStringLiteral("Making the delta\u2026") : QString());
        return;
    }
    Show_Nothing(QStringLiteral("Making the delta\u2026"));
    std::vector<TField_Other> jobs;
    for (std::size_t k = 0; k < others_.size(); ++k) {
        const TDelta_Options options{.Lap = Reference_Lap_Box->currentIndex(), .Other_Lap = laps_[k]};
        // A delta is used again only if both tracks are the very same objects and both laps agree,
        // so a new reference or lap has it made afresh. The entries do not keep their tracks
        // alive: one whose track is gone locks to null, which cannot equal the tracks checked
        // above.
        const auto known = std::find_if(known_.begin(), known_.end(), [&](const TKnown& known) {
            return known.Track.lock() == others_[k].Track && known.Reference.lock() == reference_ &&
                   known.Lap == options.Lap && known.Other_Lap == options.Other_Lap;
        });
        // The tracks stay shared with the picture: no copy of a million records.
        jobs.push_back({std::shared_ptr<const TTrack>(others_[k].Track, &others_[k].Track->Track),
                        others_[k].Race, options, known != known_.end() ? known->Made : nullptr});
    }
    // A single delta that is already known goes on to Start_Field instead, which takes known ones
    // along.
    if (others_.size() == 1 && !jobs.front().Known) {
        // One other as ever: its delta alone.
        maker_->Start(std::shared_ptr<const TTrack>(reference_, &reference_->Track), reference_race_,
                      jobs.front().Track, jobs.front().Race, jobs.front().Options);
        return;
    }
    // This pointer leads to the Track inside the prepared track but shares ownership of the whole,
    // so it stays alive while the worker reads it, even if the panel moves on to other ghosts.
    maker_->Start_Field(std::shared_ptr<const TTrack>(reference_, &reference_->Track), reference_race_,
                        std::move(jobs));
}

void TDelta_Panel::Show(std::shared_ptr<const TPrepared_Field> made) {
    field_ = std::move(made);
    deltas_ = field_->Deltas;
    // Only the latest result is remembered, so going back to an earlier pair of laps makes its
    // delta again. The laps read here are still those it was made with, since a change in either
    // box calls Start, which drops the running work.
    known_.clear();
    for (std::size_t k = 0; k < others_.size() && k < deltas_.size(); ++k)
        if (deltas_[k])
            known_.push_back(
                {reference_, others_[k].Track, Reference_Lap_Box->currentIndex(), laps_[k], deltas_[k]});
    Show_Chosen();
}

void TDelta_Panel::Show_Chosen() {
    // One left out (of another track) is not chosen: the first compared is.
    if (chosen_ >= deltas_.size() || !deltas_[chosen_])
        chosen_ = static_cast<std::size_t>(
            std::find_if(deltas_.begin(), deltas_.end(), [](const auto& delta) { return delta != nullptr; }) -
            deltas_.begin());
    delta_ = deltas_[chosen_];
    const TTime_Delta& delta = *delta_->Delta;
    if (deltas_.size() == 1) {
        Plot->Set_Delta(delta_->Delta, delta_->Curve);
    } else {
        // The chosen one's first: its sector lines and readout.
        std::vector<TDelta_Plot_View::TCurve> curves;
        // k goes along with each curve, since skipping hidden and left out ghosts shifts the
        // positions in the list.
        for (std::size_t k = 0; k < deltas_.size(); ++k)
            if (others_[k].Shown && deltas_[k])
                curves.push_back({deltas_[k]->Delta, deltas_[k]->Curve, k});
        // Stable, so the rest keep their order: with 2 chosen, curves 0, 1, 2 become 2, 0, 1. If
        // the chosen one is hidden the order does not change.
        std::stable_partition(curves.begin(), curves.end(),
                              [&](const TDelta_Plot_View::TCurve& curve) { return curve.Ghost == chosen_; });
        Plot->Set_Deltas(std::move(curves));
        Plot->Set_Note(QStringLiteral("Every compared ghost is hidden"));
    }
    // Losses and gains are those of the chosen ghost alone, whereas the mini-sectors below take in
    // every compared one, hidden or not.
    Loss_Model->Set_Traces(delta_->Traces);
    Gain_Model->Set_Traces(delta_->Traces);
    std::vector<std::shared_ptr<const TTime_Delta>> deltas;
    QStringList names;
    // Deltas and names are added together, so that leaving a ghost out cannot put a name over
    // another's column.
    for (std::size_t k = 0; k < deltas_.size(); ++k)
        if (deltas_[k]) {
            deltas.push_back(deltas_[k]->Delta);
            names << others_[k].Name;
        }
    Mini_Sector_Model->Set_Deltas(std::move(deltas), names, field_->Ideal);
    Loss_Table->setVisible(true);
    Gain_Table->setVisible(true);
    Mini_Sector_Table->setVisible(true);
    // The last sample holds the difference at the end of the line; without samples it counts as 0.
    const auto end_of = [](const TTime_Delta& d) {
        return d.Sample_Count() > 0 ? d.Sample(d.Sample_Count() - 1).Delta : 0;
    };
    const QString what = Utf8_To_QString(Compared_Text(delta, TCompared_Wording::Title));
    if (deltas_.size() == 1) {
        Show_Status(QStringLiteral("%1: %2 s at the end")
                        .arg(what, Utf8_To_QString(Seconds_Delta_Text(end_of(delta)))));
    } else {
        QStringList ends;
        // Goes over all the others, so a ghost that could not be compared is named too and does
        // not silently disappear.
        for (std::size_t k = 0; k < deltas_.size(); ++k)
            ends << (deltas_[k] ? QStringLiteral("%1 %2 s").arg(
                                      others_[k].Name,
                                      Utf8_To_QString(Seconds_Delta_Text(end_of(*deltas_[k]->Delta))))
                                : QStringLiteral("%1 not compared (another track)").arg(others_[k].Name));
        Show_Status(QStringLiteral("%1: at the end %2 (losses and gains of %3)")
                        .arg(what, ends.join(QStringLiteral(", ")), others_[chosen_].Name));
    }
    // Emitted last, when plot, tables and fields all hold the new result, because listeners may
    // read Traces() in answer.
    emit Delta_Changed();
}

void TDelta_Panel::Show_Status(const QString& status) {
    Status->setStyleSheet(QString());
    Status->setText(status);
    Status->setToolTip(status);
    // The background work forgets its ticket before it delivers, so for a result or a failure
    // Running() is already false here and the button goes.
    Cancel_Button->setVisible(maker_->Running());
}

// Clears what is shown but not known_, from which Start can still take deltas after calling this.
// The fields are emptied before Delta_Changed is emitted, so a listener that asks for Traces()
// gets null and not the old ones.
void TDelta_Panel::Show_Nothing(const QString& status) {
    delta_.reset();
    field_.reset();
    deltas_.clear();
    Plot->Set_Delta(nullptr);
    Plot->Set_Note(status);
    Loss_Model->Set_Traces(nullptr);
    Gain_Model->Set_Traces(nullptr);
    Mini_Sector_Model->Set_Delta(nullptr);
    Loss_Table->setVisible(false);
    Gain_Table->setVisible(false);
    Mini_Sector_Table->setVisible(false);
    Show_Status(status);
    emit Delta_Changed();
}

} // namespace trailscope
