#include "phones/PhoneApi.h"

#include "data/AccountLock.h"
#include "data/Audit.h"
#include "data/Database.h"
#include "data/Login.h"
#include "data/MasterRecords.h"
#include "data/Permissions.h"
#include "data/RowValues.h"
#include "data/Session.h"
#include "floor/FloorPlan.h"
#include "floor/ServiceModel.h"
#include "floor/TableAccounts.h"
#include "ordering/AccountItems.h"
#include "ordering/MenuBrowser.h"
#include "phones/PhoneSessions.h"
#include "printing/AccountTicket.h"
#include "requests/SendRequests.h"

#include <QBuffer>
#include <QImage>
#include <QRegularExpression>

#include <cmath>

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
const auto kWaitingSql = u"SELECT COUNT(*), (SELECT COUNT(*) FROM devices WHERE codeDevice = :codeDevice) FROM devices "
                         u"WHERE NOT isAuthorized"_s;
const auto kUserByNameSql =
    u"SELECT id, username FROM users WHERE NOT isDeleted AND isAuthorized AND username = :username"_s;
const auto kUserSql = u"SELECT id, username FROM users WHERE NOT isDeleted AND isAuthorized AND id = :id"_s;
const auto kPermissionsSql = u"SELECT FIRST(1) json FROM config"_s;
const auto kAccountTableSql = u"SELECT id_table, isOpen FROM accounts WHERE id = :id"_s;
const auto kArticlePictureSql = u"SELECT image FROM articles WHERE id = :id AND isAvailable AND NOT isDeleted"_s;

// The most a phone shows of an article's picture.
constexpr QSize kPhonePictureBox{160, 160};
// As account_items.note holds it.
constexpr qsizetype kLongestNote = 128;
// As accounts.aliasName holds it.
constexpr qsizetype kLongestAlias = 32;

// The longest texts the devices table keeps.
constexpr qsizetype kLongestCode = 64;
constexpr qsizetype kShortestCode = 8;
constexpr qsizetype kLongestMarkOrModel = 64;
// Phones waiting for authorization at most: anyone on the network can
// register one, and the administrator's list must stay readable.
constexpr qint64 kMostWaiting = 20;
// Numeric passwords are short; a longer text is no password of ours.
constexpr qsizetype kLongestPassword = 32;
constexpr qsizetype kLongestUserName = 64;

const auto kDatabaseFailed = u"No se pudo consultar la base de datos. Inténtalo de nuevo."_s;
const auto kNotAuthorized = u"Este teléfono no está autorizado. Pide a un administrador que lo autorice."_s;
const auto kNotRegistered = u"Este teléfono no está registrado."_s;
const auto kNoSession = u"Tu sesión terminó. Vuelve a entrar."_s;
const auto kNoTable = u"Esa mesa no existe o no puedes atenderla."_s;
const auto kNoAccount = u"Esa cuenta no existe o no puedes atenderla."_s;
const auto kNoItem = u"Ese artículo no está en la cuenta."_s;
const auto kNoPriceChange = u"No tienes permiso para cambiar el precio."_s;
const auto kNoRemoval = u"No tienes permiso para quitar artículos."_s;
const auto kReasonNeeded = u"Elige el motivo para quitar un artículo ya enviado."_s;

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

// A number as the phone sends it: a text, read later as the desktop reads
// its boxes, or a JSON number, taken as its decimal text.
std::optional<QString> numberText(const QJsonObject &object, const QString &name)
{
    const QJsonValue value = object.value(name);
    if (value.isString())
        return value.toString();
    if (value.isDouble()) {
        const double number = value.toDouble();
        if (std::abs(number) < 1e15 && number == std::floor(number))
            return QString::number(qint64(number));
        return QString::number(number, 'f', 4);
    }
    return std::nullopt;
}

QString money(Money value)
{
    return value.toString(2);
}

