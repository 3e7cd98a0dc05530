// velarmo_generate: a database filled like a busy restaurant over several
// years, to measure the program on: a demo database, then 50 users, 200
// tables, 40 categories, 20,000 articles (2,000 with pictures, 500 of them in
// the category "Banco de pruebas"), 10,000 clients, and for each day of the
// years about 330 closed accounts of 5 items each, with their kitchen and bar
// requests (1,000,000 in five years), the items' links to them and one payment
// each, and one act of the audit trail in twenty accounts; two stations'
// cash drawers opened and closed every day, the day's accounts charged into
// them. Today's service is under way: 40 tables have an open account of 20
// items, the last 3 not yet sent, and one drawer is open. --scale shrinks
// every figure but the users and tables (the tests' medium database is
// --scale 0.03).
//
// Run by hand; see bench/README.md. The rows are made by the server itself
// (EXECUTE BLOCK), ten days per transaction, with forced writes off while it
// runs; index statistics are computed at the end, as after a restore.

#include "BenchSupport.h"
#include "data/FirebirdConnection.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QProcess>

#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

constexpr int kUsers = 50;
constexpr int kTables = 200;
constexpr int kCategories = 40;
constexpr int kDaysPerTransaction = 10;
constexpr auto kBenchCategory = "Banco de pruebas";

// Users, tables, categories, articles and clients up to the given counts
// (the demo rows count). Articles are spread evenly over the categories but
// the benchmark's one; a category in four is a bar category.
const auto kMasterSql = uR"(
EXECUTE BLOCK (usersN INTEGER = ?, tablesN INTEGER = ?, categoriesN INTEGER = ?, articlesN INTEGER = ?,
               clientsN INTEGER = ?)
AS
DECLARE i INTEGER;
DECLARE n INTEGER;
BEGIN
    SELECT COUNT(*) FROM users INTO i;
    WHILE (i < usersN) DO BEGIN
        i = i + 1;
        INSERT INTO users (username, namefull, isAuthorized) VALUES ('mesero' || :i, 'Mesero ' || :i, TRUE);
    END
    SELECT COUNT(*) FROM tables INTO i;
    WHILE (i < tablesN) DO BEGIN
        i = i + 1;
        INSERT INTO tables (description, x, y, id_userAsigned)
        VALUES ('Mesa ' || :i, 1100 + MOD(:i, 20) * 90, (:i / 20) * 90, 4 + MOD(:i, 40));
    END
    SELECT COUNT(*) FROM categories INTO i;
    WHILE (i < categoriesN) DO BEGIN
        i = i + 1;
        INSERT INTO categories (description, color, isBar)
        VALUES ('Categoría ' || :i, 'clMoneyGreen', MOD(:i, 4) = 0);
    END
    SELECT COUNT(*) FROM articles INTO i;
    SELECT COUNT(*) FROM categories INTO n;
    WHILE (i < articlesN) DO BEGIN
        i = i + 1;
        INSERT INTO articles (description, price, id_category)
        VALUES ('Artículo ' || :i, 15 + MOD(:i * 37, 290) + MOD(:i, 2) * 0.5,
                (SELECT id FROM categories ORDER BY id ROWS (MOD(:i, :n) + 1) TO (MOD(:i, :n) + 1)));
    END
    SELECT COUNT(*) FROM clients INTO i;
    WHILE (i < clientsN) DO BEGIN
        i = i + 1;
        INSERT INTO clients (clientName, streetAndNumber, suburb, phone)
        VALUES ('Cliente ' || :i, 'Calle ' || MOD(:i, 300) || ' #' || :i, 'Colonia ' || MOD(:i, 80),
                '33 ' || (10000000 + :i));
    END
END)"_s;

// The closed accounts of `days` days from firstDay: their items, one kitchen
// and one bar request per account when it has items of each (printed, one in
// a hundred cancelled), the items' links to them and one payment; one account
// in twenty has an act of the audit trail, of any kind, on its last article.
const auto kHistorySql = uR"(
EXECUTE BLOCK (firstDay DATE = ?, days INTEGER = ?, perDay INTEGER = ?, itemsPerAccount INTEGER = ?,
               usersN INTEGER = ?, tablesN INTEGER = ?, firstArticle INTEGER = ?, articlesN INTEGER = ?,
               clientsN INTEGER = ?, waysN INTEGER = ?)
