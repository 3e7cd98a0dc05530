/*
 * Checks a database access class against a real embedded Firebird database, from the parsing of
 * named parameters to commits, time-outs and what the user is shown. Each test gets a newly built
 * fixture, runs statements through its Database, and then looks at three things: the value
 * returned, the messages recorded and the lines logged. Whether a change was really committed is
 * asked through a second connection, which bypasses the class under test. Functions ending in
 * _data fill the table of cases that the function of the same name then fetches row by row.
 * Failing operations are expected to return an empty result, leave no change behind and show one
 * message.
 */
#include "data/Money.h"
#include "support/DatabaseFixture.h"
#include "support/TestDatabase.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QImage>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// These four are the first line of the message box expected from each operation. The tests cut the
// box at its first line break and compare this part letter for letter, so a changed wording in
// Database has to be changed here too.
const auto kExecMessage = u"Error al consultar la Dase de Datos."_s;
const auto kValueMessage = u"Error al consultar la Dase de Datos."_s;
const auto kRowMessage = u"Error al consultar la Base de Datos."_s;
const auto kRowsMessage = u"Error al consultar DB."_s;

// Picks the query operation a data row is about, so that one test body can check the same failure
// through all four of them; runOp does the call.
enum class Op { Exec, Value, Row, Rows };

// A value no SQL text of these tests contains: it may travel as a parameter,
// never into the log.
const auto kSecret = u"Zq7-valor-4711"_s;

} // namespace

// Lets Op be a column of a test table, which stores its cells by meta type. The macro specialises
// a Qt template and so has to stand at global scope, after the unnamed namespace is closed.
Q_DECLARE_METATYPE(Op)

// The query operations on a fresh copy of the plain database, opened embedded.
// A second connection ("outside") plays another station reading what was
// committed.
class TestDatabaseLayer final : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls init and cleanup around every test function and, for a function with data,
    // around every row of its table.
    void init();
    void cleanup();

    void parameterNames_data();
    void parameterNames();
    void bindsDistinctNamesInOrder_data();
    void bindsDistinctNamesInOrder();
    void bindsValueTypes_data();
    void bindsValueTypes();

    void queryValueResults();
    void queryRowResults();
    void queryRowsResults();
    void execSqlChangesRows();

    void failureShowsMessageAndHasNoEffect_data();
    void failureShowsMessageAndHasNoEffect();
    void errorWhileFetchingIsAFailure();
    void ddlErrorAtCommitIsAFailure();
    void closedConnectionFails();
    void explainFailureSaysWhatFirst();

    void logsSqlTextsNeverValues();
    void resultsAreCommittedAtOnce();
    void plainQueriesRunReadOnly();

    void transactionRollsBackOnFailure();
    void transactionCommitsTogether();
    void transactionLeftWithoutCommitRollsBack();
    void statementsAfterFailedTransactionRunAgain();
    void writesLeaveTheirActionId();
    void slowStatementIsCutAtTheAnswerTimeout();

    void pictureWithoutIdAndNullColumn();
    void pictureRoundTrip();

    void moneyBindsExactly_data();
    void moneyBindsExactly();
    void spanishTextRoundTrips();
    void textOutsideLatin1IsRefused_data();
    void textOutsideLatin1IsRefused();

    void passHashIsAcceptedByPasswordCheck();

private:
    // Its SQL goes straight to the Qt driver, so parameters are written as "?" here and not as
    // ":name".
    QVariant outsideValue(const QString &sql, const QVariantList &params = {});
    int countServices(const QString &description);
    // The result's type depends on op: a bool, a single value, one row or a list of rows, each
    // wrapped in a QVariant that the caller unpacks.
    QVariant runOp(Op op, const QString &sql, const QVariantList &params);

    Database &db() { return m_fixture->db(); }
    RecordingMessages &messages() { return m_fixture->messages(); }

    // Rebuilt for every test, so db() and messages() must not be kept as references from one test
    // to the next.
    std::unique_ptr<DatabaseFixture> m_fixture;
    // Filled by the connection made in init; holds only what was logged after the fixture was
    // built.
    QStringList m_logLines;
    // True while the connection named "outside" is registered with Qt. It tells cleanup whether
    // there is anything to close.
    bool m_outsideOpen = false;
};

void TestDatabaseLayer::init()
{
    // A new database per row lets the tests rely on absolute counts, such as no service at all,
    // and reuse unique descriptions without disturbing each other.
    m_fixture = std::make_unique<DatabaseFixture>(TestDatabase::Kind::Plain);
    m_logLines.clear();
    // Connected after the fixture is complete, so lines written while the database was being set
    // up do not reach the list.
    connect(&m_fixture->log(), &Log::lineAppended, this, [this](const QString &line) { m_logLines.append(line); });
}

void TestDatabaseLayer::cleanup()
{
    // The second connection is open on the fixture's database file, so it is closed before the
    // fixture itself is let go.
    if (m_outsideOpen) {
        // The false keeps Qt from reopening a closed connection just to close it. The QSqlDatabase
        // handle is a temporary that ends with this statement, because removeDatabase complains of
        // a connection still in use if a handle to it is alive.
        QSqlDatabase::database(u"outside"_s, false).close();
        QSqlDatabase::removeDatabase(u"outside"_s);
        m_outsideOpen = false;
    }
    m_fixture.reset();
}

// Reads through a connection of its own, in a transaction of its own.
QVariant TestDatabaseLayer::outsideValue(const QString &sql, const QVariantList &params)
{
    // Opened on first use, so tests that never look from outside do not pay for a second
    // connection. It then stays open until cleanup.
    if (!m_outsideOpen) {
        TestDatabase::openEmbedded(m_fixture->path(), u"outside"_s);
        m_outsideOpen = true;
    }
    return TestDatabase::rawValue(QSqlDatabase::database(u"outside"_s), sql, params);
}

int TestDatabaseLayer::countServices(const QString &description)
{
    // Counts only what this connection can see, so an uncommitted insert made through db() counts
    // as 0, even while its unit of work is still running.
    return outsideValue(u"SELECT COUNT(*) FROM services WHERE description = ?"_s, {description}).toInt();
}

QVariant TestDatabaseLayer::runOp(Op op, const QString &sql, const QVariantList &params)
{
    // The three simpler results convert to QVariant by themselves. A list of rows has no such
    // conversion, so it needs fromValue and is taken out again with
    // value<QList<TArrayOfVariant>>().
    switch (op) {
    case Op::Exec:
        return db().execSQL(sql, params);
    case Op::Value:
        return db().queryValue(sql, params);
    case Op::Row:
        return db().queryRow(sql, params);
    case Op::Rows:
        return QVariant::fromValue(db().queryRows(sql, params));
    }
    // Only reached if op holds none of the four enumerators; the cases above all return.
    return {};
}