// The status of a core's refusal: the rows changed on another station meanwhile, or the input.
int statusOf(const QString &message)
{
    if (message.isEmpty())
        return 503;
    if (message == kAccountNotOpen || message == AccountItems::kItemGone || message == TableAccounts::kTableDeleted)
        return 409;
    return 400;
}

PhoneApi::Reply coreRefusal(const QString &message)
{
    return refusal(statusOf(message), message.isEmpty() ? kDatabaseFailed : message);
}

// What a change told the kitchen or the bar: the void of a sent item, and
// whether its ticket went out; what a sent item was raised by, left unsent.
void addTold(PhoneApi::Reply &reply, const AccountItems::Told &told, const QString &article)
{
    if (told.voided) {
        reply.body.insert(u"voided"_s, QJsonObject{{u"article"_s, article},
                                                   {u"qty"_s, AccountItems::editText(told.voided->qty)},
                                                   {u"bar"_s, told.voided->isBar},
                                                   {u"printed"_s, told.voidPrinted}});
        reply.body.insert(u"message"_s,
                          told.voidPrinted
                              ? u"Cancelación enviada a %1: %2 %3."_s.arg(told.voided->isBar ? u"BAR"_s : u"COCINA"_s,
                                                                          AccountItems::editText(told.voided->qty),
                                                                          article)
                              : u"La cancelación no se pudo imprimir en la estación servidor; se imprimirá en cuanto "
                                u"su impresora responda. Avisa en %1."_s.arg(told.voided->isBar ? u"el BAR"_s
                                                                                                : u"la COCINA"_s));
    }
    if (told.raised > Money()) {
        reply.body.insert(u"raised"_s, AccountItems::editText(told.raised));
        reply.body.insert(u"message"_s,
                          u"%1 %2 más, sin enviar: pulsa Pedir."_s.arg(AccountItems::editText(told.raised), article));
    }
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

PhoneApi::PhoneApi(Database &db, PhoneSessions &sessions, quint16 idStation, PrintingFacility &printing)
    : m_db(db), m_sessions(sessions), m_idStation(idStation), m_printing(printing),
      m_model(std::make_unique<ServiceModel>(db))
{}

PhoneApi::~PhoneApi() = default;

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
    if (request.path.startsWith(u"/api/tables/"_s) || request.path.startsWith(u"/api/accounts/"_s) ||
        request.path.startsWith(u"/api/articles/"_s) || request.path == u"/api/menu" ||
        request.path.startsWith(u"/api/menu/"_s)) {
        Caller who = caller(request.token);
        return who.refused ? *who.refused : ordering(request, who.session);
    }
    return notFound();
}

