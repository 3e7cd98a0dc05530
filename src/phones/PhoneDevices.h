#pragma once

#include "phones/PhoneApi.h"

#include <QString>

#include <optional>

class Database;
class PhoneSessions;

// What a phone is told once an administrator took its authorization back.
inline const QString kPhoneNotAuthorized =
    QStringLiteral("Este teléfono no está autorizado. Pide a un administrador que lo autorice.");

// The phones' devices and sessions, before any login:
//   GET  /api/devices/status?code=...  whether the phone is authorized; 404 when not registered
//   POST /api/devices/register         {code, mark, model}: registers it, or refreshes its description;
//                                      a few new ones per address (PhoneGuard), each let go when
//                                      nobody authorized it in its waiting time
//   POST /api/login                    {code, user, password}: a session's token, on an authorized phone
//   POST /api/logout                   ends the caller's session
class PhoneDevices final
{
    Q_DISABLE_COPY_MOVE(PhoneDevices)

public:
    // idStation: the server station, the logins' station.
    PhoneDevices(Database &db, PhoneSessions &sessions, quint16 idStation);

    // The reply when the request is one of the routes above; nothing otherwise.
    std::optional<PhoneApi::Reply> route(const PhoneApi::Request &request);

    // Whether the phone with this code is registered and authorized; nothing
    // when it is not registered (or the read failed: *failed).
    std::optional<bool> isAuthorized(const QString &deviceCode, bool *failed);

    static const QList<SqlStatement> &statements();

private:
    PhoneApi::Reply registerDevice(const QJsonObject &body, const QHostAddress &peer);
    PhoneApi::Reply deviceStatus(const QUrlQuery &query);
    PhoneApi::Reply logIn(const QJsonObject &body, const QHostAddress &peer);

    Database &m_db;
    PhoneSessions &m_sessions;
    quint16 m_idStation;
};
