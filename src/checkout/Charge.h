#pragma once

#include "data/MasterRecords.h"
#include "data/Money.h"
#include "data/Records.h"
#include "data/SqlStatement.h"

#include <QDateTime>
#include <QList>
#include <QString>

class Database;

// Charging an account: the pay lines a cashier gathers against the account's
// total, and the one unit of work that stores them and closes the account.
// The charge window shows this; nothing here needs a widget.
namespace Charge {

inline const QString kInvalidAmount = QStringLiteral("Importe no válido");
inline const QString kInvalidTip = QStringLiteral("Propina no válida");
inline const QString kCentsOnly = QStringLiteral("El importe no puede tener más de dos decimales.");
inline const QString kTotalCovered = QStringLiteral("El total ya ha sido cubierto.");
inline const QString kAmountTooLarge = QStringLiteral("Importe demasiado grande.");
inline const QString kChangeNotCovered = QStringLiteral("El cambio es mayor a las formas de pago que lo permiten.");

// The tips offered as a percentage of what is due.
inline constexpr int kTipPercents[] = {10, 15, 20};

// The pay lines of one charge, against what the customer is asked to pay:
// the account's total (four places, from its items) rounded to cents, half
// up, as every screen and the ticket show it (due). paid is the sum of the
// lines' amounts, each a whole number of cents; only the amounts of ways of
// pay that give change (isReturnChange) may give it. A line's tip is on top
// of its amount: it covers nothing and is never change.
class Payment
{
public:
    explicit Payment(qint32 idAccount = 0, Money total = {});

    qint32 idAccount() const { return m_idAccount; }
    // The account's total as stored, four places.
    Money total() const { return m_total; }
    // What the customer is asked to pay: the total in cents.
    Money due() const { return m_total.cents(); }
    // The total changed elsewhere: the lines stay, measured against the new one.
    void setTotal(Money total) { m_total = total; }
    Money paid() const { return m_paid; }
    Money tips() const { return m_tips; }
    const QList<TPay> &lines() const { return m_lines; }

    // What is still to pay: due - paid, never below 0.
    Money remainder() const;
    // The amount box's text: the remainder in plain decimal form (150, 150.5).
    QString remainderText() const;
    // A tip of percent % of what is due, in cents (half up).
    Money tipOf(int percent) const;

    enum class Added { Added, InvalidAmount, CentsOnly, InvalidTip, TotalCovered, TooLarge };
    // A line of the amount typed (any amount above 0; the excess is change)
    // with the way of pay and its tip (empty: none); refused when the amount
    // is no amount above 0 or the tip no amount of 0 or more, when either has
    // fractions of a cent, when the total is covered already, or when an
    // amount or what is paid or tipped with it would be more than an account
    // can store (TooLarge). Its id is one more than the largest so far (0 for
    // the first).
    Added add(const QString &amountText, const TWayPay &way, const QString &tipText = {});
    // Takes a line out; an index out of range does nothing.
    void remove(int index);

    // "Cobrar" is enabled exactly when paid covers what is due.
    bool isCovered() const { return m_paid >= due(); }
    Money change() const { return m_paid - due(); }
    // Whether the ways of pay that give change cover the change.
    bool isChangeCovered() const;
    // Whether a line is paid in a way that gives change (cash): the charge
    // opens the cash drawer.
    bool takesCash() const;

private:
    qint32 m_idAccount = 0;
    Money m_total;
    Money m_paid;
    Money m_tips;
    QList<TPay> m_lines;
};

// The popup of a refused line.
QString message(Payment::Added added);

// The ways of pay not deleted, in alphabetical order (the first is chosen).
QList<TWayPay> loadWaysPay(Database &db);

struct Outcome
{
    enum class Kind {
        Charged,          // stored and closed
        NotCovered,       // paid is below the total: nothing stored
        ChangeNotCovered, // kChangeNotCovered: nothing stored
        AccountChanged,   // another station changed its items: storedTotal is the new total
        NotOpen,          // another station (or an earlier press) charged or cancelled it
        Failed,           // the database failed; its message was shown
    };
    Kind kind = Kind::Failed;
    Money storedTotal;   // the total as stored when the charge ran (four places)
    QDateTime dateClose; // with Charged
};

// Charges the account of the payment as one unit of work, the account row
// locked first, then the open drawer session of the station when there is
// one: the payment rows (with their tips), what was charged (the due), the
// session the account's cash went into and the closing of the account are
// stored together or not at all, so that payments - change = charged. It
// charges only the total the cashier saw: when the stored total differs (an
// item added, changed or removed elsewhere since the window opened) nothing
// is stored.
Outcome chargeAccount(Database &db, const Payment &payment, quint16 idStation, quint16 idUser);

// What the cashier is told for an outcome that stored nothing (empty for
// Charged and Failed).
QString message(const Outcome &outcome);

const QList<SqlStatement> &statements();

} // namespace Charge
