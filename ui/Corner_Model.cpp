/*
 * Lays the corner table out as rows, one for each pair of corner and ghost, with a corner's ghosts
 * next to each other and the reference first. Nothing is copied: the model shares the prepared
 * traces and works a cell's text out when a view asks for it. The row number is split by the
 * number of ghosts to find the corner and the ghost, and the same split serves text, colours,
 * tooltips and Corner_Role.
 */
#include "Corner_Model.h"

#include "Corner_Export.h"
#include "Delta_Text.h"
#include "Drawing.h"
#include "Qt_Palette.h"
#include "Qt_Text.h"
#include "Shown_Number.h"

#include <cmath>

namespace trailscope {

void TCorner_Model::Set_Traces(std::shared_ptr<const TPrepared_Traces> traces, QStringList names) {
    beginResetModel();
    traces_ = std::move(traces);
    names_ = std::move(names);
    endResetModel();
}

// traces_ is tested before Ghosts() is called, as that reads through the pointer. Two corners and
// three ghosts give 6 rows.
int TCorner_Model::rowCount(const QModelIndex& parent) const {
    if (parent.isValid() || !traces_)
        return 0;
    return static_cast<int>(traces_->Corners.Corners.size() * Ghosts());
}

int TCorner_Model::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : Column_Count;
}

QVariant TCorner_Model::Text(std::size_t c, std::size_t g, int column) const {
    const TCorner_Table& table = traces_->Corners;
    const TCorner& corner = table.Corners[c];
    // The corner's own columns once, on the reference's row.
    if (column <= Radius_Column && g > 0)
        return {};
    // The ghost's cells as the command line's table shows them: the same digits.
    const auto cells = [&] { return Corner_Cells(table, c, g); };
    // The cells are formatted by a lambda, so columns that take their value straight from the
    // corner do not pay for a whole row of texts.
    switch (column) {
    case Corner_Column:
        return QStringLiteral("T%1").arg(corner.Number);
    case Lap_Column:
        return corner.Lap;
    case Turn_Column:
        return corner.Left ? tr("left") : tr("right");
    case Radius_Column:
        return Utf8_To_QString(Shown_Text(corner.Radius, TQuantity::Distance));
    case Ghost_Column:
        // A ghost beyond the list of names gets an empty cell, so a short list does no harm.
        return g < static_cast<std::size_t>(names_.size()) ? names_[static_cast<qsizetype>(g)] : QString();
    case Lift_Column:
        return Utf8_To_QString(cells()[Lift_Cell]);
    case Braking_Column:
        return Utf8_To_QString(cells()[Braking_Cell]);
    case Entry_Column:
        return Utf8_To_QString(cells()[Entry_Cell]);
    // This column joins two cells, so the row is formatted once and kept instead of calling
    // cells() twice.
    case Min_Column: {
        const std::vector<std::string> shown = cells();
        return Utf8_To_QString(shown[Slowest_Cell]) + tr(" at ") + Utf8_To_QString(shown[Slowest_At_Cell]);
    }
    case Exit_Column:
        return Utf8_To_QString(cells()[Exit_Cell]);
    case Time_Column:
        return Utf8_To_QString(cells()[Time_Cell]);
    case Delta_Column:
        return g == 0 ? QString() : Utf8_To_QString(cells()[Delta_Cell]);
    case Words_Column:
        // Asked before the runs are compared: a ghost of another track has nothing to be put in
        // words against the reference.
        if (traces_->Is_Left_Out(g))
            return tr("not compared: of another track");
        return g == 0
                   ? QString()
                   : Utf8_To_QString(Corner_Text(corner, table.Runs[0][c], table.Runs[g][c], table.Lap == 0));
    default:
        return {};
    }
}

QVariant TCorner_Model::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const auto row = static_cast<std::size_t>(index.row());
    // The row check above also ensures that there are traces and at least one ghost, so the
    // division holds. With three ghosts, row 7 is corner 7 / 3 = 2 and ghost 7 % 3 = 1.
    const std::size_t corner = row / Ghosts(), ghost = row % Ghosts();
    switch (role) {
    case Qt::DisplayRole:
        return Text(corner, ghost, index.column());
    // Answered for any column, so a click anywhere in the row leads to its corner.
    case Corner_Role:
        return static_cast<int>(corner);
    case Qt::ForegroundRole:
        if (index.column() == Ghost_Column)
            return Qt_Colour(Ghost_Colour(ghost));
        if (index.column() == Delta_Column && ghost > 0) {
            // Runs is indexed by ghost first and corner second, the other way round from the row's
            // order. A delta of exactly 0 keeps the default colour.
            const double delta = traces_->Corners.Runs[ghost][corner].Delta;
            return delta < 0 ? Qt_Colour(Faster_Colour) : delta > 0 ? Qt_Colour(Slower_Colour) : QVariant();
        }
        return {};
    case Qt::ToolTipRole:
        if (index.column() == Words_Column || index.column() == Ghost_Column)
            return Text(corner, ghost, index.column());
        return {};
    default:
        return {};
    }
}

QVariant TCorner_Model::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal)
        return {};
    // Titles and tips are indexed by TColumn: a column added or moved there must be added or moved
    // in both arrays too. One entry too few would still compile and leave a null pointer at the
    // end.
    static const char* const titles[Column_Count] = {"Corner",   "Lap",       "Turn", "Radius",  "Ghost",
                                                     "Lifts at", "Brakes at", "In",   "Slowest", "Out",
                                                     "Time (s)", "Δ (s)",     "What"};
    static const char* const tips[Column_Count] = {
        "The corner's number in the lap",
        "The lap it is in",
        "Which way it turns",
        "The radius of the reference's line at its apex, in units",
        "The ghost",
        "Where the ghost began to lift or coast before braking, in units along the reference's line (none: "
        "it "
        "braked from full speed)",
        "Where the ghost began to brake into it, in units along the reference's line (none: it did not slow)",
        "The speed at the corner's entry, units a second",
        "The lowest speed in the corner, and where",
        "The speed at the corner's exit",
        "The time from the corner's entry to its exit",
        "The time lost in the corner against the reference (below 0: gained)",
        "What the ghost did there against the reference"};
    // Guards both arrays against a section outside the table.
    if (section < 0 || section >= Column_Count)
        return {};
    if (role == Qt::DisplayRole)
        return QString::fromUtf8(titles[section]);
    if (role == Qt::ToolTipRole)
        return tr(tips[section]);
    return {};
}

} // namespace trailscope
