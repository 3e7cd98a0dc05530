#pragma once

#include <QLayout>
#include <QWidget>

#include <algorithm>

// Children placed left to right, then top to bottom, at their own fixed
// sizes, as high as the width asks for (inside a scroll area).
class FlowLayout final : public QLayout
{
public:
    explicit FlowLayout(QWidget *parent) : QLayout(parent)
    {
        setContentsMargins(0, 0, 0, 0);
        setSpacing(0);
    }
    ~FlowLayout() override { qDeleteAll(m_items); }
    Q_DISABLE_COPY_MOVE(FlowLayout)

    void addItem(QLayoutItem *item) override { m_items.append(item); }
    int count() const override { return int(m_items.size()); }
    QLayoutItem *itemAt(int index) const override { return m_items.value(index); }
    QLayoutItem *takeAt(int index) override
    {
        return index >= 0 && index < m_items.size() ? m_items.takeAt(index) : nullptr;
    }
    Qt::Orientations expandingDirections() const override { return {}; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return place(QRect(0, 0, width, 0), false); }
    QSize sizeHint() const override { return minimumSize(); }
    QSize minimumSize() const override
    {
        QSize size;
        for (const QLayoutItem *item : m_items)
            size = size.expandedTo(item->sizeHint());
        return size;
    }
    void setGeometry(const QRect &rect) override
    {
        QLayout::setGeometry(rect);
        place(rect, true);
    }

    // Removes and frees every child control at once.
    void clear()
    {
        QList<QWidget *> widgets;
        widgets.reserve(m_items.size());
        for (QLayoutItem *item : std::as_const(m_items)) {
            if (item->widget())
                widgets.append(item->widget());
            delete item;
        }
        m_items.clear();
        qDeleteAll(widgets);
        invalidate();
    }

private:
    // The height the items take in rect's width; moves them when asked.
    int place(const QRect &rect, bool move) const
    {
        int x = rect.x();
        int y = rect.y();
        int rowHeight = 0;
        for (QLayoutItem *item : m_items) {
            const QSize size = item->sizeHint();
            if (x > rect.x() && x + size.width() > rect.right() + 1) {
                x = rect.x();
                y += rowHeight;
                rowHeight = 0;
            }
            if (move)
                item->setGeometry(QRect(QPoint(x, y), size));
            x += size.width();
            rowHeight = std::max(rowHeight, size.height());
        }
        return y + rowHeight - rect.y();
    }

    QList<QLayoutItem *> m_items;
};
