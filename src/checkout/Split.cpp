#include "checkout/Split.h"

#include "data/AccountLock.h"
#include "data/Database.h"
#include "data/Formats.h"
#include "data/Log.h"
#include "data/Messages.h"
#include "data/RowValues.h"
#include "floor/TableAccounts.h"
#include "ordering/AccountItems.h"

#include <QHash>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace Split {

namespace {

const auto kItemsSql =
    u"SELECT i.id, i.qty, i.id_article, a.description || COALESCE(' · ' || (SELECT CAST(LIST(m.optionName, ', ') "
    u"AS VARCHAR(2000)) FROM account_item_modifiers m WHERE m.id_accountItem = i.id), ''), i.price, i.amount, "
    u"i.note, i.isBar, COALESCE(i.id_kitchen, 0), "
    u"COALESCE(i.id_bar, 0) FROM account_items i LEFT JOIN articles a ON a.id = i.id_article "
    u"WHERE id_account = :id_account ORDER BY i.id"_s;
const auto kAccountSql = u"SELECT id_table, service FROM accounts WHERE id = :id"_s;
const auto kAliasExistsSql = u"SELECT f_isExistsAliasOnTableOpen(:idTable, :aliasName, :idAccount) FROM config"_s;
const auto kInsertAccountSql =
    u"INSERT INTO accounts(id_table, id_client, aliasName, service, persons, discount, id_user) "
    u"VALUES(:id_table, :id_client, :aliasName, :service, :persons, :discount, :id_user) RETURNING id"_s;
// one statement for a row moved whole, reduced, or grown by a merge: the
// database adds both accounts up again when the account or the amount changes
const auto kMoveItemSql =
    u"UPDATE account_items SET id_account = :idAccount, qty = :qty, amount = :amount WHERE id = :id"_s;
const auto kInsertItemSql =
    u"INSERT INTO account_items (id_account, qty, id_article, price, amount, note, isBar, id_kitchen, id_bar, "
    u"modifierKey) VALUES (:idAccount, :qty, :idArticle, :price, :amount, :note, :isBar, :idKitchen, :idBar, "
    u"COALESCE((SELECT modifierKey FROM account_items WHERE id = :idOrigin), '')) RETURNING id"_s;
// a part of a sent item is listed by the request(s) that sent the item
const auto kCopyKitchenLinksSql =
    u"INSERT INTO kitchen_items (id_kitchen, id_accountItem) "
    u"SELECT id_kitchen, CAST(:idItem AS INTEGER) FROM kitchen_items WHERE id_accountItem = :idOrigin"_s;
const auto kCopyBarLinksSql =
    u"INSERT INTO bar_items (id_bar, id_accountItem) "
    u"SELECT id_bar, CAST(:idItem AS INTEGER) FROM bar_items WHERE id_accountItem = :idOrigin"_s;
// an item merged into another row: the row takes over its links to the
// requests it is not listed by yet (a request listing the row twice would
// count its quantity twice); the others stay without the item, keeping what
// they told the kitchen or the bar
const auto kMoveKitchenLinksSql =
    u"UPDATE kitchen_items k SET k.id_accountItem = :idTo WHERE k.id_accountItem = :idFrom AND NOT EXISTS "
    u"(SELECT 1 FROM kitchen_items o WHERE o.id_accountItem = :idTo AND o.id_kitchen = k.id_kitchen)"_s;
const auto kMoveBarLinksSql =
    u"UPDATE bar_items b SET b.id_accountItem = :idTo WHERE b.id_accountItem = :idFrom AND NOT EXISTS "
    u"(SELECT 1 FROM bar_items o WHERE o.id_accountItem = :idTo AND o.id_bar = b.id_bar)"_s;
const auto kDeleteItemSql = u"DELETE FROM account_items WHERE id = :id"_s;

const auto kSplitFailed = u"No se pudo dividir la cuenta; las dos cuentas quedaron como estaban."_s;
const auto kAccountChanged =
    u"La cuenta cambió en otro equipo mientras se dividía: no se guardó nada. Empiece la división de nuevo."_s;

constexpr quint16 kGeneralPublic = 1;

QVariant money(Money value)
{
    return QVariant::fromValue(value);
}

// A request link of 0 is stored as NULL.
QVariant requestOrNull(qint32 id)
{
    return id == 0 ? QVariant() : QVariant(id);
}

Side other(Side side)
{
    return side == Side::Source ? Side::Destination : Side::Source;
}

Money amountOf(const TAccountItem &item)
{
    return item.qty * item.price;
}

// Rows that may become one: what the kitchen, the bar and the ticket would
// tell apart. An unsent quantity merged into a sent row would never reach
// the kitchen, and a sent one in an unsent row would be sent twice.
bool isSameKind(const TAccountItem &a, const TAccountItem &b)
{
    // the description names the modifiers: rows of other choices never merge
    return a.idArticle == b.idArticle && a.price == b.price && a.note == b.note && a.isBar == b.isBar &&
           a.idKitchen == b.idKitchen && a.idBar == b.idBar && a.article == b.article;
}

bool isSameStored(const QList<TAccountItem> &now, const QList<TAccountItem> &before)
{
    return std::equal(now.begin(), now.end(), before.begin(), before.end(),
                      [](const TAccountItem &a, const TAccountItem &b) {
                          return a.id == b.id && a.qty == b.qty && a.amount == b.amount && isSameKind(a, b);
                      });
}

QList<TAccountItem> readItems(Database &db, qint32 idAccount)
{
    QList<TAccountItem> items;
    if (idAccount == 0)
        return items;
    const QList<TArrayOfVariant> rows = db.queryRows(kItemsSql, {idAccount});
    items.reserve(rows.size());
    for (const TArrayOfVariant &row : rows)
        items.append(TAccountItem::fromSplitRow(row, idAccount));
    return items;
}

QList<Line> linesOf(const QList<TAccountItem> &items)
{
    QList<Line> lines;
    lines.reserve(items.size());
    for (const TAccountItem &item : items)
        lines.append({item, item.id, {}});
    return lines;
}

// Writes one row where it ends: a stored item that changed account or
// quantity is updated, a row taken from an item is inserted with that item's
// request links.
bool storeLine(Database &db, const Line &line, qint32 idAccount, const QHash<qint32, TAccountItem> &stored)
{
    const TAccountItem &item = line.item;
    if (item.id != 0) {
        const TAccountItem before = stored.value(item.id);
        if (before.idAccount == idAccount && before.qty == item.qty)
            return true;
        return db.execSQL(kMoveItemSql, {idAccount, money(item.qty), money(item.amount), item.id});
    }
    const QString note = item.note.isNull() ? u""_s : item.note; // empty, never null
    const qint32 id = static_cast<qint32>(RowValues::toInt(db.queryValue(
        kInsertItemSql, {idAccount, money(item.qty), int(item.idArticle), money(item.price), money(item.amount), note,
                         item.isBar, requestOrNull(item.idKitchen), requestOrNull(item.idBar), line.idOrigin})));
    if (!db.lastSucceeded() || id <= 0)
        return false;
    return db.execSQL(kCopyKitchenLinksSql, {id, line.idOrigin}) && db.execSQL(kCopyBarLinksSql, {id, line.idOrigin}) &&
           AccountItems::copyModifiers(db, id, line.idOrigin); // a part of an item has its modifiers too
}

// Deletes the items merged into a row, once their links are the row's.
bool storeMerges(Database &db, const Line &line)
{
    for (const qint32 idMerged : line.merged)
        if (!db.execSQL(kMoveKitchenLinksSql, {line.item.id, idMerged}) ||
            !db.execSQL(kMoveBarLinksSql, {line.item.id, idMerged}) || !db.execSQL(kDeleteItemSql, {idMerged}))
            return false;
    return true;
}

} // namespace

