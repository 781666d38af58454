// The track view's compared ghosts: opened, added, removed, shown or hidden, chosen, listed.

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

// Keeps the list of ghosts compared with the reference and brings the map, delta, traces, table,
// list and replay into line after each change. A chosen file is opened by Open_Ghost, gets a place
// in others_ at once from its header, and has its records read by a loader whose Built signal
// fills in the track. The same place k names a ghost in others_, View->Picture and Delta_Panel, so
// an addition or a removal has to reach them all before the parts that read them are refreshed.
void TTrack_Window::Compare_With() {
    // Beside the ghost shown, whatever its folder's name.
    TDialog_Folder folder(file_name_.Folder());
    if (!file_name_.Empty())
        folder.Show_In(*Compare_Dialog);
    if (const std::optional<QString> chosen = interaction_.Choose_File(*Compare_Dialog))
        Open_Other(folder.Chosen(*chosen));
}

// True only when the ghost was opened. Every failure, thrown or returned as a code, is told to the
// user here, so callers just stop without a message of their own.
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

// The file is opened before anything is dropped: one that cannot be read leaves the present
// comparison standing.
void TTrack_Window::Open_Other(const TFile_Name& file) {
    std::unique_ptr<TGhost_Source> other;
    if (Open_Ghost(file, other))
        Compare_With_Ghost(std::move(other), file);
}

void TTrack_Window::Add_Ghost() {
    // Asked before the dialog, so that nobody picks a file only to have it refused.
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
    // With the list full the file is not opened at all: the null ghost goes on to
    // Add_Compared_Ghost, which reports the limit. With room left, a failed opening has already
    // been reported and ends here.
    if (others_.size() < Max_Others && !Open_Ghost(file, other))
        return;
    Add_Compared_Ghost(std::move(other), file);
}

// Takes the ghost over. The list is empty by the time it is added, so it gets place 0.
void TTrack_Window::Compare_With_Ghost(std::unique_ptr<TGhost_Source> other, const TFile_Name& file) {
    // In place of every ghost compared before.
    Drop_Others();
    Add_Compared_Ghost(std::move(other), file);
}

// Takes the ghost over and returns true once its reading is started, not finished: until Built
// arrives the entry has a name and a race but a null Track. On false the list is unchanged.
bool TTrack_Window::Add_Compared_Ghost(std::unique_ptr<TGhost_Source> other, const TFile_Name& file) {
    if (others_.size() >= Max_Others || !other) {
        interaction_.Show_Error(this, Application_Title,
                                QStringLiteral("%1 ghosts are compared already, as many as the view can tell "
                                               "apart: remove one to add another.")
                                    .arg(Max_Others));
        return false;
    }
    // A child of the window, and also the entry's identity: its address stays the same while the
    // entry's index changes.
    auto* loader = new TTrack_Loader(false, this);
    // The race is taken from the ghost here because the ghost itself is moved into the loader
    // further down.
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
        // A signal whose ghost has left the list meanwhile finds no place and is dropped.
        const std::optional<std::size_t> k = place();
        if (!k)
            return;
        // Stored before Start_Delta, which waits until no Track in the list is null: of two ghosts
        // being read, the first to finish still brings no delta, the second does. List and picture
        // share the one track.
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
        // Copied, since Remove_Other erases the entry that holds the name.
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
    // Started last: the signals are connected and the entry has its place in the list and the
    // picture, so whatever the loader reports finds its ghost.
    loader->Start(std::move(other));
    Clear_Compare_Button->setEnabled(true);
    Update_Progress();
    Update_Comparison();
    return true;
}

// Empties the list without refreshing the tables, plots or replay: that is left to the callers.
void TTrack_Window::Drop_Others() {
    // From the last place to the first, so that forgetting one does not shift those still to come:
    // 2, 1, 0 for three ghosts. The test comes before the decrement, so an empty list runs no step
    // and the unsigned index never wraps inside the loop.
    for (std::size_t k = others_.size(); k-- > 0;) {
        others_[k].Loader->Stop();
        others_[k].Loader->deleteLater();
        Delta_Panel->Forget_Other(k);
    }
    others_.clear();
    View->Picture.Clear_Other();
}

// The last ghost goes by way of Clear_Comparison, which also disables the clear button. A place
// past the end is ignored.
void TTrack_Window::Remove_Other(std::size_t other) {
    if (other >= others_.size())
        return;
    if (others_.size() == 1) {
        Clear_Comparison();
        return;
    }
    others_[other].Loader->Stop();
    // Deleted later, not now: the call may come from this loader's own Cancelled or Failed signal,
    // and the sender must outlive its handlers.
    others_[other].Loader->deleteLater();
    others_.erase(others_.begin() + static_cast<std::ptrdiff_t>(other));
    View->Picture.Remove_Other(other);
    Delta_Panel->Forget_Other(other);
    Update_Progress();
    // Before Update_Replay, because it restarts the delta that the replay is built from.
    Update_Comparison();
    Update_Replay();
    View->Fit();
}