PhoneApi::Reply PhoneApi::ordering(const Request &request, const TSession &session)
{
    static const QRegularExpression tablePath(u"^/api/tables/(\\d{1,5})/accounts$"_s);
    static const QRegularExpression accountPath(u"^/api/accounts/(\\d{1,9})(/send|/ticket|/items)?$"_s);
    static const QRegularExpression itemPath(u"^/api/accounts/(\\d{1,9})/items/(\\d{1,9})(/note)?$"_s);
    static const QRegularExpression picturePath(u"^/api/articles/(\\d{1,5})/picture$"_s);
    static const QRegularExpression categoryPath(u"^/api/menu/(\\d{1,5})$"_s);
    const QByteArray &method = request.method;
    const auto withBody = [&request](auto &&handler) {
        const std::optional<QJsonObject> object = jsonObject(request.body);
        return object ? handler(*object) : refusal(400, u"Datos no válidos: se esperaba un objeto JSON."_s);
    };

    if (request.path == u"/api/menu" && method == "GET")
        return menu();
    if (const QRegularExpressionMatch m = categoryPath.match(request.path); m.hasMatch() && method == "GET") {
        const uint id = m.captured(1).toUInt();
        return id > 0xFFFF ? notFound() : menuCategory(quint16(id));
    }
    if (const QRegularExpressionMatch m = picturePath.match(request.path); m.hasMatch() && method == "GET") {
        const uint id = m.captured(1).toUInt();
        return id > 0xFFFF ? notFound() : picture(quint16(id));
    }
    if (const QRegularExpressionMatch m = tablePath.match(request.path); m.hasMatch()) {
        const uint id = m.captured(1).toUInt();
        if (id == 0 || id > 0xFFFF)
            return refusal(404, kNoTable);
        if (method == "GET")
            return tableAccounts(session, quint16(id));
        if (method == "POST")
            return withBody([&](const QJsonObject &o) { return openAccount(session, quint16(id), o); });
        return notFound();
    }
    if (const QRegularExpressionMatch m = accountPath.match(request.path); m.hasMatch()) {
        const qint32 id = m.captured(1).toInt();
        const QString tail = m.captured(2);
        if (tail.isEmpty() && method == "GET")
            return account(session, id);
        if (tail == u"/items" && method == "POST")
            return withBody([&](const QJsonObject &o) { return addItem(session, id, o); });
        if (tail == u"/send" && method == "POST")
            return send(session, id);
        if (tail == u"/ticket" && method == "POST")
            return askTicket(session, id);
        return notFound();
    }
    if (const QRegularExpressionMatch m = itemPath.match(request.path); m.hasMatch()) {
        const qint32 idAccount = m.captured(1).toInt();
        const qint32 idItem = m.captured(2).toInt();
        const bool isNote = !m.captured(3).isEmpty();
        if (isNote && method == "PUT")
            return withBody([&](const QJsonObject &o) { return setNote(session, idAccount, idItem, o); });
        if (!isNote && method == "PUT")
            return withBody([&](const QJsonObject &o) { return changeItem(session, idAccount, idItem, o); });
        if (!isNote && method == "DELETE") {
            // a reason may come in a body; no body is no reason
            if (request.body.trimmed().isEmpty())
                return removeItem(session, idAccount, idItem, QJsonObject());
            return withBody([&](const QJsonObject &o) { return removeItem(session, idAccount, idItem, o); });
        }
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
    const TArrayOfVariant waiting = m_db.queryRow(kWaitingSql, {*code});
    if (!m_db.lastSucceeded() || waiting.size() != 2)
        return refusal(503, kDatabaseFailed);
    if (RowValues::toInt(waiting, 1) == 0 && RowValues::toInt(waiting, 0) >= kMostWaiting)
        return refusal(429, u"Hay demasiados teléfonos esperando autorización. Pide a un administrador que "
                            u"autorice o borre los de «Configuración | Dispositivos móviles»."_s);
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

std::optional<TTable> PhoneApi::workableTable(const TSession &session, quint16 idTable, std::optional<Reply> *refused)
{
    const FloorPlan::Floor plan = FloorPlan::load(m_db);
    if (!m_db.lastSucceeded()) {
        *refused = refusal(503, kDatabaseFailed);
        return std::nullopt;
    }
    const auto table =
        std::find_if(plan.tables.cbegin(), plan.tables.cend(), [idTable](const TTable &t) { return t.id == idTable; });
    // the opening rule as the floor applies it when a table is touched
    if (table == plan.tables.cend() ||
        !TableAccounts::mayTakeTable(m_db, session, *table, TableAccounts::openingOption(m_db))) {
        *refused = refusal(404, kNoTable);
        return std::nullopt;
    }
    return *table;
}

std::optional<PhoneApi::Reply> PhoneApi::loadAccount(const TSession &session, qint32 idAccount)
{
    const TArrayOfVariant row = m_db.queryRow(kAccountTableSql, {idAccount});
    if (!m_db.lastSucceeded())
        return refusal(503, kDatabaseFailed);
    if (row.isEmpty())
        return refusal(404, kNoAccount);
    const qint64 idTable = RowValues::toInt(row, 0);
    std::optional<Reply> refused;
    if (idTable <= 0 || idTable > 0xFFFF || !workableTable(session, quint16(idTable), &refused))
        return refusal(404, kNoAccount);
    if (!RowValues::toBool(row, 1))
        return refusal(409, kAccountNotOpen);
    m_model->selectTable(quint16(idTable));
    m_model->setIdAccount(idAccount);
    if (!m_model->loadTable() || m_model->idAccount() != idAccount)
        return refusal(409, kAccountNotOpen); // charged or cancelled between the two reads
    return std::nullopt;
}

PhoneApi::Reply PhoneApi::tableAccounts(const TSession &session, quint16 idTable)
{
    std::optional<Reply> refused;
    const std::optional<TTable> table = workableTable(session, idTable, &refused);
    if (!table)
        return *refused;
    const QList<TAccount> accounts = TableAccounts::loadOpenAccounts(m_db, idTable);
    const QString alias = TableAccounts::freeDefaultAlias(m_db, idTable);
    if (!m_db.lastSucceeded())
        return refusal(503, kDatabaseFailed);
    QJsonArray list;
    for (const TAccount &account : accounts)
        list.append(QJsonObject{{u"id"_s, int(account.id)}, {u"alias"_s, account.aliasName}});
    return {200,
            QJsonObject{{u"table"_s, QJsonObject{{u"id"_s, int(table->id)}, {u"description"_s, table->description}}},
                        {u"accounts"_s, list},
                        {u"defaultAlias"_s, alias}}};
}

PhoneApi::Reply PhoneApi::openAccount(const TSession &session, quint16 idTable, const QJsonObject &body)
{
    const std::optional<QString> alias = text(body, u"alias"_s);
    if (!alias || !isStorableText(alias->trimmed(), kLongestAlias))
        return badField(u"alias"_s);
    const std::optional<QString> persons = numberText(body, u"persons"_s);
    if (!persons)
        return badField(u"persons"_s);
    std::optional<Reply> refused;
    if (!workableTable(session, idTable, &refused))
        return *refused;
    TAccount account = TableAccounts::newAccount(alias->trimmed());
    // the account dialog's "Aceptar", with the discount and service a new account starts with
    const std::optional<TableAccounts::FormError> error =
        TableAccounts::saveForm(m_db, account, idTable, session.idUser, *alias, *persons, u"0"_s, account.service);
    if (error)
        return coreRefusal(error->message);
    return {201, QJsonObject{{u"id"_s, int(account.id)}, {u"alias"_s, account.aliasName}}};
}

PhoneApi::Reply PhoneApi::accountReply(const TSession &session)
{
    const TAccount &account = m_model->account();
    const Permissions permissions = session.permissions();
    const bool hasItems = !m_model->items().isEmpty();
    QJsonArray items;
    for (const TAccountItem &item : m_model->items()) {
        items.append(QJsonObject{
            {u"id"_s, int(item.id)},
            {u"article"_s, item.article},
            {u"qty"_s, AccountItems::editText(item.qty)},
            {u"price"_s, money(item.price)},
            {u"amount"_s, money(item.amount)},
            {u"note"_s, item.note},
            {u"sent"_s, item.idKitchen != 0 || item.idBar != 0},
        });
    }
    const bool askReason = Audit::isAskReason(m_db);
    const QStringList reasons = askReason ? Audit::reasons(m_db) : QStringList();
    return {200, QJsonObject{
                     {u"id"_s, int(account.id)},
                     {u"alias"_s, account.aliasName},
                     {u"table"_s,
                      QJsonObject{{u"id"_s, int(m_model->idTable())}, {u"description"_s, m_model->tableDescription()}}},
                     {u"persons"_s, int(account.persons)},
                     {u"subtotal"_s, money(account.subtotal)},
                     {u"discount"_s, money(shownDiscount(account.subtotal, account.total))},
                     {u"total"_s, money(account.total)},
                     {u"items"_s, items},
                     // what the waiter may do, as the account's buttons show it on a station
                     {u"may"_s,
                      QJsonObject{
                          {u"changePrice"_s, Access::editItemPrice(permissions)},
                          {u"reduce"_s, Access::lowerItemQuantity(permissions)},
                          {u"remove"_s, Access::removeItemButton(permissions, m_model->showButtons(), hasItems)},
                      }},
                     {u"reasons"_s, QJsonArray::fromStringList(reasons)},
                 }};
}

PhoneApi::Reply PhoneApi::account(const TSession &session, qint32 idAccount)
{
    if (std::optional<Reply> refused = loadAccount(session, idAccount))
        return *refused;
    return accountReply(session);
}

// The categories alone: a catalogue of thousands of articles would be
// megabytes for a phone, so each category's articles come when it is chosen.
PhoneApi::Reply PhoneApi::menu()
{
    QJsonArray categories;
    for (const MenuBrowser::Category &category : MenuBrowser::loadCategories(m_db, MenuBrowser::Pictures::Without))
        categories.append(QJsonObject{{u"id"_s, int(category.id)}, {u"description"_s, category.description}});
    if (!m_db.lastSucceeded())
        return refusal(503, kDatabaseFailed);
    return {200, QJsonObject{{u"categories"_s, categories}}};
}

PhoneApi::Reply PhoneApi::menuCategory(quint16 idCategory)
{
    if (!MenuBrowser::isCategoryAvailable(m_db, idCategory))
        return m_db.lastSucceeded() ? refusal(404, u"Esa categoría no está en el menú."_s)
                                    : refusal(503, kDatabaseFailed);
    QJsonArray articles;
    // only those with a picture ask for it
    for (const MenuBrowser::Article &article :
         MenuBrowser::loadArticles(m_db, idCategory, MenuBrowser::Pictures::Stamps))
        articles.append(QJsonObject{{u"id"_s, int(article.id)},
                                    {u"description"_s, article.description},
                                    {u"price"_s, money(article.price)},
                                    {u"picture"_s, article.stamp.length > 0}});
    if (!m_db.lastSucceeded())
        return refusal(503, kDatabaseFailed);
    return {200, QJsonObject{{u"id"_s, int(idCategory)}, {u"articles"_s, articles}}};
}

PhoneApi::Reply PhoneApi::picture(quint16 idArticle)
{
    const TArrayOfVariant row = m_db.queryRow(kArticlePictureSql, {int(idArticle)});
    if (!m_db.lastSucceeded())
        return refusal(503, kDatabaseFailed);
    const QImage image =
        row.isEmpty() ? QImage() : MenuBrowser::decodePicture(row.first().toByteArray(), kPhonePictureBox);
    if (image.isNull())
        return refusal(404, u"Ese artículo no tiene imagen."_s);
    // photographs travel as JPEG, drawings (with transparency) as PNG
    const bool png = image.hasAlphaChannel();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, png ? "PNG" : "JPEG", png ? -1 : 85))
        return refusal(404, u"Ese artículo no tiene imagen."_s);
    Reply reply;
    reply.mimeType = png ? "image/png" : "image/jpeg";
    reply.bytes = bytes;
    return reply;
}

