#pragma once

// The delta between the track view's two ghosts as a panel under the map: the laps compared, its
// state, whether the map follows the plot, the plot; and beside the map, the tables of the
// largest losses and of the mini-sectors (the window places them). It makes the delta off the
// window's thread and tells the window where the user points or what stretch is asked for.

#include "Prepared_Delta.h"
#include "Prepared_Track.h"

#include <QWidget>

#include <memory>
#include <optional>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QTableView;

namespace trailscope {

class TDelta_Maker;
class TDelta_Plot_View;
class TLoss_Model;
class TMini_Sector_Model;

class TDelta_Panel final : public QWidget {
    Q_OBJECT

  public:
    explicit TDelta_Panel(QWidget* parent);

    // Makes the delta of these tracks anew with the laps chosen, the one before dropped; null
    // tracks clear it.
    void Set_Ghosts(std::shared_ptr<const TPrepared_Track> reference, const TGhost_Race& reference_race,
                    std::shared_ptr<const TPrepared_Track> other, const TGhost_Race& other_race);
    void Clear() { Set_Ghosts(nullptr, {}, nullptr, {}); }
    // Several others against the reference, in the order they were compared (their colours'):
    // a delta each, those made before with the same laps kept. The lap box of the other is that
    // of the one chosen (Choose_Other); a ghost new to the list takes the lap the box shows.
    struct TCompared {
        std::shared_ptr<const TPrepared_Track> Track; // null while it is read: no delta until then
        TGhost_Race Race;
        QString Name;
        bool Shown = true;
    };
    void Set_Field(std::shared_ptr<const TPrepared_Track> reference, const TGhost_Race& reference_race,
                   std::vector<TCompared> others);
    // The other at that place leaves the list before the next Set_Field: its lap goes with it.
    void Forget_Other(std::size_t other);
    // Whose losses, gains, slip colouring and lap box are shown.
    void Choose_Other(std::size_t other);
    std::size_t Chosen_Other() const { return chosen_; }
    // Shows or hides an other's curve; nothing is made again.
    void Show_Other(std::size_t other, bool shown);
    // Why an other is left out of the comparison (of another track; its delta null), empty when
    // it is compared.
    QString Left_Out_Reason(std::size_t other) const;
    // Every other's delta, in order (empty while they are made; null for one left out), and the
    // traces of them all.
    const std::vector<std::shared_ptr<const TPrepared_Delta>>& Deltas() const { return deltas_; }
    const std::shared_ptr<const TPrepared_Field>& Field() const { return field_; }
    const std::shared_ptr<const TPrepared_Traces>& Traces() const;
    // The chosen other's delta (null without), and whether one is being made.
    const std::shared_ptr<const TPrepared_Delta>& Delta() const { return delta_; }
    bool Computing() const;

    QLabel* Status;
    QPushButton* Cancel_Button;                   // shown while the delta is made
    QComboBox *Reference_Lap_Box, *Other_Lap_Box; // "Whole race", "Lap 1" ... "Lap 3"
    QCheckBox* Map_Follows_Box;                   // the map fits to the plot's range
    TDelta_Plot_View* Plot;
    TLoss_Model *Loss_Model, *Gain_Model;
    TMini_Sector_Model* Mini_Sector_Model;
    QTableView *Loss_Table, *Gain_Table, *Mini_Sector_Table;

  signals:
    // A delta was made, or the one shown went.
    void Delta_Changed();
    // No delta can be made of these ghosts (the status says why).
    void Delta_Failed();
    // The plot's cursor, which the map marks too.
    void Cursor_Moved(double distance);
    void Cursor_Left();
    // The user zoomed or moved the plot.
    void Range_Changed(double from, double to);
    // A stretch of the line the map should show: a table's row, or the plot's range while the
    // map follows it.
    void Stretch_Wanted(double from, double to);

  private:
    void Start();
    void Show(std::shared_ptr<const TPrepared_Field> made);
    // The plot's curves, the tables and the status of the field made.
    void Show_Chosen();
    void Show_Nothing(const QString& status);
    // The status line, and Cancel while a delta is made.
    void Show_Status(const QString& status);
    void Sync_Laps(QComboBox* changed);

    void Show_Lap_Of_Chosen();

    TDelta_Maker* maker_;
    std::shared_ptr<const TPrepared_Track> reference_;
    TGhost_Race reference_race_;
    std::vector<TCompared> others_;
    std::vector<int> laps_; // each other's lap, 0 its race
    std::size_t chosen_ = 0;
    // Deltas made, kept while their ghost stays: adding a ghost makes its delta alone.
    // Weak: a ghost gone is not kept for them, nor mistaken for one read anew at its place.
    struct TKnown {
        std::weak_ptr<const TPrepared_Track> Reference, Track;
        int Lap, Other_Lap;
        std::shared_ptr<const TPrepared_Delta> Made;
    };
    std::vector<TKnown> known_;
    std::shared_ptr<const TPrepared_Field> field_;
    std::vector<std::shared_ptr<const TPrepared_Delta>> deltas_;
    std::shared_ptr<const TPrepared_Delta> delta_;
    bool syncing_laps_ = false;
};

} // namespace trailscope
