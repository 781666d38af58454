// The track view saved as a picture under a heading that says what is compared.

#include "Application.h"
#include "Compare_Model.h"
#include "Delta_Drawing.h"
#include "Delta_Panel.h"
#include "Delta_Plot_View.h"
#include "Delta_Text.h"
#include "Flow_Layout.h"
#include "Ghost_File.h"
#include "Ghost_Layout.h"
#include "Memory_Tools.h"
#include "Mini_Sector_Model.h"
#include "Picture_File.h"
#include "Qt_Palette.h"
#include "Qt_Text.h"
#include "Replay_Panel.h"
#include "Trace_Panel.h"
#include "Trace_Plot_View.h"
#include "Track_Loader.h"
#include "Track_Window.h"
#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QShortcut>
#include <QSignalBlocker>
#include <QSplitter>
#include <QTableView>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <map>

namespace trailscope {

// Writes the map as it stands on the screen to a picture file, with a heading above and, when a
// delta is shown, its plot below. Save_Picture offers a name and asks for the file,
// Picture_Heading words the heading from the ghosts and the delta, and Save_Picture_To measures
// the parts and paints them one under another. Nothing of the view is changed but the information
// line after a successful save.
void TTrack_Window::Save_Picture() {
    TDialog_Folder folder(file_name_.Folder());
    if (!file_name_.Empty()) {
        // The ghost's name without its four-character extension, as the layer base name has it.
        TFile_Name offered = file_name_.Leaf();
        // The cut is never longer than the name, so the unsigned size cannot wrap: a name of 12
        // bytes keeps 8, one of 3 becomes empty and is offered as just the suffix.
        offered.Bytes.resize(offered.Bytes.size() - std::min<std::size_t>(4, offered.Bytes.size()));
        folder.Show_In(*Save_Dialog, TFile_Name::From_Bytes(offered.Bytes + "_Track"));
    }
    if (const std::optional<QString> chosen = interaction_.Choose_File(*Save_Dialog))
        Save_Picture_To(With_Chosen_Format(folder.Chosen(*chosen), *Save_Dialog));
}

// From the most that can be said to the least: a delta with its status line, names without a
// delta, the reference alone, and an empty list without a ghost.
QStringList TTrack_Window::Picture_Heading() const {
    const QString reference = file_name_.Leaf().Shown;
    QStringList others;
    for (const TOther& other : others_)
        if (other.Shown)
            others << other.Name;
    // The whole list is counted here, not only the ghosts shown.
    if (Delta() && others_.size() == 1)
        return {Utf8_To_QString(Delta_Heading(QString_To_Utf8(reference), QString_To_Utf8(others_[0].Name),
                                              *Delta()->Delta)),
                Delta_Panel->Status->text()};
    if (Delta())
        return {reference + QStringLiteral(" against ") + others.join(QStringLiteral(", ")) +
                    QStringLiteral(", ") +
                    Utf8_To_QString(Compared_Text(*Delta()->Delta, TCompared_Wording::Brief)),
                Delta_Panel->Status->text()};
    // Reached without a delta, for instance while a ghost is still being read.
    if (!others.isEmpty())
        return {reference + QStringLiteral(" and ") + others.join(QStringLiteral(", "))};
    if (!has_ghost_)
        return {};
    return {reference};
}

void TTrack_Window::Save_Picture_To(const TFile_Name& file) {
    // Under a heading that says what is compared, the map, and with a delta its plot under it as
    // wide: one drawing for the file and the screen.
    const QStringList heading = Picture_Heading();
    const int top = Heading_Height(heading);
    const QSize map = View->size();
    // A height of 0 stands for no plot: it adds nothing to the picture's height and makes the size
    // empty, which ends the painting after the map.
    const QSize plot(map.width(), Delta() && Delta_Panel->isVisible() ? Delta_Panel->Plot->height() : 0);
    // Holds references to the sizes and the heading above, so it may not be kept beyond this
    // method.
    const auto paint = [&](QPainter& painter) {
        Paint_Heading(painter, map.width(), heading);
        painter.translate(0, top);
        View->Picture.Paint(painter, map);
        if (plot.isEmpty())
            return;
        // Moves add up: with a heading of 40 and a map of 600 the plot starts at 640, and a plot
        // of 150 makes the picture 790 high.
        painter.translate(0, map.height());
        Delta_Panel->Plot->Paint(painter, plot);
    };
    if (const std::optional<QString> failure =
            Save_Picture_File(file, QSize(map.width(), top + map.height() + plot.height()),
                              heading.join(QStringLiteral(" - ")), paint)) {
        // A result with a value is the reason for the failure; an empty one means the picture was
        // saved.
        interaction_.Show_Error(this, QStringLiteral("Error"), QStringLiteral("The picture was not saved."),
                                *failure);
        return;
    }
    Info_Line->setText(QStringLiteral("Saved: ") + file.Shown);
}

} // namespace trailscope
