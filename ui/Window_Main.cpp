#include "Window_Main.h"

#include "Application.h"
#include "Export_Command.h"
#include "Ghost_File.h"
#include "Ghost_Summary.h"
#include "Memory_IO.h"
#include "Qt_Text.h"
#include "Status_Line.h"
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
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSettings>
#include <QShortcut>
#include <QStyle>
#include <QStyleOption>
#include <QValidator>
#include <memory>

namespace trailscope {

int Tag_Of(const QObject* control) {
    return control->property("tag").toInt();
}
void Set_Tag(QObject* control, int tag) {
    control->setProperty("tag", tag);
}

namespace {

const QString Caption = QStringLiteral("Trailscope - Velmora (Quintrel) V" TRAILSCOPE_VERSION);
const QString Show_Export_Caption = QStringLiteral("Show E&xport >>");
const QString Hide_Export_Caption = QStringLiteral("<< Hide E&xport");
const QString Open_Filter = QStringLiteral("Ghost Files|*.SEQ;*.GHT|SEQ Files|*.SEQ|GHT Files|*.GHT");
constexpr int Typed_Name_Limit = 30;
const QString Last_Folder_Key = QStringLiteral("window/last_folder");
const QString Recent_Key = QStringLiteral("window/recent_ghosts");

// Not under the application name, which carries the version: an upgrade keeps what was stored.
std::unique_ptr<QSettings> Stored() {
    return std::make_unique<QSettings>(QStringLiteral("trailscope"), QStringLiteral("trailscope"));
}

// A combo box's arrow: the style's own stock arrow icon is a round green download sign.
QIcon Drop_Down_Icon(const QWidget* widget) {
    QIcon icon;
    for (const qreal ratio : {1.0, 2.0}) {
        QPixmap pixmap(QSize(16, 16) * ratio);
        pixmap.setDevicePixelRatio(ratio);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        QStyleOption option;
        option.initFrom(widget);
        option.rect = QRect(2, 2, 12, 12);
        widget->style()->drawPrimitive(QStyle::PE_IndicatorArrowDown, &option, &painter, widget);
        painter.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

// The one ghost file a drag carries, or empty: several files or another kind are refused.
QString Dragged_Ghost(const QMimeData* mime) {
    if (mime == nullptr || !mime->hasUrls() || mime->urls().size() != 1 || !mime->urls()[0].isLocalFile())
        return {};
    const QString file = mime->urls()[0].toLocalFile();
    const QString suffix = QFileInfo(file).suffix().toLower();
    return suffix == QLatin1String("seq") || suffix == QLatin1String("ght") ? file : QString();
}

// "Description|*.A;*.B|..." as the dialog's entries "Description (*.A *.B)".
QStringList Dialog_Filters(const QString& filter) {
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList entries;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2)
        entries << parts[i] + QStringLiteral(" (") +
                       QString(parts[i + 1]).replace(QLatin1Char(';'), QLatin1Char(' ')) + QLatin1Char(')');
    return entries;
}

// Limits what the user types, not what the program puts in: a longer default stays whole and
// can still be shortened. The edit shows the new text while it is validated, so the validator
// keeps the length of the last text the field held.
class TTyped_Length_Validator final : public QValidator {
  public:
    TTyped_Length_Validator(QLineEdit* edit, int limit) : QValidator(edit), limit_(limit) {
        connect(edit, &QLineEdit::textChanged, this, [this](const QString& text) { held_ = text.size(); });
    }
    State validate(QString& input, int&) const override {
        return input.size() > limit_ && input.size() > held_ ? Invalid : Acceptable;
    }

  private:
    int limit_;
    qsizetype held_ = 0;
};

template <class Control>
Control* Place(QWidget* parent, const char* name, int left, int top, int width, int height) {
    auto* control = new Control(parent);
    control->setObjectName(QLatin1String(name));
    control->setGeometry(left, top, width, height);
    return control;
}

QGroupBox* Group(QWidget* parent, const char* name, const char* caption, int l, int t, int w, int h) {
    auto* box = Place<QGroupBox>(parent, name, l, t, w, h);
    box->setTitle(QLatin1String(caption));
    return box;
}

QLabel* Label(QWidget* parent, const char* name, const QString& caption, int left, int top) {
    auto* label = new QLabel(caption, parent);
    label->setObjectName(QLatin1String(name));
    label->move(left, top);
    label->adjustSize();
    return label;
}

QLineEdit* Edit(QWidget* parent, const char* name, int l, int t, int w, int h) {
    auto* edit = Place<QLineEdit>(parent, name, l, t, w, h);
    edit->setReadOnly(true);
    return edit;
}

// A read-only field that shows a value of the ghost, in bold.
QLineEdit* Value(QWidget* parent, const char* name, int l, int t, int w, int h) {
    auto* edit = Edit(parent, name, l, t, w, h);
    QFont bold = edit->font();
    bold.setBold(true);
    edit->setFont(bold);
    // Twenty-one stops that only show values would bury the controls in the Tab chain; a click
    // still gives focus, to select and copy.
    edit->setFocusPolicy(Qt::ClickFocus);
    return edit;
}

template <class Button>
Button* Captioned(QWidget* parent, const char* name, const char* caption, int l, int t, int w, int h) {
    auto* button = Place<Button>(parent, name, l, t, w, h);
    button->setText(QLatin1String(caption));
    // Outside a dialog Qt presses a push button on Return only when told to.
    if constexpr (std::is_same_v<Button, QPushButton>)
        button->setAutoDefault(true);
    return button;
}

} // namespace

TSEQ_Reader::TSEQ_Reader(TUser_Interaction& interaction, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint),
      interaction_(interaction) {
    setObjectName(QStringLiteral("SEQ_Reader"));
    setWindowTitle(Caption);
    setFixedSize(Client_Width, Expanded_Height);
    // The caption sits on the frame line, as the layout's pixel positions expect: children
    // placed 15 pixels down are then below the frame's top edge, not across it.
    setStyleSheet(
        QStringLiteral("QGroupBox { border: 1px solid palette(mid); border-radius: 2px; margin-top: 6px; }"
                       "QGroupBox::title { subcontrol-origin: margin; subcontrol-position: top left;"
                       " left: 6px; padding: 0px 2px; }"));

    // Children are made in their keyboard order.
    SEQ_Source_File_Panel = Group(this, "SEQ_Source_File_Panel", "Source SEQ and GHT File", 5, 5, 590, 45);
    SEQ_Source_File_Edit = Edit(SEQ_Source_File_Panel, "SEQ_Source_File_Edit", 10, 15, 485, 21);
    SEQ_Source_File_Open =
        Captioned<QPushButton>(SEQ_Source_File_Panel, "SEQ_Source_File_Open", "&Browse ...", 505, 16, 75, 20);

    Pilote_Car_GroupBox = Group(this, "Pilote_Car_GroupBox", "Pilot and Car informations", 5, 55, 590, 80);
    Label1 = Label(Pilote_Car_GroupBox, "Label1", Utf8_To_QString(Summary_Label::Pilot_Name), 10, 25);
    Label2 = Label(Pilote_Car_GroupBox, "Label2", Utf8_To_QString(Summary_Label::Used_Car), 400, 25);
    Label3 = Label(Pilote_Car_GroupBox, "Label3", Utf8_To_QString(Summary_Label::Car_Parameters), 10, 50);
    Pilot_Name_Edit = Value(Pilote_Car_GroupBox, "Pilot_Name_Edit", 105, 20, 120, 21);
    Car_Parameters_Edit = Value(Pilote_Car_GroupBox, "Car_Parameters_Edit", 105, 48, 475, 21);
    Used_Car_Edit = Value(Pilote_Car_GroupBox, "Used_Car_Edit", 460, 20, 120, 21);

    Time_GroupBox = Group(this, "Time_GroupBox", "Ghost Time", 5, 140, 590, 235);
    Label5 = Label(Time_GroupBox, "Label5",
                   Utf8_To_QString(Summary_Label::Total_Ghost_Time) + QLatin1Char(' '), 10, 25);
    Label4 = Label(Time_GroupBox, "Label4", Utf8_To_QString(Summary_Label::Total_Race_Time), 10, 50);
    Label6 = Label(Time_GroupBox, "Label6", Utf8_To_QString(Summary_Label::Time_Before_Race), 245, 25);
    Total_Race_Time_Edit = Value(Time_GroupBox, "Total_Race_Time_Edit", 105, 45, 135, 21);
    const auto lap_box = [this](const char* name, const char* caption, int left,
                                std::array<const char*, 5> fields) {
        QGroupBox* box = Group(Time_GroupBox, name, caption, left, 75, 190, 155);
        std::array<QLineEdit*, 5> edits{};
        edits[0] = Value(box, fields[0], 10, 25, 170, 21);
        for (int sector = 1; sector <= 4; ++sector)
            edits[sector] = Value(box, fields[sector], 45, 25 + 25 * sector, 135, 21);
        return std::pair{box, edits};
    };
    std::array<QLineEdit*, 5> lap;
    std::tie(GroupBox3, lap) =
        lap_box("GroupBox3", "Lap 1", 5, {"T1_Edit", "T1S1_Edit", "T1S2_Edit", "T1S3_Edit", "T1S4_Edit"});
    std::tie(T1_Edit, T1S1_Edit, T1S2_Edit, T1S3_Edit, T1S4_Edit) = std::tuple_cat(lap);
    std::tie(GroupBox4, lap) =
        lap_box("GroupBox4", "Lap 2", 200, {"T2_edit", "T2S1_Edit", "T2S2_Edit", "T2S3_edit", "T2S4_edit"});
    std::tie(T2_edit, T2S1_Edit, T2S2_Edit, T2S3_edit, T2S4_edit) = std::tuple_cat(lap);
    std::tie(GroupBox5, lap) =
        lap_box("GroupBox5", "Lap 3", 395, {"T3_Edit", "T3S1_edit", "T3S2_Edit", "T3S3_edit", "T3S4_Edit"});
    std::tie(T3_Edit, T3S1_edit, T3S2_Edit, T3S3_edit, T3S4_Edit) = std::tuple_cat(lap);
    Copy_Clipboard_Btn =
        Captioned<QPushButton>(Time_GroupBox, "Copy_Clipboard_Btn", "Send &Clipboard", 345, 50, 135, 20);
    Total_Ghost_Time_Edit = Value(Time_GroupBox, "Total_Ghost_Time_Edit", 105, 20, 135, 21);
    Time_Before_Race_Edit = Value(Time_GroupBox, "Time_Before_Race_Edit", 345, 20, 135, 21);
    Copy_Edit = Place<QLineEdit>(Time_GroupBox, "Copy_Edit", 490, 20, 90, 21);
    Copy_Edit->setText(QStringLiteral("Copy_Edit"));
    Copy_Edit->hide();
    Full_Time_CheckBox =
        Captioned<QCheckBox>(Time_GroupBox, "Full_Time_CheckBox", "Full &Time", 490, 50, 90, 17);
    // In the gap between the race time and "Send Clipboard", where no other control stands.
    Track_View_Btn = Captioned<QPushButton>(Time_GroupBox, "Track_View_Btn", "Track &view", 250, 50, 90, 20);
    Track_View_Btn->setToolTip(QStringLiteral("The car's line seen from above (Ctrl+T)"));

    Exportation_GroupBox = Group(this, "Exportation_GroupBox", "Ghost Exportation", 5, 380, 485, 185);
    Exportation_File_Format_GroupBox = Group(Exportation_GroupBox, "Exportation_File_Format_GroupBox",
                                             "Exportation File Format", 10, 15, 465, 50);
    Autocad_Scr_RadioBtn = Captioned<QRadioButton>(Exportation_File_Format_GroupBox, "Autocad_Scr_RadioBtn",
                                                   "&Autocad .Scr file format", 10, 20, 145, 17);
    Max_Ms_RadioBtn = Captioned<QRadioButton>(Exportation_File_Format_GroupBox, "Max_Ms_RadioBtn",
                                              "3DSMax .&Ms file format", 150, 20, 145, 17);
    Autocad_Scr_RadioBtn->setChecked(true);
    Export_Type_GroupBox =
        Group(Exportation_GroupBox, "Export_Type_GroupBox", "Exportation Type", 10, 70, 465, 75);
    Label7 = Label(Export_Type_GroupBox, "Label7",
                   Utf8_To_QString(Summary_Label::Base_Layer_Name) + QLatin1Char(' '), 10, 50);
    One_Ghost_RadioBtn = Captioned<QRadioButton>(Export_Type_GroupBox, "One_Ghost_RadioBtn",
                                                 "Export in &one object", 10, 20, 127, 17);
    Section_RadioBtn = Captioned<QRadioButton>(Export_Type_GroupBox, "Section_RadioBtn", "Export by &section",
                                               150, 20, 113, 17);
    One_Ghost_RadioBtn->setChecked(true);
    Set_Tag(One_Ghost_RadioBtn, 0);
    Set_Tag(Section_RadioBtn, 1);
    Without_Section_CheckBox = Captioned<QCheckBox>(Export_Type_GroupBox, "Without_Section_CheckBox",
                                                    "Do not include &inter-sections", 290, 20, 167, 17);
    Without_Section_CheckBox->setEnabled(false);
    Base_Layer_Name_MEdit = Place<QLineEdit>(Export_Type_GroupBox, "Base_Layer_Name_MEdit", 140, 45, 181, 21);
    Base_Layer_Name_MEdit->setValidator(new TTyped_Length_Validator(Base_Layer_Name_MEdit, Typed_Name_Limit));
    Export_Ghost_BitBtn = Captioned<QPushButton>(Exportation_GroupBox, "Export_Ghost_BitBtn", "&Export ghost",
                                                 10, 150, 465, 25);
    Exportation_GroupBox->hide();

    Show_Export_BitBtn =
        Captioned<QPushButton>(this, "Show_Export_BitBtn", "Show E&xport >>", 495, 385, 100, 25);
    Set_Tag(Show_Export_BitBtn, 1);
    Pilote_Car_GroupBox->hide();
    Time_GroupBox->hide();
    Show_Export_BitBtn->hide();

    // One dialog for the whole run: it offers the last name and filter entry again. Qt's own
    // dialog, so that its filters match any letter case and it behaves alike everywhere.
    SEQ_Open_File_Dialog = new QFileDialog(this);
    SEQ_Open_File_Dialog->setObjectName(QStringLiteral("SEQ_Open_File_Dialog"));
    SEQ_Open_File_Dialog->setOption(QFileDialog::DontUseNativeDialog);
    SEQ_Open_File_Dialog->setAcceptMode(QFileDialog::AcceptOpen);
    SEQ_Open_File_Dialog->setFileMode(QFileDialog::AnyFile);

    Status_Line = new TStatus_Line(this);
    Status_Line->setObjectName(QStringLiteral("Status_Line"));
    Recent_Ghosts = Stored()->value(Recent_Key).toStringList().mid(0, Recent_Limit);
    Recent_Menu = new QMenu(this);
    Recent_Menu->setObjectName(QStringLiteral("Recent_Menu"));
    Recent_Action =
        SEQ_Source_File_Edit->addAction(Drop_Down_Icon(SEQ_Source_File_Edit), QLineEdit::TrailingPosition);
    Recent_Action->setToolTip(QStringLiteral("Recent ghosts (Alt+Down)"));
    Recent_Action->setVisible(!Recent_Ghosts.isEmpty());
    connect(Recent_Action, &QAction::triggered, this, &TSEQ_Reader::Show_Recent_Menu);
    SEQ_Source_File_Edit->installEventFilter(this);
    for (QLineEdit* edit : findChildren<QLineEdit*>())
        edit->installEventFilter(this);
    setAcceptDrops(true);

    const auto shortcut = [this](QKeySequence keys, QWidget* shown, QAbstractButton* button) {
        connect(new QShortcut(keys, this), &QShortcut::activated, this, [this, shown, button] {
            if (shown->isVisibleTo(this) && button->isEnabled())
                button->click();
        });
    };
    shortcut(QKeySequence::Open, SEQ_Source_File_Open, SEQ_Source_File_Open);
    shortcut(QKeySequence::Copy, Copy_Clipboard_Btn, Copy_Clipboard_Btn);
    // The export runs with the settings as they stand, shown or not; the status line says where.
    shortcut(QKeySequence(Qt::CTRL | Qt::Key_E), Show_Export_BitBtn, Export_Ghost_BitBtn);
    shortcut(QKeySequence(Qt::CTRL | Qt::Key_T), Track_View_Btn, Track_View_Btn);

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
            if (selected)
                Guarded([&] { Exportation_Type_RadioBtnClick(type); });
        });

