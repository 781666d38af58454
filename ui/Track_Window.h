#pragma once

// The track view: its own resizable window beside the main one, showing the ghost that the main
// window shows, with a second ghost to compare against and the table of their times.

#include "Base_Structure.h"
#include "File_Name.h"
#include "Ghost_Compare.h"
#include "Track_Picture.h"
#include "Track_View.h"
#include "User_Interaction.h"

#include <QWidget>

#include <array>

class QCheckBox;
class QComboBox;
class QFileDialog;
class QLabel;
class QPushButton;
class QSplitter;
class QTableView;

namespace trailscope {

class TCompare_Model;

class TTrack_Window final : public QWidget {
    Q_OBJECT

  public:
    TTrack_Window(TUser_Interaction& interaction, QWidget* parent);

    // The ghost of the main window.
    void Show_Ghost(const TFlexible_Byte_Array& image, TGhost_Kind kind, const TFile_Name& file);
    void Clear_Ghost();

    // The commands of the window's buttons, for the keys and the tests.
    void Compare_With();
    void Open_Other(const TFile_Name& file);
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

  private:
    void Update_Layers();
    void Update_Hover();
    void Update_Comparison();

    TUser_Interaction& interaction_;
    TGhost_Times times_{};
    TGhost_Times other_times_{};
    TFile_Name file_name_;
    QString other_name_;
    bool has_ghost_ = false;
};

} // namespace trailscope
