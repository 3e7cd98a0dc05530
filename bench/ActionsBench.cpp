// velarmo_bench_actions: what a waiter waits for on a database of years, for
// each action through the program's own main window (offscreen), against the
// raw statements the action ran: the same texts and values, replayed straight
// on the client library in one transaction with nothing around them. Run by
// hand on a database from velarmo_generate; see bench/README.md.

#include "admin/UnArticles.h"
#include "admin/UnClients.h"
#include "BenchSupport.h"
#include "checkout/AccountsPage.h"
#include "checkout/AccountsSection.h"
#include "data/ChangeNotifier.h"
#include "data/Database.h"
#include "data/FilterUsers.h"
#include "data/FirebirdConnection.h"
#include "data/Login.h"
#include "data/MasterRecords.h"
#include "data/Session.h"
#include "floor/FloorPage.h"
#include "floor/FloorPlan.h"
#include "floor/FloorSection.h"
#include "floor/ServiceModel.h"
#include "floor/TableAccounts.h"
#include "ordering/AccountItems.h"
#include "ordering/AccountSection.h"
#include "ordering/MenuBrowser.h"
#include "ordering/MenuPanel.h"
#include "ordering/UnInsertUpdateAccountItem.h"
#include "platform/Printing.h"
#include "requests/RequestsPage.h"
#include "requests/RequestsSection.h"
#include "shell/UnMain.h"
#include "widgets/DaysUserFilter.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDateEdit>
#include <QDir>
#include <QElapsedTimer>
#include <QFontMetrics>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTimer>
#include <QUuid>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <tuple>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// Printers that take every document and throw it away once laid out: the
// text is measured as on an 80 mm roll at 203 dpi, so a ticket's layout costs
// what it costs, without a print system's own time.
class DiscardPrinting final : public PrintingFacility
{
    // Nothing is painted: the 8 x 8 image is only a device with a printer's resolution for
    // QFontMetrics to measure against, and textOut counts characters instead of drawing them.
    class Surface final : public PrintSurface
    {
    public:
        Surface() : m_device(8, 8, QImage::Format_Mono)
        {
            // QImage takes dots per metre: 203 dots per inch / 0.0254 m per inch is about 7992.
            // Both axes need it, or text heights would be measured at another resolution than
            // widths.
            m_device.setDotsPerMeterX(7992); // 203 dpi
            m_device.setDotsPerMeterY(7992);
        }
        // 575 dots at 7992 per metre are about 72 mm, the part of the 80 mm roll a line may fill.
        int pageWidth() const override { return 575; }
        void setFont(const PrintFont &font) override { m_font = font; }
        PrintFont font() const override { return m_font; }
        int textWidth(const QString &text) const override { return metrics().horizontalAdvance(text); }
        int textHeight(const QString &) const override { return metrics().height(); }
        void textOut(int, int, const QString &text) override { m_drawn += text.size(); }
        void drawPicture(const QRect &, const QImage &) override {}
        bool end() override { return true; }

    private:
        // Built anew on each call from the current font, so a measure taken after setFont cannot
        // use the previous font's widths.
        QFontMetrics metrics() const { return QFontMetrics(m_font.toQFont(), &m_device); }
        QImage m_device;
        PrintFont m_font;
        qsizetype m_drawn = 0;
    };

public:
    // main writes these same three names into the station's row as its kitchen, bar and ticket
    // printers; change them in both places.
    QStringList printers() override { return {u"Cocina"_s, u"Barra"_s, u"Caja"_s}; }
    std::unique_ptr<PrintSurface> begin(const QString &, const QString &) override
    {
        return std::make_unique<Surface>();
    }
    QStringList fonts() override { return {}; }
};

// One statement as the database's observer reported it; the values stay in the order the text
// takes them, which is what lets replay run it unchanged.
struct Statement
{
    QString sql;
    QVariantList values;
};

// Both lists grow by one for each call of the time lambda in main, so entry i of each belongs to
// the same run. A replay that failed leaves -1 in raw.
struct Samples
{
    std::vector<double> program; // ms
    std::vector<double> raw;
};

