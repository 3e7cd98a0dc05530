/*
 * Serves a logged-in waiter the floor, the open accounts of a table, the opening of a new account
 * and the contents of an existing one. Calls on a table or an account go through workableTable,
 * which loads the floor anew and applies the opening rule again, so nothing rests on what an
 * earlier call allowed. An account is answered in two steps: loadAccount checks it and fills the
 * shared m_model, then accountReply turns that model into JSON. Both helpers hand back a ready
 * refusal when they fail, and loadAccount returns nothing when it succeeds.
 */
#include "phones/PhoneFloor.h"

#include "data/AccountLock.h"
#include "data/Audit.h"
#include "data/Database.h"
#include "data/Permissions.h"
#include "data/RowValues.h"
#include "data/Session.h"
#include "floor/FloorPlan.h"
#include "floor/ServiceModel.h"
#include "floor/TableAccounts.h"
#include "ordering/AccountItems.h"

#include <QJsonArray>
#include <QRegularExpression>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

using Reply = PhoneApi::Reply;

// isOpen is read along with the table so that a closed account can be told apart from a missing
// one.
const auto kAccountTableSql = u"SELECT id_table, isOpen FROM accounts WHERE id = :id"_s;

// As accounts.aliasName holds it.
constexpr qsizetype kLongestAlias = 32;

// One text for a missing table and for one the waiter may not take, so the answer does not tell
// which it was. The account's text below works the same way.
const auto kNoTable = u"Esa mesa no existe o no puedes atenderla."_s;
const auto kNoAccount = u"Esa cuenta no existe o no puedes atenderla."_s;

} // namespace

PhoneFloor::PhoneFloor(Database &db) : m_db(db), m_model(std::make_unique<ServiceModel>(db)) {}

// Defined here because the header only declares ServiceModel, and unique_ptr needs the complete
// type to delete it.
PhoneFloor::~PhoneFloor() = default;

std::optional<Reply> PhoneFloor::route(const PhoneApi::Request &request, const TSession &session)
{
    static const QRegularExpression tablePath(u"^/api/tables/(\\d{1,5})/accounts$"_s);
    // Nine digits reach 999999999 at most, which fits in a qint32, so toInt below cannot overflow.
    static const QRegularExpression accountPath(u"^/api/accounts/(\\d{1,9})$"_s);
    const QByteArray &method = request.method;

    if (request.path == u"/api/floor" && method == "GET")
        return floor(session);
    if (const QRegularExpressionMatch m = tablePath.match(request.path); m.hasMatch()) {
        const uint id = m.captured(1).toUInt();
        // Five digits can exceed a quint16, and the cast would then wrap to another table: 65537
        // would become 1.
        if (id == 0 || id > 0xFFFF)
            return PhoneJson::refusal(404, kNoTable);
        if (method == "GET")
            return tableAccounts(session, quint16(id));
        if (method == "POST")
            return PhoneJson::withObject(request.body,
                                         [&](const QJsonObject &o) { return openAccount(session, quint16(id), o); });
        return std::nullopt;
    }
    if (const QRegularExpressionMatch m = accountPath.match(request.path); m.hasMatch() && method == "GET") {
        // The reply is built from m_model, so the account has to be loaded first.
        if (std::optional<Reply> refused = loadAccount(session, m.captured(1).toInt()))
            return *refused;
        return accountReply(session);
    }
    return std::nullopt;
}

Reply PhoneFloor::floor(const TSession &session)
{
    const FloorPlan::Floor plan = FloorPlan::load(m_db);
    if (!m_db.lastSucceeded())
        return PhoneJson::databaseFailed();
    // Read once for the whole floor instead of once for each table.
    const int option = TableAccounts::openingOption(m_db);
    QJsonArray tables;
    for (const TTable &table : plan.tables) {
        tables.append(QJsonObject{
            {u"id"_s, int(table.id)},
            {u"description"_s, table.description},
            {u"isFree"_s, table.isFree},
            {u"mayTake"_s, TableAccounts::mayTakeTable(m_db, session, table, option)},
            {u"assignedUser"_s, table.userAsigned},
        });
    }
    // Checked again after the loop because mayTakeTable is given the database too.
    if (!m_db.lastSucceeded())
        return PhoneJson::databaseFailed();
    return {200, QJsonObject{{u"user"_s, session.userName}, {u"tables"_s, tables}}};
}

