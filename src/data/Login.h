#pragma once

#include "data/PasswordRule.h"
#include "data/SqlStatement.h"

#include <QString>
#include <QStringList>

class Database;
class TUser;
struct TSession;

// Logging in and changing one's own password. The database checks passwords
// (f_isSuccessPass); the permissions come from the permissions JSON.
namespace Login {

enum class Outcome {
    LoggedIn,
    EmptyPassword,   // "Contraseña vacía."
    WrongPassword,   // "Contraseña incorrecta." (also when the check itself failed)
    NoPermissions,   // the permissions JSON has no member for the user, or is not an object
    TooManyAttempts, // refused without checking the password: see kAllowedFailures
};

// Failed logins are counted per user and station (table login_failures) to
// slow guessing down. The first kAllowedFailures failures cost nothing;
// after n failures each further attempt waits waitSecondsAfter(n) seconds
// from the last failure, by the database's clock. Refused attempts are not
// failures, and a successful login clears the count.
inline constexpr int kAllowedFailures = 3;
inline constexpr int kLongestWaitSeconds = 60;
// 2^(failures - kAllowedFailures) seconds, at most kLongestWaitSeconds;
// 0 while the failures are allowed ones.
int waitSecondsAfter(int failures);

// Who counts the failures: the stations count theirs in login_failures; the
// phones' server keeps counts of its own (PhoneGuard), so that guesses on
// phones never lock a user out of the stations.
enum class Counting { PerStation, ByCaller };

// On success the session holds the user and the permissions; otherwise the
// session is left logged out. With TooManyAttempts, *retryAfterSeconds is
// how long the user still has to wait (never with Counting::ByCaller).
Outcome logIn(Database &db, TSession &session, const TUser &user, const QString &password,
              int *retryAfterSeconds = nullptr, Counting counting = Counting::PerStation);

// The message the login page shows for an outcome (the wait is that of
// TooManyAttempts).
QString message(Outcome outcome, int retryAfterSeconds = 0);

// The rule of the passwords users choose: data/PasswordRule.h.

// The boxes of the password page.
enum class Field { None, Old, New, Confirm };

// One press of "Aceptar" on the password page: what to say, where to put the
// focus and which boxes to clear. done is true when the password was changed.
struct PasswordChangeStep
{
    QString message;
    Field focus = Field::None;
    bool clearAll = false;
    bool clearNewAndConfirm = false;
    bool done = false;
};

PasswordChangeStep changeOwnPassword(Database &db, const TSession &session, const QString &oldPassword,
                                     const QString &newPassword, const QString &confirmation);

// Whether the first-use help shows on this station.
bool isHelpShown(Database &db, quint16 idPc);
// "No volver a mostrar": this station only.
bool hideHelp(Database &db, quint16 idPc);

// What the first-use help says of the database in use: who may log in (the
// authorised users, by name) and whether "admin" still has the password the
// database was created with.
struct HelpFacts
{
    QStringList users;
    bool adminHasInitialPassword = false;
};
HelpFacts helpFacts(Database &db, const QString &initialPassword);

// The statements of the calls above.
const QList<SqlStatement> &statements();

} // namespace Login