PhoneApi::Reply PhoneApi::addItem(const TSession &session, qint32 idAccount, const QJsonObject &body)
{
    const QJsonValue article = body.value(u"article"_s);
    const std::optional<QString> qty = numberText(body, u"qty"_s);
    if (!article.isDouble() || article.toDouble() < 1 || article.toDouble() > 0xFFFF ||
        article.toDouble() != std::floor(article.toDouble()))
        return badField(u"article"_s);
    if (!qty)
        return badField(u"qty"_s);
    if (std::optional<Reply> refused = loadAccount(session, idAccount))
        return *refused;
    // the menu's choice: the article's current price
    std::optional<TAccountItem> item = MenuBrowser::itemForArticle(m_db, quint16(article.toInt()), idAccount);
    if (!item)
        return refusal(m_db.lastSucceeded() ? 404 : 503,
                       m_db.lastSucceeded() ? u"Artículo no disponible."_s : kDatabaseFailed);
    const std::optional<AccountItems::ItemError> error =
        AccountItems::saveItem(m_db, m_printing, *item, *qty, AccountItems::editText(item->price),
                               Access::lowerItemQuantity(session.permissions()), session.actor());
    if (error)
        return coreRefusal(error->message);
    m_model->reloadAccount();
    Reply reply = accountReply(session);
    reply.status = 201;
    reply.body.insert(u"item"_s, int(item->id));
    return reply;
}

