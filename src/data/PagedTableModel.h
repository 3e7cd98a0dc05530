#pragma once

#include "data/KeysetPages.h"

#include <QAbstractTableModel>
#include <QSet>

// A table model over a list read a page at a time (KeysetPages): the view
// asks for the next page as it scrolls to the end (canFetchMore and
// fetchMore), and only the pages used last are held, so a history of years
// costs the memory of a few pages however far it is scrolled. The subclass
// says what the cells show, how a page is read and what a row's key is.
template <typename Row, typename Key> class PagedTableModel : public QAbstractTableModel
{
public:
    // Pages held at once: a screen shows a fraction of one.
    static constexpr int kHeldPages = 6;

    PagedTableModel(int columns, int pageSize, typename KeysetPages<Row, Key>::KeyOf keyOf, QObject *parent)
        : QAbstractTableModel(parent), m_columns(columns), m_pages(pageSize, kHeldPages, std::move(keyOf))
    {}

    // The row at an index (a default one out of range), its page read again
    // at once when it was dropped.
    Row row(int index) const
    {
        const Row *found = m_pages.at(index);
        return found ? *found : Row();
    }
    // Every row listed, in order, the dropped pages read again one after the
    // other: a copy as long as the list, for short ones.
    QList<Row> allRows() const
    {
        QList<Row> rows;
        rows.reserve(m_pages.size());
        for (qsizetype index = 0; index < m_pages.size(); ++index)
            rows.append(row(int(index)));
        return rows;
    }
    // The rows in memory now.
    qsizetype heldRows() const { return m_pages.heldRows(); }
    // A page read again listed other rows than it did: another station added
    // or removed rows of the range since. A new load shows the list as it is.
    bool changedMeanwhile() const { return m_pages.changedMeanwhile(); }

    int rowCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : int(m_pages.size()); }
    int columnCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : m_columns; }
    bool canFetchMore(const QModelIndex &parent) const override { return !parent.isValid() && !m_pages.atEnd(); }
    void fetchMore(const QModelIndex &parent) override
    {
        if (parent.isValid())
            return;
        const QList<Row> page = m_pages.next();
        if (page.isEmpty())
            return;
        const int first = rowCount();
        beginInsertRows({}, first, first + int(page.size()) - 1);
        m_pages.append(page);
        endInsertRows();
    }

protected:
    // The row a cell shows (null: none). A row of a dropped page is read
    // again once the painting that asked for it is over, and announced
    // then: never a database call, nor its error box, inside a paint.
    const Row *shownRow(int index) const
    {
        const Row *held = m_pages.held(index);
        if (!held && index >= 0 && index < m_pages.size())
            readLater(m_pages.pageOf(index));
        return held;
    }
    // The index of the first held row that passes test, -1 when none does:
    // a row looked for among those around the view.
    template <typename Test> int findHeld(Test test) const { return int(m_pages.find(test)); }

    // Starts over with a loader; before: what else changes with the rows
    // (a count, a sum), inside the same reset.
    void resetRows(typename KeysetPages<Row, Key>::Loader loader, const std::function<void()> &before = {})
    {
        beginResetModel();
        if (before)
            before();
        m_pending.clear();
        m_pages.reset(std::move(loader));
        endResetModel();
    }
    void clearRows(const std::function<void()> &before = {})
    {
        beginResetModel();
        if (before)
            before();
        m_pending.clear();
        m_pages.clear();
        endResetModel();
    }

private:
    void readLater(int page) const
    {
        if (m_pending.contains(page) || m_pages.isHeld(page))
            return;
        m_pending.insert(page);
        auto *self = const_cast<PagedTableModel *>(this);
        QMetaObject::invokeMethod(
            self,
            [self, page, generation = m_pages.generation()] {
                if (generation != self->m_pages.generation())
                    return;
                self->m_pending.remove(page);
                self->m_pages.read(page);
                if (generation != self->m_pages.generation())
                    return;
                const int first = int(self->m_pages.firstOf(page));
                const int last = first + int(self->m_pages.lengthOf(page)) - 1;
                emit self->dataChanged(self->index(first, 0), self->index(last, self->m_columns - 1));
            },
            Qt::QueuedConnection);
    }

    int m_columns;
    mutable KeysetPages<Row, Key> m_pages;
    mutable QSet<int> m_pending; // pages to read again once the paint is over
};
