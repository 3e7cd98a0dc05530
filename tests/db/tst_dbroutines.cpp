// The stored routines the program calls: password checking and storing
// (PBKDF2-HMAC-SHA256 in the database's UDR module), the alias test of a
// table's open accounts and the two "lite" procedures of tickets and history.
#include "SqlRunner.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;

// Runs the routines through plain SQL statements and compares what comes back with known answers,
// so the database does the work and the C++ side only prepares rows. A database copy is opened
// before a test function or data row runs and closed afterwards, and the shared connection handle
// carries it through the helpers. The helpers that write rows hand back the generated ids. Tests
// count on the copy starting with the same contents, because several of them name ids such as user
// 2 or table 1 directly. Where a refusal or an SQL error is itself the result, the tests look at
// the whole statement result and not just its value.
class DbRoutinesTest : public QObject
{
    Q_OBJECT

    QTemporaryDir dir;
    QSqlDatabase db;
    // The connection name; init() and cleanup() must use the same one, or the copy that was opened
    // is not the one that gets closed.
    const QString name = u"routines"_s;

    // Gives the value of a statement for use inside an expression. A failed statement does not
    // stop the test here: it is logged as a warning, and the caller's own comparison has to notice
    // the missing value.
    QVariant value(const QString &sql, const QVariantMap &params = {})
    {
        const SqlResult r = runSql(db, sql, params);
        if (!r.ok)
            qWarning("%s: %s", qPrintable(sql), qPrintable(r.error));
        return r.value();
    }

    // Hands back the whole result and not a value, because the procedure reports a refusal as a
    // failed statement and callers test its ok flag.
    SqlResult setPass(const QVariant &id, const QVariant &pass)
    {
        return runSql(db, u"EXECUTE PROCEDURE p_setPass(:id, :pass)"_s, {{u":id"_s, id}, {u":pass"_s, pass}});
    }

    // The function is evaluated once per row of config, so the query counts on that table holding
    // a single row.
    QVariant isSuccessPass(const QVariant &id, const QVariant &pass)
    {
        return value(u"SELECT f_isSuccessPass(:id, :pass) FROM config"_s, {{u":id"_s, id}, {u":pass"_s, pass}});
    }

    // Creates the user in two steps, the users row and then its password row, as the password is
    // kept in a table of its own. The user starts with "0000" until setPass() replaces it.
    int addUser(const QString &username)
    {
        const int id = value(u"INSERT INTO users(username, isAuthorized, namefull, phone) values(:username, "
                             ":authorized, :namefull, :phone) RETURNING id"_s,
                             {{u":username"_s, username},
                              {u":authorized"_s, true},
                              {u":namefull"_s, QString()},
                              {u":phone"_s, QString()}})
                           .toInt();
        storeHash(id, value(u"SELECT f_getPassHash(:pass) FROM RDB$DATABASE"_s, {{u":pass"_s, u"0000"_s}}));
        return id;
    }

    // The stored-password text of a user, written as it is (SYSDBA's right:
    // the stations' account may neither read nor write user_passwords);
    // a null one removes the user's password.
    void storeHash(int idUser, const QVariant &stored)
    {
        // UPDATE OR INSERT with MATCHING (id_user) overwrites the row of a user who has a password
        // and creates it for one who has none, so the helper serves both. An empty text is not
        // null and is therefore stored, which the damaged-hash rows depend on.
        const SqlResult r = stored.isNull()
                                ? runSql(db, u"DELETE FROM user_passwords WHERE id_user = :id"_s, {{u":id"_s, idUser}})
                                : runSql(db,
                                         u"UPDATE OR INSERT INTO user_passwords (id_user, pass) VALUES (:id, :pass) "
                                         u"MATCHING (id_user)"_s,
                                         {{u":id"_s, idUser}, {u":pass"_s, stored}});
        // A failing QVERIFY2 leaves only this helper. The caller runs on, though the test is
        // already marked as failed.
        QVERIFY2(r.ok, qPrintable(r.error));
    }

    // A null value becomes an empty string through toString(), so a test that needs a stored
    // password has to check for emptiness itself.
    QString storedHash(int idUser)
    {
        return value(u"SELECT pass FROM user_passwords WHERE id_user = :id"_s, {{u":id"_s, idUser}}).toString();
    }

