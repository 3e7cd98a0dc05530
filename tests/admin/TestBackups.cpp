// Backups with gbak: a backup of the demo database restored into a new file
// holds the same rows; a restore never goes over an existing database or the
// one in use; a failing gbak is told with its own words, never with the
// password, and leaves the database in use working; the two items of the
// main menu, as an administrator works them.
#include "admin/Backups.h"
#include "data/Clock.h"
#include "data/Database.h"
#include "data/Log.h"
#include "InstallationDefaults.h"
#include "shell/UnMain.h"
#include "support/DatabaseFixture.h"
#include "support/DemoRows.h"
#include "support/StationUnderTest.h"

#include <QAction>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

// The rows of the main tables, by key columns: a count and a digest each.
const QList<std::pair<QString, QString>> kTables = {
    {u"accounts"_s, u"SELECT id, id_table, aliasName, total, isOpen, dateOpen FROM accounts ORDER BY id"_s},
    {u"account_items"_s, u"SELECT id, id_account, id_article, qty, amount, note FROM account_items ORDER BY id"_s},
    {u"articles"_s, u"SELECT id, description, price, id_category, isDeleted, OCTET_LENGTH(image) "
                    u"FROM articles ORDER BY id"_s},
    {u"users"_s, u"SELECT u.id, u.username, p.pass, u.namefull, u.isDeleted FROM users u "
                 u"LEFT JOIN user_passwords p ON p.id_user = u.id ORDER BY u.id"_s},
};

QStringList fingerprint(Database &db)
{
    QStringList out;
    for (const auto &[table, sql] : kTables) {
        QCryptographicHash digest(QCryptographicHash::Sha1);
        const QList<TArrayOfVariant> rows = db.queryRows(sql);
        for (const TArrayOfVariant &row : rows) {
            for (const QVariant &value : row)
                digest.addData(QByteArray((value.isNull() ? u"<null>"_s : value.toString()).toUtf8() + '|'));
            digest.addData("\n");
        }
        out << u"%1: %2 %3"_s.arg(table).arg(rows.size()).arg(QString::fromLatin1(digest.result().toHex()));
    }
    return out;
}

QByteArray contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

QString folderOf(const QString &path)
{
    return QFileInfo(path).absolutePath();
}

} // namespace

class TestBackups : public QObject
{
    Q_OBJECT

private slots:
    void restoredBackupHoldsTheSameRows()
    {
        DatabaseFixture fixture(TestDatabase::Kind::Demo);
        Database &db = fixture.db();
        const qint32 account = DemoRows::openAccount(db, {.alias = u"Señora Núñez"_s});
        DemoRows::addItem(db, {.idAccount = account,
                               .idArticle = DemoRows::articleId(db, u"Agua de horchata"_s),
                               .qty = Money::fromInt(2),
                               .price = Money::fromInt(35),
                               .note = u"sin hielo, con canela"_s});
        const QStringList before = fingerprint(db);
        QVERIFY(before.first().startsWith(u"accounts: 1 "_s));

        QTemporaryDir out;
        Backups backups(db);
        const QString file = out.filePath(u"respaldo.fbk"_s);
        const Backups::Result made = backups.backup(file);
        QVERIFY2(made.ok, qPrintable(made.error));
        QCOMPARE(made.file, file);
        QVERIFY(QFileInfo(file).size() > 0);
        QCOMPARE(QFileInfo(file).permissions() & (QFileDevice::ReadOther | QFileDevice::ReadGroup), 0);
        QVERIFY(!QFileInfo::exists(file + u".incompleto"_s));
        // the embedded database was let go for gbak and is open again
        QVERIFY(db.isOpen());
        QCOMPARE(fingerprint(db), before);

        const QDate day(2026, 3, 7);
        const ConnectionSettings target = backups.restoreTarget(day);
        QVERIFY(target.server.isEmpty());
        QCOMPARE(target.path, folderOf(fixture.path()) + u"/velarmo-restaurado-2026-03-07.fdb"_s);
        const Backups::Result restored = backups.restore(file, target);
        QVERIFY2(restored.ok, qPrintable(restored.error));
        QCOMPARE(restored.file, target.path);
        // a second restore that day gets a name of its own
        QCOMPARE(backups.restoreTarget(day).path, folderOf(fixture.path()) + u"/velarmo-restaurado-2026-03-07-2.fdb"_s);

        RecordingMessages messages;
        Log log;
        Database copy(messages, log);
        QString error;
        QVERIFY2(copy.open({{}, {}, target.path}, {u"SYSDBA"_s, {}}, &error), qPrintable(error));
        QCOMPARE(fingerprint(copy), before);
        QCOMPARE(copy.queryValue(u"SELECT note FROM account_items WHERE id_account = :a"_s, {account}).toString(),
                 u"sin hielo, con canela"_s);
        QVERIFY(messages.errors().isEmpty());
        QVERIFY(fixture.messages().errors().isEmpty());
    }

    void restoreNeverOverwrites_data()
    {
        QTest::addColumn<QString>("target"); // "other file" or "in use"
        QTest::addColumn<QString>("refusal");
        QTest::newRow("a file that exists") << u"other file"_s << u"Ya existe"_s;
        QTest::newRow("the database in use") << u"in use"_s << u"sobre la base de datos en uso"_s;
    }

