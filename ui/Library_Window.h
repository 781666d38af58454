#pragma once

// The ghost library in a window of its own beside the main one: the folders scanned (and watched,
// so that a lap the game has just written shows at once), the tracks found with the player's
// names for them, and the ranking of the track chosen, sortable and filtered. From it a ghost
// opens in the main window, several in the track view, or the player's best against the top of
// the field. It calls the library as the command line does.

#include "Background_Work.h"
#include "File_Name.h"
#include "Library.h"
#include "User_Interaction.h"

#include <QStringList>
#include <QTimer>
#include <QWidget>

#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

class QFileDialog;
class QFileSystemWatcher;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QSpinBox;
class QTableView;

namespace trailscope {

class TLibrary_Scanner;
class TRanking_Model;
class TSEQ_Reader;

class TLibrary_Window final : public QWidget {
    Q_OBJECT

  public:
    // A watched folder's changes wait this long for the game to finish writing before the scan.
    static constexpr int Settle_Ms = 400;
    static constexpr int Default_Top = 5;

    TLibrary_Window(TSEQ_Reader& main, TUser_Interaction& interaction, std::string library_file,
                    QWidget* parent);
    ~TLibrary_Window() override;

    // What the library holds, read anew: the folders, the tracks, the ranking of the track chosen.
    void Reload();
    // The commands of the buttons, for the keys and the tests.
    void Add_Folder();
    void Add_Folder(const TFile_Name& folder);
    void Scan_Again();
    void Cancel_Scan();
    bool Scanning() const;
    // The ranking of the track chosen is being read, off the window's thread.
    bool Loading() const { return ranking_work_.Running(); }
    void Choose_Track(int row);
    // The ghost of a row shown in the main window.
    void Open_Row(int row);
    // The rows chosen in the track view: the first chosen against the others.
    void Compare_Chosen();
    // The player's fastest ghost of the track against the N fastest others.
    void Me_Against_Top();
    // The ghosts of the rows chosen, in the order the player chose them.
    std::vector<TFile_Name> Chosen() const;
    const std::string& Library_File() const { return file_; }

    QListWidget* Folder_List;
    QPushButton *Add_Folder_Button, *Scan_Button, *Cancel_Button;
    QProgressBar* Progress_Bar;
    QListWidget* Track_List; // a track's name is edited in place: that renames it
    QLineEdit* Me_Edit;
    QLabel* Track_Heading;
    QLineEdit* Filter_Edit;
    TRanking_Model* Ranking;
    QTableView* Ranking_Table;
    QPushButton *Open_Button, *Compare_Button, *Top_Button;
    QSpinBox* Top_Count;
    // What the last scan could not take, and why.
    QLabel* Report_Label;
    QPlainTextEdit* Report_Text;
    QLabel* Info_Line;
    QFileDialog* Folder_Dialog;
    TLibrary_Scanner* Scanner;
    QFileSystemWatcher* Watcher;

  protected:
    // Return on the ranking opens the ghost of the current row.
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    // The library to read, opened once it exists; none (and a box naming the file, once) when
    // it is damaged.
    TLibrary* Library();
    void Start_Scan(std::vector<std::string> folders);
    void Scan_Finished(const TScan_Report& report, const QString& set_aside);
    void Show_Report(const TScan_Report& report);
    void Watch_Folders();
    void Folder_Changed(const QString& path);
    void Rename_Track(int row, const QString& name);
    void Show_Ranking();
    void Update_Buttons();
    void Open_Compared(const TFile_Name& reference, const std::vector<TFile_Name>& others);

    TSEQ_Reader& main_;
    TUser_Interaction& interaction_;
    std::string file_;
    std::unique_ptr<TLibrary> library_;
    bool damage_told_ = false;
    std::vector<TLibrary_Track> tracks_;
    std::optional<std::int64_t> track_; // the one whose ranking is shown
    std::vector<std::string> chosen_;   // the ghosts chosen, in that order
    std::set<std::string> changed_;     // watched folders to scan again once settled
    QTimer settle_;
    TBackground_Work ranking_work_;
    bool filling_ = false; // the lists are being filled: their signals are not the player's
};

} // namespace trailscope
