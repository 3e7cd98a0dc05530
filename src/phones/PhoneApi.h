#pragma once

#include "data/Money.h"
#include "data/SqlStatement.h"

#include <QByteArray>
#include <QHostAddress>
#include <QImage>
#include <QJsonObject>
#include <QString>
#include <QUrlQuery>

#include <functional>
#include <memory>
#include <optional>

class Database;
class PhoneDevices;
class PhoneFloor;
class PhoneItems;
class PhoneMenu;
class PhoneSessions;
class PrintingFacility;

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
// This is the router: it refuses what does not come from the page, checks the caller of
// every call after the login and hands the call to the part that serves its
// address, each with its routes in its header:
//   PhoneDevices  the phone's registration, the login and the logout
//   PhoneFloor    the floor, a table's accounts and an account
//   PhoneMenu     the categories, their articles and the pictures
//   PhoneItems    an account's items and notes, "Pedir" and "Cuenta"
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
        QByteArray contentType;
        QByteArray pageHeader; // kPageHeader's value; empty when none
        QHostAddress peer;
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

    // The header the phones' page sends with every call that changes
    // something, with the value "1": a page of another site cannot send it
    // without asking first (CORS), and nobody here answers that question, so
    // no other site can make a phone's browser register, log in or order.
    static constexpr const char *kPageHeader = "x-velarmo-phone";

    // idStation: the server station, whose name the phones' logins count
    // under (login_failures) as the stations' own do, and whose printers
    // print (printing) what the phones send.
    PhoneApi(Database &db, PhoneSessions &sessions, quint16 idStation, PrintingFacility &printing);
    ~PhoneApi();

    // The picture the server station's top bar shows, printed on the
    // account tickets the phones ask for.
    void setLogo(std::function<QImage()> logo);

    Reply handle(const Request &request);
    // What any address nobody serves answers.
    static Reply notFound();

    // Every statement the API runs, its parts' included.
    static const QList<SqlStatement> &statements();

private:
    // The session of a call after the login, with the user's current
    // permissions; otherwise the refusal to answer with.
    struct Caller;
    Caller caller(const QByteArray &token);

    Database &m_db;
    PhoneSessions &m_sessions;
    quint16 m_idStation;
    std::unique_ptr<PhoneDevices> m_devices;
    std::unique_ptr<PhoneFloor> m_floor;
    std::unique_ptr<PhoneMenu> m_menu;
    std::unique_ptr<PhoneItems> m_items;
};

// What the API's parts read from a phone's JSON and answer with.
namespace PhoneJson {

// {"error": message}: the text the waiter is shown.
PhoneApi::Reply refusal(int status, const QString &message);
// A read or a write failed: the waiter may try again.
PhoneApi::Reply databaseFailed();
// A member of the body is missing or wrong.
PhoneApi::Reply badField(const QString &field);
// A core's refusal in its own words; its empty message is a failed database.
PhoneApi::Reply coreRefusal(const QString &message);

// The body as a JSON object; nothing when it is not one.
std::optional<QJsonObject> object(const QByteArray &body);
PhoneApi::Reply notAnObject();
// The handler's reply to a body that is a JSON object; notAnObject otherwise.
template <typename Handler> PhoneApi::Reply withObject(const QByteArray &body, Handler &&handler)
{
    const std::optional<QJsonObject> parsed = object(body);
    return parsed ? handler(*parsed) : notAnObject();
}

// A text member, or nothing when it is missing or not a text.
std::optional<QString> text(const QJsonObject &object, const QString &name);
// A number as the phone sends it: a text, read later as the desktop reads
// its boxes, or a JSON number, taken as its decimal text.
std::optional<QString> numberText(const QJsonObject &object, const QString &name);
// The database keeps the phones' texts in Latin-1 and refuses what it cannot
// hold, so they are checked before, where the phone can be told.
bool isStorableText(const QString &text, qsizetype longest);
// An amount as the phones show it: "12.50".
QString money(Money value);

} // namespace PhoneJson