// When it returns nothing, *refused holds the reply to send, so callers may dereference it without
// a check; on success *refused is left as it was.
std::optional<TTable> PhoneFloor::workableTable(const TSession &session, quint16 idTable, std::optional<Reply> *refused)
{
    const FloorPlan::Floor plan = FloorPlan::load(m_db);
    if (!m_db.lastSucceeded()) {
        *refused = PhoneJson::databaseFailed();
        return std::nullopt;
    }
    const auto table =
        std::find_if(plan.tables.cbegin(), plan.tables.cend(), [idTable](const TTable &t) { return t.id == idTable; });
    // the opening rule as the floor applies it when a table is touched
    if (table == plan.tables.cend() ||
        !TableAccounts::mayTakeTable(m_db, session, *table, TableAccounts::openingOption(m_db))) {
        *refused = PhoneJson::refusal(404, kNoTable);
        return std::nullopt;
    }
    // Returned as a copy, since the plan that holds the table ends with this call.
    return *table;
}

// Each call replaces what m_model held, so whoever reads model() or calls accountReply has to load
// the account first and must not count on one loaded for an earlier request.
std::optional<Reply> PhoneFloor::loadAccount(const TSession &session, qint32 idAccount)
{
    const TArrayOfVariant row = m_db.queryRow(kAccountTableSql, {idAccount});
    if (!m_db.lastSucceeded())
        return PhoneJson::databaseFailed();
    if (row.isEmpty())
        return PhoneJson::refusal(404, kNoAccount);
    const qint64 idTable = RowValues::toInt(row, 0);
    std::optional<Reply> refused;
    // The range is checked before the cast to quint16. The table's refusal is replaced by the
    // account's text, because the waiter asked for an account.
    if (idTable <= 0 || idTable > 0xFFFF || !workableTable(session, quint16(idTable), &refused))
        return PhoneJson::refusal(404, kNoAccount);
    // Comes after the table check, so a waiter who may not take the table gets the 404 and does
    // not learn that the account is closed.
    if (!RowValues::toBool(row, 1))
        return PhoneJson::refusal(409, kAccountNotOpen);
    // The table and the account are chosen before loadTable reads them. Comparing the id
    // afterwards makes sure the model still stands on the account asked for and not on another
    // one.
    m_model->selectTable(quint16(idTable));
    m_model->setIdAccount(idAccount);
    if (!m_model->loadTable() || m_model->idAccount() != idAccount)
        return PhoneJson::refusal(409, kAccountNotOpen); // charged or cancelled between the two reads
    return std::nullopt;
}

Reply PhoneFloor::tableAccounts(const TSession &session, quint16 idTable)
{
    std::optional<Reply> refused;
    const std::optional<TTable> table = workableTable(session, idTable, &refused);
    if (!table)
        return *refused;
    const QList<TAccount> accounts = TableAccounts::loadOpenAccounts(m_db, idTable);
    const QString alias = TableAccounts::freeDefaultAlias(m_db, idTable);
    // One check after both reads, before anything from them goes into the reply.
    if (!m_db.lastSucceeded())
        return PhoneJson::databaseFailed();
    QJsonArray list;
    for (const TAccount &account : accounts)
        list.append(QJsonObject{{u"id"_s, int(account.id)}, {u"alias"_s, account.aliasName}});
    return {200,
            QJsonObject{{u"table"_s, QJsonObject{{u"id"_s, int(table->id)}, {u"description"_s, table->description}}},
                        {u"accounts"_s, list},
                        {u"defaultAlias"_s, alias}}};
}