void TestDatabaseLayer::parameterNames_data()
{
    // A row pairs an SQL text with the names expected from it, in order and without the colon. The
    // texts are only scanned, so tables such as t need not exist.
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QStringList>("names");

    QTest::newRow("none") << u"SELECT id FROM users"_s << QStringList();
    QTest::newRow("name used three times gives one")
        << u"UPDATE accounts SET subtotal = subtotal + :amount, discountAmount = (subtotal + :amount) * discount, "
           u"total = (subtotal + :amount) * (1 - discount) WHERE id = :id"_s
        << QStringList{u"amount"_s, u"id"_s};
    // The names come as b, a, b, c, a; dropping those already seen leaves b, a, c. Sorting them
    // would give a, b, c and fail.
    QTest::newRow("order of first appearance")
        << u"SELECT :b, :a, :b, :c, :a FROM RDB$DATABASE"_s << QStringList{u"b"_s, u"a"_s, u"c"_s};
    // The two spellings count as one name, and the spelling met first is the one reported.
    QTest::newRow("letter case of a repeated name")
        << u"WHERE id = :idUser OR id_user = :IDUSER"_s << QStringList{u"idUser"_s};
    // The underscore, digits and dollar belong to the name, while the comma and the closing
    // parenthesis end it.
    QTest::newRow("digits, underscore and dollar")
        << u"VALUES(:id_table2, :x$1)"_s << QStringList{u"id_table2"_s, u"x$1"_s};
    QTest::newRow("at the very end") << u"WHERE id=:id"_s << QStringList{u"id"_s};
    QTest::newRow("inside a string literal")
        << u"SELECT ':notMe', 'a :b c' FROM t WHERE x = :me"_s << QStringList{u"me"_s};
    // Two quotes in a row stand for one quote inside the text, so the literal runs on to the quote
    // after :no and only :yes is a parameter.
    QTest::newRow("doubled quote keeps the literal open")
        << u"SELECT 'it''s :no' || :yes FROM t"_s << QStringList{u"yes"_s};
    // Without the literal being skipped, the colons of the time would have to be told from
    // parameters by what follows them.
    QTest::newRow("time of day in a literal")
        << u"WHERE dateOpen > '2024-01-01 12:30:15' AND id = :id"_s << QStringList{u"id"_s};
    QTest::newRow("quoted identifier") << u"SELECT \"odd:name\" FROM t WHERE id = :id"_s << QStringList{u"id"_s};
    // The comment ends at the line break, so :notMe is skipped but :me on the next line still
    // counts.
    QTest::newRow("line comment") << u"SELECT id -- :notMe\nFROM t WHERE a = :me"_s << QStringList{u"me"_s};
    // Unlike a line comment, this one runs over the line break, and :neither is still inside it.
    QTest::newRow("block comment") << u"SELECT /* :notMe\n :neither */ id FROM t WHERE a = :me"_s
                                   << QStringList{u"me"_s};
    // A colon before a space and a colon before a digit both start no name, so the list stays
    // empty.
    QTest::newRow("colon not followed by a name") << u"SELECT a FROM t WHERE b = : c AND d = :1"_s << QStringList();
}

void TestDatabaseLayer::parameterNames()
{
    QFETCH(QString, sql);
    QFETCH(QStringList, names);
    // Called on the class and not on db(): the parsing needs no connection.
    QCOMPARE(Database::parameterNames(sql), names);
}

void TestDatabaseLayer::bindsDistinctNamesInOrder_data()
{
    // The results are built so that a value bound to the wrong name changes them. The CASTs are
    // needed because Firebird cannot work out the type of a bare parameter in a select list.
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QVariantList>("params");
    QTest::addColumn<QVariant>("expected");

    // One value serves both places: 3 * 10 + 3 = 33.
    QTest::newRow("name twice, one value")
        << u"SELECT CAST(:a AS INTEGER) * 10 + CAST(:a AS INTEGER) FROM RDB$DATABASE"_s << QVariantList{3}
        << QVariant(33);
    // :b appears first and takes 1, :a takes 2, giving 1 * 100 + 2 * 10 + 1 = 121. Binding in
    // alphabetical order would give 2 * 100 + 1 * 10 + 2 = 212.
    QTest::newRow("values follow first appearance")
        << u"SELECT CAST(:b AS INTEGER) * 100 + CAST(:a AS INTEGER) * 10 + CAST(:b AS INTEGER) FROM RDB$DATABASE"_s
        << QVariantList{1, 2} << QVariant(121);
    // The quoted ':a' stays plain text, so the only value goes to :b and the joined result is
    // ":ax".
    QTest::newRow("literal name takes no value")
        << u"SELECT ':a' || CAST(:b AS VARCHAR(8)) FROM RDB$DATABASE"_s << QVariantList{u"x"_s} << QVariant(u":ax"_s);
    QTest::newRow("commented names take no value")
        << u"SELECT /* :a */ CAST(:b AS INTEGER) -- :c\n FROM RDB$DATABASE"_s << QVariantList{7} << QVariant(7);
    // :a is 5 and :b, left without a value, is null; COALESCE turns that into 100, so the sum is
    // 105. The 100 makes a null differ from a parameter bound as 0.
    QTest::newRow("fewer values than names: the rest are null")
        << u"SELECT COALESCE(CAST(:a AS INTEGER), 0) + COALESCE(CAST(:b AS INTEGER), 100) FROM RDB$DATABASE"_s
        << QVariantList{5} << QVariant(105);
    QTest::newRow("name in another letter case is the same parameter")
        << u"SELECT CAST(:val AS INTEGER) + CAST(:VAL AS INTEGER) FROM RDB$DATABASE"_s << QVariantList{4}
        << QVariant(8);
}

void TestDatabaseLayer::bindsDistinctNamesInOrder()
{
    QFETCH(QString, sql);
    QFETCH(QVariantList, params);
    QFETCH(QVariant, expected);

    const QVariant value = db().queryValue(sql, params);
    QCOMPARE(messages().errors(), QStringList());
    // Compared in the type of the expected value, since the variant coming back from the driver
    // need not hold the same type as the one written in the table.
    if (expected.typeId() == QMetaType::Int)
        QCOMPARE(value.toInt(), expected.toInt());
    else
        QCOMPARE(value.toString(), expected.toString());
}

void TestDatabaseLayer::bindsValueTypes_data()
{
    // Each value is sent through a CAST to the matching SQL type and read back, so both directions
    // of the conversion are covered.
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QVariant>("param");
    QTest::addColumn<QVariant>("expected");

    QTest::newRow("int") << u"SELECT CAST(:v AS INTEGER) FROM RDB$DATABASE"_s << QVariant(-2147483647)
                         << QVariant(-2147483647);
    // The highest value of the type. Taken for a signed 16-bit number it would arrive as -1.
    QTest::newRow("16-bit unsigned id") << u"SELECT CAST(:v AS INTEGER) FROM RDB$DATABASE"_s
                                        << QVariant::fromValue(quint16(65535)) << QVariant(65535);
    // This is 2^53 + 1, the first whole number a double cannot hold. Passing through a double
    // anywhere on the way would give 9007199254740992.
    QTest::newRow("64-bit") << u"SELECT CAST(:v AS BIGINT) FROM RDB$DATABASE"_s << QVariant(qlonglong(9007199254740993))
                            << QVariant(qlonglong(9007199254740993));
    QTest::newRow("boolean true") << u"SELECT CAST(:v AS BOOLEAN) FROM RDB$DATABASE"_s << QVariant(true)
                                  << QVariant(true);
    QTest::newRow("boolean false") << u"SELECT CAST(:v AS BOOLEAN) FROM RDB$DATABASE"_s << QVariant(false)
                                   << QVariant(false);
    QTest::newRow("double") << u"SELECT CAST(:v AS DOUBLE PRECISION) FROM RDB$DATABASE"_s << QVariant(0.1)
                            << QVariant(0.1);
    QTest::newRow("timestamp") << u"SELECT CAST(:v AS TIMESTAMP) FROM RDB$DATABASE"_s
                               << QVariant(QDateTime(QDate(2024, 2, 29), QTime(23, 59, 58)))
                               << QVariant(QDateTime(QDate(2024, 2, 29), QTime(23, 59, 58)));
    // The variant knows its type but holds no value. The -1 from COALESCE shows that a real null
    // arrived; a null sent as the default int would give 0.
    QTest::newRow("typed null") << u"SELECT COALESCE(CAST(:v AS INTEGER), -1) FROM RDB$DATABASE"_s
                                << QVariant(QMetaType::fromType<int>()) << QVariant(-1);
    QTest::newRow("null 16-bit id") << u"SELECT COALESCE(CAST(:v AS INTEGER), -1) FROM RDB$DATABASE"_s
                                    << QVariant(QMetaType::fromType<quint16>()) << QVariant(-1);
}

