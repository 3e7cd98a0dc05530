#pragma once

#include <QString>

class Database;
class TUser;
struct TSession;

// Logging in and changing one's own password. The database checks passwords
// (f_isSuccessPass); the permissions come from the permissions JSON.
namespace Login {

enum class Outcome {
    LoggedIn,
    EmptyPassword, // "Contraseña vacía."
    WrongPassword, // "Contraseña incorrecta." (also when the check itself failed)
    NoPermissions, // the permissions JSON has no member for the user, or is not an object
};

// On success the session holds the user and the permissions; otherwise the
// session is left logged out.
Outcome logIn(Database &db, TSession &session, const TUser &user, const QString &password);

// The message the login page shows for an outcome.
QString message(Outcome outcome);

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

} // namespace Login
