#include "Compare_Model.h"

#include "Memory_Tools.h"
#include "Qt_Palette.h"
#include "Qt_Text.h"

#include <QColor>
#include <QFont>

namespace trailscope {

namespace {

// A sum of times (an ideal lap) may pass 2^32 units: the long form, as the command line's.
QString Time_Text(std::uint64_t time) {
    return time == 0 ? QString() : Utf8_To_QString(Long_Time_To_String(time, false));
}

} // namespace

void TCompare_Model::Set_Ghosts(const TGhost_Times& reference, const QString& reference_name,
                                const TGhost_Times& other, const QString& other_name) {
    beginResetModel();
    const TGhost_Comparison comparison = Compare_Ghosts(reference, other);
    rows_ = comparison.Rows;
    rows_.push_back(comparison.Ideal_Lap);
    reference_name_ = reference_name;
    other_name_ = other_name;
    endResetModel();
    emit headerDataChanged(Qt::Horizontal, 0, Column_Count - 1);
}

void TCompare_Model::Clear() {
    beginResetModel();
    rows_.clear();
    reference_name_.clear();
    other_name_.clear();
    endResetModel();
}

int TCompare_Model::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int TCompare_Model::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : Column_Count;
}

QVariant TCompare_Model::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const TCompare_Row& row = rows_[static_cast<std::size_t>(index.row())];
    const std::optional<std::int64_t> delta = Shown_Delta(row); // what subtracting the shown times gives
    switch (role) {
    case Qt::DisplayRole:
        switch (index.column()) {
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
        if (index.column() == Delta_Column && delta && *delta != 0)
            return Qt_Colour(*delta < 0 ? Faster_Colour : Slower_Colour);
        return {};
    default:
        return {};
    }
}

QVariant TCompare_Model::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal)
        return {};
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
