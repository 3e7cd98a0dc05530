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
inline const QString kTotalCovered = QStringLiteral("El total ya ha sido cubierto.");
inline const QString kAmountTooLarge = QStringLiteral("Importe demasiado grande.");
inline const QString kChangeNotCovered = QStringLiteral("El cambio es mayor a las formas de pago que lo permiten.");

// The pay lines of one charge. paid is the sum of their amounts; only the
// amounts of ways of pay that give change (isReturnChange) may give it.
class Payment
{
public:
    explicit Payment(qint32 idAccount = 0, Money total = {});

    qint32 idAccount() const { return m_idAccount; }
    Money total() const { return m_total; }
    // The total changed elsewhere: the lines stay, measured against the new one.
    void setTotal(Money total) { m_total = total; }
    Money paid() const { return m_paid; }
    const QList<TPay> &lines() const { return m_lines; }

    // What is still to pay: total - paid, never below 0.
    Money remainder() const;
    // The amount box's text: the remainder in plain decimal form (150, 150.5).
    QString remainderText() const;

    enum class Added { Added, InvalidAmount, TotalCovered, TooLarge };
    // A line of the amount typed (any amount above 0; the excess is change)
    // with the way of pay; refused when the text is no amount above 0, when
    // the total is covered already, or when the amount or what is paid with
    // it would be more than an account can store (TooLarge). Its id is one more than the largest
    // so far (0 for the first).
    Added add(const QString &amountText, const TWayPay &way);
    // Takes a line out; an index out of range does nothing.
    void remove(int index);

    // "Cobrar" is enabled exactly when paid covers the total.
    bool isCovered() const { return m_paid >= m_total; }
    Money change() const { return m_paid - m_total; }
    // Whether the ways of pay that give change cover the change.
    bool isChangeCovered() const;

private:
    qint32 m_idAccount = 0;
    Money m_total;
    Money m_paid;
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
    Money storedTotal;   // the total as stored when the charge ran
    QDateTime dateClose; // with Charged
};

// Charges the account of the payment as one unit of work, the account row
// locked first: the payment rows and the closing of the account are stored
// together or not at all. It charges only the total the cashier saw: when
// the stored total differs (an item added, changed or removed elsewhere since
// the window opened) nothing is stored.
Outcome chargeAccount(Database &db, const Payment &payment, quint16 idStation, quint16 idUser);

// What the cashier is told for an outcome that stored nothing (empty for
// Charged and Failed).
QString message(const Outcome &outcome);

const QList<SqlStatement> &statements();

} // namespace Charge
