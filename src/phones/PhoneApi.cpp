/*
 * Takes a request through a fixed chain: the page checks, the device routes, the address filter,
 * the caller check, then the floor, menu and item routes. The first step that produces a reply
 * ends the chain, and an address that no part claims gets 404. The caller check turns a token into
 * a TSession with freshly read permissions, which the floor and item routes receive. The PhoneJson
 * functions at the end read JSON members and build the refusals.
 */
#include "phones/PhoneApi.h"

#include "data/AccountLock.h"
#include "data/Database.h"
#include "data/Permissions.h"
#include "data/RowValues.h"
#include "data/Session.h"
#include "floor/TableAccounts.h"
#include "ordering/AccountItems.h"
#include "phones/PhoneDevices.h"
#include "phones/PhoneFloor.h"
#include "phones/PhoneItems.h"
#include "phones/PhoneMenu.h"
#include "phones/PhoneSessions.h"

#include <QJsonDocument>
#include <QJsonParseError>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {

using Reply = PhoneApi::Reply;

// A deleted or unauthorized user yields no row, so an empty result already means "may not log in".
// caller() reads username by its position, column 1.
const auto kUserSql = u"SELECT id, username FROM users WHERE NOT isDeleted AND isAuthorized AND id = :id"_s;
const auto kPermissionsSql = u"SELECT FIRST(1) json FROM config"_s;

const auto kDatabaseFailed = u"No se pudo consultar la base de datos. Inténtalo de nuevo."_s;
const auto kNoSession = u"Tu sesión terminó. Vuelve a entrar."_s;

// The addresses after the login. A call to one has its caller checked before
// its address is looked at: a phone without a session learns nothing more.
bool isAfterLogin(const PhoneApi::Request &request)
{
    const QString &path = request.path;
    // The floor counts only for GET, so another method gets 404 before the token is looked at. The
    // addresses below match whatever the method, and their own parts decide on it.
    if (path == u"/api/floor")
        return request.method == "GET";
    return path.startsWith(u"/api/tables/"_s) || path.startsWith(u"/api/accounts/"_s) ||
           path.startsWith(u"/api/articles/"_s) || path == u"/api/menu" || path.startsWith(u"/api/menu/"_s);
}

// The driver may deliver the JSON as bytes or as a string; bytes pass unchanged and a string is
// encoded as UTF-8 for the parser.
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
    // When this is set it is the answer to send, and session must not be used: it was not filled
    // in.
    std::optional<Reply> refused;
    TSession session;
};

// The parts are built in the order the header declares them. m_floor has to stay before m_items
// there, because PhoneItems is given a reference to it.
PhoneApi::PhoneApi(Database &db, PhoneSessions &sessions, quint16 idStation, PrintingFacility &printing)
    : m_db(db), m_sessions(sessions), m_idStation(idStation),
      m_devices(std::make_unique<PhoneDevices>(db, sessions, idStation)), m_floor(std::make_unique<PhoneFloor>(db)),
      m_menu(std::make_unique<PhoneMenu>(db)), m_items(std::make_unique<PhoneItems>(db, *m_floor, idStation, printing))
{}

// Defined here, where the parts are complete types; the header only declares them, and unique_ptr
// cannot delete an incomplete type.
PhoneApi::~PhoneApi() = default;

void PhoneApi::setLogo(std::function<QImage()> logo)
{
    m_items->setLogo(std::move(logo));
}

Reply PhoneApi::handle(const Request &request)
{
    // what changes something comes from the page alone, in JSON: a form or a
    // plain request of another site (no header, text/plain) is refused
    if (request.method != "GET" && request.method != "HEAD") {
        if (request.pageHeader != "1")
            return PhoneJson::refusal(403, u"Esta petición no viene de la página de los teléfonos."_s);
        // Parameters and case are dropped, so "Application/JSON; charset=utf-8" compares as
        // "application/json". A call with an empty body needs no content type.
        const QByteArray type = request.contentType.split(';').first().trimmed().toLower();
        if (!request.body.isEmpty() && type != "application/json")
            return PhoneJson::refusal(415, u"Los datos deben enviarse como JSON."_s);
    }
    // Asked before the caller check, because a phone that is registering or logging in has no
    // session yet.
    if (std::optional<Reply> reply = m_devices->route(request))
        return *reply;
    if (!isAfterLogin(request))
        return notFound();
    const Caller who = caller(request.token);
    if (who.refused)
        return *who.refused;
    // An empty result means the address is not this part's, and the next one is tried.
    if (std::optional<Reply> reply = m_floor->route(request, who.session))
        return *reply;
    if (std::optional<Reply> reply = m_menu->route(request))
        return *reply;
    if (std::optional<Reply> reply = m_items->route(request, who.session))
        return *reply;
    return notFound();
}

Reply PhoneApi::notFound()
{
    return PhoneJson::refusal(404, u"No existe esa dirección."_s);
}

