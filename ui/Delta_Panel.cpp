#include "Delta_Panel.h"

#include "Delta_Maker.h"
#include "Delta_Plot_View.h"
#include "Flow_Layout.h"
#include "Loss_Model.h"
#include "Mini_Sector_Model.h"
#include "Qt_Palette.h"
#include "Qt_Text.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace trailscope {

namespace {

QTableView* Delta_Table(QAbstractItemModel* model, const QString& name, QWidget* parent) {
    auto* table = new QTableView(parent);
    table->setObjectName(name);
    table->setModel(model);
    table->verticalHeader()->hide();
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    table->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    table->horizontalHeader()->setStretchLastSection(true);
    table->verticalHeader()->setDefaultSectionSize(table->fontMetrics().height() + 6);
    table->hide();
    return table;
}

} // namespace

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
    Cancel_Button->setVisible(false);
    auto* status_row = new QHBoxLayout;
    status_row->addWidget(Status, 1);
    status_row->addWidget(Cancel_Button);
    layout->addLayout(status_row);
    layout->addWidget(Plot, 1);

    Loss_Model = new TLoss_Model(this);
    Loss_Table = Delta_Table(Loss_Model, QStringLiteral("Loss_Table"), this);
    Gain_Model = new TLoss_Model(this, true);
    Gain_Table = Delta_Table(Gain_Model, QStringLiteral("Gain_Table"), this);
    Mini_Sector_Model = new TMini_Sector_Model(this);
    Mini_Sector_Table = Delta_Table(Mini_Sector_Model, QStringLiteral("Mini_Sector_Table"), this);

    maker_ = new TDelta_Maker(this);
    connect(Cancel_Button, &QPushButton::clicked, maker_, &TDelta_Maker::Cancel);
    connect(maker_, &TDelta_Maker::Progress, this,
            [this](int percent) { Show_Status(QStringLiteral("Making the delta\u2026 %1 %").arg(percent)); });
    connect(maker_, &TDelta_Maker::Cancelled, this,
            [this] { Show_Nothing(QStringLiteral("Delta cancelled: choose the laps again to make it")); });
    connect(maker_, &TDelta_Maker::Made, this, &TDelta_Panel::Show);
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
    reference_ = std::move(reference);
    other_ = std::move(other);
    reference_race_ = reference_race;
    other_race_ = other_race;
    Start();
}

void TDelta_Panel::Sync_Laps(QComboBox* changed) {
    if (syncing_laps_)
        return;
    // A race is compared with a race and a lap with a lap.
    QComboBox* other = changed == Reference_Lap_Box ? Other_Lap_Box : Reference_Lap_Box;
    syncing_laps_ = true;
    if (changed->currentIndex() == 0)
        other->setCurrentIndex(0);
    else if (other->currentIndex() == 0)
        other->setCurrentIndex(changed->currentIndex());
    syncing_laps_ = false;
    Start();
}

void TDelta_Panel::Start() {
    maker_->Stop();
    if (!reference_ || !other_) {
        Show_Nothing(QString());
        return;
    }
    Show_Nothing(QStringLiteral("Making the delta\u2026"));
    const TDelta_Options options{.Lap = Reference_Lap_Box->currentIndex(),
                                 .Other_Lap = Other_Lap_Box->currentIndex()};
    // The tracks stay shared with the picture: no copy of a million records.
    maker_->Start(std::shared_ptr<const TTrack>(reference_, &reference_->Track), reference_race_,
                  std::shared_ptr<const TTrack>(other_, &other_->Track), other_race_, options);
}

void TDelta_Panel::Show(std::shared_ptr<const TPrepared_Delta> made) {
    delta_ = std::move(made);
    const TTime_Delta& delta = *delta_->Delta;
    Plot->Set_Delta(delta_->Delta, delta_->Curve);
    Loss_Model->Set_Delta(delta_->Delta);
    Gain_Model->Set_Delta(delta_->Delta);
    Mini_Sector_Model->Set_Delta(delta_->Delta);
    Loss_Table->setVisible(true);
    Gain_Table->setVisible(true);
    Mini_Sector_Table->setVisible(true);
    const double end = delta.Sample_Count() > 0 ? delta.Sample(delta.Sample_Count() - 1).Delta : 0;
    const QString what = Utf8_To_QString(Compared_Text(delta, TCompared_Wording::Title));
    Show_Status(QStringLiteral("%1: %2 s at the end").arg(what, Utf8_To_QString(Seconds_Delta_Text(end))));
    emit Delta_Changed();
}

void TDelta_Panel::Show_Status(const QString& status) {
    Status->setStyleSheet(QString());
    Status->setText(status);
    Status->setToolTip(status);
    Cancel_Button->setVisible(maker_->Running());
}

void TDelta_Panel::Show_Nothing(const QString& status) {
    delta_.reset();
    Plot->Set_Delta(nullptr);
    Plot->Set_Note(status);
    Loss_Model->Set_Delta(nullptr);
    Gain_Model->Set_Delta(nullptr);
    Mini_Sector_Model->Set_Delta(nullptr);
    Loss_Table->setVisible(false);
    Gain_Table->setVisible(false);
    Mini_Sector_Table->setVisible(false);
    Show_Status(status);
    emit Delta_Changed();
}

} // namespace trailscope
