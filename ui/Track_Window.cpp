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
#include <QScrollBar>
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
    // Each table shown at three rows at least, whenever it appears: the corner table comes last,
    // once the traces are made, when the others hold all the height.
    for (int i = 0; i < Side_Splitter->count(); ++i) {
        if (auto* table = qobject_cast<QTableView*>(Side_Splitter->widget(i))) {
            table->setMinimumHeight(table->horizontalHeader()->sizeHint().height() +
                                    3 * table->verticalHeader()->defaultSectionSize() +
                                    table->horizontalScrollBar()->sizeHint().height() +
                                    2 * table->frameWidth());
            Side_Splitter->setCollapsible(i, false);
        }
    }
    Side_Splitter->setStretchFactor(2, 1);
    Side_Splitter->setStretchFactor(3, 1);
    Side_Splitter->setStretchFactor(4, 2);
    Side_Splitter->setStretchFactor(5, 2);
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
        // A ghost left out of the comparison gets its word in the list.
        Update_Ghost_List();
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

} // namespace trailscope
