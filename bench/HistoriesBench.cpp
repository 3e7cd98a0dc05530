// velarmo_bench_histories: the three history pages ("Cuentas", the kitchen's
// requests, "Bitácora") on a database of years: each one's first and last
// page of a day, a month and a year against its raw statement (the same SQL
// and values through Database::queryRows on the same connection, the rows
// fetched and thrown away, and straight on the client library), then the
// process's memory while a grid (offscreen) scrolls over each one to the end
// of a year and of the whole history, and back to the top. Run by hand on a
// copy of a database from velarmo_generate; see bench/README.md.

#include "admin/AuditTrail.h"
#include "BenchSupport.h"
#include "checkout/AccountsHistory.h"
#include "data/Database.h"
#include "data/FirebirdConnection.h"
#include "data/Log.h"
#include "requests/RequestsHistory.h"
#include "widgets/PagedGrid.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QFile>
#include <QRegularExpression>
#include <QScrollBar>

#include <cstdio>
#include <functional>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// What the three histories' positions have in common.
struct Key
{
    QDateTime at;
    qint32 id = 0;
};

struct PageRead
{
    qsizetype rows = 0;
    Key last;
};

// One history as the bench drives it.
struct History
{
    QString name;
    QString pageSql; // the page statement, with its :names
    std::function<PageRead(QDate first, QDate last, const Key &after)> page;
    std::function<QAbstractItemModel *(Database &db, QObject *parent)> makeModel;
    std::function<void(QAbstractItemModel *model, QDate first, QDate last)> load;
    std::function<qsizetype(QAbstractItemModel *model)> held;
};

QString statementOf(const QList<SqlStatement> &list, const char *name)
{
    for (const SqlStatement &s : list)
        if (qstrcmp(s.purpose, name) == 0)
            return s.sql;
    std::fprintf(stderr, "no statement \"%s\"\n", name);
    return {};
}

QList<History> histories(Database &db)
{
    return {
        {u"Cuentas"_s, statementOf(AccountsHistory::statements(), "page of accounts"),
         [&db](QDate first, QDate last, const Key &after) {
             const QList<TAccount> rows = AccountsHistory::loadPage(db, {first, last, 0}, {after.at, after.id},
                                                                    AccountsHistory::Model::kPageSize);
             return rows.isEmpty() ? PageRead{} : PageRead{rows.size(), {rows.last().dateOpen, rows.last().id}};
         },
         [](Database &db, QObject *parent) -> QAbstractItemModel * { return new AccountsHistory::Model(db, parent); },
         [](QAbstractItemModel *model, QDate first, QDate last) {
             static_cast<AccountsHistory::Model *>(model)->load({first, last, 0});
         },
         [](QAbstractItemModel *model) { return static_cast<AccountsHistory::Model *>(model)->heldRows(); }},
        {u"Cocina"_s, statementOf(RequestsHistory::statements(), "kitchen: page"),
         [&db](QDate first, QDate last, const Key &after) {
             const QList<RequestsHistory::Request> rows =
                 RequestsHistory::loadPage(db, RequestsHistory::kKitchen, {first, last, 0}, {after.at, after.id},
                                           RequestsHistory::Model::kPageSize);
             return rows.isEmpty() ? PageRead{}
                                   : PageRead{rows.size(), {rows.last().request.dateCreated, rows.last().request.id}};
         },
         [](Database &db, QObject *parent) -> QAbstractItemModel * {
             return new RequestsHistory::Model(db, RequestsHistory::kKitchen, parent);
         },
         [](QAbstractItemModel *model, QDate first, QDate last) {
             static_cast<RequestsHistory::Model *>(model)->load({first, last, 0});
         },
         [](QAbstractItemModel *model) { return static_cast<RequestsHistory::Model *>(model)->heldRows(); }},
        {u"Bitácora"_s, statementOf(AuditTrail::statements(), "page of the trail"),
         [&db](QDate first, QDate last, const Key &after) {
             const QList<AuditTrail::Entry> rows =
                 AuditTrail::loadPage(db, {first, last, 0, 0}, {after.at, after.id}, AuditTrail::Model::kPageSize);
             return rows.isEmpty() ? PageRead{} : PageRead{rows.size(), {rows.last().dateCreated, rows.last().id}};
         },
         [](Database &db, QObject *parent) -> QAbstractItemModel * { return new AuditTrail::Model(db, parent); },
         [](QAbstractItemModel *model, QDate first, QDate last) {
             static_cast<AuditTrail::Model *>(model)->load({first, last, 0, 0});
         },
         [](QAbstractItemModel *model) { return static_cast<AuditTrail::Model *>(model)->heldRows(); }},
    };
}

// VmRSS and VmHWM of this process, in MB.
struct Memory
{
    double rss = 0;
    double hwm = 0;
};

