#include "Track_Window.h"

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

namespace {

const QString Open_Filter = QStringLiteral("Ghost Files (*.SEQ *.GHT)");
const QString No_Ghost_Text = QStringLiteral("No ghost to draw");
const QString Delta_Item = QStringLiteral("Delta");

} // namespace

TTrack_Window::TTrack_Window(TUser_Interaction& interaction, QWidget* parent)
    : QWidget(parent, Qt::Window), interaction_(interaction) {
    setObjectName(QStringLiteral("Track_Window"));
    setWindowTitle(QStringLiteral("Track view"));

    // The options and the commands in rows that wrap where the window is narrow.
    auto* options = new TFlow_Layout;
    options->addWidget(new QLabel(QStringLiteral("Colour by"), this));
    Colouring_Box = new QComboBox(this);
    Colouring_Box->setObjectName(QStringLiteral("Colouring_Box"));
    Colouring_Box->addItems({QStringLiteral("Sector"), QStringLiteral("Speed")});
    options->addWidget(Colouring_Box);
    options->Add_Spacing(12);
    options->addWidget(new QLabel(QStringLiteral("Show"), this));
    const std::array<const char*, Layer_Count> layer_names = {"Grid", "Lap 1", "Lap 2", "Lap 3",
                                                              "After the finish"};
    for (int layer = 0; layer < Layer_Count; ++layer) {
        Layer_Boxes[layer] = new QCheckBox(QLatin1String(layer_names[layer]), this);
        Layer_Boxes[layer]->setChecked(true);
        options->addWidget(Layer_Boxes[layer]);
        connect(Layer_Boxes[layer], &QCheckBox::toggled, this, &TTrack_Window::Update_Layers);
    }
    options->Add_Spacing(12);
    for (int lap = 0; lap < 3; ++lap) {
        Lap_Alone_Buttons[lap] = new QPushButton(QStringLiteral("Lap %1 alone").arg(lap + 1), this);
        options->addWidget(Lap_Alone_Buttons[lap]);
        connect(Lap_Alone_Buttons[lap], &QPushButton::clicked, this, [this, lap] {
            for (int layer = 0; layer < Layer_Count; ++layer)
                Layer_Boxes[layer]->setChecked(layer == lap + 1);
        });
    }
    All_Laps_Button = new QPushButton(QStringLiteral("All"), this);
    options->addWidget(All_Laps_Button);
    connect(All_Laps_Button, &QPushButton::clicked, this, [this] {
        for (QCheckBox* box : Layer_Boxes)
            box->setChecked(true);
    });

    auto* actions = new TFlow_Layout;
    Fit_Button = new QPushButton(QStringLiteral("&Fit (F)"), this);
    Compare_Button = new QPushButton(QStringLiteral("&Compare with\u2026"), this);
    Add_Button = new QPushButton(QStringLiteral("A&dd ghost\u2026"), this);
    Add_Button->setObjectName(QStringLiteral("Add_Ghost_Button"));
    Add_Button->setToolTip(
        QStringLiteral("Compare one more ghost with the one shown, up to %1").arg(Max_Others));
    Add_Button->setEnabled(false);
    Clear_Compare_Button = new QPushButton(QStringLiteral("C&lear comparison"), this);
    Save_Button = new QPushButton(QStringLiteral("&Save picture\u2026"), this);
    Clear_Compare_Button->setEnabled(false);
    for (QPushButton* button : {Fit_Button, Compare_Button, Add_Button, Clear_Compare_Button, Save_Button})
        actions->addWidget(button);
    // While records are read: how far, and a way to stop.
    Progress_Label = new QLabel(this);
    Progress_Label->setObjectName(QStringLiteral("Progress_Label"));
    Progress_Bar = new QProgressBar(this);
    Progress_Bar->setObjectName(QStringLiteral("Progress_Bar"));
    Progress_Bar->setRange(0, 100);
    Progress_Bar->setTextVisible(false);
    Progress_Bar->setFixedWidth(160);
    Cancel_Button = new QPushButton(QStringLiteral("Cancel"), this);
    Cancel_Button->setObjectName(QStringLiteral("Cancel_Button"));
    for (QWidget* part : {static_cast<QWidget*>(Progress_Label), static_cast<QWidget*>(Progress_Bar),
                          static_cast<QWidget*>(Cancel_Button)}) {
        actions->addWidget(part);
        part->hide();
    }

    View = new TTrack_View(this);
    Compare_Model = new TCompare_Model(this);
    Compare_Table = new QTableView(this);
    Compare_Table->setObjectName(QStringLiteral("Compare_Table"));
    Compare_Table->setModel(Compare_Model);
    Compare_Table->verticalHeader()->hide();
    Compare_Table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Compare_Table->setSelectionMode(QAbstractItemView::NoSelection);
    // The names share what the labels and the delta leave, cut short (whole in their tooltips):
    // however long, they never push the times or the delta out of sight.
    Compare_Table->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    Compare_Table->horizontalHeader()->setSectionResizeMode(TCompare_Model::Reference_Column,
                                                            QHeaderView::Stretch);
    Compare_Table->horizontalHeader()->setSectionResizeMode(TCompare_Model::Other_Column,
                                                            QHeaderView::Stretch);
    Compare_Table->horizontalHeader()->setTextElideMode(Qt::ElideMiddle);

    Ghost_List = new QTableWidget(0, 2, this);
    Ghost_List->setObjectName(QStringLiteral("Ghost_List"));
    Ghost_List->setHorizontalHeaderLabels({QStringLiteral("Compared ghosts (shown, chosen)"), QString()});
    Ghost_List->verticalHeader()->hide();
    Ghost_List->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Ghost_List->setSelectionBehavior(QAbstractItemView::SelectRows);
    Ghost_List->setSelectionMode(QAbstractItemView::SingleSelection);
    Ghost_List->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    Ghost_List->horizontalHeader()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    Ghost_List->verticalHeader()->setDefaultSectionSize(Ghost_List->fontMetrics().height() + 8);
    Ghost_List->hide();

    // The delta and the speed traces under the map, their tables beside.
    Delta_Panel = new TDelta_Panel(this);
    Delta_Panel->hide();
    Trace_Panel = new TTrace_Panel(this);
    Trace_Panel->hide();
    // The replay's controls under the map, with it in the splitter's first place.
    Replay_Panel = new TReplay_Panel(this);
    Replay_Panel->hide();
    auto* map_box = new QWidget(this);
    auto* map_layout = new QVBoxLayout(map_box);
    map_layout->setContentsMargins(0, 0, 0, 0);
    map_layout->setSpacing(0);
    map_layout->addWidget(View, 1);
    map_layout->addWidget(Replay_Panel);
    Map_Splitter = new QSplitter(Qt::Vertical, this);
    Map_Splitter->addWidget(map_box);
    Map_Splitter->addWidget(Delta_Panel);
    Map_Splitter->addWidget(Trace_Panel);
    Map_Splitter->setStretchFactor(0, 3);
    Map_Splitter->setStretchFactor(1, 1);
    Map_Splitter->setStretchFactor(2, 2);
    Map_Splitter->setCollapsible(0, false);

    // Beside them: the two ghosts' times, the largest losses, the mini-sectors.
    Side_Splitter = new QSplitter(Qt::Vertical, this);
    Side_Splitter->addWidget(Compare_Table);
    Side_Splitter->addWidget(Ghost_List);
    Side_Splitter->addWidget(Delta_Panel->Loss_Table);
    Side_Splitter->addWidget(Delta_Panel->Gain_Table);
    Side_Splitter->addWidget(Delta_Panel->Mini_Sector_Table);
    Side_Splitter->addWidget(Trace_Panel->Corner_Table);
    Side_Splitter->setStretchFactor(2, 1);
    Side_Splitter->setStretchFactor(3, 1);
    // Narrower than the mini-sectors' six columns, the tables scroll.
    Side_Splitter->setMinimumWidth(300);
    Side_Splitter->hide();

    Splitter = new QSplitter(this);
    Splitter->addWidget(Map_Splitter);
    Splitter->addWidget(Side_Splitter);
    Splitter->setStretchFactor(0, 1);
    Splitter->setCollapsible(0, false);

    Info_Line = new QLabel(this);
    Info_Line->setObjectName(QStringLiteral("Info_Line"));
    Info_Line->setTextInteractionFlags(Qt::TextSelectableByMouse);
    Info_Line->setText(QStringLiteral("Wheel: zoom · drag: move · double-click or F: fit"));

    // Smaller than all it holds at their least, the window scrolls them rather than cutting any.
    Scroll_Area = new QScrollArea(this);
    Scroll_Area->setObjectName(QStringLiteral("Track_Scroll_Area"));
    Scroll_Area->setFrameShape(QFrame::NoFrame);
    Scroll_Area->setWidgetResizable(true);
    Scroll_Area->setWidget(Splitter);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(options);
    layout->addLayout(actions);
    layout->addWidget(Scroll_Area, 1);
    layout->addWidget(Info_Line);

    Compare_Dialog = new QFileDialog(this);
    Compare_Dialog->setOption(QFileDialog::DontUseNativeDialog);
    Compare_Dialog->setAcceptMode(QFileDialog::AcceptOpen);
    Compare_Dialog->setFileMode(QFileDialog::ExistingFile);
    Compare_Dialog->setNameFilters({Open_Filter});
    Save_Dialog = new QFileDialog(this);
    Save_Dialog->setOption(QFileDialog::DontUseNativeDialog);
    Save_Dialog->setAcceptMode(QFileDialog::AcceptSave);
    Offer_Picture_Formats(*Save_Dialog);

    connect(Colouring_Box, &QComboBox::currentIndexChanged, this, [this](int index) {
        View->Picture.Colouring = index == 2   ? TColouring::Delta
                                  : index == 1 ? TColouring::Speed
                                               : TColouring::Sector;
        View->update();
    });
    connect(Fit_Button, &QPushButton::clicked, View, &TTrack_View::Fit);
    connect(Compare_Button, &QPushButton::clicked, this, &TTrack_Window::Compare_With);
    connect(Add_Button, &QPushButton::clicked, this, &TTrack_Window::Add_Ghost);
    connect(Ghost_List, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
        if (item->column() == 0 && static_cast<std::size_t>(item->row()) < others_.size())
            Show_Other(static_cast<std::size_t>(item->row()), item->checkState() == Qt::Checked);
    });
    connect(Ghost_List, &QTableWidget::currentCellChanged, this, [this](int row) {
        if (row >= 0)
            Choose_Other(static_cast<std::size_t>(row));
    });
    connect(Clear_Compare_Button, &QPushButton::clicked, this, &TTrack_Window::Clear_Comparison);
    connect(Save_Button, &QPushButton::clicked, this, &TTrack_Window::Save_Picture);
    connect(View, &TTrack_View::Hover_Changed, this, [this] {
        // The record under the pointer is a place along the reference: the plot's cursor goes
        // there, unless pinned.
        if (Delta() && !Delta_Panel->Plot->Pinned()) {
            const std::optional<double> distance = Hovered_Distance();
            for (TDistance_Plot_View* plot : Plots())
                plot->Set_Cursor(distance);
            Show_Cars(distance);
        }
        Update_Hover();
    });
    connect(new QShortcut(QKeySequence::Close, this), &QShortcut::activated, this, &QWidget::close);
    Add_Map_Keys();
    // Space plays or pauses wherever the focus is, once there is a replay: a focused button would
    // otherwise take it as a click. The map's ← and → step it while it is active and paused.
    replay_space_ = new QShortcut(QKeySequence(Qt::Key_Space), this);
    replay_space_->setObjectName(QStringLiteral("Replay_Space"));
    replay_space_->setContext(Qt::WidgetWithChildrenShortcut);
    replay_space_->setEnabled(false);
    connect(replay_space_, &QShortcut::activated, Replay_Panel, &TReplay_Panel::Toggle_Play);
    View->installEventFilter(this);
    connect(Replay_Panel, &TReplay_Panel::Moved, this, &TTrack_Window::Show_Replay);

    Loader = new TTrack_Loader(true, this);
    connect(Cancel_Button, &QPushButton::clicked, this, &TTrack_Window::Cancel_Reading);
    connect(Loader, &TTrack_Loader::Progress, this, &TTrack_Window::Update_Progress);
    connect(Loader, &TTrack_Loader::Built, this, [this](std::shared_ptr<const TPrepared_Track> track) {
        reference_track_ = track;
        View->Picture.Set_Track(std::move(track));
        Start_Delta();
        View->Picture.Empty_Text = No_Ghost_Text;
        empty_note_ = QStringLiteral("This ghost has no records");
        View->Fit();
        Update_Hover();
        Update_Progress();
        Update_Replay();
    });
    connect(Loader, &TTrack_Loader::Cancelled, this, [this] {
        View->Picture.Empty_Text = QStringLiteral("Reading cancelled: nothing to draw");
        View->update();
        empty_note_ = QStringLiteral("Reading the records of %1 was cancelled.").arg(file_name_.Leaf().Shown);
        Update_Progress();
        Update_Hover();
    });
    connect(Loader, &TTrack_Loader::Failed, this, [this](const QString& message) {
        View->Picture.Empty_Text = QStringLiteral("The records could not be read");
        View->update();
        empty_note_ = message;
        Update_Progress();
        Update_Hover();
        interaction_.Show_Error(this, Application_Title, message);
    });
    connect(Delta_Panel, &TDelta_Panel::Delta_Changed, this, [this] {
        View->Picture.Set_Slip(Delta() ? Delta()->Slip : nullptr);
        if (!Delta())
            View->Picture.Cars.reset();
        // The traces come made with the delta; while it is made, they wait for it.
        if (Delta()) {
            Trace_Panel->Show(Delta_Panel->Traces(), Ghost_Names());
            Trace_Panel->Set_Hidden(Hidden_Traces());
        } else if (has_ghost_ && View->Picture.Has_Other())
            Trace_Panel->Show_Nothing(QStringLiteral("Making the speed traces…"));
        Prefer_Plot_Range();
        Update_Replay();
        View->update();
    });
    // Without a delta, the reference's own traces.
    connect(Delta_Panel, &TDelta_Panel::Delta_Failed, this, [this] {
        if (reference_track_)
            Trace_Panel->Make_Alone(reference_track_, race_, file_name_.Leaf().Shown);
    });
    connect(Trace_Panel, &TTrace_Panel::Traces_Changed, this, [this] {
        const std::shared_ptr<const TPrepared_Traces>& traces = Trace_Panel->Traces();
        View->Picture.Corner_Labels.clear();
        Delta_Panel->Plot->Set_Corners(traces ? traces->Corners.Corners : std::vector<TCorner>{});
        if (traces)
            for (const TCorner& corner : traces->Corners.Corners) {
                // Once each: a race's later laps have the same numbers at the same bends, whose
                // labels would lie on one another.
                if (corner.Lap != traces->Corners.Corners.front().Lap)
                    break;
                // Away from the bend's centre: right of the way the car goes in a left-hander.
                const TChannel_Sample apex = traces->Reference->At(corner.Apex),
                                      before = traces->Reference->At(corner.Apex - 2),
                                      after = traces->Reference->At(corner.Apex + 2);
                const double dx = after.X - before.X, dy = after.Y - before.Y, length = std::hypot(dx, dy);
                const TPlane_Point outward = length > 0
                                                 ? (corner.Left ? TPlane_Point{dy / length, -dx / length}
                                                                : TPlane_Point{-dy / length, dx / length})
                                                 : TPlane_Point{0, 1};
                View->Picture.Corner_Labels.push_back(
                    {{apex.X, apex.Y}, outward, QStringLiteral("T%1").arg(corner.Number)});
            }
        if (!traces && !Delta())
            Show_Cars(std::nullopt);
        Update_Replay();
        View->update();
    });
    connect(Trace_Panel, &TTrace_Panel::Corner_Chosen, this, &TTrack_Window::Show_Corner);
    Link_Plots(Plots());
    for (TTrace_Plot_View* plot : {Trace_Panel->Speed_Plot, Trace_Panel->Channel_Plot}) {
        connect(plot, &TDistance_Plot_View::Cursor_Moved, this, &TTrack_Window::Point_At);
        connect(plot, &TDistance_Plot_View::Cursor_Left, this, [this] {
            Show_Cars(std::nullopt);
            Update_Hover();
        });
        connect(plot, &TDistance_Plot_View::Range_Changed, this, [this] {
            Prefer_Plot_Range();
            if (Delta_Panel->Map_Follows_Box->isChecked() && Delta())
                Fit_Map_To(Delta_Panel->Plot->From(), Delta_Panel->Plot->To());
        });
    }
    // The plot and the map point at one place: the pointer over either marks it on both.
    connect(Delta_Panel, &TDelta_Panel::Cursor_Moved, this, &TTrack_Window::Point_At);
    connect(Delta_Panel, &TDelta_Panel::Cursor_Left, this, [this] {
        Show_Cars(std::nullopt);
        Update_Hover();
    });
    connect(Delta_Panel, &TDelta_Panel::Range_Changed, this, [this](double from, double to) {
        // A table's stretch reaches the traces too.
        for (TDistance_Plot_View* plot : Plots())
            plot->Set_Range(from, to);
        Prefer_Plot_Range();
    });
    connect(Delta_Panel, &TDelta_Panel::Stretch_Wanted, this, &TTrack_Window::Fit_Map_To);
    // A click on a plot pins its cursor; a row of a table asks for its stretch: the replay, once
    // active, goes there.
    for (QTableView* table :
         {Delta_Panel->Loss_Table, Delta_Panel->Gain_Table, Delta_Panel->Mini_Sector_Table})
        connect(table, &QTableView::clicked, this, [this](const QModelIndex& index) {
            Jump_Replay(index.data(Distance_Range_Role).toPointF().x());
        });
    for (TDistance_Plot_View* plot : Plots())
        connect(plot, &TDistance_Plot_View::Pin_Changed, this, [this, plot](bool pinned) {
            if (pinned && plot->Cursor())
                Jump_Replay(*plot->Cursor());
        });
    resize(1180, 820);
}

