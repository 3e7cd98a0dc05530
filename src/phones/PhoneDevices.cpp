/*
 * Answers the calls a phone makes before it has a session (registering itself, asking whether it
 * is authorized, logging in) and the call that ends a session. route picks the handler by path and
 * method, and the handlers check the fields they were sent before using them in a query. The
 * devices table holds the registrations, while PhoneGuard, reached through m_sessions, keeps their
 * clocks and the failure counts, so a row and its clock have to be added and dropped together. A
 * login has to pass the phone's authorization and the guard's wait before its password is tried.
 */
#include "phones/PhoneDevices.h"

#include "data/Database.h"
#include "data/Login.h"
#include "data/MasterRecords.h"
#include "data/RowValues.h"
#include "data/Session.h"
#include "phones/PhoneGuard.h"
#include "phones/PhoneSessions.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

using Reply = PhoneApi::Reply;

// The one-row select from RDB$DATABASE gives MERGE its source, and the casts give the parameters
// their types. A matched row gets a new mark and model but keeps its alias. The INSERT does not
// name isAuthorized, so a new row takes the column's default.
const auto kRegisterSql =
    u"MERGE INTO devices d "
    u"USING (SELECT CAST(:codeDevice AS VARCHAR(64)) AS codeDevice, CAST(:mark AS VARCHAR(64)) AS mark, "
    u"CAST(:model AS VARCHAR(64)) AS model FROM RDB$DATABASE) s "
    u"ON d.codeDevice = s.codeDevice "
    u"WHEN MATCHED THEN UPDATE SET mark = s.mark, model = s.model "
    u"WHEN NOT MATCHED THEN INSERT (codeDevice, mark, model) VALUES (s.codeDevice, s.mark, s.model)"_s;
// No row means the phone is not registered, which isAuthorized keeps apart from a row that says
// false.
const auto kDeviceSql = u"SELECT FIRST(1) isAuthorized FROM devices WHERE codeDevice = :codeDevice"_s;
// Gives one row even when the table is empty: first how many phones are unauthorized, named by an
// administrator or not, then how many rows carry this code, 0 for a new phone.
const auto kWaitingSql = u"SELECT COUNT(*), (SELECT COUNT(*) FROM devices WHERE codeDevice = :codeDevice) FROM devices "
                         u"WHERE NOT isAuthorized"_s;
// The registrations nobody has looked at yet: unauthorized and without an
// alias (an administrator who named one is deciding on it).
const auto kUntouchedSql =
    u"SELECT codeDevice FROM devices WHERE NOT isAuthorized AND COALESCE(aliasDevice, '') = ''"_s;
// Repeats the conditions of kUntouchedSql, so a phone authorized or named after that list was read
// is not deleted; the statement then affects no rows.
const auto kLetGoSql =
    u"DELETE FROM devices WHERE codeDevice = :codeDevice AND NOT isAuthorized AND COALESCE(aliasDevice, '') = ''"_s;
const auto kUserByNameSql =
    u"SELECT id, username FROM users WHERE NOT isDeleted AND isAuthorized AND username = :username"_s;

// The longest texts the devices table keeps.
constexpr qsizetype kLongestCode = 64;
constexpr qsizetype kShortestCode = 8;
// The same 64 as in the casts of kRegisterSql; the two have to change together.
constexpr qsizetype kLongestMarkOrModel = 64;
// Phones waiting for authorization at most: anyone on the network can
// register one, and the administrator's list must stay readable.
constexpr qint64 kMostWaiting = 20;
// Numeric passwords are short; a longer text is no password of ours.
constexpr qsizetype kLongestPassword = 32;
constexpr qsizetype kLongestUserName = 64;

// The device's code as the page makes it (a UUID); letters, digits and dashes only.
bool isDeviceCode(const QString &code)
{
    if (code.size() < kShortestCode || code.size() > kLongestCode)
        return false;
    // The ranges are spelled out because QChar::isLetterOrNumber would also accept accented
    // letters and other scripts.
    return std::all_of(code.cbegin(), code.cend(), [](QChar c) {
        return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'-';
    });
}

// A refusal that tells the phone how many seconds to wait before it tries again.
Reply tooManyAttempts(const QString &message, int seconds)
{
    Reply reply = PhoneJson::refusal(429, message);
    reply.body.insert(u"retryAfter"_s, seconds);
    return reply;
}

} // namespace

// Keeps references, so the database and the sessions have to outlive this object.
PhoneDevices::PhoneDevices(Database &db, PhoneSessions &sessions, quint16 idStation)
    : m_db(db), m_sessions(sessions), m_idStation(idStation)
{}

std::optional<Reply> PhoneDevices::route(const PhoneApi::Request &request)
{
    const bool isGet = request.method == "GET";
    const bool isPost = request.method == "POST";
    if (request.path == u"/api/devices/status" && isGet)
        return deviceStatus(request.query);
    if (request.path == u"/api/devices/register" && isPost)
        return PhoneJson::withObject(request.body,
                                     [&](const QJsonObject &body) { return registerDevice(body, request.peer); });
    if (request.path == u"/api/login" && isPost)
        return PhoneJson::withObject(request.body, [&](const QJsonObject &body) { return logIn(body, request.peer); });
    if (request.path == u"/api/logout" && isPost) {
        m_sessions.close(request.token);
        return Reply{200, QJsonObject{}};
    }
    // A known path with another method ends here as well, as a GET of /api/login does.
    return std::nullopt;
}

