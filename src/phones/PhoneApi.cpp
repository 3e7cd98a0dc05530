#include "phones/PhoneApi.h"

#include "data/Database.h"
#include "data/Login.h"
#include "data/MasterRecords.h"
#include "data/Permissions.h"
#include "data/RowValues.h"
#include "data/Session.h"
#include "floor/FloorPlan.h"
#include "floor/TableAccounts.h"
#include "phones/PhoneSessions.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>

#include <optional>

using namespace Qt::StringLiterals;

namespace {

const auto kRegisterSql =
    u"MERGE INTO devices d "
    u"USING (SELECT CAST(:codeDevice AS VARCHAR(64)) AS codeDevice, CAST(:mark AS VARCHAR(64)) AS mark, "
    u"CAST(:model AS VARCHAR(64)) AS model FROM RDB$DATABASE) s "
    u"ON d.codeDevice = s.codeDevice "
    u"WHEN MATCHED THEN UPDATE SET mark = s.mark, model = s.model "
    u"WHEN NOT MATCHED THEN INSERT (codeDevice, mark, model) VALUES (s.codeDevice, s.mark, s.model)"_s;
const auto kDeviceSql = u"SELECT FIRST(1) isAuthorized FROM devices WHERE codeDevice = :codeDevice"_s;
const auto kUserByNameSql =
    u"SELECT id, username FROM users WHERE NOT isDeleted AND isAuthorized AND username = :username"_s;
const auto kUserSql = u"SELECT id, username FROM users WHERE NOT isDeleted AND isAuthorized AND id = :id"_s;
const auto kPermissionsSql = u"SELECT FIRST(1) json FROM config"_s;

// The longest texts the devices table keeps.
constexpr qsizetype kLongestCode = 64;
constexpr qsizetype kShortestCode = 8;
constexpr qsizetype kLongestMarkOrModel = 64;
// Numeric passwords are short; a longer text is no password of ours.
constexpr qsizetype kLongestPassword = 32;
constexpr qsizetype kLongestUserName = 64;

const auto kDatabaseFailed = u"No se pudo consultar la base de datos. Inténtalo de nuevo."_s;
const auto kNotAuthorized = u"Este teléfono no está autorizado. Pide a un administrador que lo autorice."_s;
const auto kNotRegistered = u"Este teléfono no está registrado."_s;
const auto kNoSession = u"Tu sesión terminó. Vuelve a entrar."_s;

PhoneApi::Reply refusal(int status, const QString &message)
{
    return {status, QJsonObject{{u"error"_s, message}}};
}

PhoneApi::Reply badField(const QString &field)
{
    return refusal(400, u"Datos no válidos: falta \"%1\" o no es correcto."_s.arg(field));
}

// The device's code as the page makes it (a UUID); letters, digits and dashes only.
bool isDeviceCode(const QString &code)
{
    if (code.size() < kShortestCode || code.size() > kLongestCode)
        return false;
    return std::all_of(code.cbegin(), code.cend(), [](QChar c) {
        return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'-';
    });
}

// The database keeps these in Latin-1 and refuses what it cannot hold, so
// they are checked here, where the phone can be told.
bool isStorableText(const QString &text, qsizetype longest)
{
    if (text.size() > longest)
        return false;
    return std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() < 256 && c.isPrint(); });
}

std::optional<QJsonObject> jsonObject(const QByteArray &body)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    return document.object();
}

// A text member, or nothing when it is missing or not a text.
std::optional<QString> text(const QJsonObject &object, const QString &name)
{
    const QJsonValue value = object.value(name);
    if (!value.isString())
        return std::nullopt;
    return value.toString();
}

QByteArray jsonBytes(const QVariant &value)
{
    // a text of unbounded length arrives as the bytes of a large object
    if (value.metaType() == QMetaType::fromType<QByteArray>())
        return value.toByteArray();
    return value.toString().toUtf8();
}

} // namespace

struct PhoneApi::Caller
{
    std::optional<Reply> refused;
    TSession session;
};

PhoneApi::PhoneApi(Database &db, PhoneSessions &sessions, quint16 idStation)
    : m_db(db), m_sessions(sessions), m_idStation(idStation)
{}

