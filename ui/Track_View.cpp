/*
 * Shows Picture in a widget and turns mouse, wheel and keys into changes of its view. Handlers
 * change Picture first and then ask for a repaint, where paintEvent reuses a stored image of the
 * base and draws the marks over it afresh. fitted_ tells whether the view is still the fitted one:
 * moving or zooming clears it, so a resize refits only an untouched view. pointer_ keeps the last
 * mouse position, since a fit, step or zoom can bring another point under a mouse that stands
 * still.
 */
#include "Track_View.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include <cmath>
#include <map>

namespace trailscope {

TTrack_View::TTrack_View(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("Track_View"));
    // Without tracking, Qt reports moves only while a button is held, and hovering would find
    // nothing.
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    setMinimumSize(200, 200);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TTrack_View::Fit() {
    fitted_ = true;
    Picture.Fit(size());
    update();
    Follow_Pointer();
}

void TTrack_View::Follow_Pointer() {
    if (pointer_)
        Hover(*pointer_);
}

void TTrack_View::Fit_Box(const TBox& box) {
    fitted_ = false;
    Picture.Fit_Box(size(), box);
    update();
    Follow_Pointer();
}

void TTrack_View::Step(TView_Step step) {
    fitted_ = false;
    Picture.Step(size(), step);
    update();
    Follow_Pointer();
}

void TTrack_View::Centre_On(double x, double y) {
    const QPointF middle(width() / 2.0, height() / 2.0);
    const QPointF offset = middle - Picture.To_Screen(size(), x, y);
    // Less than a tenth of a pixel would redraw the whole line for nothing.
    if (std::abs(offset.x()) < 0.1 && std::abs(offset.y()) < 0.1)
        return;
    fitted_ = false;
    Picture.Pan(offset);
    update();
}

void TTrack_View::paintEvent(QPaintEvent*) {
    const double ratio = devicePixelRatioF();
    const QSize pixels = (QSizeF(size()) * ratio).toSize();
    const TTrack_Picture::TBase_Key key = Picture.Base_Key(size());
    if (base_key_ != key || base_.size() != pixels || base_.devicePixelRatio() != ratio) {
        // A new QImage starts with undefined pixels, so Paint_Base has to cover the whole of it. A
        // 400 by 300 widget at ratio 1.5 gets 600 by 450 pixels.
        base_ = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
        base_.setDevicePixelRatio(ratio);
        QPainter painter(&base_);
        Picture.Paint_Base(painter, size());
        base_key_ = key;
    }
    QPainter painter(this);
    painter.drawImage(QPointF(0, 0), base_);
    Picture.Paint_Marks(painter, size());
}

void TTrack_View::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (fitted_) {
        Picture.Fit(size());
        Follow_Pointer();
    }
}

void TTrack_View::wheelEvent(QWheelEvent* event) {
    // A usual wheel notch reports 120; finer devices send parts of it, and 60 zooms by the square
    // root of Wheel_Factor.
    const double notches = event->angleDelta().y() / 120.0;
    if (notches == 0)
        return;
    fitted_ = false;
    pointer_ = event->position();
    Picture.Zoom(size(), event->position(), std::pow(Wheel_Factor, notches));
    update();
    Follow_Pointer();
    event->accept();
}

void TTrack_View::mousePressEvent(QMouseEvent* event) {
    pointer_ = event->position();
    if (event->button() == Qt::LeftButton)
        dragged_from_ = event->position();
}

void TTrack_View::mouseMoveEvent(QMouseEvent* event) {
    pointer_ = event->position();
    if (dragged_from_ && (event->buttons() & Qt::LeftButton)) {
        fitted_ = false;
        Picture.Pan(event->position() - *dragged_from_);
        // The start moves along, as each pan covers only the way since the last event: 10 and then
        // 15 pixels from the press pan by 10 and 5.
        dragged_from_ = event->position();
        update();
    }
    Hover(event->position());
}

void TTrack_View::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton)
        dragged_from_.reset();
}

void TTrack_View::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton)
        Fit();
}

void TTrack_View::keyPressEvent(QKeyEvent* event) {
    static const std::map<int, TView_Step> steps = {
        {Qt::Key_Left, TView_Step::Left},     {Qt::Key_Right, TView_Step::Right},
        {Qt::Key_Up, TView_Step::Up},         {Qt::Key_Down, TView_Step::Down},
        {Qt::Key_Plus, TView_Step::Zoom_In},  {Qt::Key_Equal, TView_Step::Zoom_In},
        {Qt::Key_Minus, TView_Step::Zoom_Out}};
    const auto step = steps.find(event->key());
    // Shift is let through because many keyboards need it for plus, and the keypad flag for the
    // keypad's own keys.
    const bool plain = (event->modifiers() & ~(Qt::KeypadModifier | Qt::ShiftModifier)) == Qt::NoModifier;
    if (event->key() == Qt::Key_F && event->modifiers() == Qt::NoModifier) {
        Fit();
    } else if (step != steps.end() && plain) {
        Step(step->second);
    } else {
        QWidget::keyPressEvent(event);
    }
}

void TTrack_View::leaveEvent(QEvent* event) {
    QWidget::leaveEvent(event);
    pointer_.reset();
    if (Picture.Hovered) {
        Picture.Hovered.reset();
        update();
        emit Hover_Changed();
    }
}

void TTrack_View::Hover(QPointF at) {
    const std::optional<std::size_t> found = Picture.Point_At(size(), at, Hover_Pixels);
    if (found == Picture.Hovered)
        return;
    // Set before the signal, so that whoever receives it reads the new point.
    Picture.Hovered = found;
    update();
    emit Hover_Changed();
}

} // namespace trailscope
