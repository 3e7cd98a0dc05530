#pragma once

#include <QList>

#include <algorithm>
#include <functional>

// The rows of a long list read a page at a time, each page starting after
// the key of the row before it (a keyset: the loader turns that key into the
// WHERE of its page), so the thousandth page costs what the first one does.
// Only the few pages used last are held: a page far from what is looked at
// is dropped, keeping the key of its last row (a date and an id), and read
// again from the key before it, with the same statement, when one of its
// rows is asked for. A history of years holds a few pages, however far it
// is scrolled.
//
// Every page but the last holds pageSize rows, so a row's page is its index
// divided by pageSize, and the list keeps its length when a page is read
// again. A page read again is checked against what it listed: as many rows,
// and the same last row. When another station added or removed rows of its
// range meanwhile, it shows what is there now from its start, cut to its
// length (rows past what came back are missing: null), and
// changedMeanwhile() says so.
template <typename Row, typename Key> class KeysetPages
{
public:
    // Up to limit rows after the key `after`, or from the start when null.
    using Loader = std::function<QList<Row>(const Key *after, int limit)>;
    using KeyOf = std::function<Key(const Row &)>;

    KeysetPages(int pageSize, int heldPages, KeyOf keyOf)
        : m_pageSize(pageSize), m_heldPages(std::max(heldPages, 2)), m_keyOf(std::move(keyOf))
    {}

    int pageSize() const { return m_pageSize; }
    // The rows listed so far, held or not.
    qsizetype size() const { return m_size; }
    // No page left to read.
    bool atEnd() const { return m_atEnd; }
    // The rows in memory now.
    qsizetype heldRows() const
    {
        qsizetype rows = 0;
        for (const Page &page : m_pages)
            rows += page.rows.size();
        return rows;
    }
    bool changedMeanwhile() const { return m_changed; }
    // Counts the resets and clears: a read asked for before one is void.
    quint64 generation() const { return m_generation; }
    int pageOf(qsizetype index) const { return int(index / m_pageSize); }

    // Starts over with a loader: its first page is held.
    void reset(Loader loader)
    {
        clear();
        m_loader = std::move(loader);
        const QList<Row> first = m_loader(nullptr, m_pageSize);
        m_atEnd = first.size() < m_pageSize;
        append(first);
    }
    // Nothing listed, nothing to read.
    void clear()
    {
        ++m_generation;
        m_loader = {};
        m_pages.clear();
        m_size = 0;
        m_atEnd = true;
        m_changed = false;
    }

    // The row at an index, its page read again when it was dropped; null out
    // of range or missing. Valid until the next call that reads a page.
    const Row *at(qsizetype index)
    {
        if (index < 0 || index >= m_size)
            return nullptr;
        const int page = pageOf(index);
        read(page);
        return held(index);
    }
    // The same without reading: null also where the page is dropped.
    const Row *held(qsizetype index)
    {
        if (index < 0 || index >= m_size)
            return nullptr;
        Page &page = m_pages[pageOf(index)];
        if (!page.isHeld)
            return nullptr;
        page.used = ++m_clock;
        const qsizetype offset = index - qsizetype(pageOf(index)) * m_pageSize;
        return offset < page.rows.size() ? &page.rows.at(offset) : nullptr;
    }
    bool isHeld(int page) const { return page >= 0 && page < m_pages.size() && m_pages.at(page).isHeld; }
    // The first row of a page and its length.
    qsizetype firstOf(int page) const { return qsizetype(page) * m_pageSize; }
    qsizetype lengthOf(int page) const { return m_pages.at(page).length; }

    // Reads a dropped page again and holds it, dropping the one unused
    // longest when too many are held.
    void read(int index)
    {
        if (index < 0 || index >= m_pages.size() || m_pages.at(index).isHeld || !m_loader)
            return;
        const quint64 generation = m_generation;
        QList<Row> rows = m_loader(index == 0 ? nullptr : &m_pages.at(index - 1).last, m_pageSize);
        if (generation != m_generation) // started over while it read (a box's event loop)
            return;
        Page &page = m_pages[index];
        const bool same =
            rows.size() >= page.length && (page.length == 0 || m_keyOf(rows.at(page.length - 1)) == page.last);
        if (!same)
            m_changed = true;
        if (rows.size() > page.length)
            rows.resize(page.length); // new rows after the last page: a new load lists them
        page.rows = std::move(rows);
        page.isHeld = true;
        hold(index);
    }

    // The page after the last row listed, not listed yet: the caller
    // announces it to its views, then appends it.
    QList<Row> next()
    {
        if (m_atEnd || !m_loader || m_pages.isEmpty())
            return {};
        QList<Row> page = m_loader(&m_pages.constLast().last, m_pageSize);
        m_atEnd = page.size() < m_pageSize;
        return page;
    }
    void append(const QList<Row> &rows)
    {
        if (rows.isEmpty())
            return;
        m_pages.append({m_keyOf(rows.constLast()), rows.size(), rows, true, 0});
        m_size += rows.size();
        hold(int(m_pages.size() - 1));
    }

    // The index of the first held row that passes test; -1 when none does.
    template <typename Test> qsizetype find(Test test) const
    {
        for (int p = 0; p < m_pages.size(); ++p) {
            const QList<Row> &rows = m_pages.at(p).rows;
            for (qsizetype i = 0; i < rows.size(); ++i)
                if (test(rows.at(i)))
                    return firstOf(p) + i;
        }
        return -1;
    }

private:
    struct Page
    {
        Key last;         // its last row's: where the next page starts, and how a page read again is checked
        qsizetype length; // the rows it lists
        QList<Row> rows;  // none while dropped
        bool isHeld;
        quint64 used; // when last asked for
    };

    void hold(int index)
    {
        m_pages[index].used = ++m_clock;
        int heldCount = 0;
        for (const Page &page : std::as_const(m_pages))
            heldCount += page.isHeld ? 1 : 0;
        while (heldCount > m_heldPages) {
            int oldest = -1;
            for (int p = 0; p < m_pages.size(); ++p)
                if (p != index && m_pages.at(p).isHeld && (oldest < 0 || m_pages.at(p).used < m_pages.at(oldest).used))
                    oldest = p;
            if (oldest < 0)
                return;
            m_pages[oldest].rows = QList<Row>();
            m_pages[oldest].isHeld = false;
            --heldCount;
        }
    }

    int m_pageSize;
    int m_heldPages;
    KeyOf m_keyOf;
    Loader m_loader;
    QList<Page> m_pages;
    qsizetype m_size = 0;
    bool m_atEnd = true;
    bool m_changed = false;
    quint64 m_clock = 0;
    quint64 m_generation = 0;
};
