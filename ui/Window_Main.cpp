/*
 * Runs the main window: it opens one ghost, fills the fields from its summary and feeds the
 * clipboard report, the export and the track view. Browse, the recent menu and a drop all lead to
 * Open_Ghost, which replaces Ghost_File and Ghost_Data, then shows or hides the panels and fills
 * the fields. The panels' visibility tells the rest of the window whether a ghost is on show, and
 * an open track view is refreshed whenever it is set. Button handlers run inside Guarded, which
 * turns an exception into a reported error.
 */
#include "Window_Main.h"

#include "Application.h"
#include "Export_Command.h"
#include "Ghost_File.h"
#include "Ghost_Summary.h"
#include "Library.h"
#include "Library_Window.h"
#include "Memory_IO.h"
#include "Qt_Text.h"
#include "Recent_Ghosts.h"
#include "Status_Line.h"
#include "System_File.h"
#include "Timing_Report.h"
#include "Track_Window.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QCoreApplication>
#include <QDir>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QShortcut>

#include <memory>

namespace trailscope {

// The number lives in a dynamic property. A control that was never given one reads as 0, because
// an invalid QVariant converts to 0.
int Tag_Of(const QObject* control) {
    return control->property("tag").toInt();
}
void Set_Tag(QObject* control, int tag) {
    control->setProperty("tag", tag);
}

namespace {

const QString Show_Export_Caption = QStringLiteral("Show E&xport >>");
const QString Hide_Export_Caption = QStringLiteral("<< Hide E&xport");
const QString Open_Filter = QStringLiteral("Ghost Files|*.SEQ;*.GHT|SEQ Files|*.SEQ|GHT Files|*.GHT");
constexpr QKeyCombination Export_Key = Qt::CTRL | Qt::Key_E;
constexpr QKeyCombination Library_Key = Qt::CTRL | Qt::Key_L;

// The one ghost file a drag carries, or nothing: several files or another kind are refused.
std::optional<TFile_Name> Dragged_Ghost(const QMimeData* mime) {
    if (mime == nullptr || !mime->hasUrls() || mime->urls().size() != 1)
        return std::nullopt;
    const std::optional<TFile_Name> file = TFile_Name::From_Url(mime->urls()[0]);
    if (!file)
        return std::nullopt;
    // Lower-casing lets "lap.SEQ" and "lap.seq" both pass. Only the part after the last dot
    // counts, so "lap.old.GHT" is taken as a GHT file.
    const QString suffix = QFileInfo(file->Shown).suffix().toLower();
    return suffix == QLatin1String("seq") || suffix == QLatin1String("ght") ? file : std::nullopt;
}

// "Description|*.A;*.B|..." as the dialog's entries "Description (*.A *.B)".
QStringList Dialog_Filters(const QString& filter) {
    // Open_Filter splits into six parts and so gives three entries, the first being "Ghost Files
    // (*.SEQ *.GHT)". The loop steps by pairs and needs i + 1 in range, so a last description
    // without a pattern is dropped.
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList entries;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2)
        entries << parts[i] + QStringLiteral(" (") +
                       QString(parts[i + 1]).replace(QLatin1Char(';'), QLatin1Char(' ')) + QLatin1Char(')');
    return entries;
}

} // namespace

