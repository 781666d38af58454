#include "Loss_Model.h"

#include "Delta_Text.h"
#include "Qt_Palette.h"

#include <QColor>
#include <QPointF>

#include <algorithm>

namespace trailscope {

void TLoss_Model::Set_Delta(std::shared_ptr<const TTime_Delta> delta) {
    beginResetModel();
    delta_ = std::move(delta);
    endResetModel();
}

int TLoss_Model::rowCount(const QModelIndex& parent) const {
    return parent.isValid() || !delta_ ? 0 : std::max(1, static_cast<int>(Stretches().size()));
}

Qt::ItemFlags TLoss_Model::flags(const QModelIndex& index) const {
    return delta_ && Stretches().empty() ? Qt::NoItemFlags : QAbstractTableModel::flags(index);
}

int TLoss_Model::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : 1;
}

QVariant TLoss_Model::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    if (Stretches().empty())
        return role == Qt::DisplayRole ? QVariant(QString::fromUtf8(No_Loss_Text)) : QVariant();
    const TDelta_Loss& loss = Stretches()[static_cast<std::size_t>(index.row())];
    switch (role) {
    case Qt::DisplayRole:
        return QString::fromStdString(Loss_Text(loss)) + (loss.Uncertain ? tr(" (uncertain)") : QString());
    case Qt::ForegroundRole:
        if (loss.Uncertain)
            return Qt_Colour(Uncertain_Colour).darker(130);
        return {};
    case Qt::ToolTipRole:
        if (loss.Uncertain)
            return tr("Part of it the other ghost drove off the reference's line: the loss is an estimate");
        return {};
    case Distance_Range_Role:
        return QPointF(loss.From, loss.To);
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
        return gains_
                   ? tr("The stretches where the other's delta fell most: lap, sector, from\u2013to within "
                        "the lap, and the corners")
                   : tr("The stretches where the other's delta grew most: lap, sector, from\u2013to within "
                        "the lap, and the corners");
    return {};
}

} // namespace trailscope
