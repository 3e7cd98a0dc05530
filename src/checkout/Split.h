#pragma once

#include "data/Money.h"
#include "data/Records.h"
#include "data/SqlStatement.h"

#include <QList>
#include <QString>

#include <optional>

class Database;

// Splitting an account: items of the shown account (the source), whole or in
// part, go to another open account of its table or to a new one (the
// destination), so that a group can pay separately. The moves happen in
// memory; "Aceptar" stores them as one unit of work. The split window shows
// this; nothing here needs a widget.
namespace Split {

inline const QString kInvalidQty = QStringLiteral("Cantidad no válida.");
inline const QString kQtyAboveAvailable = QStringLiteral("Cantidad mayor a la disponible.");

enum class Side { Source, Destination };

// One row of either side. item.id is the stored item the row is written to
// (0: a row to insert); the other two members say where a row's quantity
// came from, so that "Aceptar" keeps the kitchen and bar history of every
// stored item instead of deleting and inserting items again.
struct Line
{
    TAccountItem item;
    // The stored item a row to insert was taken from: its article, price,
    // note and request links are copied. For a stored row, its own id.
    qint32 idOrigin = 0;
    // Stored items whose whole quantity went into this row: they are deleted
    // and their request links go to this row.
    QList<qint32> merged;
};

// The quantity typed in the quantity dialog for a row holding `available`:
// the value, or the popup's text.
struct TypedQty
{
    std::optional<Money> qty;
    QString message;
};
TypedQty readQty(const QString &text, Money available);

// The rows of both sides while splitting, from the stored items of the source
// and of the destination (none for a new account, id 0) as read when the
// split started; those stay as they were read, for "Aceptar" to check that
// nobody changed the accounts meanwhile.
class Moves
{
public:
    Moves() = default;
    Moves(qint32 idSource, const QList<TAccountItem> &source, qint32 idDestination,
          const QList<TAccountItem> &destination);

    qint32 idSource() const { return m_idSource; }
    qint32 idDestination() const { return m_idDestination; }
    const QList<Line> &lines(Side side) const { return side == Side::Source ? m_source : m_destination; }
    const QList<TAccountItem> &stored(Side side) const
    {
        return side == Side::Source ? m_storedSource : m_storedDestination;
    }

    // Moves qty of the row at index `row` of one side to the other. The moved
    // quantity joins a row there of the same article, price, note and sent
    // state (the same kitchen and bar request, or none), or becomes a row of
    // its own; the row it came from loses it, and goes when nothing is left.
    // Amounts are quantity × price, truncated. False, with nothing moved, for
    // a row that does not exist or a quantity not above 0 or above the row's.
    bool move(Side from, int row, Money qty);
    // The same with the quantity as typed: the popup's text when it is
    // refused, empty when it moved (or when there is no such row).
    QString move(Side from, int row, const QString &qtyText);

private:
    QList<Line> &list(Side side) { return side == Side::Source ? m_source : m_destination; }

    qint32 m_idSource = 0;
    qint32 m_idDestination = 0;
    QList<TAccountItem> m_storedSource;
    QList<TAccountItem> m_storedDestination;
    QList<Line> m_source;
    QList<Line> m_destination;
};

// The status bar of a side: "N producto" with "s" unless N is exactly 1, and
// the sum of the amounts as "$,0.00".
QString countText(const QList<Line> &lines);
QString sumText(const QList<Line> &lines);

// The stored items of an account in id order, each with both request links;
// every record is logged. Nothing for account 0.
QList<TAccountItem> loadItems(Database &db, qint32 idAccount);

// The name offered for a new account: the first "cliente N" no open account
// of the table uses (logged).
QString newAccountAlias(Database &db, quint16 idTable);

// The destinations to choose from: the new account (id 0, with its alias),
// then every other open account of the table in its order.
QList<TAccountLite> destinations(const QString &newAlias, const QList<TAccount> &accountsOfTable, qint32 idSource);

struct Outcome
{
    enum class Kind {
        Applied,        // both accounts stored as split
        AccountChanged, // another station changed the items of either: nothing stored
        NotOpen,        // either was charged or cancelled meanwhile: nothing stored
        Failed,         // the database failed; its message was shown; nothing stored
    };
    Kind kind = Kind::Failed;
    qint32 idDestination = 0; // with Applied: the destination, the new account's id when made
    bool created = false;     // a new account was made
    QString aliasName;        // the new account's alias (the next free one when the offered one was taken)
};

// "Aceptar" as one unit of work. Both account rows are locked first, in
// ascending id order; both must still be open, on one table, with exactly the
// stored items the split started from. A new account (for the general
// public, one person, no discount, the source's service, opened by idUser) is
// made only when it receives items. Stored items keep their ids: a row moved
// whole changes account, a reduced or merged row changes quantity, a row
// taken from an item is inserted with that item's request links (each
// request keeps listing all it sent), and an item merged into another row
// gives that row its links before it is deleted. The database keeps both
// accounts' totals; each keeps its discount.
Outcome apply(Database &db, const Moves &moves, const QString &aliasName, quint16 idUser);

// What the waiter is told for an outcome that stored nothing (empty for
// Applied and Failed).
QString message(const Outcome &outcome);

const QList<SqlStatement> &statements();

} // namespace Split
