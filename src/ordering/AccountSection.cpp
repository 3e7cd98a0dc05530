/*
 * Joins the account page and the menu to the service model, the dialogs and the database. The
 * selected table, account and item are held by the service model, not here: handlers change the
 * model or the database and then redraw the page from the model. That redraw goes through
 * loadAccountsOfTableSelected when the list of accounts may have changed, and through
 * CbAccountsOfTableChange when only the shown account has. A tapped article passes the quantity
 * field, then its modifiers or the item dialog, and ends in the same redraw.
 */
#include "ordering/AccountSection.h"

#include "data/AccountLock.h"
#include "data/Database.h"
#include "data/Log.h"
#include "data/Messages.h"
#include "data/Session.h"
#include "floor/ServiceModel.h"
#include "floor/TableAccounts.h"
#include "floor/UnInsertUpdateAccount.h"
#include "ordering/AccountItems.h"
#include "ordering/AccountOpenPage.h"
#include "ordering/AccountView.h"
#include "ordering/MenuBrowser.h"
#include "ordering/MenuPanel.h"
#include "ordering/UnInsertUpdateAccountItem.h"
#include "ordering/Modifiers.h"
#include "ordering/UnModifiers.h"
#include "ordering/UnNotes.h"
#include "printing/AccountTicket.h"
#include "requests/SendRequests.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

using namespace Qt::StringLiterals;

// The page is created without a parent, since page() hands it out to be placed elsewhere. The
// printing facility is kept as a pointer, not a reference, so that setPrinting can exchange it
// later.
AccountSection::AccountSection(Database &db, TSession &session, Messages &messages, ServiceModel &service,
                               PrintingFacility &printing, std::function<QImage()> logo, QObject *parent)
    : Section(parent), m_db(db), m_session(session), m_messages(messages), m_service(service), m_printing(&printing),
      m_logo(std::move(logo)), m_page(new AccountOpenPage)
{
    setObjectName(u"AccountSection"_s);
    m_menu = new MenuPanel(m_db, m_page);
    m_page->setMenu(m_menu);

    AccountOpenPage *p = m_page;
    // activated is emitted only when the user picks an entry, so refilling the combo in
    // loadAccountsOfTableSelected does not come back here.
    connect(p->CbAccountsOfTable, &QComboBox::activated, this, &AccountSection::CbAccountsOfTableChange);
    connect(p->BtnAddAccount, &QPushButton::clicked, this, [this] { BtnAddEditAccountClick(EditAction::Add); });
    connect(p->BtnEditAccount, &QPushButton::clicked, this, [this] { BtnAddEditAccountClick(EditAction::Modify); });
    connect(p->BtnDelAccountOpen, &QPushButton::clicked, this, &AccountSection::BtnDelAccountOpenClick);
    connect(p->BtnTableSelected, &QPushButton::clicked, this, &AccountSection::BtnTableSelectedClick);
    connect(p->BtnEditQty, &QPushButton::clicked, this, &AccountSection::BtnEditQtyClick);
    connect(p->BtnDelItem, &QPushButton::clicked, this, &AccountSection::BtnDelItemClick);
    connect(p->BtnNote, &QPushButton::clicked, this, &AccountSection::BtnNoteClick);
    connect(p->BtnRequest, &QPushButton::clicked, this, &AccountSection::BtnRequestClick);
    connect(p->BtnPrintAccountOpen, &QPushButton::clicked, this, &AccountSection::BtnPrintAccountOpenClick);
    connect(m_menu, &MenuPanel::articleClicked, this, &AccountSection::onClickArticle);
    connect(m_menu, &MenuPanel::articleHeld, this, &AccountSection::onHoldArticle);
    // Panels 2 and 3 map to m_menuStatus[0] and [1]; other numbers are ignored, which keeps the
    // index inside the array. statusText uses the same mapping.
    connect(m_menu, &MenuPanel::statusText, this, [this](int panel, const QString &text) {
        if (panel == 2 || panel == 3) {
            m_menuStatus[panel - 2] = text;
            emit statusChanged();
        }
    });
}

AccountSection::~AccountSection() = default;

QWidget *AccountSection::page()
{
    return m_page;
}

void AccountSection::enter()
{
    loadAccountsOfTableSelected();
    if (!m_service.accounts().isEmpty())
        buildMenu();
    emit statusChanged();
}

void AccountSection::leave()
{
    m_service.releaseLists();
}