void TestDatabaseLayer::bindsValueTypes()
{
    QFETCH(QString, sql);
    QFETCH(QVariant, param);
    QFETCH(QVariant, expected);

    const QVariant value = db().queryValue(sql, {param});
    QCOMPARE(messages().errors(), QStringList());
    // Compared by the expected type for the sake of the checks that follow: QCOMPARE allows
    // doubles a small relative difference, while the integer rows, including the null ones, are
    // compared exactly as 64-bit numbers.
    switch (expected.typeId()) {
    case QMetaType::Bool:
        QCOMPARE(value.toBool(), expected.toBool());
        break;
    case QMetaType::Double:
        QCOMPARE(value.toDouble(), expected.toDouble());
        break;
    case QMetaType::QDateTime:
        QCOMPARE(value.toDateTime(), expected.toDateTime());
        break;
    default:
        QCOMPARE(value.toLongLong(), expected.toLongLong());
    }
}

void TestDatabaseLayer::queryValueResults()
{
    // COUNT(*), a function, a null column and no row at all
    QCOMPARE(db().queryValue(u"SELECT COUNT(*) FROM users WHERE username = :name"_s, {u"admin"_s}).toInt(), 1);
    // The engine itself does the upper-casing, so this holds only if ñ and ó reach it as letters
    // of a character set it knows and come back the same way.
    QCOMPARE(db().queryValue(u"SELECT UPPER(CAST(:s AS VARCHAR(16))) FROM RDB$DATABASE"_s, {u"cañón"_s}).toString(),
             u"CAÑÓN"_s);

    const QVariant nullColumn = db().queryValue(u"SELECT CAST(NULL AS INTEGER) FROM RDB$DATABASE"_s);
    QVERIFY(nullColumn.isNull());

    // an existence test with no matching row: null, read as false and 0
    const QVariant noRow = db().queryValue(u"SELECT 1 FROM users WHERE username = :name"_s, {u"nadie"_s});
    QVERIFY(noRow.isNull());
    QCOMPARE(noRow.toBool(), false);
    QCOMPARE(noRow.toInt(), 0);
    // A missing row and a failed query both return null; lastSucceeded is what tells them apart.
    QVERIFY(db().lastSucceeded());
    QCOMPARE(messages().errors(), QStringList());
}

void TestDatabaseLayer::queryRowResults()
{
    // One column for each kind of value, with a null in the middle: the null has to keep its
    // place, or the two columns after it would move up.
    const TArrayOfVariant row = db().queryRow(
        u"SELECT 7, CAST('abc' AS VARCHAR(8)), CAST(NULL AS VARCHAR(4)), TRUE, CAST(2.5 AS NUMERIC(18,4)) "
        u"FROM RDB$DATABASE"_s);
    QCOMPARE(row.size(), 5);
    QCOMPARE(row.at(0).toInt(), 7);
    QCOMPARE(row.at(1).toString(), u"abc"_s);
    QVERIFY(row.at(2).isNull());
    QCOMPARE(row.at(3).toBool(), true);
    QCOMPARE(row.at(4).toDouble(), 2.5);

    // first row only
    db().execSQL(u"INSERT INTO services(description) VALUES('b')"_s);
    // Inserted after 'b' but sorted before it, so the row returned is the first by ORDER BY and
    // not the first inserted.
    db().execSQL(u"INSERT INTO services(description) VALUES('a')"_s);
    QCOMPARE(db().queryRow(u"SELECT description FROM services ORDER BY description"_s), TArrayOfVariant{u"a"_s});

    const TArrayOfVariant none = db().queryRow(u"SELECT id, username FROM users WHERE id = :id"_s, {9999});
    // No row gives an array without elements. A row of nulls would still have one element per
    // column, so the two cases can be told apart by size.
    QVERIFY(none.isEmpty());
    QVERIFY(db().lastSucceeded());
    QCOMPARE(messages().errors(), QStringList());
}

void TestDatabaseLayer::queryRowsResults()
{
    // A failed QVERIFY leaves the whole test function, so the checks below always have three rows
    // to look at.
    for (const QString &d : {u"Para llevar"_s, u"Comedor"_s, u"Barra"_s})
        QVERIFY(db().execSQL(u"INSERT INTO services(description) VALUES(:d)"_s, {d}));

    const QList<TArrayOfVariant> rows =
        db().queryRows(u"SELECT description, CAST(NULL AS INTEGER) FROM services ORDER BY description DESC"_s);
    QCOMPARE(rows.size(), 3);
    QCOMPARE(rows.at(0).at(0).toString(), u"Para llevar"_s);
    QCOMPARE(rows.at(1).at(0).toString(), u"Comedor"_s);
    QCOMPARE(rows.at(2).at(0).toString(), u"Barra"_s);
    // The null column must still be there as an element; a row shortened to one element would make
    // at(1) run past the end.
    for (const TArrayOfVariant &row : rows) {
        QCOMPARE(row.size(), 2);
        QVERIFY(row.at(1).isNull());
    }

    QVERIFY(db().queryRows(u"SELECT id FROM services WHERE description = :d"_s, {u"Terraza"_s}).isEmpty());
    QVERIFY(db().lastSucceeded());
    QCOMPARE(messages().errors(), QStringList());
}

void TestDatabaseLayer::execSqlChangesRows()
{
    QVERIFY(db().execSQL(u"INSERT INTO services(description) VALUES(:d)"_s, {u"Comedor"_s}));
    // Values follow the order in which names appear in the SQL: :new comes first, so it takes
    // "Terraza", and :old takes "Comedor".
    QVERIFY(db().execSQL(u"UPDATE services SET description = :new WHERE description = :old"_s,
                         {u"Terraza"_s, u"Comedor"_s}));
    QCOMPARE(countServices(u"Comedor"_s), 0);
    QCOMPARE(countServices(u"Terraza"_s), 1);
    // an update that matches no row is no error
    QVERIFY(db().execSQL(u"DELETE FROM services WHERE description = :d"_s, {u"Nada"_s}));
    QCOMPARE(messages().errors(), QStringList());
}

