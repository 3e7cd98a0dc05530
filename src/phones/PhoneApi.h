#pragma once

#include "data/MasterRecords.h" // TTable
#include "data/SqlStatement.h"

#include <QByteArray>
#include <QImage>
#include <QJsonObject>
#include <QString>
#include <QUrlQuery>

#include <functional>
#include <memory>
#include <optional>

class Database;
class PhoneSessions;
class PrintingFacility;
class ServiceModel;
struct TSession;

// The phones' JSON API, apart from HTTP: a request in, a status and a JSON
// object out. Every answer that refuses carries {"error": "<Spanish text for
// the waiter>"}.
//
// Nothing a phone says is taken on trust. Every call after the login checks,
// on the database, that the phone is still authorized (an administrator may
// take that back at any time in "Dispositivos móviles") and that the user
// may still log in, and reads the user's permissions again, so a change made
// on a station counts from the phone's next call. The same core as the
// stations does the work (Login, FloorPlan, TableAccounts, ServiceModel,
// MenuBrowser, AccountItems, SendRequests, PrintAccount), acting as the
// server station: the requests "Pedir" sends and the account tickets asked
// for print on its printers.
//
// A waiter works on the accounts of the tables the opening rule lets him
// take, as on a station; an account of another table answers as missing.
// After the login:
//   GET  /api/floor                          the tables, and which the waiter may take
//   GET  /api/tables/{id}/accounts           its open accounts and the next default alias
//   POST /api/tables/{id}/accounts           {alias, persons}: opens one (the account dialog's checks)
//   GET  /api/accounts/{id}                  header, totals ("0.00"), items, what the waiter may do
//   GET  /api/menu                           available categories
//   GET  /api/menu/{category}                its available articles, and which have a picture
//   GET  /api/articles/{id}/picture          at most 160 px, PNG or JPEG; 404 without one
//   POST /api/accounts/{id}/items            {article, qty}: at the catalogue's price
//   PUT  /api/accounts/{id}/items/{item}     {qty, price?}: the item dialog's rules
//   PUT  /api/accounts/{id}/items/{item}/note {note}
//   DELETE /api/accounts/{id}/items/{item}   {reason} when a sent item is voided and the business asks
//   POST /api/accounts/{id}/send             "Pedir", printed by the server station; what went out
//   POST /api/accounts/{id}/ticket           "Cuenta": printed by the server station at once
// Numbers come as text (or JSON numbers) and are read as the stations read
// their boxes; the cores' refusals come back in their own words.
class PhoneApi final
{
    Q_DISABLE_COPY_MOVE(PhoneApi)

public:
    struct Request
    {
        QByteArray method; // "GET", "POST", ...
        QString path;
        QUrlQuery query;
        QByteArray body;
        QByteArray token; // from "Authorization: Bearer <token>"; empty when none
    };
    struct Reply
    {
        Reply() = default;
        Reply(int status, QJsonObject body) : status(status), body(std::move(body)) {}

        int status = 200;
        QJsonObject body;
        // Not JSON but these bytes (an article's picture) when mimeType is set.
        QByteArray mimeType;
        QByteArray bytes;
    };

    // The longest body a phone may send: every call fits in a few hundred bytes.
    static constexpr qsizetype kLongestBody = 8 * 1024;

    // idStation: the server station, whose name the phones' logins count
    // under (login_failures) as the stations' own do, and whose printers
    // print (printing) what the phones send.
    PhoneApi(Database &db, PhoneSessions &sessions, quint16 idStation, PrintingFacility &printing);
    ~PhoneApi();

    // The picture the server station's top bar shows, printed on the
    // account tickets the phones ask for.
    void setLogo(std::function<QImage()> logo) { m_logo = std::move(logo); }

    Reply handle(const Request &request);
    // What any address nobody serves answers.
    static Reply notFound();

    static const QList<SqlStatement> &statements();

private:
    Reply registerDevice(const QJsonObject &body);
    Reply deviceStatus(const QUrlQuery &query);
    Reply logIn(const QJsonObject &body);
    Reply logOut(const QByteArray &token);
    Reply floor(const TSession &session);
    Reply ordering(const Request &request, const TSession &session);
    Reply tableAccounts(const TSession &session, quint16 idTable);
    Reply openAccount(const TSession &session, quint16 idTable, const QJsonObject &body);
    Reply account(const TSession &session, qint32 idAccount);
    Reply menu();
    Reply menuCategory(quint16 idCategory);
    Reply picture(quint16 idArticle);
    Reply addItem(const TSession &session, qint32 idAccount, const QJsonObject &body);
    Reply changeItem(const TSession &session, qint32 idAccount, qint32 idItem, const QJsonObject &body);
    Reply removeItem(const TSession &session, qint32 idAccount, qint32 idItem, const QJsonObject &body);
    Reply setNote(const TSession &session, qint32 idAccount, qint32 idItem, const QJsonObject &body);
    Reply send(const TSession &session, qint32 idAccount);
    Reply askTicket(const TSession &session, qint32 idAccount);

    // The table when it is on the floor and the waiter may take it.
    std::optional<TTable> workableTable(const TSession &session, quint16 idTable, std::optional<Reply> *refused);
    // The account's table and items loaded in m_model when the account exists
    // on a table the waiter may take and is open; otherwise the refusal.
    std::optional<Reply> loadAccount(const TSession &session, qint32 idAccount);
    Reply accountReply(const TSession &session);

    // The session of a call after the login, with the user's current
    // permissions; otherwise the refusal to answer with.
    struct Caller;
    Caller caller(const QByteArray &token);

    // Whether the phone with this code is registered and authorized; nothing
    // when it is not registered.
    std::optional<bool> isAuthorized(const QString &deviceCode, bool *failed);

    Database &m_db;
    PhoneSessions &m_sessions;
    std::function<QImage()> m_logo;
    quint16 m_idStation;
    PrintingFacility &m_printing;
    std::unique_ptr<ServiceModel> m_model; // the account a call works on
};
