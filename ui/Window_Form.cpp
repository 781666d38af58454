// The window's form: every control at its pixel place, made in its keyboard order.

#include "Window_Main.h"

#include "Ghost_Summary.h"
#include "Qt_Text.h"
#include "Status_Line.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOption>
#include <QValidator>

namespace trailscope {

namespace {

const QString Caption = QStringLiteral("Trailscope - Velmora (Quintrel) V" TRAILSCOPE_VERSION);
constexpr int Typed_Name_Limit = 30;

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

void TSEQ_Reader::Build_Form() {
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
    // Each choice names its row of the format table, which writes and names the file.
    Autocad_Scr_RadioBtn->setProperty(Format_Property, QStringLiteral("scr"));
    Max_Ms_RadioBtn->setProperty(Format_Property, QStringLiteral("ms"));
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
    Recent_Menu = new QMenu(this);
    Recent_Menu->setObjectName(QStringLiteral("Recent_Menu"));
    Recent_Action =
        SEQ_Source_File_Edit->addAction(Drop_Down_Icon(SEQ_Source_File_Edit), QLineEdit::TrailingPosition);
    Recent_Action->setToolTip(QStringLiteral("Recent ghosts (Alt+Down)"));
    connect(Recent_Action, &QAction::triggered, this, &TSEQ_Reader::Show_Recent_Menu);
    // In the field, as the recent ghosts are: the form's places are the original's, all taken.
    Library_Action = SEQ_Source_File_Edit->addAction(style()->standardIcon(QStyle::SP_FileDialogDetailedView),
                                                     QLineEdit::TrailingPosition);
    Library_Action->setObjectName(QStringLiteral("Library_Action"));
    Library_Action->setToolTip(QStringLiteral("Ghost library: your ghosts by track, ranked (Ctrl+L)"));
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

} // namespace trailscope
