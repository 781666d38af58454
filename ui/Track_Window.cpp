#include "Track_Window.h"

#include "Application.h"
#include "Atomic_File.h"
#include "Compare_Model.h"
#include "Ghost_File.h"
#include "Ghost_Layout.h"
#include "Memory_Tools.h"
#include "Qt_Text.h"
#include "Track_Loader.h"

#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QImage>
#include <QImageWriter>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QShortcut>
#include <QSplitter>
#include <QSvgGenerator>
#include <QTableView>
#include <QVBoxLayout>

namespace trailscope {

namespace {

const QString Open_Filter = QStringLiteral("Ghost Files (*.SEQ *.GHT)");
const QString Png_Filter = QStringLiteral("PNG image (*.png)");
const QString Svg_Filter = QStringLiteral("SVG drawing (*.svg)");
const QString Jpeg_Filter = QStringLiteral("JPEG image (*.jpg *.jpeg)");
const QString No_Ghost_Text = QStringLiteral("No ghost to draw");

} // namespace

TTrack_Window::TTrack_Window(TUser_Interaction& interaction, QWidget* parent)
    : QWidget(parent, Qt::Window), interaction_(interaction) {
    setObjectName(QStringLiteral("Track_Window"));
    setWindowTitle(QStringLiteral("Track view"));

    auto* options = new QHBoxLayout;
    options->addWidget(new QLabel(QStringLiteral("Colour by"), this));
    Colouring_Box = new QComboBox(this);
    Colouring_Box->setObjectName(QStringLiteral("Colouring_Box"));
    Colouring_Box->addItems({QStringLiteral("Sector"), QStringLiteral("Speed")});
    options->addWidget(Colouring_Box);
    options->addSpacing(12);
    options->addWidget(new QLabel(QStringLiteral("Show"), this));
    const std::array<const char*, Layer_Count> layer_names = {"Grid", "Lap 1", "Lap 2", "Lap 3",
                                                              "After the finish"};
    for (int layer = 0; layer < Layer_Count; ++layer) {
        Layer_Boxes[layer] = new QCheckBox(QLatin1String(layer_names[layer]), this);
        Layer_Boxes[layer]->setChecked(true);
        options->addWidget(Layer_Boxes[layer]);
        connect(Layer_Boxes[layer], &QCheckBox::toggled, this, &TTrack_Window::Update_Layers);
    }
    options->addSpacing(12);
    for (int lap = 0; lap < 3; ++lap) {
        Lap_Alone_Buttons[lap] = new QPushButton(QStringLiteral("Lap %1 alone").arg(lap + 1), this);
        options->addWidget(Lap_Alone_Buttons[lap]);
        connect(Lap_Alone_Buttons[lap], &QPushButton::clicked, this, [this, lap] {
            for (int layer = 0; layer < Layer_Count; ++layer)
                Layer_Boxes[layer]->setChecked(layer == lap + 1);
        });
    }
    All_Laps_Button = new QPushButton(QStringLiteral("All"), this);
    options->addWidget(All_Laps_Button);
    connect(All_Laps_Button, &QPushButton::clicked, this, [this] {
        for (QCheckBox* box : Layer_Boxes)
            box->setChecked(true);
    });
    options->addStretch();

    auto* actions = new QHBoxLayout;
    Fit_Button = new QPushButton(QStringLiteral("&Fit (F)"), this);
    Compare_Button = new QPushButton(QStringLiteral("&Compare with\u2026"), this);
    Clear_Compare_Button = new QPushButton(QStringLiteral("C&lear comparison"), this);
    Save_Button = new QPushButton(QStringLiteral("&Save picture\u2026"), this);
    Clear_Compare_Button->setEnabled(false);
    for (QPushButton* button : {Fit_Button, Compare_Button, Clear_Compare_Button, Save_Button})
        actions->addWidget(button);
    actions->addStretch();
    // While records are read: how far, and a way to stop.
    Progress_Label = new QLabel(this);
    Progress_Label->setObjectName(QStringLiteral("Progress_Label"));
    Progress_Bar = new QProgressBar(this);
    Progress_Bar->setObjectName(QStringLiteral("Progress_Bar"));
    Progress_Bar->setRange(0, 100);
    Progress_Bar->setTextVisible(false);
    Progress_Bar->setFixedWidth(160);
    Cancel_Button = new QPushButton(QStringLiteral("Cancel"), this);
    Cancel_Button->setObjectName(QStringLiteral("Cancel_Button"));
    for (QWidget* part : {static_cast<QWidget*>(Progress_Label), static_cast<QWidget*>(Progress_Bar),
                          static_cast<QWidget*>(Cancel_Button)}) {
        actions->addWidget(part);
        part->hide();
    }

    View = new TTrack_View(this);
    Compare_Model = new TCompare_Model(this);
    Compare_Table = new QTableView(this);
    Compare_Table->setObjectName(QStringLiteral("Compare_Table"));
    Compare_Table->setModel(Compare_Model);
    Compare_Table->verticalHeader()->hide();
    Compare_Table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Compare_Table->setSelectionMode(QAbstractItemView::NoSelection);
    Compare_Table->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    Compare_Table->hide();
    Splitter = new QSplitter(this);
    Splitter->addWidget(View);
    Splitter->addWidget(Compare_Table);
    Splitter->setStretchFactor(0, 1);
    Splitter->setCollapsible(0, false);

    Hover_Line = new QLabel(this);
    Hover_Line->setObjectName(QStringLiteral("Hover_Line"));
    Hover_Line->setTextInteractionFlags(Qt::TextSelectableByMouse);
    Hover_Line->setText(QStringLiteral("Wheel: zoom · drag: move · double-click or F: fit"));

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(options);
    layout->addLayout(actions);
    layout->addWidget(Splitter, 1);
    layout->addWidget(Hover_Line);

    Compare_Dialog = new QFileDialog(this);
    Compare_Dialog->setOption(QFileDialog::DontUseNativeDialog);
    Compare_Dialog->setAcceptMode(QFileDialog::AcceptOpen);
    Compare_Dialog->setFileMode(QFileDialog::ExistingFile);
    Compare_Dialog->setNameFilters({Open_Filter});
    Save_Dialog = new QFileDialog(this);
    Save_Dialog->setOption(QFileDialog::DontUseNativeDialog);
    Save_Dialog->setAcceptMode(QFileDialog::AcceptSave);
    Save_Dialog->setNameFilters({Png_Filter, Jpeg_Filter, Svg_Filter});

    connect(Colouring_Box, &QComboBox::currentIndexChanged, this, [this](int index) {
        View->Picture.Colouring = index == 1 ? TColouring::Speed : TColouring::Sector;
        View->update();
    });
    connect(Fit_Button, &QPushButton::clicked, View, &TTrack_View::Fit);
    connect(Compare_Button, &QPushButton::clicked, this, &TTrack_Window::Compare_With);
    connect(Clear_Compare_Button, &QPushButton::clicked, this, &TTrack_Window::Clear_Comparison);
    connect(Save_Button, &QPushButton::clicked, this, &TTrack_Window::Save_Picture);
    connect(View, &TTrack_View::Hover_Changed, this, &TTrack_Window::Update_Hover);
    connect(new QShortcut(QKeySequence::Close, this), &QShortcut::activated, this, &QWidget::close);

    Loader = new TTrack_Loader(true, this);
    Other_Loader = new TTrack_Loader(false, this);
    connect(Cancel_Button, &QPushButton::clicked, this, &TTrack_Window::Cancel_Reading);
    for (TTrack_Loader* loader : {Loader, Other_Loader})
        connect(loader, &TTrack_Loader::Progress, this, &TTrack_Window::Update_Progress);
    connect(Loader, &TTrack_Loader::Built, this, [this](std::shared_ptr<const TPrepared_Track> track) {
        View->Picture.Set_Track(std::move(track));
        View->Picture.Empty_Text = No_Ghost_Text;
        empty_note_ = QStringLiteral("This ghost has no records");
        View->Fit();
        Update_Hover();
        Update_Progress();
    });
    connect(Other_Loader, &TTrack_Loader::Built, this, [this](std::shared_ptr<const TPrepared_Track> track) {
        View->Picture.Set_Other(std::move(track), other_name_);
        View->Fit();
        Update_Progress();
    });
    connect(Loader, &TTrack_Loader::Cancelled, this, [this] {
        View->Picture.Empty_Text = QStringLiteral("Reading cancelled: nothing to draw");
        View->update();
        empty_note_ = QStringLiteral("Reading the records of %1 was cancelled.").arg(file_name_.Leaf().Shown);
        Update_Progress();
        Update_Hover();
    });
    connect(Other_Loader, &TTrack_Loader::Cancelled, this, [this] {
        const QString other = other_name_;
        Clear_Comparison();
        Hover_Line->setText(QStringLiteral("Reading the records of %1 was cancelled.").arg(other));
    });
    connect(Loader, &TTrack_Loader::Failed, this, [this](const QString& message) {
        View->Picture.Empty_Text = QStringLiteral("The records could not be read");
        View->update();
        empty_note_ = message;
        Update_Progress();
        Update_Hover();
        interaction_.Show_Error(this, Application_Title, message);
    });
    connect(Other_Loader, &TTrack_Loader::Failed, this, [this](const QString& message) {
        Clear_Comparison();
        interaction_.Show_Error(this, Application_Title, message);
    });
    resize(980, 640);
}

bool TTrack_Window::Building() const {
    return Loader->Running() || Other_Loader->Running();
}

void TTrack_Window::Cancel_Reading() {
    Loader->Cancel();
    Other_Loader->Cancel();
}

void TTrack_Window::Update_Progress() {
    const bool ghost = Loader->Running(), other = Other_Loader->Running();
    for (QWidget* part : {static_cast<QWidget*>(Progress_Label), static_cast<QWidget*>(Progress_Bar),
                          static_cast<QWidget*>(Cancel_Button)})
        part->setVisible(ghost || other);
    if (!ghost && !other)
        return;
    const int percent = ghost ? Loader->Percent() : Other_Loader->Percent();
    const QString text =
        QStringLiteral("%1… %2 %")
            .arg(ghost ? QStringLiteral("Reading records") : QStringLiteral("Reading the compared ghost"))
            .arg(percent);
    Progress_Label->setText(text);
    Progress_Bar->setValue(percent);
    if (ghost)
        View->Picture.Empty_Text = text;
    View->update();
}

void TTrack_Window::Show_Ghost(std::unique_ptr<TGhost_Source> ghost, const TFile_Name& file) {
    times_ = ghost->Race().Header.Times;
    file_name_ = file;
    has_ghost_ = true;
    setWindowTitle(QStringLiteral("Track view - ") + file.Leaf().Shown);
    Compare_Button->setEnabled(true);
    // The last ghost's points go now: two large ghosts need not fit in memory at once.
    View->Picture.Set_Track(TTrack{});
    empty_note_.clear();
    Loader->Start(std::move(ghost));
    Update_Progress();
    Update_Comparison();
    View->Fit();
    Update_Hover();
}

void TTrack_Window::Clear_Ghost() {
    Loader->Stop();
    View->Picture.Set_Track(TTrack{});
    View->Picture.Empty_Text = No_Ghost_Text;
    empty_note_.clear();
    times_ = {};
    file_name_ = {};
    has_ghost_ = false;
    setWindowTitle(QStringLiteral("Track view"));
    Compare_Button->setEnabled(false);
    Update_Progress();
    Update_Comparison();
    View->Fit();
    Update_Hover();
}

void TTrack_Window::Compare_With() {
    // Beside the ghost shown, whatever its folder's name.
    TDialog_Folder folder(file_name_.Folder());
    if (!file_name_.Empty())
        folder.Show_In(*Compare_Dialog);
    if (const std::optional<QString> chosen = interaction_.Choose_File(*Compare_Dialog))
        Open_Other(folder.Chosen(*chosen));
}

void TTrack_Window::Open_Other(const TFile_Name& file) {
    std::unique_ptr<TGhost_Source> other;
    TLoad_Result code;
    try {
        code = Open_Ghost_Stream(file.Bytes, other);
    } catch (const std::exception& error) {
        Report_Unhandled_Error(interaction_, error);
        return;
    }
    interaction_.Beep();
    if (code != Load_Ok) {
        // The ghost shown and any comparison stay as they were.
        Report_Load_Failure(interaction_, this, code, file.Bytes);
        return;
    }
    Compare_With_Ghost(std::move(other), file);
}

void TTrack_Window::Compare_With_Ghost(std::unique_ptr<TGhost_Source> other, const TFile_Name& file) {
    other_name_ = file.Leaf().Shown;
    other_times_ = other->Race().Header.Times;
    // The table at once, from the header; the dashed line once its records are read.
    View->Picture.Set_Other(TTrack{}, other_name_);
    Other_Loader->Start(std::move(other));
    Clear_Compare_Button->setEnabled(true);
    Update_Progress();
    Update_Comparison();
}

void TTrack_Window::Clear_Comparison() {
    Other_Loader->Stop();
    View->Picture.Clear_Other();
    other_name_.clear();
    other_times_ = {};
    Clear_Compare_Button->setEnabled(false);
    Update_Progress();
    Update_Comparison();
    View->Fit();
}

void TTrack_Window::Update_Comparison() {
    const bool shown = has_ghost_ && View->Picture.Has_Other();
    if (shown && !Compare_Table->isVisible()) {
        // A table hidden until now would get no width of its own.
        Compare_Table->show();
        const int table = std::min(380, Splitter->width() / 2);
        Splitter->setSizes({Splitter->width() - table, table});
    }
    Compare_Table->setVisible(shown);
    if (shown)
        Compare_Model->Set_Ghosts(times_, file_name_.Leaf().Shown, other_times_, other_name_);
    else
        Compare_Model->Clear();
}

void TTrack_Window::Update_Layers() {
    for (int layer = 0; layer < Layer_Count; ++layer)
        View->Picture.Shown[static_cast<std::size_t>(layer)] = Layer_Boxes[layer]->isChecked();
    View->Picture.Hovered.reset();
    View->update();
    View->Follow_Pointer();
    Update_Hover();
}

void TTrack_Window::Update_Hover() {
    const TTrack& track = View->Picture.Track();
    if (!View->Picture.Hovered || *View->Picture.Hovered >= track.Points.size()) {
        Hover_Line->setText(track.Points.empty() ? empty_note_ : QString());
        return;
    }
    const std::size_t index = *View->Picture.Hovered;
    const TTrack_Point& p = track.Points[index];
    QString where;
    if (p.Lap == 0)
        where = p.Finished ? QStringLiteral("After the finish") : QStringLiteral("Grid");
    else
        where = QStringLiteral("Lap %1 · S%2").arg(p.Lap).arg(p.Sector);
    const double units_a_second = Point_Speed(track, index);
    const QString speed = units_a_second < 0 ? QStringLiteral("speed unknown")
                                             : QStringLiteral("%1 units/s").arg(units_a_second, 0, 'f', 1);
    // Numbered from 0, as the CSV export numbers its rows.
    Hover_Line->setText(QStringLiteral("Record %1 · %2 · %3 · %4 · x %5  y %6  z %7")
                            .arg(index)
                            .arg(Utf8_To_QString(Ghost_Time_To_String(p.Time, false)), where, speed)
                            .arg(p.X(), 0, 'f', 2)
                            .arg(p.Y(), 0, 'f', 2)
                            .arg(p.Z(), 0, 'f', 2));
}

void TTrack_Window::Save_Picture() {
    TDialog_Folder folder(file_name_.Folder());
    if (!file_name_.Empty()) {
        // The ghost's name without its four-character extension, as the layer base name has it.
        TFile_Name offered = file_name_.Leaf();
        offered.Bytes.resize(offered.Bytes.size() - std::min<std::size_t>(4, offered.Bytes.size()));
        folder.Show_In(*Save_Dialog, TFile_Name::From_Bytes(offered.Bytes + "_Track"));
    }
    if (const std::optional<QString> chosen = interaction_.Choose_File(*Save_Dialog)) {
        TFile_Name file = folder.Chosen(*chosen);
        if (QFileInfo(file.Shown).suffix().isEmpty()) {
            const QString filter = Save_Dialog->selectedNameFilter();
            file = file + TFile_Name::From_Bytes(filter == Svg_Filter    ? ".svg"
                                                 : filter == Jpeg_Filter ? ".jpg"
                                                                         : ".png");
        }
        Save_Picture_To(file);
    }
}

void TTrack_Window::Save_Picture_To(const TFile_Name& file) {
    const auto refuse = [&](const QString& reason) {
        interaction_.Show_Error(this, QStringLiteral("Error"), QStringLiteral("The picture was not saved."),
                                reason);
    };
    // The format the name asks for: SVG, or any that Qt writes (PNG, JPEG, BMP ...).
    const QByteArray suffix = QFileInfo(file.Shown).suffix().toLower().toLatin1();
    const bool svg = suffix == "svg";
    if (!svg && !QImageWriter::supportedImageFormats().contains(suffix)) {
        refuse(QStringLiteral("%1: no picture can be written as \"%2\"; name it .png, .jpg or .svg.")
                   .arg(file.Shown, QString::fromLatin1(suffix)));
        return;
    }
    const QSize size = View->size();
    QBuffer bytes;
    bytes.open(QIODevice::WriteOnly);
    if (svg) {
        QSvgGenerator generator;
        generator.setOutputDevice(&bytes);
        generator.setSize(size);
        generator.setViewBox(QRect(QPoint(0, 0), size));
        generator.setTitle(windowTitle());
        QPainter painter(&generator);
        View->Picture.Paint(painter, size);
    } else {
        QImage image(size, QImage::Format_RGB32);
        QPainter painter(&image);
        View->Picture.Paint(painter, size);
        painter.end();
        QImageWriter writer(&bytes, suffix);
        if (!writer.write(image)) {
            refuse(file.Shown + QStringLiteral(": ") + writer.errorString());
            return;
        }
    }
    // Saved as the exports are: whole or not at all, a failure leaving what was there.
    try {
        TAtomic_File saved(file.Bytes);
        saved.Write(std::string_view(bytes.data().constData(), static_cast<std::size_t>(bytes.size())));
        saved.Commit();
    } catch (const TIo_Error& error) {
        refuse(QString::fromUtf8(error.what()));
        return;
    }
    Hover_Line->setText(QStringLiteral("Saved: ") + file.Shown);
}

} // namespace trailscope
