// Several stations on one account at the same time, as separate processes
// over the private Firebird server (tests/stations/StationWorker.cpp), and
// the database's invariants checked by SQL afterwards: every account's totals
// equal its items, every item is sent in one request at most, and what a
// request's links say agrees with its items' marks.
#include "checkout/Drawer.h"
#include "data/Permissions.h"
#include "data/RowValues.h"
#include "floor/TableAccounts.h"
#include "requests/PrintClaims.h"
#include "requests/SendRequests.h"
#include "requests/ServerStation.h"
#include "support/DatabaseFixture.h"
#include "support/DemoRows.h"
#include "support/RecordingPrinting.h"
#include "support/TestDatabase.h"
#include "ToldLines.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <csignal>
#include <limits>

using namespace Qt::StringLiterals;

namespace {

// What one worker said.
struct Said
{
    QStringList lines;

    QStringList starting(const QString &prefix) const
    {
        QStringList out;
        for (const QString &line : lines)
            if (line.startsWith(prefix))
                out.append(line);
        return out;
    }
    int actions() const { return int(starting(u"ACTION "_s).size()); }
    QStringList errors() const { return starting(u"SHOWN error "_s); }
    // The longest action, in ms.
    qint64 slowest() const
    {
        qint64 most = 0;
        for (const QString &line : starting(u"ACTION "_s))
            most = qMax(most, line.section(u' ', 2, 2).toLongLong());
        return most;
    }
};

class Workers
{
public:
    Workers(QString path, quint16 station) : m_path(std::move(path)), m_station(station) {}
    ~Workers() { killAll(); }

    // The stations started from now on reach the server through this port
    // (a fault proxy's) instead of the server's own.
    void setPort(int port) { m_port = port; }

    // Starts a worker; it begins its work at startAt (ms since the epoch).
    QProcess *start(const QStringList &arguments, qint64 startAt = 0)
    {
        auto *process = new QProcess;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // the stations connect as the stations' account, with its rights only
        environment.insert(u"VELARMO_TEST_STATION_USER"_s, TestDatabase::stationUser());
        environment.insert(u"VELARMO_TEST_STATION_PASSWORD"_s, TestDatabase::stationPassword());
        process->setProcessEnvironment(environment);
        process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process->start(QStringLiteral(VELARMO_STATION_WORKER),
                       QStringList{u"--server"_s, TestDatabase::serverHost(), u"--port"_s,
                                   QString::number(m_port > 0 ? m_port : TestDatabase::serverPort()), u"--path"_s,
                                   m_path, u"--station"_s,
                                   QString::number(m_station), u"--start-at"_s, QString::number(startAt), u"--seed"_s,
                                   QString::number(QRandomGenerator::global()->generate())} +
                           arguments);
        m_running.append(process);
        return process;
    }

    // Waits for every worker to end and returns what each said.
    QList<Said> finish(int timeoutMs = 180000)
    {
        QList<Said> said;
        for (QProcess *process : std::as_const(m_running)) {
            if (!process->waitForFinished(timeoutMs))
                process->kill();
            process->waitForFinished();
            said.append(read(process));
            delete process;
        }
        m_running.clear();
        return said;
    }

    // Kills one worker at once, as a station whose power goes off.
    Said kill(QProcess *process)
    {
        ::kill(static_cast<pid_t>(process->processId()), SIGKILL);
        process->waitForFinished();
        const Said said = read(process);
        m_running.removeOne(process);
        delete process;
        return said;
    }

    QList<QProcess *> running() const { return m_running; }

    void killAll()
    {
        for (QProcess *process : std::as_const(m_running)) {
            process->kill();
            process->waitForFinished();
            delete process;
        }
        m_running.clear();
    }

private:
    static Said read(QProcess *process)
    {
        Said said;
        const QString out = QString::fromUtf8(process->readAllStandardOutput());
        said.lines = out.split(u'\n', Qt::SkipEmptyParts);
        return said;
    }

    QString m_path;
    quint16 m_station;
    int m_port = 0;
    QList<QProcess *> m_running;
};

// The network between the stations and the server, with the faults a
// restaurant's has (tests/stations/FaultProxy.cpp): replies lost after the
// server did the request, links cut, links silent for a while.
class FaultyNetwork
{
public:
    ~FaultyNetwork()
    {
        m_process.closeWriteChannel();
        if (!m_process.waitForFinished(3000))
            m_process.kill();
        m_process.waitForFinished();
    }

    bool start()
    {
        m_process.start(QStringLiteral(VELARMO_FAULT_PROXY),
                        {u"--listen"_s, u"0"_s, u"--target"_s,
                         u"%1:%2"_s.arg(TestDatabase::serverHost()).arg(TestDatabase::serverPort())});
        const QString line = readLine(u"LISTENING "_s);
        m_port = line.section(u' ', 1, 1).toInt();
        return m_port > 0;
    }
    int port() const { return m_port; }

    // Sends a command and waits until it is in effect.
    bool command(const QString &line)
    {
        m_process.write((line + u'\n').toUtf8());
        return !readLine(u"OK "_s).isEmpty();
    }
    QString stats()
    {
        m_process.write("stats\n");
        return readLine(u"STATS "_s);
    }

private:
    QString readLine(const QString &prefix)
    {
        QElapsedTimer waiting;
        waiting.start();
        while (waiting.elapsed() < 10000) {
            while (m_process.canReadLine()) {
                const QString line = QString::fromUtf8(m_process.readLine()).trimmed();
                if (line.startsWith(prefix))
                    return line;
            }
            m_process.waitForReadyRead(100);
        }
        return {};
    }

    QProcess m_process;
    int m_port = 0;
};

// Whether the worker says within 10 s that it holds its account (mode hold).
bool holds(QProcess *worker)
{
    return QTest::qWaitFor(
        [worker] {
            worker->waitForReadyRead(100);
            return worker->peek(4096).contains("HOLDING");
        },
        10000);
}

qint64 soon(int ms = 1500)
{
    return QDateTime::currentMSecsSinceEpoch() + ms;
}

QStringList allLines(const QList<Said> &said, const QString &prefix)
{
    QStringList out;
    for (const Said &s : said)
        out += s.starting(prefix);
    return out;
}

} // namespace

// No error was shown to any station's user; the ones that were, in the failure.
#define VERIFY_NOTHING_SHOWN(said)                                                                                     \
    do {                                                                                                               \
        const QStringList shown = allLines(said, u"SHOWN error"_s);                                                    \
        QVERIFY2(shown.isEmpty(), qPrintable(shown.join(u'\n')));                                                     \
    } while (false)

class TestSeveralStations final : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void pedirTogetherSendsEachItemOnce_data();
    void pedirTogetherSendsEachItemOnce();
    void tapsAtOnceMeetOnOneLine();
    void mixedActions_data();
    void mixedActions();
    void modifyAndRemoveAtOnce();
    void sentItemsChangedAtOnce();
    void chargeRacingItemAdds();
    void cancelRacingCharge();
    void splitRacingSendingWaiter();
    void clientAttachedWhileTheAccountIsCharged();
    void tableDeletedWhileWaitersOpenAccounts();
    void requestCancelledOrSentAgainAtOnce();
    void administratorsAddUsersAtOnce();
    void historyReopensAndDeletesWhileOthersWork();
    void stuckStationDelaysAtMostTheLockTimeout();
    void killedStationsLeaveNoHalfWrittenData();
    void serverRestartIsRecovered();
    void phoneAndDesktopsOnOneAccount();
    void networkFaultsLoseNothingAndDoNothingTwice();
    void stoppedStationIsLetGo();
    void drawersWhileCharging();
    void drawerClosedOnceFromTwoStations();

private:
    qint32 newAccount(const QString &table);
    qint32 newItem(qint32 account);
    QStringList violations();
    void checkInvariants();
    void sendTheRest(qint32 account, quint16 idUser, QStringList printed, int *requests);
    int count(const QString &sql, const QVariantList &params = {});

    // the checker: reads what the stations left
    std::unique_ptr<DatabaseFixture> m_fixture;
    quint16 m_station = 0;

    Database &db() { return m_fixture->db(); }
    RecordingMessages &messages() { return m_fixture->messages(); }
};

void TestSeveralStations::init()
{
    m_fixture = std::make_unique<DatabaseFixture>(TestDatabase::Kind::Demo, DatabaseFixture::Where::OnServer);
    m_station = quint16(db().queryValue(u"INSERT INTO stations (name, code, kitchen, bar, ticket, fontKitchen, "
                                        u"fontBar, fontTicket) VALUES ('caja', 'STRESS', 'Cocina', 'Barra', 'Caja', "
                                        u"'DejaVu Sans', 'DejaVu Sans', 'DejaVu Sans') RETURNING id"_s)
                            .toInt());
    QVERIFY(m_station > 0);
}

void TestSeveralStations::cleanup()
{
    m_fixture.reset();
}

qint32 TestSeveralStations::newAccount(const QString &table)
{
    return DemoRows::openAccount(db(), {.table = table, .discount = Money::fromPercent(15)});
}

qint32 TestSeveralStations::newItem(qint32 account)
{
    const auto article = quint16(db().queryValue(u"SELECT FIRST 1 id FROM articles"_s).toInt());
    return DemoRows::addItem(
        db(), {.idAccount = account, .idArticle = article, .qty = Money::fromInt(2), .price = *Money::parse(u"45.5")});
}

int TestSeveralStations::count(const QString &sql, const QVariantList &params)
{
    return int(RowValues::toInt(db().queryValue(sql, params)));
}

