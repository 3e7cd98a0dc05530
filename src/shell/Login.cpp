/*
 * Decides logins and password changes without touching a widget: the caller gets an outcome or a
 * step and shows it. Passwords are checked and stored inside the database, and both jobs share one
 * helper for the check. A login checks the password first, then fills the session and reads the
 * user's permissions from the JSON in config, undoing the session when there are none.
 */
#include "shell/Login.h"

#include "data/Database.h"
#include "data/MasterRecords.h"
#include "data/Permissions.h"
#include "shell/Session.h"

using namespace Qt::StringLiterals;

namespace Login {

namespace {

bool isPasswordOf(Database &db, qint64 idUser, const QString &password)
{
    // a failed check reads as a wrong password
    return db.queryValue(u"SELECT f_isSuccessPass(:id, :pass) FROM config"_s, {idUser, password}).toBool();
}

QByteArray jsonBytes(const QVariant &value)
{
    // a text of unbounded length arrives as the bytes of a large object
    if (value.metaType() == QMetaType::fromType<QByteArray>())
        return value.toByteArray();
    return value.toString().toUtf8();
}

} // namespace

Outcome logIn(Database &db, TSession &session, const TUser &user, const QString &password)
{
    if (password.isEmpty())
        return Outcome::EmptyPassword;
    if (!isPasswordOf(db, user.id, password))
        return Outcome::WrongPassword;
    // Reached only once the password matched. The session is filled before the permissions are
    // known, so the failure branch below has to undo both fields.
    session.idUser = quint16(user.id);
    session.userName = user.username;
    const TArrayOfVariant row = db.queryRow(u"SELECT FIRST(1) json FROM config"_s);
    const std::optional<Permissions> permissions =
        row.isEmpty() ? std::nullopt : Permissions::fromJson(jsonBytes(row.first()), user.id);
    if (!permissions) {
        // without its permissions nobody is half logged in
        session.idUser = 0;
        session.userName.clear();
        // Replaces permissions that an earlier user may have left in the session.
        session.setPermissions({});
        return Outcome::NoPermissions;
    }
    session.setPermissions(*permissions);
    return Outcome::LoggedIn;
}

QString message(Outcome outcome)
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
    }
    // The switch has no default, so a compiler can warn about an outcome without a message; this
    // return covers the path after it.
    return {};
}

// The first check that fails decides the step, so the new password is looked at only after the
// current one was accepted.
PasswordChangeStep changeOwnPassword(Database &db, const TSession &session, const QString &oldPassword,
                                     const QString &newPassword, const QString &confirmation)
{
    if (oldPassword.isEmpty())
        return {u"Contraseña actual vacía."_s, Field::Old};
    if (!isPasswordOf(db, session.idUser, oldPassword))
        return {u"Contraseña actual incorrecta."_s, Field::Old, true};
    if (newPassword.isEmpty())
        return {u"Nueva contraseña vacía."_s, Field::New};
    if (confirmation.isEmpty())
        return {u"Confirmación de contraseña vacía."_s, Field::Confirm};
    // With 1234 and 1243 both new boxes are cleared and the focus returns to the first, while the
    // current password stays typed.
    if (confirmation != newPassword)
        return {u"Nueva contraseña y confirmación diferentes."_s, Field::New, false, true};
    // a failure has shown its error box; the password page stays as it is
    if (!db.execSQL(u"EXECUTE PROCEDURE p_setPass(:id, :pass)"_s, {session.idUser, newPassword}))
        return {};
    return {{}, Field::None, false, false, true};
}

bool isHelpShown(Database &db, quint16 idPc)
{
    return db.queryValue(u"SELECT isShowHelpLogin FROM stations WHERE id = :id"_s, {idPc}).toBool();
}

bool hideHelp(Database &db, quint16 idPc)
{
    return db.execSQL(u"UPDATE stations SET isShowHelpLogin = false WHERE id = :id"_s, {idPc});
}

} // namespace Login