AS
DECLARE d INTEGER = 0;
DECLARE k INTEGER;
DECLARE j INTEGER;
DECLARE items INTEGER;
DECLARE account INTEGER;
DECLARE item INTEGER;
DECLARE waiter INTEGER;
DECLARE opened TIMESTAMP;
DECLARE article INTEGER;
DECLARE price NUMERIC(18,4);
DECLARE qty INTEGER;
DECLARE isBar BOOLEAN;
DECLARE idKitchen INTEGER;
DECLARE idBar INTEGER;
DECLARE subtotal NUMERIC(18,4);
BEGIN
    WHILE (d < days) DO BEGIN
        k = 0;
        WHILE (k < perDay) DO BEGIN
            k = k + 1;
            waiter = 1 + TRUNC(RAND() * usersN);
            opened = DATEADD(TRUNC(720 + RAND() * 660) MINUTE TO CAST(DATEADD(:d DAY TO firstDay) AS TIMESTAMP));
            INSERT INTO accounts (id_table, id_client, aliasName, service, persons, dateOpen, dateClose, isOpen,
                                  id_user, id_userCashed)
            VALUES (1 + TRUNC(RAND() * :tablesN),
                    IIF(RAND() < 0.1, 1 + TRUNC(RAND() * :clientsN), 1),
                    'Cuenta 1', 'Comedor', 1 + TRUNC(RAND() * 6), :opened,
                    DATEADD(TRUNC(20 + RAND() * 100) MINUTE TO :opened), FALSE, :waiter, :waiter)
            RETURNING id INTO account;
            items = 1 + TRUNC(RAND() * (2 * itemsPerAccount - 1));
            idKitchen = NULL;
            idBar = NULL;
            subtotal = 0;
            j = 0;
            WHILE (j < items) DO BEGIN
                j = j + 1;
                article = firstArticle + TRUNC(RAND() * articlesN);
                SELECT a.price, c.isBar FROM articles a JOIN categories c ON c.id = a.id_category
                WHERE a.id = :article INTO price, isBar;
                qty = 1 + TRUNC(RAND() * RAND() * 3);
                IF (isBar AND idBar IS NULL) THEN
                    INSERT INTO bar (id_account, id_user, dateCreated, isPrinted, isCanceled)
                    VALUES (:account, :waiter, DATEADD(3 MINUTE TO :opened), TRUE, RAND() < 0.01)
                    RETURNING id INTO idBar;
                IF (NOT isBar AND idKitchen IS NULL) THEN
                    INSERT INTO kitchen (id_account, id_user, dateCreated, isPrinted, isCanceled)
                    VALUES (:account, :waiter, DATEADD(5 MINUTE TO :opened), TRUE, RAND() < 0.01)
                    RETURNING id INTO idKitchen;
                INSERT INTO account_items (id_account, qty, id_article, price, amount, isBar, id_kitchen, id_bar)
                VALUES (:account, :qty, :article, :price, :qty * :price, :isBar,
                        IIF(:isBar, NULL, :idKitchen), IIF(:isBar, :idBar, NULL))
                RETURNING id INTO item;
                IF (isBar) THEN
                    INSERT INTO bar_items (id_bar, id_accountItem) VALUES (:idBar, :item);
                ELSE
                    INSERT INTO kitchen_items (id_kitchen, id_accountItem) VALUES (:idKitchen, :item);
                subtotal = subtotal + qty * price;
            END
            UPDATE accounts SET subtotal = :subtotal, totalWaysPay = :subtotal WHERE id = :account;
            INSERT INTO account_waysPay (id_account, id_wayPay, amount)
            VALUES (:account, 1 + TRUNC(RAND() * RAND() * :waysN), :subtotal);
            IF (RAND() < 0.05) THEN
                INSERT INTO audit_trail (dateCreated, kind, id_user, id_account, aliasName, id_article, qtyBefore,
                                         qtyAfter, priceBefore, priceAfter)
                VALUES (DATEADD(10 MINUTE TO :opened), 1 + TRUNC(RAND() * 8), :waiter, :account, 'Cuenta 1',
                        :article, :qty + 1, :qty, :price, :price);
        END
        d = d + 1;
    END