// Every broken invariant, in words. Read in one snapshot transaction of
// another connection, so that stations still at work cannot show a state
// half before and half after one of their commits.
QStringList TestSeveralStations::violations()
{
    QStringList found;
    QSqlDatabase raw = TestDatabase::openServer(m_fixture->path(), u"checker"_s);
    raw.transaction();
    auto rows = [&raw](const QString &sql) {
        QList<TArrayOfVariant> out;
        QSqlQuery query(raw);
        if (!query.exec(sql))
            qFatal("%s: %s", qPrintable(sql), qPrintable(query.lastError().text()));
        while (query.next()) {
            TArrayOfVariant row;
            for (int c = 0; c < query.record().count(); ++c)
                row.append(query.value(c));
            out.append(row);
        }
        return out;
    };
    const QList<TArrayOfVariant> accounts =
        rows(u"SELECT a.id, a.subtotal, a.discount, a.discountAmount, a.total, (SELECT COALESCE(SUM("
             u"i.amount), 0) FROM account_items i WHERE i.id_account = a.id) FROM accounts a"_s);
    for (const TArrayOfVariant &row : accounts) {
        TAccount expected;
        expected.subtotal = RowValues::toMoney(row, 5);
        expected.discount = RowValues::toMoney(row, 2);
        TableAccounts::computeTotals(expected);
        if (RowValues::toMoney(row, 1) != expected.subtotal || RowValues::toMoney(row, 3) != expected.discountAmount ||
            RowValues::toMoney(row, 4) != expected.total)
            found.append(
                u"account %1: subtotal %2, discount amount %3, total %4 for items of %5"_s.arg(RowValues::toInt(row, 0))
                    .arg(RowValues::toMoney(row, 1).toPlainString(), RowValues::toMoney(row, 3).toPlainString(),
                         RowValues::toMoney(row, 4).toPlainString(), expected.subtotal.toPlainString()));
    }
    const struct
    {
        const char16_t *what;
        QString sql;
    } checks[] = {
        // a cancelled request keeps listing what it sent: only the links of
        // requests in force count
        {u"items sent in two kitchen requests",
         u"SELECT COUNT(*) FROM (SELECT ki.id_accountItem FROM kitchen_items ki JOIN kitchen k ON k.id = ki.id_kitchen "
         u"WHERE NOT k.isCanceled AND ki.id_accountItem IS NOT NULL GROUP BY ki.id_accountItem HAVING COUNT(*) > 1)"_s},
        {u"items sent in two bar requests",
         u"SELECT COUNT(*) FROM (SELECT bi.id_accountItem FROM bar_items bi JOIN bar b ON b.id = bi.id_bar "
         u"WHERE NOT b.isCanceled AND bi.id_accountItem IS NOT NULL GROUP BY bi.id_accountItem HAVING COUNT(*) > 1)"_s},
        {u"items sent to the kitchen and the bar",
         u"SELECT COUNT(*) FROM kitchen_items ki JOIN kitchen k ON k.id = ki.id_kitchen AND NOT k.isCanceled "
         u"JOIN bar_items bi ON bi.id_accountItem = ki.id_accountItem JOIN bar b ON b.id = bi.id_bar "
         u"AND NOT b.isCanceled"_s},
        {u"items still marked sent by a cancelled request",
         u"SELECT COUNT(*) FROM account_items i WHERE EXISTS (SELECT 1 FROM kitchen k WHERE k.id = i.id_kitchen AND "
         u"k.isCanceled) OR EXISTS (SELECT 1 FROM bar b WHERE b.id = i.id_bar AND b.isCanceled)"_s},
        {u"items marked sent in both",
         u"SELECT COUNT(*) FROM account_items WHERE id_kitchen IS NOT NULL AND id_bar IS NOT NULL"_s},
        {u"items marked sent by a request that does not list them",
         u"SELECT COUNT(*) FROM account_items i WHERE (i.id_kitchen IS NOT NULL AND NOT EXISTS (SELECT 1 FROM "
         u"kitchen_items k WHERE k.id_kitchen = i.id_kitchen AND k.id_accountItem = i.id)) OR (i.id_bar IS NOT NULL "
         u"AND NOT EXISTS (SELECT 1 FROM bar_items b WHERE b.id_bar = i.id_bar AND b.id_accountItem = i.id))"_s},
        {u"charged accounts whose payments differ from what they record",
         u"SELECT COUNT(*) FROM accounts a WHERE NOT a.isOpen AND a.totalWaysPay <> (SELECT COALESCE(SUM(p.amount), 0) "
         u"FROM account_waysPay p WHERE p.id_account = a.id)"_s},
        {u"accounts closed below what they were charged",
         u"SELECT COUNT(*) FROM accounts WHERE NOT isOpen AND totalWaysPay - change <> charged"_s},
        {u"accounts charged other than their total in cents",
         u"SELECT COUNT(*) FROM accounts WHERE NOT isOpen AND charged <> ROUND(total, 2)"_s},
        {u"open accounts with payments",
         u"SELECT COUNT(*) FROM accounts a WHERE a.isOpen AND EXISTS (SELECT 1 FROM account_waysPay p WHERE "
         u"p.id_account = a.id)"_s},
        // the audit trail's rows and their acts are kept or lost together: a
        // row whose act is not in the database was written without its act
        {u"accounts recorded cancelled or deleted that exist",
         u"SELECT COUNT(*) FROM audit_trail t WHERE t.kind IN (4, 5) AND EXISTS (SELECT 1 FROM accounts a WHERE "
         u"a.id = t.id_account)"_s},
        {u"sent items recorded removed that exist",
         u"SELECT COUNT(*) FROM audit_trail t WHERE t.kind = 1 AND EXISTS (SELECT 1 FROM account_items i WHERE "
         u"i.id = t.id_item)"_s},
        {u"requests recorded cancelled that are in force",
         u"SELECT COUNT(*) FROM audit_trail t WHERE t.kind = 7 AND EXISTS (SELECT 1 FROM kitchen k WHERE "
         u"k.id = t.id_request AND NOT t.isBar AND NOT k.isCanceled)"_s},
        {u"links to items marked otherwise",
         u"SELECT (SELECT COUNT(*) FROM kitchen_items ki JOIN kitchen k ON k.id = ki.id_kitchen AND NOT k.isCanceled "
         u"JOIN account_items i ON i.id = ki.id_accountItem WHERE i.id_kitchen IS DISTINCT FROM ki.id_kitchen) + "
         u"(SELECT COUNT(*) FROM bar_items bi JOIN bar b ON b.id = bi.id_bar AND NOT b.isCanceled JOIN account_items i "
         u"ON i.id = bi.id_accountItem WHERE i.id_bar IS DISTINCT FROM bi.id_bar) FROM RDB$DATABASE"_s},
        // what the requests in force told, less what their voids took off, is
        // what the accounts have sent, article by article
        {u"articles the kitchen was told otherwise than the accounts have",
         u"SELECT COUNT(*) FROM (SELECT art FROM ("
         u"SELECT ki.id_article art, ki.qty q FROM kitchen_items ki JOIN kitchen k ON k.id = ki.id_kitchen "
         u"WHERE NOT k.isCanceled AND NOT k.isVoid AND ki.qty IS NOT NULL UNION ALL "
         u"SELECT ki.id_article, -ki.qty FROM kitchen_items ki JOIN kitchen v ON v.id = ki.id_kitchen "
         u"JOIN kitchen k ON k.id = v.id_voided WHERE v.isVoid AND NOT k.isCanceled UNION ALL "
         u"SELECT id_article, -qty FROM account_items WHERE id_kitchen IS NOT NULL) GROUP BY art HAVING SUM(q) <> 0)"_s},
        {u"articles the bar was told otherwise than the accounts have",
         u"SELECT COUNT(*) FROM (SELECT art FROM ("
         u"SELECT bi.id_article art, bi.qty q FROM bar_items bi JOIN bar b ON b.id = bi.id_bar "
         u"WHERE NOT b.isCanceled AND NOT b.isVoid AND bi.qty IS NOT NULL UNION ALL "
         u"SELECT bi.id_article, -bi.qty FROM bar_items bi JOIN bar v ON v.id = bi.id_bar "
         u"JOIN bar b ON b.id = v.id_voided WHERE v.isVoid AND NOT b.isCanceled UNION ALL "
         u"SELECT id_article, -qty FROM account_items WHERE id_bar IS NOT NULL) GROUP BY art HAVING SUM(q) <> 0)"_s},
        {u"voids with no line, or of no request",
         u"SELECT (SELECT COUNT(*) FROM kitchen v WHERE v.isVoid AND (v.id_voided IS NULL OR NOT EXISTS (SELECT 1 FROM "
         u"kitchen_items ki WHERE ki.id_kitchen = v.id))) + (SELECT COUNT(*) FROM bar v WHERE v.isVoid AND "
         u"(v.id_voided IS NULL OR NOT EXISTS (SELECT 1 FROM bar_items bi WHERE bi.id_bar = v.id))) FROM RDB$DATABASE"_s},
    };
    for (const auto &check : checks) {
        const qint64 n = RowValues::toInt(rows(check.sql).value(0).value(0));
        if (n != 0)
            found.append(u"%1: %2"_s.arg(QString::fromUtf16(check.what)).arg(n));
    }
    raw.commit();
    raw = QSqlDatabase();
    QSqlDatabase::removeDatabase(u"checker"_s);
    return found;
}

void TestSeveralStations::checkInvariants()
{
    const QStringList found = violations();
    QVERIFY2(found.isEmpty(), qPrintable(found.join(u'\n')));
    QVERIFY2(messages().errors().isEmpty(), qPrintable(messages().errors().join(u'\n')));
}

// One more "Pedir" on the account, for what the workers' last acts left
// unsent or unprinted: then every item of the account is in exactly one
// request and every request was printed exactly once (printed: the tickets
// the workers told; this one's are added), *requests of them.
void TestSeveralStations::sendTheRest(qint32 account, quint16 idUser, QStringList printed, int *requests)
{
    RecordingPrinting printing({u"Cocina"_s, u"Barra"_s});
    SendRequests(db(), printing, account, idUser, m_station);
    for (const auto &document : std::as_const(printing.documents))
        printed.append(document->name);
    checkInvariants();
    QCOMPARE(count(u"SELECT COUNT(*) FROM account_items WHERE id_account = :a AND id_kitchen IS NULL AND id_bar IS "
                   u"NULL"_s,
                   {account}),
             0);
    // every item is linked once; a void's lines and what was removed link none
    QCOMPARE(count(u"SELECT (SELECT COUNT(*) FROM kitchen_items WHERE id_accountItem IS NOT NULL) + "
                   u"(SELECT COUNT(*) FROM bar_items WHERE id_accountItem IS NOT NULL) FROM RDB$DATABASE"_s),
             count(u"SELECT COUNT(*) FROM account_items WHERE id_account = :a"_s, {account}));
    *requests = count(u"SELECT (SELECT COUNT(*) FROM kitchen) + (SELECT COUNT(*) FROM bar) FROM RDB$DATABASE"_s);
    QCOMPARE(int(printed.size()), *requests);
    QCOMPARE(int(QSet<QString>(printed.cbegin(), printed.cend()).size()), *requests);
}

// Three waiters tap the same article on one account at the same moments,
// each pressing "Pedir" now and then: every tap told done counts once, and
// between two "Pedir" the taps meet on one unsent line instead of a line each.
void TestSeveralStations::tapsAtOnceMeetOnOneLine()
{
    const qint32 account = newAccount(u"Mesa 2"_s);
    Workers workers(m_fixture->path(), m_station);
    const qint64 at = soon();
    for (int i = 0; i < 3; ++i)
        workers.start({u"--mode"_s, u"tap"_s, u"--account"_s, QString::number(account), u"--actions"_s, u"40"_s},
                      at);
    const QList<Said> said = workers.finish();
    checkInvariants();
    QCOMPARE(allLines(said, u"SHOWN error"_s), QStringList());
    const QStringList taps = allLines(said, u"ACTION tap"_s);
    const int done = int(taps.filter(u" ok "_s).size());
    QCOMPARE(done, int(taps.size()));
    QCOMPARE(count(u"SELECT CAST(SUM(qty) AS INTEGER) FROM account_items WHERE id_account = :a"_s, {account}), done);
    // at most one unsent line: the one every later tap raised
    QVERIFY(count(u"SELECT COUNT(*) FROM account_items WHERE id_account = :a AND id_kitchen IS NULL AND id_bar IS "
                  u"NULL"_s,
                  {account}) <= 1);
    const int lines = count(u"SELECT COUNT(*) FROM account_items WHERE id_account = :a"_s, {account});
    const int sends = int(allLines(said, u"ACTION pedir"_s).size());
    QVERIFY2(lines <= sends + 1, qPrintable(u"%1 lines after %2 taps and %3 sends"_s.arg(lines).arg(done).arg(sends)));
    qInfo("%d taps from three stations on %d lines, %d sends between", done, lines, sends);
}

