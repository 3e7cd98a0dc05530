// velarmo_bench_query: what the query layer (class Database) costs per
// statement compared with the cheapest correct use of the QIBASE driver, for
// the statement kinds the program runs most, embedded and over the loopback
// server. Run by hand; see bench/README.md.

#include "data/ConnectionSettings.h"
#include "BenchSupport.h"
#include "data/Database.h"
#include "data/Log.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QUuid>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <optional>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// viaLayer maps each kind to one Database method. viaDriver needs the kind only to decide whether
// to fetch at all (not for Exec) and whether to stop after the first row (all but Rows).
enum class Kind { Exec, Value, Row, Rows };

// The placeholders in sql are named, but viaDriver binds by position, so params must return its
// values in the order the placeholders appear.
struct Statement
{
    QString name;
    Kind kind;
    QString sql;
    int columns;                             // selected columns; the caller of the driver knows them
    std::function<QVariantList(int)> params; // the values of iteration i
};

// One statement through the query layer; the number of rows it returned, -1 on failure.
qsizetype viaLayer(Database &db, const Statement &st, const QVariantList &params)
{
    qsizetype rows = 0;
    // A null value counts as 0 rows here, while viaDriver counts the fetched row as 1. A Value
    // statement therefore has to return something other than NULL, or the agreement check in
    // runStatements rejects it.
    switch (st.kind) {
    case Kind::Exec:
        db.execSQL(st.sql, params);
        break;
    case Kind::Value:
        rows = db.queryValue(st.sql, params).isNull() ? 0 : 1;
        break;
    case Kind::Row:
        rows = db.queryRow(st.sql, params).isEmpty() ? 0 : 1;
        break;
    case Kind::Rows:
        rows = db.queryRows(st.sql, params).size();
        break;
    }
    // An empty result looks the same whether nothing matched or the statement failed;
    // lastSucceeded() tells the two apart.
    return db.lastSucceeded() ? rows : -1;
}

// The same statement straight on the driver: an explicit transaction, a fresh
// forward-only query destroyed before the commit, values bound by position
// and the column count known in advance (QSqlQuery::record() costs a fraction
// of a millisecond per call with this driver).
qsizetype viaDriver(QSqlDatabase &db, const Statement &st, const QVariantList &params)
{
    if (!db.transaction())
        return -1;
    qsizetype rows = 0;
    bool ok = true;
    {
        QSqlQuery query(db);
        query.setForwardOnly(true);
        ok = query.prepare(st.sql);
        // Once ok is false the binding, the execution and the fetch are all skipped, and control
        // falls through to the message and the rollback.
        for (qsizetype i = 0; ok && i < params.size(); ++i)
            query.bindValue(int(i), params.at(i));
        ok = ok && query.exec();
        if (ok && st.kind != Kind::Exec) {
            QVariantList row;
            while (query.next()) {
                row.clear();
                // The values are read and then dropped: turning columns into variants is part of
                // what a real caller pays, so it belongs in the measured time.
                for (int c = 0; c < st.columns; ++c)
                    row.append(query.value(c));
                ++rows;
                // Value and Row stop after one row, so rows is at most 1, the same count viaLayer
                // reports for them.
                if (st.kind != Kind::Rows)
                    break;
            }
            // next() returns false at the end of the rows and also on a fetch error, so only
            // lastError() shows whether the loop ended normally.
            ok = !query.lastError().isValid();
        }
        if (!ok)
            std::fprintf(stderr, "driver error: %s\n", qPrintable(query.lastError().text()));
    }
    if (!ok) {
        db.rollback();
        return -1;
    }
    // The commit falls inside the timed call, and a failed one counts as a failure even when the
    // rows were read.
    return db.commit() ? rows : -1;
}

struct Figures
{
    double median = 0;
    double p95 = 0;
};

