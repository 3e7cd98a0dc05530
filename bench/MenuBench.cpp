// velarmo_bench_menu: what building the menu costs for a category of 100
// articles with pictures: the list queries with and without pictures, with a
// cold and a warm picture cache, against one query per picture (reading and
// decoding each picture at every build), and the whole articles build of the
// menu panel offscreen. Run by hand; see bench/README.md.

#include "BenchSupport.h"
#include "data/ConnectionSettings.h"
#include "data/Database.h"
#include "data/Log.h"
#include "ordering/MenuBrowser.h"
#include "ordering/MenuPanel.h"

#include <QApplication>
#include <QBuffer>
#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QRandomGenerator>
#include <QTabWidget>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// Both values are in milliseconds, as measure() fills them.
struct Figures
{
    double median = 0;
    double p95 = 0;
};

// Calls before and work runs + 3 times but times only work, so whatever before prepares (clearing
// a cache, showing another category) stays out of the figures. With runs = 50 there are 53 rounds
// and 50 samples. runs must be at least 1, or the quantiles have no sample to work on; main checks
// this.
Figures measure(int runs, const std::function<void()> &before, const std::function<void()> &work)
{
    std::vector<double> ms;
    ms.reserve(std::size_t(runs));
    QElapsedTimer timer;
    for (int i = 0; i < runs + 3; ++i) {
        before();
        timer.start();
        work();
        // Nanoseconds to milliseconds with the fraction kept: 2,500,000 ns becomes 2.5.
        const double elapsed = double(timer.nsecsElapsed()) / 1e6;
        if (i >= 3) // the first runs warm the engine's page cache and the program's code
            ms.push_back(elapsed);
    }
    return {quantile(ms, 0.5), quantile(ms, 0.95)};
}

