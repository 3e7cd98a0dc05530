// The accounts of a table against the demo database: Mesa 1-5 are maria's
// (user 2), Mesa 6-10 jose's (user 3), the terraces and the bar nobody's;
// admin is user 1; the services are "A domicilio", "Comedor", "Para llevar".
#include "data/Audit.h"
#include "data/MasterRecords.h"
#include "data/RowValues.h"
#include "data/Session.h"
#include "floor/TableAccounts.h"
#include "support/DatabaseFixture.h"
#include "support/DemoRows.h"

#include <QtTest>

using namespace Qt::StringLiterals;

// The administrator on no particular station, as the audit trail records who acted.
const Audit::Actor kBy{1, 0, {}};

namespace {

constexpr quint16 kAdmin = 1;
constexpr quint16 kMaria = 2;
constexpr quint16 kJose = 3;

// Only for amounts written in the code: the parsed value is dereferenced unchecked, so the text
// must be a valid amount.
Money m(const char *text)
{
    return *Money::parse(QString::fromLatin1(text));
}

} // namespace

// Calls the functions of TableAccounts directly on a database, with no window. Most checks come in
// pairs: what the call returned or left in the record, and what the rows hold afterwards. Each
// data row gets its own demo database, and cleanup() fails a test that left an unexpected error
// box behind.
class TestTableAccounts : public QObject
{
    Q_OBJECT

private:
    // Owns the database, the messages and the log. References obtained through db() and messages()
    // are valid only until cleanup() resets it.
    std::unique_ptr<DatabaseFixture> m_fixture;

    Database &db() { return m_fixture->db(); }
    RecordingMessages &messages() { return m_fixture->messages(); }
    quint16 tableId(const QString &description) { return DemoRows::tableId(db(), description); }

    // The table as the floor reads it when it is built.
    TTable floorTable(quint16 id)
    {
        // fromFloorRow() receives a bare row, so the columns must keep this order. COALESCE turns
        // a missing assignment into user 0, which is none of the users in these tests. The result
        // is a snapshot: later changes in the database do not reach it.
        return TTable::fromFloorRow(db().queryRow(
            u"SELECT id, description, isFree, x, y, COALESCE(id_userAsigned, 0), '' FROM tables WHERE id = :id"_s,
            {int(id)}));
    }

    // By default an open account of maria. Passing false for isOpen gives a closed one, which
    // should count neither for the aliases nor for the accounts loaded.
    qint32 openAccount(const QString &table, const QString &alias, quint16 idUser = kMaria, bool isOpen = true)
    {
        return DemoRows::openAccount(db(), {.table = table, .alias = alias, .idUser = idUser, .isOpen = isOpen});
    }

    bool isFree(quint16 idTable)
    {
        return db().queryValue(u"SELECT isFree FROM tables WHERE id = :id"_s, {int(idTable)}).toBool();
    }

    // Counts open and closed accounts of all tables together. The demo database starts with none,
    // so some tests compare with plain 0 or 1.
    int accountCount() { return db().queryValue(u"SELECT COUNT(*) FROM accounts"_s).toInt(); }

    TArrayOfVariant accountRow(qint32 id)
    {
        // The tests read this row by position: 0 table, 1 user, 2 client, 3 alias, 4 service, 5
        // persons, 6 discount, 7 discount amount, 8 total, 9 open. A new column belongs at the
        // end, or those numbers shift. For an account that is gone the row is empty.
        return db().queryRow(u"SELECT id_table, id_user, id_client, aliasName, service, persons, discount, "
                             u"discountAmount, total, isOpen FROM accounts WHERE id = :id"_s,
                             {id});
    }

private slots:
    // A new demo database for each test and each data row, so ids and counts start from the same
    // state.
    void init() { m_fixture = std::make_unique<DatabaseFixture>(TestDatabase::Kind::Demo); }

    void cleanup()
    {
        // Comes before the reset, as the messages belong to the fixture. A test that provokes an
        // error on purpose must clear the messages itself, as failedSaveIsNoSuccess() does.
        QVERIFY2(messages().errors().isEmpty(), qPrintable(messages().errors().join(u'\n')));
        m_fixture.reset();
    }

