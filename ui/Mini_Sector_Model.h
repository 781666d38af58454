#pragma once

// The delta's mini-sectors as a table model: a row a mini-sector of each compared lap, both
// ghosts' times through it and the other's loss, the faster time in bold. Each row knows its
// stretch of the reference's line, so that a click can show it on the map and the plot.

#include "Delta.h"

#include <QAbstractTableModel>
#include <QColor>
#include <QString>

#include <memory>
#include <optional>

namespace trailscope {

// The stretch of a row as a QPointF(from, to) in distance along the reference.
inline constexpr int Distance_Range_Role = Qt::UserRole + 1;

class TMini_Sector_Model final : public QAbstractTableModel {
    Q_OBJECT

  public:
    enum TColumn {
        Lap_Column,
        Index_Column,
        Where_Column,
        Reference_Column,
        Other_Column,
        Loss_Column,
        Column_Count
    };
    // As the comparison's table: green where the other was faster, red where slower.

    using QAbstractTableModel::QAbstractTableModel;

    // Null empties the table.
    void Set_Delta(std::shared_ptr<const TTime_Delta> delta);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

  private:
    std::shared_ptr<const TTime_Delta> delta_;
    std::vector<double> lap_starts_; // per row, where its lap begins along the reference
};

} // namespace trailscope