    // Leaves out isOpen, so the account is open through the column's default. Client 1 and user 1
    // are rows a new database already has; the table must be inserted by the test first.
    int openAccount(int table, const QString &alias)
    {
        return value(
                   u"INSERT INTO accounts(id_table, id_client, aliasName, service, persons, discount, id_user) "
                   "VALUES(:id_table, :id_client, :aliasName, :service, :persons, :discount, :id_user) RETURNING id"_s,
                   {{u":id_table"_s, table},
                    {u":id_client"_s, 1},
                    {u":aliasName"_s, alias},
                    {u":service"_s, u""_s},
                    {u":persons"_s, 1},
                    {u":discount"_s, 0},
                    {u":id_user"_s, 1}})
            .toInt();
    }

private slots:
    // Qt Test calls this before a test function and again for each of its data rows, so rows do
    // not see one another's changes. If a check fails here, the test function is not run.
    void init()
    {
        QVERIFY(dir.isValid());
        db = openCopy(dir.path(), name);
    }

    void cleanup()
    {
        // QSqlDatabase is a shared handle, and Qt expects no handle to be left when a connection
        // is removed. The member is emptied first for that reason; swapping the two lines would
        // leave it pointing at a connection being closed.
        db = {};
        closeCopy(name);
    }

    // Published PBKDF2-HMAC-SHA256 test vectors (salt passed in hex).
    void pbkdf2Vectors_data()
    {
        QTest::addColumn<QString>("password");
        QTest::addColumn<QByteArray>("salt");
        QTest::addColumn<int>("iterations");
        QTest::addColumn<int>("keyBytes");
        QTest::addColumn<QString>("expected");
        // With one iteration the key is a single HMAC result, so this row checks the basic
        // calculation before any chaining of rounds.
        QTest::newRow("1 iteration") << u"password"_s << QByteArray("salt") << 1 << 32
                                     << u"120fb6cffcf8b32c43e7225256c4f837a86548c92ccc35480805987cb70be17b"_s;
        // The first case in which a second round is fed from the first and combined with it by
        // XOR.
        QTest::newRow("2 iterations") << u"password"_s << QByteArray("salt") << 2 << 32
                                      << u"ae4d0c95af6b46d32d0adff928f06dd02a303f8ef3c251dfd6e2d85a95474c43"_s;
        QTest::newRow("4096 iterations") << u"password"_s << QByteArray("salt") << 4096 << 32
                                         << u"c5e478d59288c841aa530db6845c4c8d962893a001ce4e11a4963873aa98134a"_s;
        // SHA-256 yields 32 bytes, so a 40-byte key needs a second block of which only 8 bytes are
        // used. The expected text has 80 hex digits, two per byte.
        QTest::newRow("long password and salt, 40 bytes")
            << u"passwordPASSWORDpassword"_s << QByteArray("saltSALTsaltSALTsaltSALTsaltSALTsalt") << 4096 << 40
            << u"348c89dbcbd32b2f32d814b8116e84cf2b17347ebc1800181c4e2a1fb8dd53e1c635518c7dac47e9"_s;
    }

    void pbkdf2Vectors()
    {
        QFETCH(QString, password);
        QFETCH(QByteArray, salt);
        QFETCH(int, iterations);
        QFETCH(int, keyBytes);
        QFETCH(QString, expected);
        // The salt travels as hex text, so the bytes of "salt" are sent as 73616c74. The key comes
        // back as lower-case hex without separators and is compared as text.
        const SqlResult r =
            runSql(db, u"SELECT f_pbkdf2Sha256(:pass, :salt, :iterations, :keyBytes) FROM RDB$DATABASE"_s,
                   {{u":pass"_s, password},
                    {u":salt"_s, QString::fromLatin1(salt.toHex())},
                    {u":iterations"_s, iterations},
                    {u":keyBytes"_s, keyBytes}});
        QVERIFY2(r.ok, qPrintable(r.error));
        QCOMPARE(r.value().toString(), expected);
    }