    void openingRule_data()
    {
        QTest::addColumn<int>("option");
        QTest::addColumn<int>("user");
        QTest::addColumn<bool>("isAdmin");
        QTest::addColumn<QString>("table");
        QTest::addColumn<bool>("allowed");
        // Mesa 1 (maria's) carries an open account of maria; every other table is free.
        const auto row = [](const char *name, int option, quint16 user, bool admin, const QString &table,
                            bool allowed) { QTest::newRow(name) << option << int(user) << admin << table << allowed; };
        // Option 0 admits everybody, so occupied, free and unassigned tables all give true.
        row("0: another waiter, occupied", 0, kJose, false, u"Mesa 1"_s, true);
        row("0: another waiter, free", 0, kJose, false, u"Mesa 2"_s, true);
        row("0: unassigned table", 0, kMaria, false, u"Barra"_s, true);
        row("1: admin, occupied by another", 1, kAdmin, true, u"Mesa 1"_s, true);
        row("1: owner of the open account", 1, kMaria, false, u"Mesa 1"_s, true);
        // Under option 1 jose fails on both counts: Mesa 1 is not free, and the account open there
        // is maria's. The next row removes the first obstacle and he is admitted.
        row("1: another waiter, occupied", 1, kJose, false, u"Mesa 1"_s, false);
        row("1: another waiter, free", 1, kJose, false, u"Mesa 2"_s, true);
        row("1: free unassigned table", 1, kMaria, false, u"Barra"_s, true);
        // Mesa 6 is assigned to jose. The administrator passes without being the assigned user,
        // and in the next row without there being one.
        row("2: admin, someone else's table", 2, kAdmin, true, u"Mesa 6"_s, true);
        row("2: admin, unassigned table", 2, kAdmin, true, u"Terraza 1"_s, true);
        row("2: assigned user, occupied", 2, kMaria, false, u"Mesa 1"_s, true);
        row("2: assigned user, free", 2, kMaria, false, u"Mesa 2"_s, true);
        // This row and the next differ only in occupancy and give the same answer, since option 2
        // looks at the assignment alone.
        row("2: another waiter, occupied", 2, kJose, false, u"Mesa 1"_s, false);
        row("2: another waiter, free", 2, kJose, false, u"Mesa 2"_s, false);
        row("2: unassigned table", 2, kJose, false, u"Terraza 1"_s, false);
    }

    void openingRule()
    {
        QFETCH(int, option);
        QFETCH(int, user);
        QFETCH(bool, isAdmin);
        QFETCH(QString, table);
        QFETCH(bool, allowed);
        // Must come before floorTable() is called below, so that the snapshot of Mesa 1 is taken
        // as occupied.
        openAccount(u"Mesa 1"_s, u"cliente 1"_s, kMaria);
        QVERIFY(db().execSQL(u"UPDATE config SET optionOpeningAccount = :o"_s, {option}));
        // The rule reads the user from the session, so no login is needed. Everything else in it
        // keeps its defaults.
        TSession session;
        session.idUser = quint16(user);
        session.isAdmin = isAdmin;
        // Reading the option back is checked apart from the rule, which receives the option as an
        // argument and not from config.
        QCOMPARE(TableAccounts::openingOption(db()), option);
        QCOMPARE(TableAccounts::mayTakeTable(db(), session, floorTable(tableId(table)), option), allowed);
    }

    // Option 1 goes by the free flag of the floor as built: a table taken
    // meanwhile still admits everybody until the floor is rebuilt, and a table
    // freed meanwhile stays refused until then.
    void openingRuleUsesTheFloorAsBuilt()
    {
        TSession jose;
        jose.idUser = kJose;
        const quint16 mesa2 = tableId(u"Mesa 2"_s);
        // Taken while the table is still free, and kept after the account below is opened.
        const TTable builtFree = floorTable(mesa2);
        const qint32 id = openAccount(u"Mesa 2"_s, u"cliente 1"_s, kMaria);
        // The database already says occupied, but the snapshot says free, and the snapshot
        // decides.
        QVERIFY(TableAccounts::mayTakeTable(db(), jose, builtFree, 1));
        const TTable builtTaken = floorTable(mesa2);
        QVERIFY(!TableAccounts::mayTakeTable(db(), jose, builtTaken, 1));
        QVERIFY(db().execSQL(u"UPDATE accounts SET isOpen = FALSE WHERE id = :id"_s, {id}));
        // The closed account changes nothing for this snapshot: its flag still says occupied, and
        // jose has no open account there.
        QVERIFY(!TableAccounts::mayTakeTable(db(), jose, builtTaken, 1));
        // A new snapshot shows the table free again although only the account was updated, without
        // any call to TableAccounts. The flag follows the accounts by itself.
        QVERIFY(TableAccounts::mayTakeTable(db(), jose, floorTable(mesa2), 1));
    }

