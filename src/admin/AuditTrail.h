#pragma once

#include "data/FilteredTableModel.h"
#include "data/MasterRecords.h"
#include "data/Money.h"
#include "data/SqlStatement.h"

#include <QDate>
#include <QDateTime>
#include <QList>

#include <optional>

class Database;

// "Bitácora": the audit trail as an administrator reads it, the acts of a
// range of days, of one user or everybody, of one kind or every kind, in the
// order they happened. Read only: the trail is never changed nor trimmed
// from here. Widget-free; TFrAuditTrail shows it.
namespace AuditTrail {

// The days are whole days, first and last included; idUser 0 is everybody,
// kind 0 every kind (else an Audit::Kind).
struct Filter
{
    QDate first;
    QDate last;
    qint32 idUser = 0;
    int kind = 0;

    friend bool operator==(const Filter &, const Filter &) = default;
};

// One row of the trail with the names it points at as they are now (a
// table, station or article renamed since shows its new name; the alias and
// the reason are the copies made at the time).
struct Entry
{
    qint32 id = 0;
    QDateTime dateCreated;
    int kind = 0;
    QString user;
    QString station; // empty when not known or deleted since
    qint32 idAccount = 0;
    QString table;
    QString aliasName;
    QString article;
    std::optional<Money> qtyBefore, qtyAfter;
    std::optional<Money> priceBefore, priceAfter;
    std::optional<Money> amountBefore, amountAfter;
    QString reason;

    QString toString() const;
};

// Every user who may have acted, deleted and unauthorised ones included, by
// name: the trail outlives the users.
QList<TUser> loadUsers(Database &db);

// The rows of the whole range, counted by the database.
qint64 count(Database &db, const Filter &filter);

// Where a page ends: the next one starts after this row (in the order of
// their moment, then of id). A default position is the start of the range.
struct Position
{
    QDateTime dateCreated;
    qint32 id = 0;

    friend bool operator==(const Position &, const Position &) = default;
};

// Up to limit rows of the range after a position. Each page reads only the
// rows it returns, however many years the trail holds.
QList<Entry> loadPage(Database &db, const Filter &filter, const Position &after, int limit);

// A value before and after an act, as the list shows it: "2 → 1", only the
// value when there is one side, empty when none. format is Formats::money,
// Formats::quantity...
QString change(const std::optional<Money> &before, const std::optional<Money> &after, QString (*format)(Money));

const QList<SqlStatement> &statements();

// The rows of a filter as the list's table, fetched a page at a time as the
// view scrolls to them (the count is count()'s, read apart: in the
// background).
class Model final : public FilteredTableModel<Entry, Position, Filter>
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(Model)

public:
    enum Column {
        Moment,
        Kind,
        User,
        Station,
        Account,
        Table,
        Alias,
        Article,
        Qty,
        Price,
        Amount,
        Reason,
        ColumnCount
    };
    static constexpr int kPageSize = 200;

    explicit Model(Database &db, QObject *parent = nullptr);

    // The text of a cell as the grid shows it.
    static QString cellText(const Entry &entry, int column);
    static bool isNumber(int column)
    {
        return column == Account || column == Qty || column == Price || column == Amount;
    }

    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
};

} // namespace AuditTrail