TSEQ_Reader::TSEQ_Reader(TUser_Interaction& interaction, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint),
      interaction_(interaction) {
    // The form has to exist first: everything below connects to, filters or shows controls that
    // Build_Form makes.
    Build_Form();
    Recent_Ghosts.Load();
    Recent_Action->setVisible(!Recent_Ghosts.Empty());
    for (QLineEdit* edit : findChildren<QLineEdit*>())
        edit->installEventFilter(this);
    setAcceptDrops(true);

    // A shortcut clicks its button, so it takes the same guarded path as the mouse. The shown
    // widget decides whether the key is live, because click() also works on a hidden button:
    // Ctrl+C does nothing while the time panel is hidden, yet Ctrl+E works with the export panel
    // folded away, since it looks at the toggle instead.
    const auto shortcut = [this](QKeySequence keys, QWidget* shown, QAbstractButton* button) {
        connect(new QShortcut(keys, this), &QShortcut::activated, this, [this, shown, button] {
            if (shown->isVisibleTo(this) && button->isEnabled())
                button->click();
        });
    };
    shortcut(QKeySequence::Open, SEQ_Source_File_Open, SEQ_Source_File_Open);
    shortcut(QKeySequence::Copy, Copy_Clipboard_Btn, Copy_Clipboard_Btn);
    // The export runs with the settings as they stand, shown or not; the status line says where.
    shortcut(QKeySequence(Export_Key), Show_Export_BitBtn, Export_Ghost_BitBtn);
    shortcut(QKeySequence(Qt::CTRL | Qt::Key_T), Track_View_Btn, Track_View_Btn);
    Library_File = TLibrary::Default_File();
    connect(new QShortcut(QKeySequence(Library_Key), this), &QShortcut::activated, this,
            [this] { Guarded([&] { Library_View_Open(); }); });
    connect(Library_Action, &QAction::triggered, this, [this] { Guarded([&] { Library_View_Open(); }); });

    // Binds a control's signal to a handler that takes the control as its sender. The lambda drops
    // the signal's own arguments, so clicked(bool) fits as well.
    const auto on = [this](auto* control, auto signal, void (TSEQ_Reader::*handler)(QObject*)) {
        connect(control, signal, this,
                [this, control, handler] { Guarded([&] { (this->*handler)(control); }); });
    };
    on(Show_Export_BitBtn, &QPushButton::clicked, &TSEQ_Reader::Show_Export_BitBtnClick);
    on(SEQ_Source_File_Open, &QPushButton::clicked, &TSEQ_Reader::SEQ_Source_File_OpenClick);
    on(Full_Time_CheckBox, &QCheckBox::clicked, &TSEQ_Reader::Full_Time_CheckBoxClick);
    on(Copy_Clipboard_Btn, &QPushButton::clicked, &TSEQ_Reader::Copy_Clipboard_BtnClick);
    on(Export_Ghost_BitBtn, &QPushButton::clicked, &TSEQ_Reader::Export_Ghost_BitBtnClick);
    on(Track_View_Btn, &QPushButton::clicked, &TSEQ_Reader::Track_View_BtnClick);
    for (QRadioButton* type : {One_Ghost_RadioBtn, Section_RadioBtn})
        connect(type, &QRadioButton::toggled, this, [this, type](bool selected) {
            // Changing the choice makes both buttons emit toggled, one going off and one coming
            // on. Only the one coming on may set the check box, or the order of the two signals
            // would decide its state.
            if (selected)
                Guarded([&] { Exportation_Type_RadioBtnClick(type); });
        });

    FormCreate(this);
}

TSEQ_Reader::~TSEQ_Reader() = default;

// The status line is cleared before the handler runs, so a message from an earlier action does not
// stay beside a new one, while the handler's own message survives. The catch keeps a
// std::exception from leaving a slot and passing through Qt's event loop.
template <class Handler> void TSEQ_Reader::Guarded(Handler&& handler) {
    Status_Line->Clear();
    try {
        handler();
    } catch (const std::exception& error) {
        Report_Unhandled_Error(interaction_, error);
    }
}

void TSEQ_Reader::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Only the first show centres the window; later ones leave it where the user put it. move()
    // sets the frame's top left corner, so the wanted shift of the centre is added to pos(): with
    // the screen's centre at (960, 540), the frame's at (400, 300) and pos() at (100, 90), the
    // window moves to (660, 330).
    if (!shown_before_) {
        shown_before_ = true;
        if (const QScreen* s = screen())
            move(s->availableGeometry().center() - frameGeometry().center() + pos());
    }
}

