#pragma once

#include "data/Permissions.h" // ShowButtonSettings
#include "data/Records.h"
#include "data/SqlStatement.h"

#include <QList>
#include <QObject>
#include <QStringList>

class Database;

// The service in progress on this station: the table chosen on the floor, its
// open accounts, the account shown of them with its client and items, and
// the item last worked on. The sections (the floor, the account and its
// menu) and the windows that act on the shown account (charging, splitting,
// the clients search) share this one model: they change the selection and
// reload through it, and listen to its signals.
//
// What it holds is what was read at the last load; every change of an
// account is decided by the database from the stored rows, and the model is
// reloaded after it.
class ServiceModel final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ServiceModel)

public:
    explicit ServiceModel(Database &db, QObject *parent = nullptr);

    // The statements the model runs itself (the table's are TableAccounts').
    static const QList<SqlStatement> &statements();

    // The selected table (0: none).
    quint16 idTable() const { return m_idTable; }
    void selectTable(quint16 idTable) { m_idTable = idTable; }
    // As read at the last loadTable().
    QString tableDescription() const { return m_tableDescription; }
    bool tableIsFree() const { return m_tableIsFree; }

    // The open accounts of the selected table, oldest first (id and alias).
    const QList<TAccount> &accounts() const { return m_accounts; }
    // The shown account (0: none); set before a load to choose which.
    qint32 idAccount() const { return m_idAccount; }
    void setIdAccount(qint32 idAccount) { m_idAccount = idAccount; }
    // Its index in accounts(), -1 when it is not among them.
    int accountIndex() const;
    const TAccount &account() const { return m_account; }
    // The client's name, street and number, crosses, suburb and phone.
    const QStringList &client() const { return m_client; }
    const QList<TAccountItem> &items() const { return m_items; }
    // The item to select when the items show again (0: none).
    qint32 idItem() const { return m_idItem; }
    void setIdItem(qint32 idItem) { m_idItem = idItem; }
    // The business-wide settings of the shown account's buttons, as read with its items.
    ShowButtonSettings showButtons() const { return m_showButtons; }

    // "Cambiar de mesa": the next table chosen on the floor receives the
    // shown account.
    bool isChangingTable() const { return m_isChangingTable; }
    void setChangingTable(bool changing) { m_isChangingTable = changing; }

    // Reads the selected table and its open accounts, and shows the chosen
    // account (the first when the chosen one is not among them) with its
    // client and items. False when no table is selected or it no longer
    // exists (the selection is cleared then).
    bool loadTable();
    // Shows the account at an index of accounts() and loads it.
    void showAccountAt(int index);
    // Reads the shown account, its client and its items again.
    void reloadAccount();
    // Reads the shown account's items again.
    void reloadItems();

    // Leaving the account section: the lists are let go.
    void releaseLists();
    // Logging out: nothing is selected any more.
    void clear();

signals:
    // The table and its accounts were read (tableLoaded also when it is gone).
    void tableLoaded();
    // The shown account, its client or its items were read.
    void accountLoaded();
    void itemsLoaded();

private:
    void loadAccount();
    void loadClient();

    Database &m_db;
    quint16 m_idTable = 0;
    QString m_tableDescription;
    bool m_tableIsFree = false;
    QList<TAccount> m_accounts;
    qint32 m_idAccount = 0;
    TAccount m_account;
    QStringList m_client;
    QList<TAccountItem> m_items;
    qint32 m_idItem = 0;
    ShowButtonSettings m_showButtons;
    bool m_isChangingTable = false;
};