Memory memory()
{
    QFile status(u"/proc/self/status"_s);
    Memory m;
    if (!status.open(QIODevice::ReadOnly))
        return m;
    for (const QByteArray &line : status.readAll().split('\n')) {
        const auto kb = [&] { return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0; };
        if (line.startsWith("VmRSS:"))
            m.rss = kb();
        else if (line.startsWith("VmHWM:"))
            m.hwm = kb();
    }
    return m;
}

void settle()
{
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QApplication::processEvents();
}

// The page statement again with the values the page ran it with.
struct Recorded
{
    QString positional;
    QVariantList values;
};

// The values of each distinct :name of sql in the order of its first
// appearance, as the query layer takes them, from the values of every
// appearance, as the statement observer sees them.
QVariantList valuesByName(const QString &sql, const QVariantList &each)
{
    QStringList names;
    QVariantList values;
    qsizetype at = 0;
    static const QRegularExpression name(u":([A-Za-z_][A-Za-z0-9_]*)"_s);
    for (const QRegularExpressionMatch &m : name.globalMatch(sql)) {
        if (!names.contains(m.captured(1))) {
            names.append(m.captured(1));
            values.append(each.value(at));
        }
        ++at;
    }
    if (names != Database::parameterNames(sql))
        std::fprintf(stderr, "the names of a page statement were not read right\n");
    return values;
}

double ms(const QElapsedTimer &clock)
{
    return double(clock.nsecsElapsed()) / 1e6;
}