    FormCreate(this);
}

TSEQ_Reader::~TSEQ_Reader() = default;

template <class Handler> void TSEQ_Reader::Guarded(Handler&& handler) {
    Status_Line->Clear();
    try {
        handler();
    } catch (const std::exception& error) {
        Report_Unhandled_Error(interaction_, error);
    }
}

std::array<std::array<QLineEdit*, 5>, 3> TSEQ_Reader::Lap_Fields() const {
    return {{
        {T1_Edit, T1S1_Edit, T1S2_Edit, T1S3_Edit, T1S4_Edit},
        {T2_edit, T2S1_Edit, T2S2_Edit, T2S3_edit, T2S4_edit},
        {T3_Edit, T3S1_edit, T3S2_Edit, T3S3_edit, T3S4_Edit},
    }};
}

void TSEQ_Reader::Set_Client_Height(int height) {
    setFixedSize(Client_Width, height);
    // Left of the toggle while collapsed; below it, beside the export panel, while expanded.
    const bool expanded = height == Expanded_Height;
    Status_Line->setGeometry(expanded ? QRect(497, 418, 96, 144) : QRect(12, 385, 476, 25));
    Status_Line->Set_Wrapped(expanded);
}

void TSEQ_Reader::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (!shown_before_) {
        shown_before_ = true;
        if (const QScreen* s = screen())
            move(s->availableGeometry().center() - frameGeometry().center() + pos());
    }
}

