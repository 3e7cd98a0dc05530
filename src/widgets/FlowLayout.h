#pragma once

#include <QLayout>
#include <QWidget>

#include <algorithm>

// Children placed left to right, then top to bottom, at their own fixed
// sizes, as high as the width asks for (inside a scroll area). Room may be
// kept after them for children still to come.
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
        QSize size = m_toCome > 0 ? m_toComeSize : QSize();
        for (const QLayoutItem *item : m_items)
            size = size.expandedTo(item->sizeHint());
        return size;
    }

    // Keeps room after the children for count more of that size, placed
    // as they will be once added.
    void setToCome(int count, QSize size)
    {
        m_toCome = count;
        m_toComeSize = size;
        invalidate();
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
        m_toCome = 0;
        invalidate();
    }

private:
    // The height the items, and the room for those to come, take in rect's
    // width; moves the items when asked.
    int place(const QRect &rect, bool move) const
    {
        int x = rect.x();
        int y = rect.y();
        int rowHeight = 0;
        const auto next = [&](QSize size) {
            if (x > rect.x() && x + size.width() > rect.right() + 1) {
                x = rect.x();
                y += rowHeight;
                rowHeight = 0;
            }
            const QPoint at(x, y);
            x += size.width();
            rowHeight = std::max(rowHeight, size.height());
            return at;
        };
        for (QLayoutItem *item : m_items) {
            const QSize size = item->sizeHint();
            const QPoint at = next(size);
            if (move)
                item->setGeometry(QRect(at, size));
        }
        for (int i = 0; i < m_toCome; ++i)
            next(m_toComeSize);
        return y + rowHeight - rect.y();
    }

    QList<QLayoutItem *> m_items;
    int m_toCome = 0;
    QSize m_toComeSize;
};
