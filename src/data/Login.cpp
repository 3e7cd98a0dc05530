/*
 * Checks a user's password, slows down repeated failures and fills the session with the user and
 * permissions. logIn() reads the failure count, refuses while a wait runs, checks the password,
 * then counts the failure or clears the count, and loads the permissions last. The state between
 * attempts lives in the database, keyed by user and station. The rest changes the user's own
 * password and serves the first-use help, with the SQL texts kept together at the top and listed
 * by statements().
 */
#include "data/Login.h"

#include "data/Database.h"
#include "data/MasterRecords.h"
#include "data/Permissions.h"
#include "data/RowValues.h"
#include "data/Session.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace Login {

namespace {

const auto kCheckPasswordSql = u"SELECT f_isSuccessPass(:id, :pass) FROM config"_s;
// The time since the last failure is in milliseconds and is negative when lastFailure lies ahead
// of the database's clock; logIn() handles that case.
const auto kFailuresSql =
    u"SELECT failures, CAST(DATEDIFF(MILLISECOND FROM lastFailure TO CURRENT_TIMESTAMP) AS BIGINT) "
    u"FROM login_failures WHERE id_user = :idUser AND id_station = :idStation"_s;
// RDB$DATABASE has exactly one row, so the source is one pair of user and station. The casts give
// the parameters a type, which Firebird cannot infer in a select list. The first failure inserts a
// count of 1, later ones add 1 and renew the time.
const auto kCountFailureSql =
    u"MERGE INTO login_failures f "
    u"USING (SELECT CAST(:idUser AS INTEGER) AS id_user, CAST(:idStation AS INTEGER) AS id_station "
    u"FROM RDB$DATABASE) s "
    u"ON f.id_user = s.id_user AND f.id_station = s.id_station "
    u"WHEN MATCHED THEN UPDATE SET failures = f.failures + 1, lastFailure = CURRENT_TIMESTAMP "
    u"WHEN NOT MATCHED THEN INSERT (id_user, id_station, failures, lastFailure) "
    u"VALUES (s.id_user, s.id_station, 1, CURRENT_TIMESTAMP)"_s;
const auto kClearFailuresSql = u"DELETE FROM login_failures WHERE id_user = :idUser AND id_station = :idStation"_s;
const auto kPermissionsSql = u"SELECT FIRST(1) json FROM config"_s;
const auto kSetPasswordSql = u"EXECUTE PROCEDURE p_setPass(:id, :pass)"_s;
const auto kHelpShownSql = u"SELECT isShowHelpLogin FROM stations WHERE id = :id"_s;
const auto kHideHelpSql = u"UPDATE stations SET isShowHelpLogin = false WHERE id = :id"_s;
const auto kHelpUsersSql = u"SELECT userName FROM users WHERE NOT isDeleted AND isAuthorized ORDER BY userName"_s;

bool isPasswordOf(Database &db, qint64 idUser, const QString &password)
{
    // a failed check reads as a wrong password
    return db.queryValue(kCheckPasswordSql, {idUser, password}).toBool();
}

QByteArray jsonBytes(const QVariant &value)
{
    // a text of unbounded length arrives as the bytes of a large object
    if (value.metaType() == QMetaType::fromType<QByteArray>())
        return value.toByteArray();
    return value.toString().toUtf8();
}

struct FailureCount
{
    int failures = 0;
    qint64 msSinceLast = 0;
};

FailureCount failuresOf(Database &db, qint64 idUser, quint16 idStation)
{
    // the database's clock: the stations' own clocks may disagree
    const TArrayOfVariant row = db.queryRow(kFailuresSql, {idUser, idStation});
    // No row means no failures on record, so the defaults give no wait.
    if (row.size() < 2)
        return {};
    return {row.at(0).toInt(), row.at(1).toLongLong()};
}

void countFailure(Database &db, qint64 idUser, quint16 idStation)
{
    // one statement, so the count never loses a failure between reading and writing it
    db.execSQL(kCountFailureSql, {idUser, idStation});
}

void clearFailures(Database &db, qint64 idUser, quint16 idStation)
{
    db.execSQL(kClearFailuresSql, {idUser, idStation});
}

} // namespace

// Doubles from the third failure on: 2 failures give 0 seconds, 3 give 1, 5 give 4, 8 give 32, and
// 9 or more give 60.
int waitSecondsAfter(int failures)
{
    const int beyond = failures - kAllowedFailures;
    if (beyond < 0)
        return 0;
    // 2^6 is past the longest wait already; larger shifts would overflow
    return beyond >= 6 ? kLongestWaitSeconds : qMin(kLongestWaitSeconds, 1 << beyond);
}