// The statements again, straight on the client library, in one transaction,
// committed: what the action's database work costs at the least. Rows they
// write again land in the bench's own accounts, which go at the end.
// Milliseconds, or -1 when a statement failed.
double replay(FirebirdConnection &raw, const QList<Statement> &statements)
{
    // Started before begin and read after commit, so the cost of the transaction itself is part of
    // the raw time.
    QElapsedTimer timer;
    timer.start();
    FirebirdConnection::Error error;
    FirebirdConnection::Result result;
    if (!raw.begin(3, &error))
        return -1;
    for (const Statement &s : statements) {
        // an action's id is stored once: the replay marks its own
        const bool marksDone = s.sql.startsWith(u"INSERT INTO done_actions"_s);
        // The whole value list is replaced by one fresh id of 16 raw bytes, so this holds only
        // while that insert takes a single parameter. The recorded id was already stored by the
        // program's own run.
        const QVariantList values = marksDone ? QVariantList{QUuid::createUuid().toRfc4122()} : s.values;
        if (!raw.execute(s.sql, values, -1, &result, &error)) {
            std::fprintf(stderr, "replay failed: %s\n  %s\n", qPrintable(error.text), qPrintable(s.sql));
            // Undoes what the earlier statements of this replay wrote and ends the transaction, so
            // that the next replay can begin its own.
            raw.rollback();
            return -1;
        }
    }
    if (!raw.commit(&error))
        return -1;
    return double(timer.nsecsElapsed()) / 1e6;
}

// Deferred deletions are sent explicitly because processEvents called outside a running event loop
// does not deliver them. Within a timed action this adds the removal of old widgets and the
// pending layout and paint events to the measure.
void settle()
{
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QApplication::processEvents();
}

// Until a read in the background is delivered (not timed: the screen answers meanwhile).
void settleUntil(const std::function<bool()> &done)
{
    // There is no time limit, so done has to turn true in the end. Events must keep running here,
    // since the awaited result is delivered through them.
    while (!done())
        QApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
}

// Accepts the item dialog as soon as it is on screen.
void acceptItemDialogWhenShown()
{
    // Has to be called before the click that opens the dialog: while a modal dialog runs, only
    // something already waiting in the event loop can press its button. The timer has no parent
    // and deletes itself, but only once it has found the dialog.
    auto *timer = new QTimer;
    timer->setInterval(0);
    QObject::connect(timer, &QTimer::timeout, [timer] {
        auto *dialog = qobject_cast<TFrInsertUpdateAccountItem *>(QApplication::activeModalWidget());
        if (dialog && dialog->isVisible()) {
            // Stopped before the click, so that events handled during the click's own work cannot
            // bring this handler back and press OK a second time.
            timer->stop();
            timer->deleteLater();
            dialog->BtnOk->click();
        }
    });
    timer->start();
}

// The target is judged on the median alone and strictly: a median of exactly 20 against a target
// of 20 prints NO. The 95th percentile is shown but decides nothing. A raw median of 0 or less
// prints a ratio of 0.
void printRow(const char *what, const Samples &s, double target)
{
    // quantile picks a sample and does not interpolate: with 20 runs the median is the 10th
    // smallest (ceil(0.5 x 20) = 10) and the p95 the 19th, the second slowest.
    const double median = quantile(s.program, 0.5);
    const double raw = quantile(s.raw, 0.5);
    std::printf("| %-44s | %8.2f | %8.2f | %8.2f | %5.2f | %6.0f | %-4s |\n", what, median, quantile(s.program, 0.95),
                raw, raw > 0 ? median / raw : 0.0, target, median < target ? "yes" : "NO");
    std::fflush(stdout);
}

} // namespace