    void restoreNeverOverwrites()
    {
        QFETCH(QString, target);
        QFETCH(QString, refusal);
        DatabaseFixture fixture(TestDatabase::Kind::Demo);
        Backups backups(fixture.db());
        QTemporaryDir out;
        const QString file = out.filePath(u"respaldo.fbk"_s);
        QVERIFY2(backups.backup(file).ok, "the backup to restore");

        const QString path = target == u"in use"_s ? fixture.path() : out.filePath(u"otra.fdb"_s);
        if (target != u"in use"_s)
            QVERIFY(writeFile(path, "datos de otra base"));
        const QByteArray kept = contents(path);
        const Backups::Result result = backups.restore(file, {{}, {}, path});
        QVERIFY(!result.ok);
        QVERIFY2(result.error.contains(refusal), qPrintable(result.error));
        QCOMPARE(contents(path), kept);
        QVERIFY(fixture.db().queryValue(u"SELECT COUNT(*) FROM users"_s).toInt() > 0);
    }

    void failingGbakIsToldWithoutThePassword_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QString>("expected");
        // the partial backup's name is taken by a folder: gbak cannot write it
        QTest::newRow("backup gbak cannot write") << u"backup"_s << u"gbak"_s;
        QTest::newRow("backup into a missing folder") << u"missing folder"_s << u"No existe la carpeta"_s;
        // a file that is no backup: gbak refuses it, and the new file goes
        QTest::newRow("restore of no backup") << u"restore"_s << u"gbak"_s;
    }

    void failingGbakIsToldWithoutThePassword()
    {
        QFETCH(QString, operation);
        QFETCH(QString, expected);
        DatabaseFixture fixture(TestDatabase::Kind::Demo);
        Database &db = fixture.db();
        const QString secret = u"Clave-Muy-Secreta-77"_s;
        // embedded, the password is not checked: it is only carried to gbak
        QVERIFY(db.open({{}, {}, fixture.path()}, {u"SYSDBA"_s, secret}));
        QStringList logged;
        connect(&fixture.log(), &Log::lineAppended, this, [&](const QString &line) { logged << line; });
        QTemporaryDir out;
        Backups backups(db);

        Backups::Result result;
        QString leftOver;
        if (operation == u"backup"_s) {
            const QString file = out.filePath(u"respaldo.fbk"_s);
            QVERIFY(QDir(out.path()).mkdir(u"respaldo.fbk.incompleto"_s));
            result = backups.backup(file);
            leftOver = file;
        } else if (operation == u"missing folder"_s) {
            leftOver = out.filePath(u"no-hay/respaldo.fbk"_s);
            result = backups.backup(leftOver);
        } else {
            const QString notBackup = out.filePath(u"respaldo.fbk"_s);
            QVERIFY(writeFile(notBackup, QByteArray(4096, 'x')));
            leftOver = out.filePath(u"nueva.fdb"_s);
            result = backups.restore(notBackup, {{}, {}, leftOver});
        }
        QVERIFY(!result.ok);
        QVERIFY2(result.error.contains(expected), qPrintable(result.error));
        QVERIFY2(!result.error.contains(secret), qPrintable(result.error));
        QVERIFY(!logged.join(u'\n').contains(secret));
        QVERIFY(!QFileInfo::exists(leftOver));
        // the database in use still answers
        QVERIFY(db.queryValue(u"SELECT COUNT(*) FROM users"_s).toInt() > 0);
        QVERIFY(fixture.messages().errors().isEmpty());
    }

    // The administrator's two menu items: the backup proposed under today's
    // name, its result told; the restore into a new file beside the database
    // in use, told with that file's path and how to switch to it.
    void mainMenuBacksUpAndRestores()
    {
        RecordingMessages messages;
        StationUnderTest station(messages);
        QVERIFY(station.start());
        QVERIFY(station.logIn(u"admin"_s, QStringLiteral(VELARMO_ADMIN_INITIAL_PASSWORD)));
        TFrMain &window = station.window();
        const QString today = Clock::instance().today().toString(Qt::ISODate);
        QTemporaryDir out;
        const QString file = out.filePath(u"velarmo-menu.fbk"_s);

        messages.fileAnswers = {file};
        window.findChild<QAction *>(u"MiBackup"_s)->trigger();
        QCOMPARE(messages.proposedFiles.size(), 1);
        QCOMPARE(QFileInfo(messages.proposedFiles.first()).fileName(), u"velarmo-%1.fbk"_s.arg(today));
        QVERIFY2(messages.errors().isEmpty(), qPrintable(messages.errors().join(u'\n')));
        QCOMPARE(messages.shown.last().kind, u"info"_s);
        QCOMPARE(messages.shown.last().message, u"Respaldo guardado en "_s + file);
        // the station works on: its database was opened again
        QVERIFY(station.openTable(u"Mesa 1"_s));

        // cancelled: nothing is done
        messages.clear();
        window.findChild<QAction *>(u"MiRestore"_s)->trigger();
        QCOMPARE(messages.shown.size(), 1);
        QCOMPARE(messages.shown.first().kind, u"file"_s);

        messages.clear();
        messages.fileAnswers = {file};
        const QString inUse = window.db().settings().path;
        const QString restored = folderOf(inUse) + u"/velarmo-restaurado-%1.fdb"_s.arg(today);
        window.findChild<QAction *>(u"MiRestore"_s)->trigger();
        QVERIFY2(messages.errors().isEmpty(), qPrintable(messages.errors().join(u'\n')));
        QCOMPARE(messages.shown.last().kind, u"info"_s);
        QVERIFY2(messages.shown.last().message.contains(restored), qPrintable(messages.shown.last().message));
        QVERIFY(messages.shown.last().message.contains(u"«Ruta»"_s));
        QVERIFY(QFileInfo(restored).size() > 0);
        QCOMPARE(window.db().settings().path, inUse);
    }
};

QTEST_MAIN(TestBackups)
#include "TestBackups.moc"