// Two stations add items to one account and press "Pedir" after each, at the
// same moments: every item goes out in exactly one request, and every
// request is printed exactly once.
void TestSeveralStations::pedirTogetherSendsEachItemOnce_data()
{
    QTest::addColumn<int>("failEvery");
    QTest::newRow("every ticket goes out") << 0;
    // a refused ticket stays unprinted and goes out with a later "Pedir"
    QTest::newRow("the printer refuses one job in four") << 4;
}

void TestSeveralStations::pedirTogetherSendsEachItemOnce()
{
    QFETCH(int, failEvery);
    const qint32 account = newAccount(u"Mesa 1"_s);
    Workers workers(m_fixture->path(), m_station);
    const qint64 at = soon();
    for (int i = 0; i < 2; ++i)
        workers.start({u"--mode"_s, u"pedir"_s, u"--account"_s, QString::number(account), u"--actions"_s, u"60"_s,
                       u"--fail-every"_s, QString::number(failEvery)},
                      at);
    const QList<Said> said = workers.finish();
    checkInvariants();

    // what the last refusals left unprinted goes out with the next "Pedir"
    const QStringList refused = allLines(said, u"REFUSED Pedido "_s);
    int requests = 0;
    sendTheRest(account, 2, allLines(said, u"PRINTED Pedido "_s), &requests);
    if (QTest::currentTestFailed())
        return;
    const int items = count(u"SELECT COUNT(*) FROM account_items WHERE id_account = :a"_s, {account});
    QVERIFY(items >= 100);
    QCOMPARE(count(u"SELECT (SELECT COUNT(*) FROM kitchen WHERE NOT isPrinted OR printingSince IS NOT NULL) + "
                   u"(SELECT COUNT(*) FROM bar WHERE NOT isPrinted OR printingSince IS NOT NULL) FROM RDB$DATABASE"_s),
             0);
    if (failEvery == 0) {
        VERIFY_NOTHING_SHOWN(said);
    } else {
        QVERIFY(!refused.isEmpty());
        // each refusal told the waiter; nothing else did
        QCOMPARE(allLines(said, u"SHOWN error"_s).size(), refused.size());
    }
    qInfo("2 stations: %d items in %d requests, each sent and printed once; %d tickets refused and printed later",
          items, requests, int(refused.size()));
}

void TestSeveralStations::mixedActions_data()
{
    QTest::addColumn<int>("accounts");
    QTest::addColumn<int>("actions");
    QTest::addColumn<int>("pause");
    QTest::newRow("8 stations on one account, as fast as they go") << 1 << 150 << 0;
    QTest::newRow("2 stations per account, at a waiter's pace") << 4 << 60 << 40;
}

// Eight stations add, modify, remove, note, send, move to another table and
// change the discount of the same accounts at once: the totals always equal the items, and
// conflicts stay the program's business.
void TestSeveralStations::mixedActions()
{
    QFETCH(int, accounts);
    QFETCH(int, actions);
    QFETCH(int, pause);
    QList<qint32> ids;
    for (int a = 0; a < accounts; ++a)
        ids.append(newAccount(u"Mesa %1"_s.arg(a + 1)));
    Workers workers(m_fixture->path(), m_station);
    const qint64 at = soon();
    for (int i = 0; i < 8; ++i)
        workers.start({u"--mode"_s, u"mixed"_s, u"--account"_s, QString::number(ids.at(i % accounts)), u"--actions"_s,
                       QString::number(actions), u"--pause"_s, QString::number(pause)},
                      at);
    const QList<Said> said = workers.finish();

    checkInvariants();
    int done = 0;
    int errors = 0;
    qint64 slowest = 0;
    for (const Said &s : said) {
        done += s.actions();
        errors += int(s.errors().size());
        slowest = qMax(slowest, s.slowest());
    }
    QCOMPARE(done, 8 * actions);
    qInfo("%d actions, %d shown an error box (%.2f %%), slowest %lld ms", done, errors, 100.0 * errors / done, slowest);
    QVERIFY2(errors * 100 <= done, qPrintable(allLines(said, u"SHOWN error"_s).join(u'\n')));
}

// Two stations add, send, raise, lower and remove sent items of one account
// at once: ticket by ticket, the kitchen and the bar were told exactly what
// the account has of each article (what was added less what was voided),
// and each ticket went out once.
void TestSeveralStations::sentItemsChangedAtOnce()
{
    const qint32 account = newAccount(u"Mesa 3"_s);
    Workers workers(m_fixture->path(), m_station);
    const qint64 at = soon();
    for (int i = 0; i < 2; ++i)
        workers.start({u"--mode"_s, u"sent-changes"_s, u"--account"_s, QString::number(account), u"--actions"_s,
                       u"80"_s},
                      at);
    const QList<Said> said = workers.finish();
    checkInvariants();
    VERIFY_NOTHING_SHOWN(said);

    // what the last acts left unsent goes out now
    RecordingPrinting printing({u"Cocina"_s, u"Barra"_s});
    SendRequests(db(), printing, account, 2, m_station);
    QStringList printed;
    for (const QString &line : allLines(said, u"PRINTED "_s))
        printed.append(line.mid(8));
    QMap<QString, Money> told;
    for (const QString &line : allLines(said, u"TOLD "_s)) {
        const QStringList parts = line.mid(5).split(u'|');
        told[parts.value(2)] += Money::parse(parts.value(1)).value_or(Money());
    }
    for (const auto &document : std::as_const(printing.documents)) {
        printed.append(document->name);
        const QMap<QString, Money> lines = toldLines(*document);
        for (auto line = lines.cbegin(); line != lines.cend(); ++line)
            told[line.key()] += line.value();
    }
    checkInvariants();
    QMap<QString, Money> has;
    for (const TArrayOfVariant &row :
         db().queryRows(u"SELECT a.description, SUM(i.qty) FROM account_items i JOIN articles a ON a.id = i.id_article "
                        u"WHERE i.id_account = :a GROUP BY a.description"_s,
                        {account}))
        has[RowValues::toText(row, 0)] = RowValues::toMoney(row, 1);
    told.removeIf([](const auto &line) { return line.value().isZero(); });
    has.removeIf([](const auto &line) { return line.value().isZero(); });
    QCOMPARE(told, has);

    const int requests = count(u"SELECT (SELECT COUNT(*) FROM kitchen) + (SELECT COUNT(*) FROM bar) FROM RDB$DATABASE"_s);
    const int voids = count(u"SELECT (SELECT COUNT(*) FROM kitchen WHERE isVoid) + (SELECT COUNT(*) FROM bar WHERE "
                            u"isVoid) FROM RDB$DATABASE"_s);
    QCOMPARE(int(printed.size()), requests);
    QCOMPARE(int(QSet<QString>(printed.cbegin(), printed.cend()).size()), requests);
    QVERIFY(voids > 0);
    qInfo("2 stations changing sent items: %d tickets (%d of them cancellations), each printed once; %d articles "
          "told exactly as the account has them",
          requests, voids, int(has.size()));
}

// One station changes an item while another removes it, again and again: no
// station waits beyond the lock time-out, and the item ends removed with the
// account's totals right.
void TestSeveralStations::modifyAndRemoveAtOnce()
{
    const qint32 account = newAccount(u"Mesa 2"_s);
    qint64 slowest = 0;
    int refused = 0;
    for (int round = 0; round < 15; ++round) {
        const qint32 item = newItem(account);
        Workers workers(m_fixture->path(), m_station);
        const qint64 at = soon(800);
        workers.start({u"--mode"_s, u"modify"_s, u"--account"_s, QString::number(account), u"--item"_s,
                       QString::number(item), u"--actions"_s, u"1"_s},
                      at);
        workers.start({u"--mode"_s, u"remove"_s, u"--account"_s, QString::number(account), u"--item"_s,
                       QString::number(item), u"--actions"_s, u"1"_s},
                      at);
        const QList<Said> said = workers.finish();
        for (const Said &s : said) {
            QCOMPARE(s.actions(), 1);
            slowest = qMax(slowest, s.slowest());
        }
        VERIFY_NOTHING_SHOWN(said);
        for (const QString &line : allLines(said, u"ACTION modify"_s))
            refused += line.section(u' ', 3, 3) == u"refused"_s ? 1 : 0;
        QCOMPARE(count(u"SELECT COUNT(*) FROM account_items WHERE id = :id"_s, {item}), 0);
        checkInvariants();
    }
    qInfo("15 rounds, slowest action %lld ms, %d modifications found the item gone", slowest, refused);
    QVERIFY(slowest < Database::kLockWaitSeconds * 1000 + 500);
}

// A cashier charges an account while a waiter on another station keeps
// adding to it: the account is charged once, at the total of the items it
// has, and nothing is added after it closed.
void TestSeveralStations::chargeRacingItemAdds()
{
    int changed = 0;
    int closed = 0;
    int addsRefused = 0;
    for (int round = 0; round < 8; ++round) {
        const qint32 account = newAccount(u"Mesa 3"_s);
        newItem(account);
        Workers workers(m_fixture->path(), m_station);
        const qint64 at = soon(800);
        workers.start({u"--mode"_s, u"add"_s, u"--account"_s, QString::number(account), u"--actions"_s, u"25"_s}, at);
        workers.start({u"--mode"_s, u"charge"_s, u"--account"_s, QString::number(account), u"--actions"_s, u"25"_s,
                       u"--pause"_s, u"6"_s},
                      at);
        const QList<Said> said = workers.finish();
        VERIFY_NOTHING_SHOWN(said);
        const QStringList charges = allLines(said, u"ACTION charge"_s);
        const auto charged = std::count_if(charges.cbegin(), charges.cend(),
                                           [](const QString &line) { return line.section(u' ', 3, 3) == u"ok"_s; });
        QVERIFY2(charged <= 1, qPrintable(charges.join(u'\n')));
        for (const QString &line : charges)
            changed += line.section(u' ', 3, 3) == u"refused"_s ? 1 : 0;
        for (const QString &line : allLines(said, u"ACTION add"_s))
            addsRefused += line.section(u' ', 3, 3) == u"refused"_s ? 1 : 0;
        if (charged == 1) {
            ++closed;
            QCOMPARE(count(u"SELECT COUNT(*) FROM accounts WHERE id = :a AND NOT isOpen"_s, {account}), 1);
            QCOMPARE(count(u"SELECT COUNT(*) FROM account_waysPay WHERE id_account = :a"_s, {account}), 1);
        }
        checkInvariants();
    }
    qInfo("8 rounds of a charge racing 25 item adds: %d closed, %d charges refused as the account changed or "
          "closed, %d adds refused as it had closed",
          closed, changed, addsRefused);
    QVERIFY(closed > 0);
}