void TSEQ_Reader::FormCreate(QObject*) {
    Last_Directory.clear();
    Full_Time = false;
    Show_Export_BitBtnClick(Show_Export_BitBtn);
}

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
        Without_Section_CheckBox->setChecked(false);
        Without_Section_CheckBox->setEnabled(false);
    }
}

void TSEQ_Reader::SEQ_Source_File_OpenClick(QObject* sender) {
    QFileDialog& dialog = *SEQ_Open_File_Dialog;
    const QString selected_filter = dialog.selectedNameFilter();
    dialog.setNameFilters(Dialog_Filters(Open_Filter));
    if (!selected_filter.isEmpty())
        dialog.selectNameFilter(selected_filter);
    // The folder of the last run, else home: once installed, the program's own folder holds
    // no ghosts.
    if (Last_Directory.isEmpty()) {
        const QString stored = Stored()->value(Last_Folder_Key).toString();
        Last_Directory = !stored.isEmpty() && QFileInfo(stored).isDir() ? stored : QDir::homePath();
        if (!Last_Directory.endsWith(QLatin1Char('/')))
            Last_Directory += QLatin1Char('/');
    }
    dialog.setDirectory(Last_Directory);

    const std::optional<QString> chosen = interaction_.Choose_File(dialog);
    if (!chosen) {
        SEQ_Source_File_Edit->clear();
        Windows_Panels_Visible(false);
        return;
    }
    Open_Ghost(*chosen, sender);
}