PhoneApi::Reply PhoneApi::handle(const Request &request)
{
    const bool isGet = request.method == "GET";
    const bool isPost = request.method == "POST";
    if (request.body.size() > kLongestBody)
        return refusal(413, u"Los datos enviados son demasiado grandes."_s);

    const auto bodyObject = [&request]() { return jsonObject(request.body); };
    if (request.path == u"/api/devices/status" && isGet)
        return deviceStatus(request.query);
    if (request.path == u"/api/devices/register" && isPost) {
        const std::optional<QJsonObject> body = bodyObject();
        return body ? registerDevice(*body) : refusal(400, u"Datos no válidos: se esperaba un objeto JSON."_s);
    }
    if (request.path == u"/api/login" && isPost) {
        const std::optional<QJsonObject> body = bodyObject();
        return body ? logIn(*body) : refusal(400, u"Datos no válidos: se esperaba un objeto JSON."_s);
    }
    if (request.path == u"/api/logout" && isPost)
        return logOut(request.token);
    if (request.path == u"/api/floor" && isGet) {
        Caller who = caller(request.token);
        return who.refused ? *who.refused : floor(who.session);
    }
    return notFound();
}

PhoneApi::Reply PhoneApi::notFound()
{
    return refusal(404, u"No existe esa dirección."_s);
}

std::optional<bool> PhoneApi::isAuthorized(const QString &deviceCode, bool *failed)
{
    const TArrayOfVariant row = m_db.queryRow(kDeviceSql, {deviceCode});
    *failed = !m_db.lastSucceeded();
    if (*failed || row.isEmpty())
        return std::nullopt;
    return RowValues::toBool(row, 0);
}

PhoneApi::Reply PhoneApi::registerDevice(const QJsonObject &body)
{
    const std::optional<QString> code = text(body, u"code"_s);
    if (!code || !isDeviceCode(*code))
        return badField(u"code"_s);
    const std::optional<QString> mark = text(body, u"mark"_s);
    if (!mark || !isStorableText(*mark, kLongestMarkOrModel))
        return badField(u"mark"_s);
    const std::optional<QString> model = text(body, u"model"_s);
    if (!model || !isStorableText(*model, kLongestMarkOrModel))
        return badField(u"model"_s);
    // registering again only refreshes the description: the authorization stays as the administrator left it
    if (!m_db.execSQL(kRegisterSql, {*code, mark->trimmed(), model->trimmed()}))
        return refusal(503, kDatabaseFailed);
    bool failed = false;
    const std::optional<bool> authorized = isAuthorized(*code, &failed);
    if (failed || !authorized)
        return refusal(503, kDatabaseFailed);
    return {200, QJsonObject{{u"authorized"_s, *authorized}}};
}

PhoneApi::Reply PhoneApi::deviceStatus(const QUrlQuery &query)
{
    const QString code = query.queryItemValue(u"code"_s, QUrl::FullyDecoded);
    if (!isDeviceCode(code))
        return badField(u"code"_s);
    bool failed = false;
    const std::optional<bool> authorized = isAuthorized(code, &failed);
    if (failed)
        return refusal(503, kDatabaseFailed);
    if (!authorized)
        return refusal(404, kNotRegistered);
    return {200, QJsonObject{{u"authorized"_s, *authorized}}};
}

PhoneApi::Reply PhoneApi::logIn(const QJsonObject &body)
{
    const std::optional<QString> code = text(body, u"code"_s);
    if (!code || !isDeviceCode(*code))
        return badField(u"code"_s);
    const std::optional<QString> userName = text(body, u"user"_s);
    if (!userName || userName->isEmpty() || userName->size() > kLongestUserName)
        return badField(u"user"_s);
    const std::optional<QString> password = text(body, u"password"_s);
    if (!password || password->size() > kLongestPassword)
        return badField(u"password"_s);

    bool failed = false;
    const std::optional<bool> authorized = isAuthorized(*code, &failed);
    if (failed)
        return refusal(503, kDatabaseFailed);
    if (!authorized.value_or(false))
        return refusal(403, kNotAuthorized);
    // only authorized phones get this far, so the counts cannot be flooded with made-up codes
    if (const qint64 waitMs = m_sessions.waitLeftMs(*code); waitMs > 0) {
        const int seconds = int((waitMs + 999) / 1000);
        Reply reply = refusal(429, Login::message(Login::Outcome::TooManyAttempts, seconds));
        reply.body.insert(u"retryAfter"_s, seconds);
        return reply;
    }

    const TArrayOfVariant row = m_db.queryRow(kUserByNameSql, {*userName});
    if (!m_db.lastSucceeded())
        return refusal(503, kDatabaseFailed);
    if (row.isEmpty()) {
        // an unknown name is a failed guess too
        m_sessions.countFailure(*code);
        return refusal(401, u"Usuario o contraseña incorrectos."_s);
    }
    const TUser user = TUser::fromLoginRow(row);
    TSession session;
    session.idPc = m_idStation;
    int retryAfter = 0;
    const Login::Outcome outcome = Login::logIn(m_db, session, user, *password, &retryAfter);
    switch (outcome) {
    case Login::Outcome::LoggedIn:
        break;
    case Login::Outcome::EmptyPassword:
        return refusal(400, Login::message(outcome));
    case Login::Outcome::WrongPassword:
        m_sessions.countFailure(*code);
        return refusal(401, Login::message(outcome));
    case Login::Outcome::TooManyAttempts: {
        Reply reply = refusal(429, Login::message(outcome, retryAfter));
        reply.body.insert(u"retryAfter"_s, qMax(1, retryAfter));
        return reply;
    }
    case Login::Outcome::NoPermissions:
        return refusal(403, Login::message(outcome));
    }
    m_sessions.clearFailures(*code);
    const QByteArray token = m_sessions.open({*code, session.idUser, session.userName});
    return {200, QJsonObject{{u"token"_s, QString::fromLatin1(token)}, {u"user"_s, session.userName}}};
}

