#pragma once

// The stretches where the other ghost lost most time (the delta's five largest losses, largest
// first) as a one-column table model; each row knows its stretch of the reference's line. With
// no loss at all, one row says so (and is no stretch to click).

#include "Delta.h"
#include "Mini_Sector_Model.h"

#include <QAbstractTableModel>

#include <memory>
#include <optional>

namespace trailscope {

class TLoss_Model final : public QAbstractTableModel {
    Q_OBJECT

  public:
    using QAbstractTableModel::QAbstractTableModel;

    // Null empties the table.
    void Set_Delta(std::shared_ptr<const TTime_Delta> delta);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

  private:
    std::shared_ptr<const TTime_Delta> delta_;
};

} // namespace trailscope
