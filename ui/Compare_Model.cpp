/*
 * Turns ghost comparisons into table cells. Each other ghost is compared with the reference once,
 * when the ghosts are set, and the rows are kept per other; painting then only looks them up and
 * formats them. Columns from Other_Column on come in pairs, time then delta, and the column number
 * alone tells which other a cell belongs to. The header has two forms: one for a single other, and
 * one for several, where each is named in its own colour.
 */
#include "Compare_Model.h"

#include "Memory_Tools.h"
#include "Qt_Palette.h"
#include "Qt_Text.h"

#include <QColor>
#include <QFont>

#include <algorithm>

namespace trailscope {

namespace {

// A sum of times (an ideal lap) may pass 2^32 units: the long form, as the command line's.
QString Time_Text(std::uint64_t time) {
    // A time of 0 leaves the cell empty, so a missing time does not read as a lap of zero length.
    return time == 0 ? QString() : Utf8_To_QString(Long_Time_To_String(time, false));
}

} // namespace

void TCompare_Model::Set_Ghosts(const TGhost_Times& reference, const QString& reference_name,
                                const TGhost_Times& other, const QString& other_name) {
    Set_Field(reference, reference_name, {{other, other_name}});
}

// Everything changes between beginResetModel and endResetModel, so a view never sees rows of the
// old ghosts beside names of the new ones.
void TCompare_Model::Set_Field(const TGhost_Times& reference, const QString& reference_name,
                               const std::vector<std::pair<TGhost_Times, QString>>& others) {
    beginResetModel();
    others_rows_.clear();
    other_names_.clear();
    for (const auto& [times, name] : others) {
        const TGhost_Comparison comparison = Compare_Ghosts(reference, times);
        std::vector<TCompare_Row>& rows = others_rows_.emplace_back(comparison.Rows);
        // The ideal lap is kept apart from Rows in the comparison; appended here, it becomes the
        // table's last line.
        rows.push_back(comparison.Ideal_Lap);
        other_names_ << name;
    }
    // The first other's rows stand for the table's shape: rowCount reads rows_, and data checks
    // the other comparisons against its length.
    rows_ = others_rows_.empty() ? std::vector<TCompare_Row>{} : others_rows_.front();
    reference_name_ = reference_name;
    other_name_ = other_names_.value(0);
    endResetModel();
    emit headerDataChanged(Qt::Horizontal, 0, columnCount() - 1);
}

void TCompare_Model::Clear() {
    beginResetModel();
    others_rows_.clear();
    other_names_.clear();
    rows_.clear();
    reference_name_.clear();
    other_name_.clear();
    endResetModel();
}

int TCompare_Model::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int TCompare_Model::columnCount(const QModelIndex& parent) const {
    // Two columns and a pair for each other, but never fewer than the four of the plain form: no
    // others or one give 4, three give 2 + 2 * 3 = 8.
    return parent.isValid() ? 0 : std::max<int>(Column_Count, Other_Time_Column(others_rows_.size()));
}

QVariant TCompare_Model::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    // An other's columns read its own comparison's row: the labels are the reference's, alike in all.
    const int column =
        index.column() < Other_Column ? index.column() : Other_Column + (index.column() - Other_Column) % 2;
    // Column 5, for example, is (5 - 2) / 2 = 1, the second other, and its remainder 1 folds it to
    // Delta_Column.
    const auto other =
        static_cast<std::size_t>(index.column() < Other_Column ? 0 : (index.column() - Other_Column) / 2);
    // A comparison with another number of rows than the first would not line up with the labels,
    // so its cells stay empty.
    if (other >= others_rows_.size() || others_rows_[other].size() != rows_.size())
        return {};
    const TCompare_Row& row = others_rows_[other][static_cast<std::size_t>(index.row())];
    const std::optional<std::int64_t> delta = Shown_Delta(row); // what subtracting the shown times gives
    switch (role) {
    case Qt::DisplayRole:
        switch (column) {
        case Label_Column:
            return Utf8_To_QString(row.Label);
        case Reference_Column:
            return Time_Text(row.Reference);
        case Other_Column:
            return Time_Text(row.Other);
        case Delta_Column:
            return delta ? Utf8_To_QString(Hundredths_Text(*delta)) : QString();
        default:
            return {};
        }
    case Qt::TextAlignmentRole:
        return index.column() == Label_Column ? QVariant() : QVariant(int(Qt::AlignRight | Qt::AlignVCenter));
    case Qt::FontRole:
        if (row.Sector == 0) {
            QFont bold;
            bold.setBold(true);
            return bold;
        }
        return {};
    case Qt::ToolTipRole:
        if (index.column() == Label_Column && row.Label == Sector_Ideal_Lap_Label)
            return tr("Each ghost's best time of each sector over its laps, added up; the delta's ideal lap "
                      "takes the best of each mini-sector instead");
        return {};
    case Qt::ForegroundRole:
        // Tests the folded column, so the delta of every other is coloured and not just the
        // first's. A missing or zero delta keeps the view's own text colour.
        if (column == Delta_Column && delta && *delta != 0)
            return Qt_Colour(*delta < 0 ? Faster_Colour : Slower_Colour);
        return {};
    default:
        return {};
    }
}

QVariant TCompare_Model::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal)
        return {};
    // With several others the names come from the list; the label and reference sections go on to
    // the plain form below.
    if (other_names_.size() > 1 && section >= Other_Column) {
        // Each other's name in its colour, as its line, curve and car.
        const int other = (section - Other_Column) / 2;
        const bool time = (section - Other_Column) % 2 == 0;
        if (role == Qt::DisplayRole)
            return time ? other_names_.value(other) : QStringLiteral("\u0394 s");
        if (role == Qt::ToolTipRole)
            return time ? other_names_.value(other)
                        : QStringLiteral("%1's time minus the reference's: green where it was faster")
                              .arg(other_names_.value(other));
        // Colour 0 is the reference's, hence the + 1: the first other takes colour 1.
        if (role == Qt::DecorationRole && time)
            return Qt_Colour(Ghost_Colour(static_cast<std::size_t>(other) + 1));
        if (role != Qt::DisplayRole)
            return {};
    }
    if (role == Qt::DisplayRole) {
        switch (section) {
        case Reference_Column:
            return reference_name_;
        case Other_Column:
            return other_name_ + QStringLiteral(" (dashed)");
        case Delta_Column:
            return QStringLiteral("\u0394 s");
        default:
            return QString();
        }
    }
    // The header may cut a long name short: whole here.
    if (role == Qt::ToolTipRole && section == Reference_Column)
        return reference_name_;
    if (role == Qt::ToolTipRole && section == Other_Column)
        return other_name_ + QStringLiteral(" (dashed)");
    if (role == Qt::ToolTipRole && section == Delta_Column)
        return QStringLiteral("The compared ghost's time minus this one's: green where it was faster");
    return {};
}

} // namespace trailscope
