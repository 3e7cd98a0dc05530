#pragma once

#include "data/Audit.h"
#include "data/FilteredTableModel.h"
#include "data/Money.h"
#include "data/Records.h"
#include "data/SqlStatement.h"

#include <QDate>
#include <QList>

class Database;

// "Cuentas": the accounts opened in a range of days, open and closed alike,
// with their count and the sum of their totals, and what can be done to one
// of them (delete it, reopen it). Widget-free; the section shows it.
namespace AccountsHistory {

// The days are whole days, first and last included; idUser 0 is everybody,
// else the accounts the user opened or charged.
struct Filter
{
    QDate first;
    QDate last;
    quint16 idUser = 0;

    friend bool operator==(const Filter &, const Filter &) = default;
};

// Counted and summed by the database over the whole range.
struct Summary
{
    qint64 count = 0;
    Money sum;
};

Summary summarize(Database &db, const Filter &filter);

// Where a page ends: the next one starts after this account (in the order of
// opening, then of id). A default position is the start of the range.
struct Position
{
    QDateTime dateOpen;
    qint32 id = 0;

    friend bool operator==(const Position &, const Position &) = default;
};

// Up to limit accounts of the range after a position, in the order they were
// opened. Each reads only the rows it returns, however long the range.
QList<TAccount> loadPage(Database &db, const Filter &filter, const Position &after, int limit);

// The selected account's lines and, once closed, its payments.
QList<TAccountItem> loadItems(Database &db, qint32 idAccount);
QList<TPay> loadPays(Database &db, qint32 idAccount);

// "Eliminar" deletes an open account for whoever may cancel accounts, a
// charged one only for an administrator: it is money received.
bool mayDelete(const TAccount &account, bool isAdmin, bool isCancelAccounts);

enum class Outcome {
    Done,
    Gone,         // another station deleted it meanwhile
    NotClosed,    // reopening: another station reopened it meanwhile
    TableDeleted, // reopening: its table was deleted since it was charged
    Failed,       // the database failed; its box was shown
};

// Deletes the account with everything of it, its row locked first.
Outcome deleteAccount(Database &db, qint32 idAccount, const Audit::Actor &by);
// Reopens a charged account as one unit of work: its payments deleted and
// its charging fields (close date, paid, change, station, cashier) cleared.
// Both go into the audit trail as done by `by`, with the account's total.
Outcome reopenAccount(Database &db, qint32 idAccount, const Audit::Actor &by);

// What the user is told for Gone and NotClosed.
QString message(Outcome outcome);

const QList<SqlStatement> &statements();

// The accounts of a filter as a table of the history's eleven columns,
// fetched a page at a time as a view scrolls to them and only the pages
// around it held: a year of accounts costs what the rows shown cost, and the
// memory of a few pages. The summary is summarize()'s, read apart: in the
// background.
class Model final : public FilteredTableModel<TAccount, Position, Filter>
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(Model)

public:
    enum Column { No, Table, Client, Alias, Service, IsOpen, Opened, Closed, Total, User, UserCashed, ColumnCount };
    // The role of the "Abierta" column's flag (the column shows no text).
    static constexpr int IsOpenRole = Qt::UserRole + 1;
    static constexpr int kPageSize = 200;

    explicit Model(Database &db, QObject *parent = nullptr);

    // Every account listed (see allRows).
    QList<TAccount> accounts() const { return allRows(); }
    // The account of a row (a default one out of range).
    TAccount account(int index) const { return row(index); }
    // The row of an account among those held, -1 when none.
    int rowOf(qint32 idAccount) const;

    // The text of a cell as the grid shows it.
    static QString cellText(const TAccount &account, int column);
    static bool isNumber(int column) { return column == No || column == Total; }

    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
};

} // namespace AccountsHistory
