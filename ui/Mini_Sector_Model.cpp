#include "Mini_Sector_Model.h"

#include "Delta_Drawing.h"
#include "Qt_Palette.h"

#include <QFont>
#include <QPointF>

#include <cmath>

namespace trailscope {

namespace {

QString Seconds_Text(double seconds) {
    return QString::asprintf("%.3f", seconds);
}

} // namespace

void TMini_Sector_Model::Set_Delta(std::shared_ptr<const TTime_Delta> delta) {
    beginResetModel();
    delta_ = std::move(delta);
    lap_starts_.clear();
    if (delta_) {
        // Each lap's mini-sectors start at its first one's beginning.
        double lap_start = 0;
        for (const TMini_Sector& mini : delta_->Mini_Sectors) {
            if (mini.Index == 1)
                lap_start = mini.From;
            lap_starts_.push_back(lap_start);
        }
    }
    endResetModel();
}

int TMini_Sector_Model::rowCount(const QModelIndex& parent) const {
    return parent.isValid() || !delta_ ? 0 : static_cast<int>(delta_->Mini_Sectors.size());
}

int TMini_Sector_Model::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : Column_Count;
}

QVariant TMini_Sector_Model::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const auto row = static_cast<std::size_t>(index.row());
    const TMini_Sector& mini = delta_->Mini_Sectors[row];
    const bool other_faster = mini.Other_Time < mini.Reference_Time;
    const bool reference_faster = mini.Reference_Time < mini.Other_Time;
    switch (role) {
    case Qt::DisplayRole:
        switch (index.column()) {
        case Lap_Column:
            return mini.Lap;
        case Index_Column:
            return mini.Index;
        case Where_Column:
            // Within the lap, as the losses name their places.
            return QString::asprintf("%.0f\u2013%.0f", mini.From - lap_starts_[row],
                                     mini.To - lap_starts_[row]);
        case Reference_Column:
            return Seconds_Text(mini.Reference_Time);
        case Other_Column:
            return Seconds_Text(mini.Other_Time);
        case Loss_Column:
            return QString::fromStdString(Seconds_Delta_Text(mini.Loss));
        default:
            return {};
        }
    case Qt::TextAlignmentRole:
        return QVariant(int(Qt::AlignRight | Qt::AlignVCenter));
    case Qt::FontRole:
        if ((index.column() == Reference_Column && reference_faster) ||
            (index.column() == Other_Column && other_faster) || mini.Uncertain) {
            QFont font;
            font.setBold(index.column() == Reference_Column || index.column() == Other_Column);
            font.setItalic(mini.Uncertain);
            return font;
        }
        return {};
    case Qt::ForegroundRole:
        if (mini.Uncertain)
            return Qt_Colour(Uncertain_Colour).darker(130);
        if (index.column() == Loss_Column && std::llround(mini.Loss * 100) != 0)
            return Qt_Colour(mini.Loss < 0 ? Faster_Colour : Slower_Colour);
        return {};
    case Qt::ToolTipRole:
        if (mini.Uncertain)
            return tr("The other ghost left the reference's line here: its time is an estimate");
        return {};
    case Distance_Range_Role:
        return QPointF(mini.From, mini.To);
    default:
        return {};
    }
}

QVariant TMini_Sector_Model::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal)
        return {};
    if (role == Qt::DisplayRole) {
        switch (section) {
        case Lap_Column:
            return tr("Lap");
        case Index_Column:
            return tr("Mini");
        case Where_Column:
            return tr("From\u2013to");
        case Reference_Column:
            return tr("Ref. s");
        case Other_Column:
            return tr("Other s");
        case Loss_Column:
            return QStringLiteral("\u0394 s");
        default:
            return {};
        }
    }
    if (role == Qt::ToolTipRole) {
        switch (section) {
        case Index_Column:
            return tr("Each lap in equal pieces; the best of each make the ideal lap (best mini-sectors)");
        case Where_Column:
            return tr("Where the mini-sector lies, in units along the reference's line from the lap's start");
        case Reference_Column:
        case Other_Column:
            return tr("Each ghost's time through the mini-sector; the faster in bold");
        case Loss_Column:
            return tr("The other's time minus the reference's: green where the other was faster");
        default:
            return {};
        }
    }
    return {};
}

} // namespace trailscope
