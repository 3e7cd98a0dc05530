// Logging in, the own password change and the first-use help flag, against
// the demo database (admin with the installation's initial password, maria
// 1234 with "01111", jose 5678 with "00001").
#include "InstallationDefaults.h"
#include "data/Database.h"
#include "data/Log.h"
#include "data/MasterRecords.h"
#include "shell/Login.h"
#include "shell/Session.h"
#include "shell/StationRegistry.h"
#include "support/RecordingMessages.h"
#include "support/TestDatabase.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;

class TestLogin : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    RecordingMessages m_messages;
    Log m_log;
    std::unique_ptr<Database> m_db;

    TUser user(const QString &name)
    {
        const QVariant id = m_db->queryValue(u"SELECT id FROM users WHERE username = :u"_s, {name});
        return TUser(id.toInt(), name);
    }

    void setJson(const QString &json)
    {
        QVERIFY(m_db->execSQL(u"UPDATE config SET json = :json"_s, {json}));
    }

private slots:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        const QString path = TestDatabase::copyTemplate(m_dir->path(), TestDatabase::Kind::Demo);
        m_messages = RecordingMessages();
        m_db = std::make_unique<Database>(m_messages, m_log);
        QVERIFY(m_db->open({QString(), QString(), path}, {u"SYSDBA"_s, QString()}));
    }

    void cleanup()
    {
        m_db.reset();
        m_dir.reset();
    }

    void logIn_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("password");
        QTest::addColumn<int>("outcome");
        QTest::addColumn<QString>("permissions");
        using O = Login::Outcome;
        QTest::newRow("admin") << u"admin"_s << QStringLiteral(VELARMO_ADMIN_INITIAL_PASSWORD) << int(O::LoggedIn)
                               << u"11111"_s;
        QTest::newRow("waiter") << u"maria"_s << u"1234"_s << int(O::LoggedIn) << u"01111"_s;
        QTest::newRow("cashier") << u"jose"_s << u"5678"_s << int(O::LoggedIn) << u"00001"_s;
        QTest::newRow("empty") << u"maria"_s << QString() << int(O::EmptyPassword) << QString();
        QTest::newRow("wrong") << u"maria"_s << u"4321"_s << int(O::WrongPassword) << QString();
        QTest::newRow("another user's") << u"maria"_s << u"5678"_s << int(O::WrongPassword) << QString();
        QTest::newRow("22 characters") << u"jose"_s << u"5678567856785678567856"_s << int(O::WrongPassword)
                                       << QString();
    }

    void logIn()
    {
        QFETCH(QString, name);
        QFETCH(QString, password);
        QFETCH(int, outcome);
        QFETCH(QString, permissions);
        TSession session;
        const TUser who = user(name);
        QCOMPARE(int(Login::logIn(*m_db, session, who, password)), outcome);
        if (outcome == int(Login::Outcome::LoggedIn)) {
            QCOMPARE(session.idUser, quint16(who.id));
            QCOMPARE(session.userName, name);
            QCOMPARE(session.permissions().toFlags(), permissions);
        } else {
            QCOMPARE(session.idUser, quint16(0));
            QVERIFY(!session.isAdmin && !session.isCashier);
        }
        QVERIFY(m_messages.errors().isEmpty());
    }

    void unreadablePermissionsLeaveNobodyLoggedIn_data()
    {
        QTest::addColumn<QString>("json");
        QTest::newRow("no member for the user") << uR"({"1":"11111"})"_s;
        QTest::newRow("not an object") << u"[1, 2, 3]"_s;
        QTest::newRow("not JSON") << u"permisos"_s;
    }

    void unreadablePermissionsLeaveNobodyLoggedIn()
    {
        QFETCH(QString, json);
        setJson(json);
        TSession session;
        session.lastUserId = 9;
        QCOMPARE(int(Login::logIn(*m_db, session, user(u"maria"_s), u"1234"_s)), int(Login::Outcome::NoPermissions));
        QCOMPARE(session.idUser, quint16(0));
        QVERIFY(session.userName.isEmpty());
        QCOMPARE(session.permissions(), Permissions());
        QCOMPARE(session.lastUserId, quint16(9));
        QVERIFY(!Login::message(Login::Outcome::NoPermissions).isEmpty());
    }

    void passwordLogNeverHoldsTheValue()
    {
        QStringList lines;
        QObject listening; // the connection ends with this test
        connect(&m_log, &Log::lineAppended, &listening, [&](const QString &line) { lines.append(line); });
        TSession session;
        Login::logIn(*m_db, session, user(u"maria"_s), u"1234"_s);
        Login::changeOwnPassword(*m_db, session, u"1234"_s, u"86420"_s, u"86420"_s);
        QVERIFY(!lines.isEmpty());
        for (const QString &line : std::as_const(lines))
            QVERIFY2(!line.contains(u"1234"_s) && !line.contains(u"86420"_s), qPrintable(line));
    }

    void changeOwnPassword_data()
    {
        QTest::addColumn<QString>("old");
        QTest::addColumn<QString>("fresh");
        QTest::addColumn<QString>("confirmation");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("focus");
        QTest::addColumn<bool>("clearAll");
        QTest::addColumn<bool>("clearNew");
        using F = Login::Field;
        QTest::newRow("current empty") << QString() << u"1"_s << u"1"_s << u"Contraseña actual vacía."_s
                                       << int(F::Old) << false << false;
        QTest::newRow("current wrong") << u"9999"_s << u"1"_s << u"1"_s << u"Contraseña actual incorrecta."_s
                                       << int(F::Old) << true << false;
        QTest::newRow("new empty") << u"1234"_s << QString() << u"1"_s << u"Nueva contraseña vacía."_s << int(F::New)
                                   << false << false;
        QTest::newRow("confirmation empty") << u"1234"_s << u"1"_s << QString()
                                            << u"Confirmación de contraseña vacía."_s << int(F::Confirm) << false
                                            << false;
        QTest::newRow("different") << u"1234"_s << u"1111"_s << u"2222"_s
                                   << u"Nueva contraseña y confirmación diferentes."_s << int(F::New) << false << true;
    }

    void changeOwnPassword()
    {
        QFETCH(QString, old);
        QFETCH(QString, fresh);
        QFETCH(QString, confirmation);
        QFETCH(QString, message);
        QFETCH(int, focus);
        QFETCH(bool, clearAll);
        QFETCH(bool, clearNew);
        TSession session;
        QCOMPARE(int(Login::logIn(*m_db, session, user(u"maria"_s), u"1234"_s)), int(Login::Outcome::LoggedIn));
        const Login::PasswordChangeStep step = Login::changeOwnPassword(*m_db, session, old, fresh, confirmation);
        QCOMPARE(step.message, message);
        QCOMPARE(int(step.focus), focus);
        QCOMPARE(step.clearAll, clearAll);
        QCOMPARE(step.clearNewAndConfirm, clearNew);
        QVERIFY(!step.done);
        // the password is unchanged
        TSession again;
        QCOMPARE(int(Login::logIn(*m_db, again, user(u"maria"_s), u"1234"_s)), int(Login::Outcome::LoggedIn));
    }

    void changedPasswordIsTheOnlyOneAccepted()
    {
        TSession session;
        QCOMPARE(int(Login::logIn(*m_db, session, user(u"maria"_s), u"1234"_s)), int(Login::Outcome::LoggedIn));
        const auto step = Login::changeOwnPassword(*m_db, session, u"1234"_s, u"86420"_s, u"86420"_s);
        QVERIFY(step.done);
        QVERIFY(step.message.isEmpty());
        TSession again;
        QCOMPARE(int(Login::logIn(*m_db, again, user(u"maria"_s), u"1234"_s)), int(Login::Outcome::WrongPassword));
        QCOMPARE(int(Login::logIn(*m_db, again, user(u"maria"_s), u"86420"_s)), int(Login::Outcome::LoggedIn));
        // nobody else's password moved
        QCOMPARE(int(Login::logIn(*m_db, again, user(u"jose"_s), u"5678"_s)), int(Login::Outcome::LoggedIn));
    }

    void helpFlagBelongsToOneStation()
    {
        TSession first;
        first.processorId = u"BFEBFBFF000906EA"_s;
        TSession second;
        second.processorId = u"0123456789ABCDEF"_s;
        QVERIFY(StationRegistry::registerStation(*m_db, first, u"caja"_s));
        QVERIFY(StationRegistry::registerStation(*m_db, second, u"barra"_s));
        QVERIFY(Login::isHelpShown(*m_db, first.idPc));
        QVERIFY(Login::isHelpShown(*m_db, second.idPc));
        QVERIFY(Login::hideHelp(*m_db, first.idPc));
        QVERIFY(!Login::isHelpShown(*m_db, first.idPc));
        QVERIFY(Login::isHelpShown(*m_db, second.idPc));
    }
};

QTEST_GUILESS_MAIN(TestLogin)
#include "TestLogin.moc"