// Reads every page of a range with loadPage; the position before its last
// page (none when the range is one page) and the rows it lists.
std::pair<Key, qsizetype> beforeLastPage(const History &h, QDate first, QDate last)
{
    Key after;
    Key before;
    qsizetype rows = 0;
    for (;;) {
        const PageRead read = h.page(first, last, after);
        rows += read.rows;
        if (read.rows == 0)
            break;
        if (read.rows < AccountsHistory::Model::kPageSize) {
            before = after;
            break;
        }
        before = after;
        after = read.last;
    }
    return {before, rows};
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(
        u"The history pages on a database of years: pages against their statements, and memory."_s);
    parser.addHelpOption();
    const QCommandLineOption pathOption(u"path"_s, u"A copy of a database made by velarmo_generate."_s, u"file"_s);
    const QCommandLineOption runsOption(u"runs"_s, u"Timed runs per page."_s, u"n"_s, u"20"_s);
    const QCommandLineOption pagesOption(u"pages"_s, u"The pages alone, without the grids (minutes on years)."_s);
    parser.addOptions({pathOption, runsOption, pagesOption});
    parser.process(app);
    const QString path = QFileInfo(parser.value(pathOption)).absoluteFilePath();
    const int runs = parser.value(runsOption).toInt();
    const bool pagesOnly = parser.isSet(pagesOption);
    if (parser.value(pathOption).isEmpty() || !QFileInfo::exists(path) || runs < 1) {
        std::fprintf(stderr, "--path of an existing database is required; --runs 1 or more\n");
        return 2;
    }
    const Memory atStart = memory();

    StderrMessages messages;
    Log log;
    Database db(messages, log);
    if (!openEmbedded(db, path))
        return 1;
    FirebirdConnection raw;
    FirebirdConnection::Error rawError;
    if (!raw.attach(path, u"SYSDBA"_s, {}, 10, &rawError)) {
        std::fprintf(stderr, "raw connection: %s\n", qPrintable(rawError.text));
        return 1;
    }
    const QDate lastDay = db.queryValue(u"SELECT MAX(dateOpen) FROM accounts"_s).toDateTime().date().addDays(-1);
    const QDate firstDay = db.queryValue(u"SELECT MIN(dateOpen) FROM accounts"_s).toDateTime().date();
    if (!lastDay.isValid() || !firstDay.isValid()) {
        std::fprintf(stderr, "no accounts in %s\n", qPrintable(path));
        return 1;
    }
    const QList<History> list = histories(db);
    const Memory opened = memory();
    std::printf("velarmo_bench_histories: %s, %d runs, times in ms; days up to %s, history from %s\n", qPrintable(path),
                runs, qPrintable(lastDay.toString(Qt::ISODate)), qPrintable(firstDay.toString(Qt::ISODate)));
    std::printf("memory at start %.1f MB, database open %.1f MB (VmRSS)\n\n", atStart.rss, opened.rss);

    // memory: a grid scrolled to the end of a year and of the whole history,
    // then back to the top a page at a time (every page read again)
    std::printf("| %-9s | %-12s | rows    | held | before MB | at end MB | back MB | peak MB | scroll s | back s |\n",
                "history", "range");
    std::printf("|-----------|--------------|---------|------|-----------|-----------|---------|---------|----------|"
                "--------|\n");
    for (const History &h : pagesOnly ? QList<History>() : list) {
        for (const auto &[what, first] :
             {std::pair{"a year", lastDay.addDays(-364)}, std::pair{"everything", firstDay}}) {
            PagedGrid grid;
            grid.resize(1000, 700);
            QAbstractItemModel *model = h.makeModel(db, &grid);
            grid.setModel(model);
            grid.show();
            settle();
            const Memory before = memory();
            QElapsedTimer clock;
            clock.start();
            h.load(model, first, lastDay);
            settle();
            while (model->canFetchMore({})) {
                grid.scrollToBottom();
                settle();
            }
            grid.scrollToBottom();
            settle();
            const double scrolled = ms(clock) / 1000;
            const Memory atEnd = memory();
            clock.start();
            QScrollBar *bar = grid.verticalScrollBar();
            for (int value = bar->maximum(); value > 0; value -= AccountsHistory::Model::kPageSize) {
                bar->setValue(value);
                settle();
                settle(); // the page read again, then painted
            }
            grid.scrollToTop();
            settle();
            settle();
            const double back = ms(clock) / 1000;
            const Memory atTop = memory();
            std::printf("| %-9s | %-12s | %7d | %4lld | %9.1f | %9.1f | %7.1f | %7.1f | %8.1f | %6.1f |\n",
                        qPrintable(h.name.leftJustified(9)), what, model->rowCount(), qlonglong(h.held(model)),
                        before.rss, atEnd.rss, atTop.rss, atTop.hwm, scrolled, back);
            std::fflush(stdout);
        }
    }

    // pages against their statements
    QList<Recorded> recorded;
    db.setStatementObserver([&recorded](const QString &sql, const QVariantList &values) {
        recorded.append({sql, values});
    });
    std::printf("\n| %-9s | %-22s | rows | page    | page    | queryRows | queryRows | client  | page /    |\n",
                "history", "page");
    std::printf("| %-9s | %-22s |      | median  | p95     | median    | p95       | median  | queryRows |\n", "", "");
    std::printf("|-----------|------------------------|------|---------|---------|-----------|-----------|---------|"
                "-----------|\n");
    for (const History &h : list) {
        for (const auto &[range, days] : {std::pair{"a day", 1}, std::pair{"a month", 30}, std::pair{"a year", 365}}) {
            const QDate first = lastDay.addDays(1 - days);
            const auto [beforeLast, listed] = beforeLastPage(h, first, lastDay);
            for (const auto &[which, after] : {std::pair{"first", Key{}}, std::pair{"last", beforeLast}}) {
                recorded.clear();
                const PageRead read = h.page(first, lastDay, after);
                if (recorded.size() != 1) {
                    std::fprintf(stderr, "%s: the page ran %lld statements\n", qPrintable(h.name),
                                 qlonglong(recorded.size()));
                    return 1;
                }
                const Recorded statement = recorded.first();
                const QVariantList values = valuesByName(h.pageSql, statement.values);
                db.setStatementObserver({});
                std::vector<double> page, layer, client;
                FirebirdConnection::Result result;
                for (int i = 0; i < runs + 3; ++i) {
                    // interleaved, so that both see the same load
                    QElapsedTimer clock;
                    clock.start();
                    h.page(first, lastDay, after);
                    const double p = ms(clock);
                    clock.start();
                    const qsizetype rows = db.queryRows(h.pageSql, values).size();
                    const double l = ms(clock);
                    clock.start();
                    const bool ok = raw.begin(3, &rawError, FirebirdConnection::Access::ReadOnly) &&
                                    raw.execute(statement.positional, statement.values, -1, &result, &rawError) &&
                                    raw.commit(&rawError);
                    const double c = ms(clock);
                    if (rows != read.rows || !ok) {
                        std::fprintf(stderr, "%s: the statement alone gave %lld rows, the page %lld (%s)\n",
                                     qPrintable(h.name), qlonglong(rows), qlonglong(read.rows),
                                     qPrintable(rawError.text));
                        return 1;
                    }
                    if (i >= 3) {
                        page.push_back(p);
                        layer.push_back(l);
                        client.push_back(c);
                    }
                }
                db.setStatementObserver([&recorded](const QString &sql, const QVariantList &values) {
                    recorded.append({sql, values});
                });
                const double pageMedian = quantile(page, 0.5);
                const double layerMedian = quantile(layer, 0.5);
                std::printf("| %-9s | %-7s of %-11s | %4lld | %7.3f | %7.3f | %9.3f | %9.3f | %7.3f | %9.2f |\n",
                            qPrintable(h.name.leftJustified(9)), which,
                            qPrintable(u"%1 (%2)"_s.arg(QString::fromLatin1(range)).arg(listed)), qlonglong(read.rows),
                            pageMedian, quantile(page, 0.95), layerMedian, quantile(layer, 0.95), quantile(client, 0.5),
                            layerMedian > 0 ? pageMedian / layerMedian : 0.0);
                std::fflush(stdout);
            }
        }
    }
    raw.detach();
    return 0;
}