// Nearest-rank percentiles in milliseconds. The vector is taken by value because sorting reorders
// it, and it must not be empty, since size() - 1 would wrap around; main ensures this by refusing
// fewer than one iteration.
Figures figures(std::vector<qint64> ns)
{
    std::sort(ns.begin(), ns.end());
    const auto at = [&](double q) {
        // With 500 samples the median is index ceil(250) - 1 = 249 and the 95th percentile is
        // index 475 - 1 = 474. With one sample both are index 0.
        const auto i = std::size_t(std::ceil(q * double(ns.size()))) - 1;
        return double(ns[std::min(i, ns.size() - 1)]) / 1e6;
    };
    return {at(0.5), at(0.95)};
}

// Runs every statement through both paths; false on a failure.
bool runStatements(const QString &mode, Database &layer, QSqlDatabase &raw, int iterations)
{
    // A station of our own for the UPDATE, a table for the alias test, and
    // the highest remote order before the run so that ours can be removed.
    const QString code = QUuid::createUuid().toString(QUuid::Id128).left(16);
    const QVariant idStation = layer.queryValue(
        u"INSERT INTO stations (name, code) VALUES (:name, :code) RETURNING id"_s, {QString(u"bench "_s + code), code});
    const QVariant idTable = layer.queryValue(u"SELECT FIRST 1 id FROM tables WHERE NOT isDeleted ORDER BY id"_s);
    // COALESCE yields 0 for an empty table, so a null here means that the query itself failed.
    const QVariant lastOrder = layer.queryValue(u"SELECT COALESCE(MAX(id), 0) FROM remote_orders"_s);
    bool ok = true;
    // There is no early return: clearing ok skips the measuring loop but still reaches the deletes
    // at the end, so a station already inserted is removed.
    if (idStation.isNull() || idTable.isNull() || lastOrder.isNull()) {
        std::fprintf(stderr, "%s: the database lacks the demo rows\n", qPrintable(mode));
        ok = false;
    }

    const QList<Statement> statements = {
        {u"value (alias function)"_s, Kind::Value,
         u"SELECT f_isExistsAliasOnTableOpen(:idTable, :aliasName, :idAccount) FROM config"_s, 1,
         [&](int i) {
             // Cycles through nine aliases: i = 0 gives "cliente 1", i = 8 gives "cliente 9" and i
             // = 9 starts again at "cliente 1".
             return QVariantList{idTable, u"cliente %1"_s.arg(i % 9 + 1), 0};
         }},
        {u"row (station)"_s, Kind::Row,
         u"SELECT ticket, fontTicket, sizeTicket, isBoldTicket, isItalicTicket, pageIndexCategories, "
         u"pageIndexArticles FROM stations WHERE id = :id"_s,
         7, [&](int) { return QVariantList{idStation}; }},
        {u"rows (40 articles)"_s, Kind::Rows,
         u"SELECT FIRST 40 id, description, price, id_category, isAvailable FROM articles "
         u"WHERE NOT isDeleted ORDER BY id"_s,
         5, [](int) { return QVariantList{}; }},
        {u"update + commit"_s, Kind::Exec, u"UPDATE stations SET pageIndexCategories = :pageIndex WHERE id = :id"_s, 0,
         [&](int i) {
             return QVariantList{i % 3, idStation};
         }},
        {u"insert returning id"_s, Kind::Value,
         u"INSERT INTO remote_orders (orderName, orderValue) VALUES (:orderName, :orderValue) RETURNING id"_s, 1,
         [](int i) {
             // Each call adds a row. With 500 iterations each path runs this once for the check,
             // 20 times to warm up and 500 times timed, so 1042 rows in all wait for the final
             // delete.
             return QVariantList{u"bench"_s, i};
         }},
    };

    // ok is part of the loop condition, so the continue after a failure ends the loop instead of
    // moving on to the next statement.
    for (qsizetype s = 0; ok && s < statements.size(); ++s) {
        const Statement &st = statements.at(s);
        // a check that both paths agree, then a warm-up
        const qsizetype layerRows = viaLayer(layer, st, st.params(0));
        const qsizetype rawRows = viaDriver(raw, st, st.params(0));
        // A driver failure is caught by the second test, because -1 differs from any valid layer
        // count. Only the numbers of rows are compared, not their contents.
        if (layerRows < 0 || rawRows != layerRows) {
            std::fprintf(stderr, "%s: %s failed or disagrees (%lld / %lld rows)\n", qPrintable(mode),
                         qPrintable(st.name), qlonglong(layerRows), qlonglong(rawRows));
            ok = false;
            continue;
        }
        for (int i = 0; i < 20; ++i) {
            viaLayer(layer, st, st.params(i));
            viaDriver(raw, st, st.params(i));
        }
        // interleaved, the order alternating, so that drift hits both paths alike
        std::vector<qint64> layerNs, rawNs;
        layerNs.reserve(std::size_t(iterations));
        rawNs.reserve(std::size_t(iterations));
        QElapsedTimer timer;
        int failures = 0;
        for (int i = 0; i < iterations; ++i) {
            // Built once, before the timer starts, so both passes use the same values and neither
            // is charged for building them.
            const QVariantList params = st.params(i);
            for (int pass = 0; pass < 2; ++pass) {
                // For i = 0, pass 0 runs the layer and pass 1 the driver; for i = 1, pass 0 runs
                // the driver and pass 1 the layer.
                const bool layerTurn = (pass == 0) == (i % 2 == 0);
                timer.start();
                const qsizetype rows = layerTurn ? viaLayer(layer, st, params) : viaDriver(raw, st, params);
                (layerTurn ? layerNs : rawNs).push_back(timer.nsecsElapsed());
                // The time of a failed run has already been stored, but a single failure discards
                // the statement's figures below.
                failures += rows < 0 ? 1 : 0;
            }
        }
        if (failures > 0) {
            std::fprintf(stderr, "%s: %s failed %d times\n", qPrintable(mode), qPrintable(st.name), failures);
            ok = false;
            continue;
        }
        const Figures l = figures(layerNs);
        const Figures r = figures(rawNs);
        // The widths match the table header printed by main. The last column divides the medians:
        // 0.300 ms against 0.200 ms prints 1.50, and a value above 1 means the layer is slower.
        std::printf("| %-9s | %-22s | %4lld | %7.3f | %7.3f | %7.3f | %7.3f | %5.2f |\n", qPrintable(mode),
                    qPrintable(st.name), qlonglong(layerRows), l.median, l.p95, r.median, r.p95, l.median / r.median);
        std::fflush(stdout);
    }

    // Both deletes run after failures too. If an id is null because its query failed, the
    // comparison matches no row and nothing is deleted.
    layer.execSQL(u"DELETE FROM remote_orders WHERE id > :lastOrder"_s, {lastOrder});
    layer.execSQL(u"DELETE FROM stations WHERE id = :id"_s, {idStation});
    return ok;
}

