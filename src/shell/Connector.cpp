/*
 * Runs one attempt to connect from the login page and turns its failures into text the user can
 * act on. The attempt is a chain: credentials, open, schema version, station, server role, users,
 * saved settings. Each step relies on the ones before it, and a step that fails leaves through one
 * lambda that records the reason and closes the database. The session carries the station's id and
 * its server role from here to its other users. Two free functions, one matching phrases of the
 * driver's text and one comparing addresses, take all they need as arguments.
 */
#include "shell/Connector.h"

#include "data/Database.h"
#include "data/Log.h"
#include "data/Messages.h"
#include "data/RowValues.h"
#include "data/Session.h"
#include "platform/Platform.h"
#include "shell/StationRegistry.h"

using namespace Qt::StringLiterals;

namespace {

const auto kSchemaVersionSql = u"SELECT version FROM schema_version"_s;
// Takes the same id as the next statement and skips that row, so the pair leaves the mark on this
// station alone.
const auto kClearServerMarkSql = u"UPDATE stations SET isThisServer = false WHERE isThisServer AND id <> :id"_s;
const auto kSetServerMarkSql = u"UPDATE stations SET isThisServer = true WHERE id = :id"_s;
// Takes no condition: orders still waiting when the server station connects are dropped, not
// printed.
const auto kDiscardRemoteOrdersSql = u"DELETE FROM remote_orders"_s;
const auto kUsersSql = u"SELECT id, username FROM users WHERE NOT isDeleted AND isAuthorized ORDER BY username"_s;

// Firebird's messages are English on every installation (firebird.msg), so a
// phrase of them tells the failure apart.
bool says(const QString &text, QLatin1StringView phrase)
{
    return text.contains(phrase, Qt::CaseInsensitive);
}

} // namespace