    void isSuccessPass_data()
    {
        // QFETCH finds these columns by name and needs the same type, so a change here has to be
        // made in isSuccessPass() too.
        QTest::addColumn<int>("user");
        QTest::addColumn<QVariant>("typed");
        QTest::addColumn<bool>("accepted");
        // user 2 has "4321", user 3 "5678" (set in the test)
        QTest::newRow("right password") << 2 << QVariant(u"4321"_s) << true;
        QTest::newRow("wrong password") << 2 << QVariant(u"4322"_s) << false;
        // The text is a valid password, but of user 3: the check must look at the row of the id it
        // was given.
        QTest::newRow("another user's password") << 2 << QVariant(u"5678"_s) << false;
        QTest::newRow("prefix of the password") << 2 << QVariant(u"432"_s) << false;
        // SQL text comparison ignores trailing blanks, so "4321 " would equal "4321" there. The
        // hash is taken over the bytes and has to tell them apart.
        QTest::newRow("trailing blank") << 2 << QVariant(u"4321 "_s) << false;
        QTest::newRow("empty password") << 2 << QVariant(u""_s) << false;
        // A QVariant built from the type alone is a null of that type, whereas one holding an
        // empty string is not null in Qt 6. The two rows therefore send different things to the
        // database.
        QTest::newRow("null password") << 2 << QVariant(QMetaType::fromType<QString>()) << false;
        QTest::newRow("very long password") << 2 << QVariant(QString(300, u'4')) << false;
        // With no such user there is no stored password to compare with, and the answer still has
        // to be false and not an error or an empty result.
        QTest::newRow("unknown user") << 999 << QVariant(u"4321"_s) << false;
        QTest::newRow("user 0") << 0 << QVariant(u"4321"_s) << false;
    }

    void isSuccessPass()
    {
        QFETCH(int, user);
        QFETCH(QVariant, typed);
        QFETCH(bool, accepted);
        // User 1 comes with the database, so the next ids are 2 and 3. The data rows name these
        // numbers, hence the fixed order and the check on them.
        QCOMPARE(addUser(u"ana"_s), 2);
        QCOMPARE(addUser(u"beto"_s), 3);
        QVERIFY(setPass(2, u"4321"_s).ok);
        QVERIFY(setPass(3, u"5678"_s).ok);
        // Compared as a QVariant, so a missing value from a failed statement does not pass for
        // false.
        QCOMPARE(isSuccessPass(user, typed), QVariant(accepted));
    }

    // A changed password replaces the old one; the stored text is a salted
    // PBKDF2 hash that carries its iteration count, never the password.
    void setPassReplacesPassword()
    {
        QVERIFY(setPass(1, u"2468"_s).ok);
        QCOMPARE(isSuccessPass(1, u"2468"_s), QVariant(true));
        QVERIFY(setPass(1, u"1357"_s).ok);
        QCOMPARE(isSuccessPass(1, u"1357"_s), QVariant(true));
        // The old password must stop working; without this line, a procedure that added a second
        // password and accepted either would pass.
        QCOMPARE(isSuccessPass(1, u"2468"_s), QVariant(false));

        const QString stored = storedHash(1);
        // Four fields separated by $: the scheme, the iteration count, a salt of 32 hex digits (16
        // bytes) and a key of 64 (32 bytes). The count is captured for the next check.
        static const QRegularExpression format(u"^pbkdf2_sha256\\$(\\d+)\\$[0-9a-f]{32}\\$[0-9a-f]{64}$"_s);
        const QRegularExpressionMatch m = format.match(stored);
        QVERIFY2(m.hasMatch(), qPrintable(stored));
        // A lower bound and not an exact number, so the count can be raised without touching the
        // test.
        QVERIFY(m.captured(1).toInt() >= 100000);
        QVERIFY(!stored.contains(u"1357"_s));
    }

    // The same password hashed twice gives two texts (a fresh salt each
    // time), and both are accepted.
    void hashesAreSalted()
    {
        const QVariantMap pass{{u":pass"_s, u"1234"_s}};
        const QString a = value(u"SELECT f_getPassHash(:pass) FROM RDB$DATABASE"_s, pass).toString();
        const QString b = value(u"SELECT f_getPassHash(:pass) FROM RDB$DATABASE"_s, pass).toString();
        // If the first statement failed, a would be empty and still differ from b, so the
        // inequality alone would prove nothing.
        QVERIFY(!a.isEmpty());
        QVERIFY(a != b);
        // Each hash in turn overwrites the one in user 1's row, and the same password has to match
        // it.
        for (const QString &hash : {a, b}) {
            storeHash(1, hash);
            QCOMPARE(isSuccessPass(1, u"1234"_s), QVariant(true));
        }
    }

