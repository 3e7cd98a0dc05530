// Two stations set up as the README's guide to several stations says,
// against the private server: the database made on the server's folder,
// the stations' account made by create-station-user.sh, each station with
// nothing but its data.ini and the account's credentials file. A waiter
// takes an order on one; the other sends it to the kitchen and bar. And the
// administrator backs that database up and restores it from a station's main
// menu, typing the server administrator's password.
#include "data/Clock.h"
#include "data/Database.h"
#include "data/Log.h"
#include "floor/ServiceModel.h"
#include "floor/TableAccounts.h"
#include "InstallationDefaults.h"
#include "ordering/AccountOpenPage.h"
#include "ordering/AccountSection.h"
#include "ordering/MenuPanel.h"
#include "ordering/UnInsertUpdateAccountItem.h"
#include "shell/UnMain.h"
#include "support/DemoRows.h"
#include "support/RecordingMessages.h"
#include "support/RecordingPrinting.h"
#include "support/StationUnderTest.h"
#include "support/TestDatabase.h"
#include "support/WindowParts.h"

#include <QAction>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

// Runs one of db/'s scripts as the server's administrator would.
bool runScript(const QString &script, const QStringList &arguments, QString *output)
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"ISC_USER"_s, u"SYSDBA"_s);
    environment.insert(u"ISC_PASSWORD"_s, TestDatabase::serverPassword());
    // the private server's stations' account keeps the password the other
    // tests know it by
    environment.insert(u"VELARMO_STATION_PASSWORD"_s, TestDatabase::stationPassword());
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(TestDatabase::dbSourceDir() + u"/"_s + script, arguments);
    const bool finished = process.waitForFinished(120000);
    *output = QString::fromUtf8(process.readAll());
    return finished && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

// The server PC as the guide sets it up: a demo database made by
// create-database.sh in the server's folder, and the stations' account made
// by create-station-user.sh with its credentials file in home, which the
// stations of this process then use. The data.ini of a station, or empty on
// failure (told in *output).
QString setUpServer(const QString &fileName, const QTemporaryDir &home, QString *output)
{
    const QString path = TestDatabase::serverDataDir() + u"/"_s + fileName;
    QFile::remove(path);
    if (!runScript(u"create-database.sh"_s, {path, u"--demo"_s}, output))
        return {};
    const QString credentials = home.filePath(u"credentials"_s);
    const QString onServer = u"127.0.0.1/%1:%2"_s.arg(TestDatabase::serverPort()).arg(path);
    if (!runScript(u"create-station-user.sh"_s, {onServer, credentials}, output))
        return {};
    qputenv("VELARMO_CREDENTIALS", credentials.toLocal8Bit());
    return u"[DATABASE]\nserver=127.0.0.1\nport=%1\npath=%2\n"_s.arg(TestDatabase::serverPort()).arg(path);
}

} // namespace