// Flushes after each row, so a finished measure shows at once even when the output goes to a pipe
// or a file.
void print(const char *what, const Figures &f)
{
    std::printf("| %-56s | %8.2f | %8.2f |\n", what, f.median, f.p95);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char *argv[])
{
    // Qt picks its platform plugin while QApplication is constructed, so the variable has to be
    // set before that. A value already in the environment wins, which lets the panel be watched on
    // a real screen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(u"Time of the menu's queries and build for 100 articles with pictures."_s);
    parser.addHelpOption();
    const QCommandLineOption pathOption(u"path"_s, u"Database file (default: a fresh demo database)."_s, u"file"_s);
    const QCommandLineOption runsOption(u"runs"_s, u"Timed runs per measure."_s, u"n"_s, u"50"_s);
    const QCommandLineOption articlesOption(u"articles"_s, u"Articles with pictures in the category."_s, u"n"_s,
                                            u"100"_s);
    parser.addOptions({pathOption, runsOption, articlesOption});
    parser.process(app);
    // toInt() gives 0 for text that is no number, so "--runs abc" ends in the range check below
    // with exit code 2.
    const int runs = parser.value(runsOption).toInt();
    const int count = parser.value(articlesOption).toInt();
    if (runs < 1 || count < 1 || count > 5000) {
        std::fprintf(stderr, "--runs and --articles must be positive (articles at most 5000)\n");
        return 2;
    }

    // Declared before db, so it is destroyed after it: the folder is removed only once the
    // database object is gone. The same order keeps messages and log alive as long as db.
    QTemporaryDir tempDir;
    const QString path = demoDatabase(parser.value(pathOption), tempDir);
    if (path.isEmpty())
        return 1;

    StderrMessages messages;
    Log log;
    Database db(messages, log);
    QString error;
    if (!db.open({{}, {}, path}, {u"SYSDBA"_s, {}}, &error)) {
        std::fprintf(stderr, "cannot open the database: %s\n", qPrintable(error));
        return 1;
    }

    // the category of the benchmark, made afresh
    const QString name = u"Banco de pruebas"_s;
    // Clears what an interrupted run left behind. Articles go first, because the subquery finds
    // them through the category's description and would match nothing once the category is
    // deleted. This also applies to a database given with --path: any category of this name goes
    // with its articles.
    db.execSQL(u"DELETE FROM articles WHERE id_category IN (SELECT id FROM categories WHERE description = :d)"_s,
               {name});
    db.execSQL(u"DELETE FROM categories WHERE description = :d"_s, {name});
    // An insert that returns no id becomes 0 here, which the check after the loop takes as
    // failure.
    const auto idCategory = quint16(
        db.queryValue(u"INSERT INTO categories (description, color) VALUES (:d, 'clSkyBlue') RETURNING id"_s, {name})
            .toInt());
    qint64 pictureBytes = 0;
    for (int i = 0; i < count; ++i) {
        const QByteArray png = picturePng(i);
        pictureBytes += png.size();
        // For i = 7 this adds "Artículo 007" at a price of 17.0; the number is padded to three
        // digits and simply grows wider from 1000 on.
        db.writePicture(u"INSERT INTO articles (image, description, price, id_category) "
                        u"VALUES (:image, :description, :price, :idCategory)"_s,
                        png, {u"Artículo %1"_s.arg(i, 3, 10, QChar(u'0')), 10.0 + i, int(idCategory)});
    }
    if (idCategory == 0 || !db.lastSucceeded()) {
        std::fprintf(stderr, "could not add the benchmark's category\n");
        return 1;
    }

    std::printf("velarmo_bench_menu: %d articles with 96 x 96 PNG pictures (%lld bytes on average), %d runs, "
                "times in ms\n",
                count, qlonglong(pictureBytes / count), runs);
    std::printf("database: %s\n\n", qPrintable(path));
    std::printf("| %-56s | median   | p95      |\n", "measure");
    // 58 dashes: the 56 columns of the name in print() plus the space on either side.
    std::printf("|%s|----------|----------|\n", std::string(58, '-').c_str());

    const auto nothing = [] {};
    // Passed as before, so the cache is emptied ahead of each run and outside its time. The warm
    // measures pass nothing instead and rely on the three uncounted rounds to fill the cache.
    const auto cold = [] { MenuBrowser::clearPictureCache(); };
    print("loadCategories (10 categories), cold cache", measure(runs, cold, [&] { MenuBrowser::loadCategories(db); }));
    print("loadCategories (10 categories), warm cache",
          measure(runs, nothing, [&] { MenuBrowser::loadCategories(db); }));
    print("loadArticles without pictures",
          measure(runs, nothing, [&] { MenuBrowser::loadArticles(db, idCategory, MenuBrowser::Pictures::Without); }));
    print("loadArticles with pictures, cold cache",
          measure(runs, cold, [&] { MenuBrowser::loadArticles(db, idCategory); }));
    // The same load as the row above plus an image() call per article, so the difference between
    // the two rows is the price of those calls.
    print("loadArticles with pictures, cold cache, every one decoded", measure(runs, cold, [&] {
              for (const MenuBrowser::Article &a : MenuBrowser::loadArticles(db, idCategory))
                  a.picture.image();
          }));
    print("loadArticles with pictures, warm cache",
          measure(runs, nothing, [&] { MenuBrowser::loadArticles(db, idCategory); }));
    // the straightforward design: one query, read and decode per picture
    print("one query per picture, decoded and scaled each time", measure(runs, nothing, [&] {
              // Holds the scaled pictures until the run ends, so freeing them is part of the time
              // too.
              QList<QImage> pictures;
              for (const MenuBrowser::Article &a :
                   MenuBrowser::loadArticles(db, idCategory, MenuBrowser::Pictures::Without)) {
                  const QImage picture = db.queryPicture(u"SELECT image FROM articles WHERE id = :id"_s, a.id);
                  if (!picture.isNull())
                      pictures.append(picture.scaled(MenuBrowser::articlePictureBox, Qt::KeepAspectRatio,
                                                     Qt::SmoothTransformation));
              }
          }));

    MenuPanel panel(db);
    panel.resize(1024, 600);
    panel.show();
    QApplication::processEvents();
    // the panel keeps the widgets of rows it shows already: a whole build
    // follows the build of another category
    MenuBrowser::Category other;
    // Takes the first category that isn't the benchmark's; if there is none, other keeps its
    // default values.
    for (const MenuBrowser::Category &c : MenuBrowser::loadCategories(db, MenuBrowser::Pictures::Without)) {
        if (c.id != idCategory) {
            other = c;
            break;
        }
    }
    // Deferred deletions are sent explicitly because main never enters exec(), and processEvents()
    // alone leaves deleteLater() calls made outside an event loop pending. Without this, discarded
    // widgets could pile up from run to run.
    const auto settle = [] {
        // what the event loop would do after the build: lay out, paint, free
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QApplication::processEvents();
    };
    // Runs untimed before a whole build. Settling here also keeps the other category's layout and
    // painting out of the next timed build.
    const auto otherFirst = [&] {
        panel.selectCategory(other.id, other.description, other.colour);
        settle();
    };
    // Processing events inside the timed work makes layout and painting count, not just the
    // creation of widgets.
    const auto build = [&] {
        panel.selectCategory(idCategory, name, u"clSkyBlue"_s);
        QApplication::processEvents();
    };
    build();
    for (int page = 0; page < 3; ++page) {
        // Switched outside measure(), so the first uncounted rounds absorb the cost of the page
        // change.
        panel.PcArticlesMenu->setCurrentIndex(page);
        const char *what = page == 0   ? "MenuPanel articles build, warm cache, images on screen"
                           : page == 1 ? "MenuPanel articles build, warm cache, list on screen"
                                       : "MenuPanel articles build, warm cache, tiles on screen";
        print(what, measure(runs, otherFirst, build));
    }
    // The loop ended on page 2, the tiles.
    panel.PcArticlesMenu->setCurrentIndex(0);
    print("MenuPanel articles build, cold cache, images on screen", measure(
                                                                        runs,
                                                                        [&] {
                                                                            // The cache is cleared last, since building the
                                                                            // other category may put pictures into it again.
                                                                            otherFirst();
                                                                            MenuBrowser::clearPictureCache();
                                                                        },
                                                                        build));
    // Only settles beforehand, so the panel still shows this category from the previous build and
    // its widgets can be kept.
    print("MenuPanel articles build, the same rows (widgets kept)", measure(runs, settle, build));
    print("MenuPanel categories build (then its articles), the same", measure(runs, settle, [&] {
              panel.buildCategories();
              QApplication::processEvents();
          }));

    // Removes the benchmark's rows by id, articles before the category they refer to. A run that
    // stops earlier leaves them to the deletes at the next start.
    db.execSQL(u"DELETE FROM articles WHERE id_category = :id"_s, {int(idCategory)});
    db.execSQL(u"DELETE FROM categories WHERE id = :id"_s, {int(idCategory)});
    return 0;
}
