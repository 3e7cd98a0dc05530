#pragma once

#include "data/Money.h"
#include "data/Permissions.h"
#include "data/SqlStatement.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

class Database;
class PrintingFacility;
struct TSession;

// "Caja": the cash drawer of each station. A cashier opens the station's
// session with the float he counted into the drawer, puts cash in or takes
// it out while it is open, and closes it with the cash he counts at the end;
// the accounts charged on the station meanwhile belong to the session
// (accounts.id_drawer, stored by the charge). What the drawer should hold is
// always added up by the database from the session's own rows, inside the
// unit of work that needs it, so that stations charging while another
// closes never make it drift. Widget-free; the window "Caja" shows it.
//
// Lock order: a unit of work here locks the session's row first (the
// station's row before it, to open one). The charge locks the account and
// then the station's open session, so a charge and a close or a move on
// one session queue on that row.
namespace Drawer {

// Who acts, on which station, and what he may do.
struct Cashier
{
    quint16 idUser = 0;
    quint16 idStation = 0;
    Permissions permissions;
};
Cashier cashier(const TSession &session);

// The coins and bills counted at the end, largest first: Mexican pesos.
struct Denomination
{
    Money value;
    bool isCoin = false;

    // "Billete de $1,000", "Moneda de $0.50"
    QString name() const;
};
const QList<Denomination> &denominations();

// The cash counted at the close: its total, and how many pieces of each
// denomination (in the order of denominations()) when it was counted by
// them; no pieces when only the total was typed.
struct Count
{
    Money total;
    QList<qint64> pieces;

    bool isByDenominations() const { return !pieces.isEmpty(); }
    // The pieces as stored (countDetail): "500x2 200x1 0.5x3", by value,
    // largest first, without the denominations not counted (a 20-peso bill
    // and coin count together); empty for a count in total.
    QString detail() const;
};

// What an act came to. Only Done stored anything.
enum class Result {
    Done,
    InvalidAmount,  // no amount, or one below 0 (a move: not above 0); a count of pieces not a whole number
    TooLarge,       // beyond what an amount may be (Money::largestStored())
    CentsOnly,      // an amount with fractions of a cent
    ReasonRequired, // cash taken out without saying why
    NotAllowed,     // the user neither charges nor is an administrator
    AlreadyOpen,    // the station's drawer is open already (another window, another press)
    NotOpen,        // the session was closed meanwhile (on another station, or by an earlier press)
    NotOwn,         // a cashier on a session another user opened
    Failed,         // the database failed; its box has been shown
};

inline const QString kInvalidAmount = QStringLiteral("Importe no válido");
inline const QString kAmountTooLarge = QStringLiteral("Importe demasiado grande.");
inline const QString kCentsOnly = QStringLiteral("El importe no puede tener más de dos decimales.");
inline const QString kReasonRequired = QStringLiteral("Escriba el motivo del retiro de efectivo.");
inline const QString kNotAllowed = QStringLiteral("Solo un cajero o un administrador puede manejar la caja.");
inline const QString kNotOpen =
    QStringLiteral("La caja ya está cerrada: otro equipo o una pulsación anterior la cerró.");
inline const QString kNotOwn =
    QStringLiteral("Esta caja la abrió otro usuario: solo él o un administrador puede moverla o cerrarla.");
inline const QString kInvalidPieces = QStringLiteral("Cantidad de piezas no válida");

// An amount typed: the float, cash put in or taken out, the total counted.
// Above 0 when positive is asked for, else 0 or more; whole cents, as cash
// is.
Result readAmount(const QString &text, bool positive, Money *amount);

// The count typed by denominations: one text per denomination, in the order
// of denominations(), an empty one for none; each a whole number of pieces.
// Or the total typed alone.
Result countByPieces(const QStringList &pieces, Count *count);
Result countTotal(const QString &text, Count *count);

// One session and its figures as the database adds them up now.
struct Session
{
    qint32 id = 0;
    quint16 idStation = 0;
    QString station;
    quint16 idUser = 0; // who opened it
    QString user;
    QDateTime opened;
    QDateTime closed; // null while it is open
    Money openingFloat;
    // the accounts charged into it, and of their payments those in ways of
    // pay that give change (cash), their tips, and the change given back
    qint64 accounts = 0;
    Money cashSales;
    Money tips;
    Money change;
    // the cash put in and taken out (both positive), and how many times
    qint64 putIns = 0;
    Money putIn;
    qint64 takeOuts = 0;
    Money takenOut;
    // What the drawer should hold: once closed, what was stored at the
    // close; while open, so far: openingFloat + cashSales + tips - change +
    // putIn - takenOut.
    Money expected;
    std::optional<Money> counted; // once closed
    QString countDetail;

