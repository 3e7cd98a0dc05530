// Reading the permissions JSON and what each permission shows.
#include "data/Permissions.h"

#include <QtTest>

using namespace Qt::StringLiterals;

// Covers the five-character flag string, the JSON object that maps user ids to such strings, and
// the Access checks built on the result. In order, the flags stand for administrator, price
// editing, item removal, account cancelling and cashier, as access() shows by setting them one at
// a time.
class TestPermissions : public QObject
{
    Q_OBJECT

private slots:
    void fromFlags_data()
    {
        QTest::addColumn<QString>("flags");
        QTest::addColumn<QString>("granted"); // normalised to five "1"/"0"
        QTest::newRow("cashier only") << u"00001"_s << u"00001"_s;
        QTest::newRow("administrator only") << u"10000"_s << u"10000"_s;
        QTest::newRow("all") << u"11111"_s << u"11111"_s;
        // Flags are read from the left and missing ones are denied, so a lone 1 grants
        // administrator.
        QTest::newRow("one character") << u"1"_s << u"10000"_s;
        QTest::newRow("empty") << QString() << u"00000"_s;
        // An unknown character denies its own position and does not shift the ones after it.
        QTest::newRow("not a digit denies") << u"11x11"_s << u"11011"_s;
        QTest::newRow("only 1 grants") << u"22222"_s << u"00000"_s;
        QTest::newRow("longer: the first five count") << u"0000011111"_s << u"00000"_s;
    }

    void fromFlags()
    {
        QFETCH(QString, flags);
        QFETCH(QString, granted);
        // Comparing through toFlags() checks reading and writing together; the output has five
        // characters whatever the input length.
        QCOMPARE(Permissions::fromFlags(flags).toFlags(), granted);
    }