TypedQty readQty(const QString &text, Money available)
{
    const std::optional<Money> qty = Money::parse(text.trimmed());
    if (!qty || *qty <= Money())
        return {std::nullopt, kInvalidQty};
    if (*qty > available)
        return {std::nullopt, kQtyAboveAvailable};
    return {qty, {}};
}

Moves::Moves(qint32 idSource, const QList<TAccountItem> &source, qint32 idDestination,
             const QList<TAccountItem> &destination)
    : m_idSource(idSource), m_idDestination(idDestination), m_storedSource(source), m_storedDestination(destination),
      m_source(linesOf(source)), m_destination(linesOf(destination))
{}

bool Moves::move(Side from, int row, Money qty)
{
    QList<Line> &source = list(from);
    QList<Line> &destination = list(other(from));
    if (row < 0 || row >= source.size() || qty <= Money() || qty > source.at(row).item.qty)
        return false;
    Line &line = source[row];
    const bool whole = qty == line.item.qty;

    Line part = line;
    part.item.idAccount = from == Side::Source ? m_idDestination : m_idSource;
    part.item.qty = qty;
    part.item.amount = amountOf(part.item);
    if (!whole) {
        // a new row taken from the stored item; the line keeps the rest
        part.item.id = 0;
        part.merged.clear();
        line.item.qty -= qty;
        line.item.amount = amountOf(line.item);
    }

    const auto into = std::find_if(destination.begin(), destination.end(),
                                   [&](const Line &l) { return isSameKind(l.item, part.item); });
    if (into == destination.end()) {
        destination.append(part);
    } else {
        into->item.qty += qty;
        into->item.amount = amountOf(into->item);
        if (part.item.id != 0) {
            if (into->item.id == 0) {
                // a row still to insert becomes the stored item that joined it
                into->item.id = part.item.id;
                into->idOrigin = part.item.id;
            } else {
                into->merged.append(part.item.id);
            }
        }
        into->merged.append(part.merged);
    }
    if (whole)
        source.removeAt(row);
    return true;
}