int main(int argc, char *argv[])
{
    // Must come before QApplication, which chooses its platform plugin when constructed. A value
    // already in the environment is kept, so the bench can also run on a real screen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(u"Times of the waiters' actions on a database of years."_s);
    parser.addHelpOption();
    const QCommandLineOption pathOption(u"path"_s, u"Database made by velarmo_generate."_s, u"file"_s);
    const QCommandLineOption runsOption(u"runs"_s, u"Timed runs per action (at most 30)."_s, u"n"_s, u"20"_s);
    parser.addOptions({pathOption, runsOption});
    parser.process(app);
    // Made absolute now because the current folder changes below, and the raw connection still
    // opens the database by this path afterwards.
    const QString path = QFileInfo(parser.value(pathOption)).absoluteFilePath();
    // Text that is not a number gives 0, which the check below refuses along with numbers out of
    // range.
    const int runs = parser.value(runsOption).toInt();
    if (parser.value(pathOption).isEmpty() || !QFileInfo::exists(path) || runs < 1 || runs > 30) {
        std::fprintf(stderr, "--path of an existing database is required; --runs 1 to 30\n");
        return 2;
    }

    // the station works in a folder of its own, on the database as its
    // default file name
    QTemporaryDir folder;
    // A link, not a copy: everything the bench writes goes into the given database itself, hence
    // the deletions at the end.
    if (!QFile::link(path, folder.filePath(u"database.fdb"_s)))
        return 1;
    QDir::setCurrent(folder.path());
    qputenv("VELARMO_PROCESSOR_ID", "BFEBFBFF000A0BE7");

    StderrMessages messages;
    ChangeNotifier notifier;
    DiscardPrinting printing;
    TFrMain window(&messages);
    window.setPrinting(&printing);
    window.setWelcomeDelay(0);
    window.resize(1366, 768);
    window.show();
    QElapsedTimer started;
    started.start();
    // The window reaches its input page through events, so they are pumped for at most 30 seconds.
    // The check below tells a timeout from a start, and also asks for an open database.
    while (window.currentPage() != TFrMain::TabInput && started.elapsed() < 30'000)
        QApplication::processEvents(QEventLoop::AllEvents, 50);
    Database &db = window.db();
    if (window.currentPage() != TFrMain::TabInput || !db.isOpen()) {
        std::fprintf(stderr, "the station did not start on %s\n", qPrintable(path));
        return 1;
    }
    FirebirdConnection raw;
    FirebirdConnection::Error rawError;
    // A second connection to the same file, beside the program's own. Its statements do not pass
    // through db, so the observer set on db never records a replay.
    if (!raw.attach(path, u"SYSDBA"_s, {}, 10, &rawError)) {
        std::fprintf(stderr, "raw connection: %s\n", qPrintable(rawError.text));
        return 1;
    }

    // the bench's own 20-item accounts, one per run, on free tables; its
    // printers on this station
    const quint16 idPc = window.session().idPc;
    db.execSQL(u"UPDATE stations SET kitchen = 'Cocina', bar = 'Barra', ticket = 'Caja' WHERE id = :id"_s, {idPc});
    // 30 is also the upper limit of --runs: each run takes a table of its own, so raising one
    // means raising the other.
    const QList<TArrayOfVariant> freeTables =
        db.queryRows(u"SELECT FIRST 30 id FROM tables WHERE isFree AND NOT isDeleted AND isAvailable ORDER BY id"_s);
    const QList<TArrayOfVariant> menuArticles =
        db.queryRows(u"SELECT FIRST 40 a.id FROM articles a JOIN categories c ON c.id = a.id_category "
                     u"WHERE c.description STARTING 'Categor' AND NOT a.isDeleted ORDER BY a.id"_s);
    const TArrayOfVariant benchCategory =
        db.queryRow(u"SELECT id, description, color FROM categories WHERE description = 'Banco de pruebas'"_s);
    const TArrayOfVariant otherCategory =
        db.queryRow(u"SELECT FIRST 1 id, description, color FROM categories "
                    u"WHERE isAvailable AND description STARTING 'Categor' ORDER BY description"_s);
    const int benchArticles =
        db.queryValue(u"SELECT COUNT(*) FROM articles WHERE id_category = :c"_s, {benchCategory.value(0)}).toInt();
    // Checked before any account is inserted. The loops below index these lists without looking
    // again: table i for run i, and articles up to position 39.
    if (freeTables.size() < runs || menuArticles.size() < 40 || benchCategory.isEmpty() || otherCategory.isEmpty()) {
        std::fprintf(stderr, "not a database of velarmo_generate (free tables, articles, the bench category)\n");
        return 1;
    }
    // Position matters: the first entries, one per run, are the 20-item accounts, and
    // accounts.at(i) is the one on freeTables.at(i). The fill-up accounts are appended after them,
    // so that the end can delete both kinds from one list.
    QList<int> accounts;
    for (int i = 0; i < runs; ++i) {
        const int idTable = freeTables.at(i).value(0).toInt();
        const int idAccount = db.queryValue(u"INSERT INTO accounts (id_table, aliasName, persons, id_user) "
                                            u"VALUES (:t, 'Banco', 2, 2) RETURNING id"_s,
                                            {idTable})
                                  .toInt();
        accounts.append(idAccount);
        for (int j = 0; j < 20; ++j) {
            // Shifted by one article per run, so that the accounts differ, and wrapped at 40: run
            // 0 takes articles 0 to 19, run 25 takes 25 to 39 and then 0 to 4.
            const int idArticle = menuArticles.at((i + j) % 40).value(0).toInt();
            db.execSQL(u"INSERT INTO account_items (id_account, qty, id_article, price, amount, isBar) "
                       u"SELECT :account, 1, a.id, a.price, a.price, c.isBar FROM articles a "
                       u"JOIN categories c ON c.id = a.id_category WHERE a.id = :article"_s,
                       {idAccount, idArticle});
        }
    }

    // a busy night: 150 open accounts on the floor, the generator's and the
    // bench's with more of 5 items (the last unsent) on tables already taken
    const QList<TArrayOfVariant> takenTables =
        db.queryRows(u"SELECT id FROM tables WHERE NOT isFree AND NOT isDeleted AND isAvailable ORDER BY id"_s);
    // Counted after the 20-item accounts went in, so they are part of the 150.
    const int openBefore = db.queryValue(u"SELECT COUNT(*) FROM accounts WHERE isOpen"_s).toInt();
    // any request of the generator's, for the items told sent
    const QVariant sentWith = db.queryValue(u"SELECT FIRST 1 id FROM kitchen"_s);
    // With 60 open accounts this adds 90; with 150 or more, none. The tables are reused in turn:
    // with 40 taken ones, account 40 goes on the first again, so a table can hold several
    // accounts.
    for (int i = 0; i < 150 - openBefore && !takenTables.isEmpty(); ++i) {
        const int idAccount = db.queryValue(u"INSERT INTO accounts (id_table, aliasName, persons, id_user) "
                                            u"VALUES (:t, :alias, 2, 2) RETURNING id"_s,
                                            {takenTables.at(i % takenTables.size()).value(0), u"Banco %1"_s.arg(i)})
                                  .toInt();
        accounts.append(idAccount);
        // Items 0 to 3 carry the request's id and item 4 a null one. The CAST is needed because
        // Firebird cannot infer the type of a bare parameter in a select list.
        for (int j = 0; j < 5; ++j)
            db.execSQL(u"INSERT INTO account_items (id_account, qty, id_article, price, amount, isBar, id_kitchen) "
                       u"SELECT :account, 1, a.id, a.price, a.price, c.isBar, CAST(:sent AS INTEGER) FROM articles a "
                       u"JOIN categories c ON c.id = a.id_category WHERE a.id = :article"_s,
                       {idAccount, j < 4 ? sentWith : QVariant(), menuArticles.at(j).value(0)});
    }

    std::printf("velarmo_bench_actions: %s, %d runs, times in ms, offscreen at 1366 x 768\n", qPrintable(path), runs);
    std::printf("%d open accounts on the floor\n", db.queryValue(u"SELECT COUNT(*) FROM accounts WHERE isOpen"_s).toInt());
    std::printf("%d accounts, %d items, %d articles\n\n", db.queryValue(u"SELECT COUNT(*) FROM accounts"_s).toInt(),
                db.queryValue(u"SELECT COUNT(*) FROM account_items"_s).toInt(),
                db.queryValue(u"SELECT COUNT(*) FROM articles"_s).toInt());
    std::printf("| %-44s | median   | p95      | raw      | ratio | target | met  |\n", "action");
    std::printf(
        "|----------------------------------------------|----------|----------|----------|-------|--------|------|\n");

    QList<Statement> recorded;
    // Set only now, so that the inserts above are not recorded. It holds a reference to recorded
    // and is taken off again before the final clean-up.
    db.setStatementObserver([&recorded](const QString &sql, const QVariantList &values) {
        recorded.append({sql, values});
    });
    QElapsedTimer timer;
    // Times one action and then replays what it ran. The list is emptied first, because untimed
    // steps between measures are recorded too; the clock is read before the replay, which
    // therefore adds nothing to the program's time. An action that draws has to call settle itself
    // to have that counted. Returns the number of statements.
    const auto time = [&](Samples &s, const std::function<void()> &action) {
        recorded.clear();
        timer.start();
        action();
        s.program.push_back(double(timer.nsecsElapsed()) / 1e6);
        const QList<Statement> statements = recorded;
        s.raw.push_back(replay(raw, statements));
        return statements.size();
    };

    // logging in: the password check, the failures and the permissions
    Samples login;
    // A session apart from the window's, so that logging in over and over leaves the window's own
    // session alone until the real login below.
    TSession session;
    TUser maria;
    // The same user id as in the accounts inserted above, so they are this waiter's own.
    maria.id = 2;
    maria.username = u"maria"_s;
    session.idPc = window.session().idPc;
    // The first two rounds are dropped by emptying the lists after each: with 20 runs there are 22
    // logins, and rounds 2 to 21 remain.
    for (int i = 0; i < runs + 2; ++i) {
        Samples &s = login;
        time(s, [&] { Login::logIn(db, session, maria, u"1234"_s); });
        if (i < 2) { // warming up
            s.program.clear();
            s.raw.clear();
        }
    }
    printRow("login (the password hash is 20 ms by design)", login, 100);

    auto *page = window.findChild<FloorPage *>(u"TabTablesFisical"_s);
    auto *account = window.findChild<AccountSection *>();
    auto *menu = window.findChild<MenuPanel *>();
    if (!page || !account || !menu) {
        std::fprintf(stderr, "the main window's parts were not found\n");
        return 1;
    }
    // log in through the window, as a waiter does
    if (Login::logIn(db, window.session(), maria, u"1234"_s) != Login::Outcome::LoggedIn) {
        std::fprintf(stderr, "maria could not log in\n");
        return 1;
    }
    // Opened once untimed, so that the first timed run does not also pay for the first showing of
    // the floor.
    window.BtnSectionClick(TFrMain::TabTablesFisical);
    settle();

    // the same actions' database work through the program's core alone (no
    // widget): what the program adds to the raw statements
    ServiceModel core(db);
    // The core model is separate from window.service(), so loading tables and accounts into it
    // does not change what the window shows.
    auto *floorSection = window.findChild<FloorSection *>();
    Samples floorCore, tableCore, addCore, menuCore, tapCore;
    Samples floor, table, add, request, menuCold, menuWarm, tap, floorRefresh;
    // By index: 0 floor, 1 table, 2 add, 3 request, 4 menu cold, 5 menu warm, 6 tap, 7 floor
    // refreshed. Each run overwrites them, so the counts printed are those of the last run.
    qsizetype statementsOf[8] = {};
    // The steps of a run build on each other: choosing the table puts account i on screen, and the
    // adding, the taps and the request then act on that account. Moving one before the table's
    // click would measure another account.
    for (int i = 0; i < runs; ++i) {
        const auto idTable = quint16(freeTables.at(i).value(0).toInt());
        statementsOf[0] = time(floor, [&] {
            window.BtnSectionClick(TFrMain::TabTablesFisical);
            settle();
        });
        time(floorCore, [&] { FloorPlan::load(db); });
        statementsOf[7] = time(floorRefresh, [&] {
            floorSection->refreshTablesFisical();
            settle();
        });
        time(tableCore, [&] {
            const QList<TTable> &tables = floorSection->tables();
            const auto t =
                std::find_if(tables.cbegin(), tables.cend(), [&](const TTable &r) { return r.id == idTable; });
            TableAccounts::mayTakeTable(db, window.session(), *t, TableAccounts::openingOption(db));
            core.selectTable(idTable);
            // The model is reused from run to run, so the account of the previous table is cleared
            // before this table's are loaded.
            core.setIdAccount(0);
            core.loadTable();
            core.showAccountAt(0);
        });
        statementsOf[1] = time(table, [&] {
            emit page->tableClicked(idTable);
            settle();
        });
        // Holds only at this point of the run, before anything is added to the account. Without
        // the check, the measures that follow could be taken on another account or an empty one
        // and still look plausible.
        if (window.service().idAccount() != accounts.at(i) || window.service().items().size() != 20) {
            std::fprintf(stderr, "the table did not show its 20-item account\n");
            return 1;
        }
        statementsOf[2] = time(add, [&] {
            acceptItemDialogWhenShown();
            account->onClickArticle(quint16(menuArticles.at(i).value(0).toInt()));
            settle();
        });
        // Saves on the same account as the dialog did, but with the next article and with the
        // texts the dialog would hand over, so what is left out is the widgets' share.
        time(addCore, [&] {
            std::optional<TAccountItem> item =
                MenuBrowser::itemForArticle(db, quint16(menuArticles.at(i + 1).value(0).toInt()), accounts.at(i));
            AccountItems::saveItem(db, printing, *item, u"1"_s, AccountItems::editText(item->price), false,
                                   Audit::Actor{1, 0, {}});
            core.reloadAccount();
        });
        // one tap on a touch station: a new line, then the same line raised
        window.session().isTouch = true;
        // The highest position used is 31, in run 29 of 30, still within the 40 articles read.
        const auto tapped = quint16(menuArticles.at(i + 2).value(0).toInt());
        // The untimed tap makes the line, so the timed one finds it there. Nothing is waiting to
        // accept a dialog here, so touch mode has to be on already.
        account->onClickArticle(tapped);
        settle();
        statementsOf[6] = time(tap, [&] {
            account->onClickArticle(tapped);
            settle();
        });
        // Switched back because the next run adds its item through the dialog again.
        window.session().isTouch = false;
        time(tapCore, [&] {
            AccountItems::tapArticle(db, accounts.at(i), tapped, Money::fromInt(1));
            core.reloadAccount();
        });
        statementsOf[3] = time(request, [&] {
            account->BtnRequestClick();
            settle();
        });
        // the menu keeps the widgets of rows it shows already: another
        // category first, untimed, so that each measure is a whole build
        const auto select = [&](const TArrayOfVariant &category) {
            // Takes the columns as id, description, colour, so both category queries have to
            // select them in that order.
            menu->selectCategory(quint16(category.value(0).toInt()), category.value(1).toString(),
                                 category.value(2).toString());
            settle();
        };
        select(otherCategory);
        // Emptied after the other category is shown and right before the timed build, so that its
        // pictures have to be loaded. That build fills the cache again, which is what makes the
        // second one warm.
        MenuBrowser::clearPictureCache();
        statementsOf[4] = time(menuCold, [&] { select(benchCategory); });
        select(otherCategory);
        statementsOf[5] = time(menuWarm, [&] { select(benchCategory); });
        // The warm build left the pictures cached; without this the core's time would be a warm
        // one beside a label that says cold.
        MenuBrowser::clearPictureCache();
        time(menuCore, [&] { MenuBrowser::loadArticles(db, quint16(benchCategory.value(0).toInt())); });
    }
    // "Cuentas": one day, a year and five years, for everybody (an
    // administrator) and for one waiter; then the next page of the year
    auto *history = window.findChild<AccountsSection *>();
    if (!history) {
        std::fprintf(stderr, "the accounts section was not found\n");
        return 1;
    }
    window.BtnSectionClick(TFrMain::TabAccounts);
    settle();
    struct Range
    {
        const char *what;
        int days;
        bool everybody;
        Samples samples;
        qint64 count = 0;
    };
    // The five years have to stay last, because the next-page measure continues whatever range was
    // loaded last; a new range goes before them.
    Range ranges[] = {{"the history, yesterday, everybody", 1, true, {}},
                      {"the history, yesterday, one waiter", 1, false, {}},
                      {"the history, a year, everybody", 365, true, {}},
                      {"the history, a year, one waiter", 365, false, {}},
                      {"the history, five years, everybody", 5 * 365, true, {}}};
    Samples nextPage;
    const QList<TUser> filterUsers = loadFilterUsers(db);
    // Taken once, so that a bench running past midnight keeps measuring the same days.
    const QDate yesterday = QDate::currentDate().addDays(-1);
    for (int i = 0; i < runs; ++i) {
        for (Range &range : ranges) {
            AccountsPage *p = history->accountsPage();
            // an administrator on "Todos", or maria on her own
            p->Filter->reset(filterUsers, range.everybody, window.session().idUser);
            // With the signals blocked, setting the two dates cannot set off a load of its own,
            // nor one for a half-set range; the only load is the timed one. The blockers last
            // until the end of this round.
            const QSignalBlocker first(p->DtFirstAccounts);
            const QSignalBlocker last(p->DtLastAccounts);
            // Both ends are included: 1 day gives yesterday to yesterday, and 365 days start 364
            // days before it.
            p->DtFirstAccounts->setDate(yesterday.addDays(1 - range.days));
            p->DtLastAccounts->setDate(yesterday);
            time(range.samples, [&] {
                history->loadAccounts();
                settle();
            });
            // The count arrives after the list, so it is awaited outside the timing. It must be in
            // before the next range is loaded, or summary() would not yet belong to this one.
            settleUntil([&] { return !history->isCounting(); });
            range.count = history->summary() ? history->summary()->count : 0;
        }
        // the last range loaded is five years: the page after the first
        time(nextPage, [&] {
            // Asks for more rows at the root, as a view does when scrolled to its end. Every round
            // loads the range afresh first, so it is always the second page that is timed.
            history->model()->fetchMore({});
            settle();
        });
    }

    // "Cocina" and "Bar": yesterday's requests, for an administrator
    Samples kitchenDay, barDay;
    qint64 requestsListed[2] = {};
    // Each tuple ties a button to where its times and its count go; the section is then found by
    // object name, since both are of the same class.
    for (const auto &[button, samples, listed] : {std::tuple{TFrMain::TabKitchen, &kitchenDay, &requestsListed[0]},
                                                  std::tuple{TFrMain::TabBar, &barDay, &requestsListed[1]}}) {
        auto *section =
            window.findChild<RequestsSection *>(button == TFrMain::TabKitchen ? u"KitchenSection"_s : u"BarSection"_s);
        window.BtnSectionClick(button);
        settle();
        for (int i = 0; i < runs; ++i) {
            RequestsPage *p = section->requestsPage();
            p->Filter->reset(filterUsers, true, window.session().idUser);
            const QSignalBlocker first(p->Filter->DtFirst);
            const QSignalBlocker last(p->Filter->DtLast);
            p->Filter->DtFirst->setDate(yesterday);
            p->Filter->DtLast->setDate(yesterday);
            time(*samples, [&] {
                section->loadRequests();
                settle();
            });
            settleUntil([&] { return !section->isCounting(); });
            *listed = section->total().value_or(0);
        }
    }

    // the articles editor over the whole catalogue: shown (every article
    // listed), then a search typed and its timer fired
    Samples articlesShown, articlesSearched;
    qsizetype articlesListed = 0, articlesFound = 0;
    for (int i = 0; i < runs; ++i) {
        // A new editor for each run, so that no list is left from the run before; its construction
        // stays outside the timing.
        TFrArticles editor(db, messages, notifier, &window);
        time(articlesShown, [&] {
            editor.show();
            settle();
        });
        articlesListed = editor.records().size();
        editor.EdSearch->setText(u"Banco"_s);
        // The timer's handler is called directly, so the pause the editor leaves after typing is
        // not part of the time.
        time(articlesSearched, [&] {
            editor.TmLoadListTimer();
            settle();
        });
        articlesFound = editor.records().size();
        editor.hide();
    }

    // the clients editor over every client, then a search by part of a
    // phone number
    Samples clientsShown, clientsSearched;
    qsizetype clientsListed = 0, clientsFound = 0;
    for (int i = 0; i < runs; ++i) {
        TFrClients editor(db, messages, window.session(), &window);
        // Set before show, so that the first listing is already made in this mode.
        editor.setMode(TFrClients::Mode::Menu);
        time(clientsShown, [&] {
            editor.show();
            settle();
        });
        clientsListed = editor.records().size();
        editor.EdSearch->setText(u"1000012"_s);
        time(clientsSearched, [&] {
            editor.TmLoadListTimer();
            settle();
        });
        clientsFound = editor.records().size();
        editor.hide();
    }

    // From here on statements are no longer kept: the counts below and the deletions at the end
    // belong to no action.
    db.setStatementObserver({});
    // An indented core row has the target of the action above it, so the gap between the two
    // medians is roughly what the widgets cost.
    printRow("the floor, 200 tables", floor, 20);
    printRow("  its core: FloorPlan::load", floorCore, 20);
    printRow("  refreshed in place (every 30 s)", floorRefresh, 20);
    printRow("choosing a table with a 20-item account", table, 30);
    printRow("  its core: the rule and ServiceModel loads", tableCore, 30);
    printRow("adding an item (dialog accepted)", add, 15);
    printRow("  its core: AccountItems::saveItem, reload", addCore, 15);
    printRow("one tap on an article (its line raised)", tap, 15);
    printRow("  its core: AccountItems::tapArticle, reload", tapCore, 15);
    printRow("\"Pedir\" (5 items, kitchen and bar)", request, 30);
    const QByteArray menuText = "the menu, " + QByteArray::number(benchArticles) + " articles with pictures";
    // The joined text is a temporary that lives until the end of the call; printRow prints it at
    // once and does not keep the pointer.
    printRow(QByteArray(menuText + ", cold").constData(), menuCold, 100);
    printRow(QByteArray(menuText + ", warm").constData(), menuWarm, 100);
    printRow("  its core: MenuBrowser::loadArticles, cold", menuCore, 100);
    for (const Range &range : ranges)
        printRow(range.what, range.samples, range.days == 1 ? 50 : 1000);
    printRow("  the next 200 accounts of five years", nextPage, 50);
    printRow("the kitchen's requests, yesterday", kitchenDay, 50);
    printRow("the bar's requests, yesterday", barDay, 50);
    printRow("the articles editor, shown", articlesShown, 300);
    printRow("the articles editor, a search", articlesSearched, 300);
    printRow("the clients editor, shown", clientsShown, 300);
    printRow("the clients editor, a search", clientsSearched, 300);
    std::printf("\naccounts listed:");
    for (const Range &range : ranges)
        std::printf("\n  %s: %lld", range.what, qlonglong(range.count));
    std::printf("\n  requests yesterday: kitchen %lld, bar %lld", qlonglong(requestsListed[0]),
                qlonglong(requestsListed[1]));
    std::printf("\n  articles listed %lld, found by the search %lld", qlonglong(articlesListed),
                qlonglong(articlesFound));
    std::printf("\n  clients listed %lld, found by the search %lld", qlonglong(clientsListed), qlonglong(clientsFound));
    std::printf("\nstatements per action: floor %lld, table %lld, add %lld, Pedir %lld, menu cold %lld, warm %lld, "
                "one tap %lld, floor refreshed %lld\n",
                qlonglong(statementsOf[0]), qlonglong(statementsOf[1]), qlonglong(statementsOf[2]),
                qlonglong(statementsOf[3]), qlonglong(statementsOf[4]), qlonglong(statementsOf[5]),
                qlonglong(statementsOf[6]), qlonglong(statementsOf[7]));

    // the bench's accounts go, with their items and requests
    window.BtnSectionClick(TFrMain::TabTablesFisical);
    // Lets the floor replace the last account on screen before its row is deleted.
    settle();
    for (const int id : accounts)
        db.execSQL(u"DELETE FROM accounts WHERE id = :id"_s, {id});
    raw.detach();
    return 0;
}