    // A hash made with another iteration count stays valid, so the count of
    // new hashes can be raised without locking anybody out.
    void storedIterationCountIsUsed()
    {
        const QString old =
            value(u"SELECT f_newPassHash(:pass, 1000) FROM RDB$DATABASE"_s, {{u":pass"_s, u"1111"_s}}).toString();
        // Makes sure that the text really carries 1000, a count below the 100000 asked of
        // p_setPass; otherwise the login check below would not exercise a differing count.
        QVERIFY(old.startsWith(u"pbkdf2_sha256$1000$"_s));
        storeHash(1, old);
        QCOMPARE(isSuccessPass(1, u"1111"_s), QVariant(true));
        // Shows that the older hash is really compared, not merely accepted for its form.
        QCOMPARE(isSuccessPass(1, u"1112"_s), QVariant(false));
    }

    // Passwords are hashed over their UTF-8 bytes, so any character works.
    void passwordsBeyondDigits_data()
    {
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("lookalike");
        // The lookalike is what the password turns into when accents are dropped, so a lossy
        // conversion or an accent-blind comparison would accept it and fail the row.
        QTest::newRow("eñe") << u"contraseña"_s << u"contrasena"_s;
        QTest::newRow("accent") << u"José"_s << u"Jose"_s;
        // The euro sign and the curly quotes have no place in Latin-1. In UTF-8 the euro sign
        // takes the three bytes E2 82 AC, so the password has to reach the hash without passing
        // through ISO8859_1.
        QTest::newRow("outside Latin-1") << u"€uro“1”"_s << u"Euro1"_s;
        QTest::newRow("letter case") << u"Mesero"_s << u"mesero"_s;
    }

    void passwordsBeyondDigits()
    {
        QFETCH(QString, password);
        QFETCH(QString, lookalike);
        const SqlResult r = setPass(1, password);
        QVERIFY2(r.ok, qPrintable(r.error));
        QCOMPARE(isSuccessPass(1, password), QVariant(true));
        QCOMPARE(isSuccessPass(1, lookalike), QVariant(false));
    }

    void setPassRefusals_data()
    {
        QTest::addColumn<int>("user");
        QTest::addColumn<QString>("password");
        QTest::newRow("unknown user") << 999 << u"1234"_s;
        QTest::newRow("empty password") << 1 << u""_s;
        // Three blanks are refused just like an empty text, although they have a length.
        QTest::newRow("blank password") << 1 << u"   "_s;
    }

    void setPassRefusals()
    {
        QFETCH(int, user);
        QFETCH(QString, password);
        // Taken from user 1 in the unknown-user row too: a refused call for id 999 must not change
        // somebody else's password.
        const QString before = storedHash(1);
        QVERIFY(!before.isEmpty());
        QVERIFY(!setPass(user, password).ok);
        QCOMPARE(storedHash(1), before);
        // User 1 keeps exactly one row, while the unknown id 999 must not have gained one through
        // the refused call.
        QCOMPARE(value(u"SELECT COUNT(*) FROM user_passwords WHERE id_user = :id"_s, {{u":id"_s, user}}).toInt(),
                 user == 1 ? 1 : 0);
    }

    // A damaged or foreign stored-password text never lets anybody in, nor
    // does a user without one, and the login check does not fail with an
    // error either.
    void damagedHashNeverMatches_data()
    {
        QTest::addColumn<QVariant>("stored");
        // The test types "1" as well, so a check that compared the stored text directly would let
        // the user in.
        QTest::newRow("the password in clear") << QVariant(u"1"_s);
        QTest::newRow("none stored") << QVariant(QMetaType::fromType<QString>());
        QTest::newRow("empty") << QVariant(u""_s);
        QTest::newRow("other scheme") << QVariant(u"md5$1$00$c4ca4238a0b923820dcc509a6f75849b"_s);
        QTest::newRow("zero iterations") << QVariant(u"pbkdf2_sha256$0$00ff$00ff"_s);
        // Computing this many iterations would keep the login check busy for a very long time, so
        // the row is only practical if the count is turned down before any hashing.
        QTest::newRow("huge iterations") << QVariant(u"pbkdf2_sha256$999999999$00ff$00ff"_s);
        QTest::newRow("not hexadecimal") << QVariant(u"pbkdf2_sha256$1000$zz$00ff"_s);
        // Three fields where a complete text has four, so there is no key to compare with.
        QTest::newRow("missing key") << QVariant(u"pbkdf2_sha256$1000$00ff"_s);
    }