void TestDatabaseLayer::failureShowsMessageAndHasNoEffect_data()
{
    // In the unique key row both halves of the UNION ALL select the same text once per user. With
    // the one admin user that is already two equal descriptions, so the statement breaks the key
    // by itself, without any earlier insert.
    QTest::addColumn<Op>("op");
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("message");

    // every statement would leave a service named "Fallido" if it had any effect
    QTest::newRow("execSQL, unique key")
        << Op::Exec
        << u"INSERT INTO services(description) SELECT CAST(:d AS VARCHAR(64)) FROM users UNION ALL "
           u"SELECT CAST(:d AS VARCHAR(64)) FROM users"_s
        << kExecMessage;
    QTest::newRow("execSQL, unknown column") << Op::Exec << u"INSERT INTO services(nope) VALUES(:d)"_s << kExecMessage;
    // The division is evaluated for RETURNING, after the row was inserted. The row must therefore
    // be taken back by a rollback, not merely never written.
    QTest::newRow("queryValue, error after the insert")
        << Op::Value << u"INSERT INTO services(description) VALUES(:d) RETURNING id / 0"_s << kValueMessage;
    QTest::newRow("queryValue, unknown table")
        << Op::Value << u"SELECT COUNT(*) FROM nowhere WHERE a = :d"_s << kValueMessage;
    QTest::newRow("queryRow, error after the insert")
        << Op::Row << u"INSERT INTO services(description) VALUES(:d) RETURNING id, 1 / 0"_s << kRowMessage;
    QTest::newRow("queryRow, syntax") << Op::Row << u"SELEC id FROM services WHERE description = :d"_s << kRowMessage;
    QTest::newRow("queryRows, error after the insert")
        << Op::Rows << u"INSERT INTO services(description) VALUES(:d) RETURNING id / 0"_s << kRowsMessage;
    QTest::newRow("queryRows, unknown table") << Op::Rows << u"SELECT id FROM nowhere WHERE a = :d"_s << kRowsMessage;
}

void TestDatabaseLayer::failureShowsMessageAndHasNoEffect()
{
    QFETCH(Op, op);
    QFETCH(QString, sql);
    QFETCH(QString, message);

    // "Fallido" is the one value for every :d in the table, so the later checks can search the
    // message and the table for the same word.
    const QVariant result = runOp(op, sql, {u"Fallido"_s});
    QCOMPARE(messages().errors().size(), 1);
    // the program's own line first, the driver's reason last, never the value
    const QString shown = messages().errors().first();
    QCOMPARE(shown.section(u'\n', 0, 0), message);
    QVERIFY2(shown.section(u'\n', -1).startsWith(u"Mensaje de la base de datos: "_s), qPrintable(shown));
    // The prefix checked above is 29 characters long, so more than 40 means at least 12 characters
    // of actual reason after it.
    QVERIFY2(shown.section(u'\n', -1).size() > 40, qPrintable(shown));
    QVERIFY2(!shown.contains(u"Fallido"_s), qPrintable(shown));
    QVERIFY(!db().lastSucceeded());
    // Each operation has its own way of saying "nothing": false, a null that reads as 0 and false,
    // or an empty list.
    switch (op) {
    case Op::Exec:
        QCOMPARE(result.toBool(), false);
        break;
    case Op::Value:
        QVERIFY(result.isNull());
        QCOMPARE(result.toInt(), 0);
        QCOMPARE(result.toBool(), false);
        break;
    case Op::Row:
        QVERIFY(result.value<TArrayOfVariant>().isEmpty());
        break;
    case Op::Rows:
        QVERIFY(result.value<QList<TArrayOfVariant>>().isEmpty());
        break;
    }
    // Asked from the other connection, so this shows what is committed.
    QCOMPARE(countServices(u"Fallido"_s), 0);

    // the connection is fine for the next statement
    messages().clear();
    // Uses the same value on purpose: descriptions are unique, so a row left behind by the failed
    // statement would make this insert fail.
    QVERIFY(db().execSQL(u"INSERT INTO services(description) VALUES(:d)"_s, {u"Fallido"_s}));
    QVERIFY(db().lastSucceeded());
    QCOMPARE(countServices(u"Fallido"_s), 1);
    QCOMPARE(messages().errors(), QStringList());
}

void TestDatabaseLayer::errorWhileFetchingIsAFailure()
{
    // the third row divides by zero: the driver reports it as the end of the rows
    const auto sql = u"SELECT 12 / (3 - n) FROM (SELECT 1 AS n FROM RDB$DATABASE UNION ALL "
                     u"SELECT 2 FROM RDB$DATABASE UNION ALL SELECT 3 FROM RDB$DATABASE) ORDER BY n"_s;
    // For n = 1, 2, 3 the rows are 12 / 2 = 6, 12 / 1 = 12 and 12 / 0. Two good rows may therefore
    // be fetched before the error, and a shortened list must not pass for a complete result.
    const QList<TArrayOfVariant> rows = db().queryRows(sql);
    QCOMPARE(messages().errors().size(), 1);
    QCOMPARE(messages().errors().first().section(u'\n', 0, 0), kRowsMessage);
    // whatever came before the error is a prefix of the real rows
    QVERIFY(rows.size() < 3);
    // The number of rows handed back is left open between none and two; only the values and their
    // order are fixed.
    const QList<int> real{6, 12};
    for (qsizetype i = 0; i < rows.size(); ++i)
        QCOMPARE(rows.at(i).at(0).toInt(), real.at(i));

    // Cleared between the parts, so each size check counts the message of one query only.
    messages().clear();
    QVERIFY(db().queryValue(u"SELECT 1 / 0 FROM RDB$DATABASE"_s).isNull());
    QCOMPARE(messages().errors().size(), 1);
    QCOMPARE(messages().errors().first().section(u'\n', 0, 0), kValueMessage);

    messages().clear();
    QVERIFY(db().queryRow(u"SELECT 1 / 0, 2 FROM RDB$DATABASE"_s).isEmpty());
    QCOMPARE(messages().errors().size(), 1);
    QCOMPARE(messages().errors().first().section(u'\n', 0, 0), kRowMessage);
}

void TestDatabaseLayer::ddlErrorAtCommitIsAFailure()
{
    // Firebird may report a DDL error only when the transaction commits
    QVERIFY(!db().execSQL(u"CREATE TABLE services (x INTEGER)"_s));
    // The table exists already, so the statement must fail, and with one message whether the
    // engine complains at execution or at commit.
    QCOMPARE(messages().errors().size(), 1);
    QCOMPARE(messages().errors().first().section(u'\n', 0, 0), kExecMessage);
    // Shows that the failed commit left no broken transaction behind and that the original
    // services table is still in place with its columns.
    QVERIFY(db().execSQL(u"INSERT INTO services(description) VALUES('sigue')"_s));
    QCOMPARE(countServices(u"sigue"_s), 1);
}

void TestDatabaseLayer::closedConnectionFails()
{
    // Closed behind the back of the statements below. Each must give its usual empty result
    // instead of breaking off.
    db().close();
    QVERIFY(!db().execSQL(u"DELETE FROM services"_s));
    QVERIFY(db().queryValue(u"SELECT 1 FROM RDB$DATABASE"_s).isNull());
    QVERIFY(db().queryRow(u"SELECT 1 FROM RDB$DATABASE"_s).isEmpty());
    QVERIFY(db().queryRows(u"SELECT 1 FROM RDB$DATABASE"_s).isEmpty());
    // one box for a database out of reach, not one per statement
    QCOMPARE(messages().errors().size(), 1);
    // The box belongs to the statement that ran first; the three queries after it fail quietly.
    QCOMPARE(messages().errors().at(0).section(u'\n', 0, 0), kExecMessage);
}

void TestDatabaseLayer::explainFailureSaysWhatFirst()
{
    QVERIFY(db().explain(u"SELECT nope FROM services"_s).isEmpty());
    QCOMPARE(messages().errors().size(), 1);
    const QString shown = messages().errors().first();
    QCOMPARE(shown.section(u'\n', 0, 0), u"No se pudo analizar la consulta."_s);
    // Searched in capitals because Firebird turns unquoted names into upper case, so "nope" in the
    // SQL comes back as "NOPE".
    QVERIFY2(shown.section(u'\n', -1).startsWith(u"Mensaje de la base de datos: "_s) && shown.contains(u"NOPE"_s),
             qPrintable(shown));
    // A good statement straight after the bad one gives a plan, so the empty text above stands for
    // the failure.
    QVERIFY(!db().explain(u"SELECT id FROM services"_s).isEmpty());
}

