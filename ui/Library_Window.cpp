/*
 * Shows the ghost library: its folders and tracks at the left, the ranking of the track chosen at
 * the right, with buttons that open ghosts or compare them in the track view. Reload is the
 * centre: it fills the lists from the library, then has the ranking read in a thread, the folders
 * watched and the buttons set. Added folders, the scan button and changes seen by the watcher meet
 * in Start_Scan, and a scan's end leads back to Reload. The library's reader is opened on demand
 * by Library, which gives null while there is none, so its callers check it.
 */
#include "Library_Window.h"

#include "Application.h"
#include "Library_Scanner.h"
#include "Memory_Tools.h"
#include "Qt_Text.h"
#include "Ranking_Model.h"
#include "Single_Byte_Text.h"
#include "Track_Window.h"
#include "Window_Main.h"

#include <QDir>
#include <QDirIterator>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QShortcut>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QSplitter>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>

namespace trailscope {

namespace {

QString Shown(const std::string& bytes) {
    return Utf8_To_QString(Readable_Text(bytes));
}

QString Track_Entry(const TLibrary_Track& t) {
    return Shown(t.Name);
}

// The best time is left out when the track has no Best_Ghost: one such ghost gives "1 ghost",
// while three with a best give "3 ghosts, best " and the time.
QString Track_Note(const TLibrary_Track& t) {
    return QStringLiteral("%1 %2%3")
        .arg(t.Ghosts)
        .arg(t.Ghosts == 1 ? QStringLiteral("ghost") : QStringLiteral("ghosts"))
        .arg(t.Best_Ghost
                 ? QStringLiteral(", best ") + Utf8_To_QString(Ghost_Time_To_String(t.Best_Race_Time, false))
                 : QString());
}

// Whether the file or folder lies in the folder or below it.
bool Within(const std::string& path, const std::string& folder) {
    // The character after the folder's name must be a slash, or a neighbour with a longer name
    // would pass. With the folder "/a/b", of 4 characters, "/a/b/c" has a slash at index 4 and
    // lies within, "/a/bc" has a "c" there and does not. The size is compared first so that the
    // index exists.
    return path == folder || (path.size() > folder.size() && path.starts_with(folder) &&
                              (folder.ends_with('/') || path[folder.size()] == '/'));
}

} // namespace

// Builds the widgets, then the scanner, the watcher and the settling timer, then connects them.
// Reload comes last because it uses nearly all of these, and by then the signals it sets off find
// their handlers and the filling_ guard in place.
TLibrary_Window::TLibrary_Window(TSEQ_Reader& main, TUser_Interaction& interaction, std::string library_file,
                                 QWidget* parent)
    : QWidget(parent, Qt::Window), main_(main), interaction_(interaction), file_(std::move(library_file)),
      ranking_work_(this) {
    setObjectName(QStringLiteral("Library_Window"));
    setWindowTitle(QStringLiteral("Ghost library - Trailscope"));

    // Left: where the ghosts come from and the tracks they make.
    auto* folders = new QGroupBox(QStringLiteral("Folders"), this);
    Folder_List = new QListWidget(folders);
    Folder_List->setObjectName(QStringLiteral("Folder_List"));
    Add_Folder_Button = new QPushButton(QStringLiteral("&Add folder..."), folders);
    Add_Folder_Button->setToolTip(QStringLiteral("Scan a folder of ghosts and watch it for new laps"));
    Scan_Button = new QPushButton(QStringLiteral("&Scan again"), folders);
    Scan_Button->setToolTip(QStringLiteral("Read what changed in every folder (F5)"));
    Progress_Bar = new QProgressBar(folders);
    Progress_Bar->setObjectName(QStringLiteral("Library_Progress"));
    Cancel_Button = new QPushButton(QStringLiteral("Cancel"), folders);
    Cancel_Button->setToolTip(QStringLiteral("Stop the scan: the library stays as it was (Esc)"));
    auto* folder_buttons = new QHBoxLayout;
    folder_buttons->addWidget(Add_Folder_Button);
    folder_buttons->addWidget(Scan_Button);
    auto* progress_row = new QHBoxLayout;
    progress_row->addWidget(Progress_Bar, 1);
    progress_row->addWidget(Cancel_Button);
    auto* folders_layout = new QVBoxLayout(folders);
    folders_layout->addWidget(Folder_List);
    folders_layout->addLayout(folder_buttons);
    folders_layout->addLayout(progress_row);

    auto* tracks = new QGroupBox(QStringLiteral("Tracks"), this);
    Track_List = new QListWidget(tracks);
    Track_List->setObjectName(QStringLiteral("Track_List"));
    Track_List->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);
    Track_List->setToolTip(QStringLiteral("Double-click or F2 to name a track"));
    auto* me_label = new QLabel(QStringLiteral("&My pilot name:"), tracks);
    Me_Edit = new QLineEdit(tracks);
    Me_Edit->setObjectName(QStringLiteral("Me_Edit"));
    Me_Edit->setToolTip(QStringLiteral("Your own ghosts are those of this pilot: marked with a star"));
    me_label->setBuddy(Me_Edit);
    auto* me_row = new QHBoxLayout;
    me_row->addWidget(me_label);
    me_row->addWidget(Me_Edit, 1);
    auto* tracks_layout = new QVBoxLayout(tracks);
    tracks_layout->addWidget(Track_List);
    tracks_layout->addLayout(me_row);

