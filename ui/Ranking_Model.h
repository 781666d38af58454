#pragma once

// A track's ranking as a table model for the library view: a row a ghost, its pilot, car, race,
// best lap and best of each sector over its laps, the field's best of each sector and the player's
// own ghosts marked. Sorting and the filter reorder a list of row numbers, not the rows, so that
// a field of 20,000 ghosts sorts and filters within a frame.

#include "File_Name.h"
#include "Library.h"

#include <QAbstractTableModel>
#include <QString>

#include <array>
#include <cstdint>
#include <vector>

namespace trailscope {

struct TRanking_Row {
    TFile_Name File;
    QString Leaf; // the file's name without its folder
    QString Pilot, Car;
    int Rank = 0; // in the library's ranking, by race time
    std::uint32_t Race = 0, Best_Lap = 0;
    std::array<std::uint32_t, 4> Sectors{}; // each one's best over the laps; 0 for none
    std::array<bool, 4> Best{};             // the field's best of that sector (ties too)
    bool Mine = false;
    QString Search; // pilot, car and file name in lower case, for the filter
};

class TRanking_Model final : public QAbstractTableModel {
    Q_OBJECT

  public:
    enum TColumn {
        Rank_Column,
        Pilot_Column,
        Car_Column,
        Race_Column,
        Lap_Column,
        S1_Column,
        S2_Column,
        S3_Column,
        S4_Column,
        Ghost_Column,
        Column_Count
    };

    using QAbstractTableModel::QAbstractTableModel;

    // The rows of a ranking's ghosts; me: the player's pilot name as stored (none when empty).
    // Plain data, so that a thread can make them.
    static std::vector<TRanking_Row> Rows_Of(const TRanking& ranking, const std::string& me);
    // The rows shown, the sort and the filter in force kept.
    void Set_Rows(std::vector<TRanking_Row> rows);
    void Set_Ranking(const TRanking& ranking, const std::string& me) { Set_Rows(Rows_Of(ranking, me)); }
    // Rows whose pilot, car and file name hold every word of the text, any letter case.
    void Set_Filter(const QString& text);
    // A sector whose column has a time in some row.
    bool Has_Sector(int sector) const { return has_sector_[static_cast<std::size_t>(sector - 1)]; }
    // The row shown at that place.
    const TRanking_Row& Row(int shown) const { return rows_[shown_[static_cast<std::size_t>(shown)]]; }
    std::size_t Ghost_Count() const { return rows_.size(); }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    // A time's column: fastest first, ghosts without that time last either way.
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

  private:
    // The rows shown anew, selections and the current row kept on the rows that stay.
    template <class Change> void Reorder(Change&& change);
    void Apply_Filter();
    void Apply_Sort();

    std::vector<TRanking_Row> rows_;
    std::vector<std::size_t> shown_; // rows_ in the order shown, those the filter lets through
    // For a text column once sorted by it: each row's place in that column's order, so that a
    // sort again, or the other way, compares numbers rather than text.
    std::array<std::vector<int>, Column_Count> text_order_;
    std::array<bool, 4> has_sector_{};
    QStringList words_;
    int sort_column_ = Rank_Column;
    Qt::SortOrder sort_order_ = Qt::AscendingOrder;
};

} // namespace trailscope
