/*
 * Gathers a cashier's pay lines in memory, then stores them and closes the account in one unit of
 * work. Payment keeps running sums beside its lines, so add and remove change both together.
 * chargeAccount first asks the payment whether it covers what is due and its change, then locks
 * the account, compares its stored total with the one the cashier saw, and writes. What happened
 * comes back as an Outcome, which message turns into the cashier's text.
 */
#include "checkout/Charge.h"

#include "data/AccountLock.h"
#include "data/Database.h"
#include "data/Formats.h"
#include "data/Log.h"
#include "data/RowValues.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace Charge {

namespace {

const auto kWaysPaySql =
    u"SELECT id, description, isReturnChange FROM waysPay WHERE NOT isDeleted ORDER BY description"_s;
const auto kStoredTotalSql = u"SELECT total FROM accounts WHERE id = :id"_s;
const auto kInsertPaySql = u"INSERT INTO account_waysPay (id_account, id_wayPay, amount, tip) "
                           u"VALUES (:idAccount, :idWayPay, :amount, :tip)"_s;
// The station's open drawer session, locked after the account: a session
// closing meanwhile waits for this charge, or this charge for it.
const auto kDrawerSql = u"SELECT id FROM drawer_sessions WHERE openStation = :idStation WITH LOCK"_s;
// The locked session read again: a lock granted after waiting for a close
// may have been taken on the row as it was; the row as stored now says
// whether the session is still open.
const auto kDrawerStillOpenSql = u"SELECT id FROM drawer_sessions WHERE id = :id AND openStation = :idStation"_s;
const auto kCloseSql =
    u"UPDATE accounts SET isOpen = false, dateClose = CURRENT_TIMESTAMP, totalWaysPay = :totalWaysPay, "
    u"change = :change, charged = :charged, id_drawer = :idDrawer, id_station = :idStation, "
    u"id_userCashed = :idUserCashed WHERE id = :id"_s;
// The closing time is the database's CURRENT_TIMESTAMP, so it is read back from the row instead of
// being taken from the station's clock.
const auto kDateCloseSql = u"SELECT dateClose FROM accounts WHERE id = :id"_s;

const auto kChargeFailed = u"No se pudo cobrar la cuenta; quedó abierta y sin pagos."_s;

QVariant money(Money m)
{
    return QVariant::fromValue(m);
}

} // namespace

Payment::Payment(qint32 idAccount, Money total) : m_idAccount(idAccount), m_total(total) {}

Money Payment::remainder() const
{
    // With 150 due and 200 paid the difference is -50, which is change and not a remainder, so 0
    // is returned.
    return std::max(due() - m_paid, Money());
}

Money Payment::tipOf(int percent) const
{
    // 15 % of 150.50 is 22.575, which becomes 22.58.
    return (due() * Money::fromPercent(percent)).cents();
}

QString Payment::remainderText() const
{
    return remainder().toPlainString();
}

Payment::Added Payment::add(const QString &amountText, const TWayPay &way, const QString &tipText)
{
    const std::optional<Money> amount = Money::parse(amountText.trimmed());
    if (!amount || *amount <= Money())
        return Added::InvalidAmount;
    // A blank tip box counts as a tip of 0 and is not parsed; other text has to parse.
    const std::optional<Money> tip = tipText.trimmed().isEmpty() ? Money() : Money::parse(tipText.trimmed());
    if (!tip || tip->isNegative())
        return Added::InvalidTip;
    // When 0 is due this holds before the first line, so a line is refused and the account can be
    // charged with no payments.
    if (isCovered())
        return Added::TotalCovered;
    // each within what is stored, so their sums are within Money's range
    if (*amount > Money::largestStored() || m_paid + *amount > Money::largestStored() ||
        *tip > Money::largestStored() || m_tips + *tip > Money::largestStored())
        return Added::TooLarge;
    if (!amount->isCents() || !tip->isCents())
        return Added::CentsOnly;
    // Taken from the largest id and not from the number of lines: with 0, 1 and 2 present and 1
    // removed, the next is 3, while the count would give 2 again.
    qint32 id = 0;
    for (const TPay &line : std::as_const(m_lines))
        id = std::max(id, line.id + 1);
    m_lines.append(TPay(id, m_idAccount, way.id, way.description, *amount, way.isReturnChange, *tip));
    m_paid += *amount;
    m_tips += *tip;
    return Added::Added;
}

void Payment::remove(int index)
{
    if (index < 0 || index >= m_lines.size())
        return;
    // The line is kept as a copy because its amount and tip must still come off the sums after it
    // has left the list.
    const TPay line = m_lines.takeAt(index);
    m_paid -= line.amount;
    m_tips -= line.tip;
}

// With 150 due, 100 by card and 100 in cash leave a change of 50, within the 100 that may give it;
// 200 by card alone leaves 50 against 0 and fails. An underpaid charge has a negative change and
// passes, so isCovered has to be asked first.
bool Payment::isChangeCovered() const
{
    Money giving;
    for (const TPay &line : m_lines)
        if (line.isReturnChange)
            giving += line.amount;
    return change() <= giving;
}

