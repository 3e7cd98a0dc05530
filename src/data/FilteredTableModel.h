#pragma once

#include "data/PagedTableModel.h"

#include <QList>

class Database;

// A paged table model over what a filter selects: it keeps the filter shown
// and starts over on its first page at each load. The subclass says what the
// cells show; loadPage reads a page of the filter after a key.
template <typename Row, typename Key, typename Filter> class FilteredTableModel : public PagedTableModel<Row, Key>
{
public:
    using LoadPage = QList<Row> (*)(Database &db, const Filter &filter, const Key &after, int limit);

    FilteredTableModel(Database &db, int columns, int pageSize, typename KeysetPages<Row, Key>::KeyOf keyOf,
                       LoadPage loadPage, QObject *parent)
        : PagedTableModel<Row, Key>(columns, pageSize, std::move(keyOf), parent), m_db(db), m_loadPage(loadPage)
    {}

    // Reads the first page of a filter.
    void load(const Filter &filter)
    {
        this->resetRows([this, filter](const Key *after,
                                       int limit) { return m_loadPage(m_db, filter, after ? *after : Key{}, limit); },
                        [&] { m_filter = filter; });
    }
    // No rows (the view was closed).
    void clear() { this->clearRows(); }
    const Filter &filter() const { return m_filter; }

private:
    Database &m_db;
    LoadPage m_loadPage;
    Filter m_filter;
};
