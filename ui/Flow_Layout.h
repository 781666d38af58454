#pragma once

// Controls in a row that goes on in the next row where the window is too narrow for them, so
// that none is cut at any width: a row's height follows from its width.

#include <QLayout>

#include <vector>

namespace trailscope {

class TFlow_Layout final : public QLayout {
  public:
    explicit TFlow_Layout(QWidget* parent = nullptr, int spacing = 6);
    ~TFlow_Layout() override;

    // A gap of width pixels before the next item, as QBoxLayout::addSpacing.
    void Add_Spacing(int width);

    void addItem(QLayoutItem* item) override;
    int count() const override;
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;
    Qt::Orientations expandingDirections() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;
    QSize minimumSize() const override;
    QSize sizeHint() const override;
    void setGeometry(const QRect& rect) override;

  private:
    // Places the items in rows within rect (when place) and returns the height they take.
    int Lay_Out(const QRect& rect, bool place) const;

    std::vector<QLayoutItem*> items_;
    int spacing_;
    // The width last laid out in, which invalidating forgets, and the rows' height there.
    int width_ = 0, height_ = 0;
};

} // namespace trailscope