Outcome logIn(Database &db, TSession &session, const TUser &user, const QString &password, int *retryAfterSeconds,
              Counting counting)
{
    if (retryAfterSeconds)
        *retryAfterSeconds = 0;
    // Refused before any query, so an empty box neither counts as a failure nor waits.
    if (password.isEmpty())
        return Outcome::EmptyPassword;
    const bool perStation = counting == Counting::PerStation;
    // With ByCaller the count stays at zero, so no wait applies here and login_failures is neither
    // read nor written.
    const FailureCount count = perStation ? failuresOf(db, user.id, session.idPc) : FailureCount{};
    // A last failure ahead of the clock (the clock was set back, or summer
    // time ended) would lock the user out for as long: its wait counts as
    // over, and the next failure stamps the time again.
    const qint64 waitLeftMs =
        count.msSinceLast < 0 ? 0 : qint64(waitSecondsAfter(count.failures)) * 1000 - count.msSinceLast;
    // Comes before the password check, so even the right password is refused during the wait, and
    // the refusal does not renew lastFailure.
    if (waitLeftMs > 0) {
        if (retryAfterSeconds)
            *retryAfterSeconds = int((waitLeftMs + 999) / 1000);
        return Outcome::TooManyAttempts;
    }
    if (!isPasswordOf(db, user.id, password)) {
        if (perStation)
            countFailure(db, user.id, session.idPc);
        return Outcome::WrongPassword;
    }
    // The password was right, so the count goes even if the permissions turn out to be missing
    // below.
    if (perStation)
        clearFailures(db, user.id, session.idPc);
    // The session is first touched here; the earlier returns leave it as it came in.
    session.idUser = quint16(user.id);
    session.userName = user.username;
    const TArrayOfVariant row = db.queryRow(kPermissionsSql);
    const std::optional<Permissions> permissions =
        row.isEmpty() ? std::nullopt : Permissions::fromJson(jsonBytes(row.first()), user.id);
    if (!permissions) {
        // without its permissions nobody is half logged in
        session.idUser = 0;
        session.userName.clear();
        session.setPermissions({});
        return Outcome::NoPermissions;
    }
    session.setPermissions(*permissions);
    return Outcome::LoggedIn;
}

QString message(Outcome outcome, int retryAfterSeconds)
{
    switch (outcome) {
    case Outcome::LoggedIn:
        return {};
    case Outcome::EmptyPassword:
        return u"Contraseña vacía."_s;
    case Outcome::WrongPassword:
        return u"Contraseña incorrecta."_s;
    case Outcome::NoPermissions:
        return u"No se encontraron los permisos de tu usuario. Un administrador debe revisarlos en "
               u"\"Configuración | Usuarios\"."_s;
    case Outcome::TooManyAttempts: {
        // Never says 0 seconds, even when the caller passes no wait.
        const int seconds = qMax(1, retryAfterSeconds);
        return u"Demasiados intentos fallidos. Espera %1 %2 e inténtalo de nuevo."_s.arg(seconds).arg(
            seconds == 1 ? u"segundo"_s : u"segundos"_s);
    }
    }
    return {};
}

// Checks the boxes in order and stops at the first problem, so each press reports one thing. The
// current password is verified before the new one is looked at. A wrong current password clears
// all the boxes, an unfit or unconfirmed new one clears only the new pair, and an empty box clears
// nothing.
PasswordChangeStep changeOwnPassword(Database &db, const TSession &session, const QString &oldPassword,
                                     const QString &newPassword, const QString &confirmation)
{
    if (oldPassword.isEmpty())
        return {u"Contraseña actual vacía."_s, Field::Old};
    if (!isPasswordOf(db, session.idUser, oldPassword))
        return {u"Contraseña actual incorrecta."_s, Field::Old, true};
    if (newPassword.isEmpty())
        return {u"Nueva contraseña vacía."_s, Field::New};
    // the page's box already keeps to the rule; this holds whatever the caller
    if (!isAllowedNewPassword(newPassword))
        return {u"La contraseña debe tener de 1 a %1 dígitos."_s.arg(kLongestNewPassword), Field::New, false, true};
    if (confirmation.isEmpty())
        return {u"Confirmación de contraseña vacía."_s, Field::Confirm};
    if (confirmation != newPassword)
        return {u"Nueva contraseña y confirmación diferentes."_s, Field::New, false, true};
    // a failure has shown its error box; the password page stays as it is
    if (!db.execSQL(kSetPasswordSql, {session.idUser, newPassword}))
        return {};
    return {{}, Field::None, false, false, true};
}

bool isHelpShown(Database &db, quint16 idPc)
{
    return db.queryValue(kHelpShownSql, {idPc}).toBool();
}

bool hideHelp(Database &db, quint16 idPc)
{
    return db.execSQL(kHideHelpSql, {idPc});
}

// The password check here is a plain query outside logIn(), so it leaves the failure counts alone.
HelpFacts helpFacts(Database &db, const QString &initialPassword)
{
    HelpFacts facts;
    for (const TArrayOfVariant &row : db.queryRows(kHelpUsersSql))
        facts.users.append(RowValues::toText(row, 0));
    // the super-administrator is user 1
    facts.adminHasInitialPassword = RowValues::toBool(db.queryValue(kCheckPasswordSql, {1, initialPassword}));
    return facts;
}

// Built on the first call and kept until the program ends, so the reference stays valid. A
// statement added at the top must be added here too, or callers of this list will not see it.
const QList<SqlStatement> &statements()
{
    static const QList<SqlStatement> list = {
        {"check password", kCheckPasswordSql},      {"failed logins", kFailuresSql},
        {"count a failed login", kCountFailureSql}, {"clear failed logins", kClearFailuresSql},
        {"permissions", kPermissionsSql},           {"set password", kSetPasswordSql},
        {"first-use help flag", kHelpShownSql},     {"hide first-use help", kHideHelpSql},
        {"users of the help", kHelpUsersSql},
    };
    return list;
}

} // namespace Login