// The tests run from top to bottom and the first phrase found decides, so a specific phrase must
// stand before a general one that can share its text.
QString connectionFailureReason(const QString &driverText, const ConnectionSettings &settings)
{
    const QString server = settings.server.trimmed();
    const QString path = settings.path.trimmed();
    const bool embedded = server.isEmpty();
    // Used only in the text about a server that does not answer. Without a usable port it names
    // 3050, Firebird's default: an empty port gives "puerto 3050", a typed 3051 gives "puerto
    // 3051".
    const QString port = settings.portNumber() > 0 ? QString::number(settings.portNumber()) : u"3050"_s;

    // One file, one engine: the file is held by another process that opened it
    // embedded, or (opening it here) by the Firebird server itself.
    if (says(driverText, "opened with engine instance"_L1) || says(driverText, "during \"lock\" operation"_L1)) {
        // The same driver text needs opposite advice: with an empty server the conflict is met on
        // this computer, otherwise on the server computer.
        if (embedded)
            return u"La base de datos está abierta en otro programa (otra copia de Velarmo o el servidor Firebird). Si "
                   u"este equipo es el servidor de los demás, escribe «localhost» en Servidor; si no, cierra el otro "
                   u"programa y vuelve a intentarlo."_s;
        return u"El servidor Firebird no puede abrir la base de datos: otro programa del equipo servidor la abrió "
               u"directamente (como Velarmo con Servidor vacío). En ese equipo escribe «localhost» en Servidor o "
               u"cierra ese programa."_s;
    }
    // "database PATH shutdown": the path may hold either word, so the text must start so
    if (driverText.startsWith("database "_L1, Qt::CaseInsensitive) && says(driverText, " shutdown"_L1))
        return u"La base de datos está apagada para mantenimiento (por ejemplo, mientras se actualiza). Espera a que "
               u"termine; si nadie trabaja en ella, vuelve a ponerla en línea con «gfix -online»."_s;
    if (says(driverText, "user name and password are not defined"_L1))
        return u"El servidor rechazó el usuario o la contraseña de la base de datos: revísalos en el archivo de "
               u"credenciales de este equipo (o en ISC_USER e ISC_PASSWORD)."_s;
    // The server could not read its own password database (another program
    // holds security3.fdb, or the installation is broken); only its log says so.
    if (says(driverText, "error occurred during login"_L1) || says(driverText, "cannot attach to password database"_L1))
        return u"El servidor Firebird no pudo comprobar el usuario y la contraseña: no puede abrir su base de "
               u"contraseñas (security3.fdb). Reinicia el servicio Firebird del equipo servidor; si sigue igual, "
               u"revisa su registro (firebird3.0.log)."_s;
    // Firebird reports an unknown host as a network request that could not be completed, followed
    // by this phrase. Tested after the next case, it would be told as a server that does not
    // answer.
    if (says(driverText, "failed to locate host machine"_L1))
        return u"No se encontró el equipo servidor «%1» en la red: revisa el nombre o la dirección escritos en "
               u"Servidor."_s.arg(server);
    if (says(driverText, "unable to complete network request"_L1) ||
        says(driverText, "connection rejected by remote interface"_L1))
        return u"El servidor «%1» no responde en el puerto %2: revisa que el equipo servidor esté encendido, que el "
               u"servicio Firebird esté en marcha y que la red esté conectada."_s.arg(server, port);
    if (says(driverText, "is not allowed by server configuration"_L1) || says(driverText, "is denied by server"_L1))
        return u"El servidor Firebird no permite abrir bases de datos en «%1» (DatabaseAccess de firebird.conf): "
               u"revisa la ruta o mueve la base de datos a una carpeta permitida."_s.arg(path);
    if (says(driverText, "no such file or directory"_L1)) {
        // An empty path gets its own text, since the ones below would quote an empty name.
        if (path.isEmpty())
            return u"Falta la ruta de la base de datos: escríbela en Ruta."_s;
        return embedded ? u"No se encontró el archivo de la base de datos «%1»: revisa la ruta."_s.arg(path)
                        : u"El servidor no encontró el archivo de la base de datos «%1»: revisa la ruta, que es la del "
                          u"archivo en el equipo servidor."_s.arg(path);
    }
    if (says(driverText, "permission denied"_L1))
        return embedded ? u"No hay permiso para abrir el archivo de la base de datos «%1»: revisa los permisos del "
                          u"archivo y de su carpeta."_s.arg(path)
                        : u"El servidor Firebird no tiene permiso para abrir «%1»: la carpeta de la base de datos "
                          u"debe pertenecer a firebird:firebird con permisos 0770."_s.arg(path);
    // The read phrase stands after the missing file and the denied permission, so a text that also
    // names one of those causes is told as that cause.
    if (says(driverText, "is not a valid database"_L1) || says(driverText, "unsupported on-disk structure"_L1) ||
        says(driverText, "during \"read\" operation"_L1))
        return u"«%1» no es una base de datos que este Firebird pueda abrir (es otro tipo de archivo, una carpeta, "
               u"una base de otra versión de Firebird o un archivo dañado): revisa la ruta."_s.arg(path);
    // The driver's text goes to the user unchanged, so a new or reworded Firebird message is still
    // shown.
    return u"No se pudo abrir la base de datos: "_s + driverText;
}

// Expects trimmed text: a single blank is neither empty nor "localhost". The own address must
// match character by character, and when it is unknown (no function, or an empty result) the
// answer is false, so two empty texts never count as a match.
bool isServerStation(const QString &serverText, const std::function<QString()> &localAddress)
{
    if (serverText.isEmpty() || serverText.compare(u"localhost"_s, Qt::CaseInsensitive) == 0)
        return true;
    const QString own = localAddress ? localAddress() : QString();
    return !own.isEmpty() && serverText == own;
}

// Only references are kept: the database and the session must outlive this object.
Connector::Connector(Database &db, TSession &session, QObject *parent) : QObject(parent), m_db(db), m_session(session)
{}

const QList<SqlStatement> &Connector::statements()
{
    static const QList<SqlStatement> list = {
        {"schema version", kSchemaVersionSql},
        {"no other server station", kClearServerMarkSql},
        {"this is the server station", kSetServerMarkSql},
        {"discard remote orders", kDiscardRemoteOrdersSql},
        {"users who can log in", kUsersSql},
    };
    return list;
}

