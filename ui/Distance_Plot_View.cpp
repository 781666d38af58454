/*
 * Shows a plot along a distance axis and lets the user zoom, pan, point at and pin a place in it;
 * a derived class supplies the painting and the places the arrow keys step to. The range in span_,
 * the cursor and the pin are the state that every handler works on. The plot is painted into an
 * image that is kept until its size or range changes, and the cursor is drawn over it. What the
 * user does is emitted as signals, while the setters change the state silently, which lets
 * Link_Plots join plots both ways without an endless echo.
 */
#include "Distance_Plot_View.h"

#include "Drawing.h"
#include "Qt_Palette.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QLineF>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <utility>

namespace trailscope {

namespace {

// Room for the value's ticks on the left, the distance's ticks and label below, a caption above.
constexpr double Left = 58, Right = 14, Top = 22, Bottom = 38;

} // namespace

TDistance_Plot_View::TDistance_Plot_View(QWidget* parent) : QWidget(parent) {
    // Moves must arrive with no button held, or the cursor would follow the pointer only during a
    // drag.
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    // Qt then skips erasing the background, so each paint has to cover the whole widget; the image
    // does.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

// For new data. The -1 marks the image as outdated, since paintEvent compares image_to_ with the
// range's end. Nothing is emitted, so linked plots keep their own cursor and pin.
void TDistance_Plot_View::Reset(double length) {
    Forget_Plot();
    image_to_ = -1;
    cursor_.reset();
    pinned_ = false;
    dragged_from_.reset();
    pressed_at_.reset();
    span_.Set_Length(length);
    update();
}

// For a change of content at the same range and size, which paintEvent could not notice by itself.
// The range, the cursor and the pin stay.
void TDistance_Plot_View::Redraw() {
    Forget_Plot();
    image_to_ = -1;
    update();
}

// Does not emit Range_Changed: linked plots call this from that very signal.
void TDistance_Plot_View::Set_Range(double from, double to) {
    if (Has_Data() && span_.Set(from, to))
        update();
}

void TDistance_Plot_View::Fit() {
    if (Has_Data() && span_.Fit())
        update();
}

void TDistance_Plot_View::Set_Cursor(std::optional<double> distance) {
    // A NaN would pass both range tests in Paint_Cursor, as every comparison with it is false, and
    // it would never equal the cursor already set.
    if (distance && !std::isfinite(*distance))
        distance.reset();
    if (distance == cursor_)
        return;
    cursor_ = distance;
    update();
}

void TDistance_Plot_View::Set_Pinned(bool pinned) {
    pinned_ = pinned;
    update();
}

void TDistance_Plot_View::Set_Corners(std::vector<TCorner> corners) {
    corners_ = std::move(corners);
    Redraw();
}

// The size less the margins: 700 by 220 gives an area 628 by 160 at (58, 22), its right edge at
// 686 and its bottom at 182. At least one pixel is left each way, so that the divisions by its
// width hold in a tiny widget.
QRectF TDistance_Plot_View::Plot_Area(QSizeF size) {
    return QRectF(Left, Top, std::max(size.width() - Left - Right, 1.0),
                  std::max(size.height() - Top - Bottom, 1.0));
}

double TDistance_Plot_View::X_Of(QSizeF size, double distance) const {
    const QRectF area = Plot_Area(size);
    return area.left() + span_.Fraction_Of(distance) * area.width();
}

// The inverse of X_Of. An x left of the area gives a fraction below 0, so callers with a pointer's
// position clamp it or the result.
double TDistance_Plot_View::Distance_Of(QSizeF size, double x) const {
    const QRectF area = Plot_Area(size);
    return span_.At_Fraction((x - area.left()) / area.width());
}

// Screen y grows downwards, hence the subtraction from the bottom. On an axis from -1 to 3 in an
// area 160 high with its bottom at 182, the value 0 lies a quarter up, at 142. The axis must have
// a Max different from its Min.
double TDistance_Plot_View::Y_In(QSizeF size, const TPlot_Axis& axis, double value) {
    const QRectF area = Plot_Area(size);
    return area.bottom() - (value - axis.Min) / (axis.Max - axis.Min) * area.height();
}

// The same picture as paintEvent makes, but straight onto the painter given and at any size,
// without the image.
void TDistance_Plot_View::Paint(QPainter& painter, QSizeF size) const {
    Paint_Plot(painter, size);
    Paint_Cursor(painter, size);
}

// Paints from back to front: paper, corner bands, the other bands, grid, texts. Derived classes
// draw their curves after it.
void TDistance_Plot_View::Paint_Axes(QPainter& painter, QSizeF size, const TPlot& plot,
                                     const QString& caption,
                                     const std::function<QString(double, double)>& tick_text) const {
    painter.fillRect(QRectF(QPointF(0, 0), size), Qt_Colour(Paper_Colour));
    const QRectF area = Plot_Area(size);
    const QFontMetricsF metrics(painter.font());
    const auto x_of = [&](double x) { return X_Of(size, x); };
    painter.setPen(Qt::NoPen);
    for (const TPlot_Named_Band& band : plot.Named_Bands) {
        // Cut to the area by hand, as no clip is set here, and at least a pixel wide so that a
        // short corner still shows in a long range.
        const double a = std::max(x_of(band.From), area.left()), b = std::min(x_of(band.To), area.right());
        painter.fillRect(QRectF(a, area.top(), std::max(b - a, 1.0), area.height()),
                         Qt_Colour(Corner_Band_Colour));
    }
    for (const TPlot_Band& band : plot.Bands) {
        const double a = x_of(band.From), b = x_of(band.To);
        painter.fillRect(QRectF(a, area.top(), std::max(b - a, 1.0), area.height()),
                         Qt_Colour(Plot_Band_Colour));
    }

    const double y_step = plot.Y.Ticks.size() > 1 ? plot.Y.Ticks[1] - plot.Y.Ticks[0] : 1;
    for (const double tick : plot.Y.Ticks) {
        const double y = Y_In(size, plot.Y, tick);
        // Ticks reached by adding steps can miss zero by a rounding error: with a step of 0.1, a
        // tick of 1e-17 is under 1e-7 and counts as zero. It gets the zero line's colour, and an
        // exact 0 goes to tick_text.
        const bool zero = std::abs(tick) < y_step * 1e-6;
        painter.setPen(QPen(Qt_Colour(zero ? Plot_Zero_Colour : Plot_Grid_Colour), 1));
        painter.drawLine(QPointF(area.left(), y), QPointF(area.right(), y));
        painter.setPen(Qt_Colour(Ink_Colour));
        painter.drawText(QRectF(0, y - metrics.height() / 2, area.left() - 6, metrics.height()),
                         Qt::AlignRight | Qt::AlignVCenter, tick_text(zero ? 0 : tick, y_step));
    }
    painter.setPen(Qt_Colour(Ink_Colour));
    for (const double tick : plot.X.Ticks) {
        const double x = x_of(tick);
        painter.drawLine(QPointF(x, area.bottom()), QPointF(x, area.bottom() + 4));
        // Twelve digits hide rounding residue: 0.30000000000000004 is written as 0.3.
        const QString text = QString::number(tick, 'g', 12);
        const double w = metrics.horizontalAdvance(text);
        painter.drawText(
            QPointF(std::clamp(x - w / 2, 0.0, size.width() - w), area.bottom() + 4 + metrics.ascent()),
            text);
    }
    painter.drawText(
        QRectF(area.left(), area.bottom() + 4 + metrics.height(), area.width(), metrics.height()),
        Qt::AlignHCenter | Qt::AlignTop, QString::fromStdString(plot.X.Label));
    painter.drawText(QRectF(4, 2, size.width() - 8, Top - 4), Qt::AlignLeft | Qt::AlignVCenter, caption);

    // The corners' numbers low in their bands, where the sectors' labels at the top leave room;
    // one that would cover the one before is left out, its band still shows.
    painter.setPen(Qt_Colour(Corner_Text_Colour));
    double label_end = -1e300;
    for (const TPlot_Named_Band& band : plot.Named_Bands) {
        const QString label = QString::fromStdString(band.Label);
        const double w = metrics.horizontalAdvance(label);
        // The middle of the part in sight, so a corner partly scrolled out keeps its number over
        // what is left of it.
        const double middle =
            (std::max(x_of(band.From), area.left()) + std::min(x_of(band.To), area.right())) / 2;
        const double left = std::clamp(middle - w / 2, area.left() + 2, area.right() - w - 2);
        if (left < label_end + 4)
            continue;
        painter.drawText(QPointF(left, area.bottom() - 8 - metrics.descent()), label);
        label_end = left + w;
    }
}

void TDistance_Plot_View::Paint_Label(QPainter& painter, QSizeF size, double x, const QString& text) const {
    const QRectF area = Plot_Area(size);
    const QFontMetricsF metrics(painter.font());
    const QSizeF box(metrics.horizontalAdvance(text) + 8, metrics.height() + 2);
    // Right of the line unless the box would pass the area's edge: with the edge at 686, a box 80
    // wide at x = 610 would reach 696, so it starts at 610 - 6 - 80 = 524 instead.
    const double left = x + 6 + box.width() > area.right() ? x - 6 - box.width() : x + 6;
    const QRectF label(QPointF(left, area.bottom() - box.height() - 10), box);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt_Colour(Readout_Fill));
    painter.drawRect(label);
    painter.setPen(Qt_Colour(Cursor_Colour));
    painter.drawText(label, Qt::AlignCenter, text);
}

// A cursor outside the range is kept but not drawn, and shows again when the range comes back to
// it. The test of Has_Data is what allows Paint_Readout to use its data unchecked.
void TDistance_Plot_View::Paint_Cursor(QPainter& painter, QSizeF size) const {
    if (!Has_Data() || !cursor_ || *cursor_ < span_.From() || *cursor_ > span_.To())
        return;
    painter.save();
    const QRectF area = Plot_Area(size);
    const double x = X_Of(size, *cursor_);
    painter.setPen(QPen(Qt_Colour(Cursor_Colour), pinned_ ? 2 : 1));
    painter.drawLine(QPointF(x, area.top()), QPointF(x, area.bottom()));
    Paint_Readout(painter, size, *cursor_);
    painter.restore();
}

void TDistance_Plot_View::paintEvent(QPaintEvent*) {
    // The plot changes with its range and size only; the cursor is drawn over its image.
    const double ratio = devicePixelRatioF();
    // In device pixels: 700 by 220 at a ratio of 1.5 makes an image of 1050 by 330. With the ratio
    // set on the image, Paint_Plot still works in the widget's own coordinates.
    const QSize pixels = (QSizeF(size()) * ratio).toSize();
    if (image_.size() != pixels || image_from_ != span_.From() || image_to_ != span_.To() ||
        image_.devicePixelRatio() != ratio) {
        image_ = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
        image_.setDevicePixelRatio(ratio);
        QPainter painter(&image_);
        Paint_Plot(painter, size());
        image_from_ = span_.From();
        image_to_ = span_.To();
    }
    QPainter painter(this);
    painter.drawImage(QPointF(0, 0), image_);
    Paint_Cursor(painter, size());
}

// Every change of range by mouse or key ends here, so that Range_Changed tells of the user's
// changes and not of Set_Range or Fit.
void TDistance_Plot_View::Changed_By_User() {
    update();
    emit Range_Changed(span_.From(), span_.To());
}

void TDistance_Plot_View::wheelEvent(QWheelEvent* event) {
    if (!Has_Data() || event->angleDelta().y() == 0)
        return;
    const QRectF area = Plot_Area(size());
    const double held = Distance_Of(size(), std::clamp(event->position().x(), area.left(), area.right()));
    // A notch of a common wheel is 120. The power makes finer steps add up: four of 30 zoom as far
    // as one of 120.
    if (span_.Zoom(held, std::pow(Wheel_Factor, event->angleDelta().y() / 120.0)))
        Changed_By_User();
    event->accept();
}

void TDistance_Plot_View::mousePressEvent(QMouseEvent* event) {
    // The two start equal but part ways: dragged_from_ follows the pointer through a drag,
    // pressed_at_ stays to tell a click from a drag on release.
    if (event->button() == Qt::LeftButton)
        dragged_from_ = pressed_at_ = event->position();
}

void TDistance_Plot_View::mouseMoveEvent(QMouseEvent* event) {
    if (dragged_from_ && (event->buttons() & Qt::LeftButton) && Has_Data()) {
        // Pixels become distance at the present zoom: 157 pixels of 628 in a range 1000 wide are
        // 250. The range moves the other way, so that the plot follows the hand.
        const double shift =
            (event->position().x() - dragged_from_->x()) / Plot_Area(size()).width() * span_.Width();
        // Each move counts from the last one; otherwise the whole way from the press would be
        // added again every time.
        dragged_from_ = event->position();
        if (span_.Pan(-shift))
            Changed_By_User();
    }
    if (!pinned_)
        Hover(event->position());
}

void TDistance_Plot_View::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return;
    dragged_from_.reset();
    const std::optional<QPointF> pressed = std::exchange(pressed_at_, std::nullopt);
    // A press that did not drag is a click: it pins the cursor there, or lets a pinned one go.
    if (!pressed || QLineF(*pressed, event->position()).length() >= QApplication::startDragDistance())
        return;
    // Decided before pinned_ is cleared. Hover then puts the cursor at the click or, outside the
    // area, removes it, and without a cursor there is nothing to pin.
    const bool pin = !pinned_;
    pinned_ = false;
    Hover(event->position());
    Pin(pin && cursor_.has_value());
}

