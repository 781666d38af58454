#pragma once

// The track view: its own resizable window beside the main one, showing the ghost that the main
// window shows, with a second ghost to compare against, the table of their times, and the time
// delta between them (or up to eight ghosts, a line, a curve and a column each): the map coloured by it, its
// plot under the map with a cursor linked to the map, its mini-sectors and largest losses; under it the speed
// traces of both (the reference's alone without a comparison) and a channel chosen, and beside, the corners.

#include "Base_Structure.h"
#include "Delta_Panel.h"
#include "File_Name.h"
#include "Ghost_Compare.h"
#include "Ghost_Source.h"
#include "Track_Picture.h"
#include "Track_View.h"
#include "User_Interaction.h"

#include <QStringList>
#include <QWidget>

#include <array>
#include <memory>
#include <optional>
#include <vector>

class QCheckBox;
class QComboBox;
class QFileDialog;
class QLabel;
class QProgressBar;
class QPushButton;
class QScrollArea;
class QShortcut;
class QSplitter;
class QTableView;
class QTableWidget;

namespace trailscope {

class TCompare_Model;
class TDistance_Plot_View;
class TReplay_Panel;
class TTrace_Panel;

class TTrack_Loader;
struct TPrepared_Delta;

class TTrack_Window final : public QWidget {
    Q_OBJECT

  public:
    TTrack_Window(TUser_Interaction& interaction, QWidget* parent);

    // The ghost of the main window, read anew by the view: its points are built off the window's
    // thread (Building) while the header's times show at once.
    void Show_Ghost(std::unique_ptr<TGhost_Source> ghost, const TFile_Name& file);
    void Clear_Ghost();
    // Points of the ghost or the compared one are being read.
    bool Building() const;
    // Stops reading: the view stays empty with a word of why.
    void Cancel_Reading();

    // The commands of the window's buttons, for the keys and the tests.
    void Compare_With();
    void Open_Other(const TFile_Name& file);
    // The second ghost, once open: its times at once, its dashed line once its records are read.
    void Compare_With_Ghost(std::unique_ptr<TGhost_Source> other, const TFile_Name& file);
    void Clear_Comparison();
    // One more ghost beside those compared, up to Max_Others: its own line, curve and columns.
    static constexpr std::size_t Max_Others = 8;
    void Add_Ghost();
    void Open_Added(const TFile_Name& file);
    // False, with a word to the user, when Max_Others are compared already.
    bool Add_Compared_Ghost(std::unique_ptr<TGhost_Source> other, const TFile_Name& file);
    // The compared ghosts in their order (the list's rows): removed, shown or hidden, chosen for
    // the losses, the gains and the colouring by delta.
    std::size_t Other_Count() const { return others_.size(); }
    void Remove_Other(std::size_t other);
    void Show_Other(std::size_t other, bool shown);
    void Choose_Other(std::size_t other);
    void Save_Picture();
    void Save_Picture_To(const TFile_Name& file);
    // The delta or the speed traces being made off the window's thread, and the delta shown (null
    // without).
    bool Computing_Delta() const;
    const std::shared_ptr<const TPrepared_Delta>& Delta() const;
    // A stretch of the reference's line (distances along it) in the plot and fitted on the map.
    void Show_Stretch(double from, double to);
    // A corner of the traces' table (its index) in the plots and on the map, the cursor pinned
    // at its apex and every car marked there.
    void Show_Corner(int index);

    TTrack_View* View;
    QComboBox* Colouring_Box;
    std::array<QCheckBox*, Layer_Count> Layer_Boxes{};
    std::array<QPushButton*, 3> Lap_Alone_Buttons{};
    QPushButton *All_Laps_Button, *Fit_Button, *Compare_Button, *Add_Button, *Clear_Compare_Button,
        *Save_Button;
    TCompare_Model* Compare_Model;
    QTableView* Compare_Table;
    // With several compared ghosts: a row each, its colour, shown or not, and a remove button.
    QTableWidget* Ghost_List;
    QSplitter* Splitter;
    QScrollArea* Scroll_Area; // around the splitter
    // What the pointer is over, what was saved, why the view is empty.
    QLabel* Info_Line;
    QFileDialog* Compare_Dialog;
    QFileDialog* Save_Dialog;
    QLabel* Progress_Label;
    QProgressBar* Progress_Bar;
    QPushButton* Cancel_Button;
    TTrack_Loader* Loader;
    // The delta, with a comparison: the plot and its controls under the map, the tables beside.
    QSplitter *Map_Splitter, *Side_Splitter;
    TDelta_Panel* Delta_Panel;
    // The speed traces under the delta, the corner table beside.
    TTrace_Panel* Trace_Panel;
    // The replay under the map.
    TReplay_Panel* Replay_Panel;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    // The map's keys from wherever the focus is in this window.
    void Add_Map_Keys();
    void Update_Layers();
    void Update_Hover();
    void Update_Comparison();
    void Update_Progress();
    void Update_Colouring_Choices();
    void Start_Delta();
    // Every car at that distance on the map, or none.
    void Show_Cars(std::optional<double> distance);
    // A plot's cursor at that distance: the cars there, and what is there in the line below.
    void Point_At(double distance);
    // The plots along the line, the delta's first: linked, one range and one cursor.
    std::vector<TDistance_Plot_View*> Plots() const;
    // The distance along the reference of the record under the pointer on the map.
    std::optional<double> Hovered_Distance() const;
    void Fit_Map_To(double from, double to);
    // The ghost times at which the reference passed the delta's distances from and to.
    std::pair<double, double> Reference_Times(double from, double to) const;
    // The pointer over the map takes the lap of the plot's range where laps lie on one another.
    void Prefer_Plot_Range();
    // What a saved picture is of: the ghosts, the laps compared and the delta at the end.
    QStringList Picture_Heading() const;
    // The replay of the ghosts shown, made anew as they, the delta or the traces change.
    void Update_Replay();
    // The replay's cars on the map and its place in the plots.
    void Show_Replay();
    // A place of the reference's line chosen in a plot or a table: the replay goes there.
    void Jump_Replay(double distance);
    void Update_Ghost_List();
    bool Open_Ghost(const TFile_Name& file, std::unique_ptr<TGhost_Source>& ghost);
    // Stops reading each compared ghost and forgets it, the picture's lines too.
    void Drop_Others();
    std::vector<bool> Hidden_Traces() const;
    QStringList Ghost_Names() const;

    TUser_Interaction& interaction_;
    TGhost_Race race_;
    std::shared_ptr<const TPrepared_Track> reference_track_;
    TFile_Name file_name_;
    struct TOther {
        QString Name;
        TGhost_Race Race;
        std::shared_ptr<const TPrepared_Track> Track; // once read
        TTrack_Loader* Loader = nullptr;
        bool Shown = true;
    };
    std::vector<TOther> others_;
    bool has_ghost_ = false;
    QString empty_note_;      // under a picture without points: why it has none
    QShortcut* replay_space_; // Space: play or pause, once there is a replay
    // The ghost of each of the replay's cars (0 the reference, k the k-th other): hidden ones
    // have none.
    std::vector<std::size_t> replay_ghosts_;
};

} // namespace trailscope