void TestDatabaseLayer::logsSqlTextsNeverValues()
{
    // The texts are kept in variables because the log is later searched for exactly these strings.
    const auto insert = u"INSERT INTO services(description) VALUES(:d)"_s;
    const auto returning = u"INSERT INTO clients(clientName, phone) VALUES(:name, :phone) RETURNING id"_s;
    const auto row = u"SELECT id, description FROM services WHERE description = :d"_s;
    // :name is used twice but counts once, so a single value is passed for it below.
    const auto rows = u"SELECT id FROM clients WHERE clientName = :name OR phone = :name"_s;
    const auto picture = u"UPDATE config SET logo = :logo"_s;
    const auto picked = u"SELECT logo FROM config"_s;

    QVERIFY(db().execSQL(insert, {kSecret}));
    QVERIFY(!db().queryValue(returning, {kSecret, kSecret}).isNull());
    // Two is the number of columns of the row found, which also proves that the secret really was
    // stored.
    QCOMPARE(db().queryRow(row, {kSecret}).size(), 2);
    QCOMPARE(db().queryRows(rows, {kSecret}).size(), 1);
    // Picture bytes are a parameter like the others, so the secret is sent this way too. They are
    // no valid image, which is why the result of the next read is not looked at.
    QVERIFY(db().writePicture(picture, kSecret.toUtf8()));
    db().queryPicture(picked, 0);
    const QString hash = db().getPassHash(kSecret);
    QVERIFY(!hash.isEmpty());
    // a unique key error: Firebird quotes the offending value in its message
    QVERIFY(!db().execSQL(insert, {kSecret}));
    // Counted before the unit of work, whose failure adds a message of its own; the loop at the
    // end goes through both.
    QCOMPARE(messages().errors().size(), 1);
    // and inside a unit of work
    QCOMPARE(db().unitOfWork(u"No se guardó."_s, [&] { return db().execSQL(insert, {kSecret}); }),
             Database::Work::Failed);

    // The list is searched for a whole line equal to the SQL text, so each statement has to be
    // logged unchanged and on its own line, with the parameter names still in it.
    for (const QString &sql : {insert, returning, row, rows, picture, picked})
        QVERIFY2(m_logLines.contains(sql), qPrintable(sql));
    // Ignoring letter case also catches a value that was folded to capitals on its way into a
    // line. The as_const keeps the loop from detaching a copy of the list.
    for (const QString &line : std::as_const(m_logLines)) {
        QVERIFY2(!line.contains(kSecret, Qt::CaseInsensitive), qPrintable(line));
        // Works only with a hash that is not empty, as checked above: every line contains the
        // empty string.
        QVERIFY2(!line.contains(hash), qPrintable(line));
    }
    for (const RecordingMessages::Shown &shown : std::as_const(messages().shown))
        QVERIFY2(!shown.message.contains(kSecret, Qt::CaseInsensitive), qPrintable(shown.message));
}

// A query on its own runs in a read-only transaction, whose end costs no
// write; anything that writes or locks, and everything in a unit of work,
// runs read-write.
void TestDatabaseLayer::plainQueriesRunReadOnly()
{
    // The query asks the engine about the very transaction it runs in: 1 means read-only, 0
    // read-write.
    const auto readOnlyNow = u"SELECT MON$READ_ONLY FROM MON$TRANSACTIONS WHERE MON$TRANSACTION_ID = "
                             u"CURRENT_TRANSACTION"_s;
    QCOMPARE(db().queryValue(readOnlyNow).toInt(), 1);
    // mid(7) cuts off "SELECT " and the new start puts back a lower-case one with spaces before
    // it, so recognising a plain query must depend neither on letter case nor on leading blanks.
    // value(0) gives a null instead of running past the end if the row is empty.
    QCOMPARE(db().queryRow(u"  select "_s + readOnlyNow.mid(7)).value(0).toInt(), 1);
    // a lock would be refused to a read-only transaction
    QCOMPARE(db().queryValue(u"SELECT id FROM config WHERE id = 1 WITH LOCK"_s).toInt(), 1);
    QVERIFY(db().lastSucceeded());
    const int id =
        db().queryValue(u"INSERT INTO services(description) VALUES(:d) RETURNING id"_s, {u"Comedor"_s}).toInt();
    // This starts with INSERT and is run through queryValue, so the choice of transaction has to
    // follow the SQL and not the method called.
    QVERIFY(id > 0);
    // Starts at a value the query cannot return, so a unit whose function was never run does not
    // pass for read-write.
    int inUnit = -1;
    db().unitOfWork(u"no"_s, [&] {
        inUnit = db().queryValue(readOnlyNow).toInt();
        return true;
    });
    QCOMPARE(inUnit, 0);
}

void TestDatabaseLayer::resultsAreCommittedAtOnce()
{
    QVERIFY(db().execSQL(u"INSERT INTO services(description) VALUES(:d)"_s, {u"Comedor"_s}));
    // Nothing commits explicitly here: a statement outside a unit of work is its own transaction,
    // finished by the time the call returns.
    QCOMPARE(countServices(u"Comedor"_s), 1);

    // the driver would keep a RETURNING insert open: it must be committed too
    const int id =
        db().queryValue(u"INSERT INTO services(description) VALUES(:d) RETURNING id"_s, {u"Terraza"_s}).toInt();
    QVERIFY(id > 0);
    QCOMPARE(outsideValue(u"SELECT description FROM services WHERE id = ?"_s, {id}).toString(), u"Terraza"_s);

    const TArrayOfVariant row =
        db().queryRow(u"INSERT INTO services(description) VALUES(:d) RETURNING id, description"_s, {u"Barra"_s});
    // The row handed back must survive the commit, so its values have to be read before the
    // transaction ends.
    QCOMPARE(row.size(), 2);
    QCOMPARE(outsideValue(u"SELECT description FROM services WHERE id = ?"_s, {row.at(0)}).toString(), u"Barra"_s);

    // a change made outside is seen by the next read
    outsideValue(u"SELECT 1 FROM RDB$DATABASE"_s);
    // A query object of its own, because this update has to run on the second connection without
    // passing through db().
    QSqlQuery outside(QSqlDatabase::database(u"outside"_s));
    QVERIFY(outside.exec(u"UPDATE services SET description = 'Terraza 2' WHERE description = 'Terraza'"_s));
    // Replacing the query object lets go of the update's statement before db() reads the row.
    outside = QSqlQuery(QSqlDatabase::database(u"outside"_s));
    QCOMPARE(db().queryValue(u"SELECT description FROM services WHERE id = :id"_s, {id}).toString(), u"Terraza 2"_s);
}