    void freeDefaultAlias_data()
    {
        // Three groups of aliases to create on and around Mesa 3: open there, closed there, and
        // open on another table. Only the first should influence the result.
        QTest::addColumn<QStringList>("openHere");
        QTest::addColumn<QStringList>("closedHere");
        QTest::addColumn<QStringList>("openElsewhere");
        QTest::addColumn<QString>("expected");
        QTest::newRow("no accounts") << QStringList() << QStringList() << QStringList() << u"cliente 1"_s;
        // With 1 and 3 in use the lowest free number is 2, not one above the highest.
        QTest::newRow("gap") << QStringList{u"cliente 1"_s, u"cliente 3"_s} << QStringList() << QStringList()
                             << u"cliente 2"_s;
        // Opened in the order 2, 1, so that the answer 3 cannot come from looking at the last
        // account alone.
        QTest::newRow("after the last") << QStringList{u"cliente 2"_s, u"cliente 1"_s} << QStringList() << QStringList()
                                        << u"cliente 3"_s;
        QTest::newRow("closed accounts do not count")
            << QStringList{u"cliente 2"_s} << QStringList{u"cliente 1"_s} << QStringList() << u"cliente 1"_s;
        QTest::newRow("other tables do not count")
            << QStringList() << QStringList() << QStringList{u"cliente 1"_s} << u"cliente 1"_s;
        // "cliente 10" begins with "cliente 1" but does not occupy it: aliases are compared whole.
        QTest::newRow("other aliases do not count")
            << QStringList{u"Familia"_s, u"cliente 10"_s} << QStringList() << QStringList() << u"cliente 1"_s;
    }

    void freeDefaultAlias()
    {
        QFETCH(QStringList, openHere);
        QFETCH(QStringList, closedHere);
        QFETCH(QStringList, openElsewhere);
        QFETCH(QString, expected);
        const quint16 here = tableId(u"Mesa 3"_s);
        // as_const keeps the loop from detaching the shared list.
        for (const QString &alias : std::as_const(openHere))
            openAccount(u"Mesa 3"_s, alias);
        for (const QString &alias : std::as_const(closedHere))
            openAccount(u"Mesa 3"_s, alias, kMaria, false);
        for (const QString &alias : std::as_const(openElsewhere))
            openAccount(u"Mesa 4"_s, alias);
        QCOMPARE(TableAccounts::freeDefaultAlias(db(), here), expected);
    }

    void newAccountIsOpenForTheGeneralPublic()
    {
        const TAccount account = TableAccounts::newAccount(u"cliente 2"_s);
        // Id 0 marks a record that is not stored yet. saveForm() inserts such a record and gives
        // it its id, while a record with an id is updated.
        QCOMPARE(account.id, 0);
        QCOMPARE(account.idClient, quint16(1));
        QCOMPARE(account.aliasName, u"cliente 2"_s);
        QCOMPARE(account.persons, quint8(1));
        QVERIFY(account.isOpen);
        // Service, table and user stay empty here. The service comes from the form, and the table
        // and the user are arguments of saveForm().
        QVERIFY(account.service.isEmpty() && account.table.isEmpty() && account.user.isEmpty());
        QVERIFY(account.subtotal.isZero() && account.discount.isZero() && account.total.isZero());
        // Both dates are null in the new record, the closing one because the account is open and
        // the opening one because nothing is stored yet.
        QVERIFY(account.dateOpen.isNull() && account.dateClose.isNull());
    }