    auto* left = new QWidget(this);
    auto* left_layout = new QVBoxLayout(left);
    left_layout->setContentsMargins(0, 0, 0, 0);
    left_layout->addWidget(folders, 2);
    left_layout->addWidget(tracks, 3);

    // Right: the ranking of the track chosen.
    auto* right = new QWidget(this);
    Track_Heading = new QLabel(right);
    Track_Heading->setObjectName(QStringLiteral("Track_Heading"));
    QFont heading = Track_Heading->font();
    heading.setBold(true);
    Track_Heading->setFont(heading);
    Filter_Edit = new QLineEdit(right);
    Filter_Edit->setObjectName(QStringLiteral("Filter_Edit"));
    Filter_Edit->setPlaceholderText(QStringLiteral("Filter by pilot, car or file name (Ctrl+F)"));
    Filter_Edit->setClearButtonEnabled(true);
    Ranking = new TRanking_Model(this);
    Ranking_Table = new QTableView(right);
    Ranking_Table->setObjectName(QStringLiteral("Ranking_Table"));
    Ranking_Table->setModel(Ranking);
    Ranking_Table->setSortingEnabled(true);
    Ranking_Table->sortByColumn(TRanking_Model::Rank_Column, Qt::AscendingOrder);
    Ranking_Table->setSelectionBehavior(QAbstractItemView::SelectRows);
    Ranking_Table->setSelectionMode(QAbstractItemView::ExtendedSelection);
    Ranking_Table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Ranking_Table->verticalHeader()->hide();
    // Rows of one height: the header need not measure 20,000 of them after each sort.
    Ranking_Table->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Six pixels above the font's height: a font 15 pixels high gives rows of 21.
    Ranking_Table->verticalHeader()->setDefaultSectionSize(Ranking_Table->fontMetrics().height() + 6);
    Ranking_Table->horizontalHeader()->setStretchLastSection(true);
    Ranking_Table->setAlternatingRowColors(true);
    Ranking_Table->setToolTip(QStringLiteral(
        "Double-click: open the ghost. Ctrl+click or Shift+click several, then Compare: the first "
        "chosen against the others"));
    Open_Button = new QPushButton(QStringLiteral("&Open"), right);
    Open_Button->setToolTip(QStringLiteral("Open the ghost chosen in the main window (Return)"));
    Compare_Button = new QPushButton(QStringLiteral("&Compare chosen"), right);
    Compare_Button->setToolTip(
        QStringLiteral("The track view: the first ghost chosen against the others (8 at most)"));
    Top_Count = new QSpinBox(right);
    Top_Count->setObjectName(QStringLiteral("Top_Count"));
    // The same limit that Compare_Chosen cuts its list to, so the number given to Fastest_Others
    // lies between 1 and what the track view takes.
    Top_Count->setRange(1, static_cast<int>(TTrack_Window::Max_Others));
    Top_Count->setValue(Default_Top);
    Top_Button = new QPushButton(QStringLiteral("Me against the &top"), right);
    Top_Button->setToolTip(
        QStringLiteral("The track view: your fastest ghost here against the fastest others"));
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(Open_Button);
    buttons->addWidget(Compare_Button);
    buttons->addStretch(1);
    buttons->addWidget(Top_Button);
    buttons->addWidget(Top_Count);
    Report_Label = new QLabel(right);
    Report_Text = new QPlainTextEdit(right);
    Report_Text->setObjectName(QStringLiteral("Report_Text"));
    Report_Text->setReadOnly(true);
    // Room for about five lines, so that a long list of skipped files scrolls and leaves the
    // height to the ranking: a font 15 pixels high gives 87.
    Report_Text->setMaximumHeight(Report_Text->fontMetrics().height() * 5 + 12);
    Info_Line = new QLabel(right);
    Info_Line->setObjectName(QStringLiteral("Info_Line"));
    Info_Line->setWordWrap(true);
    auto* right_layout = new QVBoxLayout(right);
    right_layout->setContentsMargins(0, 0, 0, 0);
    right_layout->addWidget(Track_Heading);
    right_layout->addWidget(Filter_Edit);
    right_layout->addWidget(Ranking_Table, 1);
    right_layout->addLayout(buttons);
    right_layout->addWidget(Report_Label);
    right_layout->addWidget(Report_Text);
    right_layout->addWidget(Info_Line);
    Report_Label->hide();
    Report_Text->hide();

