#pragma once

// The stretches where the other ghost lost most time (the delta's five largest losses, largest
// first), or where it gained most, as a one-column table model; each row knows its stretch of the
// reference's line. With none at all, one row says so (and is no stretch to click).

#include "Delta.h"
#include "Mini_Sector_Model.h"

#include <QAbstractTableModel>

#include <memory>
#include <optional>

namespace trailscope {

class TLoss_Model final : public QAbstractTableModel {
    Q_OBJECT

  public:
    explicit TLoss_Model(QObject* parent = nullptr, bool gains = false)
        : QAbstractTableModel(parent), gains_(gains) {}

    // Null empties the table.
    void Set_Delta(std::shared_ptr<const TTime_Delta> delta);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

  private:
    const std::vector<TDelta_Loss>& Stretches() const { return gains_ ? delta_->Gains : delta_->Losses; }
    bool gains_;
    std::shared_ptr<const TTime_Delta> delta_;
};

} // namespace trailscope
