/*
 * Turns one or several time deltas into table cells, in one of two layouts chosen by how many
 * deltas are held. With a single delta, data() answers straight from its mini-sectors; with more,
 * it hands nearly everything to Field_Data, which takes its times from Time_Of. Set_Deltas is
 * where the state changes: inside a model reset it rebuilds the per-row caches, which the cell
 * methods then index by row without searching. The cached mini-sector pointers reach into deltas
 * that others_ keeps alive, so both have to be replaced together.
 */
#include "Mini_Sector_Model.h"

#include "Delta_Drawing.h"
#include "Qt_Palette.h"
#include "Shown_Number.h"

#include <QFont>
#include <QPointF>

#include <algorithm>
#include <cmath>

namespace trailscope {

namespace {

QString Seconds_Text(double seconds) {
    return QString::fromStdString(Shown_Text(seconds, TQuantity::Seconds));
}

// The loss beside the two times: their difference as shown.
double Shown_Loss(const TMini_Sector& mini) {
    return Shown_Difference(mini.Other_Time, mini.Reference_Time, TQuantity::Seconds);
}

} // namespace

// A null delta leaves the list empty, which makes delta_ null and rowCount 0. A list of one keeps
// Several() false, and with it the six-column layout.
void TMini_Sector_Model::Set_Delta(std::shared_ptr<const TTime_Delta> delta) {
    std::vector<std::shared_ptr<const TTime_Delta>> deltas;
    if (delta)
        deltas.push_back(std::move(delta));
    Set_Deltas(std::move(deltas), {}, std::nullopt);
}

void TMini_Sector_Model::Set_Deltas(std::vector<std::shared_ptr<const TTime_Delta>> deltas, QStringList names,
                                    std::optional<TField_Ideal_Lap> field) {
    beginResetModel();
    // Copied out before the list is moved on the next line. The first delta supplies the rows and
    // the reference's times for all the others.
    delta_ = deltas.empty() ? nullptr : deltas.front();
    others_ = std::move(deltas);
    names_ = std::move(names);
    field_ = std::move(field);
    matched_.clear();
    // Several() reads others_, so this has to come after the assignment above. With several, each
    // pointer in the list must be set, as they are followed without a check.
    if (Several())
        // The same lap and piece of each other's delta: their laps compared may differ in number.
        for (const TMini_Sector& mini : delta_->Mini_Sectors) {
            std::vector<const TMini_Sector*>& row = matched_.emplace_back();
            // The first delta is matched against itself too, so that position k in a row belongs
            // to others_[k] with no offset.
            for (const std::shared_ptr<const TTime_Delta>& other : others_) {
                const auto same = std::find_if(
                    other->Mini_Sectors.begin(), other->Mini_Sectors.end(),
                    [&](const TMini_Sector& m) { return m.Lap == mini.Lap && m.Index == mini.Index; });
                // A null stands for a piece this other has no counterpart for, such as a lap it
                // was not compared over; Time_Of turns it into an empty cell.
                row.push_back(same != other->Mini_Sectors.end() ? &*same : nullptr);
            }
        }
    lap_starts_.clear();
    if (delta_) {
        // Each lap's mini-sectors start at its first one's beginning.
        double lap_start = 0;
        for (const TMini_Sector& mini : delta_->Mini_Sectors) {
            // Index counts from 1 within a lap, so a 1 opens a new lap. Pieces beginning at 0, 100
            // and 200 with indices 1, 2 and 1 give the starts 0, 0 and 200.
            if (mini.Index == 1)
                lap_start = mini.From;
            lap_starts_.push_back(lap_start);
        }
    }
    endResetModel();
}

// The additional row's number equals Mini_Sectors.size(), one past the last mini-sector; Time_Of
// and Field_Data recognise it by that and must not index Mini_Sectors with it.
int TMini_Sector_Model::rowCount(const QModelIndex& parent) const {
    // Several: the ideal laps' row under the mini-sectors.
    return parent.isValid() || !delta_ ? 0
                                       : static_cast<int>(delta_->Mini_Sectors.size()) + (Several() ? 1 : 0);
}

int TMini_Sector_Model::columnCount(const QModelIndex& parent) const {
    // With two others the reference is column 3, the others are 4 and 5 and the field is 6, so
    // there are 7 columns.
    return parent.isValid() ? 0 : Several() ? Field_Column() + 1 : Column_Count;
}

// Meant for the layout with several others and for columns from Reference_Column on: an earlier
// column would give a negative offset into the others, and matched_ is filled only in that layout.
// Nothing is returned where there is no time to show.
std::optional<double> TMini_Sector_Model::Time_Of(std::size_t row, int column) const {
    if (row == delta_->Mini_Sectors.size()) {
        // Each ghost's own ideal lap: the reference's from the first delta, each other's from its own.
        const auto ideal = [](const TTime_Delta& delta, TIdeal_Lap::TWhose whose) -> std::optional<double> {
            for (const TIdeal_Lap& lap : delta.Ideal_Laps)
                if (lap.Whose == whose)
                    return lap.Time;
            return std::nullopt;
        };
        if (column == Reference_Column)
            return ideal(*delta_, TIdeal_Lap::Reference);
        // An uncertain ideal lap of the field is left blank, as if there were none.
        if (column == Field_Column())
            return field_ && !field_->Uncertain ? std::optional<double>(field_->Time) : std::nullopt;
        return ideal(*others_[static_cast<std::size_t>(column - Other_Time_Column(0))], TIdeal_Lap::Other);
    }
    const TMini_Sector& mini = delta_->Mini_Sectors[row];
    if (column == Reference_Column)
        return mini.Reference_Time;
    if (column == Field_Column()) {
        // Index counts from 1 and Pieces from 0, so both ends are checked before the subtraction
        // below. The field may hold fewer pieces than the lap has rows.
        if (!field_ || mini.Index < 1 || static_cast<std::size_t>(mini.Index) > field_->Pieces.size())
            return std::nullopt;
        const TField_Ideal_Lap::TPiece& piece = field_->Pieces[static_cast<std::size_t>(mini.Index - 1)];
        // Lap 0 marks a piece for which the field has no time.
        return piece.Lap == 0 ? std::nullopt : std::optional<double>(piece.Time);
    }
    const TMini_Sector* theirs = matched_[row][static_cast<std::size_t>(column - Other_Time_Column(0))];
    return theirs ? std::optional<double>(theirs->Other_Time) : std::nullopt;
}

QVariant TMini_Sector_Model::Field_Data(std::size_t row, int column, int role) const {
    const bool ideal_row = row == delta_->Mini_Sectors.size();
    const bool timed = column >= Reference_Column;
    std::optional<double> best;
    // The row's best is sought among the reference and the others, leaving out the field's own
    // column. The ideal row gets no best, so nothing in it turns bold.
    if (!ideal_row)
        for (int c = Reference_Column; c < Field_Column(); ++c)
            if (const std::optional<double> t = Time_Of(row, c); t && (!best || *t < *best))
                best = t;
    std::optional<double> time;
    if (timed)
        time = Time_Of(row, column);
    const TField_Ideal_Lap::TPiece* piece = nullptr;
    // The same conditions as in Time_Of, so whenever piece is set, time is set as well.
    if (!ideal_row && column == Field_Column() && field_) {
        const int index = delta_->Mini_Sectors[row].Index;
        if (index >= 1 && static_cast<std::size_t>(index) <= field_->Pieces.size() &&
            field_->Pieces[static_cast<std::size_t>(index - 1)].Lap != 0)
            piece = &field_->Pieces[static_cast<std::size_t>(index - 1)];
    }
    // Ghost 0 is the reference and ghost k is the k-th other, whose name is at k - 1.
    // QStringList::value gives an empty string where a name is lacking.
    const auto whose = [&](int ghost) { return ghost == 0 ? tr("reference") : names_.value(ghost - 1); };
    switch (role) {
    case Qt::DisplayRole:
        if (ideal_row) {
            if (column == Lap_Column)
                return tr("Ideal");
            return time ? Seconds_Text(time.value_or(0)) : QString();
        }
        // Under UserRole data() does not send these columns back here but answers them from the
        // first delta. Asking with DisplayRole would recurse without end.
        if (column < Reference_Column)
            return data(index(static_cast<int>(row), column), Qt::UserRole);
        if (!time)
            return QString();
        if (piece)
            return QStringLiteral("%1 %2 L%3")
                .arg(Seconds_Text(time.value_or(0)), whose(piece->Ghost))
                .arg(piece->Lap);
        return Seconds_Text(time.value_or(0));
    case Qt::FontRole:
        // Exact equality works because best is a copy of one of these very times. Times of 4.10,
        // 4.05 and 4.05 put both of the 4.05 cells in bold.
        if (!ideal_row && time && best && *time == *best && column != Field_Column()) {
            QFont font;
            font.setBold(true);
            return font;
        }
        return {};
    case Qt::TextAlignmentRole:
        return QVariant(int(Qt::AlignRight | Qt::AlignVCenter));
    case Field_Ghost_Role:
        return piece ? QVariant(piece->Ghost) : QVariant();
    case Seconds_Role:
        return time ? QVariant(time.value_or(0)) : QVariant();
    case Qt::ToolTipRole:
        if (column == Field_Column())
            return tr("The best of this mini-sector over every lap of every ghost, whose and which lap");
        return {};
    case Distance_Range_Role:
        // The ideal row stands for the whole line, so its stretch runs from 0 to the delta's
        // length.
        return ideal_row ? QPointF(0, delta_->Length)
                         : QPointF(delta_->Mini_Sectors[row].From, delta_->Mini_Sectors[row].To);
    default:
        return {};
    }
}

QVariant TMini_Sector_Model::data(const QModelIndex& index, int role) const {
    // rowCount() is 0 without a delta, so this check also guards each use of delta_ below.
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const auto row = static_cast<std::size_t>(index.row());
    // UserRole means the same as DisplayRole throughout. It is kept apart here only for the
    // leading columns, which fall through to the code below when Field_Data asks for them.
    if (Several() && (role != Qt::UserRole || index.column() >= Reference_Column))
        return Field_Data(row, index.column(), role == Qt::UserRole ? Qt::DisplayRole : role);
    const TMini_Sector& mini = delta_->Mini_Sectors[row];
    const bool other_faster = mini.Other_Time < mini.Reference_Time;
    const bool reference_faster = mini.Reference_Time < mini.Other_Time;
    if (role == Qt::UserRole)
        role = Qt::DisplayRole;
    switch (role) {
    case Qt::DisplayRole:
        switch (index.column()) {
        case Lap_Column:
            return mini.Lap;
        case Index_Column:
            return mini.Index;
        // A piece from 5250 to 5500 in a lap that begins at 5000 reads 250–500.
        case Where_Column:
            // Within the lap, as the losses name their places.
            return QString::asprintf("%.0f\u2013%.0f", mini.From - lap_starts_[row],
                                     mini.To - lap_starts_[row]);
        case Reference_Column:
            return Seconds_Text(mini.Reference_Time);
        case Other_Column:
            return Seconds_Text(mini.Other_Time);
        case Loss_Column:
            return QString::fromStdString(Shown_Signed(Shown_Loss(mini), TQuantity::Seconds));
        default:
            return {};
        }
    case Qt::TextAlignmentRole:
        return QVariant(int(Qt::AlignRight | Qt::AlignVCenter));
    case Qt::FontRole:
        if ((index.column() == Reference_Column && reference_faster) ||
            (index.column() == Other_Column && other_faster) || mini.Uncertain) {
            QFont font;
            font.setBold(index.column() == Reference_Column || index.column() == Other_Column);
            font.setItalic(mini.Uncertain);
            return font;
        }
        return {};
    case Qt::ForegroundRole:
        // Uncertainty is tested first, so it tints the whole row and a doubtful loss gets neither
        // the faster nor the slower colour.
        if (mini.Uncertain)
            return Qt_Colour(Uncertain_Colour).darker(130);
        // Tested on the loss as shown, not on the raw times, so that the colour agrees with the
        // number in the cell.
        if (index.column() == Loss_Column && Shown_Loss(mini) != 0)
            return Qt_Colour(Shown_Loss(mini) < 0 ? Faster_Colour : Slower_Colour);
        return {};
    case Qt::ToolTipRole:
        if (mini.Uncertain)
            return tr("The other ghost left the reference's line here: its time is an estimate");
        return {};
    case Distance_Range_Role:
        return QPointF(mini.From, mini.To);
    default:
        return {};
    }
}

QVariant TMini_Sector_Model::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal)
        return {};
    // Only the columns after the reference are renamed; the first four keep the headings below in
    // both layouts.
    if (Several() && section > Reference_Column && role == Qt::DisplayRole)
        return section == Field_Column()
                   ? tr("Best of all")
                   : names_.value(section - Other_Time_Column(0)) + QStringLiteral(" s");
    if (role == Qt::DisplayRole) {
        switch (section) {
        case Lap_Column:
            return tr("Lap");
        case Index_Column:
            return tr("Mini");
        case Where_Column:
            return tr("From\u2013to");
        case Reference_Column:
            return tr("Ref. s");
        case Other_Column:
            return tr("Other s");
        case Loss_Column:
            return QStringLiteral("\u0394 s");
        default:
            return {};
        }
    }
    if (role == Qt::ToolTipRole) {
        switch (section) {
        case Index_Column:
            return tr("Each lap in equal pieces; the best of each make the ideal lap (best mini-sectors)");
        case Where_Column:
            return tr("Where the mini-sector lies, in units along the reference's line from the lap's start");
        case Reference_Column:
        case Other_Column:
            return tr("Each ghost's time through the mini-sector; the faster in bold");
        case Loss_Column:
            return tr("The other's time minus the reference's: green where the other was faster");
        default:
            return {};
        }
    }
    return {};
}

} // namespace trailscope