std::optional<bool> PhoneDevices::isAuthorized(const QString &deviceCode, bool *failed)
{
    const TArrayOfVariant row = m_db.queryRow(kDeviceSql, {deviceCode});
    *failed = !m_db.lastSucceeded();
    // An empty row can come from a failed read as well as from an unknown code, so the failure is
    // settled before the row is judged.
    if (*failed || row.isEmpty())
        return std::nullopt;
    return RowValues::toBool(row, 0);
}

// The order matters: check the fields, drop expired registrations, count what is left, make room
// if needed, store, and read the authorization back. Counting before the clean-up would let
// expired rows fill the list.
Reply PhoneDevices::registerDevice(const QJsonObject &body, const QHostAddress &peer)
{
    const std::optional<QString> code = PhoneJson::text(body, u"code"_s);
    if (!code || !isDeviceCode(*code))
        return PhoneJson::badField(u"code"_s);
    const std::optional<QString> mark = PhoneJson::text(body, u"mark"_s);
    if (!mark || !PhoneJson::isStorableText(*mark, kLongestMarkOrModel))
        return PhoneJson::badField(u"mark"_s);
    const std::optional<QString> model = PhoneJson::text(body, u"model"_s);
    if (!model || !PhoneJson::isStorableText(*model, kLongestMarkOrModel))
        return PhoneJson::badField(u"model"_s);
    // registrations nobody authorized in their waiting time are let go
    QList<TArrayOfVariant> untouched = m_db.queryRows(kUntouchedSql);
    if (!m_db.lastSucceeded())
        return PhoneJson::databaseFailed();
    QStringList codes;
    for (const TArrayOfVariant &row : untouched)
        codes.append(RowValues::toText(row, 0));
    // Also starts a clock for codes the guard has not met and drops the clocks of codes missing
    // from the list, so it needs the whole list and not just this phone.
    const PhoneGuard::Waiting seen = m_sessions.guard().waitingSeen(codes);
    for (const QString &expired : seen.expired) {
        // The row goes before its clock: if the delete fails, the clock stays and a later
        // registration tries again.
        if (!m_db.execSQL(kLetGoSql, {expired}))
            return PhoneJson::databaseFailed();
        m_sessions.guard().forgetWaiting(expired);
    }
    // Read after the deletions. A phone whose own registration has just expired counts as 0 here
    // and goes through the checks for a new one.
    const TArrayOfVariant waiting = m_db.queryRow(kWaitingSql, {*code});
    if (!m_db.lastSucceeded() || waiting.size() != 2)
        return PhoneJson::databaseFailed();
    // Phones already registered skip both limits, so they can refresh their description while the
    // list is full.
    if (RowValues::toInt(waiting, 1) == 0) {
        // a new phone: one address registers only a few
        if (!m_sessions.guard().allowRegistration(peer))
            return tooManyAttempts(u"Demasiados teléfonos nuevos desde esta dirección. Espera unos minutos y vuelve "
                                   u"a intentarlo."_s,
                                   int(PhoneGuard::kRegistrationWindow.count() / 1000));
        // With 20 waiting, one is deleted and the new phone brings the list back to 20. The delete
        // must report exactly one row, since an administrator may have authorized or named that
        // phone after the list was read.
        if (RowValues::toInt(waiting, 0) >= kMostWaiting) {
            // a full list makes room: the one waiting longest, unless an administrator is on them all
            const bool madeRoom = !seen.longest.isEmpty() && !seen.expired.contains(seen.longest) &&
                                  m_db.execSQL(kLetGoSql, {seen.longest}) && m_db.rowsAffected() == 1;
            if (!madeRoom)
                return PhoneJson::refusal(429, u"Hay demasiados teléfonos esperando autorización. Pide a un "
                                               u"administrador que autorice o borre los de «Configuración | "
                                               u"Dispositivos móviles»."_s);
            m_sessions.guard().forgetWaiting(seen.longest);
        }
    }
    // registering again only refreshes the description: the authorization stays as the administrator left it
    if (!m_db.execSQL(kRegisterSql, {*code, mark->trimmed(), model->trimmed()}))
        return PhoneJson::databaseFailed();
    // The clock starts once the row is stored, so a failed MERGE leaves no clock behind.
    if (RowValues::toInt(waiting, 1) == 0)
        m_sessions.guard().startWaiting(*code);
    bool failed = false;
    // Read back rather than assumed false, because a phone registering again may be authorized
    // already. A missing row at this point is answered as a database failure.
    const std::optional<bool> authorized = isAuthorized(*code, &failed);
    if (failed || !authorized)
        return PhoneJson::databaseFailed();
    return {200, QJsonObject{{u"authorized"_s, *authorized}}};
}