// Checks the token, then the phone, then the user and the permissions, and returns at the first
// that fails. The session is filled in only after all of them pass.
PhoneApi::Caller PhoneApi::caller(const QByteArray &token)
{
    Caller who;
    const std::optional<PhoneSessions::Session> session = token.isEmpty() ? std::nullopt : m_sessions.use(token);
    if (!session) {
        who.refused = PhoneJson::refusal(401, kNoSession);
        return who;
    }
    // Keeps a failed read apart from a real "not authorized". The first answers 503 and leaves the
    // logins alone; treating it as the second would log phones out whenever the database stumbles.
    bool failed = false;
    const std::optional<bool> authorized = m_devices->isAuthorized(session->deviceCode, &failed);
    if (failed) {
        who.refused = PhoneJson::databaseFailed();
        return who;
    }
    if (!authorized.value_or(false)) {
        // unauthorized or deleted: its logins end now, not at their expiry
        m_sessions.closeDevice(session->deviceCode);
        who.refused = PhoneJson::refusal(403, kPhoneNotAuthorized);
        return who;
    }
    const TArrayOfVariant user = m_db.queryRow(kUserSql, {int(session->idUser)});
    // Skipped when no user came back, so lastSucceeded() below still speaks of the user query.
    // When a user was found, it speaks of this one.
    const TArrayOfVariant json = user.isEmpty() ? TArrayOfVariant{} : m_db.queryRow(kPermissionsSql);
    if (!m_db.lastSucceeded()) {
        who.refused = PhoneJson::databaseFailed();
        return who;
    }
    const std::optional<Permissions> permissions =
        json.isEmpty() ? std::nullopt : Permissions::fromJson(jsonBytes(json.first()), session->idUser);
    // Only this token is closed, whereas an unauthorized phone loses all its logins: the trouble
    // here is the user, not the device.
    if (user.isEmpty() || !permissions) {
        // the user was deleted, unauthorized or lost the permissions meanwhile
        m_sessions.close(token);
        who.refused = PhoneJson::refusal(401, kNoSession);
        return who;
    }
    who.session.idPc = m_idStation;
    who.session.idUser = session->idUser;
    who.session.userName = RowValues::toText(user, 1);
    who.session.setPermissions(*permissions);
    return who;
}

const QList<SqlStatement> &PhoneApi::statements()
{
    static const QList<SqlStatement> list = PhoneDevices::statements() +
                                            QList<SqlStatement>{
                                                {"a user who can log in, by id", kUserSql},
                                                {"permissions", kPermissionsSql},
                                            } +
                                            PhoneFloor::statements() + PhoneMenu::statements();
    return list;
}

namespace PhoneJson {

Reply refusal(int status, const QString &message)
{
    return {status, QJsonObject{{u"error"_s, message}}};
}

Reply databaseFailed()
{
    return refusal(503, kDatabaseFailed);
}

Reply badField(const QString &field)
{
    return refusal(400, u"Datos no válidos: falta \"%1\" o no es correcto."_s.arg(field));
}

Reply coreRefusal(const QString &message)
{
    // The comparison is on the whole text, so a core must return these very constants to get 409.
    // AccountItems::kItemGone gives 409; any other non-empty refusal gives 400.
    if (message.isEmpty())
        return databaseFailed();
    // the rows changed on another station meanwhile, or the input was wrong
    const bool changed =
        message == kAccountNotOpen || message == AccountItems::kItemGone || message == TableAccounts::kTableDeleted;
    return refusal(changed ? 409 : 400, message);
}

std::optional<QJsonObject> object(const QByteArray &body)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(body, &error);
    // Valid JSON is not enough: an array such as [1] is refused like a broken or empty body.
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    return document.object();
}

Reply notAnObject()
{
    return refusal(400, u"Datos no válidos: se esperaba un objeto JSON."_s);
}

std::optional<QString> text(const QJsonObject &object, const QString &name)
{
    const QJsonValue value = object.value(name);
    // A missing member reads as undefined, which is not a string either. An empty string does
    // pass, so callers that need content must check for it.
    if (!value.isString())
        return std::nullopt;
    return value.toString();
}

std::optional<QString> numberText(const QJsonObject &object, const QString &name)
{
    const QJsonValue value = object.value(name);
    if (value.isString())
        return value.toString();
    if (value.isDouble()) {
        const double number = value.toDouble();
        // Whole numbers go without decimals, the rest with four: 3 becomes "3" and 2.5 becomes
        // "2.5000". The limit keeps the cast within qint64 and in the range where a double holds
        // whole numbers exactly.
        if (std::abs(number) < 1e15 && number == std::floor(number))
            return QString::number(qint64(number));
        return QString::number(number, 'f', 4);
    }
    return std::nullopt;
}

bool isStorableText(const QString &text, qsizetype longest)
{
    if (text.size() > longest)
        return false;
    // Latin-1 is the first 256 code points: "ñ" (U+00F1) passes and "€" (U+20AC) does not. Line
    // breaks and tabs fail as unprintable, and an empty text passes.
    return std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() < 256 && c.isPrint(); });
}

QString money(Money value)
{
    return value.toString(2);
}

} // namespace PhoneJson
