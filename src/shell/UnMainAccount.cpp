// The account section of the main window: the open accounts of the selected
// table, the shown account with its items, and their dialogs.
#include "shell/UnMain.h"

#include "data/Messages.h"
#include "floor/FloorPage.h"
#include "floor/TableAccounts.h"
#include "floor/UnInsertUpdateAccount.h"
#include "ordering/AccountItems.h"
#include "ordering/AccountOpenPage.h"
#include "ordering/AccountView.h"
#include "ordering/MenuBrowser.h"
#include "ordering/MenuPanel.h"
#include "ordering/UnInsertUpdateAccountItem.h"
#include "ordering/UnNotes.h"
#include "printing/AccountTicket.h"
#include "requests/SendRequests.h"
#include "requests/ServerStation.h"

#include <QComboBox>
#include <QPushButton>
#include <QToolButton>

using namespace Qt::StringLiterals;

// Rebuilds the section from idTableSelected: the table, its open accounts, then the shown account
// and its items. idAccountOpenSelected goes in as the account wanted and comes out as the one
// really shown, or 0 when there is none, so callers set it before the call.
void TFrMain::loadAccountsOfTableSelected()
{
    AccountOpenPage *page = TabAccountOpenPage;
    m_log.append(u"loadAccountsOfTableSelected()"_s);
    if (idTableSelected == 0) {
        idAccountOpenSelected = 0;
        page->setTableShown(false);
        return;
    }
    const std::optional<TableAccounts::TableRow> table = TableAccounts::loadTable(*m_db, idTableSelected);
    page->setTableShown(table.has_value());
    // The selected table may no longer have a row. Both ids are cleared, so that later handlers
    // don't go on working with a table that can't be loaded.
    if (!table) {
        idTableSelected = 0;
        idAccountOpenSelected = 0;
        return;
    }
    m_selectedTableIsFree = table->isFree;
    page->showTable(table->description, table->isFree);

    // The combo is filled in the order of this list, so a combo index is also an index into
    // accountsOfTable. CbAccountsOfTableChange and _loadClientOfAccountSelected depend on that
    // match.
    accountsOfTable = TableAccounts::loadOpenAccounts(*m_db, idTableSelected);
    page->CbAccountsOfTable->clear();
    for (const TAccount &account : std::as_const(accountsOfTable))
        page->CbAccountsOfTable->addItem(account.aliasName);
    const bool hasAccounts = !accountsOfTable.isEmpty();
    page->setAccountsShown(hasAccounts);
    if (hasAccounts) {
        // Keeps the wanted account if it is still open, else falls back to the first. With open
        // ids 12, 15 and 19, wanting 15 gives index 1; wanting 14 runs to the end of the list, so
        // index 0 shows account 12.
        const auto shown = std::find_if(accountsOfTable.cbegin(), accountsOfTable.cend(),
                                        [this](const TAccount &a) { return a.id == idAccountOpenSelected; });
        const int index = shown == accountsOfTable.cend() ? 0 : int(shown - accountsOfTable.cbegin());
        idAccountOpenSelected = accountsOfTable.at(index).id;
        // Must come before the loads: _loadClientOfAccountSelected reads the combo's index to know
        // which entry of accountsOfTable receives the client's name.
        page->CbAccountsOfTable->setCurrentIndex(index);
        _loadAccountSelected();
        _loadItemsOfAccountSelected();
    } else {
        idAccountOpenSelected = 0;
    }
    m_log.append(u"idAccountOpenSelected: %1"_s.arg(idAccountOpenSelected));
}

// Reloads the combo's current account and its items without reading the table's list of accounts
// again. The item handlers also call it as their refresh after a change.
void TFrMain::CbAccountsOfTableChange()
{
    m_log.append(u"CbAccountsOfTableChange()"_s);
    const int index = TabAccountOpenPage->CbAccountsOfTable->currentIndex();
    // An empty combo has index -1; the selection and what is shown then stay as they are.
    if (index < 0 || index >= accountsOfTable.size())
        return;
    idAccountOpenSelected = accountsOfTable.at(index).id;
    _loadAccountSelected();
    _loadItemsOfAccountSelected();
}