// A waiter cancels an account at the moment a cashier charges it: exactly
// one of them happens. A charged account is never deleted with its payment,
// and only a cancellation leaves its row in the audit trail.
void TestSeveralStations::cancelRacingCharge()
{
    int charged = 0;
    int cancelled = 0;
    for (int round = 0; round < 8; ++round) {
        const qint32 account = newAccount(u"Mesa 3"_s);
        newItem(account);
        Workers workers(m_fixture->path(), m_station);
        const qint64 at = soon(800);
        workers.start({u"--mode"_s, u"charge"_s, u"--account"_s, QString::number(account), u"--actions"_s, u"1"_s}, at);
        workers.start(
            {u"--mode"_s, u"cancel-account"_s, u"--account"_s, QString::number(account), u"--actions"_s, u"1"_s},
            at + (round % 4) * 15); // the press a little later each round, so that either comes first
        const QList<Said> said = workers.finish();
        VERIFY_NOTHING_SHOWN(said);
        const int chargedNow = int(allLines(said, u"ACTION charge"_s).filter(u" ok "_s).size());
        const int cancelledNow = int(allLines(said, u"ACTION cancel-account"_s).filter(u" ok "_s).size());
        QCOMPARE(chargedNow + cancelledNow, 1);
        QCOMPARE(count(u"SELECT COUNT(*) FROM accounts WHERE id = :a AND NOT isOpen"_s, {account}), chargedNow);
        QCOMPARE(count(u"SELECT COUNT(*) FROM account_waysPay WHERE id_account = :a"_s, {account}), chargedNow);
        QCOMPARE(count(u"SELECT COUNT(*) FROM accounts WHERE id = :a"_s, {account}), chargedNow);
        QCOMPARE(count(u"SELECT COUNT(*) FROM audit_trail WHERE kind = 4 AND id_account = :a"_s, {account}),
                 cancelledNow);
        charged += chargedNow;
        cancelled += cancelledNow;
        checkInvariants();
    }
    qInfo("8 rounds of a cancellation racing a charge: %d charged, %d cancelled", charged, cancelled);
}

// A waiter chooses clients for an account ("Anotarlo en la cuenta") while a
// cashier charges it and another waiter adds to it: the client stored is the
// last one a station was told it stored, and none is stored on the account
// once it was charged.
void TestSeveralStations::clientAttachedWhileTheAccountIsCharged()
{
    int attached = 0;
    int refused = 0;
    for (int round = 0; round < 5; ++round) {
        const qint32 account = newAccount(u"Mesa 5"_s);
        newItem(account);
        Workers workers(m_fixture->path(), m_station);
        const qint64 at = soon(800);
        workers.start({u"--mode"_s, u"attach-client"_s, u"--account"_s, QString::number(account), u"--actions"_s,
                       u"30"_s, u"--pause"_s, u"4"_s, u"--seed"_s, QString::number(round + 1)},
                      at);
        workers.start({u"--mode"_s, u"add"_s, u"--account"_s, QString::number(account), u"--actions"_s, u"15"_s}, at);
        workers.start({u"--mode"_s, u"charge"_s, u"--account"_s, QString::number(account), u"--actions"_s, u"10"_s,
                       u"--pause"_s, u"12"_s},
                      at);
        const QList<Said> said = workers.finish();
        VERIFY_NOTHING_SHOWN(said);
        QCOMPARE(allLines(said, u"ACTION attach-client"_s).filter(u" error "_s), QStringList());
        const QStringList stored = allLines(said, u"ATTACHED"_s);
        attached += int(stored.size());
        const int last = stored.isEmpty() ? 1 : stored.last().section(u' ', 1, 1).toInt();
        QCOMPARE(count(u"SELECT id_client FROM accounts WHERE id = :a"_s, {account}), last);

        // nothing attached once the charge had committed
        const QStringList charged = allLines(said, u"ACTION charge"_s).filter(u" ok "_s);
        QVERIFY(charged.size() <= 1);
        if (!charged.isEmpty()) {
            const qint64 chargedBy =
                charged.first().section(u' ', 4, 4).toLongLong() + charged.first().section(u' ', 2, 2).toLongLong();
            for (const QString &line : allLines(said, u"ACTION attach-client"_s)) {
                const bool ok = line.section(u' ', 3, 3) == u"ok"_s;
                refused += ok ? 0 : 1;
                QVERIFY2(!ok || line.section(u' ', 4, 4).toLongLong() <= chargedBy, qPrintable(line));
            }
        }
        checkInvariants();
    }
    qInfo("5 rounds of clients chosen for an account while it is charged and added to: %d stored, %d refused as "
          "the account had closed",
          attached, refused);
    QVERIFY(refused > 0);
}

// An administrator deletes a table while two waiters keep opening accounts
// on it (and cancelling some at once): the table goes only at a moment
// without an open account, no account is ever left open on a deleted table,
// and no two open accounts of it share an alias.
void TestSeveralStations::tableDeletedWhileWaitersOpenAccounts()
{
    int deleted = 0;
    int opensRefused = 0;
    for (int round = 0; round < 6; ++round) {
        const auto table = quint16(
            db().queryValue(
                    u"INSERT INTO tables (description, isAvailable, x, y) VALUES (:d, true, 0, 0) RETURNING id"_s,
                    {u"Prueba %1"_s.arg(round)})
                .toInt());
        Workers workers(m_fixture->path(), m_station);
        const qint64 at = soon(800);
        for (int waiter = 0; waiter < 2; ++waiter)
            workers.start({u"--mode"_s, u"open-account"_s, u"--table"_s, QString::number(table), u"--actions"_s,
                           u"20"_s, u"--seed"_s, QString::number(round * 2 + waiter + 1)},
                          at);
        workers.start({u"--mode"_s, u"delete-table"_s, u"--table"_s, QString::number(table), u"--actions"_s, u"30"_s,
                       u"--pause"_s, u"6"_s},
                      at);
        const QList<Said> said = workers.finish();
        VERIFY_NOTHING_SHOWN(said);
        QCOMPARE(allLines(said, u"SHOWN"_s), QStringList());
        QCOMPARE(allLines(said, u"ACTION open-account"_s).filter(u" error "_s), QStringList());
        QCOMPARE(allLines(said, u"ACTION delete-table"_s).filter(u" error "_s), QStringList());
        const bool gone = !allLines(said, u"ACTION delete-table"_s).filter(u" ok "_s).isEmpty();
        QCOMPARE(count(u"SELECT COUNT(*) FROM tables WHERE id = :t AND isDeleted"_s, {table}), gone ? 1 : 0);
        deleted += gone ? 1 : 0;
        opensRefused += int(allLines(said, u"ACTION open-account"_s).filter(u" refused "_s).size());
        QCOMPARE(count(u"SELECT COUNT(*) FROM accounts a JOIN tables t ON t.id = a.id_table "
                       u"WHERE a.isOpen AND t.isDeleted"_s),
                 0);
        // nor two open accounts of a table under one alias
        QCOMPARE(count(u"SELECT COUNT(*) FROM (SELECT aliasName FROM accounts WHERE isOpen AND id_table = :t "
                       u"GROUP BY aliasName HAVING COUNT(*) > 1)"_s,
                       {table}),
                 0);
        checkInvariants();
    }
    qInfo("6 rounds of a table deleted while two waiters open accounts on it: deleted in %d, %d openings refused "
          "as the table was gone",
          deleted, opensRefused);
    QVERIFY(deleted > 0);
}

// A waiter splits an account while another station keeps adding to it and
// sending: every split is stored whole or not at all, nothing is lost or
// doubled across the accounts it split into, and each request still lists
// the items it sent wherever they went.
void TestSeveralStations::splitRacingSendingWaiter()
{
    int splits = 0;
    int refused = 0;
    for (int round = 0; round < 6; ++round) {
        const qint32 account = newAccount(u"Mesa 4"_s);
        newItem(account);
        Workers workers(m_fixture->path(), m_station);
        const qint64 at = soon(800);
        workers.start({u"--mode"_s, u"pedir"_s, u"--account"_s, QString::number(account), u"--actions"_s, u"15"_s,
                       u"--qty"_s, u"1"_s},
                      at);
        workers.start({u"--mode"_s, u"split"_s, u"--account"_s, QString::number(account), u"--actions"_s, u"25"_s,
                       u"--pause"_s, u"4"_s, u"--seed"_s, QString::number(round + 1)},
                      at);
        const QList<Said> said = workers.finish();
        VERIFY_NOTHING_SHOWN(said);
        for (const QString &line : allLines(said, u"ACTION split"_s)) {
            splits += line.section(u' ', 3, 3) == u"ok"_s ? 1 : 0;
            refused += line.section(u' ', 3, 3) == u"refused"_s ? 1 : 0;
        }
        QStringList accounts{QString::number(account)};
        for (const QString &line : allLines(said, u"SPLIT OFF"_s))
            accounts.append(line.section(u' ', 2, 2));
        const auto added = allLines(said, u"ACTION add"_s).filter(u" ok "_s).size();
        // what was there (2) and what was added (1 each), no more, no less
        QCOMPARE(count(u"SELECT CAST(SUM(qty) AS INTEGER) FROM account_items WHERE id_account IN (%1)"_s.arg(
                     accounts.join(u", "_s))),
                 2 + int(added));
        QCOMPARE(count(u"SELECT COUNT(*) FROM accounts WHERE id IN (%1) AND (NOT isOpen OR id_table <> "
                       u"(SELECT id_table FROM accounts WHERE id = :a))"_s.arg(accounts.join(u", "_s)),
                       {account}),
                 0);
        checkInvariants();
    }
    qInfo("6 rounds of 25 splits racing 15 adds and Pedir: %d splits stored, %d refused as the account changed", splits,
          refused);
    QVERIFY(splits > 0);
}

