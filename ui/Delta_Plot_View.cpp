#include "Delta_Plot_View.h"

#include "Delta_Drawing.h"
#include "Drawing.h"
#include "Qt_Palette.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QLineF>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <utility>

namespace trailscope {

namespace {

// Room for the delta's ticks on the left, the distance's ticks and label below, a caption above.
constexpr double Left = 58, Right = 14, Top = 22, Bottom = 38;
QPen Dashed(QColor colour, double width, const std::array<double, 2>& dash) {
    QPen pen(colour, width);
    Set_Dash(pen, dash);
    pen.setCapStyle(Qt::FlatCap);
    return pen;
}

// A tick of the delta as the comparison writes it, with a third decimal where the step asks.
QString Delta_Tick_Text(double tick, double step) {
    if (step < 0.01 - 1e-12)
        return QString::asprintf("%+.3f", std::abs(tick) < 5e-7 ? 0.0 : tick);
    return QString::fromStdString(Seconds_Delta_Text(tick));
}

} // namespace

TDelta_Plot_View::TDelta_Plot_View(QWidget* parent) : QWidget(parent) {
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TDelta_Plot_View::Set_Delta(std::shared_ptr<const TTime_Delta> delta,
                                 std::shared_ptr<const TDelta_Curve> curve) {
    delta_ = std::move(delta);
    curve_ = !delta_ ? nullptr
             : curve ? std::move(curve)
                     : std::make_shared<const TDelta_Curve>(Delta_Curve(*delta_));
    plot_to_ = image_to_ = -1;
    cursor_.reset();
    pinned_ = false;
    dragged_from_.reset();
    pressed_at_.reset();
    span_.Set_Length(delta_ ? delta_->Length : 1);
    update();
}

void TDelta_Plot_View::Set_Note(const QString& note) {
    if (note == note_)
        return;
    note_ = note;
    image_to_ = -1;
    update();
}

QString TDelta_Plot_View::Note() const {
    return note_.isEmpty() ? tr("Compare with a second ghost to see the delta") : note_;
}

void TDelta_Plot_View::Set_Range(double from, double to) {
    if (delta_ && span_.Set(from, to))
        update();
}

void TDelta_Plot_View::Fit() {
    if (delta_ && span_.Fit())
        update();
}

void TDelta_Plot_View::Set_Cursor(std::optional<double> distance) {
    if (distance && !std::isfinite(*distance))
        distance.reset();
    if (distance == cursor_)
        return;
    cursor_ = distance;
    update();
}

QRectF TDelta_Plot_View::Plot_Area(QSizeF size) {
    return QRectF(Left, Top, std::max(size.width() - Left - Right, 1.0),
                  std::max(size.height() - Top - Bottom, 1.0));
}

double TDelta_Plot_View::X_Of(QSizeF size, double distance) const {
    const QRectF area = Plot_Area(size);
    return area.left() + span_.Fraction_Of(distance) * area.width();
}

double TDelta_Plot_View::Distance_Of(QSizeF size, double x) const {
    const QRectF area = Plot_Area(size);
    return span_.At_Fraction((x - area.left()) / area.width());
}

double TDelta_Plot_View::Y_Of(QSizeF size, double delta) const {
    const QRectF area = Plot_Area(size);
    const TPlot_Axis& y = Plot(size).Y;
    return area.bottom() - (delta - y.Min) / (y.Max - y.Min) * area.height();
}

const TPlot& TDelta_Plot_View::Plot(QSizeF size) const {
    // A column a pixel: Delta_Plot keeps each column's first, lowest, highest and last points.
    const auto columns = static_cast<std::size_t>(std::max(Plot_Area(size).width(), 1.0));
    if (delta_ && (plot_from_ != span_.From() || plot_to_ != span_.To() || plot_columns_ != columns)) {
        plot_ = Delta_Plot(*delta_, *curve_, span_.From(), span_.To(), columns);
        plot_from_ = span_.From();
        plot_to_ = span_.To();
        plot_columns_ = columns;
    } else if (!delta_) {
        plot_ = {};
    }
    return plot_;
}

void TDelta_Plot_View::Paint(QPainter& painter, QSizeF size) const {
    Paint_Plot(painter, size);
    Paint_Cursor(painter, size);
}

void TDelta_Plot_View::Paint_Plot(QPainter& painter, QSizeF size) const {
    painter.save();
    painter.fillRect(QRectF(QPointF(0, 0), size), Qt_Colour(Paper_Colour));
    const QRectF area = Plot_Area(size);
    const QFontMetricsF metrics(painter.font());
    if (!delta_) {
        painter.setPen(Qt_Colour(Plot_Mark_Colour));
        painter.drawText(QRectF(QPointF(0, 0), size).adjusted(8, 8, -8, -8),
                         Qt::AlignCenter | Qt::TextWordWrap, Note());
        painter.restore();
        return;
    }
    const TPlot& plot = Plot(size);
    const auto x_of = [&](double x) { return X_Of(size, x); };
    const auto y_of = [&](double y) {
        return area.bottom() - (y - plot.Y.Min) / (plot.Y.Max - plot.Y.Min) * area.height();
    };

    painter.setPen(Qt::NoPen);
    for (const TPlot_Band& band : plot.Bands) {
        const double a = x_of(band.From), b = x_of(band.To);
        painter.fillRect(QRectF(a, area.top(), std::max(b - a, 1.0), area.height()),
                         Qt_Colour(Plot_Band_Colour));
    }

    // The delta's grid and ticks; 0 darker.
    const double y_step = plot.Y.Ticks.size() > 1 ? plot.Y.Ticks[1] - plot.Y.Ticks[0] : 1;
    for (const double tick : plot.Y.Ticks) {
        const double y = y_of(tick);
        const bool zero = std::abs(tick) < y_step * 1e-6;
        painter.setPen(QPen(Qt_Colour(zero ? Plot_Zero_Colour : Plot_Grid_Colour), 1));
        painter.drawLine(QPointF(area.left(), y), QPointF(area.right(), y));
        painter.setPen(Qt_Colour(Ink_Colour));
        painter.drawText(QRectF(0, y - metrics.height() / 2, area.left() - 6, metrics.height()),
                         Qt::AlignRight | Qt::AlignVCenter, Delta_Tick_Text(zero ? 0 : tick, y_step));
    }
    // The distance's ticks and label.
    painter.setPen(Qt_Colour(Ink_Colour));
    for (const double tick : plot.X.Ticks) {
        const double x = x_of(tick);
        painter.drawLine(QPointF(x, area.bottom()), QPointF(x, area.bottom() + 4));
        const QString text = QString::number(tick, 'g', 12);
        const double w = metrics.horizontalAdvance(text);
        painter.drawText(
            QPointF(std::clamp(x - w / 2, 0.0, size.width() - w), area.bottom() + 4 + metrics.ascent()),
            text);
    }
    painter.drawText(
        QRectF(area.left(), area.bottom() + 4 + metrics.height(), area.width(), metrics.height()),
        Qt::AlignHCenter | Qt::AlignTop, QString::fromStdString(plot.X.Label));
    painter.drawText(
        QRectF(4, 2, size.width() - 8, Top - 4), Qt::AlignLeft | Qt::AlignVCenter,
        tr("Δ (s): the other's time minus the reference's at each place; above 0 the other is behind"));

    // Sector lines with the headers' split delta, mini-sector ticks along the bottom.
    double label_end = -1e300;
    for (const TPlot_Mark& mark : plot.Marks) {
        const double x = x_of(mark.X);
        if (!mark.Major) {
            painter.setPen(QPen(Qt_Colour(Plot_Mark_Colour), 1));
            painter.drawLine(QPointF(x, area.bottom()), QPointF(x, area.bottom() - 6));
            continue;
        }
        painter.setPen(Dashed(Qt_Colour(Plot_Mark_Colour), 1, Timing_Line_Dash));
        painter.drawLine(QPointF(x, area.top()), QPointF(x, area.bottom()));
        const QString label = QString::fromStdString(mark.Label);
        const double w = metrics.horizontalAdvance(label);
        // A label near the right edge stands left of its line; one that would cover the last is
        // left out, the line says where the sector ends.
        const double left = x + 3 + w > area.right() ? x - 3 - w : x + 3;
        if (left < label_end + 4 || left < area.left())
            continue;
        painter.setPen(Qt_Colour(Ink_Colour));
        painter.drawText(QPointF(left, area.top() + metrics.ascent() + 1), label);
        label_end = left + w;
    }

    painter.setRenderHint(QPainter::Antialiasing);
    painter.setClipRect(area.adjusted(-1, -1, 1, 1));
    for (const TPlot_Run& run : plot.Runs) {
        QPolygonF line;
        line.reserve(static_cast<qsizetype>(run.Points.size()));
        for (const TPlot_Point& p : run.Points)
            line << QPointF(x_of(p.X), y_of(p.Y));
        QPen pen = run.Uncertain ? Dashed(Qt_Colour(Uncertain_Colour), 1.5, Uncertain_Plot_Dash)
                                 : QPen(Qt_Colour(Plot_Curve_Colour), 1.5);
        pen.setJoinStyle(Qt::RoundJoin);
        painter.setPen(pen);
        if (line.size() == 1)
            painter.drawPoint(line.front());
        else
            painter.drawPolyline(line);
    }
    painter.setClipping(false);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(QPen(Qt_Colour(Plot_Frame_Colour), 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(area);
    painter.restore();
}

void TDelta_Plot_View::Paint_Cursor(QPainter& painter, QSizeF size) const {
    if (!delta_ || !cursor_ || *cursor_ < span_.From() || *cursor_ > span_.To())
        return;
    painter.save();
    const QRectF area = Plot_Area(size);
    const double x = X_Of(size, *cursor_);
    const TDelta_Sample at = delta_->At(*cursor_);
    painter.setPen(QPen(Qt_Colour(Cursor_Colour), pinned_ ? 2 : 1));
    painter.drawLine(QPointF(x, area.top()), QPointF(x, area.bottom()));
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt_Colour(Cursor_Colour));
    painter.drawEllipse(QPointF(x, Y_Of(size, at.Delta)), 3.5, 3.5);
    // What the line crosses: the place along the reference and the delta there.
    const QString text = QString::asprintf("%.0f  ", at.Distance) +
                         QString::fromStdString(Seconds_Delta_Text(at.Delta)) +
                         (at.Uncertain ? tr(" s (uncertain)") : tr(" s"));
    const QFontMetricsF metrics(painter.font());
    const QSizeF box(metrics.horizontalAdvance(text) + 8, metrics.height() + 2);
    const double left = x + 6 + box.width() > area.right() ? x - 6 - box.width() : x + 6;
    const QRectF label(QPointF(left, area.bottom() - box.height() - 10), box);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt_Colour(Readout_Fill));
    painter.drawRect(label);
    painter.setPen(Qt_Colour(Cursor_Colour));
    painter.drawText(label, Qt::AlignCenter, text);
    painter.restore();
}

void TDelta_Plot_View::paintEvent(QPaintEvent*) {
    // The plot changes with its range and size only; the cursor is drawn over its image.
    const double ratio = devicePixelRatioF();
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

void TDelta_Plot_View::Changed_By_User() {
    update();
    emit Range_Changed(span_.From(), span_.To());
}

void TDelta_Plot_View::wheelEvent(QWheelEvent* event) {
    if (!delta_ || event->angleDelta().y() == 0)
        return;
    const QRectF area = Plot_Area(size());
    const double held = Distance_Of(size(), std::clamp(event->position().x(), area.left(), area.right()));
    if (span_.Zoom(held, std::pow(Wheel_Factor, event->angleDelta().y() / 120.0)))
        Changed_By_User();
    event->accept();
}

void TDelta_Plot_View::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton)
        dragged_from_ = pressed_at_ = event->position();
}

void TDelta_Plot_View::mouseMoveEvent(QMouseEvent* event) {
    if (dragged_from_ && (event->buttons() & Qt::LeftButton) && delta_) {
        const double shift =
            (event->position().x() - dragged_from_->x()) / Plot_Area(size()).width() * span_.Width();
        dragged_from_ = event->position();
        if (span_.Pan(-shift))
            Changed_By_User();
    }
    if (!pinned_)
        Hover(event->position());
}

void TDelta_Plot_View::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return;
    dragged_from_.reset();
    const std::optional<QPointF> pressed = std::exchange(pressed_at_, std::nullopt);
    // A press that did not drag is a click: it pins the cursor there, or lets a pinned one go.
    if (!pressed || QLineF(*pressed, event->position()).length() >= QApplication::startDragDistance())
        return;
    const bool pin = !pinned_;
    pinned_ = false;
    Hover(event->position());
    pinned_ = pin && cursor_.has_value();
    update();
}