    auto* splitter = new QSplitter(this);
    splitter->addWidget(left);
    splitter->addWidget(right);
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({280, 720});
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(splitter);
    resize(1040, 620);

    // One dialog serves for the window's whole life, so it opens again where Add_Folder last left
    // it.
    Folder_Dialog = new QFileDialog(this, QStringLiteral("A folder of ghosts"));
    Folder_Dialog->setObjectName(QStringLiteral("Folder_Dialog"));
    Folder_Dialog->setOption(QFileDialog::DontUseNativeDialog);
    Folder_Dialog->setFileMode(QFileDialog::Directory);
    Folder_Dialog->setOption(QFileDialog::ShowDirsOnly);
    Folder_Dialog->setDirectory(QDir::homePath());

    Scanner = new TLibrary_Scanner(this);
    Watcher = new QFileSystemWatcher(this);
    // One shot, started anew by each change in Folder_Changed: copying many ghosts into a folder
    // leads to one scan, Settle_Ms after the last change, and not to one for each file.
    settle_.setSingleShot(true);
    settle_.setInterval(Settle_Ms);

    // A lambda, since Add_Folder has two overloads and clicked carries a bool that neither takes.
    connect(Add_Folder_Button, &QPushButton::clicked, this, [this] { Add_Folder(); });
    connect(Scan_Button, &QPushButton::clicked, this, &TLibrary_Window::Scan_Again);
    connect(Cancel_Button, &QPushButton::clicked, this, &TLibrary_Window::Cancel_Scan);
    // The shortcut belongs to the window and not to the button, so it has to ask itself whether
    // the button could be pressed now.
    connect(new QShortcut(QKeySequence::Refresh, this), &QShortcut::activated, this, [this] {
        if (Scan_Button->isEnabled())
            Scan_Again();
    });
    connect(new QShortcut(QKeySequence(Qt::Key_Escape), this), &QShortcut::activated, this, [this] {
        if (Scanning())
            Cancel_Scan();
    });
    connect(new QShortcut(QKeySequence::Find, this), &QShortcut::activated, this, [this] {
        Filter_Edit->setFocus(Qt::ShortcutFocusReason);
        Filter_Edit->selectAll();
    });
    connect(Scanner, &TLibrary_Scanner::Progress, this, [this](int done, int total) {
        Progress_Bar->setRange(0, total); // 0 to 0 while the folders are walked: busy
        Progress_Bar->setValue(done);
    });
    connect(Scanner, &TLibrary_Scanner::Finished, this, &TLibrary_Window::Scan_Finished);
    connect(Scanner, &TLibrary_Scanner::Failed, this, [this](const QString& message) {
        Update_Buttons();
        interaction_.Show_Error(this, Application_Title, QStringLiteral("The scan of the library failed."),
                                message);
        Reload();
    });
    connect(Scanner, &TLibrary_Scanner::Cancelled, this, [this] {
        Info_Line->setText(QStringLiteral("The scan was cancelled: the library is as it was."));
        Update_Buttons();
        Reload();
    });
    connect(Watcher, &QFileSystemWatcher::directoryChanged, this, &TLibrary_Window::Folder_Changed);
    connect(Watcher, &QFileSystemWatcher::fileChanged, this, &TLibrary_Window::Folder_Changed);
    // While a scan runs, changed_ is kept and the timer starts over, so a change made meanwhile is
    // scanned later and does not drop the running scan. The set is emptied before the scan starts,
    // so that later changes gather for the next one. It can be empty when the change lay in none
    // of the library's folders, and then nothing is scanned.
    connect(&settle_, &QTimer::timeout, this, [this] {
        if (Scanning()) {
            settle_.start(); // after the scan that runs
            return;
        }
        std::vector<std::string> folders(changed_.begin(), changed_.end());
        changed_.clear();
        if (!folders.empty())
            Start_Scan(std::move(folders));
    });