PhoneApi::Reply PhoneApi::changeItem(const TSession &session, qint32 idAccount, qint32 idItem, const QJsonObject &body)
{
    const std::optional<QString> qty = numberText(body, u"qty"_s);
    if (!qty)
        return badField(u"qty"_s);
    const bool hasPrice = body.contains(u"price"_s);
    const std::optional<QString> price = numberText(body, u"price"_s);
    if (hasPrice && !price)
        return badField(u"price"_s);
    if (std::optional<Reply> refused = loadAccount(session, idAccount))
        return *refused;
    const QList<TAccountItem> &items = m_model->items();
    const auto found =
        std::find_if(items.cbegin(), items.cend(), [idItem](const TAccountItem &i) { return i.id == idItem; });
    if (found == items.cend())
        return refusal(404, kNoItem);
    TAccountItem item = *found;
    // the item dialog's price box is read-only without the permission
    if (hasPrice && AccountItems::readDecimal(*price) != item.price && !Access::editItemPrice(session.permissions()))
        return refusal(403, kNoPriceChange);
    AccountItems::Told told;
    const QString article = item.article;
    const std::optional<AccountItems::ItemError> error =
        AccountItems::saveItem(m_db, m_printing, item, *qty, hasPrice ? *price : AccountItems::editText(item.price),
                               Access::lowerItemQuantity(session.permissions()), session.actor(), &told);
    if (error)
        return coreRefusal(error->message);
    m_model->reloadAccount();
    Reply reply = accountReply(session);
    reply.body.insert(u"item"_s, int(item.id)); // a raised sent item: the new line
    addTold(reply, told, article);
    return reply;
}