    // Table Mesa 1 has "cliente 1" (the account edited in the editing rows)
    // and "cliente 2" open, and a closed "Viejo".
    void formChecks_data()
    {
        QTest::addColumn<bool>("editing");
        QTest::addColumn<QString>("alias");
        QTest::addColumn<QString>("persons");
        QTest::addColumn<QString>("discount");
        QTest::addColumn<QString>("message"); // empty: saved
        QTest::addColumn<int>("field");
        // The fields travel as int to match the column type, and formChecks() casts the reported
        // field the same way. Rows that save carry 0, which is not looked at.
        const int alias = int(TableAccounts::Field::Alias);
        const int persons = int(TableAccounts::Field::Persons);
        const int discount = int(TableAccounts::Field::Discount);
        const QString emptyAlias = u"Apodo vacío."_s;
        const QString aliasExists = u"Apodo ya existe."_s;
        const QString badPersons = u"Número de personas no válido."_s;
        const QString badDiscount = u"Descuento no válido."_s;
        QTest::newRow("blank alias") << false << u"   "_s << u"2"_s << u"0"_s << emptyAlias << alias;
        // All three inputs are wrong and only the alias is reported. Together with "persons before
        // discount" this fixes the order of the checks: alias, persons, discount.
        QTest::newRow("blank alias before bad persons")
            << false << QString() << u"0"_s << u"500"_s << emptyAlias << alias;
        QTest::newRow("another account's alias") << true << u"cliente 2"_s << u"2"_s << u"0"_s << aliasExists << alias;
        // Padding must not get a duplicate through, so the alias is trimmed before it is compared
        // with the others.
        QTest::newRow("another account's alias, padded")
            << false << u"  cliente 2 "_s << u"2"_s << u"0"_s << aliasExists << alias;
        // The account being edited is left out of the search for duplicates. Otherwise no account
        // could be saved without renaming it.
        QTest::newRow("own alias when editing") << true << u"cliente 1"_s << u"2"_s << u"0"_s << QString() << 0;
        // A closed account gives its alias back, the same rule freeDefaultAlias() follows.
        QTest::newRow("a closed account's alias") << false << u"Viejo"_s << u"2"_s << u"0"_s << QString() << 0;
        QTest::newRow("persons 0") << false << u"Ana"_s << u"0"_s << u"0"_s << badPersons << persons;
        QTest::newRow("persons empty") << false << u"Ana"_s << QString() << u"0"_s << badPersons << persons;
        // Together with the rows for 0 and 99 this marks the accepted range, 1 to 99.
        QTest::newRow("persons 100") << false << u"Ana"_s << u"100"_s << u"0"_s << badPersons << persons;
        QTest::newRow("persons 1a") << false << u"Ana"_s << u"1a"_s << u"0"_s << badPersons << persons;
        QTest::newRow("persons -2") << false << u"Ana"_s << u"-2"_s << u"0"_s << badPersons << persons;
        QTest::newRow("persons 99") << false << u"Ana"_s << u"99"_s << u"0"_s << QString() << 0;
        QTest::newRow("persons before discount") << false << u"Ana"_s << u"0"_s << u"101"_s << badPersons << persons;
        // The percentage runs from 0 to 100, both included: 101 and -5 are refused, 100 is saved.
        QTest::newRow("discount 101") << false << u"Ana"_s << u"1"_s << u"101"_s << badDiscount << discount;
        QTest::newRow("discount -5") << false << u"Ana"_s << u"1"_s << u"-5"_s << badDiscount << discount;
        QTest::newRow("discount empty") << false << u"Ana"_s << u"1"_s << QString() << badDiscount << discount;
        // Only whole percentages are accepted, so a valid decimal number is refused too.
        QTest::newRow("discount 12.5") << false << u"Ana"_s << u"1"_s << u"12.5"_s << badDiscount << discount;
        QTest::newRow("discount 100") << false << u"Ana"_s << u"1"_s << u"100"_s << QString() << 0;
    }

