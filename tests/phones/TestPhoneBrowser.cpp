// A waiter's phone in a real browser: Debian's Chromium, headless, driven by
// tests/phones/browser/waiter.mjs through the page the server station serves,
// while this test plays the server station and the administrator over a demo
// database and checks what the phone's taps left in the database and on the
// printers.
#include "PhoneStation.h"
#include "data/RowValues.h"
#include "data/Session.h"
#include "phones/PhoneCertificate.h"
#include "phones/PhoneServer.h"
#include "shell/StationRegistry.h"
#include "support/DatabaseFixture.h"
#include "support/RecordingPrinting.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

// The browser's driver, its lines read as they come while the server serves
// on this thread.
class Driver
{
public:
    ~Driver()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished();
        }
    }

    bool start(const QStringList &arguments)
    {
        const QString node = QStandardPaths::findExecutable(u"node"_s);
        if (node.isEmpty()) {
            m_failure = u"node is not installed (scripts/test.sh installs it)"_s;
            return false;
        }
        const QDir browser(QStringLiteral(VELARMO_PHONE_BROWSER_DIR));
        if (!QFileInfo::exists(browser.filePath(u"node_modules/playwright-core"_s))) {
            m_failure =
                u"playwright-core is not installed in %1 (scripts/test.sh runs npm ci there)"_s.arg(browser.path());
            return false;
        }
        m_process.setWorkingDirectory(browser.path());
        m_process.start(node, QStringList{browser.filePath(u"waiter.mjs"_s)} + arguments);
        if (!m_process.waitForStarted()) {
            m_failure = m_process.errorString();
            return false;
        }
        return true;
    }

    // The next line starting with prefix, without it; nothing when the
    // driver ends or says nothing of the kind within timeoutMs.
    std::optional<QString> line(const QString &prefix, int timeoutMs)
    {
        QDeadlineTimer deadline(timeoutMs);
        for (;;) {
            m_pending += m_process.readAllStandardOutput();
            for (qsizetype end = m_pending.indexOf('\n'); end >= 0; end = m_pending.indexOf('\n')) {
                const QString read = QString::fromUtf8(m_pending.left(end)).trimmed();
                m_pending.remove(0, end + 1);
                m_said.append(read);
                if (read.startsWith(prefix))
                    return read.mid(prefix.size());
            }
            if (deadline.hasExpired() || m_process.state() == QProcess::NotRunning)
                return std::nullopt;
            QTest::qWait(20);
        }
    }

    void tell(const QByteArray &line) { m_process.write(line + '\n'); }

    // Waits for the driver to end, serving meanwhile; its exit code, -1 when killed.
    int finish(int timeoutMs)
    {
        QDeadlineTimer deadline(timeoutMs);
        while (m_process.state() != QProcess::NotRunning && !deadline.hasExpired())
            QTest::qWait(20);
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished();
            return -1;
        }
        return m_process.exitStatus() == QProcess::NormalExit ? m_process.exitCode() : -1;
    }

    // What went wrong, for the test's message.
    QString failure()
    {
        m_said.append(QString::fromUtf8(m_pending + m_process.readAllStandardOutput()).trimmed());
        return m_failure + u"\nsaid: "_s + m_said.join(u" | "_s) + u"\nerrors: "_s +
               QString::fromUtf8(m_process.readAllStandardError());
    }

private:
    QProcess m_process;
    QByteArray m_pending; // read, not yet a whole line
    QStringList m_said;
    QString m_failure;
};

} // namespace

class TestPhoneBrowser : public QObject
{
    Q_OBJECT

private:
    PhoneStation m_station;

    Database &db() { return m_station.db(); }

private slots:
    void init()
    {
        QVERIFY(m_station.open());
        const QString error = m_station.start(m_station.options());
        QVERIFY2(error.isEmpty(), qPrintable(error));
    }
    void cleanup() { m_station.close(); }