PhoneApi::Reply PhoneApi::removeItem(const TSession &session, qint32 idAccount, qint32 idItem, const QJsonObject &body)
{
    if (std::optional<Reply> refused = loadAccount(session, idAccount))
        return *refused;
    if (!Access::removeItemButton(session.permissions(), m_model->showButtons(), !m_model->items().isEmpty()))
        return refusal(403, kNoRemoval);
    const QList<TAccountItem> &items = m_model->items();
    const auto found =
        std::find_if(items.cbegin(), items.cend(), [idItem](const TAccountItem &i) { return i.id == idItem; });
    if (found == items.cend())
        return refusal(404, kNoItem);
    const TAccountItem item = *found;
    QString reason;
    if (item.idKitchen != 0 || item.idBar != 0) {
        // sent already: voided, not just taken back, and the business may want to know why
        const QStringList reasons = Audit::isAskReason(m_db) ? Audit::reasons(m_db) : QStringList();
        if (!reasons.isEmpty()) {
            const std::optional<QString> chosen = text(body, u"reason"_s);
            if (!chosen || !reasons.contains(*chosen))
                return refusal(400, kReasonNeeded);
            reason = *chosen;
        }
    }
    AccountItems::Told told;
    if (!AccountItems::removeItem(m_db, m_printing, item, session.actor(reason), &told))
        return refusal(503, kDatabaseFailed);
    m_model->reloadAccount();
    Reply reply = accountReply(session);
    addTold(reply, told, item.article);
    return reply;
}