// Opens both connections on one database and runs the statements.
bool runMode(const QString &mode, const ConnectionSettings &where, const DatabaseCredentials &who, int iterations)
{
    // Declared before the layer that is built on them, so they are destroyed after it.
    StderrMessages messages;
    Log log;
    Database layer(messages, log);
    QString error;
    if (!layer.open(where, who, &error)) {
        std::fprintf(stderr, "%s: cannot open the database: %s\n", qPrintable(mode), qPrintable(error));
        return false;
    }
    bool ok = false;
    {
        // The inner block makes this handle go away before removeDatabase(), which warns about a
        // connection still in use otherwise. The explicit name keeps it apart from Qt's default
        // connection.
        QSqlDatabase raw = QSqlDatabase::addDatabase(u"QIBASE"_s, u"bench_raw"_s);
        raw.setHostName(where.server);
        // -1 is what QSqlDatabase holds when no port is set, so an empty port setting leaves the
        // choice to the driver.
        raw.setPort(where.portNumber() > 0 ? where.portNumber() : -1);
        raw.setDatabaseName(where.path);
        raw.setUserName(who.user);
        raw.setPassword(who.password);
        if (raw.open())
            ok = runStatements(mode, layer, raw, iterations);
        else
            std::fprintf(stderr, "%s: raw connection: %s\n", qPrintable(mode), qPrintable(raw.lastError().text()));
        raw.close();
    }
    // Frees the name, which the loopback run registers again.
    QSqlDatabase::removeDatabase(u"bench_raw"_s);
    return ok;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(u"Time per statement: the query layer against the raw QIBASE driver."_s);
    parser.addHelpOption();
    const QCommandLineOption pathOption(u"path"_s, u"Database file (default: a fresh demo database)."_s, u"file"_s);
    const QCommandLineOption serverOption(u"server"_s, u"Also run over this server (e.g. 127.0.0.1)."_s, u"host"_s);
    const QCommandLineOption portOption(u"port"_s, u"The server's port."_s, u"port"_s, u"3050"_s);
    const QCommandLineOption passwordOption(u"password-file"_s,
                                            u"File holding SYSDBA's password (default: ISC_PASSWORD)."_s, u"file"_s);
    const QCommandLineOption iterationsOption(u"iterations"_s, u"Timed runs per statement and path."_s, u"n"_s,
                                              u"500"_s);
    parser.addOptions({pathOption, serverOption, portOption, passwordOption, iterationsOption});
    parser.process(app);

    // toInt() returns 0 for text that is not a number, so "abc" is refused along with 0 and
    // negative counts.
    const int iterations = parser.value(iterationsOption).toInt();
    if (iterations < 1) {
        std::fprintf(stderr, "--iterations must be a positive number\n");
        return 2;
    }

    if (parser.isSet(serverOption) && !parser.isSet(pathOption)) {
        std::fprintf(stderr, "--server needs --path: a database file the server may open\n");
        return 2;
    }

    // The directory is deleted when this object is destroyed, so it has to live until both runs
    // are over.
    QTemporaryDir tempDir;
    const QString path = demoDatabase(parser.value(pathOption), tempDir);
    if (path.isEmpty())
        return 1;

    std::printf("velarmo_bench_query: %d iterations per statement and path, times in ms per statement\n", iterations);
    std::printf("database: %s\n\n", qPrintable(path));
    std::printf("| mode      | statement              | rows |  layer  |  layer  |   raw   |   raw   | layer |\n");
    std::printf("|           |                        |      | median  |   p95   | median  |   p95   | / raw |\n");
    std::printf("|-----------|------------------------|------|---------|---------|---------|---------|-------|\n");

    // The empty server and port select the embedded engine, and no password is passed.
    bool ok = runMode(u"embedded"_s, {{}, {}, path}, {u"SYSDBA"_s, {}}, iterations);

    // Runs only after the embedded run succeeded and its connections went out of scope with
    // runMode.
    if (ok && parser.isSet(serverOption)) {
        QString password = qEnvironmentVariable("ISC_PASSWORD");
        if (parser.isSet(passwordOption)) {
            QFile file(parser.value(passwordOption));
            if (!file.open(QIODevice::ReadOnly)) {
                std::fprintf(stderr, "cannot read the password file\n");
                return 1;
            }
            // Only the first line counts, and trimming drops its line ending. Spaces around the
            // password are lost too. The file takes precedence over ISC_PASSWORD.
            password = QString::fromUtf8(file.readLine()).trimmed();
        }
        const ConnectionSettings server{parser.value(serverOption), parser.value(portOption), path};
        ok = runMode(u"loopback"_s, server, {u"SYSDBA"_s, password}, iterations);
    }
    return ok ? 0 : 1;
}