void TestDatabaseLayer::transactionRollsBackOnFailure()
{
    const auto insert = u"INSERT INTO services(description) VALUES(:d)"_s;
    // Committed before the unit starts, so it serves as the duplicate inside and must still be
    // there after the rollback.
    QVERIFY(db().execSQL(insert, {u"Duplicado"_s}));
    int runs = 0;
    const Database::Work outcome = db().unitOfWork(u"No se pudo enviar el pedido."_s, [&] {
        ++runs;
        // QVERIFY and QCOMPARE return without a value when they fail, which does not compile in a
        // function returning bool. They therefore sit in an inner lambda without result that is
        // called on the spot; the other units below do the same.
        [&] {
            QVERIFY(db().execSQL(insert, {u"Primero"_s}));
            QVERIFY(!db().execSQL(insert, {u"Duplicado"_s}));
            // later statements do nothing and return empty results
            QVERIFY(!db().execSQL(insert, {u"Tercero"_s}));
            // COUNT(*) gives a number even for an empty table, so a null here proves that the
            // query was not run.
            QVERIFY(db().queryValue(u"SELECT COUNT(*) FROM services"_s).isNull());
            QVERIFY(db().queryRow(u"SELECT id FROM services"_s).isEmpty());
            QVERIFY(db().queryRows(u"SELECT id FROM services"_s).isEmpty());
            QCOMPARE(messages().errors(), QStringList()); // nothing until the work ends
        }();
        // Asks for a commit although a statement failed. The unit must end as Failed all the same,
        // so a caller that ignores a false from execSQL cannot commit half of the work.
        return true;
    });
    QCOMPARE(outcome, Database::Work::Failed);
    QCOMPARE(runs, 1); // a broken rule is no conflict: not run again
    QCOMPARE(messages().errors().size(), 1);
    QCOMPARE(messages().errors().first().section(u'\n', 0, 0), u"No se pudo enviar el pedido."_s);
    // The broken constraint is named, which helps to find the cause, while the value that broke it
    // is kept out.
    QVERIFY2(messages().errors().first().contains(u"UQ_SERVICES_DESCRIPTION"_s, Qt::CaseInsensitive) &&
                 !messages().errors().first().contains(u"Duplicado"_s),
             qPrintable(messages().errors().first()));
    QCOMPARE(countServices(u"Primero"_s), 0);
    QCOMPARE(countServices(u"Tercero"_s), 0);
    // The one inserted before the unit: the rollback takes back the unit's own work and nothing
    // older.
    QCOMPARE(countServices(u"Duplicado"_s), 1);
}

void TestDatabaseLayer::transactionCommitsTogether()
{
    // Declared outside the lambda so that it can be checked after the commit. If the function were
    // run again, it would simply be overwritten.
    int id = 0;
    const Database::Work outcome = db().unitOfWork(u"No se guardó."_s, [&] {
        id = db().queryValue(u"INSERT INTO services(description) VALUES(:d) RETURNING id"_s, {u"Uno"_s}).toInt();
        db().execSQL(u"UPDATE services SET description = :d WHERE id = :id"_s, {u"Uno bis"_s, id});
        // the work sees its own changes before the commit, and nobody else does
        [&] {
            QCOMPARE(db().queryValue(u"SELECT description FROM services WHERE id = :id"_s, {id}).toString(),
                     u"Uno bis"_s);
            // Runs while the unit is open, so the second connection must be able to read without
            // waiting for it.
            QCOMPARE(countServices(u"Uno bis"_s), 0);
        }();
        // The answer of the last statement becomes the answer of the unit: true asks for the
        // commit.
        return db().execSQL(u"INSERT INTO services(description) VALUES(:d)"_s, {u"Dos"_s});
    });
    QCOMPARE(outcome, Database::Work::Committed);
    QVERIFY(id > 0);
    QCOMPARE(messages().errors(), QStringList());
    QCOMPARE(countServices(u"Uno bis"_s), 1);
    QCOMPARE(countServices(u"Dos"_s), 1);
}

// A commit whose answer is lost is looked up by its action's id: every unit
// that writes leaves exactly one, in the same transaction; a read, a unit
// rolled back or one that only reads leaves none.
void TestDatabaseLayer::writesLeaveTheirActionId()
{
    // Counts from outside, so an id shows up only once the transaction it belongs to is committed.
    const auto done = [this] { return outsideValue(u"SELECT COUNT(*) FROM done_actions"_s).toInt(); };
    const int before = done();
    QVERIFY(db().execSQL(u"INSERT INTO services(description) VALUES(:d)"_s, {u"Uno"_s}));
    // The checks count steps from the starting number, so ids already in the table do no harm.
    QCOMPARE(done(), before + 1);
    QVERIFY(db().queryValue(u"INSERT INTO services(description) VALUES(:d) RETURNING id"_s, {u"Dos"_s}).toInt() > 0);
    QCOMPARE(done(), before + 2);
    QCOMPARE(db().unitOfWork(u"No se guardó."_s,
                             [&] {
                                 // Two statements that cancel each other out still make one unit
                                 // that wrote, so the count rises by exactly one, neither by two
                                 // nor by none.
                                 db().execSQL(u"INSERT INTO services(description) VALUES(:d)"_s, {u"Tres"_s});
                                 return db().execSQL(u"DELETE FROM services WHERE description = :d"_s, {u"Tres"_s});
                             }),
             Database::Work::Committed);
    QCOMPARE(done(), before + 3);
    db().queryValue(u"SELECT COUNT(*) FROM services"_s);
    // A unit that only reads still ends as Committed; what it must not do is leave an id, which
    // the count below confirms together with the plain read and the unit rolled back.
    QCOMPARE(db().unitOfWork(u"No se guardó."_s, [&] { return db().queryValue(u"SELECT 1 FROM RDB$DATABASE"_s).isValid(); }),
             Database::Work::Committed);
    QCOMPARE(db().unitOfWork(u"No se guardó."_s,
                             [&] {
                                 db().execSQL(u"INSERT INTO services(description) VALUES(:d)"_s, {u"Cuatro"_s});
                                 return false;
                             }),
             Database::Work::RolledBack);
    QCOMPARE(done(), before + 3);
    QCOMPARE(countServices(u"Cuatro"_s), 0);
    QCOMPARE(messages().errors(), QStringList());
}

// A statement that does not answer within the answer time-out is cut (here
// the engine's own work; over the network, a silent link): the user is told
// once, in Spanish, and the next action works. A long report may ask for
// more patience.
void TestDatabaseLayer::slowStatementIsCutAtTheAnswerTimeout()
{
    const QString path = m_fixture->path();
    // Reopens the same database with an answer time-out of 2 seconds, which answerTimeoutMs
    // reports below as 2000.
    QVERIFY(db().open({{}, {}, path, 2}, {u"SYSDBA"_s, {}}));
    // Joining a table to itself four times without a condition multiplies its rows: n rows give
    // n^4 combinations, so even 100 would make 100 million. The engine is kept busy well past the
    // time-out.
    const QString endless = u"SELECT COUNT(*) FROM rdb$types a CROSS JOIN rdb$types b CROSS JOIN rdb$types c "
                            u"CROSS JOIN rdb$types d"_s;
    QElapsedTimer clock;
    clock.start();
    QVERIFY(!db().queryValue(endless).isValid());
    const qint64 took = clock.elapsed();
    // The lower limit proves that the statement was given its two seconds, with 100 ms of
    // tolerance for the clocks. The upper one leaves 1.5 seconds for cancelling it and cleaning
    // up.
    QVERIFY2(took >= 1900 && took < 3500, qPrintable(QString::number(took)));
    QCOMPARE(messages().errors().size(), 1);
    QVERIFY2(messages().errors().first().contains(u"La base de datos no contestó en 2 segundos"_s),
             qPrintable(messages().errors().first()));
    // The test function never goes back to an event loop by itself, so pending events are handled
    // by hand here.
    QCoreApplication::processEvents(); // the user's next action
    QCOMPARE(db().queryValue(u"SELECT 1 FROM RDB$DATABASE"_s).toInt(), 1);
    QVERIFY(db().execSQL(u"INSERT INTO services(description) VALUES(:d)"_s, {u"Después"_s}));
    QCOMPARE(countServices(u"Después"_s), 1);
    {
        // Raises the time-out to 60 seconds for as long as the object lives. The inner block ends
        // that life, and the check after it shows the former 2 seconds restored.
        const Database::LongWork patience(db(), 60);
        QCOMPARE(db().answerTimeoutMs(), 60000);
    }
    QCOMPARE(db().answerTimeoutMs(), 2000);
    // Still the one message from the cut statement: nothing after it added another.
    QCOMPARE(messages().errors().size(), 1);
}