class TestTwoStations : public QObject
{
    Q_OBJECT

private slots:
    void orderAcrossTwoStations()
    {
        // the server PC: the database in the server's folder, and the account;
        // each station: its data.ini names the server, nothing else
        QTemporaryDir home;
        QString output;
        const QString dataIni = setUpServer(u"restaurante.fdb"_s, home, &output);
        QVERIFY2(!dataIni.isEmpty(), qPrintable(output));
        const QString path = TestDatabase::serverDataDir() + u"/restaurante.fdb"_s;
        RecordingMessages waiterMessages, cashierMessages;
        StationUnderTest waiter(waiterMessages, dataIni, "1F8BFBFF000A0671");
        QVERIFY(waiter.start());
        QVERIFY(waiter.logIn(u"maria"_s, u"1234"_s));
        StationUnderTest cashier(cashierMessages, dataIni, "2F8BFBFF000A0672");
        QVERIFY(cashier.start());
        QVERIFY(cashier.logIn(u"admin"_s, QStringLiteral(VELARMO_ADMIN_INITIAL_PASSWORD)));
        QVERIFY(waiter.window().session().idPc != cashier.window().session().idPc);

        // the waiter opens an account on Mesa 1 and orders an article
        TAccount account = TableAccounts::newAccount(u"cliente 1"_s);
        QVERIFY(!TableAccounts::saveForm(waiter.window().db(), account,
                                         DemoRows::tableId(waiter.window().db(), u"Mesa 1"_s),
                                         waiter.window().session().idUser, u"cliente 1"_s, u"2"_s, u"0"_s, QString()));
        QVERIFY(waiter.openTable(u"Mesa 1"_s));
        const auto article = quint16(waiter.window()
                                         .db()
                                         .queryValue(u"SELECT FIRST 1 id FROM articles WHERE NOT isDeleted AND "
                                                     u"isAvailable ORDER BY id"_s)
                                         .toInt());
        whenShown<TFrInsertUpdateAccountItem>(u"FrInsertUpdateAccountItem"_s, [](TFrInsertUpdateAccountItem *dialog) {
            dialog->EdQty->setText(u"2"_s);
            dialog->BtnOk->click();
        });
        emit part<MenuPanel>(&waiter.window(), u"MenuPanel"_s)->articleClicked(article);
        QCOMPARE(waiter.window().service().items().size(), 1);

        // the other station sees it and sends it
        RecordingPrinting printing({u"Cocina"_s, u"Barra"_s, u"Tickets"_s});
        cashier.window().setPrinting(&printing);
        cashier.window().db().execSQL(
            u"UPDATE stations SET kitchen = 'Cocina', bar = 'Barra', ticket = 'Tickets' WHERE id = :id"_s,
            {cashier.window().session().idPc});
        QVERIFY(cashier.openTable(u"Mesa 1"_s));
        QCOMPARE(cashier.window().service().items().size(), 1);
        cashier.window().findChild<AccountSection *>()->accountPage()->BtnRequest->click();
        QCOMPARE(printing.documents.size(), 1);

        // as the server's administrator reads it: one item, sent once, by the cashier's station
        QSqlDatabase admin = TestDatabase::openServer(path, u"admin"_s);
        QCOMPARE(TestDatabase::rawValue(admin,
                                        u"SELECT COUNT(*) FROM account_items WHERE id_account = ? AND qty = 2 AND "
                                        u"COALESCE(id_kitchen, id_bar) IS NOT NULL"_s,
                                        {account.id})
                     .toInt(),
                 1);
        QCOMPARE(TestDatabase::rawValue(admin,
                                        u"SELECT COUNT(*) FROM kitchen k WHERE k.id_account = ? AND k.id_station = ?"_s,
                                        {account.id, int(cashier.window().session().idPc)})
                         .toInt() +
                     TestDatabase::rawValue(admin,
                                            u"SELECT COUNT(*) FROM bar b WHERE b.id_account = ? AND b.id_station = ?"_s,
                                            {account.id, int(cashier.window().session().idPc)})
                         .toInt(),
                 1);
        QVERIFY(waiterMessages.errors().isEmpty());
        QVERIFY(cashierMessages.errors().isEmpty());
        printing.documents.clear();
        cashier.window().setPrinting(nullptr);
        admin.close();
        qunsetenv("VELARMO_CREDENTIALS");
    }