    void fromJson_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<int>("idUser");
        QTest::addColumn<QString>("expected"); // empty: no permissions could be read
        QTest::newRow("member of the user") << QByteArray(R"({"1":"11111","4":"00001"})") << 4 << u"00001"_s;
        QTest::newRow("administrator") << QByteArray(R"({"4":"10000"})") << 4 << u"10000"_s;
        QTest::newRow("short value") << QByteArray(R"({"7":"1"})") << 7 << u"10000"_s;
        QTest::newRow("no member") << QByteArray(R"({"1":"11111"})") << 4 << QString();
        // The member is looked up by the id's plain decimal text, 4, so names are compared as text
        // and not as numbers.
        QTest::newRow("leading zero is another name") << QByteArray(R"({"04":"11111"})") << 4 << QString();
        // a number reads as its decimal text; what it lost (a leading zero) stays lost
        QTest::newRow("number: all") << QByteArray(R"({"4":11111})") << 4 << u"11111"_s;
        // 1111 has four characters, so each grant moves one place left and the absent fifth is
        // denied, giving 11110. The first flag, administrator, is now set although it was 0 in
        // 01111.
        QTest::newRow("number: 01111 written as 1111") << QByteArray(R"({"4":1111})") << 4 << u"11110"_s;
        QTest::newRow("number: 00001 written as 1 is administrator") << QByteArray(R"({"4":1})") << 4 << u"10000"_s;
        // The number is written out in full as 11111 before its characters are read; the text
        // 1.1111e4 would deny the second position.
        QTest::newRow("number: no exponent") << QByteArray(R"({"4":1.1111e4})") << 4 << u"11111"_s;
        // The text 11.111 has its point in third place, which denies that flag, and the sixth
        // character is beyond the five that count.
        QTest::newRow("number: decimal point denies") << QByteArray(R"({"4":11.111})") << 4 << u"11011"_s;
        QTest::newRow("number: zero") << QByteArray(R"({"4":0})") << 4 << u"00000"_s;
        // The minus sign takes the first position and denies it, so the four ones fill the
        // remaining flags.
        QTest::newRow("number: negative") << QByteArray(R"({"4":-1111})") << 4 << u"01111"_s;
        QTest::newRow("number: beyond 64 bits") << QByteArray(R"({"4":111111111111111111111111})") << 4 << u"11111"_s;
        // The JSON grammar forbids a leading zero, so the whole document fails to parse and no
        // member can be read.
        QTest::newRow("number: leading zero is no JSON") << QByteArray(R"({"4":01111})") << 4 << QString();
        // Only strings and numbers are read as flags. Other value types give no permissions object
        // at all, which is not the same as one that denies everything.
        QTest::newRow("value a boolean") << QByteArray(R"({"4":true})") << 4 << QString();
        QTest::newRow("value null") << QByteArray(R"({"4":null})") << 4 << QString();
        QTest::newRow("value an array") << QByteArray(R"({"4":["11111"]})") << 4 << QString();
        QTest::newRow("an array") << QByteArray(R"([{"4":"11111"}])") << 4 << QString();
        QTest::newRow("not JSON") << QByteArray("permisos") << 4 << QString();
        QTest::newRow("empty") << QByteArray() << 4 << QString();
    }

    void fromJson()
    {
        QFETCH(QByteArray, json);
        QFETCH(int, idUser);
        QFETCH(QString, expected);
        const std::optional<Permissions> p = Permissions::fromJson(json, idUser);
        // An empty expected text stands for an empty optional, while 00000 stands for permissions
        // that were read and grant nothing.
        QCOMPARE(p.has_value(), !expected.isEmpty());
        if (p)
            QCOMPARE(p->toFlags(), expected);
    }

    // Each button or view over the permissions and the show-button settings.
    void access()
    {
        // A default-constructed object grants nothing, which makes it the baseline for the denials
        // below.
        const Permissions nobody;
        const Permissions admin = Permissions::fromFlags(u"10000");
        const Permissions prices = Permissions::fromFlags(u"01000");
        const Permissions remover = Permissions::fromFlags(u"00100");
        const Permissions canceller = Permissions::fromFlags(u"00010");
        const Permissions cashier = Permissions::fromFlags(u"00001");
        const ShowButtonSettings none;
        const ShowButtonSettings all{true, true, true};

        // These checks pass for the administrator flag alone; each of the other four flags, tried
        // singly, must be refused.
        for (const auto &check :
             {Access::mainMenu, Access::userFilter, Access::deleteRequests, Access::reopenAccounts,
              Access::editTablePositions, Access::ignoresOpeningRules, Access::deleteClients, Access::everyDrawer}) {
            QVERIFY(check(admin));
            for (const Permissions &p : {nobody, prices, remover, canceller, cashier})
                QVERIFY(!check(p));
        }

        QVERIFY(Access::editItemPrice(admin) && Access::editItemPrice(prices) && !Access::editItemPrice(cashier));
        // lowering a quantity needs the permission itself, administrators too
        QVERIFY(Access::lowerItemQuantity(remover) && !Access::lowerItemQuantity(admin));

        // the close and the drawer: administrators, and who charges (his own)
        for (const auto &check : {Access::cashClose, Access::drawer}) {
            // The administrator and cashier flags are each enough by themselves here, while the
            // other three do not help.
            QVERIFY(check(admin) && check(cashier));
            for (const Permissions &p : {nobody, prices, remover, canceller})
                QVERIFY(!check(p));
        }

        QVERIFY(Access::chargeButton(admin, true) && Access::chargeButton(cashier, true));
        // The cashier flag does not suffice when the second argument is false, and no other flag
        // replaces it when it is true.
        QVERIFY(!Access::chargeButton(cashier, false) && !Access::chargeButton(canceller, true));

        QVERIFY(Access::cancelAccountButton(nobody, none, false)); // an empty account
        QVERIFY(!Access::cancelAccountButton(nobody, none, true));
        QVERIFY(Access::cancelAccountButton(canceller, none, true) && Access::cancelAccountButton(admin, none, true));
        // The show-button settings open the button even for a user with no permission.
        QVERIFY(Access::cancelAccountButton(nobody, all, true));

        // A false last argument hides the button whatever the permissions and settings say.
        QVERIFY(!Access::removeItemButton(admin, all, false));
        QVERIFY(Access::removeItemButton(remover, none, true) && Access::removeItemButton(nobody, all, true));
        QVERIFY(!Access::removeItemButton(cashier, none, true));

        QVERIFY(!Access::editItemButton(admin, all, false));
        QVERIFY(Access::editItemButton(admin, none, true) && Access::editItemButton(nobody, all, true));
        // The price permission allows editItemPrice but does not bring up the edit button, so the
        // two checks must stay separate.
        QVERIFY(!Access::editItemButton(prices, none, true));
    }
};

QTEST_GUILESS_MAIN(TestPermissions)
#include "TestPermissions.moc"
