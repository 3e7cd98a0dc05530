/*
 * Reads and changes a table's accounts through parameterised statements, with each write in a unit
 * of work. The lambda given to unitOfWork() returns false to abandon the work, and variables
 * captured by reference carry the reason out, so messages are shown after it has ended. Since an
 * empty result may mean "no row" or "failed", lastSucceeded() is asked right after a statement
 * wherever the two need different answers. Rows are locked account first, table second, in
 * moveAccount() and saveForm() alike. saveForm() fills a copy of the record and hands it back
 * after the commit.
 */
#include "floor/TableAccounts.h"

#include "data/AccountLock.h"
#include "data/Database.h"
#include "data/Formats.h"
#include "data/Log.h"
#include "data/Messages.h"
#include "data/RowValues.h"
#include "data/Session.h"

using namespace Qt::StringLiterals;

namespace TableAccounts {

namespace {

// Fallback of openingOption() for a setting that is null or could not be read: a failure then
// narrows who may take a table and never widens it.
constexpr int kStrictestOption = 2;
constexpr int kMaxPersons = 99; // the box takes two digits
constexpr int kMaxDiscountPercent = 100;

const auto kOpeningOptionSql = u"SELECT FIRST(1) optionOpeningAccount FROM config"_s;
const auto kUserAccountsOnTableSql =
    u"SELECT COUNT(*) FROM accounts WHERE isOpen AND id_table = :idTable AND id_user = :idUser "
    // the open accounts of the table are a handful: never AND them with the
    // user's whole history
    u"PLAN (accounts INDEX (ix_accounts_open))"_s;
const auto kTableSql = u"SELECT description, isFree FROM tables WHERE id = :idTable"_s;
const auto kOpenAccountsSql = u"SELECT id, aliasName FROM accounts WHERE isOpen AND id_table = :idTable ORDER BY id"_s;
const auto kDefaultServiceSql =
    u"SELECT s.description FROM config c JOIN services s ON s.id = c.id_defaultService"_s;
// The last argument is the account being named, so that an account saved again under its own alias
// is not refused for it; 0 stands for one not stored yet.
const auto kAliasExistsSql = u"SELECT f_isExistsAliasOnTableOpen(:idTable, :aliasName, :idAccount) FROM config"_s;
const auto kDeleteAccountSql = u"DELETE FROM accounts WHERE id = :id"_s;
const auto kMoveAccountSql = u"UPDATE accounts SET id_table = :id_table WHERE id = :id"_s;
// The table's row, locked before an account is opened on it: the tables
// editor deletes a table under the same lock, so an account never lands on a
// table deleted meanwhile.
const auto kLockTableSql = u"SELECT isDeleted FROM tables WHERE id = :idTable WITH LOCK"_s;
const auto kInsertAccountSql =
    u"INSERT INTO accounts(id_table, id_client, aliasName, service, persons, discount, id_user) "
    u"VALUES(:id_table, :id_client, :aliasName, :service, :persons, :discount, :id_user) RETURNING id"_s;
// The client is not the dialog's: it is chosen in the clients window, maybe
// on another station while this dialog was open, and stays as stored.
const auto kUpdateAccountSql = u"UPDATE accounts SET aliasName = :aliasName, service   = :service, "
                               u"persons   = :persons, discount  = :discount WHERE id  = :id"_s;
const auto kAccountTableSql = u"SELECT id_table FROM accounts WHERE id = :id"_s;
const auto kTotalsSql = u"SELECT subtotal, discountAmount, total FROM accounts WHERE id = :id"_s;

// A whole number written only with the digits 0-9, as the dialog's numeric
// boxes take it: no sign, no blanks. Nothing for anything else.
std::optional<int> wholeNumber(QStringView text)
{
    // Nine digits reach 999999999 at most, which fits a 32-bit int, so the sum below cannot
    // overflow. An empty text has to be refused here, or it would come out as 0, which is a valid
    // discount.
    if (text.isEmpty() || text.size() > 9)
        return std::nullopt;
    int value = 0;
    for (const QChar c : text) {
        // Compared with 0-9 directly, as QChar::isDigit() also accepts the digits of other
        // scripts, for which the subtraction below would give wrong values.
        if (c < u'0' || c > u'9')
            return std::nullopt;
        // "25" gives 0 * 10 + 2 = 2 and then 2 * 10 + 5 = 25; leading zeros do no harm, "07" is 7.
        value = value * 10 + (c.unicode() - u'0');
    }
    return value;
}

} // namespace

int openingOption(Database &db)
{
    const QVariant value = db.queryValue(kOpeningOptionSql);
    if (!db.lastSucceeded() || value.isNull())
        return kStrictestOption;
    return static_cast<int>(RowValues::toInt(value));
}

bool mayTakeTable(Database &db, const TSession &session, const TTable &table, int option)
{
    if (session.isAdmin || option == 0)
        return true;
    if (option == 1) {
        // The free flag settles it without a query; the user's accounts are counted just for an
        // occupied table.
        if (table.isFree)
            return true;
        const QVariant count = db.queryValue(kUserAccountsOnTableSql, {int(table.id), int(session.idUser)});
        return RowValues::toInt(count) > 0;
    }
    // Reached for option 2 and for any value other than 0 and 1. The test against 0 comes first
    // because a user id of 0 would otherwise match a table that has nobody assigned.
    return session.idUser != 0 && table.idUserAsigned == session.idUser;
}

std::optional<TableRow> loadTable(Database &db, quint16 idTable)
{
    const TArrayOfVariant row = db.queryRow(kTableSql, {int(idTable)});
    const bool exists = !row.isEmpty();
    // Logged before the early return, so that both outcomes leave a line.
    db.log().append(u"isExistsTable: "_s + Formats::boolText(exists));
    if (!exists)
        return std::nullopt;
    return TableRow{RowValues::toText(row, 0), RowValues::toBool(row, 1)};
}

QList<TAccount> loadOpenAccounts(Database &db, quint16 idTable)
{
    const QList<TArrayOfVariant> rows = db.queryRows(kOpenAccountsSql, {int(idTable)});
    QList<TAccount> accounts;
    accounts.reserve(rows.size());
    for (const TArrayOfVariant &row : rows) {
        accounts.append(TAccount::fromAliasRow(row));
        db.log().append(accounts.constLast().toStringA());
    }
    return accounts;
}

QString freeDefaultAlias(Database &db, quint16 idTable)
{
    // Ends at the latest after one more than the table's open accounts; a
    // failed check reads as free and ends it too.
    for (int n = 1;; ++n) {
        const QString alias = u"cliente %1"_s.arg(n);
        // Gaps are filled: with "cliente 1" and "cliente 3" in use the result is "cliente 2".
        // Nothing is reserved by this, so another station may be offered the same alias;
        // saveForm() settles that under the table's lock.
        if (!RowValues::toBool(db.queryValue(kAliasExistsSql, {int(idTable), alias, 0})))
            return alias;
    }
}

TAccount newAccount(const QString &aliasName)
{
    // The id stays 0 until saveForm() has inserted the row; that zero is what selects its insert
    // branch.
    return TAccount(0, 0, QString(), 1, QString(), QString(), aliasName, 1, QDateTime(), QDateTime(), true, Money(),
                    Money(), Money(), Money(), Money(), Money(), QString(), QString());
}

QString defaultService(Database &db)
{
    return RowValues::toText(db.queryValue(kDefaultServiceSql));
}

void computeTotals(TAccount &account)
{
    // The discount is a fraction of 1: a subtotal of 200 at 0.15 gives a discountAmount of 30 and
    // a total of 170. The order matters, since the total is taken from the amount just computed.
    account.discountAmount = account.subtotal * account.discount;
    account.total = account.subtotal - account.discountAmount;
}

// Both take the account's lock first, like every change of an account: a
// plain update of a row other stations keep changing would meet their
// commits as conflicts again and again.
bool deleteAccount(Database &db, qint32 idAccount, const Audit::Actor &by)
{
    bool charged = false;
    const Database::Work work = db.unitOfWork(u"No se pudo cancelar la cuenta."_s, [&] {
        const std::optional<bool> isOpen = lockAccount(db, idAccount);
        // lockAccount() returns nothing both for a failed statement and for an account that is
        // gone, so the failure is ruled out before isOpen is read.
        if (!db.lastSucceeded())
            return false;
        // Compares the optional with a value: true just when it holds false. An empty one is not
        // equal to false, so a vanished account is not mistaken for a charged one.
        charged = isOpen == false;
        // For a vanished account this returns true: the work commits with nothing done and the
        // caller is told it succeeded. For a charged one it returns false.
        if (!isOpen || charged) // cancelled elsewhere already, or charged: never deleted from here
            return !charged;
        // The act is recorded while the account's row still exists, as recordAccountAct() is given
        // just its id. Both share the unit of work, so a failure of either undoes the other.
        return Audit::recordAccountAct(db, Audit::Kind::AccountCancelled, by, idAccount) &&
               db.execSQL(kDeleteAccountSql, {idAccount});
    });
    if (charged)
        db.messages().showWarning(u"Cancelar cuenta"_s, kAccountNotOpen);
    return work == Database::Work::Committed && !charged;
}

bool moveAccount(Database &db, qint32 idAccount, quint16 idTable)
{
    bool deleted = false;
    const Database::Work work = db.unitOfWork(u"No se pudo cambiar la cuenta de mesa."_s, [&] {
        // The account before the table, the order saveForm() uses too. With the order reversed
        // here, a move and an edit of one account could each hold the row the other waits for.
        lockAccount(db, idAccount);
        if (!db.lastSucceeded())
            return false;
        const std::optional<bool> isDeleted = lockTable(db, idTable);
        // A failed read is not reported as a deleted table; the empty optional still stops the
        // move on the next line.
        deleted = isDeleted.value_or(false);
        return isDeleted && !deleted && db.execSQL(kMoveAccountSql, {int(idTable), idAccount});
    });
    if (deleted)
        db.messages().showWarning(u"Cambiar de mesa"_s, kTableDeleted);
    return work == Database::Work::Committed;
}

std::optional<bool> lockTable(Database &db, quint16 idTable)
{
    const QVariant isDeleted = db.queryValue(kLockTableSql, {int(idTable)});
    if (!db.lastSucceeded())
        return std::nullopt;
    // No row gives a null value and counts as deleted. Callers therefore have two things to test:
    // whether the optional is empty (failed) and the flag in it (deleted).
    return isDeleted.isNull() || RowValues::toBool(isDeleted);
}

std::optional<FormError> saveForm(Database &db, TAccount &record, quint16 idTable, quint16 idUser, const QString &alias,
                                  const QString &persons, const QString &discount, const QString &service)
{
    const QString aliasName = alias.trimmed();
    if (aliasName.isEmpty())
        return FormError{u"Apodo vacío."_s, Field::Alias};
    // An early answer, taken without a lock; the check that decides is isAliasTaken() inside the
    // unit of work.
    const QVariant exists = db.queryValue(kAliasExistsSql, {int(idTable), aliasName, record.id});
    if (!db.lastSucceeded())
        return FormError{QString(), Field::Alias};
    if (RowValues::toBool(exists))
        return FormError{kAliasTaken, Field::Alias};

    const std::optional<int> personCount = wholeNumber(persons);
    if (!personCount || *personCount < 1 || *personCount > kMaxPersons)
        return FormError{u"Número de personas no válido."_s, Field::Persons};

    const std::optional<int> percent = wholeNumber(discount);
    // wholeNumber() takes no sign, so 0 is the least it can return and the upper bound alone needs
    // a test.
    if (!percent || *percent > kMaxDiscountPercent)
        return FormError{u"Descuento no válido."_s, Field::Discount};

    // Starts from the whole record, so that what the form does not show, such as the client, is
    // carried along unchanged.
    TAccount saved = record;
    saved.aliasName = aliasName;
    saved.service = service;
    saved.persons = static_cast<quint8>(*personCount);
    saved.discount = Money::fromPercent(*percent);

    // Checked again under the table's lock: two stations naming accounts of
    // one table at once queue on it, and the second sees the first's alias.
    bool aliasTaken = false;
    // The table is a parameter because an edited account may no longer be on idTable. The flag
    // stays set after the work has ended, to choose the message.
    auto isAliasTaken = [&](quint16 table) {
        aliasTaken = RowValues::toBool(db.queryValue(kAliasExistsSql, {int(table), saved.aliasName, saved.id}));
        return aliasTaken;
    };
    if (saved.id == 0) {
        bool deleted = false;
        const Database::Work outcome = db.unitOfWork(u"No se pudo abrir la cuenta."_s, [&] {
            const std::optional<bool> isDeleted = lockTable(db, idTable);
            deleted = isDeleted.value_or(false);
            // The operands run left to right: lock, deleted flag, alias query, and lastSucceeded()
            // at the end, where it speaks for the alias query.
            if (!isDeleted || deleted || isAliasTaken(idTable) || !db.lastSucceeded())
                return false;
            const QVariant id = db.queryValue(kInsertAccountSql,
                                              {int(idTable), int(saved.idClient), saved.aliasName, saved.service,
                                               int(saved.persons), QVariant::fromValue(saved.discount), int(idUser)});
            saved.id = static_cast<qint32>(RowValues::toInt(id));
            return db.lastSucceeded() && saved.id > 0;
        });
        // The specific reasons are tested before the outcome, since they also leave the work
        // uncommitted and would otherwise be lost in an empty message.
        if (deleted)
            return FormError{kTableDeleted, Field::Alias};
        if (aliasTaken)
            return FormError{kAliasTaken, Field::Alias};
        if (outcome != Database::Work::Committed)
            return FormError{QString(), Field::Alias};
        // The insert returns just the id, so the totals are computed here from the record's own
        // subtotal.
        computeTotals(saved);
    } else {
        bool closed = false;
        const Database::Work outcome = db.unitOfWork(u"No se pudo guardar la cuenta; quedó como estaba."_s, [&] {
            const std::optional<bool> isOpen = lockAccount(db, saved.id);
            // A vanished account counts as closed here, whereas deleteAccount() takes it for done:
            // there is nothing left to save the form to.
            closed = db.lastSucceeded() && !isOpen.value_or(false);
            if (closed || !db.lastSucceeded())
                return false;
            // the table it is on now (another station may have moved it)
            const auto table = quint16(RowValues::toInt(db.queryValue(kAccountTableSql, {saved.id})));
            if (!lockTable(db, table) || isAliasTaken(table) || !db.lastSucceeded())
                return false;
            db.execSQL(kUpdateAccountSql, {saved.aliasName, saved.service, int(saved.persons),
                                           QVariant::fromValue(saved.discount), saved.id});
            // Has to follow the update, in which the database recomputes the discount amount and
            // the total.
            const TArrayOfVariant totals = db.queryRow(kTotalsSql, {saved.id});
            saved.subtotal = RowValues::toMoney(totals, 0);
            saved.discountAmount = RowValues::toMoney(totals, 1);
            saved.total = RowValues::toMoney(totals, 2);
            return db.lastSucceeded();
        });
        if (closed)
            return FormError{kAccountNotOpen, Field::Alias};
        if (aliasTaken)
            return FormError{kAliasTaken, Field::Alias};
        if (outcome != Database::Work::Committed)
            return FormError{QString(), Field::Alias};
    }
    // The failures above have all returned by now, so this is the one place where the caller's
    // record changes.
    record = saved;
    return std::nullopt;
}

const QList<SqlStatement> &statements()
{
    // Holds all the SQL constants of this source; a new one has to be added by hand.
    static const QList<SqlStatement> list = {
        {"opening rule", kOpeningOptionSql}, {"user's open accounts on a table", kUserAccountsOnTableSql},
        {"selected table", kTableSql},       {"open accounts of a table", kOpenAccountsSql},
        {"alias in use", kAliasExistsSql},   {"cancel account", kDeleteAccountSql},

        {"move account", kMoveAccountSql},   {"lock a table", kLockTableSql},
        {"open account", kInsertAccountSql}, {"modify account", kUpdateAccountSql},
        {"stored totals", kTotalsSql},       {"an account's table", kAccountTableSql},
        {"default service", kDefaultServiceSql},
    };
    return list;
}

} // namespace TableAccounts