void TSEQ_Reader::Open_Ghost(const QString& file_name, QObject* sender) {
    Last_Directory = file_name.left(file_name.lastIndexOf(QLatin1Char('/')) + 1);
    Stored()->setValue(Last_Folder_Key, Last_Directory);
    SEQ_Source_File_Edit->setText(file_name);

    const std::string file_bytes = File_Bytes(SEQ_Source_File_Edit->text());
    TLoad_Result code;
    try {
        code = Open_Ghost_File(file_bytes, Ghost_Data, Is_GHT_File);
    } catch (...) {
        // No stale ghost over an empty image: the window shows none, and the error is reported.
        Windows_Panels_Visible(false);
        throw;
    }
    interaction_.Beep();
    if (code != Load_Ok) {
        Report_Load_Failure(interaction_, this, code, file_bytes);
        if (code == Load_No_Such_File)
            Remember_Recent(file_name, false);
        Windows_Panels_Visible(false);
        return;
    }
    Remember_Recent(file_name, true);
    Windows_Panels_Visible(true);
    SEQ_Read_Action(sender);
}

void TSEQ_Reader::Open_Ghost_Later(const QString& file_name) {
    QMetaObject::invokeMethod(
        this, [this, file_name] { Guarded([&] { Open_Ghost(file_name, SEQ_Source_File_Open); }); },
        Qt::QueuedConnection);
}