// Two stations cancel the same kitchen request at the same moment, then two
// send another one again at the same moment: one cancellation, its items
// released once, one cancellation ticket; sending again prints once whenever
// the two presses overlap.
void TestSeveralStations::requestCancelledOrSentAgainAtOnce()
{
    RecordingPrinting printing({u"Cocina"_s, u"Barra"_s});
    db().execSQL(u"UPDATE stations SET kitchen = 'Cocina', bar = 'Barra' WHERE id = :id"_s, {m_station});
    int overlapping = 0;
    for (int round = 0; round < 6; ++round) {
        const qint32 account = newAccount(u"Mesa 2"_s);
        newItem(account);
        newItem(account);
        QVERIFY(SendRequests(db(), printing, account, 2, m_station));
        const int request = count(u"SELECT MAX(id) FROM kitchen WHERE id_account = :a"_s, {account});
        const bool cancelling = round % 2 == 0;
        const QString mode = cancelling ? u"cancel-request"_s : u"resend-request"_s;
        Workers workers(m_fixture->path(), m_station);
        const qint64 at = soon(800);
        for (int w = 0; w < 2; ++w)
            workers.start({u"--mode"_s, mode, u"--request"_s, QString::number(request), u"--actions"_s, u"1"_s}, at);
        const QList<Said> said = workers.finish();
        VERIFY_NOTHING_SHOWN(said);
        const QStringList actions = allLines(said, u"ACTION "_s);
        QCOMPARE(actions.size(), 2);
        const QStringList done = actions.filter(u" ok "_s);
        const QStringList tickets = allLines(said, u"PRINTED Pedido cocina %1"_s.arg(request));
        if (cancelling) {
            QCOMPARE(done.size(), 1);
            QCOMPARE(tickets.size(), 1);
            QCOMPARE(count(u"SELECT IIF(isCanceled, 1, 0) FROM kitchen WHERE id = :k"_s, {request}), 1);
            QCOMPARE(
                count(u"SELECT COUNT(*) FROM account_items WHERE id_account = :a AND id_kitchen IS NULL"_s, {account}),
                2);
            QCOMPARE(count(u"SELECT COUNT(*) FROM kitchen_items WHERE id_kitchen = :k"_s, {request}), 2);
            // one cancellation, recorded once
            QCOMPARE(count(u"SELECT COUNT(*) FROM audit_trail WHERE kind = 7 AND id_request = :k"_s, {request}), 1);
        } else {
            QCOMPARE(tickets.size(), done.size());
            if (done.size() == 2) {
                // two tickets only for presses one after the other
                const qint64 firstStart = done.at(0).section(u' ', 4, 4).toLongLong();
                const qint64 secondStart = done.at(1).section(u' ', 4, 4).toLongLong();
                const qint64 firstEnd = firstStart + done.at(0).section(u' ', 2, 2).toLongLong();
                const qint64 secondEnd = secondStart + done.at(1).section(u' ', 2, 2).toLongLong();
                QVERIFY2(firstEnd <= secondStart || secondEnd <= firstStart, qPrintable(done.join(u'\n')));
            } else {
                ++overlapping;
            }
        }
        checkInvariants();
    }
    // an administrator deletes a request while the waiter keeps ordering and
    // sending on its account: its items are unsent again and go out once more
    const qint32 account = newAccount(u"Mesa 2"_s);
    newItem(account);
    QVERIFY(SendRequests(db(), printing, account, 2, m_station));
    const int request = count(u"SELECT MAX(id) FROM kitchen WHERE id_account = :a"_s, {account});
    Workers workers(m_fixture->path(), m_station);
    const qint64 at = soon(800);
    workers.start({u"--mode"_s, u"pedir"_s, u"--account"_s, QString::number(account), u"--actions"_s, u"10"_s}, at);
    workers.start({u"--mode"_s, u"delete-request"_s, u"--request"_s, QString::number(request), u"--actions"_s, u"1"_s},
                  at + 40);
    const QList<Said> said = workers.finish();
    VERIFY_NOTHING_SHOWN(said);
    QCOMPARE(allLines(said, u"ACTION delete-request"_s).filter(u" ok "_s).size(), 1);
    QCOMPARE(allLines(said, u"PRINTED Pedido cocina %1"_s.arg(request)), QStringList());
    QCOMPARE(count(u"SELECT COUNT(*) FROM kitchen WHERE id = :k"_s, {request}), 0);
    QCOMPARE(count(u"SELECT COUNT(*) FROM audit_trail WHERE kind = 8 AND id_request = :k"_s, {request}), 1);
    checkInvariants();
    qInfo("3 rounds of two cancellations at once, 3 of two sends at once: %d sends printed once", overlapping);
}

// Two administrators add users at the same moments: every user keeps its own
// member of the permissions JSON (each save reads, changes and writes the
// JSON with its row locked), none lost to the other's write.
void TestSeveralStations::administratorsAddUsersAtOnce()
{
    Workers workers(m_fixture->path(), m_station);
    const qint64 at = soon(800);
    for (int seed = 1; seed <= 2; ++seed)
        workers.start({u"--mode"_s, u"add-users"_s, u"--actions"_s, u"12"_s, u"--seed"_s, QString::number(seed)}, at);
    const QList<Said> said = workers.finish();
    VERIFY_NOTHING_SHOWN(said);
    QCOMPARE(allLines(said, u"ACTION add-user"_s).filter(u" ok "_s).size(), 24);
    const QByteArray json = db().queryValue(u"SELECT FIRST 1 json FROM config"_s).toString().toUtf8();
    for (int seed = 1; seed <= 2; ++seed)
        for (int number = 0; number < 12; ++number) {
            const int id = count(u"SELECT id FROM users WHERE username = :n"_s, {u"w%1u%2"_s.arg(seed).arg(number)});
            const std::optional<Permissions> permissions = Permissions::fromJson(json, id);
            QVERIFY2(permissions, qPrintable(u"no member for user %1"_s.arg(id)));
            QCOMPARE(permissions->toFlags(), QString::number(number, 2).rightJustified(5, u'0'));
        }
    QCOMPARE(Permissions::fromJson(json, 1)->toFlags(), u"11111"_s);
}

// From the accounts history an administrator reopens an account again and
// again while a cashier keeps charging it, then deletes one while a waiter
// keeps adding to it: no account is ever open with payments or closed below
// what it owes, and nothing is added to a deleted account.
void TestSeveralStations::historyReopensAndDeletesWhileOthersWork()
{
    int reopened = 0;
    int charged = 0;
    for (int round = 0; round < 4; ++round) {
        const qint32 account = newAccount(u"Mesa 3"_s);
        newItem(account);
        Workers workers(m_fixture->path(), m_station);
        const qint64 at = soon(800);
        workers.start({u"--mode"_s, u"reopen"_s, u"--account"_s, QString::number(account), u"--actions"_s, u"20"_s,
                       u"--pause"_s, u"4"_s},
                      at);
        workers.start({u"--mode"_s, u"charge"_s, u"--account"_s, QString::number(account), u"--actions"_s, u"20"_s,
                       u"--pause"_s, u"4"_s},
                      at);
        const QList<Said> said = workers.finish();
        VERIFY_NOTHING_SHOWN(said);
        const int reopenedNow = int(allLines(said, u"ACTION reopen"_s).filter(u" ok "_s).size());
        reopened += reopenedNow;
        charged += int(allLines(said, u"ACTION charge"_s).filter(u" ok "_s).size());
        // each reopening recorded once, with its act
        QCOMPARE(count(u"SELECT COUNT(*) FROM audit_trail WHERE kind = 6 AND id_account = :a"_s, {account}),
                 reopenedNow);
        checkInvariants();
    }
    for (int round = 0; round < 4; ++round) {
        const qint32 account = newAccount(u"Mesa 3"_s);
        newItem(account);
        Workers workers(m_fixture->path(), m_station);
        const qint64 at = soon(800);
        workers.start({u"--mode"_s, u"add"_s, u"--account"_s, QString::number(account), u"--actions"_s, u"20"_s}, at);
        workers.start({u"--mode"_s, u"delete-account"_s, u"--account"_s, QString::number(account), u"--actions"_s,
                       u"1"_s, u"--pause"_s, u"30"_s},
                      at + 30);
        const QList<Said> said = workers.finish();
        VERIFY_NOTHING_SHOWN(said);
        QCOMPARE(count(u"SELECT COUNT(*) FROM accounts WHERE id = :a"_s, {account}), 0);
        QCOMPARE(count(u"SELECT COUNT(*) FROM account_items WHERE id_account = :a"_s, {account}), 0);
        QCOMPARE(count(u"SELECT COUNT(*) FROM audit_trail WHERE kind = 5 AND id_account = :a"_s, {account}), 1);
        checkInvariants();
    }
    qInfo("4 rounds of 20 reopenings racing 20 charges: %d reopened, %d charged; 4 deletions racing 20 adds", reopened,
          charged);
    QVERIFY(reopened > 0 && charged > 0);
}

// A station stops inside a unit of work that holds an account (20 s): another
// station adding to that account waits at most the lock time-out, is told,
// and works again once the stuck station is gone.
void TestSeveralStations::stuckStationDelaysAtMostTheLockTimeout()
{
    const qint32 account = newAccount(u"Mesa 3"_s);
    Workers workers(m_fixture->path(), m_station);
    QProcess *stuck =
        workers.start({u"--mode"_s, u"hold"_s, u"--account"_s, QString::number(account), u"--hold"_s, u"20"_s});
    QVERIFY(holds(stuck));
    Workers waiting(m_fixture->path(), m_station);
    waiting.start({u"--mode"_s, u"add"_s, u"--account"_s, QString::number(account), u"--actions"_s, u"1"_s});
    const QList<Said> said = waiting.finish();
    QCOMPARE(said.first().actions(), 1);
    const qint64 waited = said.first().slowest();
    qInfo("the waiting station was told after %lld ms", waited);
    QVERIFY(waited < Database::kLockWaitSeconds * 1000 + 1000);
    QCOMPARE(said.first().errors().size(), 1); // one box, saying another station holds the account
    QCOMPARE(said.first().starting(u"ACTION add"_s).first().section(u' ', 3, 3), u"error"_s);

    workers.kill(stuck); // its transaction dies with its connection
    waiting.start({u"--mode"_s, u"add"_s, u"--account"_s, QString::number(account), u"--actions"_s, u"1"_s});
    const QList<Said> after = waiting.finish();
    QCOMPARE(after.first().starting(u"ACTION add"_s).first().section(u' ', 3, 3), u"ok"_s);
    checkInvariants();
}

// Stations killed at random moments, then started again, while the others
// go on: after every kill the invariants hold; what a killed station stored
// and had not printed is printed by the server station once its claim
// lapses, and the rest by a later "Pedir" on its account.
void TestSeveralStations::killedStationsLeaveNoHalfWrittenData()
{
    const int kills = qEnvironmentVariableIntValue("VELARMO_STRESS_KILLS") > 0
                          ? qEnvironmentVariableIntValue("VELARMO_STRESS_KILLS")
                          : 40;
    const QList<qint32> accounts{newAccount(u"Mesa 4"_s), newAccount(u"Mesa 5"_s)};
    Workers watching(m_fixture->path(), m_station);
    QProcess *serverStation = watching.start({u"--mode"_s, u"server"_s, u"--duration"_s, u"600000"_s});
    Workers workers(m_fixture->path(), m_station);
    auto startOne = [&](int n) {
        workers.start({u"--mode"_s, u"mixed"_s, u"--account"_s, QString::number(accounts.at(n % 2)), u"--duration"_s,
                       u"600000"_s});
    };
    for (int n = 0; n < 4; ++n)
        startOne(n);
    int actions = 0;
    for (int k = 0; k < kills; ++k) {
        QTest::qWait(150 + QRandomGenerator::global()->bounded(350));
        const QList<QProcess *> running = workers.running();
        const Said said = workers.kill(running.at(QRandomGenerator::global()->bounded(running.size())));
        actions += said.actions();
        const QStringList found = violations();
        QVERIFY2(found.isEmpty(), qPrintable(u"after kill %1: "_s.arg(k + 1) + found.join(u'\n')));
        startOne(k);
    }
    workers.killAll();
    checkInvariants();

    // what the killed stations claimed and did not print, the server station
    // prints once the claims lapse
    const auto claimed = [this] {
        return count(u"SELECT (SELECT COUNT(*) FROM kitchen WHERE NOT isPrinted AND printingSince IS NOT NULL) + "
                     u"(SELECT COUNT(*) FROM bar WHERE NOT isPrinted AND printingSince IS NOT NULL) FROM RDB$DATABASE"_s);
    };
    const int wereClaimed = claimed();
    QVERIFY(QTest::qWaitFor([&] { return claimed() == 0; },
                            (PrintClaims::kLapseSeconds + 5) * 1000 + 2 * ServerStation::kWatchIntervalMs));
    const int takenOver = int(watching.kill(serverStation).starting(u"LOG Pedido "_s).size());
    // it may have taken over some already while the others were being killed
    QVERIFY2(takenOver >= wereClaimed, qPrintable(u"%1 taken over of %2"_s.arg(takenOver).arg(wereClaimed)));
    const int unprinted =
        count(u"SELECT (SELECT COUNT(*) FROM kitchen WHERE NOT isPrinted) + (SELECT COUNT(*) FROM bar WHERE NOT "
              u"isPrinted) FROM RDB$DATABASE"_s);
    RecordingPrinting printing({u"Cocina"_s, u"Barra"_s});
    // the two accounts and those split off them
    for (const TArrayOfVariant &row : db().queryRows(u"SELECT id FROM accounts WHERE isOpen"_s))
        SendRequests(db(), printing, qint32(RowValues::toInt(row, 0)), 2, m_station);
    checkInvariants();
    QCOMPARE(count(u"SELECT (SELECT COUNT(*) FROM kitchen WHERE NOT isPrinted) + (SELECT COUNT(*) FROM bar WHERE NOT "
                   u"isPrinted) FROM RDB$DATABASE"_s),
             0);
    QCOMPARE(count(u"SELECT COUNT(*) FROM account_items WHERE id_kitchen IS NULL AND id_bar IS NULL"_s), 0);
    qInfo("%d kills during about %d finished actions; %d requests left claimed were printed by the server station, "
          "%d left unclaimed by a later Pedir",
          kills, actions, takenOver, unprinted);
}

