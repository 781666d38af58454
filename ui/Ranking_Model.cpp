/*
 * Keeps each ghost's row once in rows_ and shows them through shown_, a list of indices into it
 * that filtering and sorting rebuild. Rows_Of prepares the rows without touching a model, and
 * Set_Rows takes them in under a model reset. Set_Filter and sort go through Reorder instead,
 * which keeps a view's persistent indexes on their ghosts. Apply_Filter leaves the rows in their
 * stored order, so Apply_Sort has to follow it.
 */
#include "Ranking_Model.h"

#include "Memory_Tools.h"
#include "Qt_Text.h"
#include "Single_Byte_Text.h"

#include <QBrush>
#include <QColor>
#include <QFont>

#include <algorithm>

namespace trailscope {

namespace {

// As the page marks them: the field's best in purple, the player's rows in yellow.
const QColor Best_Background(0xe3, 0xd4, 0xf7);
const QColor Best_Text(0x4b, 0x1f, 0x8c);
const QColor Mine_Background(0xff, 0xf3, 0xc4);

QString Time_Text(std::uint64_t time) {
    // Zero means no time was set, here and in the sorting.
    return time != 0 ? Utf8_To_QString(Long_Time_To_String(time, false)) : QStringLiteral("-");
}

bool Is_Time(int column) {
    // Relies on the time columns standing together in the enum, from Race_Column to S4_Column.
    return column >= TRanking_Model::Race_Column && column <= TRanking_Model::S4_Column;
}

// Only for columns that Is_Time accepts: any other would fall to the default and index outside the
// sectors.
std::uint32_t Time_Of(const TRanking_Row& row, int column) {
    switch (column) {
    case TRanking_Model::Race_Column:
        return row.Race;
    case TRanking_Model::Lap_Column:
        return row.Best_Lap;
    default:
        return row.Sectors[static_cast<std::size_t>(column - TRanking_Model::S1_Column)];
    }
}

} // namespace

std::vector<TRanking_Row> TRanking_Model::Rows_Of(const TRanking& ranking, const std::string& me) {
    std::vector<TRanking_Row> rows;
    rows.reserve(ranking.Ghosts.size());
    // Starts at zero, which stands for a sector without a best. Sector numbers count from 1 to 4
    // and the array from 0.
    std::array<std::uint32_t, 4> best{};
    for (const TRanking::TBest_Sector& b : ranking.Best_Sectors)
        best[static_cast<std::size_t>(b.Sector - 1)] = b.Time;
    for (const TLibrary_Ghost& g : ranking.Ghosts) {
        TRanking_Row row;
        row.File = TFile_Name::From_Bytes(g.Path);
        row.Leaf = row.File.Leaf().Shown;
        // The header's names are in code page 1252, so they are converted before Qt sees them.
        row.Pilot = Utf8_To_QString(Cp1252_To_Utf8(g.Header.Pilot_Name));
        row.Car = Utf8_To_QString(Cp1252_To_Utf8(g.Header.Car_Name));
        // Taken before the row is added, so the first ghost gets 1. The rank is the place in the
        // ranking as given.
        row.Rank = static_cast<int>(rows.size()) + 1;
        row.Race = g.Header.Times.Total_Race;
        row.Best_Lap = Best_Lap(g.Header.Times);
        for (std::size_t s = 0; s < 4; ++s) {
            row.Sectors[s] = Best_Sector(g.Header.Times, static_cast<int>(s) + 1);
            // Ghosts that tie for the best are all marked. The zero test keeps a missing sector
            // from matching a missing best.
            row.Best[s] = row.Sectors[s] != 0 && row.Sectors[s] == best[s];
        }
        // Compared with the header's raw name, before conversion, so me has to be in the same
        // encoding. An empty me marks nobody.
        row.Mine = !me.empty() && g.Header.Pilot_Name == me;
        // The newlines keep a filter word from matching across the end of one field and the start
        // of the next. Lower-cased once here, as Set_Filter lower-cases its words.
        row.Search = (row.Pilot + QLatin1Char('\n') + row.Car + QLatin1Char('\n') + row.Leaf).toLower();
        rows.push_back(std::move(row));
    }
    return rows;
}

void TRanking_Model::Set_Rows(std::vector<TRanking_Row> rows) {
    beginResetModel();
    rows_ = std::move(rows);
    // The cached orders are indexed by position in rows_, so they mean nothing for new rows.
    for (std::vector<int>& order : text_order_)
        order.clear();
    has_sector_ = {};
    for (const TRanking_Row& row : rows_)
        for (std::size_t s = 0; s < 4; ++s)
            has_sector_[s] = has_sector_[s] || row.Sectors[s] != 0;
    Apply_Filter();
    Apply_Sort();
    endResetModel();
}

void TRanking_Model::Set_Filter(const QString& text) {
    QStringList words = text.toLower().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    // Compared as words, so typing a trailing space reorders nothing.
    if (words == words_)
        return;
    Reorder([&] {
        words_ = std::move(words);
        Apply_Filter();
        Apply_Sort();
    });
}

void TRanking_Model::sort(int column, Qt::SortOrder order) {
    // Qt passes -1 for no sort column; the current order then stays. The check also keeps
    // text_order_'s index in range.
    if (column < 0 || column >= Column_Count)
        return;
    Reorder([&] {
        sort_column_ = column;
        sort_order_ = order;
        Apply_Sort();
    });
}

// Runs change between the two layout signals and moves the persistent indexes, such as a view's
// selection, along with their rows.
template <class Change> void TRanking_Model::Reorder(Change&& change) {
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    const QModelIndexList before = persistentIndexList();
    // Noted as positions in rows_ before change runs, since afterwards shown_ no longer tells
    // which ghost an index meant.
    std::vector<std::size_t> held;
    held.reserve(static_cast<std::size_t>(before.size()));
    for (const QModelIndex& index : before)
        held.push_back(shown_[static_cast<std::size_t>(index.row())]);
    change();
    // The inverse of shown_, with -1 for a row filtered out. With three rows and shown_ as 2, 0 it
    // becomes 1, -1, 0.
    std::vector<int> place(rows_.size(), -1);
    for (std::size_t k = 0; k < shown_.size(); ++k)
        place[shown_[k]] = static_cast<int>(k);
    QModelIndexList after;
    after.reserve(before.size());
    for (qsizetype k = 0; k < before.size(); ++k) {
        const int row = place[held[static_cast<std::size_t>(k)]];
        // An index whose row was filtered out becomes invalid. The lists must stay the same
        // length, as Qt pairs them by position.
        after << (row < 0 ? QModelIndex() : index(row, before[k].column()));
    }
    changePersistentIndexList(before, after);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

void TRanking_Model::Apply_Filter() {
    shown_.clear();
    shown_.reserve(rows_.size());
    for (std::size_t k = 0; k < rows_.size(); ++k)
        if (std::all_of(words_.begin(), words_.end(),
                        [&](const QString& word) { return rows_[k].Search.contains(word); }))
            shown_.push_back(k);
}

void TRanking_Model::Apply_Sort() {
    const int column = sort_column_;
    const bool down = sort_order_ == Qt::DescendingOrder;
    // Ties keep the library's order, by race time, whichever way.
    const auto by_rank = [&](std::size_t a, std::size_t b) { return rows_[a].Rank < rows_[b].Rank; };
    if (Is_Time(column)) {
        std::sort(shown_.begin(), shown_.end(), [&](std::size_t a, std::size_t b) {
            const std::uint32_t x = Time_Of(rows_[a], column), y = Time_Of(rows_[b], column);
            // A missing time goes last in both directions: with 0 against 5 the 5 comes first
            // whether down is set or not. Both cannot be zero here, as they differ.
            if (x != y)
                return x == 0 || y == 0 ? y == 0 : down ? y < x : x < y;
            return by_rank(a, b);
        });
    } else if (column == Rank_Column) {
        std::sort(shown_.begin(), shown_.end(), by_rank);
        if (down)
            std::reverse(shown_.begin(), shown_.end());
    } else {
        std::vector<int>& order = text_order_[static_cast<std::size_t>(column)];
        // Empty means not worked out since the last Set_Rows. Comparing texts is the slow part, so
        // it is done once per column and later sorts compare integers.
        if (order.empty()) {
            const auto text = [column](const TRanking_Row& row) -> const QString& {
                return column == Pilot_Column ? row.Pilot : column == Car_Column ? row.Car : row.Leaf;
            };
            std::vector<std::size_t> all(rows_.size());
            for (std::size_t k = 0; k < all.size(); ++k)
                all[k] = k;
            // Covers all rows, not just those shown, so the result still holds when the filter
            // changes.
            std::stable_sort(all.begin(), all.end(), [&](std::size_t a, std::size_t b) {
                return text(rows_[a]).compare(text(rows_[b]), Qt::CaseInsensitive) < 0;
            });
            // Equal texts share a place, so that the other way keeps ties in the ranking's order.
            order.assign(rows_.size(), 0);
            // Walks the sorted rows and raises the place only where the text changes: Anna, anna
            // and Bob get 0, 0 and 1.
            for (std::size_t k = 1; k < all.size(); ++k)
                order[all[k]] =
                    order[all[k - 1]] +
                    (text(rows_[all[k]]).compare(text(rows_[all[k - 1]]), Qt::CaseInsensitive) != 0);
        }
        std::sort(shown_.begin(), shown_.end(), [&](std::size_t a, std::size_t b) {
            if (order[a] != order[b])
                return down ? order[b] < order[a] : order[a] < order[b];
            return by_rank(a, b);
        });
    }
}

int TRanking_Model::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(shown_.size());
}

int TRanking_Model::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : Column_Count;
}