// A ghost that opened goes to the top; one that is gone leaves the list.
void TSEQ_Reader::Remember_Recent(const QString& file_name, bool opened) {
    QStringList recent = Recent_Ghosts;
    recent.removeAll(file_name);
    if (opened)
        recent = (QStringList{file_name} + recent).mid(0, Recent_Limit);
    if (recent == Recent_Ghosts)
        return;
    Recent_Ghosts = recent;
    Stored()->setValue(Recent_Key, Recent_Ghosts);
    Recent_Action->setVisible(!Recent_Ghosts.isEmpty());
}

void TSEQ_Reader::Show_Recent_Menu() {
    Recent_Menu->clear();
    for (qsizetype i = 0; i < Recent_Ghosts.size(); ++i) {
        const QString file = Recent_Ghosts[i];
        QString entry = QStringLiteral("&%1  %2").arg(i + 1).arg(
            QString(file).replace(QLatin1Char('&'), QStringLiteral("&&")));
        connect(Recent_Menu->addAction(entry), &QAction::triggered, this,
                [this, file] { Guarded([&] { Open_Ghost(file, SEQ_Source_File_Open); }); });
    }
    if (Recent_Menu->isEmpty())
        return;
    Recent_Menu->popup(SEQ_Source_File_Edit->mapToGlobal(QPoint(0, SEQ_Source_File_Edit->height())));
    Recent_Menu->setActiveAction(Recent_Menu->actions().constFirst());
}