QString Moves::move(Side from, int row, const QString &qtyText)
{
    const QList<Line> &source = lines(from);
    if (row < 0 || row >= source.size())
        return {};
    const TypedQty typed = readQty(qtyText, source.at(row).item.qty);
    if (!typed.qty)
        return typed.message;
    move(from, row, *typed.qty);
    return {};
}

QString countText(const QList<Line> &lines)
{
    return QString::number(lines.size()) + u' ' + Formats::plural(u"producto"_s, lines.size());
}

QString sumText(const QList<Line> &lines)
{
    Money sum;
    for (const Line &line : lines)
        sum += line.item.amount;
    return Formats::currency(sum);
}

QList<TAccountItem> loadItems(Database &db, qint32 idAccount)
{
    QList<TAccountItem> items = readItems(db, idAccount);
    for (const TAccountItem &item : std::as_const(items))
        db.log().appendRecord(item.toString());
    return items;
}

QString newAccountAlias(Database &db, quint16 idTable)
{
    QString alias = TableAccounts::freeDefaultAlias(db, idTable);
    db.log().append(u"aliasName: %1 <------------"_s.arg(alias));
    return alias;
}

QList<TAccountLite> destinations(const QString &newAlias, const QList<TAccount> &accountsOfTable, qint32 idSource)
{
    QList<TAccountLite> list{TAccountLite(0, newAlias)};
    for (const TAccount &account : accountsOfTable)
        if (account.id != idSource)
            list.append(TAccountLite(account.id, account.aliasName));
    return list;
}