void TSEQ_Reader::FormCreate(QObject*) {
    Last_Directory = {};
    Full_Time = false;
    // Build_Form leaves the toggle's tag at 1, so this call takes the hiding branch and the window
    // starts at its collapsed height with tag 0.
    Show_Export_BitBtnClick(Show_Export_BitBtn);
}

// The tag holds the state of the export panel: 0 while it is hidden, 1 while it is shown. Caption,
// tag, panel and window height have to change together, or the next click would take the wrong
// branch. The sender must be a push button, as the cast result is used unchecked.
void TSEQ_Reader::Show_Export_BitBtnClick(QObject* sender) {
    auto* toggle = qobject_cast<QPushButton*>(sender);
    if (Tag_Of(toggle) == 0) {
        Exportation_GroupBox->show();
        toggle->setText(Hide_Export_Caption);
        Set_Tag(toggle, 1);
        Set_Client_Height(Expanded_Height);
    } else {
        Exportation_GroupBox->hide();
        toggle->setText(Show_Export_Caption);
        Set_Tag(toggle, 0);
        Set_Client_Height(Collapsed_Height);
    }
}

// Shows the panels of a loaded ghost or hides them when there is none. The export panel is folded
// in both cases, with the tag set back to 0 so that the next click on the toggle unfolds it. The
// track view comes last because it reads the visibility set here, and callers must have set
// Ghost_File and Ghost_Data before.
void TSEQ_Reader::Windows_Panels_Visible(bool visible) {
    Pilote_Car_GroupBox->setVisible(visible);
    Time_GroupBox->setVisible(visible);
    Show_Export_BitBtn->setVisible(visible);
    Exportation_GroupBox->hide();
    Show_Export_BitBtn->setText(Show_Export_Caption);
    Set_Tag(Show_Export_BitBtn, 0);
    Set_Client_Height(Collapsed_Height);
    Track_View_Follow();
}

void TSEQ_Reader::Exportation_Type_RadioBtnClick(QObject* sender) {
    if (Tag_Of(sender) != 0) {
        Without_Section_CheckBox->setEnabled(true);
    } else {
        // One object has no sections to leave out. Unchecking the box, and not just disabling it,
        // matters because the export reads its checked state even while it is disabled.
        Without_Section_CheckBox->setChecked(false);
        Without_Section_CheckBox->setEnabled(false);
    }
}

void TSEQ_Reader::SEQ_Source_File_OpenClick(QObject* sender) {
    QFileDialog& dialog = *SEQ_Open_File_Dialog;
    // Setting the filters again would lose the entry the user picked last, so it is read
    // beforehand and selected again. It is empty when nothing has been selected yet.
    const QString selected_filter = dialog.selectedNameFilter();
    dialog.setNameFilters(Dialog_Filters(Open_Filter));
    if (!selected_filter.isEmpty())
        dialog.selectNameFilter(selected_filter);
    // The folder of the last run, else home: once installed, the program's own folder holds
    // no ghosts.
    if (Last_Directory.Empty()) {
        // The stored folder is used only if it still exists and is a folder, as it may have gone
        // since the last run.
        const TFile_Name stored = Recent_Ghosts.Stored_Folder();
        sys::TStatus status;
        Last_Directory =
            !stored.Empty() && sys::Status_Of(stored.Bytes, status) == 0 && status.Kind == sys::TKind::Folder
                ? stored
                : TFile_Name::From_Shown(QDir::homePath());
        // Adds the closing slash only where it is missing: "/home/u" becomes "/home/u/", while "/"
        // stays as it is.
        if (!Last_Directory.Bytes.ends_with('/'))
            Last_Directory = Last_Directory + TFile_Name::From_Bytes("/");
    }
    // One object both sets the dialog's folder and turns the dialog's answer back into a file
    // name, so it has to live across the call.
    TDialog_Folder folder(Last_Directory);
    folder.Show_In(dialog);

    const std::optional<QString> chosen = interaction_.Choose_File(dialog);
    // Cancelling also puts away the ghost on show: the name is cleared and the panels are hidden.
    // Last_Directory is kept, so the next Browse starts in the same folder.
    if (!chosen) {
        SEQ_Source_File_Edit->clear();
        Ghost_File = {};
        Windows_Panels_Visible(false);
        return;
    }
    Open_Ghost(folder.Chosen(*chosen), sender);
}