    // Registration, authorization, login, an account opened, articles added
    // from the menu with a note, "Pedir" and "Cuenta", then the phone taken
    // off: each tap of the page ends in the database and on the printers.
    void waiterOrdersFromChromium()
    {
        const QString chromium = qEnvironmentVariable("VELARMO_CHROMIUM", u"/usr/bin/chromium"_s);
        QVERIFY2(QFileInfo(chromium).isExecutable(), "Chromium is not installed (scripts/test.sh installs it)");
        QStringList arguments{u"--url"_s,         u"https://127.0.0.1:%1/"_s.arg(m_station.server->port()),
                              u"--certificate"_s, PhoneCertificate::certificatePath(m_station.certificates.path()),
                              u"--browser"_s,     chromium,
                              u"--user"_s,        u"maria"_s,
                              u"--password"_s,    u"1234"_s,
                              u"--table"_s,       u"Mesa 1"_s,
                              u"--article"_s,     u"Taco al pastor:3"_s,
                              u"--article"_s,     u"Agua de jamaica:1"_s,
                              u"--note"_s,        u"sin cebolla"_s};
        const QString screenshots = qEnvironmentVariable("VELARMO_TEST_SCREENSHOTS");
        if (!screenshots.isEmpty() && QDir().mkpath(screenshots))
            arguments << u"--screenshots"_s << screenshots;
        Driver driver;
        QVERIFY2(driver.start(arguments), qPrintable(driver.failure()));

        // the phone registered itself and waits; the administrator authorizes it
        const std::optional<QString> code = driver.line(u"WAITING "_s, 90000);
        QVERIFY2(code, qPrintable(driver.failure()));
        const TArrayOfVariant device =
            db().queryRow(u"SELECT isAuthorized, mark, model FROM devices WHERE codeDevice = :code"_s, {*code});
        QCOMPARE(device.size(), 3);
        QVERIFY(!RowValues::toBool(device, 0));
        // what the browser tells of itself: the headless one runs on Linux
        QCOMPARE(RowValues::toText(device, 1), u"Linux"_s);
        QVERIFY(!RowValues::toText(device, 2).isEmpty());
        QVERIFY(db().execSQL(u"UPDATE devices SET aliasDevice = 'Teléfono de María', isAuthorized = true "
                             u"WHERE codeDevice = :code"_s,
                             {*code}));

        const std::optional<QString> wrong = driver.line(u"SAID wrong-password "_s, 60000);
        QVERIFY2(wrong, qPrintable(driver.failure()));
        QCOMPARE(*wrong, u"Contraseña incorrecta."_s);
        const std::optional<QString> sent = driver.line(u"SAID send "_s, 90000);
        QVERIFY2(sent, qPrintable(driver.failure()));
        QCOMPARE(*sent, u"Enviados: 2 artículo(s)."_s);
        const std::optional<QString> ticket = driver.line(u"SAID ticket "_s, 30000);
        QVERIFY2(ticket, qPrintable(driver.failure()));
        QCOMPARE(*ticket, u"La cuenta se imprimió en la estación servidor."_s);
        const std::optional<QString> ordered = driver.line(u"ORDERED "_s, 30000);
        QVERIFY2(ordered, qPrintable(driver.failure()));
        QCOMPARE(*ordered, u"Mesa 1 · ventana · 2 pers."_s);

        // the account as the taps left it: maria's, on Mesa 1, every item sent once
        const TArrayOfVariant account =
            db().queryRow(u"SELECT a.id, a.persons, a.subtotal, (SELECT SUM(i.amount) FROM account_items i WHERE "
                          u"i.id_account = a.id), u.username FROM accounts a JOIN tables t ON t.id = a.id_table JOIN "
                          u"users u ON u.id = a.id_user WHERE t.description = 'Mesa 1' AND a.aliasName = 'ventana' "
                          u"AND a.isOpen"_s);
        QCOMPARE(account.size(), 5);
        const qint32 idAccount = qint32(RowValues::toInt(account, 0));
        QCOMPARE(RowValues::toInt(account, 1), 2);
        QCOMPARE(RowValues::toMoney(account, 2).toPlainString(), u"101"_s); // 3 × 22 + 35
        QCOMPARE(RowValues::toMoney(account, 3), RowValues::toMoney(account, 2));
        QCOMPARE(RowValues::toText(account, 4), u"maria"_s);
        const QList<TArrayOfVariant> items =
            db().queryRows(u"SELECT ar.description, i.qty, i.note, i.id_kitchen, i.id_bar FROM account_items i JOIN "
                           u"articles ar ON ar.id = i.id_article WHERE i.id_account = :a ORDER BY i.id"_s,
                           {idAccount});
        QCOMPARE(items.size(), 2);
        QCOMPARE(RowValues::toText(items.at(0), 0), u"Taco al pastor"_s);
        QCOMPARE(RowValues::toMoney(items.at(0), 1).toPlainString(), u"3"_s);
        QCOMPARE(RowValues::toText(items.at(0), 2), u"sin cebolla"_s);
        QVERIFY(RowValues::toInt(items.at(0), 3) > 0);
        QCOMPARE(RowValues::toText(items.at(1), 0), u"Agua de jamaica"_s);
        QVERIFY(RowValues::toInt(items.at(1), 4) > 0);
        QCOMPARE(db().queryValue(u"SELECT (SELECT COUNT(*) FROM kitchen WHERE isPrinted) + (SELECT COUNT(*) FROM bar "
                                 u"WHERE isPrinted) FROM RDB$DATABASE"_s)
                     .toInt(),
                 2);

        // one ticket each for the kitchen and the bar, with what was ordered, then the account's
        QCOMPARE(m_station.printing.documents.size(), 3);
        QCOMPARE(m_station.printing.documents.at(0)->printer, u"Cocina"_s);
        const QString kitchen = m_station.printing.documents.at(0)->allTexts().join(u' ');
        QVERIFY2(kitchen.contains(u"Taco al pastor"_s) && kitchen.contains(u"sin cebolla"_s), qPrintable(kitchen));
        QCOMPARE(m_station.printing.documents.at(1)->printer, u"Barra"_s);
        QVERIFY(m_station.printing.documents.at(1)->allTexts().join(u' ').contains(u"Agua de jamaica"_s));

        // "Cuenta": the server station printed the account's ticket at once
        QCOMPARE(m_station.printing.documents.last()->printer, u"Tickets"_s);
        QVERIFY(m_station.printing.documents.last()->allTexts().contains(u"Atiende: maria"_s));

        // taken off the authorized phones, its next tap leads back to waiting
        QVERIFY(db().execSQL(u"UPDATE devices SET isAuthorized = false WHERE codeDevice = :code"_s, {*code}));
        driver.tell("REVOKED");
        const std::optional<QString> revoked = driver.line(u"SAID revoked "_s, 30000);
        QVERIFY2(revoked, qPrintable(driver.failure()));
        QCOMPARE(*revoked, u"Este teléfono no está autorizado. Pide a un administrador que lo autorice."_s);
        QVERIFY2(driver.line(u"DONE"_s, 30000), qPrintable(driver.failure()));
        QCOMPARE(driver.finish(30000), 0);
        QCOMPARE(m_station.printing.documents.size(), 3);
    }
};

QTEST_MAIN(TestPhoneBrowser)
#include "TestPhoneBrowser.moc"