QString AccountSection::statusText(int panel) const
{
    return panel == 2 || panel == 3 ? m_menuStatus[panel - 2] : QString();
}

QRect AccountSection::bounds() const
{
    return m_page->window()->frameGeometry();
}

// Brings the page in line with the model in steps: without a table it stops after hiding the
// account group, without accounts it stops after the table button and an empty combo, and
// otherwise it goes on to the account and its items.
void AccountSection::loadAccountsOfTableSelected()
{
    const bool hasTable = m_service.loadTable();
    m_page->setTableShown(hasTable);
    if (!hasTable)
        return;
    m_page->showTable(m_service.tableDescription(), m_service.tableIsFree());
    // The entries are added in the order of accounts(), so a combo index is also an index into
    // that list. CbAccountsOfTableChange depends on it.
    m_page->CbAccountsOfTable->clear();
    for (const TAccount &account : m_service.accounts())
        m_page->CbAccountsOfTable->addItem(account.aliasName);
    const bool hasAccounts = !m_service.accounts().isEmpty();
    m_page->setAccountsShown(hasAccounts);
    if (hasAccounts) {
        m_page->CbAccountsOfTable->setCurrentIndex(m_service.accountIndex());
        showAccount();
        showItems();
    }
}

// Runs when the user picks an account, and is also called directly by the handlers below to show
// the current account again after a change.
void AccountSection::CbAccountsOfTableChange()
{
    const int index = m_page->CbAccountsOfTable->currentIndex();
    // An empty combo gives -1, and the upper bound covers a model list that has become shorter
    // than the combo since it was filled.
    if (index < 0 || index >= m_service.accounts().size())
        return;
    m_service.showAccountAt(index);
    showAccount();
    showItems();
}

void AccountSection::showAccount()
{
    m_page->showAccount(m_service.account());
    m_page->showClient(m_service.client());
}

// The buttons are worked out here and not in showAccount because they depend on whether the
// account has items, so a change to the items has to come through here to keep them right.
void AccountSection::showItems()
{
    m_page->showButtons(
        AccountView::visibleButtons(m_session.permissions(), m_service.showButtons(), !m_service.items().isEmpty()));
    m_page->showItems(m_service.items(), m_service.idItem());
}

// The dialog is made on first use and belongs to the window. The QPointer becomes null if the
// window deletes it, and the next call then makes a new one. The other dialogs follow the same
// pattern.
TFrInsertUpdateAccount *AccountSection::accountDialog()
{
    if (!m_accountDialog)
        m_accountDialog = new TFrInsertUpdateAccount(m_db, m_messages, m_page->window());
    return m_accountDialog;
}

TFrInsertUpdateAccountItem *AccountSection::itemDialog()
{
    if (!m_itemDialog)
        m_itemDialog = new TFrInsertUpdateAccountItem(m_db, m_messages, *m_printing, m_page->window());
    // The dialog outlives a call to setPrinting, so it is given the current facility at each use
    // and not only when it is made.
    m_itemDialog->setPrinting(*m_printing);
    return m_itemDialog;
}

TFrModifiers *AccountSection::modifiersDialog()
{
    if (!m_modifiersDialog)
        m_modifiersDialog = new TFrModifiers(m_messages, m_page->window());
    return m_modifiersDialog;
}

TFrNotes *AccountSection::notesDialog()
{
    if (!m_notesDialog)
        m_notesDialog = new TFrNotes(m_db, m_messages, m_page->window());
    return m_notesDialog;
}

void AccountSection::BtnAddEditAccountClick(EditAction action)
{
    const quint16 idTable = m_service.idTable();
    if (idTable == 0)
        return;
    const bool adding = action == EditAction::Add;
    TAccount record =
        adding ? TableAccounts::newAccount(TableAccounts::freeDefaultAlias(m_db, idTable)) : m_service.account();
    if (adding)
        record.service = TableAccounts::defaultService(m_db);
    // The dialog works on the address of the local record, and record.id is read back after it is
    // accepted, so the record has to live until exec returns and its id has been used.
    TFrInsertUpdateAccount *dialog = accountDialog();
    dialog->setAccount(&record, idTable, m_session.idUser, m_page->BtnTableSelected->text(), m_service.tableIsFree());
    if (dialog->exec() != QDialog::Accepted) {
        if (!adding)
            loadAccountsOfTableSelected(); // another station may have closed it meanwhile
        return;
    }
    // The id is set before the reload so that the saved account is the one shown. enter is called
    // rather than just the reload because the first account of a table also needs the menu, which
    // is not built while the table has none.
    m_service.setIdAccount(record.id);
    enter();
}