    // Reload clears and fills the list, which emits this signal too. Without the guard a
    // half-filled list would choose tracks and overwrite track_, which Reload needs to find the
    // old choice again.
    connect(Track_List, &QListWidget::currentRowChanged, this, [this](int row) {
        if (!filling_)
            Choose_Track(row);
    });
    // Setting an item's flags or tooltip also counts as a change of the item, so while Reload
    // fills the list this is no renaming by the user.
    connect(Track_List, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
        if (!filling_)
            Rename_Track(Track_List->row(item), item->text());
    });
    // Sent on Return and again when the field loses the focus, so a name that is already the
    // library's ends here. It is stored in code page 1252, the form in which Me_Against_Top
    // compares it with the pilot names in the ghosts. The ranking is read again because its rows
    // are made with this name.
    connect(Me_Edit, &QLineEdit::editingFinished, this, [this] {
        TLibrary* library = Library();
        const std::string me = Utf8_To_Cp1252(QString_To_Utf8(Me_Edit->text().trimmed()));
        if (library == nullptr || library->Me() == me)
            return;
        library->Set_Me(me);
        Show_Ranking();
    });
    connect(Filter_Edit, &QLineEdit::textChanged, this, [this](const QString& text) {
        Ranking->Set_Filter(text);
        Update_Buttons();
    });
    connect(Ranking_Table, &QTableView::doubleClicked, this,
            [this](const QModelIndex& index) { Open_Row(index.row()); });
    // Keeps chosen_ in the order of the clicks, which the selection model does not tell: the first
    // file chosen becomes the reference in Compare_Chosen. Choosing A, C, B and then letting C go
    // leaves A, B; choosing C again puts it last.
    connect(Ranking_Table->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this](const QItemSelection& selected, const QItemSelection& deselected) {
                // A selected row comes as one index for each of its columns, so only column 0 is
                // counted and a row is handled once.
                for (const QModelIndex& index : deselected.indexes())
                    if (index.column() == 0)
                        std::erase(chosen_, Ranking->Row(index.row()).File.Bytes);
                for (const QModelIndex& index : selected.indexes())
                    if (index.column() == 0 &&
                        std::find(chosen_.begin(), chosen_.end(), Ranking->Row(index.row()).File.Bytes) ==
                            chosen_.end())
                        chosen_.push_back(Ranking->Row(index.row()).File.Bytes);
                Update_Buttons();
            });
    // Opens the current row, the one with the focus frame, which need not be the only row
    // selected.
    connect(Open_Button, &QPushButton::clicked, this, [this] {
        const QModelIndex current = Ranking_Table->currentIndex();
        if (current.isValid())
            Open_Row(current.row());
    });
    connect(Compare_Button, &QPushButton::clicked, this, &TLibrary_Window::Compare_Chosen);
    connect(Top_Button, &QPushButton::clicked, this, &TLibrary_Window::Me_Against_Top);
    // The table is the first to get its key presses, so Return is caught in eventFilter before the
    // view handles it.
    Ranking_Table->installEventFilter(this);

    Reload();
}

TLibrary_Window::~TLibrary_Window() = default;