// Emits even when nothing changed, unlike Set_Pinned, which linked plots call and which must stay
// silent.
void TDistance_Plot_View::Pin(bool pinned) {
    pinned_ = pinned;
    update();
    emit Pin_Changed(pinned);
}

void TDistance_Plot_View::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !Has_Data())
        return;
    // The double-click's second release clicks again: the pin stays as the first click left it
    // before the double-click.
    pressed_at_ = event->position();
    span_.Fit();
    Changed_By_User();
}

// Shared by event and keyPressEvent, so that a key taken from the shortcuts is also handled. Shift
// is let through because many keyboards need it for plus, but Shift+F is not the plot's. Escape is
// taken only while there is a pin to release; otherwise it goes on to the parent.
bool TDistance_Plot_View::Own_Key(const QKeyEvent& event) const {
    if (!Has_Data() || (event.modifiers() & ~(Qt::KeypadModifier | Qt::ShiftModifier)) != Qt::NoModifier)
        return false;
    switch (event.key()) {
    case Qt::Key_F:
        return !(event.modifiers() & Qt::ShiftModifier);
    case Qt::Key_Plus:
    case Qt::Key_Equal:
    case Qt::Key_Minus:
    case Qt::Key_Left:
    case Qt::Key_Right:
        return true;
    case Qt::Key_Escape:
        return pinned_;
    default:
        return false;
    }
}