END)"_s;

// The drawer sessions of `days` days from firstDay: two stations' cash
// drawers, each opened every day at 11:00 with a float and closed at 23:30,
// with cash put in and taken out, and the day's accounts charged on them
// (half on each) belonging to their session; counted a little over or short.
const auto kDrawerSql = uR"(
EXECUTE BLOCK (firstDay DATE = ?, days INTEGER = ?, stationA INTEGER = ?, stationB INTEGER = ?, usersN INTEGER = ?)
AS
DECLARE d INTEGER = 0;
DECLARE k INTEGER;
DECLARE station INTEGER;
DECLARE session INTEGER;
DECLARE cashier INTEGER;
DECLARE opened TIMESTAMP;
DECLARE expected NUMERIC(18,4);
BEGIN
    WHILE (d < days) DO BEGIN
        opened = CAST(DATEADD(:d DAY TO firstDay) AS TIMESTAMP);
        k = 0;
        WHILE (k < 2) DO BEGIN
            station = IIF(k = 0, stationA, stationB);
            cashier = 1 + TRUNC(RAND() * usersN);
            INSERT INTO drawer_sessions (id_station, id_user, dateOpen, openingFloat, dateClose, id_userClosed)
            VALUES (:station, :cashier, DATEADD(11 HOUR TO :opened), 1000, DATEADD(1410 MINUTE TO :opened), :cashier)
            RETURNING id INTO session;
            INSERT INTO drawer_moves (id_drawer, id_user, dateCreated, amount, reason)
            VALUES (:session, :cashier, DATEADD(14 HOUR TO :opened), 500, 'Cambio del banco');
            INSERT INTO drawer_moves (id_drawer, id_user, dateCreated, amount, reason)
            VALUES (:session, :cashier, DATEADD(20 HOUR TO :opened), -2000, 'Retiro parcial');
            UPDATE accounts SET id_drawer = :session, id_station = :station
            WHERE dateClose >= :opened AND dateClose < DATEADD(1 DAY TO :opened) AND MOD(id, 2) = :k;
            SELECT 1000 + 500 - 2000 + COALESCE(SUM(p.amount), 0) - COALESCE(SUM(a.change), 0) FROM accounts a
            LEFT JOIN account_waysPay p ON p.id_account = a.id WHERE a.id_drawer = :session INTO expected;
            UPDATE drawer_sessions SET expected = :expected, counted = :expected + TRUNC(RAND() * 21) - 10
            WHERE id = :session;
            k = k + 1;
        END
        d = d + 1;
    END
END)"_s;

// Today's open accounts: one of 20 items on each of `count` tables, all but
// the last 3 sent in one kitchen and one bar request. The subtotal trigger is
// active again, so the accounts add their items up as in service.
const auto kOpenAccountsSql = uR"(
EXECUTE BLOCK (openN INTEGER = ?, usersN INTEGER = ?, tablesN INTEGER = ?, firstArticle INTEGER = ?,
               articlesN INTEGER = ?)