// Opens the current row on a plain Return and returns true, so that the key goes no further. Other
// events, and Return without a current row, take their usual way.
bool TLibrary_Window::eventFilter(QObject* watched, QEvent* event) {
    if (watched == Ranking_Table && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
            key->modifiers() == Qt::NoModifier && Ranking_Table->currentIndex().isValid()) {
            Open_Row(Ranking_Table->currentIndex().row());
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// Opens the reader at the first call that succeeds and keeps it until it is reset. After a failure
// the next call tries again, so a library made by a scan in the meantime is found without further
// notice. The pointer stays the window's and may be null.
TLibrary* TLibrary_Window::Library() {
    if (library_)
        return library_.get();
    try {
        library_ = std::make_unique<TLibrary>(file_, false);
        damage_told_ = false;
    } catch (const TLibrary_Missing&) {
        // None yet: the first folder added makes it.
    } catch (const TLibrary_Error& error) {
        // One Reload asks for the library up to three times, by itself, in Show_Ranking and in
        // Watch_Folders. The flag keeps the same error from being shown at each of them, and a
        // successful opening arms it again.
        if (!damage_told_) {
            damage_told_ = true;
            interaction_.Show_Error(
                this, Application_Title, Utf8_To_QString(error.what()),
                dynamic_cast<const TLibrary_Damaged*>(&error) != nullptr
                    ? QStringLiteral("Scan again builds it anew, keeping this one aside as \"%1.damaged\".")
                          .arg(Shown(file_))
                    : QString());
        }
    }
    return library_.get();
}

bool TLibrary_Window::Scanning() const {
    return Scanner->Running();
}

// Brings the whole window in line with the library file, after a scan as at the start. Row k of
// Track_List is tracks_[k]: Choose_Track and Rename_Track index by row, so the two must be filled
// together and in the same order.
void TLibrary_Window::Reload() {
    TLibrary* library = Library();
    // Stays set until the current row is set below, as clearing, filling and choosing a row all
    // emit signals that would otherwise be taken for the user's doing.
    filling_ = true;
    Folder_List->clear();
    Track_List->clear();
    tracks_.clear();
    if (library != nullptr) {
        for (const std::string& folder : library->Folders())
            Folder_List->addItem(Shown(folder));
        tracks_ = library->Tracks();
        for (const TLibrary_Track& t : tracks_) {
            // Given the list as its parent, the item adds itself at the end and belongs to the
            // list.
            auto* item = new QListWidgetItem(Track_Entry(t), Track_List);
            item->setFlags(item->flags() | Qt::ItemIsEditable);
            item->setToolTip(Track_Note(t));
        }
        // A name being typed is not overwritten when a scan ends just then; editingFinished stores
        // it later.
        if (!Me_Edit->hasFocus())
            Me_Edit->setText(Utf8_To_QString(Cp1252_To_Utf8(library->Me())));
    }
    // The track shown stays chosen while it is there; else the first.
    int row = tracks_.empty() ? -1 : 0;
    // Looked up by Id, as a scan can add tracks and move the rows: a track in row 2 may be in row
    // 3 now.
    for (std::size_t k = 0; k < tracks_.size(); ++k)
        if (track_ && tracks_[k].Id == *track_)
            row = static_cast<int>(k);
    Track_List->setCurrentRow(row);
    filling_ = false;
    // Set by hand, since the handler that does it for the user's choice is held off by filling_.
    // An empty list leaves no track, which Show_Ranking tells in the heading.
    track_ = row < 0 ? std::nullopt : std::optional(tracks_[static_cast<std::size_t>(row)].Id);
    Show_Ranking();
    Watch_Folders();
    Update_Buttons();
}

// A list that becomes empty reports row -1, which is ignored here. When the list itself reports
// the row it is current already; for a call with another row the list follows quietly, so that its
// signal does not come back here and read the ranking twice.
void TLibrary_Window::Choose_Track(int row) {
    if (row < 0 || static_cast<std::size_t>(row) >= tracks_.size())
        return;
    track_ = tracks_[static_cast<std::size_t>(row)].Id;
    if (Track_List->currentRow() != row) {
        const QSignalBlocker quiet(Track_List);
        Track_List->setCurrentRow(row);
    }
    Show_Ranking();
}

// Fills the table for track_. With no library or no track it is emptied at once; otherwise the
// rows and the heading are made in a thread and the delivery puts them into the widgets. So the
// old ranking stays in view until the new one is ready, and a caller can't count on the new rows
// when this returns.
void TLibrary_Window::Show_Ranking() {
    TLibrary* library = Library();
    if (library == nullptr || !track_) {
        // A ranking still being read is given up first, as it belongs to a track that is no longer
        // shown.
        ranking_work_.Drop();
        chosen_.clear();
        Ranking->Set_Rows({});
        Track_Heading->setText(library == nullptr ? QStringLiteral("No library yet: add a folder of ghosts.")
                                                  : QStringLiteral("No track yet."));
        Update_Buttons();
        return;
    }
    // A field of 20,000 takes a tenth of a second to read and make rows of: in a thread, with a
    // connection of its own.
    const std::int64_t track = *track_;
    // The file and the track go in as copies: the thread must not read members that the window may
    // change meanwhile. Widgets, the model and chosen_ are touched only in the deliveries.
    ranking_work_.Run([this, file = file_, track]() -> TBackground_Work::TDelivery {
        try {
            const TLibrary reader(file, false);
            const TRanking ranking = reader.Ranking(track, {});
            // Behind a shared pointer the delivery carries only a pointer to the 20,000 rows, and
            // the model takes them by a move.
            auto rows =
                std::make_shared<std::vector<TRanking_Row>>(TRanking_Model::Rows_Of(ranking, reader.Me()));
            // A default name tells its laps already.
            QString heading =
                QStringLiteral("%1: %2 %3")
                    .arg(Shown(ranking.Track.Name))
                    .arg(ranking.Ghosts.size())
                    .arg(ranking.Ghosts.size() == 1 ? QStringLiteral("ghost") : QStringLiteral("ghosts"));
            // A track named "Home" with 12 ghosts and 3 laps gets the heading "Home: 12 ghosts, 3
            // laps".
            if (ranking.Track.Named)
                heading += QStringLiteral(", %1 %2")
                               .arg(ranking.Track.Laps)
                               .arg(ranking.Track.Laps == 1 ? QStringLiteral("lap") : QStringLiteral("laps"));
            // An ideal lap of 0 stands for none and is left out.
            if (ranking.Ideal_Lap != 0)
                heading += QStringLiteral("; ideal lap of the field ") +
                           Utf8_To_QString(Long_Time_To_String(ranking.Ideal_Lap, false));
            return [this, rows, heading] {
                // Asked before the rows are set, since the count is the new ranking's afterwards.
                // Only a table that was empty has its columns sized to the contents, so widths the
                // user has set outlast a new scan or another track.
                const bool first = Ranking->Ghost_Count() == 0;
                // The ghosts chosen stay chosen, in their order, when a scan brings a lap in.
                const std::vector<std::string> chosen = std::move(chosen_);
                // Selecting the rows below runs the selectionChanged handler, which fills the list
                // anew. It must be empty by then, as the handler skips a file that it already
                // holds.
                chosen_.clear();
                Ranking->Set_Rows(std::move(*rows));
                // Rows are found by file and not by number, as one new lap can move all the rows
                // below it. The outer loop goes through the files in the order they were chosen,
                // so the ranges are gathered in that order, and a file that has no row now drops
                // out. All are selected in one call after the loops.
                QItemSelection again;
                for (const std::string& file : chosen)
                    for (int row = 0; row < Ranking->rowCount(); ++row)
                        if (Ranking->Row(row).File.Bytes == file)
                            again.select(Ranking->index(row, 0),
                                         Ranking->index(row, TRanking_Model::Column_Count - 1));
                Ranking_Table->selectionModel()->select(again, QItemSelectionModel::Select);
                // NoUpdate moves the current row without touching the selection just restored.
                // Open and Return act on the current row, so without this they would have none
                // after new rows came in.
                if (!again.isEmpty())
                    Ranking_Table->selectionModel()->setCurrentIndex(again.constFirst().topLeft(),
                                                                     QItemSelectionModel::NoUpdate);
                // The sectors' columns lie side by side from S1_Column on: sector 3 is in
                // S1_Column + 2. A sector for which the ranking has nothing takes no room.
                for (int sector = 1; sector <= 4; ++sector)
                    Ranking_Table->setColumnHidden(TRanking_Model::S1_Column + sector - 1,
                                                   !Ranking->Has_Sector(sector));
                Track_Heading->setText(heading);
                if (first) {
                    Ranking_Table->resizeColumnsToContents();
                    // Sized to their contents the columns leave a gap at the right: the last takes it.
                    Ranking_Table->horizontalHeader()->setStretchLastSection(false);
                    Ranking_Table->horizontalHeader()->setStretchLastSection(true);
                }
                Update_Buttons();
            };
        } catch (const std::exception& error) {
            const QString message = Utf8_To_QString(error.what());
            // On a failure only the message is shown: the table, the heading and chosen_ stay as
            // they were.
            return [this, message] {
                interaction_.Show_Error(this, Application_Title,
                                        QStringLiteral("The ranking cannot be read."), message);
            };
        }
    });
}

// Called when the text of a track's item was edited. The row must still match tracks_, which holds
// as long as Reload alone fills both.
void TLibrary_Window::Rename_Track(int row, const QString& name) {
    TLibrary* library = Library();
    if (library == nullptr || row < 0 || static_cast<std::size_t>(row) >= tracks_.size())
        return;
    // Compared without the blanks around it and with the stored name, so an edit that changes
    // nothing writes nothing to the library.
    const std::string wanted = QString_To_Utf8(name.trimmed());
    if (wanted == tracks_[static_cast<std::size_t>(row)].Name)
        return;
    // Reload follows in both cases: after a success it shows the track under its new name, after a
    // refusal it puts the old name back over the text that was typed.
    try {
        library->Rename(tracks_[static_cast<std::size_t>(row)].Id, wanted);
    } catch (const TLibrary_Error& error) {
        interaction_.Show_Error(this, Application_Title, QStringLiteral("The track keeps its name."),
                                Utf8_To_QString(error.what()));
    }
    // Later: the list's editor is still closing over the item.
    QMetaObject::invokeMethod(this, &TLibrary_Window::Reload, Qt::QueuedConnection);
}

// Without a folder chosen in the dialog nothing happens.
void TLibrary_Window::Add_Folder() {
    if (const std::optional<QString> chosen = interaction_.Choose_File(*Folder_Dialog))
        Add_Folder(TFile_Name::From_Shown(*chosen));
}

// The scan gets the folders the library has already and the new one after them; with no library
// yet the new one is alone. Choosing "/g/a" leaves the dialog in "/g" for the next time.
void TLibrary_Window::Add_Folder(const TFile_Name& folder) {
    // The next folder is likely beside this one.
    Folder_Dialog->setDirectory(QFileInfo(folder.Shown).absolutePath());
    std::vector<std::string> folders;
    if (TLibrary* library = Library())
        folders = library->Folders();
    folders.push_back(folder.Bytes);
    Start_Scan(std::move(folders));
}

void TLibrary_Window::Scan_Again() {
    TLibrary* library = Library();
    if (library != nullptr)
        Start_Scan(library->Folders());
    else if (!file_.empty())
        Start_Scan({}); // a damaged file is set aside and built anew
}

// The line of text, the buttons and the lists follow in the handler of the scanner's Cancelled
// signal, which comes only if a scan was running.
void TLibrary_Window::Cancel_Scan() {
    Scanner->Cancel();
}

// Each scan of this window starts here, whether for all the folders or only for those that
// changed. The scanner lets go of a scan still running, so a caller that wants that one to finish
// has to wait, as the settling timer does.
void TLibrary_Window::Start_Scan(std::vector<std::string> folders) {
    // The reader lets go of a damaged file, which the scan moves aside.
    if (!library_)
        damage_told_ = true;
    Info_Line->setText(QStringLiteral("Scanning ..."));
    Scanner->Start(file_, std::move(folders));
    // After the start, since the buttons and the progress bar go by whether the scanner runs.
    Update_Buttons();
}

void TLibrary_Window::Scan_Finished(const TScan_Report& report, const QString& set_aside) {
    if (!set_aside.isEmpty()) {
        // A reader still open would be on the file that was moved aside. Letting it go makes
        // Library open the newly built one in the Reload below.
        library_.reset();
        interaction_.Show_Error(
            this, Application_Title, QStringLiteral("The library \"%1\" was damaged.").arg(Shown(file_)),
            QStringLiteral("It is kept as \"%1\"; the library was built anew.").arg(set_aside));
    }
    Info_Line->setText(Utf8_To_QString(Scan_Counts_Text(report) + "."));
    // Before Reload, though both add to the watcher: this one adds single files that were no
    // ghosts, Watch_Folders adds folders.
    Show_Report(report);
    Reload();
}

// Lists the skipped files with their reasons, one to a line, under a count such as "2 skipped by
// the last scan:". With none skipped the label and the text are hidden, so an earlier scan's list
// does not stay.
void TLibrary_Window::Show_Report(const TScan_Report& report) {
    QString text;
    for (const TSkipped_File& s : report.Skipped) {
        text += Shown(s.Path) + QStringLiteral(": ") + Utf8_To_QString(s.Reason) + QLatin1Char('\n');
        // A ghost still being written is too short now: its next write scans it again.
        if (s.Why == TSkipped_File::Not_A_Ghost)
            Watcher->addPath(TFile_Name::From_Bytes(s.Path).Shown);
    }
    Report_Label->setText(report.Skipped.empty()
                              ? QString()
                              : QStringLiteral("%1 skipped by the last scan:").arg(report.Skipped.size()));
    Report_Text->setPlainText(text);
    Report_Label->setVisible(!report.Skipped.empty());
    Report_Text->setVisible(!report.Skipped.empty());
}

// The watcher reports changes only directly in a folder it was given, so every folder below the
// library's own is added as well. Reload calls this after a scan, and a subfolder made since then
// is watched from there on.
void TLibrary_Window::Watch_Folders() {
    TLibrary* library = Library();
    if (library == nullptr)
        return;
    QStringList wanted;
    for (const std::string& folder : library->Folders()) {
        const QString root = TFile_Name::From_Bytes(folder).Shown;
        wanted << root;
        QDirIterator below(root, QDir::Dirs | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
        while (below.hasNext())
            wanted << below.next();
    }
    // Only what is not yet watched is added. Nothing is taken away here: a change in a folder that
    // has left the library finds no match in Folder_Changed and starts no scan.
    const QStringList watched = Watcher->directories();
    QStringList added;
    for (const QString& folder : wanted)
        if (!watched.contains(folder))
            added << folder;
    if (!added.isEmpty())
        Watcher->addPaths(added);
}

// Serves folders and single files alike. The path is turned back into the file system's bytes, the
// form in which the library keeps its folders. With "/g" in the library a change in "/g/x/y" notes
// "/g"; with "/g/x" in it too, both are noted.
void TLibrary_Window::Folder_Changed(const QString& path) {
    TLibrary* library = Library();
    if (library == nullptr)
        return;
    const std::string changed = QFile::encodeName(path).toStdString();
    // The watched folder the change is in: its scan reads only what changed there.
    for (const std::string& folder : library->Folders())
        if (Within(changed, folder))
            changed_.insert(folder);
    // Starting a running timer begins its wait anew, so the scan comes after the last of a series
    // of changes.
    settle_.start();
}

// Works out the state of the buttons from the scanner, the selection and the rows as they are now
// and keeps nothing, so it can be called at any time, and has to be after a change to one of them.
void TLibrary_Window::Update_Buttons() {
    const bool scanning = Scanning();
    Progress_Bar->setVisible(scanning);
    Cancel_Button->setVisible(scanning);
    Scan_Button->setEnabled(!scanning && Folder_List->count() > 0);
    Add_Folder_Button->setEnabled(!scanning);
    const QModelIndexList rows = Ranking_Table->selectionModel()->selectedRows();
    Open_Button->setEnabled(Ranking_Table->currentIndex().isValid());
    Compare_Button->setEnabled(rows.size() >= 2);
    // Two at least: one's own ghost and one to set against it. Whether one of them is one's own is
    // found out only in Me_Against_Top.
    Top_Button->setEnabled(Ranking->Ghost_Count() >= 2);
}

// The files selected now, the first chosen in front. With chosen_ holding C, A, B and the rows A,
// C, D selected, the result is C, A, D: B is no longer selected, and D was never noted, so it goes
// last.
std::vector<TFile_Name> TLibrary_Window::Chosen() const {
    std::vector<std::string> selected;
    for (const QModelIndex& index : Ranking_Table->selectionModel()->selectedRows())
        selected.push_back(Ranking->Row(index.row()).File.Bytes);
    std::vector<TFile_Name> files;
    for (const std::string& file : chosen_)
        if (std::find(selected.begin(), selected.end(), file) != selected.end())
            files.push_back(TFile_Name::From_Bytes(file));
    // Chosen some way the order did not see (by the program): in the table's order.
    for (const std::string& file : selected)
        if (std::find(chosen_.begin(), chosen_.end(), file) == chosen_.end())
            files.push_back(TFile_Name::From_Bytes(file));
    return files;
}

// Opens the ghost in the main window, which is then brought to the front and given the focus, as
// it may lie behind this one. A row outside the table is ignored.
void TLibrary_Window::Open_Row(int row) {
    if (row < 0 || row >= Ranking->rowCount())
        return;
    const TFile_Name file = Ranking->Row(row).File;
    main_.Open_Ghost(file, main_.SEQ_Source_File_Open);
    main_.raise();
    main_.activateWindow();
}

// The first file chosen is the reference and the rest are compared with it. The limit is for the
// others alone, so Max_Others + 1 files pass uncut; of more than that the ones chosen last are
// left out, and the info line says so.
void TLibrary_Window::Compare_Chosen() {
    std::vector<TFile_Name> files = Chosen();
    if (files.size() < 2)
        return;
    const TFile_Name reference = files.front();
    files.erase(files.begin());
    if (files.size() > TTrack_Window::Max_Others) {
        Info_Line->setText(
            QStringLiteral("The first %1 others chosen are compared: the track view tells %1 apart.")
                .arg(TTrack_Window::Max_Others));
        files.resize(TTrack_Window::Max_Others);
    }
    Open_Compared(reference, files);
}

// Needs a pilot name, a ghost of that pilot with a race time and at least one other ghost with
// one. Where one of these is missing a message tells which, and the track view is not opened.
void TLibrary_Window::Me_Against_Top() {
    TLibrary* library = Library();
    if (library == nullptr || !track_)
        return;
    const std::string me = library->Me();
    if (me.empty()) {
        interaction_.Show_Error(this, Application_Title, QStringLiteral("Who are you in the ghosts?"),
                                QStringLiteral("Type your pilot name under the tracks first."));
        Me_Edit->setFocus(Qt::OtherFocusReason);
        return;
    }
    const TRanking ranking = library->Ranking(*track_, {});
    // Takes the first match in the ranking's own order, not in the order the table is sorted in. A
    // total of 0 means no race time, so such a ghost is passed over even if the pilot fits.
    const auto mine =
        std::find_if(ranking.Ghosts.begin(), ranking.Ghosts.end(), [&](const TLibrary_Ghost& g) {
            return g.Header.Pilot_Name == me && g.Header.Times.Total_Race != 0;
        });
    if (mine == ranking.Ghosts.end()) {
        interaction_.Show_Error(this, Application_Title,
                                QStringLiteral("%1 has no ghost with a race time on this track.")
                                    .arg(Utf8_To_QString(Cp1252_To_Utf8(me))));
        return;
    }
    std::vector<TFile_Name> others;
    for (const std::string& other :
         library->Fastest_Others(*mine, static_cast<std::size_t>(Top_Count->value())))
        others.push_back(TFile_Name::From_Bytes(other));
    if (others.empty()) {
        interaction_.Show_Error(this, Application_Title,
                                QStringLiteral("There is no other ghost with a race time on this track."));
        return;
    }
    Open_Compared(TFile_Name::From_Bytes(mine->Path), others);
}

// Both ways of comparing end here. An exception is caught and reported on the spot, since these
// calls come from button clicks and Qt does not carry exceptions through its signals.
void TLibrary_Window::Open_Compared(const TFile_Name& reference, const std::vector<TFile_Name>& others) {
    try {
        main_.Open_Track_View_With(reference, others);
    } catch (const std::exception& error) {
        Report_Unhandled_Error(interaction_, error);
    }
}

} // namespace trailscope
