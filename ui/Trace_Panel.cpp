/*
 * Shows prepared traces in two plots and a table of corners. Make_Alone hands the making of one
 * ghost's traces to work_ and gets back a function that calls Show or Show_Nothing; Show also
 * takes traces made elsewhere. These two set traces_, the plots, the corner model and the status
 * together, then emit Traces_Changed, so that the views agree whenever a listener looks.
 */
#include "Trace_Panel.h"

#include "Background_Work.h"
#include "Corner_Model.h"
#include "Row_Table.h"
#include "Trace_Plot_View.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QTableView>
#include <QVBoxLayout>

#include <new>

namespace trailscope {

TTrace_Panel::TTrace_Panel(QWidget* parent)
    : QWidget(parent), work_(std::make_unique<TBackground_Work>(this)) {
    setObjectName(QStringLiteral("Trace_Panel"));
    Status = new QLabel(this);
    Status->setObjectName(QStringLiteral("Trace_Status"));
    Status->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    Status->hide();
    Speed_Plot = new TTrace_Plot_View(TTrace_Channel::Speed, this);
    Speed_Plot->setObjectName(QStringLiteral("Speed_Plot"));
    Channel_Box = new QComboBox(this);
    Channel_Box->setObjectName(QStringLiteral("Channel_Box"));
    Channel_Box->addItems({QStringLiteral("Longitudinal acceleration"),
                           QStringLiteral("Lateral acceleration"), QStringLiteral("Elevation (z)")});
    Channel_Box->setToolTip(QStringLiteral("What the lowest plot shows along the line"));
    Channel_Plot = new TTrace_Plot_View(Channels[0], this);
    Channel_Plot->setObjectName(QStringLiteral("Channel_Plot"));
    for (TTrace_Plot_View* plot : {Speed_Plot, Channel_Plot})
        plot->Set_Empty_Text(QStringLiteral("No speed trace"));

    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("Below:"), this));
    row->addWidget(Channel_Box);
    row->addWidget(Status, 1);
    row->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addWidget(Speed_Plot, 1);
    layout->addLayout(row);
    layout->addWidget(Channel_Plot, 1);

    Corner_Model = new TCorner_Model(this);
    // The table is a child of this panel but in none of its layouts, so its place is for others to
    // give.
    Corner_Table = Row_Table(Corner_Model, QStringLiteral("Corner_Table"), this);

    connect(Channel_Box, &QComboBox::currentIndexChanged, this,
            [this](int index) { Channel_Plot->Set_Channel(Channels[std::clamp(index, 0, 2)]); });
    connect(Corner_Table, &QTableView::clicked, this,
            [this](const QModelIndex& index) { emit Corner_Chosen(index.data(Corner_Role).toInt()); });
}

// Defined here, where TBackground_Work is a complete type, as deleting work_ requires.
TTrace_Panel::~TTrace_Panel() = default;

bool TTrace_Panel::Computing() const {
    return work_->Running();
}

void TTrace_Panel::Make_Alone(std::shared_ptr<const TPrepared_Track> reference, const TGhost_Race& race,
                              QString name) {
    // Has to come before Run, since Show_Nothing drops the work in hand.
    Show_Nothing(QStringLiteral("Making the speed trace\u2026"));
    // The track stays shared with the picture: no copy of a million records.
    std::shared_ptr<const TTrack> track(reference, &reference->Track);
    // The inputs are captured by value, as the caller's race need not outlast this call, and track
    // keeps the whole TPrepared_Track alive. The job touches no widget itself; the function it
    // returns does.
    work_->Run([this, track, race, name]() -> TBackground_Work::TDelivery {
        QString failure;
        try {
            auto made = Prepare_Traces(track, race, 0, {});
            return [this, made, name] { Show(made, {name}); };
        } catch (const std::bad_alloc&) {
            // This handler stands before the one for std::exception, its base class, which would
            // otherwise take the error and show only its what().
            failure = QStringLiteral("there is not enough memory for the speed trace of this ghost");
        } catch (const std::exception& error) {
            failure = QString::fromUtf8(error.what());
        }
        return [this, failure] { Show_Nothing(QStringLiteral("No speed trace: ") + failure); };
    });
}

// Leaves the first ghost alone on show without computing its traces again. On false nothing has
// changed, and the caller has to get them another way.
bool TTrace_Panel::Keep_Reference_Alone() {
    if (!traces_ || traces_->Corners.Lap != 0 || traces_->Traces.empty())
        return false;
    // Already alone: nothing is set anew and no signal goes out.
    if (traces_->Traces.size() == 1)
        return true;
    // A new object, because the traces on show are const and shared with the plots and the model.
    // The first trace and the first run both belong to the reference.
    auto alone = std::make_shared<TPrepared_Traces>();
    alone->Length = traces_->Length;
    alone->Reference = traces_->Reference;
    alone->Traces.push_back(traces_->Traces.front());
    alone->Corners = {traces_->Corners.Lap, traces_->Corners.Corners, {traces_->Corners.Runs.front()}};
    // Read before Show, which replaces the names in the model.
    const QString name = Corner_Model->index(0, TCorner_Model::Ghost_Column).data().toString();
    Show(std::move(alone), {name});
    return true;
}

void TTrace_Panel::Set_Hidden(const std::vector<bool>& hidden) {
    for (TTrace_Plot_View* plot : {Speed_Plot, Channel_Plot})
        plot->Set_Hidden(hidden);
}

void TTrace_Panel::Show(std::shared_ptr<const TPrepared_Traces> traces, QStringList names) {
    // Earlier work is given up first, so that its result does not replace these traces later.
    work_->Drop();
    traces_ = std::move(traces);
    for (TTrace_Plot_View* plot : {Speed_Plot, Channel_Plot}) {
        plot->Set_Traces(traces_);
        // Null traces are allowed: the plots then get no corners and the table is hidden.
        plot->Set_Corners(traces_ ? traces_->Corners.Corners : std::vector<TCorner>{});
    }
    Corner_Model->Set_Traces(traces_, std::move(names));
    Corner_Table->setVisible(traces_ != nullptr);
    Status->clear();
    Status->hide();
    emit Traces_Changed();
}

void TTrace_Panel::Show_Nothing(const QString& status) {
    work_->Drop();
    traces_.reset();
    for (TTrace_Plot_View* plot : {Speed_Plot, Channel_Plot}) {
        plot->Set_Traces(nullptr);
        plot->Set_Corners({});
        plot->Set_Empty_Text(status.isEmpty() ? QStringLiteral("No speed trace") : status);
    }
    Corner_Model->Set_Traces(nullptr, {});
    Corner_Table->hide();
    Status->setText(status);
    // The label accepts any width and may cut the text short; the tooltip holds all of it.
    Status->setToolTip(status);
    Status->setVisible(!status.isEmpty());
    emit Traces_Changed();
}

} // namespace trailscope