// false rolls back without a message; an inner unit's false rolls back the
// whole outer unit, and an inner failure fails it.
void TestDatabaseLayer::transactionLeftWithoutCommitRollsBack()
{
    const auto insert = u"INSERT INTO services(description) VALUES(:d)"_s;
    QCOMPARE(db().unitOfWork(u"No se guardó."_s,
                             [&] {
                                 db().execSQL(insert, {u"Abandonado"_s});
                                 return false;
                             }),
             Database::Work::RolledBack);
    QCOMPARE(countServices(u"Abandonado"_s), 0);

    // Given the value the test does not expect, so the check below fails if the inner unit never
    // sets it.
    Database::Work inner = Database::Work::Committed;
    QCOMPARE(db().unitOfWork(u"No se guardó."_s,
                             [&] {
                                 db().execSQL(insert, {u"Fuera"_s});
                                 // The inner unit shares the outer one's transaction, so it cannot
                                 // be undone alone. The outer function goes on and returns true,
                                 // yet "Fuera" is rolled back together with "Dentro".
                                 inner = db().unitOfWork(u"Dentro."_s, [&] {
                                     db().execSQL(insert, {u"Dentro"_s});
                                     return false;
                                 });
                                 return true;
                             }),
             Database::Work::RolledBack);
    QCOMPARE(inner, Database::Work::RolledBack);
    QCOMPARE(countServices(u"Fuera"_s), 0);
    QCOMPARE(countServices(u"Dentro"_s), 0);
    // Both units were given a message, but rolling back by choice is no error and shows neither.
    QCOMPARE(messages().errors(), QStringList());

    QCOMPARE(db().unitOfWork(u"No se guardó."_s,
                             [&] {
                                 db().execSQL(insert, {u"Fuera"_s});
                                 // The inner unit fails on a missing table this time, instead of
                                 // returning false by choice. That makes the outer one Failed and
                                 // not RolledBack, even though it returns true.
                                 inner = db().unitOfWork(
                                     u"Dentro."_s, [&] { return db().execSQL(u"INSERT INTO nowhere VALUES(1)"_s); });
                                 return true;
                             }),
             Database::Work::Failed);
    QCOMPARE(inner, Database::Work::Failed);
    QCOMPARE(countServices(u"Fuera"_s), 0);
    // the outer unit's message, once, before the driver's reason
    QCOMPARE(messages().errors().size(), 1);
    QCOMPARE(messages().errors().first().section(u'\n', 0, 0), u"No se guardó."_s);
    QVERIFY2(messages().errors().first().contains(u"NOWHERE"_s), qPrintable(messages().errors().first()));
}

void TestDatabaseLayer::statementsAfterFailedTransactionRunAgain()
{
    // Leaves the connection in the state after a failed unit, in which later statements of that
    // unit would be skipped.
    QCOMPARE(db().unitOfWork(u"No se guardó."_s, [&] { return db().execSQL(u"INSERT INTO nowhere VALUES(1)"_s); }),
             Database::Work::Failed);
    // Drops the expected message, so that the last check speaks only for what ran after the
    // failure.
    messages().clear();
    QVERIFY(db().execSQL(u"INSERT INTO services(description) VALUES(:d)"_s, {u"Después"_s}));
    QCOMPARE(countServices(u"Después"_s), 1);
    // A whole new unit must work as well, not just a single statement: the mark of failure ends
    // with the unit that failed.
    QCOMPARE(db().unitOfWork(
                 u"No se guardó."_s,
                 [&] { return db().execSQL(u"INSERT INTO services(description) VALUES(:d)"_s, {u"Otra vez"_s}); }),
             Database::Work::Committed);
    QCOMPARE(countServices(u"Otra vez"_s), 1);
    QCOMPARE(messages().errors(), QStringList());
}

void TestDatabaseLayer::pictureWithoutIdAndNullColumn()
{
    // id 0: the statement has no parameter and runs as it is
    QVERIFY(db().queryPicture(u"SELECT logo FROM config"_s, 0).isNull());
    // The category is created without a picture, so its row exists and the image column is null.
    // That differs from the next case, where no row is found at all.
    const int category =
        db().queryValue(u"INSERT INTO categories(description) VALUES('Bebidas') RETURNING id"_s).toInt();
    QVERIFY(db().queryPicture(u"SELECT image FROM categories WHERE id = :id"_s, quint16(category)).isNull());
    // no row at all
    QVERIFY(db().queryPicture(u"SELECT image FROM categories WHERE id = :id"_s, 65535).isNull());
    // A null picture here means "none stored"; no case above may count as a failure.
    QVERIFY(db().lastSucceeded());
    QCOMPARE(messages().errors(), QStringList());
}

void TestDatabaseLayer::pictureRoundTrip()
{
    QImage image(7, 5, QImage::Format_ARGB32);
    // A new QImage has undefined pixels, so without the fill the later comparison would depend on
    // chance.
    image.fill(Qt::transparent);
    image.setPixel(0, 0, qRgba(255, 0, 0, 255));
    // The first and the last pixel of a 7 by 5 image are set, to different colours, so a flipped
    // or mirrored picture would not compare equal. The half-transparent one also shows whether the
    // alpha channel is kept.
    image.setPixel(6, 4, qRgba(0, 128, 255, 128));
    QByteArray png;
    {
        // The buffer writes straight into png. The block closes it before the bytes are used.
        QBuffer buffer(&png);
        QVERIFY(buffer.open(QIODevice::WriteOnly));
        QVERIFY(image.save(&buffer, "PNG"));
    }

    QVERIFY(db().writePicture(u"UPDATE config SET logo = :logo"_s, png));
    // the bytes are stored as they were given
    QCOMPARE(outsideValue(u"SELECT logo FROM config"_s).toByteArray(), png);
    const QImage logo = db().queryPicture(u"SELECT logo FROM config"_s, 0);
    QVERIFY(!logo.isNull());
    // Decoding a PNG may yield another pixel format, so the picture is converted back to that of
    // the original before comparing.
    QCOMPARE(logo.convertToFormat(QImage::Format_ARGB32), image);
    // id 0 binds nothing, so the parameter is null; another id is bound
    const auto byNullId = u"SELECT logo FROM config WHERE CAST(:id AS INTEGER) IS NULL"_s;
    // With id 0 the condition is true and the row is found; with id 1 it is false and no row comes
    // back. The picture itself thus tells what was bound.
    QVERIFY(!db().queryPicture(byNullId, 0).isNull());
    QVERIFY(db().queryPicture(byNullId, 1).isNull());

    // with an id, and with further parameters after the picture
    const int category =
        db().queryValue(u"INSERT INTO categories(description) VALUES('Postres') RETURNING id"_s).toInt();
    // The picture takes the first parameter of the statement, and the values of the list follow
    // from the second on, here the id.
    QVERIFY(db().writePicture(u"UPDATE categories SET image = :image WHERE id = :id"_s, png, {category}));
    QCOMPARE(db().queryPicture(u"SELECT image FROM categories WHERE id = :id"_s, quint16(category))
                 .convertToFormat(QImage::Format_ARGB32),
             image);

    // null bytes remove the picture
    QVERIFY(db().writePicture(u"UPDATE config SET logo = :logo"_s, QByteArray()));
    // The column must be truly null and not hold an empty value, so it is read from outside as
    // well as through queryPicture.
    QVERIFY(outsideValue(u"SELECT logo FROM config"_s).isNull());
    QVERIFY(db().queryPicture(u"SELECT logo FROM config"_s, 0).isNull());
    QCOMPARE(messages().errors(), QStringList());
}

