/*
 * Drives the accounts list: it loads the model for the current filter, follows the selected row
 * into the detail panel and carries out the buttons' actions. Entering, reloading, a filter change
 * and a deletion all end in loadAccounts(), which fills the grid at once, starts the background
 * count and then selects a row. The button handlers take a copy of the selected account and check
 * it again before acting, so they do not rely on which buttons are visible. Showing or reopening
 * an account hands it to the service model and then signals that it is there.
 */
#include "checkout/AccountsSection.h"

#include "checkout/AccountsPage.h"
#include "data/BackgroundRead.h"
#include "data/Database.h"
#include "data/FilterUsers.h"
#include "data/Formats.h"
#include "data/Messages.h"
#include "data/Session.h"
#include "floor/ServiceModel.h"
#include "widgets/DaysUserFilter.h"
#include "widgets/PagedGrid.h"

#include <QItemSelectionModel>
#include <QLabel>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace {

const auto kReopenCaption = u"Reabrir cuenta"_s;
const auto kReopenText =
    u"¿Estás segur@ de reabrir la cuenta?\r\n(Se eliminarán los pagos recibidos y el usuario que cobró)"_s;

} // namespace

AccountsSection::AccountsSection(Database &db, TSession &session, Messages &messages, ServiceModel &service,
                                 std::function<void(qint32)> print, QObject *parent)
    : Section(parent), m_db(db), m_session(session), m_messages(messages), m_service(service),
      m_print(std::move(print)), m_page(new AccountsPage), m_model(new AccountsHistory::Model(db, this)),
      m_counts(new BackgroundRead(db, messages, this))
{
    setObjectName(u"AccountsSection"_s);
    // This comes before the connections because the grid's selection model is replaced with its
    // model; a connection made to the earlier one would miss the row changes.
    m_page->setModel(m_model);
    AccountsPage *p = m_page;
    connect(p->Filter, &DaysUserFilter::changed, this, &AccountsSection::ComponentsAccountsChange);
    connect(p->SgAccounts->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &AccountsSection::SgAccountsSelection);
    connect(p->BtnPrintAccount, &QToolButton::clicked, this, &AccountsSection::BtnPrintAccountClick);
    connect(p->BtnDelAccount, &QToolButton::clicked, this, &AccountsSection::BtnDelAccountClick);
    connect(p->BtnShowAccount, &QToolButton::clicked, this, &AccountsSection::BtnShowAccountClick);
    connect(p->BtnReopenAccount, &QToolButton::clicked, this, &AccountsSection::BtnReopenAccountClick);
}

AccountsSection::~AccountsSection() = default;

QWidget *AccountsSection::page()
{
    return m_page;
}

// Drops the count, the sum and the rows, so that nothing of the old list is shown or kept while
// the section is away.
void AccountsSection::leave()
{
    m_counts->close();
    m_summary.reset();
    m_model->clear();
}

bool AccountsSection::isCounting() const
{
    return m_counts->isRunning();
}

QString AccountsSection::statusText(int panel) const
{
    // Checked first: while a read runs there is no summary yet, and the status must say so instead
    // of staying blank.
    if (isCounting())
        return panel == 2 ? u"Contando…"_s : QString();
    if (!m_summary)
        return {};
    const AccountsHistory::Summary &summary = *m_summary;
    // A count of 1 gives "1 cuenta"; 0 and 2 give "0 cuentas" and "2 cuentas".
    if (panel == 2)
        return Formats::number(summary.count) + u" cuenta"_s + (summary.count == 1 ? u""_s : u"s"_s);
    if (panel == 3)
        return u"Suma: "_s + Formats::currency(summary.sum);
    return {};
}

void AccountsSection::TabAccountsShow()
{
    m_page->Filter->reset(loadFilterUsers(m_db), m_session.isAdmin, m_session.idUser);
    loadAccounts();
}

AccountsHistory::Filter AccountsSection::filter() const
{
    const DaysUserFilter *f = m_page->Filter;
    return {f->first(), f->last(), f->idUser()};
}

void AccountsSection::loadAccounts()
{
    // Remembered by id and taken before the load, which replaces the rows: the same account may
    // come back at another row or not at all.
    const qint32 selected = selectedAccount().id;
    const AccountsHistory::Filter shown = filter();
    m_model->load(shown);
    // The old figures belong to the previous filter and must not stand beside the new list.
    m_summary.reset();
    // The filter is captured by value, so the read keeps the range it was started with, and it
    // queries through the database passed to it, not m_db.
    m_counts->start<AccountsHistory::Summary>(
        u"Cuentas: cuántas y su suma"_s,
        [shown](Database &db, ReadControl &) -> std::optional<AccountsHistory::Summary> {
            const AccountsHistory::Summary summary = AccountsHistory::summarize(db, shown);
            // A failed read yields no summary at all, so that it is not taken for a range with
            // zero accounts; the status then stays empty.
            if (!db.lastSucceeded())
                return std::nullopt;
            return summary;
        },
        [this](std::optional<AccountsHistory::Summary> summary) {
            m_summary = summary;
            emit statusChanged();
        });
    const bool any = m_model->rowCount() > 0;
    m_page->PnBtnsPrintDelAccount->setVisible(any);
    // Only the empty list is settled here; with rows present, SgAccountsSelection() decides on
    // these two buttons by the account selected.
    if (!any) {
        m_page->BtnShowAccount->hide();
        m_page->BtnReopenAccount->hide();
    }
    emit statusChanged();
    const int row = m_model->rowOf(selected);
    // rowOf() knows only the rows held, so an account that is gone or lies in a page not loaded
    // falls back to the first row.
    selectRow(row < 0 ? 0 : row);
}

