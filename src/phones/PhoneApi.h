#pragma once

#include "data/SqlStatement.h"

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <QUrlQuery>

class Database;
class PhoneSessions;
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
// stations does the work (Login, FloorPlan, TableAccounts), acting as the
// server station.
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
        int status = 200;
        QJsonObject body;
    };

    // The longest body a phone may send: every call fits in a few hundred bytes.
    static constexpr qsizetype kLongestBody = 8 * 1024;

    // idStation: the server station, whose name the phones' logins count
    // under (login_failures) as the stations' own do.
    PhoneApi(Database &db, PhoneSessions &sessions, quint16 idStation);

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

    // The session of a call after the login, with the user's current
    // permissions; otherwise the refusal to answer with.
    struct Caller;
    Caller caller(const QByteArray &token);

    // Whether the phone with this code is registered and authorized; nothing
    // when it is not registered.
    std::optional<bool> isAuthorized(const QString &deviceCode, bool *failed);

    Database &m_db;
    PhoneSessions &m_sessions;
    quint16 m_idStation;
};