void TSEQ_Reader::Say(const QString& text) {
    Status_Line->Show(text, Status_Shown_Ms);
}

void TSEQ_Reader::dragEnterEvent(QDragEnterEvent* event) {
    if (!Dragged_Ghost(event->mimeData()).isEmpty())
        event->acceptProposedAction();
}

void TSEQ_Reader::dragMoveEvent(QDragMoveEvent* event) {
    if (!Dragged_Ghost(event->mimeData()).isEmpty())
        event->acceptProposedAction();
    else
        event->ignore();
}

void TSEQ_Reader::dropEvent(QDropEvent* event) {
    const QString ghost = Dragged_Ghost(event->mimeData());
    if (ghost.isEmpty()) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    Open_Ghost_Later(ghost);
}

bool TSEQ_Reader::eventFilter(QObject* watched, QEvent* event) {
    auto* edit = qobject_cast<QLineEdit*>(watched);
    if (edit == nullptr)
        return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::ShortcutOverride:
        // A field with nothing selected lets Ctrl+C through to the report.
        if (static_cast<QKeyEvent*>(event)->matches(QKeySequence::Copy) && !edit->hasSelectedText())
            return true;
        break;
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
        if (!Dragged_Ghost(static_cast<QDropEvent*>(event)->mimeData()).isEmpty()) {
            QWidget::event(event);
            return true;
        }
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

void TSEQ_Reader::SEQ_Read_Action(QObject*) {
    const TGhost_Summary s = Build_Ghost_Summary(Read_Race(Ghost_Data, Is_GHT_File), Full_Time,
                                                 QString_To_Utf8(SEQ_Source_File_Edit->text()));
    const auto laps = Lap_Fields();
    Total_Ghost_Time_Edit->setText(Utf8_To_QString(s.Total_Ghost_Time));
    Total_Race_Time_Edit->setText(Utf8_To_QString(s.Total_Race_Time));
    Time_Before_Race_Edit->setText(Utf8_To_QString(s.Time_Before_Race));
    for (std::size_t lap = 0; lap < 3; ++lap) {
        laps[lap][0]->setText(Utf8_To_QString(s.Lap_Times[lap]));
        for (std::size_t sector = 0; sector < 4; ++sector)
            laps[lap][sector + 1]->setText(Utf8_To_QString(s.Sector_Times[lap][sector]));
    }
    Used_Car_Edit->setText(Utf8_To_QString(s.Used_Car));
    Pilot_Name_Edit->setText(Utf8_To_QString(s.Pilot_Name));
    Car_Parameters_Edit->setText(Utf8_To_QString(s.Car_Parameters));
    Base_Layer_Name_MEdit->setText(Utf8_To_QString(s.Base_Layer_Name));
}

void TSEQ_Reader::Full_Time_CheckBoxClick(QObject* sender) {
    Full_Time = Full_Time_CheckBox->isChecked();
    SEQ_Read_Action(sender);
}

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
    Say(QStringLiteral("Timing report copied"));
}