void AccountsSection::selectRow(int row)
{
    // Row 0 of an empty list fails this check; the call below still runs and hides the detail
    // panel.
    if (row < m_model->rowCount())
        m_page->SgAccounts->setCurrentIndex(m_model->index(row, 0));
    // the selection shows even when the row was current already
    SgAccountsSelection();
}

TAccount AccountsSection::selectedAccount() const
{
    return m_model->account(m_page->selectedRow());
}

void AccountsSection::SgAccountsSelection()
{
    const bool any = m_model->rowCount() > 0;
    m_page->PnItemsAndPays->setVisible(any);
    if (!any)
        return;
    const TAccount account = selectedAccount();
    // Id 0 is the default account, given when no row is current; the panel and buttons then stay
    // as they were.
    if (account.id == 0)
        return;
    m_page->BtnReopenAccount->setVisible(!account.isOpen && m_session.isAdmin);
    m_page->BtnShowAccount->setVisible(account.isOpen);
    m_page->BtnDelAccount->setVisible(
        AccountsHistory::mayDelete(account, m_session.isAdmin, m_session.isCancelAccounts));
    const QList<TAccountItem> items = AccountsHistory::loadItems(m_db, account.id);
    // Payments are queried for a closed account only; an open one gets an empty list, and its
    // payments box is hidden.
    const QList<TPay> pays = account.isOpen ? QList<TPay>() : AccountsHistory::loadPays(m_db, account.id);
    m_page->showAccount(account, items, pays);
}

void AccountsSection::BtnPrintAccountClick()
{
    const TAccount account = selectedAccount();
    // Calling an empty std::function throws, so a section built without a print function ignores
    // the click.
    if (account.id != 0 && m_print)
        m_print(account.id);
}

// Deletes in the order permission, confirmation, reason, deletion; stopping at any of the first
// three leaves the account untouched. The list is read again whatever the outcome.
void AccountsSection::BtnDelAccountClick()
{
    const TAccount account = selectedAccount();
    if (account.id == 0 || !AccountsHistory::mayDelete(account, m_session.isAdmin, m_session.isCancelAccounts))
        return;
    if (!confirmDelete(m_messages, u"cuenta"_s, false))
        return;
    const std::optional<QString> reason = Audit::askReason(m_db, m_messages, u"Eliminar cuenta"_s);
    // Only a missing reason cancels; an empty text would still be a reason.
    if (!reason)
        return;
    const AccountsHistory::Outcome outcome = AccountsHistory::deleteAccount(m_db, account.id, m_session.actor(*reason));
    if (outcome == AccountsHistory::Outcome::Gone)
        m_messages.showWarning(u"Cuentas"_s, AccountsHistory::message(outcome));
    loadAccounts();
}

void AccountsSection::BtnShowAccountClick()
{
    const TAccount account = selectedAccount();
    if (account.id != 0 && account.isOpen)
        showInOrdering(account);
}

void AccountsSection::BtnReopenAccountClick()
{
    const TAccount account = selectedAccount();
    if (account.id == 0 || account.isOpen || !m_session.isAdmin)
        return;
    if (!m_messages.askYesNo(kReopenCaption, kReopenText))
        return;
    const AccountsHistory::Outcome outcome = AccountsHistory::reopenAccount(m_db, account.id, m_session.actor());
    // Done and NotClosed both leave the account open, so both go on to ordering without reloading
    // this list. Gone and TableDeleted reload it, and Failed leaves it as it is.
    switch (outcome) {
    case AccountsHistory::Outcome::Done:
    case AccountsHistory::Outcome::NotClosed: // open already: shown all the same
        if (outcome == AccountsHistory::Outcome::NotClosed)
            m_messages.showWarning(kReopenCaption, AccountsHistory::message(outcome));
        // This copy was read before the reopening and still says closed; that does no harm, as
        // only its id and table are used.
        showInOrdering(account);
        return;
    case AccountsHistory::Outcome::Gone:
    case AccountsHistory::Outcome::TableDeleted:
        m_messages.showWarning(kReopenCaption, AccountsHistory::message(outcome));
        loadAccounts();
        return;
    case AccountsHistory::Outcome::Failed:
        return;
    }
}

void AccountsSection::showInOrdering(const TAccount &account)
{
    m_service.selectTable(account.idTable);
    m_service.setIdAccount(account.id);
    // Emitted last, so that whoever receives it finds both the table and the account already set.
    emit accountShowRequested();
}