// The Firebird server restarts in the middle of the service: the stations'
// next actions succeed without restarting the program, and the server
// station prints an order written after the restart.
void TestSeveralStations::serverRestartIsRecovered()
{
    const qint32 account = newAccount(u"Mesa 6"_s);
    Workers workers(m_fixture->path(), m_station);
    const qint64 at = soon();
    for (int i = 0; i < 2; ++i)
        workers.start({u"--mode"_s, u"mixed"_s, u"--account"_s, QString::number(account), u"--duration"_s, u"14000"_s,
                       u"--pause"_s, u"60"_s},
                      at);
    QProcess *server = workers.start({u"--mode"_s, u"server"_s, u"--duration"_s, u"22000"_s}, at);

    QTest::qWait(4000);
    const qint64 restartAt = QDateTime::currentMSecsSinceEpoch();
    QProcess restart;
    restart.start(u"bash"_s,
                  {QStringLiteral(VELARMO_FBSERVER_SCRIPT), u"restart"_s, QStringLiteral(VELARMO_TEST_SERVER_DIR)});
    QVERIFY(restart.waitForFinished(30000));
    QCOMPARE(restart.exitCode(), 0);
    const qint64 backAt = QDateTime::currentMSecsSinceEpoch();
    // an order from a mobile device, written once the server is back
    QVERIFY(db().execSQL(u"INSERT INTO remote_orders (orderName, orderValue) VALUES ('print', :a)"_s, {account}));
    messages().clear(); // the checker's own reconnection is not under test

    QVERIFY(QTest::qWaitFor(
        [server] {
            server->waitForReadyRead(100);
            return server->peek(1 << 16).contains("PRINTED Cuenta");
        },
        15000));
    const qint64 printedAfter = QDateTime::currentMSecsSinceEpoch() - backAt;
    const QList<Said> said = workers.finish();

    // actions that started two seconds after the server was back all succeeded
    int late = 0;
    int failed = 0;
    for (int w = 0; w < 2; ++w) {
        for (const QString &line : said.at(w).starting(u"ACTION "_s)) {
            if (line.section(u' ', 3, 3) != u"error"_s)
                continue;
            ++failed;
            if (line.section(u' ', 4, 4).toLongLong() > backAt + 2000)
                ++late;
        }
    }
    qInfo("server down for %lld ms; %d actions failed meanwhile; the order was printed %lld ms after the server "
          "was back",
          backAt - restartAt, failed, printedAfter);
    QCOMPARE(late, 0);
    QVERIFY(said.at(0).actions() > 20 && said.at(1).actions() > 20);
    QCOMPARE(said.at(2).starting(u"PRINTED Cuenta"_s).size(), 1);
    checkInvariants();
}

// Two waiters order from their phones on the account of a table while two
// stations add and press "Pedir" on it at the same moments: the phones' acts
// run on the server station's connection, in its units of work, so every
// item added is kept once, goes out in exactly one request, and every
// request is printed exactly once, by whichever station sent it.
void TestSeveralStations::phoneAndDesktopsOnOneAccount()
{
    const int actions = 40;
    const qint32 account = DemoRows::openAccount(
        db(), {.table = u"Mesa 6"_s, .alias = u"terraza"_s, .idUser = 3, .discount = Money::fromPercent(15)});
    QTemporaryDir certificates;
    QVERIFY(certificates.isValid());
    Workers serving(m_fixture->path(), m_station);
    QProcess *server = serving.start({u"--mode"_s, u"serve-phones"_s, u"--cert-folder"_s, certificates.path()});
    static const QRegularExpression listening(u"LISTENING (\\d+)"_s);
    QString port;
    QVERIFY(QTest::qWaitFor(
        [&] {
            server->waitForReadyRead(100);
            port = listening.match(QString::fromUtf8(server->peek(1 << 16))).captured(1);
            return !port.isEmpty() || server->state() == QProcess::NotRunning;
        },
        60000));
    QVERIFY2(!port.isEmpty(), server->peek(1 << 16).constData());

    const struct
    {
        QString code;
        QString user;
        QString password;
    } phones[] = {
        {u"3f6b2d1e-8c4a-4f7e-9b0d-5a1c2e3f4d5b"_s, u"jose"_s, u"5678"_s},
        {u"a7e4c9b2-1d3f-4e6a-8b5c-0f9e8d7c6b5a"_s, u"maria"_s, u"1234"_s},
    };
    Workers workers(m_fixture->path(), m_station);
    const qint64 at = soon(6000);
    for (const auto &phone : phones)
        workers.start({u"--mode"_s, u"phone"_s, u"--account"_s, QString::number(account), u"--actions"_s,
                       QString::number(actions), u"--phone-port"_s, port, u"--cert-folder"_s, certificates.path(),
                       u"--device-code"_s, phone.code, u"--user"_s, phone.user, u"--password"_s, phone.password},
                      at);
    // an administrator authorizes each phone in "Dispositivos móviles" once it asked
    for (const auto &phone : phones) {
        QVERIFY(QTest::qWaitFor(
            [&] { return count(u"SELECT COUNT(*) FROM devices WHERE codeDevice = :code"_s, {phone.code}) == 1; },
            20000));
        QVERIFY(db().execSQL(
            u"UPDATE devices SET aliasDevice = '', isAuthorized = :isAuthorized WHERE codeDevice = :code"_s,
            {true, phone.code}));
    }
    for (int i = 0; i < 2; ++i)
        workers.start({u"--mode"_s, u"pedir"_s, u"--account"_s, QString::number(account), u"--actions"_s,
                       QString::number(actions)},
                      at);
    const QList<Said> said = workers.finish();
    server->closeWriteChannel(); // the server station closes
    const QList<Said> served = serving.finish(30000);
    checkInvariants();
    const QList<Said> everyone = said + served;
    VERIFY_NOTHING_SHOWN(everyone);
    QCOMPARE(allLines(everyone, u"FAILED"_s), QStringList());

    // every item a waiter was told was added is on the account, once, and a
    // line of its own for each sent item a phone raised
    const int items = count(u"SELECT COUNT(*) FROM account_items WHERE id_account = :a"_s, {account});
    QCOMPARE(int(allLines(said, u"ACTION add "_s).filter(u" ok "_s).size() + allLines(said, u"RAISED "_s).size()),
             items);
    // what is still unsent (the last adds) goes out with a last "Pedir"
    const int byServer = int(allLines(served, u"PRINTED Pedido "_s).size());
    int requests = 0;
    sendTheRest(account, 3, allLines(everyone, u"PRINTED Pedido "_s), &requests);
    if (QTest::currentTestFailed())
        return;

    // the phones did their acts, most of them done, while the stations did theirs
    int phoneOk = 0;
    int phoneRefused = 0;
    qint64 slowest = 0;
    qint64 phonesFrom = std::numeric_limits<qint64>::max();
    qint64 phonesTo = 0;
    qint64 stationsFrom = std::numeric_limits<qint64>::max();
    qint64 stationsTo = 0;
    for (int w = 0; w < said.size(); ++w) {
        const bool isPhone = w < 2;
        const QStringList done = said.at(w).starting(u"ACTION "_s);
        for (const QString &line : done) {
            const qint64 start = line.section(u' ', 4, 4).toLongLong();
            qint64 &from = isPhone ? phonesFrom : stationsFrom;
            qint64 &to = isPhone ? phonesTo : stationsTo;
            from = qMin(from, start);
            to = qMax(to, start + line.section(u' ', 2, 2).toLongLong());
        }
        if (!isPhone)
            continue;
        QCOMPARE(int(done.size()), actions);
        const int ok = int(done.filter(u" ok "_s).size());
        QVERIFY2(ok > actions / 2, qPrintable(done.join(u'\n')));
        phoneOk += ok;
        phoneRefused += int(done.filter(u" refused "_s).size());
        slowest = qMax(slowest, said.at(w).slowest());
    }
    QVERIFY2(
        phonesFrom < stationsTo && stationsFrom < phonesTo,
        qPrintable(
            u"phones %1 to %2, stations %3 to %4"_s.arg(phonesFrom).arg(phonesTo).arg(stationsFrom).arg(stationsTo)));
    qInfo("2 phones and 2 stations: %d items in %d requests (%d printed by the server station), each sent and "
          "printed once; phone actions %d ok, %d refused; slowest phone action %lld ms",
          items, requests, byServer, phoneOk, phoneRefused, slowest);
}