Outcome apply(Database &db, const Moves &moves, const QString &aliasName, quint16 idUser)
{
    const qint32 idSource = moves.idSource();
    const qint32 idExisting = moves.idDestination();
    QHash<qint32, TAccountItem> stored;
    for (const Side side : {Side::Source, Side::Destination})
        for (const TAccountItem &item : moves.stored(side))
            stored.insert(item.id, item);

    Outcome outcome;
    const Database::Work work = db.unitOfWork(kSplitFailed, [&] {
        outcome = {};
        QList<qint32> accounts{idSource};
        if (idExisting != 0)
            accounts.append(idExisting);
        std::sort(accounts.begin(), accounts.end()); // one lock order for every station
        for (const qint32 id : std::as_const(accounts)) {
            const std::optional<bool> isOpen = lockAccount(db, id);
            if (!db.lastSucceeded())
                return false;
            if (!isOpen || !*isOpen) {
                outcome.kind = Outcome::Kind::NotOpen;
                return false;
            }
        }
        const TArrayOfVariant source = db.queryRow(kAccountSql, {idSource});
        const auto idTable = static_cast<quint16>(RowValues::toInt(source, 0));
        if (idExisting != 0) {
            const TArrayOfVariant destination = db.queryRow(kAccountSql, {idExisting});
            if (db.lastSucceeded() && RowValues::toInt(destination, 0) != idTable) {
                // moved to another table meanwhile
                outcome.kind = Outcome::Kind::AccountChanged;
                return false;
            }
        }
        if (!isSameStored(readItems(db, idSource), moves.stored(Side::Source)) ||
            !isSameStored(readItems(db, idExisting), moves.stored(Side::Destination))) {
            if (db.lastSucceeded())
                outcome.kind = Outcome::Kind::AccountChanged;
            return false;
        }

        qint32 idDestination = idExisting;
        if (idDestination == 0) {
            if (moves.lines(Side::Destination).isEmpty()) {
                outcome.kind = Outcome::Kind::Applied; // nothing to make an account for
                return true;
            }
            QString alias = aliasName.trimmed();
            if (alias.isEmpty() || RowValues::toBool(db.queryValue(kAliasExistsSql, {int(idTable), alias, 0})))
                alias = TableAccounts::freeDefaultAlias(db, idTable); // taken meanwhile
            idDestination = static_cast<qint32>(RowValues::toInt(
                db.queryValue(kInsertAccountSql, {int(idTable), int(kGeneralPublic), alias,
                                                  RowValues::toText(source, 1), 1, money(Money()), int(idUser)})));
            if (!db.lastSucceeded() || idDestination <= 0)
                return false;
            outcome.created = true;
            outcome.aliasName = alias;
        }

        // every row first: a row taken from an item copies the item's links
        // before a merge elsewhere deletes the item
        for (const Side side : {Side::Source, Side::Destination}) {
            const qint32 idAccount = side == Side::Source ? idSource : idDestination;
            for (const Line &line : moves.lines(side))
                if (!storeLine(db, line, idAccount, stored))
                    return false;
        }
        for (const Side side : {Side::Source, Side::Destination})
            for (const Line &line : moves.lines(side))
                if (!storeMerges(db, line))
                    return false;
        outcome.kind = Outcome::Kind::Applied;
        outcome.idDestination = idDestination;
        return true;
    });
    if (work == Database::Work::Failed) {
        outcome = {};
    } else if (work == Database::Work::RolledBack && outcome.kind == Outcome::Kind::Failed) {
        // an insert that returned no id: nothing of it is kept
        db.messages().showError(kSplitFailed);
    }
    return outcome;
}

QString message(const Outcome &outcome)
{
    switch (outcome.kind) {
    case Outcome::Kind::AccountChanged:
        return kAccountChanged;
    case Outcome::Kind::NotOpen:
        return kAccountNotOpen;
    case Outcome::Kind::Applied:
    case Outcome::Kind::Failed:
        break;
    }
    return {};
}

const QList<SqlStatement> &statements()
{
    static const QList<SqlStatement> list = {
        {"items of an account", kItemsSql},
        {"table and service of an account", kAccountSql},
        {"alias in use", kAliasExistsSql},
        {"new account", kInsertAccountSql},
        {"move or resize an item", kMoveItemSql},
        {"part of an item", kInsertItemSql},
        {"kitchen links of a part", kCopyKitchenLinksSql},
        {"bar links of a part", kCopyBarLinksSql},
        {"kitchen links of a merged item", kMoveKitchenLinksSql},
        {"bar links of a merged item", kMoveBarLinksSql},
        {"merged item", kDeleteItemSql},
    };
    return list;
}

} // namespace Split