AS
DECLARE k INTEGER = 0;
DECLARE j INTEGER;
DECLARE account INTEGER;
DECLARE item INTEGER;
DECLARE waiter INTEGER;
DECLARE article INTEGER;
DECLARE price NUMERIC(18,4);
DECLARE isBar BOOLEAN;
DECLARE idKitchen INTEGER;
DECLARE idBar INTEGER;
BEGIN
    WHILE (k < openN) DO BEGIN
        k = k + 1;
        waiter = 1 + MOD(k, usersN);
        INSERT INTO accounts (id_table, aliasName, service, persons, dateOpen, id_user)
        VALUES (1 + MOD(:k * 5, :tablesN), 'Cuenta 1', 'Comedor', 4, DATEADD(-1 HOUR TO CURRENT_TIMESTAMP), :waiter)
        RETURNING id INTO account;
        INSERT INTO kitchen (id_account, id_user, isPrinted) VALUES (:account, :waiter, TRUE) RETURNING id INTO idKitchen;
        INSERT INTO bar (id_account, id_user, isPrinted) VALUES (:account, :waiter, TRUE) RETURNING id INTO idBar;
        j = 0;
        WHILE (j < 20) DO BEGIN
            j = j + 1;
            article = firstArticle + MOD(k * 101 + j * 37, articlesN);
            SELECT a.price, c.isBar FROM articles a JOIN categories c ON c.id = a.id_category
            WHERE a.id = :article INTO price, isBar;
            INSERT INTO account_items (id_account, qty, id_article, price, amount, isBar)
            VALUES (:account, 1, :article, :price, :price, :isBar)
            RETURNING id INTO item;
            IF (j <= 17 AND isBar) THEN BEGIN
                UPDATE account_items SET id_bar = :idBar WHERE id = :item;
                INSERT INTO bar_items (id_bar, id_accountItem) VALUES (:idBar, :item);
            END
            IF (j <= 17 AND NOT isBar) THEN BEGIN
                UPDATE account_items SET id_kitchen = :idKitchen WHERE id = :item;
                INSERT INTO kitchen_items (id_kitchen, id_accountItem) VALUES (:idKitchen, :item);
            END
        END
    END
END)"_s;

// Statistics of every index, as a restore computes them, so the optimizer
// chooses as it would on a database that has lived for years.
const auto kStatisticsSql = uR"(
EXECUTE BLOCK
AS
DECLARE name VARCHAR(63);
BEGIN
    FOR SELECT TRIM(RDB$INDEX_NAME) FROM RDB$INDICES WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 INTO name DO
        EXECUTE STATEMENT 'SET STATISTICS INDEX ' || name;
END)"_s;

// --look-big: Firebird estimates a table's rows from its data pages (their
// count times what fits on one, judged by the records of the first). A blob
// shorter than a page is stored on a data page of its table, one to a page:
// a blob on one row in five multiplies the pages, and what the engine
// believes, by about 1 + page / (5 × record), some 25 to 80 times for these
// tables. The plans a big restaurant's database gets, on a small one. The
// blobs live in a column of their own that nothing else reads.
const QStringList kGrowingTables = {
    u"accounts"_s,        u"account_items"_s,   u"account_waysPay"_s, u"kitchen"_s,  u"bar"_s,
    u"kitchen_items"_s,   u"bar_items"_s,       u"audit_trail"_s,     u"articles"_s, u"clients"_s,
    u"drawer_sessions"_s, u"drawer_moves"_s,
};
constexpr int kLookBigRowStep = 5;
constexpr int kLookBigBlobBytes = 7000; // of a page of 8192

class Generator
{
public:
    explicit Generator(FirebirdConnection &connection) : m_connection(connection) {}

    // Runs sql in a transaction of its own; false (said on stderr) on failure.
    bool run(const char *what, const QString &sql, const QVariantList &params = {},
             FirebirdConnection::Result *result = nullptr)
    {
        FirebirdConnection::Error error;
        FirebirdConnection::Result ignored;
        if (!m_connection.begin(60, &error) ||
            !m_connection.execute(sql, params, -1, result ? result : &ignored, &error) ||
            !m_connection.commit(&error)) {
            m_connection.rollback();
            std::fprintf(stderr, "%s failed: %s\n", what, qPrintable(error.text));
            return false;
        }
        return true;
    }

    int count(const QString &sql)
    {
        FirebirdConnection::Result result;
        if (!run("count", sql, {}, &result) || result.rows.isEmpty())
            return -1;
        return result.rows.first().value(0).toInt();
    }

private:
    FirebirdConnection &m_connection;
};