PhoneApi::Reply PhoneApi::setNote(const TSession &session, qint32 idAccount, qint32 idItem, const QJsonObject &body)
{
    const std::optional<QString> note = text(body, u"note"_s);
    if (!note || !isStorableText(note->trimmed(), kLongestNote))
        return badField(u"note"_s);
    if (std::optional<Reply> refused = loadAccount(session, idAccount))
        return *refused;
    const QList<TAccountItem> &items = m_model->items();
    if (std::none_of(items.cbegin(), items.cend(), [idItem](const TAccountItem &i) { return i.id == idItem; }))
        return refusal(404, kNoItem);
    if (!AccountItems::setNote(m_db, idAccount, idItem, *note))
        return refusal(503, kDatabaseFailed);
    m_model->reloadAccount();
    return accountReply(session);
}

PhoneApi::Reply PhoneApi::send(const TSession &session, qint32 idAccount)
{
    if (std::optional<Reply> refused = loadAccount(session, idAccount))
        return *refused;
    QList<qint32> unsent;
    for (const TAccountItem &item : m_model->items())
        if (item.idKitchen == 0 && item.idBar == 0)
            unsent.append(item.id);
    if (!SendRequests(m_db, m_printing, idAccount, session.idUser, m_idStation))
        return refusal(409, u"El pedido ya fue enviado previamente"_s);
    m_model->reloadAccount();
    // what went out: the items unsent before that now belong to a request
    QJsonArray sent;
    for (const TAccountItem &item : m_model->items())
        if (unsent.contains(item.id) && (item.idKitchen != 0 || item.idBar != 0))
            sent.append(QJsonObject{{u"id"_s, int(item.id)},
                                    {u"article"_s, item.article},
                                    {u"qty"_s, AccountItems::editText(item.qty)},
                                    {u"bar"_s, item.isBar}});
    Reply reply = accountReply(session);
    reply.body.insert(u"sent"_s, sent);
    // what stayed unsent: its destination's printer is missing on the server
    // station or could not be reached; the waiter must know it is not ordered
    int stayed[2] = {0, 0};
    for (const TAccountItem &item : m_model->items())
        if (unsent.contains(item.id) && item.idKitchen == 0 && item.idBar == 0)
            ++stayed[item.isBar ? 1 : 0];
    QStringList told;
    if (stayed[0] > 0)
        told.append(u"%1 artículo(s) de la COCINA siguen sin enviar"_s.arg(stayed[0]));
    if (stayed[1] > 0)
        told.append(u"%1 artículo(s) del BAR siguen sin enviar"_s.arg(stayed[1]));
    if (!told.isEmpty())
        reply.body.insert(u"message"_s, QString(told.join(u"; "_s) + u": la estación servidor no pudo mandarlos a su "
                                                                     u"impresora. Avisa al administrador."_s));
    return reply;
}

PhoneApi::Reply PhoneApi::askTicket(const TSession &session, qint32 idAccount)
{
    if (std::optional<Reply> refused = loadAccount(session, idAccount))
        return *refused;
    // printed here and now, so the waiter hears whether it came out; what
    // went wrong is in the server station's log, never in a box on its screen
    if (!PrintAccount(m_db, m_printing, idAccount, m_idStation, m_logo ? m_logo() : QImage()))
        return refusal(503, u"No se pudo imprimir la cuenta en la estación servidor. Revisa su impresora de tickets "
                            u"o pide la cuenta en una estación."_s);
    return {200, QJsonObject{{u"message"_s, u"La cuenta se imprimió en la estación servidor."_s}}};
}

const QList<SqlStatement> &PhoneApi::statements()
{
    static const QList<SqlStatement> list = {
        {"register a phone", kRegisterSql},
        {"a phone's authorization", kDeviceSql},
        {"phones waiting for authorization", kWaitingSql},
        {"a user who can log in, by name", kUserByNameSql},
        {"a user who can log in, by id", kUserSql},
        {"permissions", kPermissionsSql},
        {"an account's table", kAccountTableSql},
        {"an article's picture", kArticlePictureSql},
    };
    return list;
}
