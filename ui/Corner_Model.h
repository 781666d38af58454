#pragma once

// The corners of the reference's line and what each ghost did in them, as a table model: a row
// for each corner and ghost, the corner's own columns on its first row (the reference's), then
// each ghost's braking point, speeds in, through the apex and out, time and delta, and for an
// other ghost the corner in words. Each row knows its corner (Corner_Role).

#include "Corners.h"
#include "Prepared_Traces.h"

#include <QAbstractTableModel>
#include <QColor>
#include <QStringList>

#include <memory>

namespace trailscope {

// The corner's index in the table's Corners, on every cell of its rows.
inline constexpr int Corner_Role = Qt::UserRole + 2;

class TCorner_Model final : public QAbstractTableModel {
    Q_OBJECT

  public:
    enum TColumn {
        Corner_Column,
        Lap_Column,
        Turn_Column,
        Radius_Column,
        Ghost_Column,
        Lift_Column,
        Braking_Column,
        Entry_Column,
        Min_Column,
        Exit_Column,
        Time_Column,
        Delta_Column,
        Words_Column,
        Column_Count
    };

    using QAbstractTableModel::QAbstractTableModel;

    // The traces' corner table and the ghosts' names, the reference's first; null empties it.
    void Set_Traces(std::shared_ptr<const TPrepared_Traces> traces, QStringList names);
    const TCorner_Table* Table() const { return traces_ ? &traces_->Corners : nullptr; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

  private:
    std::size_t Ghosts() const { return traces_->Corners.Runs.size(); }
    QVariant Text(std::size_t corner, std::size_t ghost, int column) const;

    std::shared_ptr<const TPrepared_Traces> traces_;
    QStringList names_;
};

} // namespace trailscope
