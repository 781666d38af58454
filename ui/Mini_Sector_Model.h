#pragma once

// The delta's mini-sectors as a table model: a row a mini-sector of each compared lap, both
// ghosts' times through it and the other's loss, the faster time in bold. Each row knows its
// stretch of the reference's line, so that a click can show it on the map and the plot. With
// several others: a time column each, the best of the row in bold, and the field's best of that
// mini-sector and whose it was; a last row with each ghost's ideal lap and the field's.

#include "Delta.h"
#include "Field_Ideal_Lap.h"

#include <QAbstractTableModel>
#include <QColor>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

namespace trailscope {

// The stretch of a row as a QPointF(from, to) in distance along the reference.
inline constexpr int Distance_Range_Role = Qt::UserRole + 1;
// In the field's column: whose the best time is, 0 the reference, k the k-th other; its time in
// seconds under Seconds_Role (of any time cell).
inline constexpr int Field_Ghost_Role = Qt::UserRole + 2;
inline constexpr int Seconds_Role = Qt::UserRole + 3;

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
    // Each other's delta against one reference, in order, their names, and the ideal lap of the
    // field; one delta is Set_Delta.
    void Set_Deltas(std::vector<std::shared_ptr<const TTime_Delta>> deltas, QStringList names,
                    std::optional<TField_Ideal_Lap> field);
    // With several others: the column of the k-th's times, then the field's.
    int Other_Time_Column(std::size_t other) const { return Reference_Column + 1 + static_cast<int>(other); }
    int Field_Column() const { return Other_Time_Column(others_.size()); }
    bool Several() const { return others_.size() > 1; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

  private:
    QVariant Field_Data(std::size_t row, int column, int role) const;
    std::optional<double> Time_Of(std::size_t row, int column) const;

    std::shared_ptr<const TTime_Delta> delta_;
    std::vector<std::shared_ptr<const TTime_Delta>> others_;
    QStringList names_;
    std::optional<TField_Ideal_Lap> field_;
    std::vector<std::vector<const TMini_Sector*>> matched_; // per row, each other's same mini-sector
    std::vector<double> lap_starts_; // per row, where its lap begins along the reference
};

} // namespace trailscope
