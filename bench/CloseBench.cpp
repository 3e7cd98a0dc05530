// velarmo_bench_close: how long "Corte de caja" takes to read its figures on
// a database of years (made by velarmo_generate, upgraded to the current
// schema), through CashClose::compute, for the last whole day with charged
// accounts and for the 30 days ending on it, for everybody and for the
// waiter with most accounts that day; then each of its statements alone over
// the 30 days, to show where the time goes.
#include "BenchSupport.h"

#include "checkout/CashClose.h"
#include "data/Database.h"
#include "data/Log.h"
#include "data/RowValues.h"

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
        double target;
    };
    const Measure measures[] = {
        {"a day, everybody", {day, day, 0}, 200},
        {"a day, one waiter", {day, day, waiter}, 200},
        {"30 days, everybody", {day.addDays(-29), day, 0}, 2000},
        {"30 days, one waiter", {day.addDays(-29), day, waiter}, 2000},
    };
    std::printf("day %s, waiter %d, %d runs, times in ms\n\n", qPrintable(day.toString(Qt::ISODate)), int(waiter),
                runs);
    std::printf("| measure              | accounts | items sold | median   | p95      | target | met  |\n");
    std::printf("|----------------------|----------|------------|----------|----------|--------|------|\n");
    for (const Measure &m : measures) {
        std::optional<CashClose::Figures> figures;
        const Timing t = timeRuns(runs, [&] { figures = CashClose::compute(db, m.filter); });
        if (!figures)
            return 1;
        Money sold;
        for (const CashClose::Sales &c : figures->categories)
            sold += c.qty;
        std::printf("| %-20s | %8lld | %10s | %8.2f | %8.2f | %6.0f | %-4s |\n", m.name,
                    static_cast<long long>(figures->accounts), qPrintable(sold.toPlainString()), t.median, t.p95,
                    m.target, t.median < m.target ? "yes" : "no");
    }

    // each statement alone, over the 30 days, for everybody
    const CashClose::Filter month = measures[2].filter;
    const QVariantList range = {month.first.startOfDay(), month.last.addDays(1).startOfDay(), 0};
    std::printf("\n| statement (30 days, everybody) | median   | p95      |\n");
    std::printf("|--------------------------------|----------|----------|\n");
    for (const SqlStatement &s : CashClose::statements()) {
        const QVariantList values = Database::parameterNames(s.sql).size() == 1 ? QVariantList{0} : range;
        const Timing t = timeRuns(runs, [&] { db.queryRows(s.sql, values); });
        std::printf("| %-30s | %8.2f | %8.2f |\n", s.purpose, t.median, t.p95);
    }
    return 0;
}