void TSEQ_Reader::Export_Ghost_BitBtnClick(QObject*) {
    TExport_Settings settings;
    if (Autocad_Scr_RadioBtn->isChecked())
        settings.Format = Find_Export_Format("scr");
    else if (Max_Ms_RadioBtn->isChecked())
        settings.Format = Find_Export_Format("ms");
    else
        return;
    settings.By_Section = Section_RadioBtn->isChecked();
    settings.Include_Inter_Sections = !Without_Section_CheckBox->isChecked();
    settings.Base_Name = QString_To_Utf8(Base_Layer_Name_MEdit->text());
    // A relative name lands beside the ghost shown, as the file dialog's folder once did.
    const std::string folder = File_Bytes(QFileInfo(SEQ_Source_File_Edit->text()).absolutePath());
    const std::string path = Export_File_Path(settings, folder);
    const bool replaced = Save_Export(TImage_Source(Ghost_Data, Is_GHT_File), settings, path);
    Say((replaced ? QStringLiteral("Exported, replaced: ") : QStringLiteral("Exported: ")) +
        Path_To_QString(path));
}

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
        Track_Window->move(
            std::clamp(beside.x(), free.left(), std::max(free.left(), free.right() - outer.width())),
            std::clamp(beside.y(), free.top(), std::max(free.top(), free.bottom() - outer.height())));
    }
}

// A closed view is brought up to date when it is opened again, not on every ghost opened.
void TSEQ_Reader::Track_View_Follow() {
    if (Track_Window == nullptr)
        return;
    track_view_stale_ = !Track_Window->isVisible();
    if (track_view_stale_)
        return;
    if (Time_GroupBox->isVisibleTo(this))
        Track_Window->Show_Ghost(Ghost_Data, Is_GHT_File, SEQ_Source_File_Edit->text());
    else
        Track_Window->Clear_Ghost();
}

} // namespace trailscope
