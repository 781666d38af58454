#pragma once

// The pieces of the lap (corners and the straights between them) where the other ghost lost most
// time, largest first, or where it gained most, with why, as a one-column table model; each row
// knows its piece of the reference's line. With none at all, one row says so (and is no piece to
// click).

#include "Mini_Sector_Model.h"
#include "Prepared_Traces.h"

#include <QAbstractTableModel>

#include <memory>
#include <vector>

namespace trailscope {

class TLoss_Model final : public QAbstractTableModel {
    Q_OBJECT

  public:
    explicit TLoss_Model(QObject* parent = nullptr, bool gains = false)
        : QAbstractTableModel(parent), gains_(gains) {}

    // The pieces of traces' other ghost against its reference (Runs[1] against Runs[0]); null
    // empties the table.
    void Set_Traces(std::shared_ptr<const TPrepared_Traces> traces);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // How many pieces it lists at most.
    static constexpr std::size_t Most = 5;

  private:
    bool gains_;
    std::shared_ptr<const TPrepared_Traces> traces_;
    std::vector<std::size_t> most_; // the pieces listed, in order
};

} // namespace trailscope