// From the opening on, a step that gives up must return through fail, or the connection would stay
// open after a false result.
bool Connector::connectDatabase(const ConnectionSettings &typed, bool showSuccessMessage)
{
    // What an earlier attempt left is dropped first, so an old reason or user list cannot be taken
    // for this attempt's.
    m_users.clear();
    m_lastError.clear();
    // the answer time-out is the installation's, kept in data.ini; the login page types the rest
    const ConnectionSettings settings{typed.server.trimmed(), typed.port.trimmed(), typed.path.trimmed(),
                                      ConnectionSettings::read(m_settingsDir).answerTimeoutSeconds};

    // Returns false so that a step can record its reason and leave in one statement. It also runs
    // when the opening itself failed.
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
    // The log gets two entries for a refused opening: the driver's text here, then the readable
    // reason from fail.
    if (!m_db.open(settings, account.credentials, &error)) {
        m_db.log().append(u"Error de Firebird: "_s + error);
        return fail(connectionFailureReason(error, settings));
    }

    // The query's success is tested before its value, otherwise a failed read could be told as an
    // outdated schema.
    const qint64 version = RowValues::toInt(m_db.queryValue(kSchemaVersionSql));
    if (!m_db.lastSucceeded())
        return fail(u"no se pudo leer la versión de la base de datos"_s);
    // Only an older schema is refused: 11 stops here, while 12 and 13 go on.
    if (version < kSchemaVersion)
        return fail(u"la base de datos es de una versión anterior del programa (esquema %1; se necesita el %2): "
                    u"actualízala con db/upgrade-database.sh con todos los equipos cerrados"_s.arg(version)
                        .arg(kSchemaVersion));

    if (showSuccessMessage)
        m_db.messages().showInfo(u"Base de datos"_s, u"Base de datos conectada correctamente."_s);

    // An idPc other than 0 means the station is already known, so a later connection neither
    // registers it again nor emits stationLoaded.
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
        // Emitted before the server role is decided and while later steps can still fail, so a
        // directly connected slot must not read isThisServer or take the connection as complete.
        emit stationLoaded(station->name, station->isScrollWidthed);
    }

    m_session.isThisServer = isServerStation(settings.server, localAddress);
    if (m_session.isThisServer) {
        // One unit of work, because a stop between the first two statements would otherwise leave
        // no station marked as server.
        const bool ok = m_db.unitOfWork(u"No se pudo marcar este equipo como servidor."_s, [this] {
            m_db.execSQL(kClearServerMarkSql, {m_session.idPc});
            m_db.execSQL(kSetServerMarkSql, {m_session.idPc});
            m_db.execSQL(kDiscardRemoteOrdersSql);
            return m_db.lastSucceeded();
        }) == Database::Work::Committed;
        if (!ok)
            return fail(u"no se pudo marcar este equipo como servidor"_s);
        // Follows the commit, so if the subscription fails the connection is closed but the mark
        // stays stored.
        if (!m_db.subscribeRemoteOrder())
            return fail(u"no se pudo recibir el evento REMOTE_ORDER"_s);
    } else {
        // A station connected earlier as the server may now point to another computer, and must
        // then stop listening for orders.
        m_db.unsubscribeRemoteOrder();
    }
    m_db.log().append(u"isThisServer: "_s + (m_session.isThisServer ? u"True"_s : u"False"_s));

    // The result is not tested: with no rows the login list is empty, yet the connection still
    // counts as made.
    loadUsers();

    ConnectionSettings saved = settings;
    // The port is stored as its parsed number, and as empty text when that number is 0.
    saved.port = settings.portNumber() == 0 ? QString() : QString::number(settings.portNumber());
    // A failed write is only logged: the connection works, and just the next start lacks these
    // settings.
    if (!saved.write(m_settingsDir))
        m_db.log().append(u"No se pudo escribir "_s + ConnectionSettings::filePath(m_settingsDir));
    return true;
}

void Connector::loadUsers()
{
    m_users.clear();
    const QList<TArrayOfVariant> rows = m_db.queryRows(kUsersSql);
    // The query's order by username is kept, and it is the order users() hands out.
    for (const TArrayOfVariant &row : rows) {
        TUser user = TUser::fromLoginRow(row);
        m_db.log().appendRecord(user.toShortString());
        m_users.append(user);
    }
}