// Stations work through a network that loses replies right after the
// server did the request, cuts links and falls silent, while the server
// station (on the server itself) watches: every item a station was told it
// added is stored exactly once, no more are stored than were told added or
// told "may have been stored", every request stored is printed exactly once
// and soon, every charge and reopening is told as it really ended, no action
// waits longer than the answer time-out, and the stations work again by
// themselves after each fault.
void TestSeveralStations::networkFaultsLoseNothingAndDoNothingTwice()
{
    const int seconds = qEnvironmentVariableIntValue("VELARMO_NET_FAULT_SECONDS") > 0
                            ? qEnvironmentVariableIntValue("VELARMO_NET_FAULT_SECONDS")
                            : 45;
    const qint32 account = newAccount(u"Mesa 7"_s);
    const qint32 cashAccount = newAccount(u"Mesa 8"_s);
    newItem(cashAccount);
    FaultyNetwork network;
    QVERIFY(network.start());

    // the server station sits on the server: its link does not fail
    Workers direct(m_fixture->path(), m_station);
    const int watchFor = seconds + PrintClaims::kLapseSeconds + 6;
    direct.start({u"--mode"_s, u"server"_s, u"--duration"_s, QString::number(watchFor * 1000)});
    Workers workers(m_fixture->path(), m_station);
    workers.setPort(network.port());
    const qint64 at = soon();
    for (int i = 0; i < 3; ++i)
        workers.start({u"--mode"_s, u"net"_s, u"--account"_s, QString::number(account), u"--duration"_s,
                       QString::number(seconds * 1000), u"--pause"_s, u"60"_s},
                      at);
    workers.start({u"--mode"_s, u"cash"_s, u"--account"_s, QString::number(cashAccount), u"--duration"_s,
                   QString::number(seconds * 1000), u"--pause"_s, u"100"_s},
                  at);
    // and a waiter raising, lowering and removing what he sent, on an account of his own
    const qint32 changedAccount = newAccount(u"Mesa 9"_s);
    Workers changers(m_fixture->path(), m_station);
    changers.setPort(network.port());
    changers.start({u"--mode"_s, u"sent-changes"_s, u"--account"_s, QString::number(changedAccount), u"--duration"_s,
                    QString::number(seconds * 1000), u"--pause"_s, u"60"_s},
                   at);

    QTest::qWait(int(at - QDateTime::currentMSecsSinceEpoch()) + 1000);
    QElapsedTimer running;
    running.start();
    int drops = 0;
    int cuts = 0;
    int pauses = 0;
    // when each pause began and ended (ms since the epoch): a commit sent
    // just before one reaches the server only when it ends
    QList<std::pair<qint64, qint64>> silences;
    const auto silence = [&](int ms) {
        const qint64 from = QDateTime::currentMSecsSinceEpoch();
        silences.append({from, from + ms});
    };
    bool longPause = false;
    auto *random = QRandomGenerator::global();
    while (running.elapsed() < (seconds - 6) * 1000) {
        QTest::qWait(150 + int(random->bounded(250)));
        if (!longPause && running.elapsed() > seconds * 400) {
            // longer than the answer time-out: the stations give up, tell, and come back
            QVERIFY(network.command(u"pause 12000"_s));
            silence(12000);
            longPause = true;
            ++pauses;
            QTest::qWait(12500);
            continue;
        }
        const quint32 pick = random->bounded(100);
        if (pick < 50) {
            QVERIFY(network.command(u"drop"_s));
            ++drops;
        } else if (pick < 56) {
            QVERIFY(network.command(u"cut"_s));
            ++cuts;
        } else if (pick < 62) {
            const int ms = 300 + int(random->bounded(2700));
            QVERIFY(network.command(u"pause %1"_s.arg(ms)));
            silence(ms);
            ++pauses;
            QTest::qWait(ms);
        }
    }
    QVERIFY(network.command(u"pass"_s));
    const QString proxyStats = network.stats();
    const QList<Said> said = workers.finish();
    const QList<Said> changed = changers.finish();
    const QList<Said> server = direct.finish();
    QList<Said> everyone = said + server + changed;
    checkInvariants();

    // the items: each told added is there once; none beyond those that may have been
    const QStringList added = allLines(said, u"ADDED "_s);
    QSet<qint32> addedIds;
    for (const QString &line : added)
        addedIds.insert(line.section(u' ', 1, 1).toInt());
    QCOMPARE(int(addedIds.size()), int(added.size()));
    const QList<TArrayOfVariant> stored =
        db().queryRows(u"SELECT id FROM account_items WHERE id_account = :a"_s, {account});
    QSet<qint32> storedIds;
    for (const TArrayOfVariant &row : stored)
        storedIds.insert(qint32(RowValues::toInt(row, 0)));
    QVERIFY2(addedIds - storedIds == QSet<qint32>(), "an item told added is not stored");
    const QStringList adds = allLines(said, u"ACTION add "_s);
    const int unknownAdds = int(adds.filter(u" unknown "_s).size());
    const int failedAdds = int(adds.filter(u" error "_s).size());
    const int doubled = int(storedIds.size()) - int(addedIds.size()) - unknownAdds;
    QVERIFY2(doubled <= 0, qPrintable(u"%1 items stored beyond those told added or maybe added"_s.arg(doubled)));

    // the charges and reopenings: told as they ended
    QCOMPARE(allLines(said, u"VIOLATION"_s), QStringList());
    const QStringList cash = allLines(said, u"ACTION charge "_s) + allLines(said, u"ACTION reopen "_s);

    // no action waited on the silent network beyond the answer time-out
    qint64 slowest = 0;
    QString slowestAction;
    for (const QString &line : allLines(said, u"ACTION "_s)) {
        if (line.section(u' ', 2, 2).toLongLong() > slowest) {
            slowest = line.section(u' ', 2, 2).toLongLong();
            slowestAction = line;
        }
    }
    QVERIFY2(slowest <= ConnectionSettings::kDefaultAnswerTimeoutSeconds * 1000 + 1000, qPrintable(slowestAction));
    // the stations worked again by themselves: their last actions succeeded
    for (const Said &s : said) {
        const QStringList actions = s.starting(u"ACTION "_s);
        QVERIFY(actions.size() > 10);
        QVERIFY2(actions.mid(actions.size() - 3).filter(u" ok "_s).size() >= 2, qPrintable(actions.join(u'\n')));
    }

    // every request printed exactly once: by its station soon after it was
    // stored, or by the server station once its claim lapsed
    QHash<QString, qint64> printedAt;
    QHash<QString, bool> byWatch;
    QStringList twice;
    for (int w = 0; w < everyone.size(); ++w) {
        for (const QString &line : everyone.at(w).starting(u"TICKET "_s)) {
            const QString name = line.section(u' ', 2);
            if (printedAt.contains(name)) {
                // which stations printed it, when, and what each said of it
                const QString id = name.section(u' ', 2);
                twice.append(u"%1 at %2 and %3 (%4)"_s.arg(name).arg(printedAt.value(name)).arg(line.section(u' ', 1, 1))
                                 .arg(byWatch.value(name) ? u"first by the server station"_s : u"first by a waiter's"_s));
                for (const Said &s : std::as_const(everyone))
                    for (const QString &log : s.starting(u"LOG "_s))
                        if (log.contains(u"edido "_s + id + u' '))
                            twice.append(u"  "_s + log);
            }
            printedAt.insert(name, line.section(u' ', 1, 1).toLongLong());
            byWatch.insert(name, w >= said.size());
        }
    }
    QVERIFY2(twice.isEmpty(), qPrintable(u"printed twice: "_s + twice.join(u'\n')));
    int requests = 0;
    int takenOver = 0;
    qint64 slowestOwn = 0;
    qint64 slowestTakenOver = 0;
    QStringList unprinted;
    QStringList lateOnes;
    for (const bool isBar : {false, true}) {
        const QString table = isBar ? u"bar"_s : u"kitchen"_s;
        for (const TArrayOfVariant &row :
             db().queryRows(u"SELECT id, dateCreated, isPrinted FROM %1 WHERE id_account = :a"_s.arg(table), {account})) {
            ++requests;
            const QString name = (isBar ? u"Pedido bar %1"_s : u"Pedido cocina %1"_s).arg(RowValues::toInt(row, 0));
            if (!printedAt.contains(name) || !RowValues::toBool(row, 2)) {
                unprinted.append(name);
                continue;
            }
            // stored when its commit reached the server: at once, or when a
            // pause that began while it was being sent ended
            const qint64 created = row.value(1).toDateTime().toMSecsSinceEpoch();
            qint64 stored = created;
            for (const auto &[from, to] : std::as_const(silences))
                if (from >= created && from <= created + ConnectionSettings::kDefaultAnswerTimeoutSeconds * 1000)
                    stored = qMax(stored, to);
            const qint64 after = printedAt.value(name) - stored;
            if (byWatch.value(name)) {
                ++takenOver;
                slowestTakenOver = qMax(slowestTakenOver, after);
                if (after > (PrintClaims::kLapseSeconds + 10) * 1000)
                    lateOnes.append(u"%1 taken over %2 ms after it was stored"_s.arg(name).arg(after));
            } else {
                slowestOwn = qMax(slowestOwn, after);
                if (after > 10000)
                    lateOnes.append(u"%1 printed by a station %2 ms after it was stored"_s.arg(name).arg(after));
            }
        }
    }
    // how long the actions took whose answer was lost and found stored
    QList<qint64> resolved;
    for (const Said &s : said) {
        bool found = false;
        for (const QString &line : s.lines) {
            if (line.startsWith(u"LOG La acción ya estaba"_s))
                found = true;
            else if (found && line.startsWith(u"ACTION "_s)) {
                resolved.append(line.section(u' ', 2, 2).toLongLong());
                found = false;
            }
        }
    }
    std::sort(resolved.begin(), resolved.end());
    qInfo("faults: %d replies dropped, %d cuts, %d pauses (one of 12 s); proxy %s; %d lost answers found stored, "
          "those actions took %lld ms (median) to %lld ms",
          drops, cuts, pauses, qPrintable(proxyStats), int(resolved.size()),
          resolved.isEmpty() ? 0 : resolved.at(resolved.size() / 2), resolved.isEmpty() ? 0 : resolved.last());
    qInfo("items: %d told added, %d told failed, %d told maybe stored, %d stored; doubled %d", int(added.size()),
          failedAdds, unknownAdds, int(storedIds.size()), qMax(0, doubled));
    qInfo("charges and reopenings: %d (%d done, %d failed, %d maybe); slowest action %lld ms", int(cash.size()),
          int(cash.filter(u" ok "_s).size()), int(cash.filter(u" error "_s).size()),
          int(cash.filter(u" unknown "_s).size()), slowest);
    qInfo("requests: %d, each printed once; %d taken over by the server station; printed at most %lld ms after it "
          "was stored by a station, %lld ms by the server station",
          requests, takenOver, slowestOwn, slowestTakenOver);
    QCOMPARE(unprinted, QStringList());
    QCOMPARE(lateOnes, QStringList());

    // the changed account: ticket by ticket, through the faults, the kitchen
    // and the bar were told what it has sent, each request printed
    QSet<QString> changedRequests;
    int voids = 0;
    for (const bool isBar : {false, true})
        for (const TArrayOfVariant &row :
             db().queryRows(u"SELECT id, isPrinted, isVoid FROM %1 WHERE id_account = :a"_s.arg(isBar ? u"bar"_s
                                                                                                       : u"kitchen"_s),
                            {changedAccount})) {
            const QString name = (isBar ? u"Pedido bar %1"_s : u"Pedido cocina %1"_s).arg(RowValues::toInt(row, 0));
            QVERIFY2(RowValues::toBool(row, 1) && printedAt.contains(name), qPrintable(name + u" not printed"_s));
            changedRequests.insert(name);
            voids += RowValues::toBool(row, 2) ? 1 : 0;
        }
    QMap<QString, Money> told;
    for (const Said &s : changed + server)
        for (const QString &line : s.starting(u"TOLD "_s)) {
            const QStringList parts = line.mid(5).split(u'|');
            if (changedRequests.contains(parts.value(0)))
                told[parts.value(2)] += Money::parse(parts.value(1)).value_or(Money());
        }
    QMap<QString, Money> has;
    for (const TArrayOfVariant &row : db().queryRows(
             u"SELECT a.description, SUM(i.qty) FROM account_items i JOIN articles a ON a.id = i.id_article "
             u"WHERE i.id_account = :a AND COALESCE(i.id_kitchen, i.id_bar) IS NOT NULL GROUP BY a.description"_s,
             {changedAccount}))
        has[RowValues::toText(row, 0)] = RowValues::toMoney(row, 1);
    told.removeIf([](const auto &line) { return line.value().isZero(); });
    has.removeIf([](const auto &line) { return line.value().isZero(); });
    QCOMPARE(told, has);
    QVERIFY(voids > 0);
    qInfo("sent items changed through the faults: %d requests, %d of them cancellations, each printed once; %d "
          "articles told exactly as the account has them",
          int(changedRequests.size()), voids, int(has.size()));
}

