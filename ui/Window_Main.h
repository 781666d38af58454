#pragma once

// The main window, TSEQ_Reader: its controls at their pixel positions (made in Window_Form.cpp),
// its state and its handlers (Window_Main.cpp).

#include "Base_Structure.h"
#include "File_Name.h"
#include "Ghost_Layout.h"
#include "Ghost_Source.h"
#include "Recent_Ghosts.h"
#include "User_Interaction.h"

#include <QWidget>
#include <array>
#include <memory>
#include <string>
#include <vector>

class QAction;
class QCheckBox;
class QFileDialog;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QRadioButton;

namespace trailscope {

class TLibrary_Window;
class TStatus_Line;
class TTrack_Window;

// The main window: open a ghost, see its summary, copy the timing report, export the trajectory,
// open the track view.
class TSEQ_Reader : public QWidget {
    Q_OBJECT

  public:
    static constexpr int Client_Width = 600;
    static constexpr int Collapsed_Height = 413; // the export toggle ends at 410
    static constexpr int Expanded_Height = 570;
    static constexpr int Status_Shown_Ms = 8000;

    explicit TSEQ_Reader(TUser_Interaction& interaction, QWidget* parent = nullptr);
    ~TSEQ_Reader() override;

    // Operations of the window; handlers take the control that raised the event.
    void FormCreate(QObject* sender);
    void Windows_Panels_Visible(bool visible);
    void Show_Export_BitBtnClick(QObject* sender);
    void Exportation_Type_RadioBtnClick(QObject* sender);
    void SEQ_Source_File_OpenClick(QObject* sender);
    void SEQ_Read_Action(QObject* sender);
    void Full_Time_CheckBoxClick(QObject* sender);
    void Copy_Clipboard_BtnClick(QObject* sender);
    void Export_Ghost_BitBtnClick(QObject* sender);
    // Opens the track view on the ghost shown, in its own window.
    void Track_View_BtnClick(QObject* sender);
    // The ghost library in its own window (Ctrl+L).
    void Library_View_Open();
    // The reference shown here and in the track view, against the others (the view's first
    // Max_Others): what the library view opens.
    void Open_Track_View_With(const TFile_Name& reference, const std::vector<TFile_Name>& others);

    // The open command after the dialog: Browse, the command line, a drop and the recent list
    // all come in here, with the same errors.
    void Open_Ghost(const TFile_Name& file, QObject* sender);
    // Once the event loop runs, so that an error box stands over a window already shown and no
    // drag source waits on it.
    void Open_Ghost_Later(const TFile_Name& file);
    // The recent ghosts under the path field, its first entry active for the keyboard.
    void Show_Recent_Menu();

    // State of the run.
    // The ghost shown, read as the command line reads it: the header held, the records read
    // from the file whenever they are needed.
    std::unique_ptr<TGhost_Source> Ghost_Data;
    TGhost_Kind Is_GHT_File = TGhost_Kind::Seq; // the kind that the last name chosen gave
    TFile_Name Ghost_File;                      // the name in the path field
    TFile_Name Last_Directory;
    bool Full_Time = false;
    TRecent_Ghosts Recent_Ghosts;

    // Controls, by their names in the window.
    QGroupBox* SEQ_Source_File_Panel;
    QLineEdit* SEQ_Source_File_Edit;
    QPushButton* SEQ_Source_File_Open;

    QGroupBox* Pilote_Car_GroupBox;
    QLabel *Label1, *Label2, *Label3;
    QLineEdit *Pilot_Name_Edit, *Car_Parameters_Edit, *Used_Car_Edit;

    QGroupBox* Time_GroupBox;
    QLabel *Label5, *Label4, *Label6;
    QLineEdit* Total_Race_Time_Edit;
    QGroupBox *GroupBox3, *GroupBox4, *GroupBox5;
    QLineEdit *T1_Edit, *T1S1_Edit, *T1S2_Edit, *T1S3_Edit, *T1S4_Edit;
    QLineEdit *T2_edit, *T2S1_Edit, *T2S2_Edit, *T2S3_edit, *T2S4_edit;
    QLineEdit *T3_Edit, *T3S1_edit, *T3S2_Edit, *T3S3_edit, *T3S4_Edit;
    QPushButton* Copy_Clipboard_Btn;
    QLineEdit *Total_Ghost_Time_Edit, *Time_Before_Race_Edit;
    QLineEdit* Copy_Edit;
    QCheckBox* Full_Time_CheckBox;
    QPushButton* Track_View_Btn;

    QGroupBox* Exportation_GroupBox;
    QGroupBox* Exportation_File_Format_GroupBox;
    QRadioButton *Autocad_Scr_RadioBtn, *Max_Ms_RadioBtn;
    // The property of an export format's radio button that holds its name in the format table.
    static constexpr const char* Format_Property = "trailscope_format";
    QGroupBox* Export_Type_GroupBox;
    QLabel* Label7;
    QRadioButton *One_Ghost_RadioBtn, *Section_RadioBtn;
    QCheckBox* Without_Section_CheckBox;
    QLineEdit* Base_Layer_Name_MEdit;
    QPushButton* Export_Ghost_BitBtn;

    QPushButton* Show_Export_BitBtn;
    QFileDialog* SEQ_Open_File_Dialog;

    // Beside the layout: what the last command did, and the recent ghosts.
    TStatus_Line* Status_Line;
    QAction* Recent_Action;
    QMenu* Recent_Menu;
    // In the path field beside the recent ghosts: the ghost library.
    QAction* Library_Action;
    // The library the library view reads; the user's unless told otherwise.
    std::string Library_File;
    TLibrary_Window* Library_Window = nullptr;
    // Made when first opened; follows the ghost shown from then on.
    TTrack_Window* Track_Window = nullptr;

  protected:
    void showEvent(QShowEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    // The controls at their places (Window_Form.cpp).
    void Build_Form();
    // Runs a handler; an error it raises ends it and is reported as the application's error.
    template <class Handler> void Guarded(Handler&& handler);
    void Set_Client_Height(int height);
    // Each lap's time field, then its four sector fields.
    std::array<std::array<QLineEdit*, 5>, 3> Lap_Fields() const;
    void Remember_Recent(const TFile_Name& file, bool opened);
    // What a command did, in the status line for a few seconds.
    void Show_Done(const QString& text);
    // The track view gets the ghost now when shown, else when next opened.
    void Track_View_Follow();

    TUser_Interaction& interaction_;
    bool shown_before_ = false;
    bool track_view_stale_ = true;
    std::string default_base_name_; // as the summary made it, before any edit
};

// The integer tag that a control carries for the window's own use.
int Tag_Of(const QObject* control);
void Set_Tag(QObject* control, int tag);

} // namespace trailscope
