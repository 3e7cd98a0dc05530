// Two stations set up as the README's guide to several stations says,
// against the private server: the database made on the server's folder,
// the stations' account made by create-station-user.sh, each station with
// nothing but its data.ini and the account's credentials file. A waiter
// takes an order on one; the other sends it to the kitchen and bar.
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

} // namespace

class TestTwoStations : public QObject
{
    Q_OBJECT

private slots:
    void orderAcrossTwoStations()
    {
        // the server PC: the database in the server's folder, and the account
        const QString path = TestDatabase::serverDataDir() + u"/restaurante.fdb"_s;
        QFile::remove(path);
        QString output;
        QVERIFY2(runScript(u"create-database.sh"_s, {path, u"--demo"_s}, &output), qPrintable(output));
        QTemporaryDir home;
        const QString credentials = home.filePath(u"credentials"_s);
        const QString onServer = u"127.0.0.1/%1:%2"_s.arg(TestDatabase::serverPort()).arg(path);
        QVERIFY2(runScript(u"create-station-user.sh"_s, {onServer, credentials}, &output), qPrintable(output));
        qputenv("VELARMO_CREDENTIALS", credentials.toLocal8Bit());

        // each station: its data.ini names the server, nothing else
        const QString dataIni =
            u"[DATABASE]\nserver=127.0.0.1\nport=%1\npath=%2\n"_s.arg(TestDatabase::serverPort()).arg(path);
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
};

QTEST_MAIN(TestTwoStations)
#include "TestTwoStations.moc"
