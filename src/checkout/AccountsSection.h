#pragma once

#include "checkout/AccountsHistory.h"
#include "widgets/Section.h"

#include <functional>
#include <optional>

class AccountsPage;
class BackgroundRead;
class Database;
class Messages;
class ServiceModel;
struct TSession;

// "Cuentas": the accounts opened in a range of days, by user for an
// administrator (a waiter sees those he opened or charged), with the
// selected one's items, totals and payments; printing, deleting, showing an
// open account for more orders and reopening a charged one. The list's first
// page shows at once; its count and sum are read in the background
// ("Contando…" meanwhile), again for each filter, and no longer once the
// section is left.
class AccountsSection final : public Section
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AccountsSection)

public:
    // print: prints the account ticket of an account id.
    AccountsSection(Database &db, TSession &session, Messages &messages, ServiceModel &service,
                    std::function<void(qint32)> print, QObject *parent = nullptr);
    ~AccountsSection() override;

    QWidget *page() override;
    AccountsPage *accountsPage() const { return m_page; }
    AccountsHistory::Model *model() const { return m_model; }

    // Today for both days, the user filter as the user may have it, then the list.
    void enter() override { TabAccountsShow(); }
    // Its button again: the list again, with the same filters.
    void reload() override { loadAccounts(); }
    void leave() override;
    // "N cuenta(s)" and "Suma: $S" of the whole list; "Contando…" while
    // they are read.
    bool hasStatus() const override { return true; }
    QString statusText(int panel) const override;
    // The count and sum of the list; nothing while they are read or when
    // the read failed.
    const std::optional<AccountsHistory::Summary> &summary() const { return m_summary; }
    bool isCounting() const;

    void TabAccountsShow();
    void ComponentsAccountsChange() { loadAccounts(); }
    void loadAccounts();
    void SgAccountsSelection();
    void BtnPrintAccountClick();
    void BtnDelAccountClick();
    void BtnShowAccountClick();
    void BtnReopenAccountClick();

    // The account of the selected row (a default one when none).
    TAccount selectedAccount() const;

signals:
    // The service model holds an account to show in "Cuenta y menú".
    void accountShowRequested();

private:
    AccountsHistory::Filter filter() const;
    void selectRow(int row);
    void showInOrdering(const TAccount &account);

    Database &m_db;
    TSession &m_session;
    Messages &m_messages;
    ServiceModel &m_service;
    std::function<void(qint32)> m_print;
    AccountsPage *m_page = nullptr;
    AccountsHistory::Model *m_model = nullptr;
    BackgroundRead *m_counts = nullptr;
    std::optional<AccountsHistory::Summary> m_summary;
};
