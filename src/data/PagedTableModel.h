#pragma once

#include "data/KeysetPages.h"

#include <QAbstractTableModel>

// A table model over a list read a page at a time (KeysetPages): the view
// asks for the next page as it scrolls to the end (canFetchMore and
// fetchMore), so a history of years costs what the rows seen cost. The
// subclass says what the cells show and how a page is read.
template <typename Row> class PagedTableModel : public QAbstractTableModel
{
public:
    PagedTableModel(int columns, int pageSize, QObject *parent)
        : QAbstractTableModel(parent), m_columns(columns), m_pages(pageSize)
    {}

    const QList<Row> &rows() const { return m_pages.rows(); }
    // The row at an index (a default one out of range).
    Row row(int index) const { return m_pages.rows().value(index); }

    int rowCount(const QModelIndex &parent = {}) const override
    {
        return parent.isValid() ? 0 : int(m_pages.rows().size());
    }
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
    // Starts over with a loader; before: what else changes with the rows
    // (a count, a sum), inside the same reset.
    void resetRows(typename KeysetPages<Row>::Loader loader, const std::function<void()> &before = {})
    {
        beginResetModel();
        if (before)
            before();
        m_pages.reset(std::move(loader));
        endResetModel();
    }
    void clearRows(const std::function<void()> &before = {})
    {
        beginResetModel();
        if (before)
            before();
        m_pages.clear();
        endResetModel();
    }

private:
    int m_columns;
    KeysetPages<Row> m_pages;
};