void TFrMain::_loadAccountSelected()
{
    m_log.append(u"_loadAccountSelected(%1)"_s.arg(idAccountOpenSelected));
    // The LEFT JOIN still returns the account when its user has no row; only userName is then
    // null.
    const TArrayOfVariant row = queryRow(
        u"SELECT a.id, a.id_client, a.service, a.aliasName, a.persons, a.dateOpen, u.userName, a.subtotal, a.discount, "
        u"a.discountAmount, a.total FROM accounts a LEFT JOIN users u ON u.id = a.id_user WHERE a.id = :id"_s,
        {idAccountOpenSelected});
    // When the account is gone a default TAccount replaces the previous one, so the page doesn't
    // keep the old account's data.
    accountSelected = row.isEmpty() ? TAccount() : TAccount::fromShownAccountRow(row);
    m_log.append(accountSelected.toStringB());
    TabAccountOpenPage->showAccount(accountSelected);
    _loadClientOfAccountSelected(accountSelected.idClient);
}

// Shows the client's data and copies the name into the list entry of the shown account. An id
// without a client row leaves columns empty, and value(0) then gives an empty string, which clears
// the name in that entry.
void TFrMain::_loadClientOfAccountSelected(quint16 idClient)
{
    const TArrayOfVariant row = queryRow(
        u"SELECT clientName, streetAndNumber, cross1, cross2, suburb, phone FROM clients WHERE id = :id"_s, {idClient});
    QStringList columns;
    for (const QVariant &value : row)
        columns.append(value.toString());
    const int index = TabAccountOpenPage->CbAccountsOfTable->currentIndex();
    if (index >= 0 && index < accountsOfTable.size())
        accountsOfTable[index].client = columns.value(0);
    TabAccountOpenPage->showClient(columns);
}

// Reads the items again in id order and decides which buttons go with them. It relies on
// idAccountOpenSelected being set already.
void TFrMain::_loadItemsOfAccountSelected()
{
    m_log.append(u"_loadItemsOfAccountSelected()"_s);
    itemsOfAccountSelected.clear();
    // The last column takes the kitchen id if there is one, else the bar id, else 0: a null
    // id_kitchen with id_bar 7 gives 7, and two nulls give 0.
    const QList<TArrayOfVariant> rows = queryRows(
        u"SELECT ai.id, ai.qty, ai.id_article, a.description, ai.price, ai.amount, ai.note, ai.isBar, "
        u"COALESCE(ai.id_kitchen, ai.id_bar, 0) FROM account_items ai LEFT JOIN articles a ON a.id = ai.id_article "
        u"WHERE ai.id_account = :id_account ORDER BY ai.id"_s,
        {idAccountOpenSelected});
    for (const TArrayOfVariant &row : rows) {
        itemsOfAccountSelected.append(TAccountItem::fromShownAccountRow(row, idAccountOpenSelected));
        m_log.append(itemsOfAccountSelected.last().toString());
    }
    const TArrayOfVariant settings = queryRow(
        u"SELECT FIRST(1) isShowButtonCancelAccount, isShowButtonEditItem, isShowButtonRemoveItem FROM config"_s);
    // Without a config row value() returns invalid variants, which toBool() reads as false, so all
    // three settings count as off.
    const ShowButtonSettings show{settings.value(0).toBool(), settings.value(1).toBool(), settings.value(2).toBool()};
    AccountView::Buttons buttons =
        AccountView::visibleButtons(m_session.permissions(), show, !itemsOfAccountSelected.isEmpty());
    // splitting and charging join as they are built
    buttons.divide = buttons.charge = false;
    TabAccountOpenPage->showButtons(buttons);
    TabAccountOpenPage->showItems(itemsOfAccountSelected, idItemOpenSelected);
}

// Tag 3 starts a new account under a free default alias; any other tag edits a copy of
// accountSelected, so cancelling leaves the original untouched.
void TFrMain::BtnAddEditAccountClick(int tag)
{
    if (!m_accountDialog || idTableSelected == 0)
        return;
    TAccount record =
        tag == 3 ? TableAccounts::newAccount(TableAccounts::freeDefaultAlias(*m_db, idTableSelected)) : accountSelected;
    // The dialog gets the address of the local record, which has to live until exec() returns; the
    // id selected below is read back from it.
    m_accountDialog->setAccount(&record, idTableSelected, m_session.idUser,
                                TabAccountOpenPage->BtnTableSelected->text(), m_selectedTableIsFree);
    if (m_accountDialog->exec() != QDialog::Accepted) {
        if (tag != 3)
            loadAccountsOfTableSelected(); // another station may have closed it meanwhile
        return;
    }
    idAccountOpenSelected = record.id;
    BtnMenu->click();
}

