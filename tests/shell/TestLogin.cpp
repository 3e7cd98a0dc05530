// Logging in, the slowing down of failed logins, the own password change and
// the first-use help flag, against the demo database (admin with the
// installation's initial password, maria 1234 with "01111", jose 5678 with
// "00001"), on a registered station.
#include "data/Login.h"
#include "data/MasterRecords.h"
#include "data/Session.h"
#include "InstallationDefaults.h"
#include "shell/StationRegistry.h"
#include "support/DatabaseFixture.h"

#include <QElapsedTimer>
#include <QtTest>

using namespace Qt::StringLiterals;

// Each test has its own demo database and one registered station. A login leaves traces in two
// places, the TSession passed in and the row in login_failures for that user and station, and the
// tests check both.
class TestLogin : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<DatabaseFixture> m_fixture;
    // The station registered by init(). The helpers below use it when they are given 0, which is
    // why a real station id must not be 0.
    quint16 m_idPc = 0;

    // This and the next helper are valid only between init() and cleanup(), while the fixture
    // exists.
    Database &db() { return m_fixture->db(); }
    RecordingMessages &messages() { return m_fixture->messages(); }

    // A logged-out session on the station of the test.
    TSession atStation(quint16 idPc = 0)
    {
        TSession session;
        session.idPc = idPc == 0 ? m_idPc : idPc;
        return session;
    }

    // Registers a second station under another processor id and name. Returns 0 if that fails, so
    // callers check the result before using it, as 0 would mean the default station.
    quint16 anotherStation()
    {
        TSession other;
        other.processorId = u"0123456789ABCDEF"_s;
        const auto station = StationRegistry::registerStation(db(), other, u"barra"_s);
        return station ? other.idPc : 0;
    }

    // The failures counted for a user on a station; -1 when there is no row.
    int failures(const QString &name, quint16 idPc = 0)
    {
        const QVariant count =
            db().queryValue(u"SELECT failures FROM login_failures WHERE id_user = :u AND id_station = :s"_s,
                            {user(name).id, idPc == 0 ? m_idPc : idPc});
        // A missing row gives a null value and becomes -1, so "nothing recorded" differs from any
        // stored count.
        return count.isNull() ? -1 : count.toInt();
    }

    // Moves the last failure of a user on the station of the test by ms.
    void moveLastFailure(const QString &name, int ms)
    {
        // A negative ms puts the failure further into the past, which has the same effect as
        // waiting but costs no time. The cast gives the parameter a definite type inside DATEADD.
        QVERIFY(db().execSQL(u"UPDATE login_failures SET lastFailure = DATEADD(CAST(:ms AS INTEGER) MILLISECOND "
                             u"TO lastFailure) WHERE id_user = :u AND id_station = :s"_s,
                             {ms, user(name).id, m_idPc}));
        // Exactly one row has to move. Without this check a missing row would go unnoticed and the
        // later checks of the wait would test nothing.
        QCOMPARE(db().rowsAffected(), 1);
    }

    // Looks the id up by name. An unknown name gives a null value and so a user with id 0.
    TUser user(const QString &name)
    {
        const QVariant id = db().queryValue(u"SELECT id FROM users WHERE username = :u"_s, {name});
        return TUser(id.toInt(), name);
    }

    // Replaces the JSON text from which a login reads the permissions. The statement has no WHERE,
    // so it changes every row of config.
    void setJson(const QString &json) { QVERIFY(db().execSQL(u"UPDATE config SET json = :json"_s, {json})); }

