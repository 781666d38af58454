#include "Track_View.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include <cmath>

namespace trailscope {

TTrack_View::TTrack_View(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("Track_View"));
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    setMinimumSize(200, 200);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TTrack_View::Fit() {
    fitted_ = true;
    Picture.Fit(size());
    update();
}

void TTrack_View::Fit_Box(const TBox& box) {
    fitted_ = false;
    Picture.Fit_Box(size(), box);
    update();
}

void TTrack_View::paintEvent(QPaintEvent*) {
    const double ratio = devicePixelRatioF();
    const QSize pixels = (QSizeF(size()) * ratio).toSize();
    const TTrack_Picture::TBase_Key key = Picture.Base_Key(size());
    if (base_key_ != key || base_.size() != pixels || base_.devicePixelRatio() != ratio) {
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
    if (fitted_)
        Picture.Fit(size());
}

void TTrack_View::wheelEvent(QWheelEvent* event) {
    const double notches = event->angleDelta().y() / 120.0;
    if (notches == 0)
        return;
    fitted_ = false;
    Picture.Zoom(size(), event->position(), std::pow(Wheel_Factor, notches));
    update();
    event->accept();
}

void TTrack_View::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton)
        dragged_from_ = event->position();
}

void TTrack_View::mouseMoveEvent(QMouseEvent* event) {
    if (dragged_from_ && (event->buttons() & Qt::LeftButton)) {
        fitted_ = false;
        Picture.Pan(event->position() - *dragged_from_);
        dragged_from_ = event->position();
        update();
        return;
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
    if (event->key() == Qt::Key_F && event->modifiers() == Qt::NoModifier)
        Fit();
    else
        QWidget::keyPressEvent(event);
}

void TTrack_View::leaveEvent(QEvent* event) {
    QWidget::leaveEvent(event);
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
    Picture.Hovered = found;
    update();
    emit Hover_Changed();
}

} // namespace trailscope