QVariant TRanking_Model::data(const QModelIndex& index, int role) const {
    if (!index.isValid())
        return {};
    const TRanking_Row& row = Row(index.row());
    const int column = index.column();
    // The column range is tested first, as Best has entries for the four sectors only.
    const bool best =
        column >= S1_Column && column <= S4_Column && row.Best[static_cast<std::size_t>(column - S1_Column)];
    switch (role) {
    case Qt::DisplayRole:
        switch (column) {
        case Rank_Column:
            return row.Rank;
        case Pilot_Column:
            return row.Mine ? row.Pilot + QStringLiteral(" \u2605") : row.Pilot;
        case Car_Column:
            return row.Car;
        case Ghost_Column:
            return row.Leaf;
        default:
            return Time_Text(Time_Of(row, column));
        }
    case Qt::TextAlignmentRole:
        return Is_Time(column) || column == Rank_Column ? QVariant(Qt::AlignRight | Qt::AlignVCenter)
                                                        : QVariant(Qt::AlignLeft | Qt::AlignVCenter);
    case Qt::BackgroundRole:
        // The best mark wins over the player's in the sector cells. The text colours below test in
        // the same order, so each text goes with its background.
        if (best)
            return QBrush(Best_Background);
        if (row.Mine)
            return QBrush(Mine_Background);
        return {};
    case Qt::ForegroundRole:
        // Dark text on the light marks whatever the palette: a dark theme's light text would vanish.
        if (best)
            return QBrush(Best_Text);
        if (row.Mine)
            return QBrush(Qt::black);
        return {};
    case Qt::FontRole:
        if (best) {
            QFont bold;
            bold.setBold(true);
            return bold;
        }
        return {};
    case Qt::ToolTipRole:
        if (column == Ghost_Column)
            return row.File.Shown;
        if (best)
            return QStringLiteral("The best of the field in this sector");
        return {};
    default:
        return {};
    }
}

QVariant TRanking_Model::headerData(int section, Qt::Orientation orientation, int role) const {
    // The vertical header and the other roles keep Qt's defaults.
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    switch (section) {
    case Rank_Column:
        return QStringLiteral("#");
    case Pilot_Column:
        return QStringLiteral("Pilot");
    case Car_Column:
        return QStringLiteral("Car");
    case Race_Column:
        return QStringLiteral("Race");
    case Lap_Column:
        return QStringLiteral("Best lap");
    case Ghost_Column:
        return QStringLiteral("Ghost");
    default:
        // The sector columns are what remains, so S1_Column gives S1 and S4_Column gives S4.
        return QStringLiteral("S%1").arg(section - S1_Column + 1);
    }
}

} // namespace trailscope