Reply PhoneDevices::deviceStatus(const QUrlQuery &query)
{
    // FullyDecoded turns percent escapes into characters first, so isDeviceCode judges the same
    // text the query will use.
    const QString code = query.queryItemValue(u"code"_s, QUrl::FullyDecoded);
    if (!isDeviceCode(code))
        return PhoneJson::badField(u"code"_s);
    bool failed = false;
    const std::optional<bool> authorized = isAuthorized(code, &failed);
    if (failed)
        return PhoneJson::databaseFailed();
    // Not registered answers 404, registered but not authorized answers 200 with false, so the
    // phone can tell the two apart.
    if (!authorized)
        return PhoneJson::refusal(404, u"Este teléfono no está registrado."_s);
    return {200, QJsonObject{{u"authorized"_s, *authorized}}};
}

Reply PhoneDevices::logIn(const QJsonObject &body, const QHostAddress &peer)
{
    const std::optional<QString> code = PhoneJson::text(body, u"code"_s);
    if (!code || !isDeviceCode(*code))
        return PhoneJson::badField(u"code"_s);
    const std::optional<QString> userName = PhoneJson::text(body, u"user"_s);
    if (!userName || userName->isEmpty() || userName->size() > kLongestUserName)
        return PhoneJson::badField(u"user"_s);
    const std::optional<QString> password = PhoneJson::text(body, u"password"_s);
    // An empty password passes here; the EmptyPassword case below answers it with 400 and does not
    // count it as a failure.
    if (!password || password->size() > kLongestPassword)
        return PhoneJson::badField(u"password"_s);

    bool failed = false;
    const std::optional<bool> authorized = isAuthorized(*code, &failed);
    if (failed)
        return PhoneJson::databaseFailed();
    // An unregistered phone gets the same 403 as one that is registered but not authorized.
    if (!authorized.value_or(false))
        return PhoneJson::refusal(403, kPhoneNotAuthorized);
    const TArrayOfVariant row = m_db.queryRow(kUserByNameSql, {*userName});
    if (!m_db.lastSucceeded())
        return PhoneJson::databaseFailed();
    // only authorized phones get this far, so the counts cannot be flooded with made-up codes
    PhoneGuard &guard = m_sessions.guard();
    const PhoneGuard::Caller caller{*code, peer};
    // 0 stands for a name that matched no user; the guard then goes by phone and address alone.
    const quint16 idUser = row.isEmpty() ? 0 : quint16(RowValues::toInt(row, 0));
    // Checked before the password, so during the wait even the right one is refused, and no
    // failure is added. Milliseconds are rounded up: 1500 gives 2499 / 1000 = 2 seconds and 1
    // gives 1, so a phone still held back is not told 0.
    if (const qint64 waitMs = guard.loginWaitMs(caller, idUser); waitMs > 0) {
        const int seconds = int((waitMs + 999) / 1000);
        return tooManyAttempts(Login::message(Login::Outcome::TooManyAttempts, seconds), seconds);
    }
    if (row.isEmpty()) {
        // an unknown name is a failed guess too
        guard.countFailure(caller, 0);
        return PhoneJson::refusal(401, u"Usuario o contraseña incorrectos."_s);
    }
    const TUser user = TUser::fromLoginRow(row);
    TSession session;
    session.idPc = m_idStation;
    // the phones' failures are counted here, never in the stations' count
    const Login::Outcome outcome = Login::logIn(m_db, session, user, *password, nullptr, Login::Counting::ByCaller);
    // Of these outcomes only WrongPassword is counted as a failure; LoggedIn goes on below the
    // switch.
    switch (outcome) {
    case Login::Outcome::LoggedIn:
        break;
    case Login::Outcome::EmptyPassword:
        return PhoneJson::refusal(400, Login::message(outcome));
    case Login::Outcome::WrongPassword:
        guard.countFailure(caller, idUser);
        return PhoneJson::refusal(401, Login::message(outcome));
    case Login::Outcome::TooManyAttempts: // not with the phones' own counts
    case Login::Outcome::NoPermissions:
        return PhoneJson::refusal(403, Login::message(outcome));
    }
    // Clears the counts of this phone and this user, and from now on the guard lets this phone
    // pass the user's count.
    guard.countSuccess(caller, idUser);
    const QByteArray token = m_sessions.open({*code, session.idUser, session.userName});
    return {200, QJsonObject{{u"token"_s, QString::fromLatin1(token)}, {u"user"_s, session.userName}}};
}

// Pairs each statement above with a label; one added to this file has to be entered here by hand.
const QList<SqlStatement> &PhoneDevices::statements()
{
    static const QList<SqlStatement> list = {
        {"register a phone", kRegisterSql},
        {"a phone's authorization", kDeviceSql},
        {"phones waiting for authorization", kWaitingSql},
        {"registrations nobody looked at", kUntouchedSql},
        {"let a registration go", kLetGoSql},
        {"a user who can log in, by name", kUserByNameSql},
    };
    return list;
}
