#pragma once

#include "data/MasterRecords.h"
#include "data/SqlStatement.h"

#include <QList>
#include <QString>

#include <optional>

class Database;

// The users and their permissions, as the users editor keeps them: the
// users' rows, and one member per user (named by its id) in the permissions
// JSON of the config row. Widget-free; TFrUsers shows it.
namespace Users {

// The super-admin: never deleted, its permissions never changed here.
inline constexpr qint32 kSuperAdmin = 1;

inline const QString kEmptyUser = QStringLiteral("Usuario vacío");
inline const QString kEmptyPassword = QStringLiteral("Contraseña vacía.");
inline const QString kDifferentPasswords = QStringLiteral("Contraseñas diferentes.");
inline const QString kSuperAdminNotDeleted =
    QStringLiteral("El usuario seleccionado no puede ser eliminado porque es el super-admin");
QString nameTaken(const QString &username);
// The password rule of the program (1 to 8 digits), for a password typed here.
QString badPassword();

// The users not deleted, by name, each with its permissions from the JSON (a
// user without a member has none) and logged.
QList<TUser> load(Database &db);

// Whether another user (deleted ones included) has the name.
bool isNameTaken(Database &db, const QString &username, qint32 idUser);

// Adds (id 0) or modifies a user with its permissions, and sets its password
// when one is given (always when adding), as one unit of work with the
// permissions JSON locked while it is read, changed and written back: two
// administrators saving different users at once keep both members. The
// super-admin keeps its permissions. The user's id, or nothing when the
// database failed (its box was shown).
std::optional<qint32> save(Database &db, const TUser &user, const std::optional<QString> &password);

// Marks a user deleted and removes its member from the JSON, together.
// False for the super-admin or when the database failed.
bool remove(Database &db, qint32 idUser);

const QList<SqlStatement> &statements();

} // namespace Users
