/*
 * Holds the selected table, its open accounts and the shown account with its client and items.
 * Loading runs as a chain: loadTable settles which account is shown, reloadAccount reads it and
 * its client, and reloadItems ends with the items. Each stage emits its signal once its own data
 * is in place, so listeners hear of the table, then the account, then the items. An id of 0 means
 * nothing is selected.
 */
#include "floor/ServiceModel.h"

#include "data/Database.h"
#include "data/Log.h"
#include "floor/TableAccounts.h"

using namespace Qt::StringLiterals;

namespace {

const auto kAccountSql =
    u"SELECT a.id, a.id_client, a.service, a.aliasName, a.persons, a.dateOpen, u.userName, a.subtotal, a.discount, "
    u"a.discountAmount, a.total FROM accounts a LEFT JOIN users u ON u.id = a.id_user WHERE a.id = :id"_s;
const auto kClientSql =
    u"SELECT clientName, streetAndNumber, cross1, cross2, suburb, phone FROM clients WHERE id = :id"_s;
// An article "Café" with modifiers "doble" and "frío" reads "Café · doble, frío". Without
// modifiers LIST gives NULL, which makes the joined separator NULL too, and COALESCE turns both
// into an empty text. The last column is 0 for an item with neither a kitchen nor a bar id.
const auto kItemsSql =
    u"SELECT ai.id, ai.qty, ai.id_article, a.description || COALESCE(' · ' || (SELECT CAST(LIST(m.optionName, ', ') "
    u"AS VARCHAR(2000)) FROM account_item_modifiers m WHERE m.id_accountItem = ai.id), ''), ai.price, ai.amount, "
    u"ai.note, ai.isBar, "
    u"COALESCE(ai.id_kitchen, ai.id_bar, 0) FROM account_items ai LEFT JOIN articles a ON a.id = ai.id_article "
    u"WHERE ai.id_account = :id_account ORDER BY ai.id"_s;
const auto kShowButtonsSql =
    u"SELECT FIRST(1) isShowButtonCancelAccount, isShowButtonEditItem, isShowButtonRemoveItem FROM config"_s;

} // namespace

ServiceModel::ServiceModel(Database &db, QObject *parent) : QObject(parent), m_db(db) {}

const QList<SqlStatement> &ServiceModel::statements()
{
    static const QList<SqlStatement> list = {
        {"shown account", kAccountSql},
        {"client of the account", kClientSql},
        {"items of the account", kItemsSql},
        {"buttons shown to everybody", kShowButtonsSql},
    };
    return list;
}

int ServiceModel::accountIndex() const
{
    for (int i = 0; i < m_accounts.size(); ++i)
        if (m_accounts.at(i).id == m_idAccount)
            return i;
    return -1;
}

bool ServiceModel::loadTable()
{
    m_db.log().append(u"loadAccountsOfTableSelected()"_s);
    m_accounts.clear();
    // With no table, or one no longer found below, the selection is reset and tableLoaded is still
    // emitted, so listeners learn that there is nothing to show.
    if (m_idTable == 0) {
        m_idAccount = 0;
        emit tableLoaded();
        return false;
    }
    const std::optional<TableAccounts::TableRow> table = TableAccounts::loadTable(m_db, m_idTable);
    if (!table) {
        m_idTable = 0;
        m_idAccount = 0;
        emit tableLoaded();
        return false;
    }
    m_tableDescription = table->description;
    m_tableIsFree = table->isFree;
    m_accounts = TableAccounts::loadOpenAccounts(m_db, m_idTable);
    if (m_accounts.isEmpty()) {
        m_idAccount = 0;
    } else {
        const int index = accountIndex();
        // The shown account survives a reload while it is still open on this table. With accounts
        // 41 and 57, a selected 57 stays, while a selected 60 gives way to 41.
        m_idAccount = m_accounts.at(index < 0 ? 0 : index).id;
    }
    // Listeners run here with the new list and id, but m_account and m_items still hold what was
    // loaded before.
    emit tableLoaded();
    if (m_idAccount != 0)
        reloadAccount();
    m_db.log().append(u"idAccountOpenSelected: %1"_s.arg(m_idAccount));
    return true;
}

void ServiceModel::showAccountAt(int index)
{
    m_db.log().append(u"CbAccountsOfTableChange()"_s);
    // Accepts 0 to size - 1; an index of -1, as for no choice, leaves the shown account alone.
    if (index < 0 || index >= m_accounts.size())
        return;
    m_idAccount = m_accounts.at(index).id;
    reloadAccount();
}

void ServiceModel::reloadAccount()
{
    // The account goes first because loadClient takes the client's id from it.
    loadAccount();
    loadClient();
    emit accountLoaded();
    reloadItems();
}

void ServiceModel::loadAccount()
{
    m_db.log().append(u"_loadAccountSelected(%1)"_s.arg(m_idAccount));
    const TArrayOfVariant row = m_db.queryRow(kAccountSql, {m_idAccount});
    m_account = row.isEmpty() ? TAccount() : TAccount::fromShownAccountRow(row);
    m_db.log().append(m_account.toStringB());
}

void ServiceModel::loadClient()
{
    const TArrayOfVariant row = m_db.queryRow(kClientSql, {int(m_account.idClient)});
    m_client.clear();
    for (const QVariant &value : row)
        m_client.append(value.toString());
    // The name is also copied into the account's list entry before accountLoaded is emitted. The
    // account may be absent from the list, hence the check; without a client row the name is
    // empty.
    const int index = accountIndex();
    if (index >= 0)
        m_accounts[index].client = m_client.value(0);
}

void ServiceModel::reloadItems()
{
    m_db.log().append(u"_loadItemsOfAccountSelected()"_s);
    m_items.clear();
    const QList<TArrayOfVariant> rows = m_db.queryRows(kItemsSql, {m_idAccount});
    for (const TArrayOfVariant &row : rows) {
        m_items.append(TAccountItem::fromShownAccountRow(row, m_idAccount));
        m_db.log().appendRecord(m_items.last().toString());
    }
    const TArrayOfVariant settings = m_db.queryRow(kShowButtonsSql);
    // Read again with every load of items, so a changed setting shows at the next one. Without a
    // config row all three flags are false.
    m_showButtons = {settings.value(0).toBool(), settings.value(1).toBool(), settings.value(2).toBool()};
    emit itemsLoaded();
}

void ServiceModel::releaseLists()
{
    // The selected ids stay, so a later loadTable can fill the lists again and return to the same
    // account.
    m_accounts.clear();
    m_items.clear();
}

void ServiceModel::clear()
{
    // Emits no signal, so views are not told of the reset from here.
    m_idTable = 0;
    m_idAccount = 0;
    m_idItem = 0;
    m_isChangingTable = false;
    releaseLists();
    m_account = TAccount();
    m_client.clear();
}
