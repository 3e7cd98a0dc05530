/*
 * Leads the administrator through a backup or a restore: the file is chosen first, then the server
 * password if one is needed, then gbak runs and the outcome is shown. Each flow builds its own
 * Backups object, so a typed password is held there only for that one run. Cancelling either
 * dialog ends the flow before gbak starts.
 */
#include "admin/BackupFlows.h"

#include "admin/Backups.h"
#include "data/Clock.h"
#include "data/Database.h"
#include "data/Messages.h"

#include <QApplication>
#include <QDir>

using namespace Qt::StringLiterals;

namespace {

const auto kBackupFilter = u"Respaldos de Firebird (*.fbk);;Todos los archivos (*)"_s;

// The wait cursor while gbak works (the window does not answer meanwhile).
struct BusyCursor
{
    // Qt keeps override cursors on a stack, so each one set needs exactly one restore. The
    // destructor gives it on every way out of the block, and a copy of this object would restore
    // twice.
    BusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyCursor() { QApplication::restoreOverrideCursor(); }
    Q_DISABLE_COPY_MOVE(BusyCursor)
};

} // namespace

BackupFlows::BackupFlows(Database &db, Messages &messages) : m_db(db), m_messages(messages) {}

bool BackupFlows::askServerAdministrator(Backups &backups, const QString &caption, const QString &what)
{
    // A local database, or a connection already made as the administrator, goes on without a
    // prompt.
    if (!backups.needsServerAdministrator())
        return true;
    const std::optional<QString> password = m_messages.askPassword(
        caption, u"La base de datos está en el servidor %1, y solo su administrador puede %2.\n\n"
                 u"Contraseña de %3 en el servidor:"_s.arg(m_db.settings().server.trimmed(), what,
                                                           Backups::serverAdministrator()));
    // Only a missing value means cancelled; an empty password still goes on to gbak.
    if (!password)
        return false;
    // Must come before backup() or restore() of this object, which read the account when they
    // start gbak.
    backups.setAccount({Backups::serverAdministrator(), *password});
    return true;
}

void BackupFlows::backup()
{
    const QString proposed = QDir::home().filePath(Backups::backupFileName(Clock::instance().today()));
    const QString file = m_messages.saveFile(u"Respaldar base de datos"_s, proposed, kBackupFilter);
    if (file.isEmpty())
        return;
    Backups backups(m_db);
    if (!askServerAdministrator(backups, u"Respaldar base de datos"_s, u"respaldarla"_s))
        return;
    Backups::Result result;
    {
        // The inner block drops the wait cursor before a message box opens; the result is declared
        // outside it to outlive it.
        BusyCursor busy;
        result = backups.backup(file);
    }
    if (result.ok)
        m_messages.showInfo(u"Respaldar base de datos"_s,
                            u"Respaldo guardado en "_s + QDir::toNativeSeparators(result.file));
    else
        m_messages.showError(result.error);
}

void BackupFlows::restore()
{
    const QString file = m_messages.openFile(u"Restaurar respaldo"_s, kBackupFilter);
    if (file.isEmpty())
        return;
    Backups backups(m_db);
    if (!askServerAdministrator(backups, u"Restaurar respaldo"_s, u"crear en él la base de datos restaurada"_s))
        return;
    // This only picks a path; restore() checks it again before gbak creates anything there.
    const ConnectionSettings target = backups.restoreTarget(Clock::instance().today());
    Backups::Result result;
    {
        BusyCursor busy;
        result = backups.restore(file, target);
    }
    if (!result.ok) {
        m_messages.showError(result.error);
        return;
    }
    const QString where =
        target.server.trimmed().isEmpty() ? u"en este equipo"_s : u"en el servidor %1"_s.arg(target.server.trimmed());
    m_messages.showInfo(
        u"Restaurar respaldo"_s,
        u"El respaldo se restauró en una base de datos nueva, %1:\n%2\n\n"
        u"La base de datos en uso no cambió. Para trabajar con la restaurada, en cada equipo: cierre la "
        u"sesión, pulse «...» en la página de ingreso, escriba esa ruta en «Ruta» y pulse «Prueba». "
        u"O bien, con el programa cerrado en todos los equipos, ponga el archivo nuevo en lugar del "
        u"anterior (guardando el anterior aparte)."_s.arg(where, QDir::toNativeSeparators(result.file)));
}