    bool isOpen() const { return closed.isNull(); }
    // counted - expected: above 0 the drawer has more ("Sobrante"), below 0
    // less ("Faltante"); nothing while it is open.
    std::optional<Money> overShort() const;
};

struct Outcome
{
    Result result = Result::Failed;
    // Done: the session as stored after the act; AlreadyOpen: the one open.
    Session session;
};

// What the cashier is told of an outcome that stored nothing (empty for
// Done and Failed).
QString message(const Outcome &outcome);
QString message(Result result);

// The station's open session; nothing when there is none or the read failed
// (db.lastSucceeded() tells which).
std::optional<Session> current(Database &db, quint16 idStation);
// A session as stored now; nothing when there is none or the read failed.
std::optional<Session> session(Database &db, qint32 idSession);

// Opens the station's drawer with the float typed.
Outcome open(Database &db, const Cashier &cashier, const QString &floatText);

enum class Move { PutIn, TakeOut };
// Cash put in or taken out of the session shown (refused when it closed
// meanwhile); a withdrawal needs its reason. Recorded in the audit trail
// with the move.
Outcome move(Database &db, const Cashier &cashier, qint32 idSession, Move move, const QString &amountText,
             const QString &reason);

// Closes the session shown with the cash counted: what it should hold is
// added up and stored with the count, once; a second close is told it is
// closed already.
Outcome close(Database &db, const Cashier &cashier, qint32 idSession, const Count &count);

// Prints a closed session (its figures and, when counted by them, the
// denominations) on this station's ticket printer. False when nothing was
// printed; the box has said why.
bool printSession(Database &db, PrintingFacility &printing, quint16 idStation, const Session &session,
                  const Count &count);

// The cash drawer itself opens on the drawer port of the station's ticket
// printer, when the program drives that printer in ESC/POS; a printer left
// to its queue's driver has no port the program can reach.
enum class Kick {
    Opened,
    NoPort, // the ticket printer is not ESC/POS, not configured or not installed
    Failed, // the pulse did not reach the printer (the log says why)
    NotAllowed,
};

// Opens the drawer of the station (after a charge that took cash): the
// pulse of the station's settings on its ticket printer. Logged.
Kick kick(Database &db, PrintingFacility &printing, quint16 idStation);

// "Abrir cajón": the drawer opened by hand, by an administrator or a user
// who charges (NotAllowed for anybody else). The act goes into the audit
// trail (with the station's open session, when there is one) before the
// pulse is sent, so no drawer is opened by hand without its row: nothing is
// sent when the row could not be written (Failed; the database's box was
// shown), nor when the station has no drawer port (NoPort).
Kick openByHand(Database &db, PrintingFacility &printing, const Cashier &cashier);
// What the cashier is told of a kick that did not open the drawer (empty
// for Opened).
QString message(Kick kick);

// The sessions opened in a range of whole days, oldest first; idUser 0 is
// everybody's, otherwise those that user opened. Empty when the read failed.
QList<Session> sessions(Database &db, QDate first, QDate last, quint16 idUser);

const QList<SqlStatement> &statements();

} // namespace Drawer
