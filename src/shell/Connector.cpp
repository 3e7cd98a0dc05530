#include "shell/Connector.h"

#include "data/Database.h"
#include "data/Log.h"
#include "data/Messages.h"
#include "data/RowValues.h"
#include "data/Session.h"
#include "platform/Platform.h"
#include "shell/StationRegistry.h"

using namespace Qt::StringLiterals;

bool isServerStation(const QString &serverText, const std::function<QString()> &localAddress)
{
    if (serverText.isEmpty() || serverText.compare(u"localhost"_s, Qt::CaseInsensitive) == 0)
        return true;
    const QString own = localAddress ? localAddress() : QString();
    return !own.isEmpty() && serverText == own;
}

Connector::Connector(Database &db, TSession &session, QObject *parent) : QObject(parent), m_db(db), m_session(session)
{}

bool Connector::connectDatabase(const ConnectionSettings &typed, bool showSuccessMessage)
{
    m_users.clear();
    m_lastError.clear();
    const ConnectionSettings settings{typed.server.trimmed(), typed.port.trimmed(), typed.path.trimmed()};

    auto fail = [this](const QString &reason) {
        m_lastError = reason;
        m_users.clear();
        m_db.log().append(u"Error al conectar: "_s + reason);
        m_db.close();
        return false;
    };

    const LoadedCredentials account = credentials();
    if (!account.ok())
        return fail(account.error);
    QString error;
    if (!m_db.open(settings, account.credentials, &error))
        return fail(error);

    const qint64 version = RowValues::toInt(m_db.queryValue(u"SELECT version FROM schema_version"_s));
    if (!m_db.lastSucceeded())
        return fail(u"no se pudo leer la versión de la base de datos"_s);
    if (version < kSchemaVersion)
        return fail(u"la base de datos es de una versión anterior del programa (esquema %1; se necesita el %2): "
                    u"actualízala con db/upgrade-database.sh con todos los equipos cerrados"_s.arg(version)
                        .arg(kSchemaVersion));

    if (showSuccessMessage)
        m_db.messages().showInfo(u"Base de datos"_s, u"Base de datos conectada correctamente."_s);

    if (m_session.idPc == 0) {
        std::optional<StationInfo> station;
        try {
            station = StationRegistry::registerStation(m_db, m_session, computerName());
        } catch (const StationRegistry::InvalidProcessorId &invalid) {
            return fail(u"el identificador del procesador \"%1\" no sirve para identificar este equipo"_s.arg(
                invalid.processorId));
        }
        // Without its row the station cannot work: nothing it writes would say where.
        if (!station)
            return fail(u"no se pudo registrar este equipo"_s);
        emit stationLoaded(station->name, station->isScrollWidthed);
    }

    m_session.isThisServer = isServerStation(settings.server, localAddress);
    if (m_session.isThisServer) {
        const bool ok = m_db.unitOfWork(u"No se pudo marcar este equipo como servidor."_s, [this] {
            m_db.execSQL(u"UPDATE stations SET isThisServer = false WHERE isThisServer AND id <> :id"_s,
                         {m_session.idPc});
            m_db.execSQL(u"UPDATE stations SET isThisServer = true WHERE id = :id"_s, {m_session.idPc});
            m_db.execSQL(u"DELETE FROM remote_orders"_s);
            return m_db.lastSucceeded();
        }) == Database::Work::Committed;
        if (!ok)
            return fail(u"no se pudo marcar este equipo como servidor"_s);
        if (!m_db.subscribeRemoteOrder())
            return fail(u"no se pudo recibir el evento REMOTE_ORDER"_s);
    } else {
        m_db.unsubscribeRemoteOrder();
    }
    m_db.log().append(u"isThisServer: "_s + (m_session.isThisServer ? u"True"_s : u"False"_s));

    loadUsers();

    ConnectionSettings saved = settings;
    saved.port = settings.portNumber() == 0 ? QString() : QString::number(settings.portNumber());
    if (!saved.write(m_settingsDir))
        m_db.log().append(u"No se pudo escribir "_s + ConnectionSettings::filePath(m_settingsDir));
    return true;
}

void Connector::loadUsers()
{
    m_users.clear();
    const QList<TArrayOfVariant> rows =
        m_db.queryRows(u"SELECT id, username FROM users WHERE NOT isDeleted AND isAuthorized ORDER BY username"_s);
    for (const TArrayOfVariant &row : rows) {
        TUser user = TUser::fromLoginRow(row);
        m_db.log().append(user.toShortString());
        m_users.append(user);
    }
}