bool forcedWrites(const QString &path, bool on)
{
    QProcess gfix;
    gfix.setProcessChannelMode(QProcess::ForwardedChannels);
    gfix.start(u"gfix"_s, {u"-write"_s, on ? u"sync"_s : u"async"_s, u"-user"_s, u"SYSDBA"_s, path});
    return gfix.waitForFinished(60'000) && gfix.exitStatus() == QProcess::NormalExit && gfix.exitCode() == 0;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(u"Fills a new database like a busy restaurant over several years."_s);
    parser.addHelpOption();
    const QCommandLineOption pathOption(u"path"_s, u"The database to make (must not exist)."_s, u"file"_s);
    const QCommandLineOption yearsOption(u"years"_s, u"Years of service."_s, u"n"_s, u"5"_s);
    const QCommandLineOption scaleOption(u"scale"_s, u"Fraction of every figure but users and tables."_s, u"x"_s,
                                         u"1"_s);
    const QCommandLineOption noStatisticsOption(
        u"no-statistics"_s, u"Leave the index statistics as the indexes were made, on empty tables."_s);
    const QCommandLineOption lookBigOption(
        u"look-big"_s, u"Make the engine believe the tables that grow with the years some 30 times as big."_s);
    parser.addOptions({pathOption, yearsOption, scaleOption, noStatisticsOption, lookBigOption});
    parser.process(app);
    const QString path = parser.value(pathOption);
    const int years = parser.value(yearsOption).toInt();
    const double scale = parser.value(scaleOption).toDouble();
    if (path.isEmpty() || years < 1 || years > 20 || scale <= 0 || scale > 4) {
        std::fprintf(stderr, "--path is required; --years 1 to 20; --scale above 0, at most 4\n");
        return 2;
    }
    if (QFileInfo::exists(path)) {
        std::fprintf(stderr, "%s exists; the generator makes a new database\n", qPrintable(path));
        return 2;
    }
    const auto scaled = [scale](double n) { return qMax(1, int(n * scale + 0.5)); };
    const int articles = qMax(600, scaled(20000));
    const int benchArticles = qMin(500, qMax(100, scaled(500)));
    const int otherPictures = scaled(1500);
    const int clients = scaled(10000);
    const int days = years * 365;
    const int perDay = scaled(600000.0 / (5 * 365));
    const int openAccounts = 40;

    QElapsedTimer total;
    total.start();
    QTemporaryDir unused;
    if (demoDatabase(path, unused).isEmpty() || !forcedWrites(path, false))
        return 1;
    FirebirdConnection connection;
    FirebirdConnection::Error error;
    if (!connection.attach(QFileInfo(path).absoluteFilePath(), u"SYSDBA"_s, {}, 10, &error)) {
        std::fprintf(stderr, "cannot open %s: %s\n", qPrintable(path), qPrintable(error.text));
        return 1;
    }
    Generator g(connection);

    // master data; the benchmark's category comes last, so the history's
    // articles are the evenly spread ones
    if (!g.run("master data", kMasterSql, {kUsers, kTables, kCategories - 1, articles - benchArticles, clients}))
        return 1;
    const int firstArticle = g.count(u"SELECT MIN(id) FROM articles"_s);
    const int articlesN = g.count(u"SELECT COUNT(*) FROM articles"_s);
    FirebirdConnection::Result category;
    if (!g.run("the benchmark's category",
               u"INSERT INTO categories (description, color) VALUES (?, 'clSkyBlue') RETURNING id"_s,
               {QString::fromLatin1(kBenchCategory)}, &category))
        return 1;
    const int idCategory = category.rows.first().value(0).toInt();
    qint64 pictureBytes = 0;
    for (int i = 0; i < benchArticles; ++i) {
        const QByteArray png = picturePng(i);
        pictureBytes += png.size();
        if (!g.run("an article with a picture",
                   u"INSERT INTO articles (description, price, id_category, image) VALUES (?, ?, ?, ?)"_s,
                   {u"Prueba %1"_s.arg(i + 1, 3, 10, QChar(u'0')), 10.0 + i, idCategory, png}))
            return 1;
    }
    const int step = qMax(1, (articlesN - 1) / qMax(1, otherPictures));
    for (int i = 0; i < otherPictures; ++i) {
        const QByteArray png = picturePng(benchArticles + i);
        pictureBytes += png.size();
        if (!g.run("a picture", u"UPDATE articles SET image = ? WHERE id = ?"_s, {png, firstArticle + i * step}))
            return 1;
    }
    std::printf("master data: %d users, %d tables, %d categories, %d articles (%d with pictures, %lld KB), "
                "%d clients: %.1f s\n",
                kUsers, kTables, kCategories, articlesN + benchArticles, benchArticles + otherPictures,
                pictureBytes / 1024, clients, double(total.elapsed()) / 1000);
    std::fflush(stdout);

    // the years of service, the items adding up their accounts themselves
    if (!g.run("pausing the subtotal trigger", u"ALTER TRIGGER account_items_sum_subtotal INACTIVE"_s))
        return 1;
    const int ways = g.count(u"SELECT COUNT(*) FROM waysPay"_s);
    QList<int> drawerStations;
    for (int i = 1; i <= 2; ++i) {
        FirebirdConnection::Result station;
        if (!g.run("a cash drawer's station", u"INSERT INTO stations (name, code) VALUES (?, ?) RETURNING id"_s,
                   {u"Caja %1"_s.arg(i), u"GEN-%1"_s.arg(i)}, &station))
            return 1;
        drawerStations.append(station.rows.first().value(0).toInt());
    }
    const QDate first = QDate::currentDate().addDays(-days);
    for (int d = 0; d < days; d += kDaysPerTransaction) {
        const int n = qMin(kDaysPerTransaction, days - d);
        if (!g.run("history", kHistorySql,
                   {first.addDays(d), n, perDay, 5, kUsers, kTables, firstArticle, articlesN, clients, ways}) ||
            !g.run("drawer sessions", kDrawerSql,
                   {first.addDays(d), n, drawerStations.at(0), drawerStations.at(1), kUsers}))
            return 1;
        if ((d / kDaysPerTransaction) % 18 == 17 || d + n == days) {
            std::printf("  %d of %d days: %.1f s\n", d + n, days, double(total.elapsed()) / 1000);
            std::fflush(stdout);
        }
    }
    if (!g.run("resuming the subtotal trigger", u"ALTER TRIGGER account_items_sum_subtotal ACTIVE"_s) ||
        !g.run("open accounts", kOpenAccountsSql, {openAccounts, kUsers, kTables, firstArticle, articlesN}) ||
        !g.run("today's open drawer",
               u"INSERT INTO drawer_sessions (id_station, openStation, id_user, openingFloat) VALUES (?, ?, 2, 1000)"_s,
               {drawerStations.at(0), drawerStations.at(0)}) ||
        (!parser.isSet(noStatisticsOption) && !g.run("index statistics", kStatisticsSql)))
        return 1;
    if (parser.isSet(lookBigOption)) {
        const QByteArray blob(kLookBigBlobBytes, 'x');
        for (const QString &table : kGrowingTables)
            if (!g.run("a table made to look big", u"ALTER TABLE %1 ADD lookBig BLOB SUB_TYPE 0"_s.arg(table)) ||
                !g.run("a table made to look big",
                       u"UPDATE %1 SET lookBig = ? WHERE MOD(id, %2) = 0"_s.arg(table).arg(kLookBigRowStep), {blob}))
                return 1;
        std::printf("the big tables look some 30 times their size: %.1f s\n", double(total.elapsed()) / 1000);
    }

    std::printf("rows: %d accounts, %d items, %d requests, %d request links, %d payments, %d audit acts\n",
                g.count(u"SELECT COUNT(*) FROM accounts"_s), g.count(u"SELECT COUNT(*) FROM account_items"_s),
                g.count(u"SELECT (SELECT COUNT(*) FROM kitchen) + (SELECT COUNT(*) FROM bar) FROM RDB$DATABASE"_s),
                g.count(u"SELECT (SELECT COUNT(*) FROM kitchen_items) + (SELECT COUNT(*) FROM bar_items) "
                        u"FROM RDB$DATABASE"_s),
                g.count(u"SELECT COUNT(*) FROM account_waysPay"_s), g.count(u"SELECT COUNT(*) FROM audit_trail"_s));
    connection.detach();
    if (!forcedWrites(path, true))
        return 1;
    std::printf("%s: %.1f s, %lld MB\n", qPrintable(path), double(total.elapsed()) / 1000,
                QFileInfo(path).size() / (1024 * 1024));
    return 0;
}