void TDelta_Plot_View::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !delta_)
        return;
    // The double-click's second release clicks again: the pin stays as the first click left it
    // before the double-click.
    pressed_at_ = event->position();
    span_.Fit();
    Changed_By_User();
}

bool TDelta_Plot_View::Own_Key(const QKeyEvent& event) const {
    if (!delta_ || (event.modifiers() & ~(Qt::KeypadModifier | Qt::ShiftModifier)) != Qt::NoModifier)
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

bool TDelta_Plot_View::event(QEvent* event) {
    // The window's shortcuts for the map (F, +, -) are the plot's own keys while it has the focus.
    if (event->type() == QEvent::ShortcutOverride && Own_Key(*static_cast<QKeyEvent*>(event))) {
        event->accept();
        return true;
    }
    return QWidget::event(event);
}

void TDelta_Plot_View::keyPressEvent(QKeyEvent* event) {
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

void TDelta_Plot_View::Step_Cursor(bool ahead) {
    // Without a cursor, the first or last sample in sight.
    const double from = cursor_ ? *cursor_
                        : ahead ? std::nextafter(span_.From(), -HUGE_VAL)
                                : std::nextafter(span_.To(), HUGE_VAL);
    // The samples lie in order of distance; several at one place (a car standing) are one step.
    std::size_t low = 0, high = delta_->Sample_Count();
    while (low < high) {
        const std::size_t middle = low + (high - low) / 2;
        const double at = delta_->Sample(middle).Distance;
        if (ahead ? at <= from : at < from)
            low = middle + 1;
        else
            high = middle;
    }
    if (ahead ? low == delta_->Sample_Count() : low == 0)
        return;
    const double distance = delta_->Sample(ahead ? low : low - 1).Distance;
    pinned_ = true;
    Set_Cursor(distance);
    const double width = span_.Width();
    if ((distance < span_.From() && span_.Set(distance, distance + width)) ||
        (distance > span_.To() && span_.Set(distance - width, distance)))
        Changed_By_User();
    emit Cursor_Moved(distance);
}

void TDelta_Plot_View::Unpin() {
    pinned_ = false;
    Clear_Hover();
    update();
}

void TDelta_Plot_View::leaveEvent(QEvent*) {
    dragged_from_.reset();
    pressed_at_.reset();
    if (!pinned_)
        Clear_Hover();
}

void TDelta_Plot_View::Hover(QPointF at) {
    const QRectF area = Plot_Area(size());
    if (!delta_ || at.x() < area.left() || at.x() > area.right() || at.y() < 0 || at.y() > height()) {
        Clear_Hover();
        return;
    }
    const double distance = std::clamp(Distance_Of(size(), at.x()), span_.From(), span_.To());
    Set_Cursor(distance);
    emit Cursor_Moved(distance);
}

void TDelta_Plot_View::Clear_Hover() {
    if (!cursor_)
        return;
    Set_Cursor(std::nullopt);
    emit Cursor_Left();
}

} // namespace trailscope