void AccountSection::BtnDelAccountOpenClick()
{
    if (m_service.idAccount() == 0 || !confirmDelete(m_messages, u"cuenta"_s, false))
        return;
    // A missing reason means the question was cancelled, and nothing is deleted. An empty string
    // would still count as a reason here.
    const std::optional<QString> reason = Audit::askReason(m_db, m_messages, u"Cancelar cuenta"_s);
    if (!reason)
        return;
    TableAccounts::deleteAccount(m_db, m_service.idAccount(), m_session.actor(*reason));
    // 0 stands for no account; the deleted id must not remain the chosen one when the table is
    // read again.
    m_service.setIdAccount(0);
    loadAccountsOfTableSelected();
}

void AccountSection::BtnTableSelectedClick()
{
    if (m_service.accounts().isEmpty()) {
        m_messages.showInfo(u"Cambiar de mesa"_s, u"No se ha seleccionado una cuenta para cambiarla de mesa"_s);
        return;
    }
    // the waiter asked for it: Yes is the default, and the floor then says what to do
    if (!m_messages.askYesNoDefaultYes(u"Cambiar de mesa"_s, u"¿Estás segur@ que deseas cambiar de mesa al cliente?"_s))
        return;
    // The flag is set before the signal, because directly connected slots run inside emit and
    // would otherwise find it still unset. The move itself is not done here.
    m_service.setChangingTable(true);
    emit floorRequested();
}

void AccountSection::buildMenu()
{
    m_menu->setStation(m_session.idPc);
    m_menu->applyViews(MenuBrowser::loadViews(m_db, m_session.idPc));
    m_menu->buildCategories();
}

// Checks the quantity before it opens anything. With "3" typed, an article without modifiers on a
// one-tap station goes straight to tapArticle with quantity 3 and no options; the field is then
// emptied and the new line becomes the selected one.
void AccountSection::onClickArticle(quint16 idArticle)
{
    m_db.log().append(u"onClickArticle(%1)"_s.arg(idArticle));
    const std::optional<Money> qty = AccountItems::tapQuantity(m_page->EdTapQty->text());
    if (!qty) {
        m_messages.showPopup(u"Cantidad no válida."_s, bounds());
        m_page->EdTapQty->selectAll();
        return;
    }
    // an article with choices asks them first, whatever one tap does
    const QList<Modifiers::Group> groups = Modifiers::forArticle(m_db, idArticle);
    QList<qint32> options;
    if (!groups.isEmpty()) {
        // Looked up before the choices are asked, since the article may have become unavailable
        // after the menu was drawn. The item also supplies the name the panel shows.
        const std::optional<TAccountItem> item = MenuBrowser::itemForArticle(m_db, idArticle, m_service.idAccount());
        if (!item) {
            m_messages.showPopup(u"Artículo no disponible."_s, bounds());
            return;
        }
        TFrModifiers *panel = modifiersDialog();
        panel->setArticle(item->article, groups);
        // Cancelling adds nothing and leaves the typed quantity in its field for the next tap.
        if (panel->exec() != QDialog::Accepted)
            return;
        options = panel->chosen();
    } else if (!AccountItems::isOneTap(m_db, m_session.isTouch)) {
        openItemDialog(idArticle, *qty);
        return;
    }
    const auto tapped = AccountItems::tapArticle(m_db, m_service.idAccount(), idArticle, *qty, options);
    // Emptied after a refusal too, so an old quantity does not carry over to the next article.
    m_page->EdTapQty->clear();
    if (const auto *refusal = std::get_if<AccountItems::TapRefusal>(&tapped)) {
        if (!refusal->message.isEmpty())
            m_messages.showPopup(refusal->message, bounds());
        // The chosen account is no longer open, so it is dropped and the table's list is read
        // again. After other refusals the same account is simply redrawn below; one with an empty
        // message shows no popup.
        if (refusal->message == kAccountNotOpen) {
            m_service.setIdAccount(0);
            loadAccountsOfTableSelected();
            return;
        }
    } else {
        m_service.setIdItem(std::get<AccountItems::Tapped>(tapped).idItem);
    }
    CbAccountsOfTableChange(); // the line, and what other stations added meanwhile
}