bool Payment::takesCash() const
{
    return std::any_of(m_lines.cbegin(), m_lines.cend(), [](const TPay &line) { return line.isReturnChange; });
}

QString message(Payment::Added added)
{
    switch (added) {
    case Payment::Added::InvalidAmount:
        return kInvalidAmount;
    case Payment::Added::InvalidTip:
        return kInvalidTip;
    case Payment::Added::CentsOnly:
        return kCentsOnly;
    case Payment::Added::TotalCovered:
        return kTotalCovered;
    case Payment::Added::TooLarge:
        return kAmountTooLarge;
    case Payment::Added::Added:
        break;
    }
    return {};
}

QList<TWayPay> loadWaysPay(Database &db)
{
    QList<TWayPay> ways;
    for (const TArrayOfVariant &row : db.queryRows(kWaysPaySql)) {
        ways.append(TWayPay::fromRow(row));
        db.log().appendRecord(ways.last().toString());
    }
    return ways;
}

Outcome chargeAccount(Database &db, const Payment &payment, quint16 idStation, quint16 idUser)
{
    // Both checks need only the payment, so a refusal here touches no row, and the total returned
    // is the payment's own.
    if (!payment.isCovered())
        return {Outcome::Kind::NotCovered, payment.total(), {}};
    if (!payment.isChangeCovered())
        return {Outcome::Kind::ChangeNotCovered, payment.total(), {}};

    Outcome outcome;
    const Database::Work work = db.unitOfWork(kChargeFailed, [&] {
        // Each run of the work starts from a fresh outcome, so nothing from an earlier run can
        // pass for its result.
        outcome = {};
        const std::optional<bool> isOpen = lockAccount(db, payment.idAccount());
        // Asked before isOpen is looked at, so that a database error is not reported as an account
        // that is no longer open.
        if (!db.lastSucceeded())
            return false;
        if (!isOpen || !*isOpen) {
            outcome.kind = Outcome::Kind::NotOpen;
            return false;
        }
        outcome.storedTotal = RowValues::toMoney(db.queryValue(kStoredTotalSql, {payment.idAccount()}));
        if (!db.lastSucceeded())
            return false;
        // The totals are compared with all four places: 150.0040 against 150.0000 counts as
        // changed although both ask for 150.00.
        if (outcome.storedTotal != payment.total()) {
            outcome.kind = Outcome::Kind::AccountChanged;
            return false;
        }
        QVariant idDrawer = db.queryValue(kDrawerSql, {int(idStation)});
        if (!db.lastSucceeded())
            return false;
        // No session is not an error. If the second read finds none either, idDrawer turns null
        // and the charge goes on without a drawer.
        if (!idDrawer.isNull()) {
            idDrawer = db.queryValue(kDrawerStillOpenSql, {idDrawer, int(idStation)});
            if (!db.lastSucceeded())
                return false;
        }
        for (const TPay &line : payment.lines())
            if (!db.execSQL(kInsertPaySql, {line.idAccount, int(line.idWayPay), money(line.amount), money(line.tip)}))
                return false;
        // With 200 paid on 150 due this stores totalWaysPay 200, change 50 and charged 150.
        if (!db.execSQL(kCloseSql,
                        {money(payment.paid()), money(payment.change()), money(payment.due()),
                         idDrawer.isNull() ? QVariant() : idDrawer, int(idStation), int(idUser), payment.idAccount()}))
            return false;
        outcome.dateClose = db.queryValue(kDateCloseSql, {payment.idAccount()}).toDateTime();
        outcome.kind = Outcome::Kind::Charged;
        return db.lastSucceeded();
    });
    // Charged is set before the last read is known to have worked, so a failed unit replaces
    // whatever kind was left inside it.
    if (work == Database::Work::Failed)
        outcome.kind = Outcome::Kind::Failed;
    return outcome;
}

QString message(const Outcome &outcome)
{
    // NotCovered has no text of its own and gives an empty string, like Charged and Failed.
    switch (outcome.kind) {
    case Outcome::Kind::ChangeNotCovered:
        return kChangeNotCovered;
    case Outcome::Kind::AccountChanged:
        return u"La cuenta cambió en otro equipo: su total ahora es %1. Revise los pagos antes de cobrar."_s.arg(
            Formats::currency(outcome.storedTotal));
    case Outcome::Kind::NotOpen:
        return kAccountNotOpen;
    case Outcome::Kind::NotCovered:
    case Outcome::Kind::Charged:
    case Outcome::Kind::Failed:
        break;
    }
    return {};
}

const QList<SqlStatement> &statements()
{
    static const QList<SqlStatement> list = {
        {"ways of pay", kWaysPaySql},
        {"stored total", kStoredTotalSql},
        {"payment", kInsertPaySql},
        {"drawer session", kDrawerSql},
        {"drawer session still open", kDrawerStillOpenSql},
        {"close the account", kCloseSql},
        {"close date", kDateCloseSql},
    };
    return list;
}

} // namespace Charge
