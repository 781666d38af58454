#include "Flow_Layout.h"

#include <QSpacerItem>
#include <QWidget>

#include <algorithm>

namespace trailscope {

TFlow_Layout::TFlow_Layout(QWidget* parent, int spacing) : QLayout(parent), spacing_(spacing) {
    setContentsMargins(0, 0, 0, 0);
}

TFlow_Layout::~TFlow_Layout() {
    for (QLayoutItem* item : items_)
        delete item;
}

void TFlow_Layout::Add_Spacing(int width) {
    addItem(new QSpacerItem(width, 0, QSizePolicy::Fixed, QSizePolicy::Minimum));
}

void TFlow_Layout::addItem(QLayoutItem* item) {
    items_.push_back(item);
}

int TFlow_Layout::count() const {
    return static_cast<int>(items_.size());
}

QLayoutItem* TFlow_Layout::itemAt(int index) const {
    return index >= 0 && index < count() ? items_[static_cast<std::size_t>(index)] : nullptr;
}

QLayoutItem* TFlow_Layout::takeAt(int index) {
    if (index < 0 || index >= count())
        return nullptr;
    QLayoutItem* item = items_[static_cast<std::size_t>(index)];
    items_.erase(items_.begin() + index);
    return item;
}

Qt::Orientations TFlow_Layout::expandingDirections() const {
    return {};
}

bool TFlow_Layout::hasHeightForWidth() const {
    return true;
}

int TFlow_Layout::heightForWidth(int width) const {
    return Lay_Out(QRect(0, 0, width, 0), false);
}

// As narrow as its widest item: every other width is a matter of rows.
QSize TFlow_Layout::minimumSize() const {
    QSize size;
    for (const QLayoutItem* item : items_)
        size = size.expandedTo(item->minimumSize());
    const QMargins margins = contentsMargins();
    size += QSize(margins.left() + margins.right(), margins.top() + margins.bottom());
    // As tall as its rows at the width it has: what holds it must not squeeze them.
    if (width_ > 0)
        size.setHeight(std::max(size.height(), heightForWidth(width_)));
    return size;
}

// All in one row.
QSize TFlow_Layout::sizeHint() const {
    int width = 0, height = 0;
    for (QLayoutItem* item : items_) {
        if (item->isEmpty() && !item->spacerItem())
            continue;
        width += (width > 0 ? spacing_ : 0) + item->sizeHint().width();
        height = std::max(height, item->sizeHint().height());
    }
    const QMargins margins = contentsMargins();
    return {width + margins.left() + margins.right(), height + margins.top() + margins.bottom()};
}

void TFlow_Layout::setGeometry(const QRect& rect) {
    QLayout::setGeometry(rect);
    width_ = rect.width();
    const int height = Lay_Out(rect, true);
    // More or fewer rows than before: whatever holds the layout asks its least size again, a
    // splitter included, which knows nothing of heights that follow from widths.
    if (height != height_) {
        height_ = height;
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (QWidget* holder = parentWidget()) {
                    holder->layout()->invalidate();
                    holder->updateGeometry();
                }
            },
            Qt::QueuedConnection);
    }
}

int TFlow_Layout::Lay_Out(const QRect& rect, bool place) const {
    const QRect area = rect.marginsRemoved(contentsMargins());
    // A row at a time: its items, then their heights, so that each is centred in its row.
    int top = area.top(), row_height = 0;
    std::vector<std::pair<QLayoutItem*, int>> row; // item and its left
    const auto finish_row = [&] {
        if (place)
            for (const auto& [item, left] : row) {
                const QSize size = item->sizeHint();
                item->setGeometry(QRect(QPoint(left, top + (row_height - size.height()) / 2), size));
            }
        top += row_height + spacing_;
        row.clear();
        row_height = 0;
    };
    int x = area.left();
    for (QLayoutItem* item : items_) {
        // A spacer counts as empty, a hidden widget is.
        if (item->isEmpty() && !item->spacerItem())
            continue;
        const QSize size = item->sizeHint();
        // A gap never begins a row.
        const bool gap = item->spacerItem() != nullptr;
        if (!row.empty() && x + size.width() > area.right() + 1) {
            finish_row();
            x = area.left();
            if (gap)
                continue;
        }
        if (row.empty() && gap)
            continue;
        row.emplace_back(item, x);
        row_height = std::max(row_height, size.height());
        x += size.width() + spacing_;
    }
    if (!row.empty())
        finish_row();
    const QMargins margins = contentsMargins();
    return std::max(0, top - spacing_ - area.top()) + margins.top() + margins.bottom();
}

} // namespace trailscope
