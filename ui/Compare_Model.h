#pragma once

// The comparison of two ghosts as a table model: a row per line of the command line's compare
// (the total race, each lap and sector, the ideal lap), the two times and their delta.

#include "Ghost_Compare.h"

#include <QAbstractTableModel>
#include <QColor>
#include <QString>
#include <QStringList>

#include <utility>
#include <vector>

namespace trailscope {

class TCompare_Model final : public QAbstractTableModel {
    Q_OBJECT

  public:
    enum TColumn { Label_Column, Reference_Column, Other_Column, Delta_Column, Column_Count };

    using QAbstractTableModel::QAbstractTableModel;

    // The two ghosts' times and the names their columns carry; Clear empties the table.
    void Set_Ghosts(const TGhost_Times& reference, const QString& reference_name, const TGhost_Times& other,
                    const QString& other_name);
    void Clear();
    // Several others: after the reference's times a time and a delta column for each, in order.
    void Set_Field(const TGhost_Times& reference, const QString& reference_name,
                   const std::vector<std::pair<TGhost_Times, QString>>& others);
    // The time column of the k-th other; its delta is the next.
    static int Other_Time_Column(std::size_t other) { return Other_Column + 2 * static_cast<int>(other); }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

  private:
    std::vector<TCompare_Row> rows_; // the comparison's rows, then the ideal lap
    QString reference_name_, other_name_;
    // Each other's comparison with the reference, rows_ the first's.
    std::vector<std::vector<TCompare_Row>> others_rows_;
    QStringList other_names_;
};

} // namespace trailscope
