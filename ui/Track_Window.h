#pragma once

// The track view: its own resizable window beside the main one, showing the ghost that the main
// window shows, with a second ghost to compare against and the table of their times.

#include "Base_Structure.h"
#include "File_Name.h"
#include "Ghost_Compare.h"
#include "Ghost_Source.h"
#include "Track_Picture.h"
#include "Track_View.h"
#include "User_Interaction.h"

#include <QWidget>

#include <array>
#include <memory>

class QCheckBox;
class QComboBox;
class QFileDialog;
class QLabel;
class QProgressBar;
class QPushButton;
class QSplitter;
class QTableView;

namespace trailscope {

class TCompare_Model;
class TTrack_Loader;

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
    void Save_Picture();
    void Save_Picture_To(const TFile_Name& file);

    TTrack_View* View;
    QComboBox* Colouring_Box;
    std::array<QCheckBox*, Layer_Count> Layer_Boxes{};
    std::array<QPushButton*, 3> Lap_Alone_Buttons{};
    QPushButton *All_Laps_Button, *Fit_Button, *Compare_Button, *Clear_Compare_Button, *Save_Button;
    TCompare_Model* Compare_Model;
    QTableView* Compare_Table;
    QSplitter* Splitter;
    QLabel* Hover_Line;
    QFileDialog* Compare_Dialog;
    QFileDialog* Save_Dialog;
    QLabel* Progress_Label;
    QProgressBar* Progress_Bar;
    QPushButton* Cancel_Button;
    TTrack_Loader *Loader, *Other_Loader;

  private:
    void Update_Layers();
    void Update_Hover();
    void Update_Comparison();
    void Update_Progress();

    TUser_Interaction& interaction_;
    TGhost_Times times_{};
    TGhost_Times other_times_{};
    TFile_Name file_name_;
    QString other_name_;
    bool has_ghost_ = false;
    QString empty_note_; // under a picture without points: why it has none
};

} // namespace trailscope