void TFrMain::BtnDelAccountOpenClick()
{
    // The id is tested first, so no question is asked when no account is shown.
    if (idAccountOpenSelected == 0 || !confirmDelete(*m_messages, u"cuenta"_s, false))
        return;
    TableAccounts::deleteAccount(*m_db, idAccountOpenSelected);
    // With 0 matching no open account, the reload shows the first one left, or none.
    idAccountOpenSelected = 0;
    loadAccountsOfTableSelected();
}

void TFrMain::BtnTableSelectedClick()
{
    if (accountsOfTable.isEmpty()) {
        showInfo(u"Cambiar de mesa"_s, u"No se ha seleccionado una cuenta para cambiarla de mesa"_s);
        return;
    }
    if (!m_messages->askYesNo(u"Cambiar de mesa"_s, u"¿Estás segur@ que deseas cambiar de mesa al cliente?"_s))
        return;
    // Set before the click because PnTableClick reads it: while it is true, the table chosen next
    // receives the account idAccountOpenSelected instead of starting with no account selected.
    isChangingTable = true;
    BtnTables->click();
}

void TFrMain::buildMenu()
{
    Menu->setStation(m_session.idPc);
    Menu->applyViews(MenuBrowser::loadViews(*m_db, m_session.idPc));
    Menu->buildCategories();
}

void TFrMain::onClickArticle(quint16 idArticle)
{
    m_log.append(u"onClickArticle(%1)"_s.arg(idArticle));
    const std::optional<TAccountItem> item = MenuBrowser::itemForArticle(*m_db, idArticle, idAccountOpenSelected);
    // An empty result means the article can't be ordered, so the user is told before any dialog
    // opens.
    if (!item) {
        showPopup(u"Artículo no disponible."_s, bounds());
        return;
    }
    if (!m_itemDialog)
        return;
    m_itemDialog->setItem(*item, m_session.permissions());
    // The accepted item's id is kept for the reload below, which hands it to showItems.
    if (m_itemDialog->exec() == QDialog::Accepted)
        idItemOpenSelected = m_itemDialog->item().id;
    CbAccountsOfTableChange(); // another station may have changed the account meanwhile
}

void TFrMain::BtnEditQtyClick()
{
    // The page's index is used directly on itemsOfAccountSelected, so both must hold the items in
    // the same order; out of range, as with nothing selected, does nothing.
    const int index = TabAccountOpenPage->selectedItemIndex();
    if (!m_itemDialog || index < 0 || index >= itemsOfAccountSelected.size())
        return;
    m_itemDialog->setItem(itemsOfAccountSelected.at(index), m_session.permissions());
    if (m_itemDialog->exec() == QDialog::Accepted)
        idItemOpenSelected = m_itemDialog->item().id;
    CbAccountsOfTableChange(); // another station may have changed the account meanwhile
}

void TFrMain::BtnDelItemClick()
{
    const int index = TabAccountOpenPage->selectedItemIndex();
    if (index < 0 || index >= itemsOfAccountSelected.size())
        return;
    if (!confirmDelete(*m_messages, u"artículo de la cuenta"_s, true))
        return;
    AccountItems::removeItem(*m_db, itemsOfAccountSelected.at(index));
    // The removed item must not stay selected when the list is shown again.
    idItemOpenSelected = 0;
    CbAccountsOfTableChange();
}

void TFrMain::BtnNoteClick()
{
    const int index = TabAccountOpenPage->selectedItemIndex();
    if (!m_notesDialog || index < 0 || index >= itemsOfAccountSelected.size())
        return;
    // A reference into the list, not a copy: _loadItemsOfAccountSelected clears that list, so item
    // can't be used after the reload.
    const TAccountItem &item = itemsOfAccountSelected.at(index);
    idItemOpenSelected = item.id;
    m_notesDialog->setItem(idAccountOpenSelected, item.id, item.article, item.note);
    if (m_notesDialog->exec() == QDialog::Accepted)
        _loadItemsOfAccountSelected();
}

void TFrMain::BtnRequestClick()
{
    // False means that nothing was sent, so only the warning is shown and no reload is needed.
    if (!SendRequests(*m_db, *m_printing, idAccountOpenSelected, m_session.idUser, m_session.idPc))
        m_messages->showWarning(u"Pedir"_s, u"El pedido ya fue enviado previamente"_s);
    else
        CbAccountsOfTableChange(); // the sent items show their requests
}

void TFrMain::BtnPrintAccountOpenClick()
{
    PrintAccount(*m_db, *m_printing, idAccountOpenSelected, m_session.idPc, m_logo);
}

void TFrMain::EventsMainEventAlert()
{
    // Without a server station object the alert is ignored.
    if (m_serverStation)
        m_serverStation->printOrders();
}