// Hiding keeps the ghost's place and its records and starts no new delta: only the flag is handed
// on. Nothing happens when the state is already the one asked for.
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

// One flag for each ghost, the reference first and never hidden, so other k stands at k + 1: two
// others with the second hidden give false, false, true.
std::vector<bool> TTrack_Window::Hidden_Traces() const {
    std::vector<bool> hidden{false};
    for (const TOther& other : others_)
        hidden.push_back(!other.Shown);
    return hidden;
}

// In the same order as Hidden_Traces: the reference, then the others by place, hidden ones
// included.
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
    // Until the method returns, so that setting the check marks and selecting the row are not
    // taken for the user's own clicks.
    const QSignalBlocker quiet(Ghost_List);
    Ghost_List->setRowCount(static_cast<int>(others_.size()));
    for (std::size_t k = 0; k < others_.size(); ++k) {
        const int row = static_cast<int>(k);
        // One of another track stays in the list, with the word why it is not compared.
        const QString left_out = Delta_Panel->Left_Out_Reason(k);
        auto* item = new QTableWidgetItem(
            left_out.isEmpty() ? others_[k].Name : others_[k].Name + QStringLiteral(": not compared"));
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        item->setCheckState(others_[k].Shown ? Qt::Checked : Qt::Unchecked);
        QPixmap swatch(14, 14);
        // Other k has colour k + 1, the numbering Update_Replay uses too, with the reference at 0.
        swatch.fill(Qt_Colour(Ghost_Colour(k + 1)));
        item->setIcon(QIcon(swatch));
        item->setData(Qt::UserRole, Qt_Colour(Ghost_Colour(k + 1)));
        // The reason for leaving a ghost out goes before the state of its reading; only one
        // without a reason is told to be still being read.
        item->setToolTip(!left_out.isEmpty() ? others_[k].Name + QStringLiteral(": ") + left_out
                         : others_[k].Track  ? others_[k].Name
                                             : others_[k].Name + QStringLiteral(" (being read)"));
        if (!left_out.isEmpty())
            item->setForeground(Qt_Colour(Uncertain_Colour).darker(130));
        Ghost_List->setItem(row, 0, item);
        auto* remove = new QPushButton(QStringLiteral("Remove"), Ghost_List);
        remove->setObjectName(QStringLiteral("Remove_Ghost"));
        remove->setToolTip(QStringLiteral("Compare without %1").arg(others_[k].Name));
        // The button remembers the loader, not the row, and looks up the place when clicked.
        TTrack_Loader* loader = others_[k].Loader;
        connect(remove, &QPushButton::clicked, this, [this, loader] {
            for (std::size_t i = 0; i < others_.size(); ++i)
                if (others_[i].Loader == loader) {
                    Remove_Other(i);
                    // The removal has changed the list being walked, so the loop must not go on.
                    return;
                }
        });
        Ghost_List->setCellWidget(row, 1, remove);
    }
    // Held to the last row: a choice of 2 with two ghosts left selects row 1. The test for an
    // empty list also keeps size() - 1 from wrapping round.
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

// Whether a comparison is shown is read from the picture, so callers change the picture's list
// before they call this.
void TTrack_Window::Update_Comparison() {
    const bool shown = has_ghost_ && View->Picture.Has_Other();
    // Parts hidden until now would get no room of their own.
    // Alone, the map keeps the window's width: the tables beside it come with a comparison.
    if (shown && !Side_Splitter->isVisible()) {
        // Sizes are set only as the tables appear, so a division the user has dragged survives
        // later updates. The tables take two fifths of the width, at most 440: 400 of 1000, but
        // 440 of 1400. The five heights below add up to more than the whole; the splitter treats
        // them as shares.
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
        // A height of 900 gives the delta 225, the traces 300 and the map 375; at 600 the minimums
        // of 170 and 240 hold and the map keeps 190.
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
        // Headers are enough for the table, so ghosts still being read have their column, and
        // hidden ones keep theirs.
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
    // After Start_Delta, since the list asks Delta_Panel which ghosts are left out and which one
    // is chosen.
    Update_Ghost_List();
    // A full list does not disable the button: Add_Ghost then explains the limit.
    Add_Button->setEnabled(has_ghost_);
}

} // namespace trailscope
