// The track picture's ornaments: the start line and the direction of travel, the legend, the
// scale bar.

#include "Track_Picture.h"

#include "Delta_Drawing.h"
#include "Drawing.h"
#include "Qt_Palette.h"
#include "Qt_Text.h"
#include "Track_Picture_Style.h"
#include "Viewport.h"

#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

#include <algorithm>
#include <cmath>

namespace trailscope {

using namespace track_picture;

// The offsets below are screen pixels as long as Forward has length one, so bar and arrow keep
// their size at any zoom. Only the distance given to Start_Marker is in track units: at 4 pixels a
// unit, 12 pixels are 3 units.
void TTrack_Picture::Paint_Start(QPainter& painter, QSizeF size) const {
    // The marker stands a dozen pixels long, so the direction is taken that far along.
    const std::optional<TStart_Marker> marker = Start_Marker(Track(), 12 / view_.Scale());
    if (!marker)
        return;
    const QPointF at = To_Screen(size, marker->At.X, marker->At.Y);
    // Off the picture, its marker is not drawn at all, however far off.
    if (!QRectF(QPointF(0, 0), size).adjusted(-24, -24, 24, 24).contains(at))
        return;
    // On the screen y grows downward.
    const QPointF forward(marker->Forward.X, -marker->Forward.Y);
    // Forward turned a quarter on a screen whose y grows downward: a car heading right has forward
    // (1, 0) and across (0, 1), which points down, to the right of its travel. The arrow therefore
    // stands on that side.
    const QPointF across(-forward.y(), forward.x());

    painter.save();
    // A chequered bar across the line.
    for (int square = -2; square < 2; ++square) {
        for (int row = 0; row < 2; ++row) {
            // The columns start at -8, -4, 0 and 4 across and the rows at -4 and 0 along, so the
            // cells of 4 pixels fill exactly the 16 by 8 block outlined afterwards.
            const QPointF corner = at + across * (square * 4.0) + forward * (row * 4.0 - 4);
            QPolygonF cell{corner, corner + across * 4.0, corner + across * 4.0 + forward * 4.0,
                           corner + forward * 4.0};
            painter.setPen(Qt::NoPen);
            // The remainder of a negative odd sum is -1, not 1, so the test has to be against 0
            // for the squares to alternate on both sides of the middle.
            painter.setBrush((square + row) % 2 == 0 ? Ink : Paper);
            painter.drawPolygon(cell);
        }
    }
    painter.setPen(QPen(Ink, 0.8));
    painter.setBrush(Qt::NoBrush);
    painter.drawPolygon(QPolygonF{at - across * 8.0 - forward * 4.0, at + across * 8.0 - forward * 4.0,
                                  at + across * 8.0 + forward * 4.0, at - across * 8.0 + forward * 4.0});
    // The arrow beside the line, pointing the way the car goes.
    const QPointF base = at + across * 16.0;
    painter.setPen(Qt::NoPen);
    painter.setBrush(Ink);
    // The tip lies 9 pixels ahead. The nearest corner is 16 - 5 = 11 pixels from the marker's
    // middle, 3 clear of the bar's end at 8.
    painter.drawPolygon(QPolygonF{base + forward * 9.0, base - forward * 3.0 + across * 5.0,
                                  base - forward * 3.0 - across * 5.0});
    painter.restore();
}

// The order here is the order drawn. Sector rows and slip rows exclude each other, as they depend
// on different values of Colouring, so the insertion at the front meets an empty list. When
// colouring by speed, only the shown ghosts give rows.
std::vector<TTrack_Picture::TLegend_Row> TTrack_Picture::Legend_Rows(const QFontMetricsF& metrics,
                                                                     double width) const {
    std::vector<TLegend_Row> rows;
    if (Colouring == TColouring::Sector)
        for (const TLegend_Entry& entry : Section_Legend_Entries(
                 Track(), [&](const TTrack_Section& section) { return Is_Shown(section); }))
            rows.push_back({Utf8_To_QString(entry.Text), Qt_Colour(entry.Style.Colour)});
    const bool by_delta = Colouring == TColouring::Delta && slip_;
    if (by_delta)
        rows.insert(rows.begin(),
                    {{QStringLiteral("Uncertain: off the line"), Qt_Colour(Uncertain_Colour), true},
                     {QStringLiteral("Outside the compared laps"), Sector_Colour(0)}});
    // The colour goes by the ghost's place in others_, hidden ones counted, as in Paint_Line.
    // Hiding one ghost therefore leaves the colours of the rest as they were.
    for (std::size_t k = 0; k < others_.size(); ++k)
        if (others_[k].Shown)
            rows.push_back({others_[k].Label, Qt_Colour(Ghost_Colour(k + 1)), true});
    if (by_delta) {
        // Paint_Legend knows the row to draw as an open ring by this very colour, so another
        // colour here would turn it into a filled dot.
        rows.push_back({QStringLiteral("The reference at the plot's cursor"), Cursor, false, true});
        rows.push_back(
            {others_.size() > 1 ? QStringLiteral("The others there") : QStringLiteral("The other there"),
             Other_Colour, false, true});
    }
    // A column of one swatch and its text takes three gaps: before the swatch, between the two and
    // after the text. With them taken off, rows in a single column stay within 0.4 of the width,
    // 320 pixels of 800, unless the minimum of 80 for the text applies.
    const double room = std::max(80.0, 0.4 * width - Legend_Swatch - 3 * Legend_Gap);
    for (TLegend_Row& row : rows)
        row.Text = metrics.elidedText(row.Text, Qt::ElideMiddle, room);
    return rows;
}

// Measures without painting. Paint_Legend lays out its rows from these same numbers, so a change
// to a height or gap here needs the same change there.
TTrack_Picture::TLegend_Box TTrack_Picture::Legend_Box(const QFontMetricsF& metrics, QSizeF size) const {
    TLegend_Box box;
    box.Entries = Legend_Rows(metrics, size.width());
    box.Line = metrics.height() + 2;
    double text_width = 0;
    for (const TLegend_Row& entry : box.Entries)
        text_width = std::max(text_width, metrics.horizontalAdvance(entry.Text));
    const bool by_delta = Colouring == TColouring::Delta && slip_;
    // Two lines of text, the heading and the end values, and 10 pixels for the bar of 8 with 2
    // below it. Paint_Legend moves y down by the same amounts.
    box.Speed_Height = Colouring == TColouring::Speed || by_delta ? 2 * box.Line + 10 : 0;
    box.Column_Width = Legend_Swatch + Legend_Gap + std::max(text_width, box.Speed_Height > 0 ? 150.0 : 0.0);
    // Entries that do not fit the height go on in a further column.
    box.Per_Column =
        std::max(1, static_cast<int>((size.height() - 2 * Legend_Gap - box.Speed_Height - 40) / box.Line));
    // Rounded up: 7 entries at 3 a column make (7 + 2) / 3 = 3 columns. Without entries one column
    // remains, to give the colour scale its width. Per_Column is at least 1, so the division holds
    // even in a very low picture.
    const int columns = box.Entries.empty()
                            ? 1
                            : (static_cast<int>(box.Entries.size()) + box.Per_Column - 1) / box.Per_Column;
    // One gap follows each column, and one more stands before the first.
    box.Width = columns * (box.Column_Width + Legend_Gap) + Legend_Gap;
    // The first column is the fullest, so it alone sets the height: 7 entries at 3 a column count
    // as 3 lines, 2 entries as 2.
    box.Height = box.Speed_Height +
                 std::min<double>(box.Per_Column, static_cast<double>(box.Entries.size())) * box.Line +
                 2 * Legend_Gap;
    if (box.Entries.empty() && box.Speed_Height == 0)
        box.Width = box.Height = 0;
    return box;
}

void TTrack_Picture::Paint_Legend(QPainter& painter, QSizeF size) const {
    using TEntry = TLegend_Row;
    // The box is measured with the same font the painter then writes with; if the two differed,
    // texts would run past their column.
    QFont font = painter.font();
    font.setPixelSize(11);
    painter.setFont(font);
    const QFontMetricsF metrics(font);
    // The box as the fit left room for it: as many columns as the height needs.
    const TLegend_Box legend = Legend_Box(metrics, size);
    const std::vector<TEntry>& entries = legend.Entries;
    const double line = legend.Line, swatch = Legend_Swatch, gap = Legend_Gap;
    const double speed_height = legend.Speed_Height, column_width = legend.Column_Width;
    const bool by_delta = Colouring == TColouring::Delta && slip_;
    const int per_column = legend.Per_Column;
    const double box_width = legend.Width, box_height = legend.Height;
    if (entries.empty() && speed_height == 0)
        return;
    // A map too small for its legend shows the line rather than a box over most of it.
    if (box_width > size.width() - 16 || box_height > size.height() - 16 ||
        box_width * box_height > 0.35 * size.width() * size.height())
        return;

    // Where it hides the least of the lines, top left when that is free, as the fitted line
    // leaves it.
    const TViewport view = View(size);
    std::vector<std::vector<TPlane_Point>> lines;
    // An empty value stands for the reference track, which is always among the lines to avoid; the
    // shown ghosts follow by their index.
    std::vector<std::optional<std::size_t>> drawn{std::nullopt};
    for (std::size_t k = 0; k < others_.size(); ++k)
        if (others_[k].Shown)
            drawn.emplace_back(k);
    for (const std::optional<std::size_t>& other : drawn) {
        // Some thousands of points along the line tell where it runs well enough, and the
        // lines between them are followed: a redraw stays quick however many are drawn.
        const std::vector<TPlane_Point>& kept = Drawn_Points(other, size).Place;
        // At least 1, so the loop moves on. 40000 points give 40000 / 16384 + 1 = 3, and every
        // third point leaves 13334.
        const std::size_t stride = kept.size() / 16384 + 1;
        // Inside this loop line is the list of points and hides the row height of the same name.
        std::vector<TPlane_Point>& line = lines.emplace_back();
        line.reserve(kept.size() / stride + 2);
        for (std::size_t k = 0; k < kept.size(); k += stride)
            line.push_back(view.To_Screen(kept[k].X, kept[k].Y));
        // The stride can step over the last point, which is then added so that the line is
        // followed to its end: of 40001 points at stride 3, index 40000 would be missed. The test
        // for empty comes first because size() - 1 would wrap round.
        if (!kept.empty() && (kept.size() - 1) % stride != 0)
            line.push_back(view.To_Screen(kept.back().X, kept.back().Y));
    }
    const TPlane_Point place = Legend_Place(lines, size.width(), size.height(), box_width, box_height, 8);
    const QPointF corner(place.X, place.Y);
    const double left = corner.x(), top = corner.y();
    painter.save();
    painter.setPen(QPen(Qt_Colour(Legend_Frame_Colour), 1));
    painter.setBrush(Qt_Colour(Legend_Fill));
    painter.drawRect(QRectF(left, top, box_width, box_height));
    // From here y is the top of the next row. Text is placed by its baseline, hence the ascent
    // added at each drawText.
    double y = top + gap;
    if (Colouring == TColouring::Speed) {
        painter.setPen(Ink);
        painter.drawText(QPointF(left + gap, y + metrics.ascent()), QStringLiteral("Speed (units/s)"));
        y += line;
        const QRectF bar(left + gap, y, column_width, 8);
        QLinearGradient gradient(bar.topLeft(), bar.topRight());
        // Nine stops sample the same colour function that Paint_Line uses for its steps; the
        // gradient blends between them.
        for (int i = 0; i <= 8; ++i)
            gradient.setColorAt(i / 8.0, Speed_Colour(i / 8.0));
        painter.setPen(Qt::NoPen);
        painter.setBrush(gradient);
        painter.drawRect(bar);
        y += 10;
        painter.setPen(Ink);
        painter.drawText(QPointF(bar.left(), y + metrics.ascent()),
                         QString::number(track_->Speed_Low, 'f', 1));
        const QString top = QString::number(track_->Speed_High, 'f', 1);
        painter.drawText(QPointF(bar.right() - metrics.horizontalAdvance(top), y + metrics.ascent()), top);
        y += line;
    } else if (by_delta) {
        // The symmetric scale in its steps: the other gains on the left, loses on the right.
        painter.setPen(Ink);
        painter.drawText(QPointF(left + gap, y + metrics.ascent()),
                         QStringLiteral("Slip rate (s per 100 units)"));
        y += line;
        // The steps run from -Slip_Steps to Slip_Steps with 0 in the middle cell, hence the odd
        // number of cells.
        const double cell = column_width / (2 * Slip_Steps + 1);
        painter.setPen(Qt::NoPen);
        for (int step = -Slip_Steps; step <= Slip_Steps; ++step) {
            painter.setBrush(Slip_Step_QColor(step, slip_->Scale));
            // The extra 0.3 laps each cell under the next, so that no seam shows where edges fall
            // between pixels.
            painter.drawRect(QRectF(left + gap + (step + Slip_Steps) * cell, y, cell + 0.3, 8));
        }
        y += 10;
        painter.setPen(Ink);
        const QString gains = Utf8_To_QString(Slip_Gains_Text(slip_->Scale));
        const QString loses = Utf8_To_QString(Slip_Loses_Text(slip_->Scale));
        painter.drawText(QPointF(left + gap, y + metrics.ascent()), gains);
        painter.drawText(
            QPointF(left + gap + column_width - metrics.horizontalAdvance(loses), y + metrics.ascent()),
            loses);
        y += line;
    }
    for (std::size_t i = 0; i < entries.size(); ++i) {
        // Entries fill a column downward before the next begins: at 3 a column, entry 4 stands in
        // column 1, row 1, both counted from 0.
        const double x =
            left + gap + static_cast<double>(static_cast<int>(i) / per_column) * (column_width + gap);
        const double row_y = y + (static_cast<int>(i) % per_column) * line;
        const TEntry& entry = entries[i];
        if (entry.Dot) {
            const bool ring = entry.Colour == Cursor;
            painter.setPen(ring ? QPen(Cursor, 2) : QPen(Paper, 1));
            painter.setBrush(ring ? QBrush(Qt::NoBrush) : QBrush(entry.Colour));
            painter.drawEllipse(QPointF(x + swatch / 2, row_y + line / 2), ring ? 5.5 : 4, ring ? 5.5 : 4);
        } else {
            // Ghost rows take the width and dash that Paint_Line gives their lines, so the swatch
            // looks like the line it names.
            QPen pen(entry.Colour, entry.Dashed ? Compared_Line_Width : 3, Qt::SolidLine, Qt::FlatCap);
            if (entry.Dashed)
                Set_Dash(pen, TDash::Compared);
            painter.setPen(pen);
            painter.drawLine(QPointF(x, row_y + line / 2), QPointF(x + swatch, row_y + line / 2));
        }
        painter.setPen(Ink);
        // The 1 is half of the 2 pixels Legend_Box adds to the font's height, which centres the
        // text in its row.
        painter.drawText(QPointF(x + swatch + gap, row_y + metrics.ascent() + 1), entry.Text);
    }
    painter.restore();
}

void TTrack_Picture::Paint_Scale_Bar(QPainter& painter, QSizeF size) const {
    const double length = Round_Length(120 / view_.Scale()); // within 120 pixels
    // Taken from the rounded length, so that the bar matches its label: at 0.5 pixels a unit 240
    // units would fit, and if they are rounded to 200 the bar is 100 pixels long.
    const double pixels = length * view_.Scale();
    const QPointF left(12, size.height() - 14);
    painter.save();
    painter.setPen(QPen(Ink, 1.5));
    painter.drawLine(left, left + QPointF(pixels, 0));
    painter.drawLine(left + QPointF(0, -4), left + QPointF(0, 4));
    painter.drawLine(left + QPointF(pixels, -4), left + QPointF(pixels, 4));
    QFont font = painter.font();
    font.setPixelSize(11);
    painter.setFont(font);
    painter.drawText(left + QPointF(0, -6), QString::number(length, 'g', 6) + QStringLiteral(" units"));
    painter.restore();
}

} // namespace trailscope