// Unlike a tap, a quantity that cannot be read does not stop here: it counts as 1 and the dialog
// still opens.
void AccountSection::onHoldArticle(quint16 idArticle)
{
    m_db.log().append(u"onHoldArticle(%1)"_s.arg(idArticle));
    const std::optional<Money> qty = AccountItems::tapQuantity(m_page->EdTapQty->text());
    openItemDialog(idArticle, qty.value_or(Money::fromInt(1)));
}

void AccountSection::openItemDialog(quint16 idArticle, Money qty)
{
    std::optional<TAccountItem> item = MenuBrowser::itemForArticle(m_db, idArticle, m_service.idAccount());
    if (!item) {
        m_messages.showPopup(u"Artículo no disponible."_s, bounds());
        return;
    }
    // Quantity and amount are replaced together or not at all. For 3 at 25.50 the amount becomes
    // 76.50; if multiply gives no result, the item keeps quantity 1 and the price as its amount,
    // so the two still agree.
    if (const std::optional<Money> amount = Money::multiply(qty, item->price)) {
        item->qty = qty; // typed on the pad before the tap
        item->amount = *amount;
    }
    m_page->EdTapQty->clear();
    TFrInsertUpdateAccountItem *dialog = itemDialog();
    dialog->setItem(*item, m_session);
    if (dialog->exec() == QDialog::Accepted)
        m_service.setIdItem(dialog->item().id);
    CbAccountsOfTableChange(); // another station may have changed the account meanwhile
}

void AccountSection::BtnEditQtyClick()
{
    // The grid row is used as an index into items(), so both must have the same order. The check
    // below also catches the -1 of no selection.
    const int index = m_page->selectedItemIndex();
    if (index < 0 || index >= m_service.items().size())
        return;
    TFrInsertUpdateAccountItem *dialog = itemDialog();
    dialog->setItem(m_service.items().at(index), m_session);
    if (dialog->exec() == QDialog::Accepted)
        m_service.setIdItem(dialog->item().id);
    CbAccountsOfTableChange(); // another station may have changed the account meanwhile
}

void AccountSection::BtnDelItemClick()
{
    const int index = m_page->selectedItemIndex();
    if (index < 0 || index >= m_service.items().size())
        return;
    if (!confirmDelete(m_messages, u"artículo de la cuenta"_s, true))
        return;
    // This refers into the model's own list, so it is used up before CbAccountsOfTableChange
    // refreshes that list.
    const TAccountItem &item = m_service.items().at(index);
    // Starts as an empty text, not as no value, so an unsent item passes the check below without a
    // question. Only a cancelled question about a sent item leaves it without a value.
    std::optional<QString> reason = QString();
    if (item.idKitchen != 0 || item.idBar != 0) // sent already: voided, not just taken back
        reason = Audit::askReason(m_db, m_messages, u"Quitar artículo enviado"_s);
    if (!reason)
        return;
    AccountItems::removeItem(m_db, *m_printing, item, m_session.actor(*reason));
    m_service.setIdItem(0);
    CbAccountsOfTableChange();
}

void AccountSection::BtnNoteClick()
{
    const int index = m_page->selectedItemIndex();
    if (index < 0 || index >= m_service.items().size())
        return;
    // Copied, so that the id, article and note stay valid whatever happens to the model's list
    // while the dialog is open.
    const TAccountItem item = m_service.items().at(index);
    m_service.setIdItem(item.id);
    TFrNotes *dialog = notesDialog();
    dialog->setItem(m_service.idAccount(), item.id, item.article, item.note);
    if (dialog->exec() == QDialog::Accepted) {
        // A note changes no amount, so only the items are read again; the header and the totals
        // stay as they are.
        m_service.reloadItems();
        showItems();
    }
}

void AccountSection::BtnRequestClick()
{
    // A false result is reported as already sent, and the page is left alone because no item has
    // changed.
    if (!SendRequests(m_db, *m_printing, m_service.idAccount(), m_session.idUser, m_session.idPc))
        m_messages.showWarning(u"Pedir"_s, u"El pedido ya fue enviado previamente"_s);
    else
        CbAccountsOfTableChange(); // the sent items show their requests
}

void AccountSection::BtnPrintAccountOpenClick()
{
    printAccount(m_service.idAccount());
}

void AccountSection::printAccount(qint32 idAccount)
{
    // Calling an empty std::function would throw, so without a logo source a null image is passed.
    PrintAccount(m_db, *m_printing, idAccount, m_session.idPc, m_logo ? m_logo() : QImage());
}