bool TDistance_Plot_View::event(QEvent* event) {
    // The window's shortcuts for the map (F, +, -) are the plot's own keys while it has the focus.
    if (event->type() == QEvent::ShortcutOverride && Own_Key(*static_cast<QKeyEvent*>(event))) {
        event->accept();
        return true;
    }
    return QWidget::event(event);
}

void TDistance_Plot_View::keyPressEvent(QKeyEvent* event) {
    if (!Own_Key(*event)) {
        QWidget::keyPressEvent(event);
        return;
    }
    switch (event->key()) {
    case Qt::Key_F:
        span_.Fit();
        Changed_By_User();
        break;
    case Qt::Key_Plus:
    case Qt::Key_Equal:
    case Qt::Key_Minus: {
        // About the cursor while it is in sight, as the wheel zooms about the pointer.
        const double held = cursor_ && *cursor_ >= span_.From() && *cursor_ <= span_.To()
                                ? *cursor_
                                : (span_.From() + span_.To()) / 2;
        if (span_.Zoom(held, event->key() == Qt::Key_Minus ? 1 / Wheel_Factor : Wheel_Factor))
            Changed_By_User();
        break;
    }
    case Qt::Key_Left:
    case Qt::Key_Right:
        Step_Cursor(event->key() == Qt::Key_Right);
        break;
    case Qt::Key_Escape:
        Unpin();
        break;
    default:
        break;
    }
}

