/*
 * Reads the audit trail in pages and turns its entries into table cells. Model hands keyOf and
 * loadPage to its base class: keyOf reduces a row to its time and id, and loadPage returns the
 * rows that follow such a position. This needs no row offset, so a late page does not have to step
 * over the earlier ones. The count and the page query repeat the same range, user and kind
 * conditions, which must stay alike for the total to match the pages. In both, 0 for the user or
 * the kind means no filter.
 */
#include "admin/AuditTrail.h"

#include "data/Audit.h"
#include "data/Database.h"
#include "data/Formats.h"
#include "data/Log.h"
#include "data/RowValues.h"

using namespace Qt::StringLiterals;

namespace AuditTrail {

namespace {

// Has no condition, so every user can be chosen, whether or not the trail holds entries by them.
const auto kUsersSql = u"SELECT id, userName FROM users ORDER BY userName"_s;
// The range is written on dateCreated itself, from the first day's midnight
// to the midnight after the last, so that ix_audit_dateCreated reads just the
// range, in order. "+ 0" keeps the engine off the user's index, which spans
// every year of that user.
const auto kCountSql = u"SELECT COUNT(*) FROM audit_trail a WHERE a.dateCreated >= :since AND a.dateCreated < :until "
                       u"AND (:idUser = 0 OR a.id_user + 0 = :idUser) AND (:kind = 0 OR a.kind = :kind)"_s;
// A page starts where the last one ended (the row at :since with id :afterId
// was its last); its first rows come straight from the index.
const auto kPageSql =
    u"SELECT a.id, a.dateCreated, a.kind, COALESCE(u.userName, ''), COALESCE(s.name, ''), a.id_account, "
    u"COALESCE(t.description, ''), a.aliasName, COALESCE(ar.description, ''), a.qtyBefore, a.qtyAfter, "
    u"a.priceBefore, a.priceAfter, a.amountBefore, a.amountAfter, a.reason "
    u"FROM audit_trail a LEFT JOIN users u ON u.id = a.id_user LEFT JOIN stations s ON s.id = a.id_station "
    u"LEFT JOIN tables t ON t.id = a.id_table LEFT JOIN articles ar ON ar.id = a.id_article "
    u"WHERE a.dateCreated >= :since AND a.dateCreated < :until AND NOT (a.dateCreated = :since AND a.id <= :afterId) "
    u"AND (:idUser = 0 OR a.id_user + 0 = :idUser) AND (:kind = 0 OR a.kind = :kind) "
    u"ORDER BY a.dateCreated, a.id ROWS :limit"_s;

// Keeps a missing value apart from zero, which change relies on to tell "nothing before" from "0
// before".
std::optional<Money> moneyOrNothing(const QVariant &value)
{
    if (value.isNull())
        return std::nullopt;
    return RowValues::toMoney(value);
}

QString optionalText(const std::optional<Money> &value)
{
    return value ? Formats::twoDecimals(*value) : u"null"_s;
}

// Where a page that ends with the row starts the next.
Position keyOf(const Entry &entry)
{
    // These are the two ORDER BY keys of kPageSql. The time alone would not do, because several
    // entries can share it and a page may end in the middle of them.
    return {entry.dateCreated, entry.id};
}

} // namespace

QString Entry::toString() const
{
    // QString::arg reads two-digit markers, so %10 is marker ten and not %1 followed by a zero.
    // The last call fills %6 to %12 with its seven values in order.
    return u"TAuditEntry: {\"id\": %1, \"dateCreated\": \"%2\", \"kind\": %3, \"user\": \"%4\", \"idAccount\": %5, "
           u"\"qty\": \"%6 -> %7\", \"price\": \"%8 -> %9\", \"amount\": \"%10 -> %11\", \"reason\": \"%12\"}"_s.arg(id)
               .arg(Formats::shortDateLongTime(dateCreated))
               .arg(kind)
               .arg(user)
               .arg(idAccount)
               .arg(optionalText(qtyBefore), optionalText(qtyAfter), optionalText(priceBefore),
                    optionalText(priceAfter), optionalText(amountBefore), optionalText(amountAfter), reason);
}

QList<TUser> loadUsers(Database &db)
{
    QList<TUser> users;
    for (const TArrayOfVariant &row : db.queryRows(kUsersSql))
        users.append(TUser::fromLoginRow(row));
    return users;
}

qint64 count(Database &db, const Filter &filter)
{
    // The end is exclusive: a filter from 1 to 3 March runs from midnight on the 1st up to, but
    // not including, midnight on the 4th, so the whole last day counts.
    return RowValues::toInt(db.queryValue(
        kCountSql, {filter.first.startOfDay(), filter.last.addDays(1).startOfDay(), filter.idUser, filter.kind}));
}

QList<Entry> loadPage(Database &db, const Filter &filter, const Position &after, int limit)
{
    const QDateTime first = filter.first.startOfDay();
    // An invalid position asks for the first page and starts at the first day. A position before
    // the range is raised to its start, so it cannot bring in earlier rows.
    const QDateTime since = after.dateCreated.isValid() ? std::max(after.dateCreated, first) : first;
    // The id matters only for rows at exactly the starting time. After a page ending at 10:15 with
    // id 42, the next one takes the rows at 10:15 with ids from 43 and then all later ones. In the
    // other cases 0 excludes nothing, as ids are positive.
    const qint32 afterId = after.dateCreated == since ? after.id : 0;
    // Six values serve the query although :since, :idUser and :kind occur more than once; they
    // stand in the order of each name's first appearance.
    const QList<TArrayOfVariant> rows = db.queryRows(
        kPageSql, {since, filter.last.addDays(1).startOfDay(), afterId, filter.idUser, filter.kind, limit});
    QList<Entry> entries;
    entries.reserve(rows.size());
    for (const TArrayOfVariant &row : rows) {
        Entry entry;
        // The numbers from here on are positions in the select list of kPageSql; inserting a
        // column there shifts all that follow.
        entry.id = qint32(RowValues::toInt(row, 0));
        entry.dateCreated = RowValues::toDateTime(row, 1);
        entry.kind = int(RowValues::toInt(row, 2));
        entry.user = RowValues::toText(row, 3);
        entry.station = RowValues::toText(row, 4);
        entry.idAccount = qint32(RowValues::toInt(row, 5));
        entry.table = RowValues::toText(row, 6);
        entry.aliasName = RowValues::toText(row, 7);
        entry.article = RowValues::toText(row, 8);
        entry.qtyBefore = moneyOrNothing(row.value(9));
        entry.qtyAfter = moneyOrNothing(row.value(10));
        entry.priceBefore = moneyOrNothing(row.value(11));
        entry.priceAfter = moneyOrNothing(row.value(12));
        entry.amountBefore = moneyOrNothing(row.value(13));
        entry.amountAfter = moneyOrNothing(row.value(14));
        entry.reason = RowValues::toText(row, 15);
        entries.append(entry);
    }
    // one line a page: a line a row cost as much as the page's statement
    db.log().append(u"Bitácora: página de %1 filas"_s.arg(entries.size()));
    return entries;
}

// With the texts 2 and 3, a change shows "2 → 3", a value that only existed before shows "2", and
// one that only exists after shows "→ 3". The arrow is what tells the last two apart. Neither
// value gives an empty cell.
QString change(const std::optional<Money> &before, const std::optional<Money> &after, QString (*format)(Money))
{
    if (before && after)
        return format(*before) + u" → "_s + format(*after);
    if (before)
        return format(*before);
    if (after)
        return u"→ "_s + format(*after);
    return {};
}

const QList<SqlStatement> &statements()
{
    static const QList<SqlStatement> list = {
        {"users who may have acted", kUsersSql},
        {"count of the range", kCountSql},
        {"page of the trail", kPageSql},
    };
    return list;
}

// ---------------------------------------------------------------------------

Model::Model(Database &db, QObject *parent) : FilteredTableModel(db, ColumnCount, kPageSize, &keyOf, &loadPage, parent)
{}

QString Model::cellText(const Entry &entry, int column)
{
    // Each column here must agree with its caption in headerData, which is found by number alone.
    switch (column) {
    case Moment:
        return Formats::shortDateLongTime(entry.dateCreated);
    case Kind:
        return Audit::kindName(Audit::Kind(entry.kind));
    case User:
        return entry.user;
    case Station:
        return entry.station;
    case Account:
        return Formats::number(entry.idAccount);
    case Table:
        return entry.table;
    case Alias:
        return entry.aliasName;
    case Article:
        return entry.article;
    case Qty:
        return change(entry.qtyBefore, entry.qtyAfter, &Formats::quantity);
    case Price:
        return change(entry.priceBefore, entry.priceAfter, &Formats::money);
    case Amount:
        return change(entry.amountBefore, entry.amountAfter, &Formats::money);
    case Reason:
        return entry.reason;
    default:
        return {};
    }
}

QVariant Model::data(const QModelIndex &index, int role) const
{
    // An invalid index and a row that shownRow does not have both end as a null pointer, and so as
    // an empty value.
    const Entry *entry = index.isValid() ? shownRow(index.row()) : nullptr;
    if (!entry)
        return {};
    switch (role) {
    case Qt::DisplayRole:
        return cellText(*entry, index.column());
    case Qt::TextAlignmentRole:
        // The combined flags are cast to a plain int, a form the views accept for this role.
        return int((isNumber(index.column()) ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
    default:
        return {};
    }
}

QVariant Model::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Looked up by section number, so the order must be that of the column enumeration. value()
    // gives an empty string for a section beyond the list instead of failing.
    static const QStringList kCaptions = {u"Fecha y hora"_s, u"Tipo"_s,   u"Usuario"_s, u"Equipo"_s,
                                          u"Cuenta"_s,       u"Mesa"_s,   u"Apodo"_s,   u"Artículo"_s,
                                          u"Cantidad"_s,     u"Precio"_s, u"Importe"_s, u"Motivo"_s};
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
        return kCaptions.value(section);
    // Vertical headers and other roles get Qt's default, which numbers the rows from 1.
    return QAbstractTableModel::headerData(section, orientation, role);
}

} // namespace AuditTrail
