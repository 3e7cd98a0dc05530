#pragma once

#include "checkout/Drawer.h"
#include "data/Audit.h"
#include "data/Money.h"
#include "data/SqlStatement.h"

#include <QDate>
#include <QList>
#include <QString>

#include <optional>

class Database;
class ReadControl;

// "Corte de caja": what a range of days brought in and what was undone in it,
// for everybody or for one waiter. Every figure is a sum or a count the
// database makes over the rows it stands for, grouped so that each row of the
// range is read once (by hour, by way of pay and waiter, by article); the
// groups are added up here in fixed point, exactly, so the report and a query
// by hand agree to the ten-thousandth. Widget-free; the window, the ticket
// and the exports show it.
namespace CashClose {

// Whole days, first and last included. idUser 0 is everybody; otherwise the
// accounts the waiter opened (accounts.id_user), the requests he sent and the
// acts of the audit trail he did.
struct Filter
{
    QDate first;
    QDate last;
    quint16 idUser = 0;

    friend bool operator==(const Filter &, const Filter &) = default;
};

// What was paid with one way of pay (by its description), and tipped with it.
struct WayPay
{
    QString description;
    qint64 count = 0; // payments
    Money amount;
    qint64 tipCount = 0; // payments with a tip
    Money tips;

    friend bool operator==(const WayPay &, const WayPay &) = default;
};

// What was sold of one category, or of one article.
struct Sales
{
    QString description;
    Money qty;
    Money amount;

    friend bool operator==(const Sales &, const Sales &) = default;
};

// The tips of the accounts one waiter served (accounts.id_user).
struct WaiterTips
{
    QString userName;
    qint64 count = 0; // payments with a tip
    Money tips;

    friend bool operator==(const WaiterTips &, const WaiterTips &) = default;
};

// The accounts charged within one hour of the day (13 is 13:00 to 13:59).
struct Hour
{
    int hour = 0;
    qint64 accounts = 0;
    Money total;

    friend bool operator==(const Hour &, const Hour &) = default;
};

// One kind of act of the audit trail: how many, and what they took off: a
// sent item removed (its amount), a sent item reduced (the quantity taken
// off at the price it had), a price changed (the price taken off on the
// quantity it was left with; a price raised counts negative), an account
// cancelled or deleted (its total). An edit that lowered a sent item's
// quantity and changed its price is both acts, each counting what it
// changed, together its amount before less its amount after.
struct AuditAct
{
    Audit::Kind kind = Audit::Kind::SentItemRemoved;
    qint64 count = 0;
    Money amount;

    friend bool operator==(const AuditAct &, const AuditAct &) = default;
};

struct Figures
{
    Filter filter;

    // the accounts charged in the range, each to the cent as its ticket
    // shows it: their subtotals, the discounts, and what they were charged
    // (total = subtotal - discounts = paid - change)
    qint64 accounts = 0;
    qint64 persons = 0;
    Money subtotal;
    Money discounts;
    Money total;
    // the payments of those accounts, by way of pay in alphabetical order,
    // their sum, and the change given back
    QList<WayPay> waysPay;
    Money paid;
    Money change;
    // the tips paid with them (never sales), in all and by waiter
    Money tips;
    QList<WaiterTips> tipsByWaiter;

    // their items by category (by amount, largest first) and the ten
    // articles sold most (by quantity, then amount)
    QList<Sales> categories;
    QList<Sales> topArticles;
    // by the hour they were charged, only hours with accounts, in order
    QList<Hour> hours;

    // the accounts open right now, whatever their day
    qint64 openAccounts = 0;
    Money openTotal;

    // the requests of the range cancelled
    qint64 cancelledKitchen = 0;
    qint64 cancelledBar = 0;
    // the audit trail of the range: every kind, in the order of its number,
    // those with no act included
    QList<AuditAct> audit;

    // the stations' drawer sessions opened in the range (those the waiter
    // opened, for one), oldest first, and the cash of the accounts charged
    // in the range on a station without an open session: what their
    // payments in ways of pay that give change and the tips on them brought
    // in, less the change
    QList<Drawer::Session> drawers;
    qint64 accountsWithoutDrawer = 0;
    Money cashWithoutDrawer;

    // The audit figure of one kind.
    AuditAct act(Audit::Kind kind) const;
    // Sent items removed and reduced together: what was taken off after the
    // kitchen or the bar had it.
    AuditAct removedSentItems() const;
};

constexpr int kTopArticles = 10;

// The name a category without a row (an article without one) is shown with.
QString noCategory();

// How long each of the close's statements may take before it is cut (see
// Database::LongWork).
inline constexpr int kAnswerSeconds = 300;

// Reads every figure of a range. Nothing when a read failed (the query
// layer has shown its box) or control said to stop; control hears of each
// of the kSteps statements done.
inline constexpr int kSteps = 9;
std::optional<Figures> compute(Database &db, const Filter &filter, ReadControl &control);
std::optional<Figures> compute(Database &db, const Filter &filter);

const QList<SqlStatement> &statements();

} // namespace CashClose
