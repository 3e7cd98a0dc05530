// velarmo_bench_close: how long "Corte de caja" takes to read its figures on
// a database of years (made by velarmo_generate, upgraded to the current
// schema), through CashClose::compute, for the last whole day with charged
// accounts and for the 7, 30 and 365 days ending on it, for everybody and
// for the waiter with most accounts that day; then each of its statements alone over
// the 30 days, to show where the time goes.
#include "BenchSupport.h"

#include "checkout/CashClose.h"
#include "checkout/Drawer.h"
#include "data/Database.h"
#include "data/Log.h"
#include "data/RowValues.h"

#include <QRegularExpression>

using namespace Qt::StringLiterals;

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const std::optional<YearsArguments> arguments =
        yearsArguments(app, u"Times of the day's close on a database of years."_s, u"20"_s);
    if (!arguments)
        return 2;
    const int runs = arguments->runs;
    StderrMessages messages;
    Log log;
    Database db(messages, log);
    if (!openEmbedded(db, arguments->path))
        return 1;

    // the last whole day: the one before the last day with accounts charged
    // (the generator's today has only the service under way)
    const QDateTime since = QDate::currentDate().addDays(-60).startOfDay();
    const QDate day = RowValues::toDateTime(
                          db.queryValue(u"SELECT MAX(dateClose) FROM accounts WHERE dateClose >= :since"_s, {since}))
                          .date()
                          .addDays(-1);
    if (!day.isValid()) {
        std::fprintf(stderr, "no account charged in the last 60 days\n");
        return 1;
    }
    const auto waiter = quint16(RowValues::toInt(
        db.queryValue(u"SELECT FIRST 1 id_user FROM accounts WHERE dateClose >= :since AND dateClose < :until "
                      u"GROUP BY id_user ORDER BY COUNT(*) DESC"_s,
                      {day.startOfDay(), day.addDays(1).startOfDay()})));

    struct Measure
    {
        const char *name;
        CashClose::Filter filter;
        double target; // ms; 0: none (shown when ready, off the screen's thread)
    };
    const Measure measures[] = {
        {"a day, everybody", {day, day, 0}, 100},
        {"a day, one waiter", {day, day, waiter}, 100},
        {"7 days, everybody", {day.addDays(-6), day, 0}, 300},
        {"7 days, one waiter", {day.addDays(-6), day, waiter}, 300},
        {"30 days, everybody", {day.addDays(-29), day, 0}, 1000},
        {"30 days, one waiter", {day.addDays(-29), day, waiter}, 1000},
        {"365 days, everybody", {day.addDays(-364), day, 0}, 0},
        {"365 days, one waiter", {day.addDays(-364), day, waiter}, 0},
    };
    std::printf("day %s, waiter %d, %d runs (a year: at most 3), times in ms\n\n",
                qPrintable(day.toString(Qt::ISODate)), int(waiter), runs);
    std::printf("| measure              | accounts | items sold | median   | p95      | target | met  |\n");
    std::printf("|----------------------|----------|------------|----------|----------|--------|------|\n");
    for (const Measure &m : measures) {
        std::optional<CashClose::Figures> figures;
        const int n = m.filter.first.daysTo(m.filter.last) > 31 ? std::min(runs, 3) : runs;
        const Timing t = timeRuns(n, [&] { figures = CashClose::compute(db, m.filter); });
        if (!figures)
            return 1;
        Money sold;
        for (const CashClose::Sales &c : figures->categories)
            sold += c.qty;
        std::printf("| %-20s | %8lld | %10s | %8.2f | %8.2f | %6s | %-4s |\n", m.name,
                    static_cast<long long>(figures->accounts), qPrintable(sold.toPlainString()), t.median, t.p95,
                    m.target > 0 ? qPrintable(QString::number(m.target)) : "-",
                    m.target <= 0 ? "-" : t.median < m.target ? "yes" : "no");
    }

    // one close of the 30 days, everybody: where its time goes, statement by
    // statement in the order it runs them (the time from one statement's
    // start to the next's)
    {
        // the observer sees the text with its :names made positional
        static const QRegularExpression name(u":[A-Za-z_]\\w*"_s);
        QHash<QString, QString> purposes;
        for (const QList<SqlStatement> *list : {&CashClose::statements(), &Drawer::statements()})
            for (const SqlStatement &s : *list)
                purposes.insert(QString(s.sql).replace(name, u"?"_s), QString::fromUtf8(s.purpose));
        QList<QPair<QString, qint64>> steps;
        QElapsedTimer clock;
        clock.start();
        db.setStatementObserver([&](const QString &sql, const QVariantList &) {
            const QString purpose = purposes.value(sql, u"(another)"_s);
            steps.append({purpose, clock.nsecsElapsed()});
        });
        for (int warm = 0; warm < 3; ++warm) { // as warm as the timed runs
            steps.clear();
            CashClose::compute(db, measures[4].filter);
            steps.append({QString(), clock.nsecsElapsed()});
        }
        db.setStatementObserver({});
        std::printf("\n| one close of 30 days, in order | ms       |\n");
        std::printf("|--------------------------------|----------|\n");
        for (qsizetype i = 0; i + 1 < steps.size(); ++i)
            std::printf("| %-30s | %8.2f |\n", qPrintable(steps.at(i).first),
                        double(steps.at(i + 1).second - steps.at(i).second) / 1e6);
    }

    // each statement alone, over the 30 days, for everybody
    const CashClose::Filter month = measures[4].filter;
    const QVariantList range = {month.first.startOfDay(), month.last.addDays(1).startOfDay(), 0};
    std::printf("\n| statement (30 days, everybody) | median   | p95      |\n");
    std::printf("|--------------------------------|----------|----------|\n");
    for (const SqlStatement &s : CashClose::statements()) {
        const qsizetype names = Database::parameterNames(s.sql).size();
        const QVariantList values = names == 0 ? QVariantList() : names == 1 ? QVariantList{0} : range;
        const Timing t = timeRuns(runs, [&] { db.queryRows(s.sql, values); });
        std::printf("| %-30s | %8.2f | %8.2f |\n", s.purpose, t.median, t.p95);
    }
    return 0;
}