Reply PhoneFloor::openAccount(const TSession &session, quint16 idTable, const QJsonObject &body)
{
    const std::optional<QString> alias = PhoneJson::text(body, u"alias"_s);
    // The length is judged without the outer spaces, so 32 characters with a space at either end
    // still pass.
    if (!alias || !PhoneJson::isStorableText(alias->trimmed(), kLongestAlias))
        return PhoneJson::badField(u"alias"_s);
    // Kept as text because saveForm takes the number of persons as the form's field holds it.
    const std::optional<QString> persons = PhoneJson::numberText(body, u"persons"_s);
    if (!persons)
        return PhoneJson::badField(u"persons"_s);
    std::optional<Reply> refused;
    // Checked again here, since the phone may have listed this table when the waiter could still
    // take it.
    if (!workableTable(session, idTable, &refused))
        return *refused;
    TAccount account = TableAccounts::newAccount(alias->trimmed());
    account.service = TableAccounts::defaultService(m_db);
    // the account dialog's "Aceptar", with the discount and service a new account starts with
    const std::optional<TableAccounts::FormError> error =
        TableAccounts::saveForm(m_db, account, idTable, session.idUser, *alias, *persons, u"0"_s, account.service);
    // What saveForm refuses reaches the phone with its own message.
    if (error)
        return PhoneJson::coreRefusal(error->message);
    return {201, QJsonObject{{u"id"_s, int(account.id)}, {u"alias"_s, account.aliasName}}};
}

// Needs a loadAccount that succeeded just before; it does not check that m_model holds an account.
Reply PhoneFloor::accountReply(const TSession &session)
{
    const TAccount &account = m_model->account();
    const Permissions permissions = session.permissions();
    const bool hasItems = !m_model->items().isEmpty();
    QJsonArray items;
    // Quantities and amounts go out as text already formatted here. An item counts as sent once it
    // has a kitchen or a bar id: idKitchen 0 and idBar 7 give true, both 0 give false.
    for (const TAccountItem &item : m_model->items()) {
        items.append(QJsonObject{
            {u"id"_s, int(item.id)},
            {u"article"_s, item.article},
            {u"qty"_s, AccountItems::editText(item.qty)},
            {u"price"_s, PhoneJson::money(item.price)},
            {u"amount"_s, PhoneJson::money(item.amount)},
            {u"note"_s, item.note},
            {u"sent"_s, item.idKitchen != 0 || item.idBar != 0},
        });
    }
    // The reasons are read only when one has to be asked for; otherwise the phone gets an empty
    // list, not a missing field.
    const bool askReason = Audit::isAskReason(m_db);
    const QStringList reasons = askReason ? Audit::reasons(m_db) : QStringList();
    // The discount shown is worked out from the subtotal and the total, so these three figures
    // come from the same loaded account.
    return {200, QJsonObject{
                     {u"id"_s, int(account.id)},
                     {u"alias"_s, account.aliasName},
                     {u"table"_s,
                      QJsonObject{{u"id"_s, int(m_model->idTable())}, {u"description"_s, m_model->tableDescription()}}},
                     {u"persons"_s, int(account.persons)},
                     {u"subtotal"_s, PhoneJson::money(account.subtotal)},
                     {u"discount"_s, PhoneJson::money(shownDiscount(account.subtotal, account.total))},
                     {u"total"_s, PhoneJson::money(account.total)},
                     {u"items"_s, items},
                     // what the waiter may do, as the account's buttons show it on a station
                     {u"may"_s,
                      QJsonObject{
                          {u"changePrice"_s, Access::editItemPrice(permissions)},
                          {u"reduce"_s, Access::lowerItemQuantity(permissions)},
                          {u"remove"_s, Access::removeItemButton(permissions, m_model->showButtons(), hasItems)},
                      }},
                     {u"reasons"_s, QJsonArray::fromStringList(reasons)},
                 }};
}

// A statement added to this file has to be entered in this list by hand.
const QList<SqlStatement> &PhoneFloor::statements()
{
    static const QList<SqlStatement> list = {
        {"an account's table", kAccountTableSql},
    };
    return list;
}
