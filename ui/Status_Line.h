#pragma once

// A short note of what the last command did, in whatever free space the window has: one line
// with its middle elided, or wrapped at word boundaries or anywhere (paths have no spaces).

#include <QTimer>
#include <QWidget>

namespace trailscope {

class TStatus_Line final : public QWidget {
    Q_OBJECT

  public:
    explicit TStatus_Line(QWidget* parent);
    // Shows the text for shown_ms, or until the next Clear.
    void Show(const QString& text, int shown_ms);
    void Clear();
    void Set_Wrapped(bool wrapped);
    const QString& Text() const { return text_; }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    QString text_;
    QTimer timer_;
    bool wrapped_ = false;
};

} // namespace trailscope