    void formChecks()
    {
        QFETCH(bool, editing);
        QFETCH(QString, alias);
        QFETCH(QString, persons);
        QFETCH(QString, discount);
        QFETCH(QString, message);
        QFETCH(int, field);
        const quint16 mesa1 = tableId(u"Mesa 1"_s);
        const qint32 own = openAccount(u"Mesa 1"_s, u"cliente 1"_s);
        openAccount(u"Mesa 1"_s, u"cliente 2"_s);
        openAccount(u"Mesa 1"_s, u"Viejo"_s, kMaria, false);
        // Three at this point, as the closed account is counted too.
        const int before = accountCount();
        TAccount record = editing ? TAccount(own, 1, QString(), u"cliente 1"_s, 3, QDateTime(), QString(), Money(),
                                             Money(), Money(), Money())
                                  : TableAccounts::newAccount(u"cliente 3"_s);
        // A copy to compare with afterwards, since saveForm() works on the record passed to it.
        const TAccount original = record;

        const auto error = TableAccounts::saveForm(db(), record, mesa1, kMaria, alias, persons, discount, u"Comedor"_s);
        if (message.isEmpty()) {
            QVERIFY2(!error, qPrintable(error ? error->message : QString()));
            // On success the record holds the trimmed alias and not the text as typed.
            QCOMPARE(record.aliasName, alias.trimmed());
            // A new account makes four of the three, while an edited one leaves the count as it
            // was.
            QCOMPARE(accountCount(), before + (editing ? 0 : 1));
            // The checks below are for refused forms only.
            return;
        }
        QVERIFY(error);
        QCOMPARE(error->message, message);
        QCOMPARE(int(error->field), field);
        // nothing written, nothing changed in the record
        QCOMPARE(accountCount(), before);
        // The dialog stays open after a refusal, so the record must not carry half of the refused
        // input.
        QCOMPARE(record.toString(), original.toString());
        // The account on Mesa 1 is read in both modes. In the editing rows it is the very row that
        // the refused form would have changed.
        QCOMPARE(RowValues::toText(accountRow(own), 3), u"cliente 1"_s);
    }

    void insertStoresTheNewAccount()
    {
        const quint16 mesa7 = tableId(u"Mesa 7"_s);
        // Checked first, so that the occupied flag at the end is known to come from this insert.
        QVERIFY(isFree(mesa7));
        TAccount record = TableAccounts::newAccount(u"cliente 1"_s);
        // The alias typed in the form replaces the one proposed by newAccount(), and its outer
        // blanks are removed.
        const auto error = TableAccounts::saveForm(db(), record, mesa7, kJose, u"  Familia Pérez  "_s, u"4"_s, u"15"_s,
                                                   u"Para llevar"_s);
        QVERIFY(!error);
        // The id given by the database is written back into the record, so the caller can select
        // the new account.
        QVERIFY(record.id > 0);
        QCOMPARE(record.aliasName, u"Familia Pérez"_s);
        QCOMPARE(record.persons, quint8(4));
        // The percentage is kept as a fraction of one: 15 typed in the form becomes 0.15, which
        // the stored row confirms below.
        QCOMPARE(record.discount, Money::fromPercent(15));
        QCOMPARE(record.service, u"Para llevar"_s);

        const TArrayOfVariant row = accountRow(record.id);
        QVERIFY(!row.isEmpty());
        QCOMPARE(RowValues::toInt(row, 0), qint64(mesa7));
        QCOMPARE(RowValues::toInt(row, 1), qint64(kJose));
        QCOMPARE(RowValues::toInt(row, 2), qint64(1));
        QCOMPARE(RowValues::toText(row, 3), u"Familia Pérez"_s);
        QCOMPARE(RowValues::toText(row, 4), u"Para llevar"_s);
        QCOMPARE(RowValues::toInt(row, 5), qint64(4));
        QCOMPARE(RowValues::toMoney(row, 6), m("0.15"));
        // Nothing has been ordered yet, so the total is zero whatever the discount.
        QVERIFY(RowValues::toMoney(row, 8).isZero());
        QVERIFY(RowValues::toBool(row, 9));
        QVERIFY(!isFree(mesa7));
    }