void TestDatabaseLayer::moneyBindsExactly_data()
{
    // One unit is a ten-thousandth: 12345678 units are 1234.5678. The literal column writes the
    // same amount as decimal text.
    QTest::addColumn<qint64>("units");
    QTest::addColumn<QString>("literal");

    QTest::newRow("four decimals") << qint64(12345678) << u"1234.5678"_s;
    QTest::newRow("smallest step") << qint64(1) << u"0.0001"_s;
    QTest::newRow("negative") << qint64(-1) << u"-0.0001"_s;
    // 0.0003 has no exact form as a double, so a price sent as one would depend on rounding to
    // come out right.
    QTest::newRow("not exact in binary") << qint64(3) << u"0.0003"_s;
    QTest::newRow("tenths") << qint64(1000) << u"0.1"_s;
    // Twelve digits, all of them significant: an error of a single unit at this size is still
    // caught.
    QTest::newRow("large amount") << qint64(999999999999) << u"99999999.9999"_s;
    QTest::newRow("zero") << qint64(0) << u"0"_s;
}

void TestDatabaseLayer::moneyBindsExactly()
{
    QFETCH(qint64, units);
    QFETCH(QString, literal);

    const Money money = Money::fromUnits(units);
    // Money travels inside a QVariant as its own type, so it is Database that has to recognise it
    // and bind it without loss.
    const int id = db().queryValue(u"INSERT INTO articles(description, price) VALUES(:d, :price) RETURNING id"_s,
                                   {u"Café"_s, QVariant::fromValue(money)})
                       .toInt();
    QVERIFY(id > 0);
    // compared inside the database, with no double on the way back
    QCOMPARE(
        outsideValue(
            u"SELECT COUNT(*) FROM articles WHERE id = ? AND price = CAST('%1' AS NUMERIC(18,4))"_s.arg(literal), {id})
            .toInt(),
        1);
    // Reading back does go through a double; fromDouble has to bring it to the same number of
    // units.
    QCOMPARE(Money::fromDouble(db().queryValue(u"SELECT price FROM articles WHERE id = :id"_s, {id}).toDouble()),
             money);
    // and as a value in a condition
    QCOMPARE(db().queryValue(u"SELECT id FROM articles WHERE price = :price AND id = :id"_s,
                             {QVariant::fromValue(money), id})
                 .toInt(),
             id);
    QCOMPARE(messages().errors(), QStringList());
}

void TestDatabaseLayer::spanishTextRoundTrips()
{
    // Every character here belongs to Latin-1, the limit that the next test steps over. The
    // accents, signs and ordinals are spread over its upper half.
    const auto text = u"Niño Ñandú: café crème pingüino ¿Sí? ¡Olé! ÁÉÍÓÚ °ª"_s;
    const int id = db().queryValue(u"INSERT INTO services(description) VALUES(:d) RETURNING id"_s, {text}).toInt();
    QVERIFY(id > 0);
    QCOMPARE(db().queryValue(u"SELECT description FROM services WHERE id = :id"_s, {id}).toString(), text);
    // Searching by the text checks that it is encoded the same way as a condition as it was when
    // stored.
    QCOMPARE(db().queryRow(u"SELECT id FROM services WHERE description = :d"_s, {text}), TArrayOfVariant{id});
    QCOMPARE(messages().errors(), QStringList());
}

void TestDatabaseLayer::textOutsideLatin1IsRefused_data()
{
    QTest::addColumn<Op>("op");
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("message");

    QTest::newRow("execSQL") << Op::Exec << u"INSERT INTO services(description) VALUES(:d)"_s << kExecMessage;
    QTest::newRow("queryValue") << Op::Value << u"INSERT INTO services(description) VALUES(:d) RETURNING id"_s
                                << kValueMessage;
    // Two of the rows only read. Text that cannot be represented is refused there too, rather than
    // searched for in a changed form and not found.
    QTest::newRow("queryRow") << Op::Row << u"SELECT id FROM services WHERE description = :d"_s << kRowMessage;
    QTest::newRow("queryRows") << Op::Rows << u"SELECT id FROM services WHERE description = :d"_s << kRowsMessage;
}

void TestDatabaseLayer::textOutsideLatin1IsRefused()
{
    QFETCH(Op, op);
    QFETCH(QString, sql);
    QFETCH(QString, message);

    // Only the euro sign is the trouble: it is not in Latin-1, while ú and í are. The result is
    // dropped, since the message and the table tell enough.
    runOp(op, sql, {u"Menú del día 5 €"_s});
    QCOMPARE(messages().errors().size(), 1);
    const QStringList lines = messages().errors().first().split(u'\n', Qt::SkipEmptyParts);
    // Blank lines are skipped, so two lines means that a reason really follows the operation's own
    // message.
    QVERIFY2(lines.size() >= 2, qPrintable(messages().errors().first()));
    QCOMPARE(lines.at(0), message);
    // The test itself inserts nothing else, so any service at all would mean that the text was
    // stored in some altered form.
    QCOMPARE(outsideValue(u"SELECT COUNT(*) FROM services"_s).toInt(), 0);
}

void TestDatabaseLayer::passHashIsAcceptedByPasswordCheck()
{
    const QString hash = db().getPassHash(u"4821"_s);
    QVERIFY(!hash.isEmpty());
    // The hash is text that gets stored, so the password must not be readable inside it.
    QVERIFY(!hash.contains(u"4821"_s));
    // a fresh salt every time
    QVERIFY(db().getPassHash(u"4821"_s) != hash);

    // stored as it is, as SYSDBA: the stations' account has no right on the hashes
    const int id = db().queryValue(u"INSERT INTO users(username) VALUES(:u) RETURNING id"_s, {u"ana"_s}).toInt();
    QVERIFY(id > 0);
    QVERIFY(db().execSQL(u"INSERT INTO user_passwords(id_user, pass) VALUES(:id, :p)"_s, {id, hash}));
    // The check is made by a function in the database and not by Database itself, so this ties the
    // format written by getPassHash to what the database accepts.
    const auto check = u"SELECT f_isSuccessPass(:id, :pass) FROM config"_s;
    QCOMPARE(db().queryValue(check, {id, u"4821"_s}).toBool(), true);
    // One digit off, for the same user and the same stored hash: the function must look at the
    // password and not just find the user.
    QCOMPARE(db().queryValue(check, {id, u"4822"_s}).toBool(), false);
    QCOMPARE(messages().errors(), QStringList());
}

// Runs the tests with a QCoreApplication and so without a display. That is enough for the event
// handling above and for QImage, which needs no window system. The moc file is included after it
// because a class with Q_OBJECT is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestDatabaseLayer)
#include "TestDatabaseLayer.moc"