PhoneApi::Reply PhoneApi::logOut(const QByteArray &token)
{
    m_sessions.close(token);
    return {200, QJsonObject{}};
}

PhoneApi::Caller PhoneApi::caller(const QByteArray &token)
{
    Caller who;
    const std::optional<PhoneSessions::Session> session = token.isEmpty() ? std::nullopt : m_sessions.use(token);
    if (!session) {
        who.refused = refusal(401, kNoSession);
        return who;
    }
    bool failed = false;
    const std::optional<bool> authorized = isAuthorized(session->deviceCode, &failed);
    if (failed) {
        who.refused = refusal(503, kDatabaseFailed);
        return who;
    }
    if (!authorized.value_or(false)) {
        // unauthorized or deleted: its logins end now, not at their expiry
        m_sessions.closeDevice(session->deviceCode);
        who.refused = refusal(403, kNotAuthorized);
        return who;
    }
    const TArrayOfVariant user = m_db.queryRow(kUserSql, {int(session->idUser)});
    const TArrayOfVariant json = user.isEmpty() ? TArrayOfVariant{} : m_db.queryRow(kPermissionsSql);
    if (!m_db.lastSucceeded()) {
        who.refused = refusal(503, kDatabaseFailed);
        return who;
    }
    const std::optional<Permissions> permissions =
        json.isEmpty() ? std::nullopt : Permissions::fromJson(jsonBytes(json.first()), session->idUser);
    if (user.isEmpty() || !permissions) {
        // the user was deleted, unauthorized or lost the permissions meanwhile
        m_sessions.close(token);
        who.refused = refusal(401, kNoSession);
        return who;
    }
    who.session.idPc = m_idStation;
    who.session.idUser = session->idUser;
    who.session.userName = RowValues::toText(user, 1);
    who.session.setPermissions(*permissions);
    return who;
}

PhoneApi::Reply PhoneApi::floor(const TSession &session)
{
    const FloorPlan::Floor plan = FloorPlan::load(m_db);
    if (!m_db.lastSucceeded())
        return refusal(503, kDatabaseFailed);
    const int option = TableAccounts::openingOption(m_db);
    QJsonArray tables;
    for (const TTable &table : plan.tables) {
        tables.append(QJsonObject{
            {u"id"_s, int(table.id)},
            {u"description"_s, table.description},
            {u"isFree"_s, table.isFree},
            {u"mayTake"_s, TableAccounts::mayTakeTable(m_db, session, table, option)},
            {u"assignedUser"_s, table.userAsigned},
        });
    }
    if (!m_db.lastSucceeded())
        return refusal(503, kDatabaseFailed);
    return {200, QJsonObject{{u"user"_s, session.userName}, {u"tables"_s, tables}}};
}

const QList<SqlStatement> &PhoneApi::statements()
{
    static const QList<SqlStatement> list = {
        {"register a phone", kRegisterSql},
        {"a phone's authorization", kDeviceSql},
        {"a user who can log in, by name", kUserByNameSql},
        {"a user who can log in, by id", kUserSql},
        {"permissions", kPermissionsSql},
    };
    return list;
}
