/*
 * Paints a note that clears itself after a time. Show and Clear change text_ and ask for a
 * repaint, and paintEvent draws it on one line or wrapped, as wrapped_ says.
 */
#include "Status_Line.h"

#include <QPainter>
#include <QTextOption>

namespace trailscope {

TStatus_Line::TStatus_Line(QWidget* parent) : QWidget(parent) {
    timer_.setSingleShot(true);
    connect(&timer_, &QTimer::timeout, this, &TStatus_Line::Clear);
    // Clicks pass through to whatever lies beneath the note.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void TStatus_Line::Show(const QString& text, int shown_ms) {
    text_ = text;
    setAccessibleName(text);
    // Starting a running timer begins its time anew, so a second note is not cut short by the
    // first one's end.
    timer_.start(shown_ms);
    update();
}

void TStatus_Line::Clear() {
    timer_.stop();
    if (text_.isEmpty())
        return;
    text_.clear();
    setAccessibleName({});
    update();
}

void TStatus_Line::Set_Wrapped(bool wrapped) {
    wrapped_ = wrapped;
    update();
}

void TStatus_Line::paintEvent(QPaintEvent*) {
    if (text_.isEmpty())
        return;
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::WindowText));
    if (!wrapped_) {
        painter.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter,
                         fontMetrics().elidedText(text_, Qt::ElideMiddle, width()));
        return;
    }
    QTextOption option(Qt::AlignLeft | Qt::AlignTop);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    painter.drawText(QRectF(rect()), text_, option);
}

} // namespace trailscope
