#pragma once

#include "data/Audit.h"
#include "data/PagedTableModel.h"
#include "data/Records.h"
#include "data/SqlStatement.h"

#include <QDate>
#include <QList>

class Database;
class PrintingFacility;

// "Cocina" and "Bar": the requests sent to the kitchen or the bar in a range
// of days, with the items each one sent, and what can be done to one of them
// (send it again, cancel it, delete it). One design over two tables: a
// Destination says which. Widget-free; the section shows it.
namespace RequestsHistory {

// The statements and words of one of the two tables.
struct Destination;
extern const Destination kKitchen;
extern const Destination kBar;
bool isBar(const Destination &to);

// The days are whole days, first and last included; idUser 0 is everybody,
// else the requests the user sent.
struct Filter
{
    QDate first;
    QDate last;
    quint16 idUser = 0;
};

// A request as listed: printed false while the kitchen (or bar) never got
// its ticket (stored, then its station stopped or its printer failed).
// isVoid: what was taken off an account after it was sent, from the request
// idVoided (0 when that one was deleted); its lines are the quantities taken
// off.
struct Request
{
    TRequest request;
    bool isPrinted = true;
    bool isVoid = false;
    qint32 idVoided = 0;
};

qint64 count(Database &db, const Destination &to, const Filter &filter);
// Where a page ends: the next one starts after this request (in the order
// they were sent, then of id). A default position is the start of the range.
struct Position
{
    QDateTime dateCreated;
    qint32 id = 0;

    friend bool operator==(const Position &, const Position &) = default;
};
// Up to limit requests of the range after a position, in the order they were
// sent; each page reads only the rows it returns.
QList<Request> loadPage(Database &db, const Destination &to, const Filter &filter, const Position &after, int limit);
// A request's items as they are now (one removed from its account is no
// longer listed, a lowered one shows what is left); a void's, the
// quantities it took off.
QList<TRequestItem> loadItems(Database &db, const Destination &to, qint32 idRequest);

enum class Outcome {
    Done,
    Gone,         // another station deleted it meanwhile
    Canceled,     // another station cancelled it meanwhile
    BeingPrinted, // another station is printing it right now
    IsVoid,       // a void cannot be cancelled
    NotPrinted,   // the ticket did not go out (its box was shown); the request stays as it was
    Failed,       // the database failed; its box was shown
};

// "Volver a pedir": prints the request again, headed "REENVIADO" — or, for
// one the kitchen never got, as it was first meant to go, and it counts as
// printed from then on. The request is claimed while it prints, so two
// stations pressing at once print it once.
Outcome resend(Database &db, PrintingFacility &printing, const Destination &to, qint32 idRequest, quint16 idStation);

// "Cancelar pedido" (never of a void: IsVoid): marks the request cancelled and makes its items unsent
// again, as one unit of work with their accounts locked first; then prints
// the "CANCELACION" ticket. shownCanceled: the request was listed cancelled
// already, so the cashier asks for the cancellation ticket again (nothing
// changes in the database); otherwise a request cancelled elsewhere meanwhile
// is Canceled and nothing is printed. The audit trail keeps the act, by `by`.
Outcome cancel(Database &db, PrintingFacility &printing, const Destination &to, qint32 idRequest, quint16 idStation,
               bool shownCanceled, const Audit::Actor &by);

// "Eliminar": deletes the request row, its account locked first (its links go
// with it, and its items become unsent); the audit trail keeps the act.
Outcome remove(Database &db, const Destination &to, qint32 idRequest, const Audit::Actor &by);

// What the user is told for Gone, Canceled, BeingPrinted and IsVoid.
QString message(Outcome outcome);

// The status texts: "N pedido(s) a COCINA" / "al BAR", "N artículo(s) del pedido".
QString countText(const Destination &to, qint64 count);
QString itemsText(qsizetype count);

const QList<SqlStatement> &statements();

// The requests of a filter as the section's eight columns, fetched a page at
// a time as a view scrolls to them.
class Model final : public PagedTableModel<Request, Position>
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(Model)

public:
    enum Column { No, Created, Account, Table, Persons, User, Station, IsCanceled, ColumnCount };
    // The flag of the "Cancelado?" column (which shows no text) and whether
    // the request was printed.
    static constexpr int IsCanceledRole = Qt::UserRole + 1;
    static constexpr int IsPrintedRole = Qt::UserRole + 2;
    static constexpr int IsVoidRole = Qt::UserRole + 3;
    static constexpr int kPageSize = 200;

    Model(Database &db, const Destination &to, QObject *parent = nullptr);

    const Destination &destination() const { return m_to; }
    // Reads the first page of a filter (its count is count()'s, read apart:
    // in the background).
    void load(const Filter &filter);
    void clear();
    // Every request listed (see allRows).
    QList<Request> requests() const { return allRows(); }
    Request request(int index) const { return row(index); }
    // The row of a request among those held, -1 when none.
    int rowOf(qint32 idRequest) const;

    static QString cellText(const Request &request, int column);
    static Qt::Alignment alignment(int column);

    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    Database &m_db;
    const Destination &m_to;
};

} // namespace RequestsHistory