// The common path for opening a ghost. The folder, the name field and Ghost_File are set before
// the file is tried, so they name the requested file even when it fails to load, and the next
// Browse starts beside it.
void TSEQ_Reader::Open_Ghost(const TFile_Name& file, QObject* sender) {
    Last_Directory = file.Folder();
    Recent_Ghosts.Store_Folder(Last_Directory);
    SEQ_Source_File_Edit->setText(file.Shown);
    Ghost_File = file;

    // Read as the command line reads it: the header now, the records in blocks when needed, so
    // that a ghost of any size opens at once and costs no more memory.
    if (const std::optional<TGhost_Kind> kind = Ghost_Kind_Of(file.Bytes))
        Is_GHT_File = *kind;
    TLoad_Result code;
    try {
        code = Open_Ghost_Stream(file.Bytes, Ghost_Data);
    } catch (...) {
        // No stale ghost over a missing one: the window shows none, and the error is reported.
        Ghost_Data.reset();
        Windows_Panels_Visible(false);
        throw;
    }
    // Sounds for a good load and for one that returns a failure code alike; an exception skips it.
    interaction_.Beep();
    if (code != Load_Ok) {
        Report_Load_Failure(interaction_, this, code, file.Bytes);
        // Only a missing file is passed to the recent list as not opened; other failure codes
        // leave the list untouched.
        if (code == Load_No_Such_File)
            Remember_Recent(file, false);
        Windows_Panels_Visible(false);
        return;
    }
    Remember_Recent(file, true);
    Windows_Panels_Visible(true);
    SEQ_Read_Action(sender);
}

// Returns at once and opens the ghost when the event loop gets to the queued call. A drop can
// therefore finish before an error box waits for the user. The lambda holds its own copy of the
// name, since the caller's may be gone by then, and Qt discards the call if the window is
// destroyed first.
void TSEQ_Reader::Open_Ghost_Later(const TFile_Name& file) {
    QMetaObject::invokeMethod(
        this, [this, file] { Guarded([&] { Open_Ghost(file, SEQ_Source_File_Open); }); },
        Qt::QueuedConnection);
}

void TSEQ_Reader::Remember_Recent(const TFile_Name& file, bool opened) {
    if (Recent_Ghosts.Remember(file, opened))
        Recent_Action->setVisible(!Recent_Ghosts.Empty());
}

void TSEQ_Reader::Show_Recent_Menu() {
    // The menu is built afresh each time it is shown. Clearing it deletes the old actions it owns,
    // and their connections go with them.
    Recent_Menu->clear();
    int number = 0;
    for (const TFile_Name& file : Recent_Ghosts.Files()) {
        // The number becomes the entry's access key, and an "&" in the name is doubled so that it
        // shows as itself: a third file "a&b.SEQ" reads "&3  a&&b.SEQ". The name is put in by the
        // second arg(), so a "%1" within it is not replaced by the number.
        const QString entry = QStringLiteral("&%1  %2").arg(++number).arg(
            QString(file.Shown).replace(QLatin1Char('&'), QStringLiteral("&&")));
        connect(Recent_Menu->addAction(entry), &QAction::triggered, this,
                [this, file] { Guarded([&] { Open_Ghost(file, SEQ_Source_File_Open); }); });
    }
    if (Recent_Menu->isEmpty())
        return;
    Recent_Menu->popup(SEQ_Source_File_Edit->mapToGlobal(QPoint(0, SEQ_Source_File_Edit->height())));
    // Makes the first entry active, so that Return opens it without an arrow key. The check for an
    // empty menu above has to come first, as constFirst() needs an element.
    Recent_Menu->setActiveAction(Recent_Menu->actions().constFirst());
}