// A station stops for good inside a unit of work that holds an account (as
// one switched off mid-save, or hung, whose connection the server still
// thinks alive): the server station ends its transaction once it is older
// than any live station's, and the others work on the account again.
void TestSeveralStations::stoppedStationIsLetGo()
{
    const qint32 account = newAccount(u"Mesa 9"_s);
    Workers workers(m_fixture->path(), m_station);
    QProcess *stuck =
        workers.start({u"--mode"_s, u"hold"_s, u"--account"_s, QString::number(account), u"--hold"_s, u"90"_s});
    QVERIFY(holds(stuck));
    const qint64 heldAt = QDateTime::currentMSecsSinceEpoch();
    Workers others(m_fixture->path(), m_station);
    others.start({u"--mode"_s, u"server"_s, u"--duration"_s, u"40000"_s});
    others.start({u"--mode"_s, u"add"_s, u"--account"_s, QString::number(account), u"--duration"_s, u"38000"_s,
                  u"--pause"_s, u"400"_s});
    const QList<Said> said = others.finish();
    workers.killAll();

    qint64 firstOk = 0;
    for (const QString &line : said.at(1).starting(u"ACTION add"_s)) {
        if (line.section(u' ', 3, 3) == u"ok"_s) {
            firstOk = line.section(u' ', 4, 4).toLongLong() + line.section(u' ', 2, 2).toLongLong();
            break;
        }
    }
    QVERIFY2(firstOk > 0, "the account stayed held");
    const qint64 heldFor = firstOk - heldAt;
    qInfo("the stopped station held the account %lld ms", heldFor);
    QVERIFY(heldFor <= (ServerStation::kStuckTransactionSeconds + 8) * 1000);
    // and the adds after that all went in
    const QStringList adds = said.at(1).starting(u"ACTION add"_s);
    QVERIFY(adds.mid(adds.size() - 5).filter(u" ok "_s).size() == 5);
    checkInvariants();
}

// Two stations, each with a cashier opening, feeding, emptying and closing
// its drawer's sessions while another process charges accounts on the same
// station, all at once against one server. Then, from the rows: each closed
// session stored what its accounts' cash, tips, change and moves add up to;
// every account charged on a station while a session of it was open belongs
// to that session, and no other account does; every move is in the audit
// trail.
void TestSeveralStations::drawersWhileCharging()
{
    const quint16 second = DemoRows::addStation(m_fixture->db(), u"barra"_s, u"STRESS-2"_s);
    const quint16 stations[] = {m_station, second};
    constexpr int kSessions = 8;
    constexpr int kAccounts = 100;
    std::vector<std::unique_ptr<Workers>> workers;
    const qint64 at = soon(2500);
    for (int s = 0; s < 2; ++s) {
        QStringList accounts;
        for (int a = 0; a < kAccounts; ++a) {
            const qint32 id = DemoRows::openAccount(
                db(), {.table = u"Mesa %1"_s.arg(1 + a % 8), .alias = u"cuenta %1-%2"_s.arg(s).arg(a)});
            newItem(id);
            accounts.append(QString::number(id));
        }
        workers.push_back(std::make_unique<Workers>(m_fixture->path(), stations[s]));
        // maria at the first station's drawer, jose at the second's
        workers.back()->start({u"--mode"_s, u"drawer"_s, u"--user-id"_s, QString::number(2 + s), u"--actions"_s,
                               QString::number(kSessions), u"--moves"_s, u"4"_s, u"--pause"_s, u"100"_s},
                              at);
        workers.back()->start({u"--mode"_s, u"charge-accounts"_s, u"--accounts"_s, accounts.join(u','), u"--actions"_s,
                               QString::number(kAccounts), u"--pause"_s, u"20"_s},
                              at);
    }
    QList<Said> said;
    for (const auto &w : workers)
        said += w->finish();
    VERIFY_NOTHING_SHOWN(said);
    for (const QString &act : {u"open"_s, u"close"_s})
        QCOMPARE(allLines(said, u"ACTION %1 "_s.arg(act)).filter(u" ok "_s).size(), 2 * kSessions);
    QCOMPARE(allLines(said, u"ACTION charge "_s).filter(u" ok "_s).size(), 2 * kAccounts);
    checkInvariants();

    QCOMPARE(count(u"SELECT COUNT(*) FROM drawer_sessions WHERE dateClose IS NULL OR counted IS NULL OR "
                   u"openStation IS NOT NULL"_s),
             0);
    // an account belongs to a session of its station, charged while it was
    // open: one charged after its session's close would be cash the count
    // never saw
    QStringList misplaced;
    for (const TArrayOfVariant &row :
         db().queryRows(u"SELECT a.id, s.id, a.dateClose, s.dateOpen, s.dateClose FROM accounts a JOIN "
                        u"drawer_sessions s ON s.id = a.id_drawer WHERE a.isOpen OR a.id_station IS DISTINCT FROM "
                        u"s.id_station OR a.dateClose < s.dateOpen OR a.dateClose > s.dateClose"_s))
        misplaced.append(
            u"account %1 in session %2: charged %3, the session open from %4 to %5"_s.arg(RowValues::toInt(row, 0))
                .arg(RowValues::toInt(row, 1))
                .arg(RowValues::toDateTime(row, 2).toString(u"hh:mm:ss.zzz"_s),
                     RowValues::toDateTime(row, 3).toString(u"hh:mm:ss.zzz"_s),
                     RowValues::toDateTime(row, 4).toString(u"hh:mm:ss.zzz"_s)));
    QVERIFY2(misplaced.isEmpty(), qPrintable(misplaced.join(u'\n')));
    // each closed session: what it stored, recomputed from the rows
    QCOMPARE(count(u"SELECT COUNT(*) FROM drawer_sessions s WHERE s.expected IS DISTINCT FROM s.openingFloat "
                   u"+ (SELECT COALESCE(SUM(p.amount + p.tip), 0) FROM accounts a JOIN account_waysPay p ON "
                   u"p.id_account = a.id JOIN waysPay w ON w.id = p.id_wayPay WHERE a.id_drawer = s.id AND "
                   u"w.isReturnChange) - (SELECT COALESCE(SUM(a.change), 0) FROM accounts a WHERE a.id_drawer = s.id) "
                   u"+ (SELECT COALESCE(SUM(m.amount), 0) FROM drawer_moves m WHERE m.id_drawer = s.id)"_s),
             0);
    // and every account charged on a station while a session of it was open
    // belongs to it. A charge whose look for the session came between a
    // session's row being written and its commit finds none and stores its
    // time after the session's opening: the time an opening took, as its
    // station measured it, is left out after each opening.
    qint64 longestOpening = 0;
    for (const QString &line : allLines(said, u"ACTION open "_s))
        longestOpening = std::max(longestOpening, line.section(u' ', 2, 2).toLongLong());
    QCOMPARE(count(u"SELECT COUNT(*) FROM accounts a JOIN drawer_sessions s ON s.id_station = a.id_station "
                   u"AND a.dateClose > DATEADD(:slack MILLISECOND TO s.dateOpen) AND a.dateClose < s.dateClose "
                   u"WHERE NOT a.isOpen AND a.id_drawer IS DISTINCT FROM s.id"_s,
                   {longestOpening + 50}),
             0);
    // the moves and their acts, each once
    QCOMPARE(count(u"SELECT COUNT(*) FROM drawer_moves m WHERE (SELECT COUNT(*) FROM audit_trail t WHERE "
                   u"t.id_drawer = m.id_drawer AND t.kind = IIF(m.amount > 0, 9, 10) AND t.amountAfter = ABS(m.amount) "
                   u"AND t.id_account IS NULL) <> 1"_s),
             0);
    QCOMPARE(count(u"SELECT COUNT(*) FROM audit_trail WHERE kind IN (9, 10)"_s),
             count(u"SELECT COUNT(*) FROM drawer_moves"_s));

    // the stations did overlap: accounts went into sessions of both
    const int inSessions = count(u"SELECT COUNT(*) FROM accounts WHERE id_drawer IS NOT NULL"_s);
    for (const quint16 station : stations)
        QVERIFY(count(u"SELECT COUNT(*) FROM accounts a JOIN drawer_sessions s ON s.id = a.id_drawer WHERE "
                      u"s.id_station = :s"_s,
                      {int(station)}) > 0);
    qInfo("2 stations, %d drawer sessions closed while %d accounts were charged: %d into a session, %d moves",
          2 * kSessions, 2 * kAccounts, inSessions, count(u"SELECT COUNT(*) FROM drawer_moves"_s));
}

// The same session closed on two stations at the same moment (the cashier's
// and an administrator's, or a double press): one close is stored, with its
// count, and the other is told the drawer is closed already.
void TestSeveralStations::drawerClosedOnceFromTwoStations()
{
    const quint16 second = DemoRows::addStation(m_fixture->db(), u"barra"_s, u"STRESS-2"_s);
    for (int round = 0; round < 8; ++round) {
        const Drawer::Outcome opened = Drawer::open(db(), {2, m_station, Permissions::fromFlags(u"00001")}, u"100"_s);
        QCOMPARE(opened.result, Drawer::Result::Done);
        Workers here(m_fixture->path(), m_station);
        Workers there(m_fixture->path(), second);
        const qint64 at = soon(800);
        const QStringList close = {
            u"--mode"_s, u"close-drawer"_s, u"--drawer-session"_s, QString::number(opened.session.id), u"--actions"_s,
            u"1"_s,      u"--counted"_s};
        here.start(close + QStringList{u"101"_s}, at);
        there.start(close + QStringList{u"202"_s}, at + (round % 4) * 5);
        const QList<Said> said = here.finish() + there.finish();
        VERIFY_NOTHING_SHOWN(said);
        const QList<bool> done = {!said.at(0).starting(u"ACTION close"_s).filter(u" ok "_s).isEmpty(),
                                  !said.at(1).starting(u"ACTION close"_s).filter(u" ok "_s).isEmpty()};
        QCOMPARE(int(done.count(true)), 1);
        QCOMPARE(said.at(done.at(0) ? 1 : 0).starting(u"ACTION close"_s).filter(u" refused "_s).size(), 1);
        const TArrayOfVariant row =
            db().queryRow(u"SELECT counted, expected, openStation, dateClose FROM drawer_sessions WHERE id = :id"_s,
                          {opened.session.id});
        QCOMPARE(RowValues::toMoney(row, 0), Money::fromInt(done.at(0) ? 101 : 202));
        QCOMPARE(RowValues::toMoney(row, 1), Money::fromInt(100));
        QVERIFY(row.value(2).isNull() && !row.value(3).isNull());
    }
    checkInvariants();
}

QTEST_MAIN(TestSeveralStations) // tickets are measured with fonts
#include "TestSeveralStations.moc"