    // A table deleted in the tables editor (on another station) since the
    // floor was read takes no new account; one that is only unavailable does.
    void insertOnADeletedTable_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("message");
        // Each row changes one flag of the table. Being deleted blocks a new account, being
        // unavailable does not.
        QTest::newRow("deleted") << u"UPDATE tables SET isDeleted = true WHERE id = :id"_s
                                 << u"La mesa fue eliminada desde otro equipo."_s;
        QTest::newRow("not available") << u"UPDATE tables SET isAvailable = false WHERE id = :id"_s << QString();
    }
    void insertOnADeletedTable()
    {
        QFETCH(QString, change);
        QFETCH(QString, message);
        const quint16 mesa7 = tableId(u"Mesa 7"_s);
        // Applied directly in the database after the id is known, as a change made by another
        // station would arrive.
        QVERIFY(db().execSQL(change, {int(mesa7)}));
        TAccount record = TableAccounts::newAccount(u"cliente 1"_s);
        const auto error =
            TableAccounts::saveForm(db(), record, mesa7, kJose, u"cliente 1"_s, u"2"_s, u"0"_s, u"Comedor"_s);
        if (message.isEmpty()) {
            QVERIFY(!error);
            QVERIFY(record.id > 0);
            QCOMPARE(accountCount(), 1);
            return;
        }
        QVERIFY(error);
        QCOMPARE(error->message, message);
        // The form has no field for the table, so this error is reported on the alias.
        QCOMPARE(int(error->field), int(TableAccounts::Field::Alias));
        // Id 0 keeps the record marked as new, and neither an account nor an occupied table is
        // left behind.
        QCOMPARE(record.id, 0);
        QCOMPARE(accountCount(), 0);
        QVERIFY(isFree(mesa7));
    }

    void updateRecomputesTheTotals_data()
    {
        QTest::addColumn<QString>("subtotal");
        QTest::addColumn<QString>("discount");
        QTest::addColumn<QString>("discountAmount");
        QTest::addColumn<QString>("total");
        // 123.4567 × 0.15 is 18.518505, kept to four decimals as 18.5185. The total is then
        // 123.4567 − 18.5185 = 104.9382, so amount and total add up to the subtotal exactly.
        QTest::newRow("15 % truncated") << u"123.4567"_s << u"15"_s << u"18.5185"_s << u"104.9382"_s;
        QTest::newRow("100 %") << u"250.75"_s << u"100"_s << u"250.75"_s << u"0"_s;
        QTest::newRow("none") << u"99.99"_s << u"0"_s << u"0"_s << u"99.99"_s;
        // A discount on nothing stays zero and does not produce a negative total.
        QTest::newRow("empty account") << u"0"_s << u"50"_s << u"0"_s << u"0"_s;
    }

    void updateRecomputesTheTotals()
    {
        QFETCH(QString, subtotal);
        QFETCH(QString, discount);
        QFETCH(QString, discountAmount);
        QFETCH(QString, total);
        const quint16 mesa2 = tableId(u"Mesa 2"_s);
        const qint32 id = openAccount(u"Mesa 2"_s, u"cliente 1"_s);
        const Money sub = *Money::parse(subtotal);
        // Puts an amount on the account without ordering anything. Two values serve three
        // placeholders because :s appears twice.
        QVERIFY(db().execSQL(u"UPDATE accounts SET subtotal = :s, total = :s WHERE id = :id"_s,
                             {QVariant::fromValue(sub), id}));
        // The record as loaded before the discount is entered: subtotal and total are equal, and
        // the discount and its amount are zero.
        TAccount record(id, 1, u"Comedor"_s, u"cliente 1"_s, 1, QDateTime(), u"maria"_s, sub, Money(), Money(), sub);

        const auto error =
            TableAccounts::saveForm(db(), record, mesa2, kMaria, u"Pareja"_s, u"2"_s, discount, u"A domicilio"_s);
        QVERIFY(!error);
        // The record had an id, so this is an update: the id stays, and the count below is still
        // one.
        QCOMPARE(record.id, id);
        QCOMPARE(record.discountAmount, *Money::parse(discountAmount));
        QCOMPARE(record.total, *Money::parse(total));
        QCOMPARE(accountCount(), 1);
        const TArrayOfVariant row = accountRow(id);
        QCOMPARE(RowValues::toText(row, 3), u"Pareja"_s);
        QCOMPARE(RowValues::toText(row, 4), u"A domicilio"_s);
        QCOMPARE(RowValues::toInt(row, 5), qint64(2));
        // The discount column holds the fraction, so the percentage of the data row is converted
        // before comparing.
        QCOMPARE(RowValues::toMoney(row, 6), Money::fromPercent(discount.toInt()));
        QCOMPARE(RowValues::toMoney(row, 7), *Money::parse(discountAmount));
        QCOMPARE(RowValues::toMoney(row, 8), *Money::parse(total));
    }

    // The dialog saved from what it loaded keeps what other stations changed
    // meanwhile outside it: the client chosen for the account stays, and the
    // alias is checked on the table the account is on now.
    void updateKeepsWhatChangedElsewhere()
    {
        const qint32 id = openAccount(u"Mesa 2"_s, u"cliente 1"_s);
        openAccount(u"Mesa 3"_s, u"Pareja"_s);
        // Loaded state of the dialog: client 1 on Mesa 2. It is not refreshed again in this test.
        TAccount record(id, 1, QString(), u"cliente 1"_s, 1, QDateTime(), u"maria"_s, Money(), Money(), Money(),
                        Money());
        // Another station picks client 3 while the dialog is open, and the record still says 1.
        QVERIFY(db().execSQL(u"UPDATE accounts SET id_client = 3 WHERE id = :id"_s, {id}));
        QVERIFY(!TableAccounts::saveForm(db(), record, tableId(u"Mesa 2"_s), kMaria, u"Los de la ventana"_s, u"2"_s,
                                         u"0"_s, QString()));
        // The save must leave out the client. Writing the whole record back would have returned it
        // to 1.
        QCOMPARE(RowValues::toInt(db().queryValue(u"SELECT id_client FROM accounts WHERE id = :id"_s, {id})), 3);

        // moved to Mesa 3 on another station, where "Pareja" is taken
        QVERIFY(db().execSQL(u"UPDATE accounts SET id_table = :t WHERE id = :id"_s, {tableId(u"Mesa 3"_s), id}));
        // Still passes Mesa 2, the table the dialog knows. "Pareja" is free there, so the refusal
        // shows that the table is read from the stored account.
        const auto error =
            TableAccounts::saveForm(db(), record, tableId(u"Mesa 2"_s), kMaria, u"Pareja"_s, u"2"_s, u"0"_s, QString());
        QVERIFY(error);
        QCOMPARE(error->message, TableAccounts::kAliasTaken);
        // The alias of the first save is still there, so the refused one wrote nothing.
        QCOMPARE(RowValues::toText(accountRow(id), 3), u"Los de la ventana"_s);
    }

    // A refused statement shows the layer's error box and keeps the dialog
    // open: never a save reported that did not happen.
    void failedSaveIsNoSuccess()
    {
        TAccount record = TableAccounts::newAccount(u"cliente 1"_s);
        // User 999 does not exist in the demo data. The form itself is valid, so the failure comes
        // from the statement.
        const auto error = TableAccounts::saveForm(db(), record, tableId(u"Mesa 1"_s), 999, u"cliente 1"_s, u"1"_s,
                                                   u"0"_s, u"Comedor"_s);
        QVERIFY(error);
        // An error without text tells the dialog to stay open and add nothing, since the error box
        // has already been shown.
        QVERIFY(error->message.isEmpty());
        QCOMPARE(record.id, 0);
        QCOMPARE(accountCount(), 0);
        QCOMPARE(messages().errors().size(), 1);
        // Without this, cleanup() would take the expected error for a failure of the test.
        messages().clear();
    }

    void loadOpenAccountsInOrder()
    {
        const quint16 mesa5 = tableId(u"Mesa 5"_s);
        // "Zapata" is opened before "Alba", so that the order of opening and the alphabetical
        // order differ.
        const qint32 first = openAccount(u"Mesa 5"_s, u"Zapata"_s);
        openAccount(u"Mesa 5"_s, u"Cerrada"_s, kMaria, false);
        openAccount(u"Mesa 6"_s, u"Otra mesa"_s, kJose);
        // Opened by jose on maria's table: the list takes all open accounts of the table, whoever
        // opened them.
        const qint32 second = openAccount(u"Mesa 5"_s, u"Alba"_s, kJose);
        QStringList lines;
        // Declared after lines, so it is destroyed first and the connection ends before the list
        // the lambda writes to.
        QObject listening; // the connection ends with this test
        // Connected before the load, because the lines are logged while the accounts are being
        // read.
        connect(&m_fixture->log(), &Log::lineAppended, &listening,
                [&lines](const QString &line) { lines.append(line); });

        const QList<TAccount> accounts = TableAccounts::loadOpenAccounts(db(), mesa5);
        QCOMPARE(accounts.size(), 2);
        QCOMPARE(accounts.at(0).id, first);
        QCOMPARE(accounts.at(0).aliasName, u"Zapata"_s);
        QCOMPARE(accounts.at(1).id, second);
        QCOMPARE(accounts.at(1).aliasName, u"Alba"_s);
        QVERIFY(lines.contains(u"TAccount(A): {\"id\": %1, \"aliasName\": \"Alba\"}"_s.arg(second)));
        // A table without accounts gives an empty list, not an error.
        QVERIFY(TableAccounts::loadOpenAccounts(db(), tableId(u"Mesa 9"_s)).isEmpty());
    }

    void loadTable_data()
    {
        QTest::addColumn<QString>("description"); // empty: a table that does not exist
        QTest::addColumn<bool>("occupied");
        QTest::newRow("free") << u"Mesa 1"_s << false;
        QTest::newRow("occupied") << u"Terraza 2"_s << true;
        QTest::newRow("missing") << QString() << false;
    }

    void loadTable()
    {
        QFETCH(QString, description);
        QFETCH(bool, occupied);
        // 9999 is the id of no table. The description stays empty in that row, which also marks
        // the expected result as missing.
        const quint16 id = description.isEmpty() ? quint16(9999) : tableId(description);
        if (occupied)
            openAccount(description, u"cliente 1"_s);
        QStringList lines;
        QObject listening;
        connect(&m_fixture->log(), &Log::lineAppended, &listening,
                [&lines](const QString &line) { lines.append(line); });

        const auto table = TableAccounts::loadTable(db(), id);
        // A table that is not found comes back as an empty optional.
        QCOMPARE(table.has_value(), !description.isEmpty());
        // The outcome is logged in both cases, so the expected line depends on whether a table was
        // returned.
        QVERIFY(lines.contains(table ? u"isExistsTable: True"_s : u"isExistsTable: False"_s));
        if (table) {
            QCOMPARE(table->description, description);
            // The table is read after the account was opened, so its flag must already show it as
            // occupied.
            QCOMPARE(table->isFree, !occupied);
        }
    }

    void moveAndDelete()
    {
        const quint16 from = tableId(u"Mesa 1"_s);
        const quint16 to = tableId(u"Mesa 8"_s);
        const qint32 id = openAccount(u"Mesa 1"_s, u"cliente 1"_s);
        QVERIFY(!isFree(from));

        QVERIFY(TableAccounts::moveAccount(db(), id, from)); // its own table: stays
        QCOMPARE(RowValues::toInt(accountRow(id), 0), qint64(from));
        QVERIFY(!isFree(from));

        // Mesa 8 is assigned to jose. moveAccount() is given no user, so the opening rule plays no
        // part here and has to be applied by the caller.
        QVERIFY(TableAccounts::moveAccount(db(), id, to));
        QCOMPARE(RowValues::toInt(accountRow(id), 0), qint64(to));
        // The flags of both tables must follow the move, or the floor would keep showing Mesa 1 as
        // occupied.
        QVERIFY(isFree(from));
        QVERIFY(!isFree(to));

        // Deletion takes the acting user as well, for the audit trail.
        QVERIFY(TableAccounts::deleteAccount(db(), id, kBy));
        QVERIFY(accountRow(id).isEmpty());
        // Removing the last account frees the table it was on at that time, Mesa 8, not the one
        // where it was opened.
        QVERIFY(isFree(to));
    }

    // Moving an account to a table deleted meanwhile on another station:
    // the account stays where it was and the waiter is told.
    void moveToADeletedTable()
    {
        const quint16 from = tableId(u"Mesa 1"_s);
        const quint16 to = tableId(u"Mesa 8"_s);
        const qint32 id = openAccount(u"Mesa 1"_s, u"cliente 1"_s);
        // Deleted after its id was read, which is how the move meets a table that was still on the
        // floor.
        QVERIFY(db().execSQL(u"UPDATE tables SET isDeleted = true WHERE id = :t"_s, {int(to)}));
        QVERIFY(!TableAccounts::moveAccount(db(), id, to));
        QCOMPARE(RowValues::toInt(accountRow(id), 0), qint64(from));
        // The notice is not one of the errors that cleanup() looks for, so nothing has to be
        // cleared here.
        QCOMPARE(messages().shown.last().message, TableAccounts::kTableDeleted);
    }
};

// Runs with a QCoreApplication only, as no widget is involved and no display is needed.
QTEST_GUILESS_MAIN(TestTableAccounts)
#include "TestTableAccounts.moc"