void TSEQ_Reader::Show_Done(const QString& text) {
    Status_Line->Show(text, Status_Shown_Ms);
}

void TSEQ_Reader::dragEnterEvent(QDragEnterEvent* event) {
    if (Dragged_Ghost(event->mimeData()))
        event->acceptProposedAction();
}

// The answer is worked out again on each move, with the same test as on entry, so that a refused
// drag stays refused wherever it goes in the window.
void TSEQ_Reader::dragMoveEvent(QDragMoveEvent* event) {
    if (Dragged_Ghost(event->mimeData()))
        event->acceptProposedAction();
    else
        event->ignore();
}

void TSEQ_Reader::dropEvent(QDropEvent* event) {
    const std::optional<TFile_Name> ghost = Dragged_Ghost(event->mimeData());
    if (!ghost) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    Open_Ghost_Later(*ghost);
}

// Sees the events of each line edit before the field does. True means the event is dealt with and
// the field never gets it; anything else goes on to the default handling.
bool TSEQ_Reader::eventFilter(QObject* watched, QEvent* event) {
    auto* edit = qobject_cast<QLineEdit*>(watched);
    if (edit == nullptr)
        return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::ShortcutOverride: {
        // A field with nothing selected lets Ctrl+C through to the report. Ctrl+E exports from
        // every field, though on X11 a field would take it as the end of its line.
        const auto* key = static_cast<QKeyEvent*>(event);
        // A field that accepts this event receives the key as ordinary input, and the shortcut
        // does not fire. Returning true here keeps the event from the field, so it stays
        // unaccepted and the window's shortcut runs.
        if ((key->matches(QKeySequence::Copy) && !edit->hasSelectedText()) ||
            key->keyCombination() == Export_Key || key->keyCombination() == Library_Key)
            return true;
        break;
    }
    case QEvent::KeyPress:
        if (edit == SEQ_Source_File_Edit) {
            const auto* key = static_cast<QKeyEvent*>(event);
            if ((key->key() == Qt::Key_Down && key->modifiers() == Qt::AltModifier) ||
                (key->key() == Qt::Key_F4 && key->modifiers() == Qt::NoModifier)) {
                Show_Recent_Menu();
                return true;
            }
        }
        break;
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
        // A ghost dropped on the editable name field is for the window, not text for the field.
        if (Dragged_Ghost(static_cast<QDropEvent*>(event)->mimeData())) {
            // Passes the event to the window's own drag handlers, which mark this same event as
            // accepted or ignored, so the drag source sees the window's answer. The cast above
            // holds for enter and move too, as both event classes derive from QDropEvent.
            QWidget::event(event);
            return true;
        }
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

// Writes the summary of the open ghost into the fields. It runs after a load and again when the
// time format changes, working from Ghost_Data without opening the file again.
void TSEQ_Reader::SEQ_Read_Action(QObject*) {
    // The base name from the file name's bytes, as the command line makes it.
    if (!Ghost_Data)
        return;
    const TGhost_Summary s = Build_Ghost_Summary(Ghost_Data->Race(), Full_Time, Ghost_File.Bytes);
    const auto laps = Lap_Fields();
    Total_Ghost_Time_Edit->setText(Utf8_To_QString(s.Total_Ghost_Time));
    Total_Race_Time_Edit->setText(Utf8_To_QString(s.Total_Race_Time));
    Time_Before_Race_Edit->setText(Utf8_To_QString(s.Time_Before_Race));
    for (std::size_t lap = 0; lap < 3; ++lap) {
        laps[lap][0]->setText(Utf8_To_QString(s.Lap_Times[lap]));
        // Field 0 of a lap is its total, so sectors sit one place further on: Sector_Times[1][2]
        // goes to laps[1][3], which is T2S3_edit.
        for (std::size_t sector = 0; sector < 4; ++sector)
            laps[lap][sector + 1]->setText(Utf8_To_QString(s.Sector_Times[lap][sector]));
    }
    Used_Car_Edit->setText(Utf8_To_QString(s.Used_Car));
    Pilot_Name_Edit->setText(Utf8_To_QString(s.Pilot_Name));
    Car_Parameters_Edit->setText(Utf8_To_QString(s.Car_Parameters));
    // The bytes are kept beside the text in the field, so that the export can tell an untouched
    // name from an edited one.
    default_base_name_ = s.Base_Layer_Name;
    Base_Layer_Name_MEdit->setText(Utf8_To_QString(s.Base_Layer_Name));
}

void TSEQ_Reader::Full_Time_CheckBoxClick(QObject* sender) {
    Full_Time = Full_Time_CheckBox->isChecked();
    SEQ_Read_Action(sender);
}

// Builds the report from the text in the fields and not from the ghost, so it carries the times
// exactly as shown, in the format Full Time has chosen.
void TSEQ_Reader::Copy_Clipboard_BtnClick(QObject*) {
    TGhost_Summary shown;
    shown.Pilot_Name = QString_To_Utf8(Pilot_Name_Edit->text());
    shown.Used_Car = QString_To_Utf8(Used_Car_Edit->text());
    shown.Car_Parameters = QString_To_Utf8(Car_Parameters_Edit->text());
    shown.Total_Race_Time = QString_To_Utf8(Total_Race_Time_Edit->text());
    const auto laps = Lap_Fields();
    for (std::size_t lap = 0; lap < 3; ++lap) {
        shown.Lap_Times[lap] = QString_To_Utf8(laps[lap][0]->text());
        for (std::size_t sector = 0; sector < 4; ++sector)
            shown.Sector_Times[lap][sector] = QString_To_Utf8(laps[lap][sector + 1]->text());
    }
    const QString report = Utf8_To_QString(Build_Timing_Report(shown));
    Copy_Edit->setText(report);
    QGuiApplication::clipboard()->setText(report);
    Show_Done(QStringLiteral("Timing report copied"));
}

void TSEQ_Reader::Export_Ghost_BitBtnClick(QObject*) {
    if (!Ghost_Data)
        return;
    const TExport_Format* format = nullptr;
    // The checked button's property gives the key into the format table. With no match the pointer
    // stays null and nothing is written.
    for (const QRadioButton* choice : {Autocad_Scr_RadioBtn, Max_Ms_RadioBtn})
        if (choice->isChecked())
            format = Find_Export_Format(QString_To_Utf8(choice->property(Format_Property).toString()));
    if (format == nullptr)
        return;
    TExport_Options options;
    options.By_Section = Section_RadioBtn->isChecked();
    // The check box says what to leave out and the option what to include, hence the negation.
    options.Include_Inter_Sections = !Without_Section_CheckBox->isChecked();
    // The default name keeps the bytes of a file name that is not UTF-8; an edited one is text.
    const QString base_name = Base_Layer_Name_MEdit->text();
    options.Base_Name =
        base_name == Utf8_To_QString(default_base_name_) ? default_base_name_ : QString_To_Utf8(base_name);
    // A relative name lands beside the ghost shown, whatever the working folder.
    const std::string path = Export_File_Path(*format, options, Ghost_File.Folder().Bytes);
    const bool replaced = Save_Export(*Ghost_Data, *format, options, path);
    // Reached only when the save returns; an exception goes to Guarded instead, and no success is
    // shown.
    Show_Done((replaced ? QStringLiteral("Exported, replaced: ") : QStringLiteral("Exported: ")) +
              TFile_Name::From_Bytes(path).Shown);
}

// The view is made on first use, with this window as its parent, and kept for later clicks. It
// must be shown before Track_View_Follow runs, because that treats a hidden view as stale and
// loads nothing. A view that is already open and current is only brought to the front.
void TSEQ_Reader::Track_View_BtnClick(QObject*) {
    const bool first = Track_Window == nullptr;
    if (first)
        Track_Window = new TTrack_Window(interaction_, this);
    Track_Window->show();
    Track_Window->raise();
    Track_Window->activateWindow();
    if (first || track_view_stale_)
        Track_View_Follow();
    // Beside the main window the first time, so that neither hides the other.
    if (const QScreen* s = screen(); first && s != nullptr) {
        const QRect free = s->availableGeometry();
        const QSize outer = Track_Window->frameGeometry().size();
        const QPoint beside = frameGeometry().topRight() + QPoint(8, 0);
        // Keeps the view on the screen: with 0 to 1919 free, a view 800 wide and this frame ending
        // at 1400, the wished 1408 is cut to 1119. std::max covers a view larger than the screen,
        // as std::clamp needs a lower bound no greater than the upper one.
        Track_Window->move(
            std::clamp(beside.x(), free.left(), std::max(free.left(), free.right() - outer.width())),
            std::clamp(beside.y(), free.top(), std::max(free.top(), free.bottom() - outer.height())));
    }
}

// The library window is made once and kept; on later calls it is reloaded before it is shown, so
// it does not come up with its old list.
void TSEQ_Reader::Library_View_Open() {
    const bool first = Library_Window == nullptr;
    if (first)
        Library_Window = new TLibrary_Window(*this, interaction_, Library_File, this);
    else
        Library_Window->Reload();
    Library_Window->show();
    Library_Window->raise();
    Library_Window->activateWindow();
    // In the middle of the screen the first time, wholly on it.
    if (const QScreen* s = screen(); first && s != nullptr) {
        const QRect free = s->availableGeometry();
        const QSize outer = Library_Window->frameGeometry().size();
        Library_Window->move(std::clamp(free.center().x() - outer.width() / 2, free.left(),
                                        std::max(free.left(), free.right() - outer.width())),
                             std::clamp(free.center().y() - outer.height() / 2, free.top(),
                                        std::max(free.top(), free.bottom() - outer.height())));
    }
}

// Opens the reference as the main ghost, then fills the track view with the others in the order
// given. It is not wrapped in Guarded, so an exception from the opening reaches the caller.
void TSEQ_Reader::Open_Track_View_With(const TFile_Name& reference, const std::vector<TFile_Name>& others) {
    Open_Ghost(reference, SEQ_Source_File_Open);
    // A failed load hides the time panel, which is how the failure is noticed here. isVisibleTo()
    // ignores whether the main window itself is shown, so this also works while it is not.
    if (!Ghost_Data || !Time_GroupBox->isVisibleTo(this))
        return; // the box said why
    Track_View_BtnClick(Track_View_Btn);
    // Files from an earlier comparison are removed first. The count is then read before each file,
    // and those beyond Max_Others are left out.
    Track_Window->Clear_Comparison();
    for (const TFile_Name& other : others)
        if (Track_Window->Other_Count() < TTrack_Window::Max_Others)
            Track_Window->Open_Added(other);
}

// A closed view is brought up to date when it is opened again, not on every ghost opened.
void TSEQ_Reader::Track_View_Follow() {
    if (Track_Window == nullptr)
        return;
    track_view_stale_ = !Track_Window->isVisible();
    if (track_view_stale_)
        return;
    // Ghost_Data alone does not tell whether a ghost is on show: a cancelled Browse hides the
    // panels without resetting it.
    if (!Time_GroupBox->isVisibleTo(this) || !Ghost_Data) {
        Track_Window->Clear_Ghost();
        return;
    }
    // The view reads the records in a thread of its own, through a source of its own.
    std::unique_ptr<TGhost_Source> ghost;
    // This second opening can fail although the first one worked, for instance when the file was
    // removed in between, so it has its own error report, placed over the track window.
    const TLoad_Result code = Open_Ghost_Stream(Ghost_File.Bytes, ghost);
    if (code != Load_Ok) {
        Track_Window->Clear_Ghost();
        Report_Load_Failure(interaction_, Track_Window, code, Ghost_File.Bytes);
        return;
    }
    Track_Window->Show_Ghost(std::move(ghost), Ghost_File);
}

} // namespace trailscope