    // The stations' account may not back a database up nor create one: from
    // a station's main menu the administrator is asked for the server
    // administrator's password, each time; cancelled, nothing is done;
    // wrong, the server's refusal is told and no file is left; right, the
    // backup is written here and the restore makes a new database on the
    // server, which a station opens with the stations' account. The password
    // reaches neither a box nor the log.
    void administratorBacksUpTheServersDatabase()
    {
        QTemporaryDir home;
        QString output;
        const QString dataIni = setUpServer(u"respaldos.fdb"_s, home, &output);
        QVERIFY2(!dataIni.isEmpty(), qPrintable(output));
        const QString today = Clock::instance().today().toString(Qt::ISODate);
        const QString restored = TestDatabase::serverDataDir() + u"/velarmo-restaurado-%1.fdb"_s.arg(today);
        QFile::remove(restored);

        RecordingMessages messages;
        StationUnderTest station(messages, dataIni, "3F8BFBFF000A0673");
        QVERIFY(station.start());
        QVERIFY(station.logIn(u"admin"_s, QStringLiteral(VELARMO_ADMIN_INITIAL_PASSWORD)));
        TFrMain &window = station.window();
        QCOMPARE(window.db().credentials().user, TestDatabase::stationUser());
        QStringList logged;
        connect(&window.db().log(), &Log::lineAppended, this, [&](const QString &line) { logged << line; });
        const QString file = home.filePath(u"velarmo-servidor.fbk"_s);
        const QString wrong = u"No-Es-La-Clave-41"_s;

        // cancelled at the password
        messages.fileAnswers = {file};
        window.findChild<QAction *>(u"MiBackup"_s)->trigger();
        QCOMPARE(messages.shown.last().kind, u"password"_s);
        QCOMPARE(messages.shown.last().caption, u"Respaldar base de datos"_s);
        QVERIFY2(messages.shown.last().message.contains(u"servidor 127.0.0.1"_s) &&
                     messages.shown.last().message.contains(u"SYSDBA"_s),
                 qPrintable(messages.shown.last().message));
        QVERIFY(messages.errors().isEmpty());
        QVERIFY(!QFileInfo::exists(file));

        // a wrong password
        messages.clear();
        messages.fileAnswers = {file};
        messages.passwordAnswers = {wrong};
        window.findChild<QAction *>(u"MiBackup"_s)->trigger();
        QCOMPARE(messages.errors().size(), 1);
        QVERIFY2(messages.errors().first().contains(u"El servidor no aceptó el usuario SYSDBA con esa contraseña."_s),
                 qPrintable(messages.errors().first()));
        QVERIFY(!QFileInfo::exists(file));
        QVERIFY(!QFileInfo::exists(file + u".incompleto"_s));

        // the right one
        messages.clear();
        messages.fileAnswers = {file};
        messages.passwordAnswers = {TestDatabase::serverPassword()};
        window.findChild<QAction *>(u"MiBackup"_s)->trigger();
        QVERIFY2(messages.errors().isEmpty(), qPrintable(messages.errors().join(u'\n')));
        QCOMPARE(messages.shown.last().message, u"Respaldo guardado en "_s + file);
        QVERIFY(QFileInfo(file).size() > 0);
        // the station works on, with its own account
        QVERIFY(station.openTable(u"Mesa 1"_s));

        // restored: asked again, a new database on the server
        messages.clear();
        messages.fileAnswers = {file};
        window.findChild<QAction *>(u"MiRestore"_s)->trigger();
        QCOMPARE(messages.shown.last().kind, u"password"_s); // nothing was kept
        QVERIFY(!QFileInfo::exists(restored));
        messages.clear();
        messages.fileAnswers = {file};
        messages.passwordAnswers = {TestDatabase::serverPassword()};
        window.findChild<QAction *>(u"MiRestore"_s)->trigger();
        QVERIFY2(messages.errors().isEmpty(), qPrintable(messages.errors().join(u'\n')));
        QVERIFY2(messages.shown.last().message.contains(u"en el servidor 127.0.0.1"_s) &&
                     messages.shown.last().message.contains(restored),
                 qPrintable(messages.shown.last().message));
        QCOMPARE(window.db().settings().path, TestDatabase::serverDataDir() + u"/respaldos.fdb"_s);

        // the restored database holds the rows and keeps the stations' rights
        QSqlDatabase original = TestDatabase::openServer(window.db().settings().path, u"original"_s);
        QSqlDatabase copy = TestDatabase::openServer(restored, u"copy"_s);
        for (const QString &sql :
             {u"SELECT COUNT(*) || '/' || SUM(price) FROM articles"_s,
              u"SELECT COUNT(*) || '/' || LIST(username) FROM users"_s, u"SELECT COUNT(*) FROM tables"_s})
            QCOMPARE(TestDatabase::rawValue(copy, sql).toString(), TestDatabase::rawValue(original, sql).toString());
        original.close();
        copy.close();
        RecordingMessages otherMessages;
        QString restoredIni = dataIni;
        restoredIni.replace(u"respaldos.fdb"_s, QFileInfo(restored).fileName());
        StationUnderTest other(otherMessages, restoredIni, "4F8BFBFF000A0674");
        QVERIFY(other.start());
        QVERIFY(other.logIn(u"maria"_s, u"1234"_s));
        QVERIFY(other.openTable(u"Mesa 1"_s));
        QVERIFY(otherMessages.errors().isEmpty());

        for (const QString &secret : {TestDatabase::serverPassword(), wrong}) {
            QVERIFY(!logged.join(u'\n').contains(secret));
            for (const RecordingMessages::Shown &box : messages.shown)
                QVERIFY(!box.message.contains(secret));
        }
        QFile::remove(restored);
        qunsetenv("VELARMO_CREDENTIALS");
    }
};

QTEST_MAIN(TestTwoStations)
#include "TestTwoStations.moc"