// Moves to the next place the derived class knows, and pins the cursor there so that a stray mouse
// move does not carry it off. The start without a cursor is one double outside the range, because
// Next_Place looks strictly beyond it and would miss a record right on the edge.
void TDistance_Plot_View::Step_Cursor(bool ahead) {
    // Without a cursor, the first or last record in sight.
    const double from = cursor_ ? *cursor_
                        : ahead ? std::nextafter(span_.From(), -HUGE_VAL)
                                : std::nextafter(span_.To(), HUGE_VAL);
    const std::optional<double> distance = Next_Place(from, ahead);
    if (!distance)
        return;
    const bool was_pinned = pinned_;
    pinned_ = true;
    Set_Cursor(*distance);
    const double width = span_.Width();
    // Scrolls just far enough and keeps the width: from 100 to 200, a step to 230 gives 130 to
    // 230, and a step to 90 gives 90 to 190.
    if ((*distance < span_.From() && span_.Set(*distance, *distance + width)) ||
        (*distance > span_.To() && span_.Set(*distance - width, *distance)))
        Changed_By_User();
    emit Cursor_Moved(*distance);
    if (!was_pinned)
        emit Pin_Changed(true);
}

void TDistance_Plot_View::Unpin() {
    Pin(false);
    Clear_Hover();
}