    void damagedHashNeverMatches()
    {
        QFETCH(QVariant, stored);
        storeHash(1, stored);
        // Uses runSql() and not the isSuccessPass() helper, because a statement that fails must be
        // told apart from one that answers false.
        const SqlResult r =
            runSql(db, u"SELECT f_isSuccessPass(:id, :pass) FROM config"_s, {{u":id"_s, 1}, {u":pass"_s, u"1"_s}});
        QVERIFY2(r.ok, qPrintable(r.error));
        QCOMPARE(r.value(), QVariant(false));
    }

    // Table 1 has the open accounts "cliente 1" and "cliente 3" and the
    // closed "cliente 2"; table 2 has the open "cliente 4".
    void aliasOnTableOpen_data()
    {
        QTest::addColumn<int>("table");
        QTest::addColumn<QString>("alias");
        QTest::addColumn<QString>("ownAccount"); // alias of the account asking, empty for a new one
        QTest::addColumn<bool>("exists");
        QTest::newRow("new account, alias taken") << 1 << u"cliente 1"_s << QString() << true;
        QTest::newRow("new account, alias free") << 1 << u"cliente 5"_s << QString() << false;
        // The same alias as in the first row, but asked by the account that has it: saving an
        // account without changing its alias must not count as a clash.
        QTest::newRow("the account's own alias") << 1 << u"cliente 1"_s << u"cliente 1"_s << false;
        QTest::newRow("another account's alias") << 1 << u"cliente 1"_s << u"cliente 3"_s << true;
        QTest::newRow("alias of a closed account") << 1 << u"cliente 2"_s << QString() << false;
        QTest::newRow("alias open on another table") << 1 << u"cliente 4"_s << QString() << false;
        QTest::newRow("same alias on its table") << 2 << u"cliente 4"_s << QString() << true;
        QTest::newRow("table without accounts") << 3 << u"cliente 1"_s << QString() << false;
    }

    void aliasOnTableOpen()
    {
        QFETCH(int, table);
        QFETCH(QString, alias);
        QFETCH(QString, ownAccount);
        QFETCH(bool, exists);
        // The first three tables of the database get ids 1 to 3, the numbers used in the data
        // rows. Table 3 stays without accounts.
        for (int t = 1; t <= 3; ++t)
            QVERIFY(runSql(db, u"INSERT INTO tables (description) VALUES (:d)"_s, {{u":d"_s, u"Mesa %1"_s.arg(t)}}).ok);
        QHash<QString, int> ids;
        ids.insert(u"cliente 1"_s, openAccount(1, u"cliente 1"_s));
        ids.insert(u"cliente 2"_s, openAccount(1, u"cliente 2"_s));
        ids.insert(u"cliente 3"_s, openAccount(1, u"cliente 3"_s));
        ids.insert(u"cliente 4"_s, openAccount(2, u"cliente 4"_s));
        QVERIFY(
            runSql(db, u"UPDATE accounts SET isOpen = false WHERE id = :id"_s, {{u":id"_s, ids[u"cliente 2"_s]}}).ok);

        // An empty ownAccount is not a key of ids, so value() gives 0, which stands for an account
        // not yet stored. With "cliente 3" the third account's id is sent, and "cliente 1" then
        // belongs to somebody else.
        const SqlResult r =
            runSql(db, u"SELECT f_isExistsAliasOnTableOpen(:idTable, :aliasName, :idAccount) FROM config"_s,
                   {{u":idTable"_s, table}, {u":aliasName"_s, alias}, {u":idAccount"_s, ids.value(ownAccount, 0)}});
        QVERIFY2(r.ok, qPrintable(r.error));
        QCOMPARE(r.value(), QVariant(exists));
    }