private slots:
    void init()
    {
        m_fixture = std::make_unique<DatabaseFixture>(TestDatabase::Kind::Demo);
        // failed logins are counted against a station row
        TSession station;
        station.processorId = u"BFEBFBFF000906EA"_s;
        QVERIFY(StationRegistry::registerStation(db(), station, u"caja"_s));
        m_idPc = station.idPc;
        // Guards the meaning of 0 in the helpers.
        QVERIFY(m_idPc != 0);
    }

    void cleanup() { m_fixture.reset(); }

    // Outcomes are stored as int, so the enum needs no registration as a meta type. Rows that fail
    // expect empty permissions, which logIn() does not compare.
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
        // The right password five times over plus its first two digits: 5 × 4 + 2 = 22 characters.
        // A check that cut long input or compared only the beginning would let it in.
        QTest::newRow("22 characters") << u"jose"_s << u"5678567856785678567856"_s << int(O::WrongPassword)
                                       << QString();
    }

    void logIn()
    {
        QFETCH(QString, name);
        QFETCH(QString, password);
        QFETCH(int, outcome);
        QFETCH(QString, permissions);
        TSession session = atStation();
        const TUser who = user(name);
        QCOMPARE(int(Login::logIn(db(), session, who, password)), outcome);
        if (outcome == int(Login::Outcome::LoggedIn)) {
            QCOMPARE(session.idUser, quint16(who.id));
            QCOMPARE(session.userName, name);
            QCOMPARE(session.permissions().toFlags(), permissions);
        } else {
            // A refused login leaves the session as logged out: no user id and no role.
            QCOMPARE(session.idUser, quint16(0));
            QVERIFY(!session.isAdmin && !session.isCashier);
        }
        // A refusal is told through the outcome alone and raises no error message.
        QVERIFY(messages().errors().isEmpty());
    }

    // Three ways for the permissions to be unusable: a proper object that lacks this user, valid
    // JSON of another kind, and text that is not JSON at all.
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
        TSession session = atStation();
        // A marker value set beforehand: a login that fails at the permissions must not overwrite
        // it.
        session.lastUserId = 9;
        // The password is the right one, so only the permissions can be the cause of the refusal.
        QCOMPARE(int(Login::logIn(db(), session, user(u"maria"_s), u"1234"_s)), int(Login::Outcome::NoPermissions));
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
        connect(&m_fixture->log(), &Log::lineAppended, &listening, [&](const QString &line) { lines.append(line); });
        TSession session = atStation();
        // Three values pass through the core in these calls: a wrong password, the right one and a
        // new one. None of them may turn up in a log line.
        Login::logIn(db(), session, user(u"maria"_s), u"97531"_s); // a failure is counted too
        Login::logIn(db(), session, user(u"maria"_s), u"1234"_s);
        Login::changeOwnPassword(db(), session, u"1234"_s, u"86420"_s, u"86420"_s);
        // Without any line the loop below would pass without having checked anything.
        QVERIFY(!lines.isEmpty());
        for (const QString &line : std::as_const(lines))
            QVERIFY2(!line.contains(u"1234"_s) && !line.contains(u"86420"_s) && !line.contains(u"97531"_s),
                     qPrintable(line));
    }

    // The rows fix the order of the checks: current password, then the rule for the new one, then
    // the confirmation. They also fix what is cleared: nothing for an empty field, all boxes for a
    // wrong current password, the new one and its confirmation when these differ or break the
    // rule.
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
        QTest::newRow("current empty") << QString() << u"1"_s << u"1"_s << u"Contraseña actual vacía."_s << int(F::Old)
                                       << false << false;
        QTest::newRow("current wrong") << u"9999"_s << u"1"_s << u"1"_s << u"Contraseña actual incorrecta."_s
                                       << int(F::Old) << true << false;
        QTest::newRow("new empty") << u"1234"_s << QString() << u"1"_s << u"Nueva contraseña vacía."_s << int(F::New)
                                   << false << false;
        QTest::newRow("confirmation empty")
            << u"1234"_s << u"1"_s << QString() << u"Confirmación de contraseña vacía."_s << int(F::Confirm) << false
            << false;
        QTest::newRow("different") << u"1234"_s << u"1111"_s << u"2222"_s
                                   << u"Nueva contraseña y confirmación diferentes."_s << int(F::New) << false << true;
        // the page's box keeps to the rule; whatever reaches the core is checked again
        const QString rule = u"La contraseña debe tener de 1 a 8 dígitos."_s;
        QTest::newRow("letters") << u"1234"_s << u"abcd"_s << u"abcd"_s << rule << int(F::New) << false << true;
        QTest::newRow("digits and a letter")
            << u"1234"_s << u"1234a"_s << u"1234a"_s << rule << int(F::New) << false << true;
        QTest::newRow("9 digits") << u"1234"_s << u"123456789"_s << u"123456789"_s << rule << int(F::New) << false
                                  << true;
        QTest::newRow("space inside") << u"1234"_s << u"12 34"_s << u"12 34"_s << rule << int(F::New) << false << true;
        QTest::newRow("blank around") << u"1234"_s << u" 1234"_s << u" 1234"_s << rule << int(F::New) << false << true;
        // Three characters, so the length is allowed and only their kind is wrong. Unicode counts
        // them as digits and QChar::isDigit() accepts them, so the rule has to mean 0 to 9 only.
        QTest::newRow("Arabic-Indic digits")
            << u"1234"_s << u"١٢٣"_s << u"١٢٣"_s << rule << int(F::New) << false << true;
        QTest::newRow("full-width digits")
            << u"1234"_s << u"１２３"_s << u"１２３"_s << rule << int(F::New) << false << true;
        // Would pass as a number if the text were merely converted; the rule looks at each
        // character.
        QTest::newRow("sign") << u"1234"_s << u"-123"_s << u"-123"_s << rule << int(F::New) << false << true;
        // the rule is told before the confirmation is asked for
        QTest::newRow("letters, confirmation empty")
            << u"1234"_s << u"abcd"_s << QString() << rule << int(F::New) << false << true;
        // but the current password is checked first
        QTest::newRow("letters, current wrong") << u"9999"_s << u"abcd"_s << u"abcd"_s
                                                << u"Contraseña actual incorrecta."_s << int(F::Old) << true << false;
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
        TSession session = atStation();
        // The change applies to the user of the session, so somebody has to be logged in first.
        QCOMPARE(int(Login::logIn(db(), session, user(u"maria"_s), u"1234"_s)), int(Login::Outcome::LoggedIn));
        const Login::PasswordChangeStep step = Login::changeOwnPassword(db(), session, old, fresh, confirmation);
        QCOMPARE(step.message, message);
        QCOMPARE(int(step.focus), focus);
        QCOMPARE(step.clearAll, clearAll);
        QCOMPARE(step.clearNewAndConfirm, clearNew);
        QVERIFY(!step.done);
        // the password is unchanged
        TSession again = atStation();
        // A new session logs in with the old password, which proves that the refused change stored
        // nothing.
        QCOMPARE(int(Login::logIn(db(), again, user(u"maria"_s), u"1234"_s)), int(Login::Outcome::LoggedIn));
    }

    // After the change the old password is refused and the new one accepted, both tried in the
    // same new session.
    void changedPasswordIsTheOnlyOneAccepted()
    {
        TSession session = atStation();
        QCOMPARE(int(Login::logIn(db(), session, user(u"maria"_s), u"1234"_s)), int(Login::Outcome::LoggedIn));
        const auto step = Login::changeOwnPassword(db(), session, u"1234"_s, u"86420"_s, u"86420"_s);
        QVERIFY(step.done);
        QVERIFY(step.message.isEmpty());
        TSession again = atStation();
        // This counts as one failure, which is below the limit, so the next login is not made to
        // wait.
        QCOMPARE(int(Login::logIn(db(), again, user(u"maria"_s), u"1234"_s)), int(Login::Outcome::WrongPassword));
        QCOMPARE(int(Login::logIn(db(), again, user(u"maria"_s), u"86420"_s)), int(Login::Outcome::LoggedIn));
        // nobody else's password moved
        QCOMPARE(int(Login::logIn(db(), again, user(u"jose"_s), u"5678"_s)), int(Login::Outcome::LoggedIn));
    }

    // The two ends of the allowed length, and a value that would lose its zeros if it were stored
    // as a number.
    void allowedNewPasswords_data()
    {
        QTest::addColumn<QString>("fresh");
        QTest::newRow("one digit") << u"7"_s;
        QTest::newRow("8 digits") << u"12345678"_s;
        QTest::newRow("leading zeros kept") << u"00000001"_s;
    }

    void allowedNewPasswords()
    {
        QFETCH(QString, fresh);
        TSession session = atStation();
        QCOMPARE(int(Login::logIn(db(), session, user(u"maria"_s), u"1234"_s)), int(Login::Outcome::LoggedIn));
        const auto step = Login::changeOwnPassword(db(), session, u"1234"_s, fresh, fresh);
        QVERIFY2(step.done, qPrintable(step.message));
        TSession again = atStation();
        QCOMPARE(int(Login::logIn(db(), again, user(u"maria"_s), fresh)), int(Login::Outcome::LoggedIn));
        // Tries only the last digit. With a one-digit password that would be the password itself,
        // so the check is left out there.
        if (fresh.size() > 1) // "1" must not open what "00000001" locks
            QCOMPARE(int(Login::logIn(db(), again, user(u"maria"_s), fresh.right(1))),
                     int(Login::Outcome::WrongPassword));
    }

    void fourthAttemptWaitsEvenWithTheRightPassword()
    {
        const TUser maria = user(u"maria"_s);
        TSession session = atStation();
        // empty passwords are no attempts
        for (int i = 0; i < 5; ++i)
            QCOMPARE(int(Login::logIn(db(), session, maria, QString())), int(Login::Outcome::EmptyPassword));
        // No row at all: an empty password is turned away before anything is counted.
        QCOMPARE(failures(u"maria"_s), -1);

        for (int i = 1; i <= Login::kAllowedFailures; ++i) {
            // Starts at -1 so that the 0 below must have been written by logIn(). The last allowed
            // failure still reports no wait; only the attempt after it does.
            int wait = -1;
            QCOMPARE(int(Login::logIn(db(), session, maria, u"4321"_s, &wait)), int(Login::Outcome::WrongPassword));
            QCOMPARE(wait, 0);
            QCOMPARE(failures(u"maria"_s), i);
        }

        int wait = 0;
        // The waiting time is looked at before the password, so even the right one is refused.
        QCOMPARE(int(Login::logIn(db(), session, maria, u"1234"_s, &wait)), int(Login::Outcome::TooManyAttempts));
        QCOMPARE(wait, 1);
        QCOMPARE(session.idUser, quint16(0));
        QCOMPARE(Login::message(Login::Outcome::TooManyAttempts, wait),
                 u"Demasiados intentos fallidos. Espera 1 segundo e inténtalo de nuevo."_s);
        // a refused attempt checks nothing, so it is no failure and does not restart the wait
        QCOMPARE(int(Login::logIn(db(), session, maria, u"4321"_s)), int(Login::Outcome::TooManyAttempts));
        QCOMPARE(failures(u"maria"_s), Login::kAllowedFailures);

        // The wait after three failures is 1 second; moving the failure back 1100 ms puts the next
        // attempt just past it, without sleeping.
        moveLastFailure(u"maria"_s, -1100);
        QCOMPARE(int(Login::logIn(db(), session, maria, u"1234"_s, &wait)), int(Login::Outcome::LoggedIn));
        QCOMPARE(wait, 0);
        QCOMPARE(session.idUser, quint16(maria.id));
        // A successful login removes the row, so counting starts again from nothing.
        QCOMPARE(failures(u"maria"_s), -1);
        QVERIFY(messages().errors().isEmpty());
    }

    void failuresBelongToOneUserOnOneStation()
    {
        const quint16 barra = anotherStation();
        QVERIFY(barra != 0 && barra != m_idPc);
        TSession caja = atStation();
        for (int i = 0; i < Login::kAllowedFailures; ++i)
            QCOMPARE(int(Login::logIn(db(), caja, user(u"maria"_s), u"4321"_s)), int(Login::Outcome::WrongPassword));
        QElapsedTimer sinceLastFailure;
        // Started after the last failure was stamped, so adding the elapsed time to that stamp
        // later cannot put it ahead of the clock.
        sinceLastFailure.start();
        QCOMPARE(int(Login::logIn(db(), caja, user(u"maria"_s), u"1234"_s)), int(Login::Outcome::TooManyAttempts));

        // another user on this station
        TSession jose = atStation();
        QCOMPARE(int(Login::logIn(db(), jose, user(u"jose"_s), u"5678"_s)), int(Login::Outcome::LoggedIn));
        // the same user on another station, whose failures are counted apart
        TSession atBarra = atStation(barra);
        QCOMPARE(int(Login::logIn(db(), atBarra, user(u"maria"_s), u"0000"_s)), int(Login::Outcome::WrongPassword));
        // One and not four: the failures at the first station are not added to those of this one.
        QCOMPARE(failures(u"maria"_s, barra), 1);
        QCOMPARE(int(Login::logIn(db(), atBarra, user(u"maria"_s), u"1234"_s)), int(Login::Outcome::LoggedIn));
        QCOMPARE(failures(u"maria"_s, barra), -1);

        // logging in elsewhere forgives nothing here (the wait of one second
        // counted from now, however long the checks above took on a busy
        // machine)
        QCOMPARE(failures(u"maria"_s), Login::kAllowedFailures);
        // The positive value brings the failure forward to about now. If the steps above took 1500
        // ms, say, the one-second wait would otherwise be over and the login below would succeed.
        moveLastFailure(u"maria"_s, int(sinceLastFailure.elapsed()));
        QCOMPARE(int(Login::logIn(db(), caja, user(u"maria"_s), u"1234"_s)), int(Login::Outcome::TooManyAttempts));
        QVERIFY(messages().errors().isEmpty());
    }

    // From the third failure on, the wait is 2 to the power of (failures - 3) seconds, with 60 as
    // the upper limit: 3 gives 1, 5 gives 4, 8 gives 32, and 9 would give 64. For 40 failures the
    // power is 2^37, more than a 32-bit int can hold.
    void waitGrowsUpToAMinute_data()
    {
        QTest::addColumn<int>("failures");
        QTest::addColumn<int>("seconds");
        QTest::newRow("2 failures: not slowed") << 2 << 0;
        QTest::newRow("3 failures") << 3 << 1;
        QTest::newRow("4 failures") << 4 << 2;
        QTest::newRow("5 failures") << 5 << 4;
        QTest::newRow("8 failures") << 8 << 32;
        QTest::newRow("9 failures: 64 s cut to 60") << 9 << 60;
        QTest::newRow("40 failures: no overflow") << 40 << 60;
    }

    void waitGrowsUpToAMinute()
    {
        QFETCH(int, failures);
        QFETCH(int, seconds);
        const TUser maria = user(u"maria"_s);
        // The row is written directly, so a high count needs no long series of failed logins.
        QVERIFY(db().execSQL(u"INSERT INTO login_failures (id_user, id_station, failures, lastFailure) "
                             u"VALUES (:u, :s, :f, CURRENT_TIMESTAMP)"_s,
                             {maria.id, m_idPc, failures}));
        TSession session = atStation();
        int wait = -1;
        if (seconds == 0) {
            QCOMPARE(int(Login::logIn(db(), session, maria, u"1234"_s, &wait)), int(Login::Outcome::LoggedIn));
            QCOMPARE(wait, 0);
            // The local variable from QFETCH hides the helper of the same name, hence this->.
            QCOMPARE(this->failures(u"maria"_s), -1);
            return;
        }
        QCOMPARE(int(Login::logIn(db(), session, maria, u"1234"_s, &wait)), int(Login::Outcome::TooManyAttempts));
        QCOMPARE(wait, seconds);
        QCOMPARE(Login::message(Login::Outcome::TooManyAttempts, wait),
                 seconds == 1
                     ? u"Demasiados intentos fallidos. Espera 1 segundo e inténtalo de nuevo."_s
                     : u"Demasiados intentos fallidos. Espera %1 segundos e inténtalo de nuevo."_s.arg(seconds));

        // a moment before the end, still waiting
        moveLastFailure(u"maria"_s, -(seconds * 1000 - 900));
        QCOMPARE(int(Login::logIn(db(), session, maria, u"1234"_s, &wait)), int(Login::Outcome::TooManyAttempts));
        QCOMPARE(wait, 1);
        // past the end, the password is checked again: a wrong one counts and waits longer
        moveLastFailure(u"maria"_s, -1000);
        QCOMPARE(int(Login::logIn(db(), session, maria, u"4321"_s, &wait)), int(Login::Outcome::WrongPassword));
        QCOMPARE(this->failures(u"maria"_s), failures + 1);
        QCOMPARE(int(Login::logIn(db(), session, maria, u"1234"_s, &wait)), int(Login::Outcome::TooManyAttempts));
        // One more failure doubles the wait up to the limit: 4 becomes 8, 32 becomes 60 instead of
        // 64, and 60 stays 60.
        QCOMPARE(wait, qMin(2 * seconds, 60));
    }

    void failureAheadOfTheClockLocksNobodyOut()
    {
        // the database's clock was set back an hour after the last failure
        const TUser maria = user(u"maria"_s);
        // Twenty failures call for the longest wait; counted from a time one hour ahead, it would
        // keep the user out for more than an hour.
        QVERIFY(db().execSQL(u"INSERT INTO login_failures (id_user, id_station, failures, lastFailure) "
                             u"VALUES (:u, :s, 20, DATEADD(1 HOUR TO CURRENT_TIMESTAMP))"_s,
                             {maria.id, m_idPc}));
        TSession session = atStation();
        // WrongPassword instead of TooManyAttempts shows that the password was really checked: a
        // failure in the future imposes no wait.
        QCOMPARE(int(Login::logIn(db(), session, maria, u"4321"_s)), int(Login::Outcome::WrongPassword));
        // that failure stamped the present time: the full wait holds again
        int wait = 0;
        QCOMPARE(int(Login::logIn(db(), session, maria, u"1234"_s, &wait)), int(Login::Outcome::TooManyAttempts));
        QCOMPARE(wait, Login::kLongestWaitSeconds);
    }

    // Hiding the help on one station must leave it shown on the other; both start with it shown.
    void helpFlagBelongsToOneStation()
    {
        TSession first;
        first.processorId = u"BFEBFBFF000906EA"_s;
        TSession second;
        second.processorId = u"0123456789ABCDEF"_s;
        // The same processor id and name that init() registered, this time with the id going into
        // a session of this test.
        QVERIFY(StationRegistry::registerStation(db(), first, u"caja"_s));
        QVERIFY(StationRegistry::registerStation(db(), second, u"barra"_s));
        QVERIFY(Login::isHelpShown(db(), first.idPc));
        QVERIFY(Login::isHelpShown(db(), second.idPc));
        QVERIFY(Login::hideHelp(db(), first.idPc));
        QVERIFY(!Login::isHelpShown(db(), first.idPc));
        QVERIFY(Login::isHelpShown(db(), second.idPc));
    }
};

// Runs without a display, on a QCoreApplication. The moc file follows because the Q_OBJECT class
// is declared in this source file.
QTEST_GUILESS_MAIN(TestLogin)
#include "TestLogin.moc"