// Forgetting the press means a release that comes later is no click. A pinned cursor stays.
void TDistance_Plot_View::leaveEvent(QEvent*) {
    dragged_from_.reset();
    pressed_at_.reset();
    if (!pinned_)
        Clear_Hover();
}

// Sideways only the area counts, but any height in the widget will do, so pointing at the tick
// texts below works too. The clamp catches rounding at the edges, which could put the cursor just
// outside the range, where it is not drawn.
void TDistance_Plot_View::Hover(QPointF at) {
    const QRectF area = Plot_Area(size());
    if (!Has_Data() || at.x() < area.left() || at.x() > area.right() || at.y() < 0 || at.y() > height()) {
        Clear_Hover();
        return;
    }
    const double distance = std::clamp(Distance_Of(size(), at.x()), span_.From(), span_.To());
    Set_Cursor(distance);
    emit Cursor_Moved(distance);
}

// Cursor_Left goes out only if there was a cursor, not on every move outside the area.
void TDistance_Plot_View::Clear_Hover() {
    if (!cursor_)
        return;
    Set_Cursor(std::nullopt);
    emit Cursor_Left();
}

// Joins each ordered pair, so three plots make six pairs and any of them can lead. The plots must
// share one distance axis, as the values are passed on unchanged. With the receiver as context, Qt
// drops a connection when that plot is destroyed.
void Link_Plots(const std::vector<TDistance_Plot_View*>& plots) {
    for (TDistance_Plot_View* from : plots)
        for (TDistance_Plot_View* to : plots) {
            if (from == to)
                continue;
            QObject::connect(from, &TDistance_Plot_View::Range_Changed, to,
                             [to](double a, double b) { to->Set_Range(a, b); });
            QObject::connect(from, &TDistance_Plot_View::Cursor_Moved, to,
                             [to](double distance) { to->Set_Cursor(distance); });
            QObject::connect(from, &TDistance_Plot_View::Cursor_Left, to,
                             [to] { to->Set_Cursor(std::nullopt); });
            QObject::connect(from, &TDistance_Plot_View::Pin_Changed, to,
                             [to](bool pinned) { to->Set_Pinned(pinned); });
        }
}

// Draws the runs in order, later ones on top, or the first on top when reversed. It leaves
// clipping and antialiasing off and the pen and brush changed, so a caller that needs them back
// must save the painter.
void TDistance_Plot_View::Paint_Runs(QPainter& painter, QSizeF size, const TPlot& plot,
                                     const std::function<QPen(const TPlot_Run&)>& pen_of,
                                     bool reversed) const {
    const QRectF area = Plot_Area(size);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setClipRect(area.adjusted(-1, -1, 1, 1));
    for (std::size_t i = 0; i < plot.Runs.size(); ++i) {
        const TPlot_Run& run = plot.Runs[reversed ? plot.Runs.size() - 1 - i : i];
        // A point within half a pixel of the last one drawn adds nothing to see.
        QPolygonF line;
        line.reserve(static_cast<qsizetype>(run.Points.size()));
        for (std::size_t k = 0; k < run.Points.size(); ++k) {
            const QPointF at(X_Of(size, run.Points[k].X), Y_In(size, plot.Y, run.Points[k].Y));
            // Compared with the last point kept, not the one before: at equal height, x of 10,
            // 10.2, 10.4 and 10.6 keeps 10 and 10.6. The run's last point is kept regardless, so
            // that the curve ends where its data does.
            if (line.isEmpty() || k + 1 == run.Points.size() || std::abs(at.x() - line.back().x()) >= 0.5 ||
                std::abs(at.y() - line.back().y()) >= 0.5)
                line << at;
        }
        QPen pen = pen_of(run);
        pen.setJoinStyle(Qt::RoundJoin);
        painter.setPen(pen);
        // A polyline of one point draws nothing, so a lone sample is drawn as a dot.
        if (line.size() == 1)
            painter.drawPoint(line.front());
        else {
            // Twice, half a pixel apart: a curve about 1.5 px thick in its full colour, at a fifth of
            // the cost of a pen that wide (Curve_Width).
            painter.drawPolyline(line);
            line.translate(0, 0.5);
            painter.drawPolyline(line);
        }
    }
    // The frame comes after the clip is lifted and over the curves, which may reach a pixel past
    // the area.
    painter.setClipping(false);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(QPen(Qt_Colour(Plot_Frame_Colour), 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(area);
}

} // namespace trailscope