void TTrack_Window::Add_Map_Keys() {
    // F, + and - wherever the focus is: a button or a box just clicked keeps it, and a combo box
    // would take the letter for a search of its items. A text field claims its keys before any
    // shortcut, and the plot claims its own (its zoom, its fit).
    const auto add = [this](QList<QKeySequence> keys, auto action) {
        auto* shortcut = new QShortcut(this);
        shortcut->setKeys(keys);
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
        connect(shortcut, &QShortcut::activated, View, action);
    };
    add({Qt::Key_F}, [this] { View->Fit(); });
    // + is Shift+= on many keyboards; the keypad's come without their modifier.
    add({Qt::Key_Plus, Qt::ShiftModifier | Qt::Key_Plus, Qt::Key_Equal},
        [this] { View->Step(TView_Step::Zoom_In); });
    add({Qt::Key_Minus}, [this] { View->Step(TView_Step::Zoom_Out); });
    // The arrows move the map from the buttons and check boxes, which would move the focus with
    // them; the combo boxes and tables keep theirs for their choices and rows, the plot for its
    // cursor.
    for (QAbstractButton* button : findChildren<QAbstractButton*>())
        button->installEventFilter(this);
}

bool TTrack_Window::eventFilter(QObject* watched, QEvent* event) {
    // The replay's controls keep their arrows for its steps.
    if (const auto* widget = qobject_cast<QWidget*>(watched); widget && Replay_Panel->isAncestorOf(widget))
        return QWidget::eventFilter(watched, event);
    if (event->type() == QEvent::KeyPress && watched == View &&
        Replay_Panel->Step_Key(*static_cast<QKeyEvent*>(event)))
        return true;
    if (event->type() == QEvent::KeyPress && watched != View) {
        static const std::map<int, TView_Step> steps = {{Qt::Key_Left, TView_Step::Left},
                                                        {Qt::Key_Right, TView_Step::Right},
                                                        {Qt::Key_Up, TView_Step::Up},
                                                        {Qt::Key_Down, TView_Step::Down}};
        const auto* key = static_cast<QKeyEvent*>(event);
        const auto step = steps.find(key->key());
        if (step != steps.end() && (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
            View->Step(step->second);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

bool TTrack_Window::Computing_Delta() const {
    return Delta_Panel->Computing() || Trace_Panel->Computing();
}

const std::shared_ptr<const TPrepared_Delta>& TTrack_Window::Delta() const {
    return Delta_Panel->Delta();
}

void TTrack_Window::Update_Colouring_Choices() {
    // Delta is a choice while two ghosts are compared.
    const bool comparing = has_ghost_ && View->Picture.Has_Other();
    const int delta = Colouring_Box->findText(Delta_Item);
    if (comparing && delta < 0)
        Colouring_Box->addItem(Delta_Item);
    else if (!comparing && delta >= 0) {
        // Removing the current item would choose the one before it: speed, not the first.
        if (Colouring_Box->currentIndex() == delta)
            Colouring_Box->setCurrentIndex(0);
        Colouring_Box->removeItem(delta);
    }
}

void TTrack_Window::Start_Delta() {
    // Once every compared ghost is read: until then the reference's own traces, as without.
    const bool read = !others_.empty() && std::all_of(others_.begin(), others_.end(),
                                                      [](const TOther& o) { return o.Track != nullptr; });
    if (has_ghost_ && reference_track_ && read) {
        std::vector<TDelta_Panel::TCompared> compared;
        for (const TOther& other : others_)
            compared.push_back({other.Track, other.Race, other.Name, other.Shown});
        Delta_Panel->Set_Field(reference_track_, race_, std::move(compared));
        return;
    }
    Delta_Panel->Clear();
    // Until a delta is made, the reference's own traces: those shown with the delta where they are
    // of its race.
    if (!has_ghost_ || !reference_track_)
        Trace_Panel->Clear();
    else if (!Trace_Panel->Keep_Reference_Alone())
        Trace_Panel->Make_Alone(reference_track_, race_, file_name_.Leaf().Shown);
}

void TTrack_Window::Point_At(double distance) {
    Show_Cars(distance);
    if (!Delta()) {
        const std::shared_ptr<const TPrepared_Traces>& traces = Trace_Panel->Traces();
        if (!traces)
            return;
        const TChannel_Sample at = traces->Reference->At(distance);
        Info_Line->setText(QStringLiteral("At %1 (Lap %2 · S%3): %4 units/s, %5 s into the race")
                               .arg(at.Distance, 0, 'f', 0)
                               .arg(at.Lap)
                               .arg(at.Sector)
                               .arg(Is_Absent(at.Speed) ? QStringLiteral("speed unknown")
                                                        : QString::number(at.Speed, 'f', 1))
                               .arg(at.Time, 0, 'f', 3));
        return;
    }
    const TDelta_Sample at = Delta()->Delta->At(distance);
    // The times count from each one's start of what is compared, not from the recording's
    // start as the records' own times on the map do: said so.
    Info_Line->setText(
        QStringLiteral("At %1 (Lap %2 · S%3): delta %4 s%5 · the reference %6 s into %8, the other %7 s")
            .arg(at.Distance, 0, 'f', 0)
            .arg(at.Lap)
            .arg(at.Sector)
            .arg(Utf8_To_QString(Seconds_Delta_Text(at.Delta)))
            .arg(at.Uncertain ? QStringLiteral(" (uncertain)") : QString())
            .arg(at.Reference_Time, 0, 'f', 3)
            .arg(at.Other_Time, 0, 'f', 3)
            .arg(Delta()->Delta->Reference_Lap == 0 ? QStringLiteral("the race")
                                                    : QStringLiteral("its lap")));
    // The others' deltas there too, each by its name.
    const auto& deltas = Delta_Panel->Deltas();
    if (deltas.size() < 2)
        return;
    QString text = Info_Line->text() + QStringLiteral(" (%1)").arg(others_[Delta_Panel->Chosen_Other()].Name);
    for (std::size_t k = 0; k < deltas.size() && k < others_.size(); ++k)
        if (k != Delta_Panel->Chosen_Other() && others_[k].Shown)
            text += QStringLiteral(" · %1 %2 s")
                        .arg(others_[k].Name,
                             Utf8_To_QString(Seconds_Delta_Text(deltas[k]->Delta->At(distance).Delta)));
    Info_Line->setText(text);
}

std::vector<TDistance_Plot_View*> TTrack_Window::Plots() const {
    return {Delta_Panel->Plot, Trace_Panel->Speed_Plot, Trace_Panel->Channel_Plot};
}

void TTrack_Window::Show_Cars(std::optional<double> distance) {
    const std::shared_ptr<const TPrepared_Traces>& traces = Trace_Panel->Traces();
    if ((!Delta() && !traces) || !distance) {
        if (View->Picture.Cars) {
            View->Picture.Cars.reset();
            View->update();
        }
        return;
    }
    if (Delta()) {
        const TDelta_Sample at = Delta()->Delta->At(*distance);
        TTrack_Picture::TCars cars{{at.Reference_Place[0], at.Reference_Place[1]}, {}, {}};
        const auto& deltas = Delta_Panel->Deltas();
        for (std::size_t k = 0; k < deltas.size(); ++k) {
            if (k < others_.size() && !others_[k].Shown)
                continue;
            const TDelta_Sample theirs = deltas[k]->Delta->At(*distance);
            cars.Others.push_back({theirs.Other_Place[0], theirs.Other_Place[1]});
            cars.Ghosts.push_back(k);
        }
        View->Picture.Cars = std::move(cars);
    } else {
        const TChannel_Sample at = traces->Reference->At(*distance);
        View->Picture.Cars = TTrack_Picture::TCars{{at.X, at.Y}, {}};
    }
    View->update();
}

void TTrack_Window::Show_Corner(int index) {
    const std::shared_ptr<const TPrepared_Traces>& traces = Trace_Panel->Traces();
    if (!traces || index < 0 || static_cast<std::size_t>(index) >= traces->Corners.Corners.size())
        return;
    const TCorner& corner = traces->Corners.Corners[static_cast<std::size_t>(index)];
    // The corner with a little of the way in and out of it, the cursor pinned at its apex.
    const double room = std::max((corner.Exit - corner.Entry) * 0.5, 20.0);
    const double from = std::max(0.0, corner.Entry - room), to = std::min(traces->Length, corner.Exit + room);
    for (TDistance_Plot_View* plot : Plots()) {
        plot->Set_Range(from, to);
        plot->Set_Cursor(corner.Apex);
        plot->Set_Pinned(true);
    }
    Prefer_Plot_Range();
    Fit_Map_To(from, to);
    Point_At(corner.Apex);
    Jump_Replay(corner.Apex);
}

std::optional<double> TTrack_Window::Hovered_Distance() const {
    const TTrack& track = View->Picture.Track();
    if (!Delta() || !View->Picture.Hovered || *View->Picture.Hovered >= track.Points.size())
        return std::nullopt;
    return Point_Distance(*Delta()->Delta, Delta()->Start, track.Points[*View->Picture.Hovered]);
}

void TTrack_Window::Show_Stretch(double from, double to) {
    if (!Delta())
        return;
    for (TDistance_Plot_View* plot : Plots())
        plot->Set_Range(from, to);
    Prefer_Plot_Range();
    Fit_Map_To(from, to);
}

void TTrack_Window::Fit_Map_To(double from, double to) {
    const std::shared_ptr<const TPrepared_Traces>& traces = Trace_Panel->Traces();
    if (!Delta() && !traces)
        return;
    // The reference's records between the times it passed both ends, and the ends themselves.
    const auto place = [&](double distance) -> TPlane_Point {
        if (Delta()) {
            const TDelta_Sample at = Delta()->Delta->At(distance);
            return {at.Reference_Place[0], at.Reference_Place[1]};
        }
        const TChannel_Sample at = traces->Reference->At(distance);
        return {at.X, at.Y};
    };
    const TPlane_Point a = place(std::min(from, to)), b = place(std::max(from, to));
    TBox box{std::min(a.X, b.X), std::max(a.X, b.X), std::min(a.Y, b.Y), std::max(a.Y, b.Y)};
    const std::vector<TTrack_Point>& points = View->Picture.Track().Points;
    const auto [t_from, t_to] = Reference_Times(from, to);
    auto i = std::lower_bound(points.begin(), points.end(), t_from,
                              [](const TTrack_Point& p, double t) { return p.Time < t; });
    for (; i != points.end() && i->Time <= t_to; ++i) {
        box.Min_X = std::min(box.Min_X, i->X()), box.Max_X = std::max(box.Max_X, i->X());
        box.Min_Y = std::min(box.Min_Y, i->Y()), box.Max_Y = std::max(box.Max_Y, i->Y());
    }
    View->Fit_Box(box);
}

std::pair<double, double> TTrack_Window::Reference_Times(double from, double to) const {
    // Without a delta the traces are the reference's over its race.
    const auto ghost_time = [&](double distance) {
        if (!Delta())
            return static_cast<double>(race_.Lap_Start(0)) +
                   Trace_Panel->Traces()->Reference->At(distance).Time / Ghost_Tick;
        return static_cast<double>(Delta()->Start) + Delta()->Delta->At(distance).Reference_Time / Ghost_Tick;
    };
    return {ghost_time(std::min(from, to)), ghost_time(std::max(from, to))};
}

void TTrack_Window::Prefer_Plot_Range() {
    if (!Delta() && !Trace_Panel->Traces()) {
        View->Picture.Preferred_Times.reset();
        return;
    }
    const TDistance_Plot_View* plot =
        Delta() ? static_cast<TDistance_Plot_View*>(Delta_Panel->Plot) : Trace_Panel->Speed_Plot;
    const auto [from, to] = Reference_Times(plot->From(), plot->To());
    View->Picture.Preferred_Times = TTrack_Picture::TTime_Span{from, to};
}

bool TTrack_Window::Building() const {
    return Loader->Running() ||
           std::any_of(others_.begin(), others_.end(), [](const TOther& o) { return o.Loader->Running(); });
}

void TTrack_Window::Cancel_Reading() {
    Loader->Cancel();
    // Each cancel may take its ghost out of the list.
    std::vector<TTrack_Loader*> loaders;
    for (const TOther& other : others_)
        loaders.push_back(other.Loader);
    for (TTrack_Loader* loader : loaders)
        if (std::any_of(others_.begin(), others_.end(), [&](const TOther& o) { return o.Loader == loader; }))
            loader->Cancel();
}

void TTrack_Window::Update_Progress() {
    const TTrack_Loader* reading = nullptr;
    for (const TOther& o : others_)
        if (!reading && o.Loader->Running())
            reading = o.Loader;
    const bool ghost = Loader->Running(), other = reading != nullptr;
    for (QWidget* part : {static_cast<QWidget*>(Progress_Label), static_cast<QWidget*>(Progress_Bar),
                          static_cast<QWidget*>(Cancel_Button)})
        part->setVisible(ghost || other);
    if (!ghost && !other)
        return;
    const int percent = ghost ? Loader->Percent() : reading->Percent();
    const QString text =
        QStringLiteral("%1… %2 %")
            .arg(ghost ? QStringLiteral("Reading records") : QStringLiteral("Reading the compared ghost"))
            .arg(percent);
    Progress_Label->setText(text);
    Progress_Bar->setValue(percent);
    if (ghost)
        View->Picture.Empty_Text = text;
    View->update();
}

void TTrack_Window::Show_Ghost(std::unique_ptr<TGhost_Source> ghost, const TFile_Name& file) {
    race_ = ghost->Race();
    reference_track_.reset();
    file_name_ = file;
    has_ghost_ = true;
    setWindowTitle(QStringLiteral("Track view - ") + file.Leaf().Shown);
    Compare_Button->setEnabled(true);
    Add_Button->setEnabled(true);
    // The last ghost's points go now: two large ghosts need not fit in memory at once.
    View->Picture.Set_Track(TTrack{});
    empty_note_.clear();
    Replay_Panel->Reset();
    Update_Replay();
    Loader->Start(std::move(ghost));
    Update_Progress();
    Update_Comparison();
    View->Fit();
    Update_Hover();
}

void TTrack_Window::Clear_Ghost() {
    Loader->Stop();
    reference_track_.reset();
    View->Picture.Set_Track(TTrack{});
    View->Picture.Empty_Text = No_Ghost_Text;
    empty_note_.clear();
    race_ = {};
    file_name_ = {};
    has_ghost_ = false;
    setWindowTitle(QStringLiteral("Track view"));
    Compare_Button->setEnabled(false);
    Add_Button->setEnabled(false);
    Update_Progress();
    Update_Comparison();
    Update_Replay();
    View->Fit();
    Update_Hover();
}

void TTrack_Window::Compare_With() {
    // Beside the ghost shown, whatever its folder's name.
    TDialog_Folder folder(file_name_.Folder());
    if (!file_name_.Empty())
        folder.Show_In(*Compare_Dialog);
    if (const std::optional<QString> chosen = interaction_.Choose_File(*Compare_Dialog))
        Open_Other(folder.Chosen(*chosen));
}

bool TTrack_Window::Open_Ghost(const TFile_Name& file, std::unique_ptr<TGhost_Source>& ghost) {
    TLoad_Result code;
    try {
        code = Open_Ghost_Stream(file.Bytes, ghost);
    } catch (const std::exception& error) {
        Report_Unhandled_Error(interaction_, error);
        return false;
    }
    interaction_.Beep();
    if (code != Load_Ok) {
        // The ghost shown and any comparison stay as they were.
        Report_Load_Failure(interaction_, this, code, file.Bytes);
        return false;
    }
    return true;
}

void TTrack_Window::Open_Other(const TFile_Name& file) {
    std::unique_ptr<TGhost_Source> other;
    if (Open_Ghost(file, other))
        Compare_With_Ghost(std::move(other), file);
}

void TTrack_Window::Add_Ghost() {
    if (others_.size() >= Max_Others) {
        Add_Compared_Ghost(nullptr, {}); // says why
        return;
    }
    TDialog_Folder folder(file_name_.Folder());
    if (!file_name_.Empty())
        folder.Show_In(*Compare_Dialog);
    if (const std::optional<QString> chosen = interaction_.Choose_File(*Compare_Dialog))
        Open_Added(folder.Chosen(*chosen));
}

void TTrack_Window::Open_Added(const TFile_Name& file) {
    std::unique_ptr<TGhost_Source> other;
    if (others_.size() < Max_Others && !Open_Ghost(file, other))
        return;
    Add_Compared_Ghost(std::move(other), file);
}

void TTrack_Window::Compare_With_Ghost(std::unique_ptr<TGhost_Source> other, const TFile_Name& file) {
    // In place of every ghost compared before.
    Drop_Others();
    Add_Compared_Ghost(std::move(other), file);
}

bool TTrack_Window::Add_Compared_Ghost(std::unique_ptr<TGhost_Source> other, const TFile_Name& file) {
    if (others_.size() >= Max_Others || !other) {
        interaction_.Show_Error(this, Application_Title,
                                QStringLiteral("%1 ghosts are compared already, as many as the view can tell "
                                               "apart: remove one to add another.")
                                    .arg(Max_Others));
        return false;
    }
    auto* loader = new TTrack_Loader(false, this);
    others_.push_back({file.Leaf().Shown, other->Race(), nullptr, loader, true});
    // Found by its loader: the places in the list move as ghosts are removed.
    const auto place = [this, loader]() -> std::optional<std::size_t> {
        for (std::size_t k = 0; k < others_.size(); ++k)
            if (others_[k].Loader == loader)
                return k;
        return std::nullopt;
    };
    connect(loader, &TTrack_Loader::Progress, this, &TTrack_Window::Update_Progress);
    connect(loader, &TTrack_Loader::Built, this, [this, place](std::shared_ptr<const TPrepared_Track> track) {
        const std::optional<std::size_t> k = place();
        if (!k)
            return;
        others_[*k].Track = track;
        View->Picture.Set_Other_Track(*k, std::move(track));
        View->Fit();
        Update_Progress();
        Start_Delta();
        Update_Replay();
    });
    connect(loader, &TTrack_Loader::Cancelled, this, [this, place] {
        const std::optional<std::size_t> k = place();
        if (!k)
            return;
        const QString name = others_[*k].Name;
        Remove_Other(*k);
        Info_Line->setText(QStringLiteral("Reading the records of %1 was cancelled.").arg(name));
    });
    connect(loader, &TTrack_Loader::Failed, this, [this, place](const QString& message) {
        if (const std::optional<std::size_t> k = place())
            Remove_Other(*k);
        interaction_.Show_Error(this, Application_Title, message);
    });
    // The table at once, from the header; the dashed line once its records are read.
    View->Picture.Add_Other(nullptr, others_.back().Name);
    loader->Start(std::move(other));
    Clear_Compare_Button->setEnabled(true);
    Update_Progress();
    Update_Comparison();
    return true;
}

void TTrack_Window::Drop_Others() {
    for (std::size_t k = others_.size(); k-- > 0;) {
        others_[k].Loader->Stop();
        others_[k].Loader->deleteLater();
        Delta_Panel->Forget_Other(k);
    }
    others_.clear();
    View->Picture.Clear_Other();
}

void TTrack_Window::Remove_Other(std::size_t other) {
    if (other >= others_.size())
        return;
    if (others_.size() == 1) {
        Clear_Comparison();
        return;
    }
    others_[other].Loader->Stop();
    others_[other].Loader->deleteLater();
    others_.erase(others_.begin() + static_cast<std::ptrdiff_t>(other));
    View->Picture.Remove_Other(other);
    Delta_Panel->Forget_Other(other);
    Update_Progress();
    Update_Comparison();
    Update_Replay();
    View->Fit();
}

void TTrack_Window::Show_Other(std::size_t other, bool shown) {
    if (other >= others_.size() || others_[other].Shown == shown)
        return;
    others_[other].Shown = shown;
    View->Picture.Show_Other(other, shown);
    Delta_Panel->Show_Other(other, shown);
    Trace_Panel->Set_Hidden(Hidden_Traces());
    Update_Ghost_List();
    Update_Replay();
    View->update();
}

void TTrack_Window::Choose_Other(std::size_t other) {
    if (other >= others_.size())
        return;
    Delta_Panel->Choose_Other(other);
    Update_Ghost_List();
}

std::vector<bool> TTrack_Window::Hidden_Traces() const {
    std::vector<bool> hidden{false};
    for (const TOther& other : others_)
        hidden.push_back(!other.Shown);
    return hidden;
}

QStringList TTrack_Window::Ghost_Names() const {
    QStringList names{file_name_.Leaf().Shown};
    for (const TOther& other : others_)
        names << other.Name;
    return names;
}

void TTrack_Window::Update_Ghost_List() {
    // A list of one would only repeat the table's column: it comes with the second ghost.
    const bool several = has_ghost_ && others_.size() > 1;
    Ghost_List->setVisible(several);
    const QSignalBlocker quiet(Ghost_List);
    Ghost_List->setRowCount(static_cast<int>(others_.size()));
    for (std::size_t k = 0; k < others_.size(); ++k) {
        const int row = static_cast<int>(k);
        auto* item = new QTableWidgetItem(others_[k].Name);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        item->setCheckState(others_[k].Shown ? Qt::Checked : Qt::Unchecked);
        QPixmap swatch(14, 14);
        swatch.fill(Qt_Colour(Ghost_Colour(k + 1)));
        item->setIcon(QIcon(swatch));
        item->setData(Qt::UserRole, Qt_Colour(Ghost_Colour(k + 1)));
        item->setToolTip(others_[k].Track ? others_[k].Name
                                          : others_[k].Name + QStringLiteral(" (being read)"));
        Ghost_List->setItem(row, 0, item);
        auto* remove = new QPushButton(QStringLiteral("Remove"), Ghost_List);
        remove->setObjectName(QStringLiteral("Remove_Ghost"));
        remove->setToolTip(QStringLiteral("Compare without %1").arg(others_[k].Name));
        TTrack_Loader* loader = others_[k].Loader;
        connect(remove, &QPushButton::clicked, this, [this, loader] {
            for (std::size_t i = 0; i < others_.size(); ++i)
                if (others_[i].Loader == loader) {
                    Remove_Other(i);
                    return;
                }
        });
        Ghost_List->setCellWidget(row, 1, remove);
    }
    if (!others_.empty())
        Ghost_List->selectRow(static_cast<int>(std::min(Delta_Panel->Chosen_Other(), others_.size() - 1)));
}

void TTrack_Window::Clear_Comparison() {
    Drop_Others();
    Clear_Compare_Button->setEnabled(false);
    Update_Progress();
    Update_Comparison();
    Update_Replay();
    View->Fit();
}

void TTrack_Window::Update_Comparison() {
    const bool shown = has_ghost_ && View->Picture.Has_Other();
    // Parts hidden until now would get no room of their own.
    // Alone, the map keeps the window's width: the tables beside it come with a comparison.
    if (shown && !Side_Splitter->isVisible()) {
        Side_Splitter->show();
        const int table = std::min(440, Splitter->width() * 2 / 5);
        Splitter->setSizes({Splitter->width() - table, table});
        Side_Splitter->setSizes({Side_Splitter->height() / 4, Side_Splitter->height() / 6,
                                 Side_Splitter->height() / 8, Side_Splitter->height() / 3,
                                 Side_Splitter->height() / 3});
    }
    // Parts hidden until now would get no room of their own.
    if (has_ghost_ && (Trace_Panel->isHidden() || Delta_Panel->isHidden() == shown)) {
        Trace_Panel->show();
        Delta_Panel->setVisible(shown);
        const int height = Map_Splitter->height();
        const int delta = shown ? std::max(170, height / 4) : 0, traces = std::max(240, height / 3);
        Map_Splitter->setSizes({height - delta - traces, delta, traces});
    }
    Side_Splitter->setVisible(shown);
    Compare_Table->setVisible(shown);
    Delta_Panel->setVisible(shown);
    Trace_Panel->setVisible(has_ghost_);
    Update_Colouring_Choices();
    Start_Delta();
    if (shown) {
        std::vector<std::pair<TGhost_Times, QString>> others;
        for (const TOther& other : others_)
            others.emplace_back(other.Race.Header.Times, other.Name);
        Compare_Model->Set_Field(race_.Header.Times, file_name_.Leaf().Shown, others);
        // Several names cannot share the width: each column as wide as it needs, the table
        // scrolled sideways.
        const QHeaderView::ResizeMode names =
            others_.size() > 1 ? QHeaderView::ResizeToContents : QHeaderView::Stretch;
        for (const int column : {int(TCompare_Model::Reference_Column), int(TCompare_Model::Other_Column)})
            Compare_Table->horizontalHeader()->setSectionResizeMode(column, names);
    } else {
        Compare_Model->Clear();
    }
    Update_Ghost_List();
    Add_Button->setEnabled(has_ghost_);
}

void TTrack_Window::Update_Layers() {
    for (int layer = 0; layer < Layer_Count; ++layer)
        View->Picture.Shown[static_cast<std::size_t>(layer)] = Layer_Boxes[layer]->isChecked();
    View->Picture.Hovered.reset();
    View->update();
    View->Follow_Pointer();
    Update_Hover();
}

void TTrack_Window::Update_Hover() {
    const TTrack& track = View->Picture.Track();
    const std::optional<double> distance = Hovered_Distance();
    if (!View->Picture.Hovered || *View->Picture.Hovered >= track.Points.size()) {
        // Away from the line it tells what reading the ghost stepped over, if anything.
        Info_Line->setText(track.Points.empty() ? empty_note_ : Utf8_To_QString(Track_Note(track)));
        return;
    }
    const std::size_t index = *View->Picture.Hovered;
    const TTrack_Point& p = track.Points[index];
    QString where;
    if (p.Lap == 0)
        where = p.Finished ? QStringLiteral("After the finish") : QStringLiteral("Grid");
    else
        where = QStringLiteral("Lap %1 · S%2").arg(p.Lap).arg(p.Sector);
    const double units_a_second = Point_Speed(track, index);
    const QString speed = units_a_second < 0 ? QStringLiteral("speed unknown")
                                             : QStringLiteral("%1 units/s").arg(units_a_second, 0, 'f', 1);
    // The header's times leave 0 empty; on the line a record at 0 s is a moment like any other.
    const std::string time = p.Time == 0 ? "00' 00\" 00" : Ghost_Time_To_String(p.Time, false);
    // Numbered from 0, as the CSV export numbers its rows; its time on the ghost's clock, which
    // the delta's times beside it do not count by.
    QString text = QStringLiteral("Record %1 · ghost clock %2 · %3 · %4 · x %5  y %6  z %7")
                       .arg(index)
                       .arg(Utf8_To_QString(time), where, speed)
                       .arg(p.X(), 0, 'f', 2)
                       .arg(p.Y(), 0, 'f', 2)
                       .arg(p.Z(), 0, 'f', 2);
    if (distance)
        text += QStringLiteral(" · delta %1 s at %2")
                    .arg(Utf8_To_QString(Seconds_Delta_Text(Delta()->Delta->At(*distance).Delta)))
                    .arg(*distance, 0, 'f', 0);
    Info_Line->setText(text);
}

void TTrack_Window::Save_Picture() {
    TDialog_Folder folder(file_name_.Folder());
    if (!file_name_.Empty()) {
        // The ghost's name without its four-character extension, as the layer base name has it.
        TFile_Name offered = file_name_.Leaf();
        offered.Bytes.resize(offered.Bytes.size() - std::min<std::size_t>(4, offered.Bytes.size()));
        folder.Show_In(*Save_Dialog, TFile_Name::From_Bytes(offered.Bytes + "_Track"));
    }
    if (const std::optional<QString> chosen = interaction_.Choose_File(*Save_Dialog))
        Save_Picture_To(With_Chosen_Format(folder.Chosen(*chosen), *Save_Dialog));
}

QStringList TTrack_Window::Picture_Heading() const {
    const QString reference = file_name_.Leaf().Shown;
    QStringList others;
    for (const TOther& other : others_)
        if (other.Shown)
            others << other.Name;
    if (Delta() && others_.size() == 1)
        return {Utf8_To_QString(Delta_Heading(QString_To_Utf8(reference), QString_To_Utf8(others_[0].Name),
                                              *Delta()->Delta)),
                Delta_Panel->Status->text()};
    if (Delta())
        return {reference + QStringLiteral(" against ") + others.join(QStringLiteral(", ")) +
                    QStringLiteral(", ") +
                    Utf8_To_QString(Compared_Text(*Delta()->Delta, TCompared_Wording::Brief)),
                Delta_Panel->Status->text()};
    if (!others.isEmpty())
        return {reference + QStringLiteral(" and ") + others.join(QStringLiteral(", "))};
    if (!has_ghost_)
        return {};
    return {reference};
}

void TTrack_Window::Save_Picture_To(const TFile_Name& file) {
    // Under a heading that says what is compared, the map, and with a delta its plot under it as
    // wide: one drawing for the file and the screen.
    const QStringList heading = Picture_Heading();
    const int top = Heading_Height(heading);
    const QSize map = View->size();
    const QSize plot(map.width(), Delta() && Delta_Panel->isVisible() ? Delta_Panel->Plot->height() : 0);
    const auto paint = [&](QPainter& painter) {
        Paint_Heading(painter, map.width(), heading);
        painter.translate(0, top);
        View->Picture.Paint(painter, map);
        if (plot.isEmpty())
            return;
        painter.translate(0, map.height());
        Delta_Panel->Plot->Paint(painter, plot);
    };
    if (const std::optional<QString> failure =
            Save_Picture_File(file, QSize(map.width(), top + map.height() + plot.height()),
                              heading.join(QStringLiteral(" - ")), paint)) {
        interaction_.Show_Error(this, QStringLiteral("Error"), QStringLiteral("The picture was not saved."),
                                *failure);
        return;
    }
    Info_Line->setText(QStringLiteral("Saved: ") + file.Shown);
}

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
