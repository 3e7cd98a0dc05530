/*
 * Joins two stores into one list of users: the rows of the users table, and the permissions kept
 * in a single JSON text in the config row. load merges them in memory. save and remove change both
 * inside one unit of work, and both start by reading the JSON through the locking select, so the
 * whole text can be written back without losing a member another station has just changed. A
 * caller gets an id or true only when the work was committed.
 */
#include "admin/Users.h"

#include "data/Database.h"
#include "data/Log.h"
#include "data/PasswordRule.h"
#include "data/Permissions.h"

#include <QJsonDocument>
#include <QJsonObject>

using namespace Qt::StringLiterals;

namespace Users {

namespace {

const auto kListSql = u"SELECT id, username, namefull, phone, isAuthorized FROM users WHERE NOT isDeleted "
                      u"ORDER BY username"_s;
// Takes no lock, since load only shows the permissions and does not write them back.
const auto kJsonSql = u"SELECT FIRST(1) json FROM config"_s;
// the config row locked for the read-modify-write of the permissions
const auto kJsonLockedSql = u"SELECT json FROM config WITH LOCK"_s;
const auto kNameTakenSql = u"SELECT 1 FROM users WHERE username = :username AND id <> :id"_s;
const auto kAddSql = u"INSERT INTO users(username, isAuthorized, namefull, phone) "
                     u"values(:username, :authorized, :namefull, :phone) RETURNING id"_s;
const auto kModifySql = u"UPDATE users SET username = :username, isAuthorized = :isAuthorized, "
                        u"namefull = :namefull, phone = :phone WHERE id = :id"_s;
const auto kSetPassSql = u"EXECUTE PROCEDURE p_setPass(:id, :pass)"_s;
const auto kWriteJsonSql = u"UPDATE config SET json = :json"_s;
const auto kDeleteSql = u"UPDATE users SET isDeleted = true WHERE id = :id"_s;

const auto kSaveFailed = u"No se pudo guardar el usuario; quedó como estaba."_s;
const auto kDeleteFailed = u"No se pudo eliminar el usuario; quedó como estaba."_s;

QByteArray jsonBytes(const QVariant &value)
{
    // a text of unbounded length arrives as the bytes of a large object
    if (value.metaType() == QMetaType::fromType<QByteArray>())
        return value.toByteArray();
    // A null value ends here as an empty array.
    return value.toString().toUtf8();
}

// Empty text, or text that is not a JSON object, gives an empty object, so the first permissions
// saved start from {}.
QJsonObject members(const QVariant &json)
{
    return QJsonDocument::fromJson(jsonBytes(json)).object();
}

QString compact(const QJsonObject &object)
{
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

// The values go in by position, so their order has to follow that of Permissions.
Permissions permissionsOf(const TUser &user)
{
    return {user.isAdmin, user.isEditPriceArticleOfAccount, user.isDelArticleOfAccount, user.isCancelAccounts,
            user.isCashier};
}

} // namespace

QString nameTaken(const QString &username)
{
    return u"El usuario \"%1\" ya existe"_s.arg(username);
}

QString badPassword()
{
    return u"La contraseña debe tener de 1 a %1 dígitos."_s.arg(kLongestNewPassword);
}

QList<TUser> load(Database &db)
{
    const QList<TArrayOfVariant> rows = db.queryRows(kListSql);
    // Read once for the whole list; each user's member is then picked out of the same bytes.
    const QByteArray json = jsonBytes(db.queryValue(kJsonSql));
    QList<TUser> users;
    users.reserve(rows.size());
    for (const TArrayOfVariant &row : rows) {
        TUser user = TUser::fromEditorRow(row);
        user.setPermissions(Permissions::fromJson(json, user.id).value_or(Permissions()).toFlags());
        db.log().appendRecord(user.toString());
        users.append(user);
    }
    return users;
}

bool isNameTaken(Database &db, const QString &username, qint32 idUser)
{
    return !db.queryRow(kNameTakenSql, {username, idUser}).isEmpty();
}

std::optional<qint32> save(Database &db, const TUser &user, const std::optional<QString> &password)
{
    const bool adding = user.id == 0;
    // Refused before the unit of work starts, so nothing is locked or written.
    if (adding && !password)
        return std::nullopt;
    qint32 id = user.id;
    const Database::Work work = db.unitOfWork(kSaveFailed, [&] {
        // Set again on entry, so that a repeated run does not start with the id of an insert that
        // was undone.
        id = user.id;
        // The config row is locked before the users row is touched, here as in remove; with one
        // common order, two stations wait for each other instead of deadlocking.
        const QVariant json = db.queryValue(kJsonLockedSql);
        // A failed read must stop here: it would look like an empty JSON, and the write at the end
        // would then erase the other users' permissions.
        if (!db.lastSucceeded())
            return false;
        if (adding) {
            // The new id is needed at once, for the password and for the name of the JSON member.
            id = qint32(db.queryValue(kAddSql, {user.username, user.isAuthorized, user.namefull, user.phone}).toInt());
            if (!db.lastSucceeded() || id <= 0)
                return false;
        } else if (!db.execSQL(kModifySql, {user.username, user.isAuthorized, user.namefull, user.phone, id})) {
            return false;
        }
        // the hash is made and stored by the database, out of the stations' reach
        if (password && !db.execSQL(kSetPassSql, {id, *password}))
            return false;
        // Returning true still commits the row and the password written above; only the JSON is
        // skipped.
        if (id == kSuperAdmin)
            return true; // its permissions stay as they are
        QJsonObject object = members(json);
        // Replaces the member of that name or adds it, leaving the others alone: user 7 is stored
        // under "7".
        object.insert(QString::number(id), permissionsOf(user).toFlags());
        return db.execSQL(kWriteJsonSql, {compact(object)});
    });
    // The block may have set id before the work was undone, so it is handed out only after a
    // commit.
    if (work != Database::Work::Committed)
        return std::nullopt;
    return id;
}

bool remove(Database &db, qint32 idUser)
{
    if (idUser == kSuperAdmin)
        return false;
    const Database::Work work = db.unitOfWork(kDeleteFailed, [&] {
        const QVariant json = db.queryValue(kJsonLockedSql);
        if (!db.lastSucceeded())
            return false;
        QJsonObject object = members(json);
        object.remove(QString::number(idUser));
        // If either statement fails the block returns false, so a user is not left marked deleted
        // with its permissions still there, nor the reverse.
        return db.execSQL(kWriteJsonSql, {compact(object)}) && db.execSQL(kDeleteSql, {idUser});
    });
    return work == Database::Work::Committed;
}

const QList<SqlStatement> &statements()
{
    static const QList<SqlStatement> list = {
        {"users", kListSql},
        {"permissions", kJsonSql},
        {"permissions, locked", kJsonLockedSql},
        {"name taken", kNameTakenSql},
        {"add", kAddSql},
        {"modify", kModifySql},
        {"new password", kSetPassSql},
        {"write permissions", kWriteJsonSql},
        {"delete", kDeleteSql},
    };
    return list;
}

} // namespace Users