    // Ticket and history lines: one line per article and price, in the order
    // first ordered; a deleted article keeps its name.
    void itemsOfAccount()
    {
        QVERIFY(runSql(db, u"INSERT INTO tables (description) VALUES ('Mesa 1')"_s).ok);
        const int account = openAccount(1, u"cliente 1"_s);
        const int taco =
            value(u"INSERT INTO articles (description, price) VALUES ('Taco al pastor', 22) RETURNING id"_s).toInt();
        const int water =
            value(u"INSERT INTO articles (description, price) VALUES ('Agua de piña', 35) RETURNING id"_s).toInt();
        // The two taco lines at 22 add up to quantity 3 and amount 44 + 22 = 66. The half taco at
        // 20 has another price and stays apart with 10, and the water keeps its place between
        // them.
        const struct
        {
            int article;
            double qty, price;
        } lines[] = {{taco, 2, 22}, {water, 1, 35}, {taco, 1, 22}, {taco, 0.5, 20}};
        for (const auto &line : lines)
            QVERIFY(runSql(db,
                           u"INSERT INTO account_items (id_account, qty, id_article, price, amount, isBar) VALUES "
                           "(:id_acount, :qty, :id_description, :price, :amount, :isBar) RETURNING id"_s,
                           {{u":id_acount"_s, account},
                            {u":qty"_s, line.qty},
                            {u":id_description"_s, line.article},
                            {u":price"_s, line.price},
                            {u":amount"_s, line.qty * line.price},
                            {u":isBar"_s, false}})
                        .ok);
        // Deleted after it was ordered and before the procedure runs, so the name has to be found
        // despite the flag.
        QVERIFY(runSql(db, u"UPDATE articles SET isDeleted = true WHERE id = :id"_s, {{u":id"_s, water}}).ok);

        const SqlResult r = runSql(db, u"SELECT qty, article, price, amount FROM p_getItemsAccount_lite(:idAccount)"_s,
                                   {{u":idAccount"_s, account}});
        QVERIFY2(r.ok, qPrintable(r.error));
        const QList<QVariantList> expected{{3.0, u"Taco al pastor"_s, 22.0, 66.0},
                                           {1.0, u"Agua de piña"_s, 35.0, 35.0},
                                           {0.5, u"Taco al pastor"_s, 20.0, 10.0}};
        // The sizes must agree before the loop indexes both lists.
        QCOMPARE(r.rows.size(), expected.size());
        for (int i = 0; i < expected.size(); ++i) {
            QCOMPARE(r.rows[i][0].toDouble(), expected[i][0].toDouble());
            QCOMPARE(r.rows[i][1].toString(), expected[i][1].toString());
            QCOMPARE(r.rows[i][2].toDouble(), expected[i][2].toDouble());
            QCOMPARE(r.rows[i][3].toDouble(), expected[i][3].toDouble());
        }
        // Only one account was opened, so the next id belongs to none. The procedure must then
        // give no rows, and not an error or a row of nulls.
        const SqlResult none =
            runSql(db, u"SELECT qty, article, price, amount FROM p_getItemsAccount_lite(:idAccount)"_s,
                   {{u":idAccount"_s, account + 1}});
        QVERIFY(none.ok);
        QVERIFY(none.rows.isEmpty());
    }

    void paymentsOfAccount()
    {
        QVERIFY(runSql(db, u"INSERT INTO tables (description) VALUES ('Mesa 1')"_s).ok);
        const int account = openAccount(1, u"cliente 1"_s);
        const int card =
            value(
                u"INSERT INTO waysPay(description, isReturnChange) values('Tarjeta de crédito', false) RETURNING id"_s)
                .toInt();
        // The card is paid first although its id is higher than that of way 1, so the order
        // expected below can't come from sorting by way of payment.
        for (const auto &[wayPay, amount] : {std::pair{card, 150.0}, std::pair{1, 200.5}})
            QVERIFY(runSql(db,
                           u"INSERT INTO account_waysPay (id_account, id_wayPay, amount) VALUES (:idAccount, "
                           ":idWayPay, :amount)"_s,
                           {{u":idAccount"_s, account}, {u":idWayPay"_s, wayPay}, {u":amount"_s, amount}})
                        .ok);
        QVERIFY(runSql(db, u"UPDATE waysPay SET isDeleted = true WHERE id = :id"_s, {{u":id"_s, card}}).ok);

        const SqlResult r = runSql(db, u"SELECT description, amount FROM p_getWayspayAccount_lite(:idAccount)"_s,
                                   {{u":idAccount"_s, account}});
        QVERIFY2(r.ok, qPrintable(r.error));
        QCOMPARE(r.rows.size(), 2);
        QCOMPARE(r.rows[0][0].toString(), u"Tarjeta de crédito"_s);
        QCOMPARE(r.rows[0][1].toDouble(), 150.0);
        // Way of payment 1 is a row the database comes with, which is why its name was not
        // inserted here.
        QCOMPARE(r.rows[1][0].toString(), u"Efectivo"_s);
        QCOMPARE(r.rows[1][1].toDouble(), 200.5);
    }
};

// Supplies main() with a QCoreApplication, so no display is needed. The .moc include after it is
// required because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(DbRoutinesTest)
#include "tst_dbroutines.moc"
