/*
 * Offers a Qt view one column listing the segments where the second run differs most from the
 * first, as losses or gains. Set_Traces picks the segment indices once, and data resolves each
 * through the shared traces whenever the view asks. The picked indices mean something only for the
 * traces they came from, so the two are replaced together inside one model reset.
 */
#include "Loss_Model.h"

#include "Delta_Text.h"
#include "Qt_Palette.h"
#include "Qt_Text.h"

#include <QColor>
#include <QPointF>

#include <algorithm>

namespace trailscope {

void TLoss_Model::Set_Traces(std::shared_ptr<const TPrepared_Traces> traces) {
    beginResetModel();
    traces_ = std::move(traces);
    most_.clear();
    // Run 0 is the reference and run 1 the other, so with fewer than two runs nothing is picked.
    if (traces_ && traces_->Segments.Runs.size() > 1)
        most_ = Segments_Most(traces_->Segments.Runs[1], Most, gains_);
    endResetModel();
}

int TLoss_Model::rowCount(const QModelIndex& parent) const {
    // No traces give 0 rows, traces with nothing picked give 1 for the placeholder text, and three
    // picks give 3.
    return parent.isValid() || !traces_ ? 0 : std::max(1, static_cast<int>(most_.size()));
}

Qt::ItemFlags TLoss_Model::flags(const QModelIndex& index) const {
    // The placeholder can be neither selected nor activated.
    return traces_ && most_.empty() ? Qt::NoItemFlags : QAbstractTableModel::flags(index);
}

int TLoss_Model::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : 1;
}

QVariant TLoss_Model::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    // Past this check rowCount equals the number of picks, so the row is a valid index into them.
    if (most_.empty())
        return role == Qt::DisplayRole ? QVariant(QString::fromUtf8(No_Loss_Text)) : QVariant();
    const std::size_t i = most_[static_cast<std::size_t>(index.row())];
    const TSegment_Table& table = traces_->Segments;
    const TSegment& piece = table.Segments[i];
    const TSegment_Run& run = table.Runs[1][i];
    switch (role) {
    case Qt::DisplayRole:
        return Utf8_To_QString(Segment_Text(piece, table.Runs[0][i], run, table.Lap == 0)) +
               (run.Uncertain ? tr(" (uncertain)") : QString());
    case Qt::ForegroundRole:
        // A factor of 130 divides the brightness by 1.3, leaving about 77%.
        if (run.Uncertain)
            return Qt_Colour(Uncertain_Colour).darker(130);
        return {};
    case Qt::ToolTipRole:
        if (run.Uncertain)
            return tr("Part of it the other ghost drove off the reference's line: the loss is an estimate");
        return {};
    case Distance_Range_Role:
        return QPointF(piece.From, piece.To);
    default:
        return {};
    }
}

QVariant TLoss_Model::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || section != 0)
        return {};
    if (role == Qt::DisplayRole)
        return gains_ ? tr("Where the other gains most") : tr("Where the other loses most");
    if (role == Qt::ToolTipRole)
        return gains_ ? tr("The corners and straights where the other gained most, and why: its speeds in, "
                           "through and out against the reference's")
                      : tr("The corners and straights where the other lost most, and why: its speeds in, "
                           "through and out against the reference's");
    return {};
}

} // namespace trailscope
