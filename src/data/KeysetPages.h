#pragma once

#include <QList>

#include <functional>

// The rows of a long list read a page at a time, each page starting after
// the last row held (a keyset: the loader turns that row into the WHERE of
// its next page), so the thousandth page costs what the first one does and
// only the pages asked for are held. A table model holds one and asks for
// the next page as its view scrolls to the end.
template <typename Row> class KeysetPages
{
public:
    // Up to limit rows after `after`, or from the start when it is null.
    using Loader = std::function<QList<Row>(const Row *after, int limit)>;

    explicit KeysetPages(int pageSize) : m_pageSize(pageSize) {}

    int pageSize() const { return m_pageSize; }
    const QList<Row> &rows() const { return m_rows; }
    // No page left to read.
    bool atEnd() const { return m_atEnd; }

    // Starts over with a loader: its first page is held.
    void reset(Loader loader)
    {
        m_loader = std::move(loader);
        m_rows = m_loader(nullptr, m_pageSize);
        m_atEnd = m_rows.size() < m_pageSize;
    }
    // Nothing held, nothing to read.
    void clear()
    {
        m_loader = {};
        m_rows.clear();
        m_atEnd = true;
    }

    // The page after the last row held, not held yet: the caller announces
    // it to its views, then appends it.
    QList<Row> next()
    {
        if (m_atEnd || !m_loader || m_rows.isEmpty())
            return {};
        QList<Row> page = m_loader(&m_rows.constLast(), m_pageSize);
        m_atEnd = page.size() < m_pageSize;
        return page;
    }
    void append(const QList<Row> &page) { m_rows.append(page); }

private:
    int m_pageSize;
    Loader m_loader;
    QList<Row> m_rows;
    bool m_atEnd = true;
};
