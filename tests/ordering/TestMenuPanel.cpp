// The menu panel offscreen against the demo database: the controls of the
// three views on each side, choosing a category and an article through any
// view, the chosen category across builds and each station's views; views
// built when first shown, builds of unchanged rows that keep the widgets,
// long views made as they are scrolled and pictures decoded when shown.
#include "data/Log.h"
#include "ordering/MenuPanel.h"
#include "support/DatabaseFixture.h"
#include "support/DemoRows.h"
#include "support/TestPictures.h"
#include "widgets/Grid.h"

#include <QBuffer>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTabWidget>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

// Geometry as text, such as "0,120 90x120", so that it can be joined into the lines of shownIn()
// and read in a failure message.
QString rectText(const QRect &r)
{
    return u"%1,%2 %3x%4"_s.arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

} // namespace

// Demo ids: Entradas 1 (4 articles, Guacamole con totopos 1 with a picture),
// Platos fuertes 3 (no picture), Sopas 4 (3 available articles), Cervezas 8;
// "Aguas frescas" 6 comes first by description.
class TestMenuPanel : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<DatabaseFixture> m_fixture;
    // Works on the fixture's database, so it must go first. Being declared after m_fixture it is
    // also destroyed before it.
    std::unique_ptr<MenuPanel> m_panel;
    // The last status text for each panel number: the menu reports the count of categories as 2
    // and that of articles as 3.
    QMap<int, QString> m_status;

    Database &db() { return m_fixture->db(); }
    RecordingMessages &messages() { return m_fixture->messages(); }

    // Searches the whole panel by object name and gives null when there is no such control. The
    // tests use that null to show that a control was not made or is gone, so names must stay
    // unique within the panel.
    template <typename T = QWidget> T *control(const QString &name) const { return m_panel->findChild<T *>(name); }

    // Needs an item in each cell of the column, as item() is null for an empty one. The header is
    // not a row and does not appear in the result.
    QStringList column(QTableWidget *grid, int c) const
    {
        QStringList texts;
        for (int r = 0; r < grid->rowCount(); ++r)
            texts.append(grid->item(r, c)->text());
        return texts;
    }

    // Clicks a control in the view it belongs to, that view on screen.
    void clickIn(QTabWidget *pages, int page, const QString &name)
    {
        // The tab is changed before the lookup because a view may be built only when it is first
        // shown; looked up earlier, the control might not exist yet.
        pages->setCurrentIndex(page);
        QWidget *target = control(name);
        QVERIFY(target);
        QTest::mouseClick(target, Qt::LeftButton, {}, QPoint(10, 10));
    }

    // The picture a card's label shows once the card is scrolled into view
    // and painted: null when the card has no picture label or it shows none.
    QPixmap shownPicture(const QString &name)
    {
        auto *label = control<QLabel>(name);
        if (!label)
            return {};
        QWidget *card = label->parentWidget();
        // Climbs from the card to the nearest scroll area around it, so the helper works for both
        // sides of the menu without being told which box the card is in.
        for (QWidget *w = card; w; w = w->parentWidget()) {
            if (auto *box = qobject_cast<QScrollArea *>(w)) {
                box->ensureWidgetVisible(card);
                break;
            }
        }
        // A picture is put on its label when the card is painted. repaint() paints at once, so the
        // pixmap can be read on the next line; update() would wait for the event loop.
        label->repaint();
        return label->pixmap();
    }

    // Another station on the same database, as a second connection.
    std::unique_ptr<Database> anotherStation()
    {
        // Shares the messages and the log with the fixture: an error on this connection also fails
        // cleanup().
        auto other = std::make_unique<Database>(messages(), m_fixture->log());
        QString error;
        // QVERIFY cannot be used in a function that returns a value, as it expands to a plain
        // return. qFatal() ends the whole program instead of going on without a connection.
        if (!other->open({{}, {}, m_fixture->path()}, {u"SYSDBA"_s, {}}, &error))
            qFatal("another station cannot open the database: %s", qPrintable(error));
        return other;
    }

    // Side 0 is the categories, any other value the articles. The same numbering is used by
    // flowOf() and shownIn().
    static QTabWidget *pagesOf(MenuPanel *panel, int side)
    {
        return side == 0 ? panel->PcCategoriesMenu : panel->PcArticlesMenu;
    }

    // Views are numbered as the tabs are: 0 images, 1 list, 2 tiles. The list has no flow box, so
    // callers must handle view 1 themselves; passed here it would give the tiles.
    static QWidget *flowOf(MenuPanel *panel, int side, int view)
    {
        if (side == 0)
            return view == 0 ? panel->FpCategoriesImages : panel->FpCategoriesTiles;
        return view == 0 ? panel->FpArticlesImages : panel->FpArticlesTiles;
    }

    // What a view of one side shows, control by control (a list row by
    // row), as far as the user can tell.
    static QStringList shownIn(MenuPanel *panel, int side, int view)
    {
        // Lets pending layouts run, as geometries and column widths read before that would still
        // be the old ones.
        QCoreApplication::processEvents(); // laid out
        QStringList lines;
        if (view == 1) {
            QTableWidget *grid = side == 0 ? panel->SgCategoriesList : panel->SgArticlesList;
            for (int r = 0; r < grid->rowCount(); ++r) {
                QStringList cells;
                for (int c = 0; c < grid->columnCount(); ++c)
                    cells << grid->item(r, c)->text() << grid->item(r, c)->toolTip();
                lines << cells.join(u'|');
            }
            // The widths are added only when there are rows, so a list that is not built gives an
            // empty result, just as the other two views do. The callers rely on that to tell
            // whether a view was built.
            if (!lines.isEmpty()) {
                for (int c = 0; c < grid->columnCount(); ++c)
                    lines << u"column %1: %2"_s.arg(c).arg(grid->columnWidth(c));
            }
            return lines;
        }
        for (const MenuControl *control :
             flowOf(panel, side, view)->findChildren<MenuControl *>(QString(), Qt::FindDirectChildrenOnly)) {
            // The background counts only when the control fills it itself; otherwise the palette
            // colour is not painted and a difference in it would mean nothing to the user.
            QStringList parts{control->objectName(),
                              rectText(control->geometry()),
                              control->property("tag").toString(),
                              control->property("description").toString(),
                              control->property("colour").toString(),
                              control->autoFillBackground() ? control->palette().color(QPalette::Window).name()
                                                            : QString(),
                              control->caption()};
            // The text, tooltip and font size show how a name was fitted into its label. The
            // pixmap of a picture label is not part of the result, so two views that differ only
            // in a picture compare equal.
            for (const QLabel *label : control->findChildren<QLabel *>()) {
                parts << label->objectName() << rectText(label->geometry()) << label->text() << label->toolTip()
                      << QString::number(label->font().pixelSize()) << QString::number(label->font().bold())
                      << label->property("tag").toString();
            }
            lines << parts.join(u'|');
        }
        return lines;
    }

    // A list grid's click on a row, as the user makes it.
    void clickRow(QTableWidget *grid, int row)
    {
        // Column 1 holds the name. Column 0 has no width, so there would be nothing to click in
        // it. The rectangle is in viewport coordinates, which is why the click goes to the
        // viewport and not to the grid.
        const QRect cell = grid->visualRect(grid->model()->index(row, 1));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
    }

private slots:
    void init()
    {
        m_fixture = std::make_unique<DatabaseFixture>(TestDatabase::Kind::Demo);
        MenuBrowser::clearPictureCache();
        m_panel = std::make_unique<MenuPanel>(db());
        // A fixed size, because the number of cards in a row, and with it their positions, follows
        // from the width of the panel.
        m_panel->resize(900, 600);
        m_panel->show();
        // Pictures appear on painting and clicks need a visible target, so no test may start
        // before the window is exposed.
        QVERIFY(QTest::qWaitForWindowExposed(m_panel.get()));
        m_status.clear();
        connect(m_panel.get(), &MenuPanel::statusText, m_panel.get(),
                [this](int panel, const QString &text) { m_status[panel] = text; });
    }

    void cleanup()
    {
        QVERIFY2(messages().errors().isEmpty(), qPrintable(messages().errors().join(u'\n')));
        // The panel goes before the database it refers to.
        m_panel.reset();
        m_fixture.reset();
    }

    void categoriesBuildEveryViewAndSelectTheFirst()
    {
        m_panel->buildCategories();
        QCOMPARE(m_status.value(2), u"9 categorias"_s);

        const auto *card = control(u"PnCategory1"_s);
        QVERIFY(card);
        QCOMPARE(card->parentWidget(), m_panel->FpCategoriesImages);
        QCOMPARE(card->size(), QSize(90, 120));
        QCOMPARE(card->property("description").toString(), u"Entradas"_s);
        QCOMPARE(card->property("colour").toString(), u"clMoneyGreen"_s);
        QCOMPARE(control<QLabel>(u"LbCategory1"_s)->text(), u"Entradas"_s);
        QVERIFY(control<QLabel>(u"LbCategory1"_s)->wordWrap());
        QVERIFY(!shownPicture(u"ImgCategory1"_s).isNull());
        // Platos fuertes has no picture: only its name
        QVERIFY(control(u"PnCategory3"_s));
        QVERIFY(control(u"LbCategory3"_s));
        QVERIFY(!control(u"ImgCategory3"_s));

        // The tiles were not on screen at the build, so this tab change is what makes them; the
        // lookup below would find nothing without it.
        m_panel->PcCategoriesMenu->setCurrentIndex(2);
        const auto *tile = control<MenuControl>(u"PnCategoryTile3"_s);
        QCOMPARE(tile->parentWidget(), m_panel->FpCategoriesTiles);
        QCOMPARE(tile->size(), QSize(70, 70));
        QCOMPARE(tile->caption(), u"Platos fuertes"_s);
        QCOMPARE(tile->palette().color(QPalette::Window), QColor(0xA6, 0xCA, 0xF0));
        QCOMPARE(tile->tag(), quint16(3));

        QTableWidget *grid = m_panel->SgCategoriesList;
        m_panel->PcCategoriesMenu->setCurrentIndex(1);
        QCOMPARE(column(grid, 1).first(), u"Aguas frescas"_s);
        QCOMPARE(column(grid, 1).size(), 9);
        QCOMPARE(column(grid, 0).first(), u"6"_s);
        QCOMPARE(column(grid, 2).first(), u"clAqua"_s);
        // The id and the colour text are kept in the list as columns of no width: present in the
        // cells, but never seen by the user.
        QCOMPARE(grid->columnWidth(0), 0);
        QCOMPARE(grid->columnWidth(2), 0);
        // The name column takes all the width left, which is known only after the layout has run,
        // hence the wait.
        QTRY_COMPARE(grid->columnWidth(1), grid->viewport()->width());

        // the cards follow the descriptions, left to right, then top to bottom
        const QList<MenuControl *> cards =
            m_panel->FpCategoriesImages->findChildren<MenuControl *>(QString(), Qt::FindDirectChildrenOnly);
        QCOMPARE(cards.first()->objectName(), u"PnCategory6"_s);
        // findChildren() gives the cards in the order they were added, so the list index stands
        // for the place in the flow. The box fits one card of 90 but not two, so the second card
        // starts at 120, the height of the first.
        QCOMPARE(cards.at(1)->pos(), QPoint(0, 120)); // 151 wide: one card per row

        // the first category is chosen, its articles shown
        QCOMPARE(m_panel->idCategorySelected(), quint16(6));
        // No click was needed: with nothing chosen before, buildCategories() itself takes the
        // first category and builds its articles.
        QCOMPARE(m_panel->GbArticlesMenu->title(), u"Aguas frescas"_s);
        QCOMPARE(m_status.value(3), u"4 articulos"_s);
    }

    void articlesBuildEveryView()
    {
        m_panel->buildCategories();
        // The name and the colour are given by the caller along with the id: the name becomes the
        // title of the articles box, the colour that of the article tiles.
        m_panel->selectCategory(1, u"Entradas"_s, u"clMoneyGreen"_s);

        const auto *card = control(u"PnImage1"_s);
        QCOMPARE(card->parentWidget(), m_panel->FpArticlesImages);
        QCOMPARE(card->size(), QSize(90, 138));
        QCOMPARE(control<QLabel>(u"LbImageDescription1"_s)->text(), u"Guacamole con totopos"_s);
        QCOMPARE(control<QLabel>(u"LbImagePrice1"_s)->text(), u"85.00"_s);
        QVERIFY(control<QLabel>(u"LbImagePrice1"_s)->font().bold());
        QVERIFY(!shownPicture(u"ImgArticle1"_s).isNull());
        QVERIFY(control(u"PnImage2"_s));
        QVERIFY(!control(u"ImgArticle2"_s));

        m_panel->PcArticlesMenu->setCurrentIndex(2);
        const auto *tile = control<MenuControl>(u"PnTile2"_s);
        QCOMPARE(tile->parentWidget(), m_panel->FpArticlesTiles);
        QCOMPARE(tile->size(), QSize(70, 70));
        // An article has no colour of its own here: this is the clMoneyGreen passed to
        // selectCategory() above.
        QCOMPARE(tile->palette().color(QPalette::Window), QColor(0xC0, 0xDC, 0xC0));
        QCOMPARE(control<QLabel>(u"LbTileDescription2"_s)->text(), u"Queso fundido"_s);
        QCOMPARE(control<QLabel>(u"LbTilePrice2"_s)->text(), u"95.00"_s);

        QTableWidget *grid = m_panel->SgArticlesList;
        m_panel->PcArticlesMenu->setCurrentIndex(1);
        QCOMPARE(column(grid, 1), (QStringList{u"Guacamole con totopos"_s, u"Queso fundido"_s, u"Sopes (3 piezas)"_s,
                                               u"Tostada de tinga"_s}));
        QCOMPARE(column(grid, 2), (QStringList{u"85.00"_s, u"95.00"_s, u"70.00"_s, u"45.00"_s}));
        QCOMPARE(grid->columnWidth(0), 0);
        // the widest text + 8, rounded up, and the grid line the cell gives up
        QCOMPARE(grid->columnWidth(2),
                 int(std::ceil(QFontMetricsF(grid->font()).horizontalAdvance(u"Precio"_s))) + 8 + 1);
        QTRY_COMPARE(grid->columnWidth(1) + grid->columnWidth(2), grid->viewport()->width());
        QCOMPARE(m_status.value(3), u"4 articulos"_s);

        // a price wider than the header widens its column
        db().execSQL(u"UPDATE articles SET price = 1234567.5 WHERE id = 2"_s);
        // Called with the list on screen, so the list is filled again and its columns are measured
        // at once.
        m_panel->buildArticles(1);
        QCOMPARE(grid->columnWidth(2),
                 int(std::ceil(QFontMetricsF(grid->font()).horizontalAdvance(u"1,234,567.50"_s))) + 8 + 1);
    }

    // Names fit the small cards and tiles: whole at the design's size when
    // they can, smaller when a word or a line does not fit, and cut with the
    // whole name as tooltip when even the smallest size is too large.
    void namesFitCardsAndTiles_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("fit"); // "design", "smaller" or "cut"
        // One name for both the tile and the card, long enough that no permitted font size holds
        // it whole in either.
        const QString longest = u"Enchiladas suizas gratinadas con crema y queso"_s;
        QTest::newRow("short, tile") << u"Agua"_s << u"LbTileDescription"_s << u"design"_s;
        QTest::newRow("a word wider than the tile") << u"Chilaquiles"_s << u"LbTileDescription"_s << u"smaller"_s;
        QTest::newRow("two lines on a card") << u"Agua de horchata"_s << u"LbImageDescription"_s << u"smaller"_s;
        QTest::newRow("too long, tile") << longest << u"LbTileDescription"_s << u"cut"_s;
        QTest::newRow("too long, card") << longest << u"LbImageDescription"_s << u"cut"_s;
    }

    void namesFitCardsAndTiles()
    {
        QFETCH(QString, name);
        QFETCH(QString, label);
        QFETCH(QString, fit);
        // The controls are named after the id of their article, so the new id is needed to find
        // the label.
        const int id =
            db().queryValue(u"INSERT INTO articles (description, price, id_category) VALUES (:d, 10, 1) RETURNING id"_s,
                            {name})
                .toInt();
        // The view is chosen from the label's prefix before the build, so that it is the one
        // built: "LbTile" means the tiles, tab 2, and "LbImage" the cards, tab 0.
        m_panel->PcArticlesMenu->setCurrentIndex(label.startsWith(u"LbTile"_s) ? 2 : 0);
        m_panel->buildArticles(1);
        const QLabel *shown = control<QLabel>(label + QString::number(id));
        QVERIFY(shown);
        // 16 pixels is the design's size. The comparison works both ways: a "design" row must have
        // it, while a "smaller" or a "cut" row must not.
        QCOMPARE(shown->font().pixelSize() == 16, fit == u"design"_s);
        if (fit == u"cut") {
            // The tooltip has the whole name because the label no longer does. The text must end
            // in an ellipsis and may be at most one character longer than the name: the name here
            // has 46 characters, so 47 at most.
            QCOMPARE(shown->toolTip(), name);
            QVERIFY2(shown->text().endsWith(QChar(0x2026)), qPrintable(shown->text()));
            QVERIFY(shown->text().size() < name.size() + 2);
        } else {
            QCOMPARE(shown->text(), name);
            QVERIFY(shown->toolTip().isEmpty());
        }
        // whatever the fit, all that shows lies inside the label
        const int flags = int(shown->alignment()) | Qt::TextWordWrap;
        // The text is wrapped at the label's real width but given 1000 pixels of height, so lines
        // that do not fit make the block taller than the label instead of being clipped unnoticed.
        const QRect block =
            shown->fontMetrics().boundingRect(QRect(QPoint(), QSize(shown->width(), 1000)), flags, shown->text());
        QVERIFY2(block.width() <= shown->width() && block.height() <= shown->height(),
                 qPrintable(u"%1 × %2 in %3 × %4"_s.arg(block.width())
                                .arg(block.height())
                                .arg(shown->width())
                                .arg(shown->height())));
    }

    void counts_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("categories");
        QTest::addColumn<QString>("articles");
        // The condition is assigned to all rows, so every category but Sopas becomes unavailable.
        // Sopas is then also the first one and is chosen by the build. The singular "categoria" is
        // part of what is checked.
        QTest::newRow("one category, three articles")
            << u"UPDATE categories SET isAvailable = (description = 'Sopas')"_s << u"1 categoria"_s << u"3 articulos"_s;
        QTest::newRow("one article")
            << u"UPDATE articles SET isAvailable = (description = 'Agua de jamaica') WHERE id_category = 6"_s
            << u"9 categorias"_s << u"1 articulo"_s;
        QTest::newRow("no articles") << u"UPDATE articles SET isDeleted = true WHERE id_category = 6"_s
                                     << u"9 categorias"_s << u"0 articulos"_s;
    }

    void counts()
    {
        QFETCH(QString, change);
        QFETCH(QString, categories);
        QFETCH(QString, articles);
        QVERIFY(db().execSQL(change));
        m_panel->buildCategories();
        QCOMPARE(m_status.value(2), categories);
        QCOMPARE(m_status.value(3), articles);
        // The number before the blank, so "3 articulos" gives 3, and each of the three views must
        // hold that many controls or rows.
        const int shown = articles.section(u' ', 0, 0).toInt();
        QCOMPARE(m_panel->FpArticlesImages->findChildren<MenuControl *>().size(), shown);
        // The tab must be shown before counting: the tiles, and the list after them, are built
        // only then.
        m_panel->PcArticlesMenu->setCurrentIndex(2);
        QCOMPARE(m_panel->FpArticlesTiles->findChildren<MenuControl *>().size(), shown);
        m_panel->PcArticlesMenu->setCurrentIndex(1);
        QCOMPARE(m_panel->SgArticlesList->rowCount(), shown);
    }

    void noCategoryEmptiesTheArticles()
    {
        m_panel->buildCategories();
        // Done after a first build, so that there are categories and articles on screen to be
        // removed.
        db().execSQL(u"UPDATE categories SET isAvailable = false"_s);
        QStringList lines;
        QObject listening;
        connect(&m_fixture->log(), &Log::lineAppended, &listening, [&lines](const QString &l) { lines.append(l); });
        m_panel->buildCategories();
        QCOMPARE(m_status.value(2), u"0 categorias"_s);
        QVERIFY(m_panel->GbArticlesMenu->title().isEmpty());
        QVERIFY(lines.contains(u"_cleanArticlesMenu() <--------------------"_s));
        // No event loop runs between the build and this line, so the old controls have to leave
        // the panel during the build itself; controls that merely waited to be deleted would still
        // be found.
        QVERIFY(m_panel->findChildren<MenuControl *>().isEmpty());
        QCOMPARE(m_panel->SgCategoriesList->rowCount(), 0);
        QCOMPARE(m_panel->SgArticlesList->rowCount(), 0);
    }

    void anyCategoryViewSelects_data()
    {
        QTest::addColumn<int>("page");
        QTest::newRow("images") << 0;
        QTest::newRow("list") << 1;
        QTest::newRow("tiles") << 2;
    }

    void anyCategoryViewSelects()
    {
        QFETCH(int, page);
        m_panel->buildCategories();
        if (page == 1) {
            m_panel->PcCategoriesMenu->setCurrentIndex(1);
            // The row is looked up by name, as its number depends on the sorting of the
            // descriptions.
            const int row = int(column(m_panel->SgCategoriesList, 1).indexOf(u"Sopas"_s));
            clickRow(m_panel->SgCategoriesList, row);
        } else {
            // on the label of the card, or on the tile
            clickIn(m_panel->PcCategoriesMenu, page, page == 0 ? u"LbCategory4"_s : u"PnCategoryTile4"_s);
        }
        QCOMPARE(m_panel->idCategorySelected(), quint16(4));
        QCOMPARE(m_panel->GbArticlesMenu->title(), u"Sopas"_s);
        QCOMPARE(m_panel->colourSelected(), u"clSilver"_s);
        QCOMPARE(m_status.value(3), u"3 articulos"_s);
        // the article tiles take the colour of the category they were reached through
        m_panel->PcArticlesMenu->setCurrentIndex(2);
        // Pozole rojo, on the clSilver of Sopas, which is 0xC0C0C0.
        QCOMPARE(control(u"PnTile17"_s)->palette().color(QPalette::Window), QColor(0xC0, 0xC0, 0xC0));
        QVERIFY(!control(u"PnImage1"_s)); // Entradas' articles are gone
    }

    void anyArticleViewChooses_data()
    {
        QTest::addColumn<int>("page");
        QTest::addColumn<QString>("target");
        QTest::addColumn<int>("id");
        QTest::newRow("card") << 0 << u"PnImage2"_s << 2;
        QTest::newRow("card's picture") << 0 << u"ImgArticle1"_s << 1;
        QTest::newRow("list") << 1 << QString() << 2;
        QTest::newRow("tile") << 2 << u"PnTile2"_s << 2;
        QTest::newRow("tile's price") << 2 << u"LbTilePrice4"_s << 4;
    }

    void anyArticleViewChooses()
    {
        QFETCH(int, page);
        QFETCH(QString, target);
        QFETCH(int, id);
        m_panel->buildCategories();
        m_panel->selectCategory(1, u"Entradas"_s, u"clMoneyGreen"_s);
        // Made after the category is chosen and before the click, so that it records what the
        // click causes and nothing else.
        QSignalSpy chosen(m_panel.get(), &MenuPanel::articleClicked);
        if (target.isEmpty()) {
            m_panel->PcArticlesMenu->setCurrentIndex(page);
            clickRow(m_panel->SgArticlesList, 1); // Queso fundido
        } else {
            clickIn(m_panel->PcArticlesMenu, page, target);
        }
        // once the click's own handler has returned
        QCOMPARE(chosen.count(), 0);
        // The signal arrives through the event loop, which the count of zero above shows. A
        // listener may therefore rebuild the menu, and so delete the clicked control, without
        // pulling it away from under its own mouse handler.
        QTRY_COMPARE(chosen.count(), 1);
        QCOMPARE(chosen.first().first().value<quint16>(), quint16(id));
    }

    void aListHoldingOnlyItsHeaderDoesNothing()
    {
        // The category itself stays available and is still the first, so it is chosen although it
        // has nothing to list.
        db().execSQL(u"UPDATE articles SET isAvailable = false WHERE id_category = 6"_s);
        m_panel->buildCategories();
        QCOMPARE(m_panel->SgArticlesList->rowCount(), 0);
        QSignalSpy chosen(m_panel.get(), &MenuPanel::articleClicked);
        m_panel->PcArticlesMenu->setCurrentIndex(1);
        QTest::mouseClick(m_panel->SgArticlesList->horizontalHeader()->viewport(), Qt::LeftButton, {}, QPoint(20, 10));
        QTest::mouseClick(m_panel->SgArticlesList->viewport(), Qt::LeftButton, {}, QPoint(20, 10));
        m_panel->SgArticlesListClick();
        // An article click is reported through the event loop, so a count taken at once would be 0
        // even if a signal were on its way. The wait gives a wrong one time to arrive.
        QTest::qWait(20);
        QCOMPARE(chosen.count(), 0);

        db().execSQL(u"UPDATE categories SET isAvailable = false"_s);
        m_panel->buildCategories();
        m_panel->SgCategoriesListClick();
        // The id stays at the last choice although no category is left and the title is empty, so
        // a non-zero id alone does not mean that a category is on screen.
        QCOMPARE(m_panel->idCategorySelected(), quint16(6));
        QVERIFY(m_panel->GbArticlesMenu->title().isEmpty());
    }

    void theChosenCategoryStaysUntilItIsUnavailable()
    {
        m_panel->buildCategories();
        clickIn(m_panel->PcCategoriesMenu, 2, u"PnCategoryTile8"_s);
        QCOMPARE(m_panel->idCategorySelected(), quint16(8));
        // back from another table or section
        m_panel->buildCategories();
        // The first category by description is 6, so keeping 8 shows that a build prefers the
        // earlier choice as long as that category is still listed.
        QCOMPARE(m_panel->idCategorySelected(), quint16(8));
        QCOMPARE(m_panel->GbArticlesMenu->title(), u"Cervezas"_s);
        QVERIFY(control(u"PnImage33"_s));

        db().execSQL(u"UPDATE categories SET isAvailable = false WHERE id = 8"_s);
        m_panel->buildCategories();
        // Once the chosen category is missing from the list, the build falls back to the first
        // one, and the id, title, colour and articles must all change together.
        QCOMPARE(m_panel->idCategorySelected(), quint16(6));
        QCOMPARE(m_panel->GbArticlesMenu->title(), u"Aguas frescas"_s);
        QCOMPARE(m_panel->colourSelected(), u"clAqua"_s);
        QVERIFY(!control(u"PnImage33"_s));

        db().execSQL(u"DELETE FROM articles WHERE id_category = 6"_s);
        db().execSQL(u"DELETE FROM categories WHERE id = 6"_s);
        m_panel->buildCategories();
        // A category deleted outright is handled like one made unavailable: the next by
        // description takes its place.
        QCOMPARE(m_panel->idCategorySelected(), quint16(7)); // Cafetería
    }

    void viewsAreStoredPerStationOnTabChanges()
    {
        const quint16 a = DemoRows::addStation(db(), u"station-a"_s, u"station-a"_s);
        const quint16 b = DemoRows::addStation(db(), u"station-b"_s, u"station-b"_s);
        m_panel->buildCategories();

        // From here on, tab changes are stored for station a. Setting the station does not move
        // the tabs; applyViews() does that separately.
        m_panel->setStation(a);
        m_panel->PcCategoriesMenu->setCurrentIndex(1);
        m_panel->PcArticlesMenu->setCurrentIndex(2);
        QCOMPARE(MenuBrowser::loadViews(db(), a).categories, 1);
        QCOMPARE(MenuBrowser::loadViews(db(), a).articles, 2);

        // another station: applying its views stores nothing
        m_panel->setStation(b);
        const MenuBrowser::Views ofB = MenuBrowser::loadViews(db(), b);
        // Nothing has been stored for station b, so both views read as 0 and the tabs return to
        // the images.
        m_panel->applyViews(ofB);
        QCOMPARE(m_panel->PcCategoriesMenu->currentIndex(), 0);
        QCOMPARE(m_panel->PcArticlesMenu->currentIndex(), 0);
        // Moves the tabs to 2 and 1 while the stored views stay at 0: only a change made by the
        // user may be stored, or logging in would write back what it has just read.
        m_panel->applyViews({2, 1});
        QCOMPARE(MenuBrowser::loadViews(db(), b).categories, 0);
        QCOMPARE(MenuBrowser::loadViews(db(), b).articles, 0);
        m_panel->PcArticlesMenu->setCurrentIndex(0);
        QCOMPARE(MenuBrowser::loadViews(db(), b).articles, 0);
        // The tab change above stores the 0 that was there already, so it could not show that
        // storing works again after applyViews(). This one, with a new value, does.
        m_panel->PcArticlesMenu->setCurrentIndex(2);
        QCOMPARE(MenuBrowser::loadViews(db(), b).articles, 2);
        QCOMPARE(MenuBrowser::loadViews(db(), a).categories, 1);

        // logging in again on station a shows its views
        m_panel->applyViews(MenuBrowser::loadViews(db(), a));
        QCOMPARE(m_panel->PcCategoriesMenu->currentIndex(), 1);
        QCOMPARE(m_panel->PcArticlesMenu->currentIndex(), 2);
    }

    // A view not on screen at a build is built when its tab is first shown,
    // and shows then what a build with it on screen shows.
    void aViewBuiltWhenFirstShownIsTheOneABuildMakes_data()
    {
        QTest::addColumn<int>("side");
        QTest::addColumn<int>("view");
        for (int side : {0, 1}) {
            for (int view : {0, 1, 2}) {
                const QString name = u"%1, %2"_s.arg(side == 0 ? u"categories"_s : u"articles"_s,
                                                     QStringList{u"Imagenes"_s, u"Lista"_s, u"Mosaicos"_s}.at(view));
                QTest::newRow(qPrintable(name)) << side << view;
            }
        }
    }

    void aViewBuiltWhenFirstShownIsTheOneABuildMakes()
    {
        QFETCH(int, side);
        QFETCH(int, view);
        // The same two steps for both panels, so any difference in the result comes from when the
        // view was built and not from what was chosen.
        const auto build = [](MenuPanel *panel) {
            panel->buildCategories();
            panel->selectCategory(1, u"Entradas"_s, u"clMoneyGreen"_s);
        };
        pagesOf(m_panel.get(), side)->setCurrentIndex(view);
        build(m_panel.get());
        const QStringList atTheBuild = shownIn(m_panel.get(), side, view);
        // Entradas has four articles and there are more categories than that. Without this check
        // two empty views would compare as equal further down.
        QVERIFY(atTheBuild.size() >= 4);

        MenuPanel later(db());
        later.resize(m_panel->size());
        // Both panels need the same size, as positions and column widths are part of what is
        // compared.
        later.show();
        QVERIFY(QTest::qWaitForWindowExposed(&later));
        // Some other tab: for view 2 this is (2 + 1) % 3 = 0. The view under test is then hidden
        // during the build and must hold nothing after it.
        pagesOf(&later, side)->setCurrentIndex((view + 1) % 3);
        build(&later);
        QVERIFY(shownIn(&later, side, view).isEmpty());
        pagesOf(&later, side)->setCurrentIndex(view);
        QCOMPARE(shownIn(&later, side, view), atTheBuild);
        // and it stays built when its tab is shown again
        const QPointer<QObject> first =
            view == 1 ? nullptr
                      : flowOf(&later, side, view)->findChild<MenuControl *>(QString(), Qt::FindDirectChildrenOnly);
        pagesOf(&later, side)->setCurrentIndex((view + 2) % 3);
        pagesOf(&later, side)->setCurrentIndex(view);
        // The pointer becomes null when its control is deleted, so this shows that leaving the tab
        // and coming back kept the very same control. The list has no such controls, and for it
        // the comparison below has to do.
        QVERIFY(view == 1 || first);
        QCOMPARE(shownIn(&later, side, view), atTheBuild);

        // a build of other rows leaves it to be built again when next shown
        pagesOf(&later, side)->setCurrentIndex((view + 1) % 3);
        // One change for each side, so that whichever side is under test has something new to
        // show: category 1 gets another name, and article 2, which belongs to it, another price.
        db().execSQL(u"UPDATE categories SET description = 'Antojitos' WHERE id = 1"_s);
        db().execSQL(u"UPDATE articles SET price = 99 WHERE id = 2"_s);
        m_panel->buildCategories();
        later.buildCategories();
        // The panel with the view on screen at the build gives the expected result, which the
        // other panel must match once its tab is shown.
        const QStringList rebuilt = shownIn(m_panel.get(), side, view);
        // If the changes did not show in this view, the last comparison would prove nothing.
        QVERIFY(rebuilt != atTheBuild);
        pagesOf(&later, side)->setCurrentIndex(view);
        QCOMPARE(shownIn(&later, side, view), rebuilt);
    }

    // Choosing a table builds the menu again: rows that read as they were
    // keep their widgets; a list then has no row chosen, as a list filled
    // again has not.
    void aBuildOfTheRowsShownKeepsTheirWidgets()
    {
        m_panel->buildCategories();
        m_panel->PcCategoriesMenu->setCurrentIndex(1);
        const int entradas = int(column(m_panel->SgCategoriesList, 1).indexOf(u"Entradas"_s));
        clickRow(m_panel->SgCategoriesList, entradas);
        QCOMPARE(m_panel->SgCategoriesList->currentRow(), entradas);
        QCOMPARE(m_panel->idCategorySelected(), quint16(1));
        // These pointers turn null if the build deletes the widgets. The category card lies in a
        // tab that is hidden by now, so views off screen must keep theirs as well.
        const QPointer<QWidget> card = control(u"PnImage2"_s);
        const QPointer<QWidget> categoryCard = control(u"PnCategory1"_s);
        const QTableWidgetItem *listed = m_panel->SgCategoriesList->item(0, 1);
        QVERIFY(card && categoryCard && listed);
        const QStringList categories = shownIn(m_panel.get(), 0, 1);
        const QStringList articles = shownIn(m_panel.get(), 1, 0);
        // Emptied so that the counts checked at the end can only come from the second build: they
        // must be reported again even when the rows are unchanged.
        m_status.clear();
        QStringList lines;
        QObject listening;
        connect(&m_fixture->log(), &Log::lineAppended, &listening, [&lines](const QString &l) { lines.append(l); });

        m_panel->buildCategories();
        QVERIFY(card);
        QVERIFY(categoryCard);
        QCOMPARE(m_panel->SgCategoriesList->item(0, 1), listed);
        // The articles menu writes this line when it is emptied, as noCategoryEmptiesTheArticles()
        // checks. Its absence shows that the articles were not cleared and filled again.
        QVERIFY(!lines.contains(u"_cleanArticlesMenu() <--------------------"_s));
        // The click above had made the row of Entradas current. The build clears that mark but not
        // the choice: the articles compared below are still those of Entradas.
        QCOMPARE(m_panel->SgCategoriesList->currentRow(), -1);
        QVERIFY(m_panel->SgCategoriesList->selectedItems().isEmpty());
        QCOMPARE(shownIn(m_panel.get(), 0, 1), categories);
        QCOMPARE(shownIn(m_panel.get(), 1, 0), articles);
        QCOMPARE(m_status.value(2), u"9 categorias"_s);
        QCOMPARE(m_status.value(3), u"4 articulos"_s);
    }

    // ... and any change another station made shows at the next build.
    void aChangeShowsAtTheNextBuild_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("name");     // of the control that shows it
        QTest::addColumn<QString>("property"); // "text" of a label, a property of the control, or none
        QTest::addColumn<QString>("shown");    // "(none)": there is no such control
        QTest::newRow("an article renamed") << u"UPDATE articles SET description = 'Queso asado' WHERE id = 2"_s
                                            << u"LbImageDescription2"_s << u"text"_s << u"Queso asado"_s;
        QTest::newRow("a price") << u"UPDATE articles SET price = 99 WHERE id = 2"_s << u"LbImagePrice2"_s << u"text"_s
                                 << u"99.00"_s;
        QTest::newRow("an article unavailable")
            << u"UPDATE articles SET isAvailable = false WHERE id = 2"_s << u"PnImage2"_s << QString() << u"(none)"_s;
        QTest::newRow("an article added")
            << u"INSERT INTO articles (id, description, price, id_category) VALUES (900, 'Nachos', 60, 1)"_s
            << u"LbImageDescription900"_s << u"text"_s << u"Nachos"_s;
        QTest::newRow("a category renamed") << u"UPDATE categories SET description = 'Antojitos' WHERE id = 3"_s
                                            << u"LbCategory3"_s << u"text"_s << u"Antojitos"_s;
        QTest::newRow("a category's colour")
            << u"UPDATE categories SET color = 'clRed' WHERE id = 3"_s << u"PnCategory3"_s << u"colour"_s << u"clRed"_s;
    }

    void aChangeShowsAtTheNextBuild()
    {
        QFETCH(QString, change);
        QFETCH(QString, name);
        QFETCH(QString, property);
        QFETCH(QString, shown);
        // Sums up the named control in one text, so that rows about a label, a property or the
        // mere existence of a control can share one comparison. A "text" row must name a QLabel,
        // as the cast is not checked.
        const auto showing = [&] {
            const QWidget *w = control(name);
            if (!w)
                return u"(none)"_s;
            if (property.isEmpty())
                return u"(made)"_s;
            return property == u"text"_s ? qobject_cast<const QLabel *>(w)->text()
                                         : w->property(qPrintable(property)).toString();
        };
        m_panel->buildCategories();
        m_panel->selectCategory(1, u"Entradas"_s, u"clMoneyGreen"_s);
        // Guards against a row whose expected result was already on screen before the change,
        // which would pass without testing anything.
        QVERIFY(showing() != shown);

        // The other connection is a temporary: it is closed at the end of this statement, before
        // the panel builds again.
        QVERIFY(anotherStation()->execSQL(change));
        // Category 1 is not chosen again: buildCategories() must by itself look at the articles of
        // the category still chosen.
        m_panel->buildCategories();
        QCOMPARE(showing(), shown);
    }

    // A picture another station replaced, by one of the very same length,
    // shows at the next build, whether or not the card showed the old one.
    void aReplacedPictureShowsAtTheNextBuild()
    {
        const std::unique_ptr<Database> other = anotherStation();
        // Pictures of 40 x 40 in BMP have the same length whatever their colour, so the length
        // cannot give the change away. A failure in here returns from the lambda only and marks
        // the test as failed.
        const auto replace = [&other](QColor colour) {
            QVERIFY(other->writePicture(u"UPDATE articles SET image = :image WHERE id = 1"_s,
                                        encodedPicture({40, 40}, colour, "BMP")));
        };
        // The picture is scaled to 86 x 86, so 43, 43 is its middle, away from the edges where
        // scaling could blend colours.
        const auto shownColour = [this] { return shownPicture(u"ImgArticle1"_s).toImage().pixelColor(43, 43); };
        replace(Qt::red);
        m_panel->buildCategories();
        m_panel->selectCategory(1, u"Entradas"_s, u"clMoneyGreen"_s);
        QCOMPARE(shownColour(), QColor(Qt::red));

        replace(Qt::blue);
        m_panel->buildCategories();
        QCOMPARE(shownColour(), QColor(Qt::blue));

        // replaced again before the card was painted
        replace(Qt::green);
        m_panel->buildCategories();
        // The green picture was part of a build but is never asked for here. A card still waiting
        // to be painted must not hold on to it: the build after this one has to replace it.
        replace(Qt::yellow);
        m_panel->buildCategories();
        QCOMPARE(shownColour(), QColor(Qt::yellow));
    }

    // A category of hundreds of articles: the images and tiles views make
    // the controls that come into view, and the others as the box is
    // scrolled to them, where they belong; a picture is decoded when its
    // card is painted.
    void aLongViewMakesItsControlsAsTheyComeIntoView_data()
    {
        QTest::addColumn<int>("view");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QString>("name");
        QTest::newRow("images") << 0 << QSize(90, 138) << u"PnImage"_s;
        QTest::newRow("tiles") << 2 << QSize(70, 70) << u"PnTile"_s;
    }

    void aLongViewMakesItsControlsAsTheyComeIntoView()
    {
        QFETCH(int, view);
        QFETCH(QSize, size);
        QFETCH(QString, name);
        const QByteArray png = encodedPicture({96, 96}, Qt::darkGreen, "PNG");
        // The demo's own articles of the category come on top of these 400, so the test takes the
        // real count from the list below. The padded numbers make the order by name the same as
        // the order by number.
        for (int i = 0; i < 400; ++i) {
            QVERIFY(db().writePicture(u"INSERT INTO articles (image, description, price, id_category) "
                                      u"VALUES (:image, :description, 10, 3)"_s,
                                      png, {u"Plato %1"_s.arg(i, 3, 10, QChar(u'0'))}));
        }
        QList<quint16> ids;
        // Gives the order the controls must appear in. The pictures are left out, so this list
        // does not load 400 of them before the panel is tested.
        for (const MenuBrowser::Article &a : MenuBrowser::loadArticles(db(), 3, MenuBrowser::Pictures::Without))
            ids.append(a.id);
        const int count = int(ids.size());
        const qint64 decoded = MenuBrowser::picturesDecoded();

        m_panel->PcArticlesMenu->setCurrentIndex(view);
        m_panel->buildCategories();
        m_panel->selectCategory(3, u"Platos fuertes"_s, u"clSkyBlue"_s);
        QWidget *flow = m_panel->FpArticlesImages;
        if (view == 2)
            flow = m_panel->FpArticlesTiles;
        const auto made = [flow] { return flow->findChildren<MenuControl *>(QString(), Qt::FindDirectChildrenOnly); };
        // Fewer than half is a loose bound on purpose: how many controls fit depends on the size
        // of the box.
        QVERIFY2(made().size() < count / 2, qPrintable(QString::number(made().size())));
        QCOMPARE(made().first()->objectName(), name + QString::number(ids.first()));
        // the box scrolls over them all
        const int columns = flow->width() / size.width();
        // Enough columns for the row and column arithmetic below to mean something; with a single
        // one, a mistake in it could go unnoticed.
        QVERIFY(columns >= 5);
        // The rows are rounded up, so a last row that is not full counts too: 403 articles in 5
        // columns would need (403 + 4) / 5 = 81 rows, or 11178 pixels of cards 138 high. The box
        // has this height before most controls exist, so the scroll bar is right from the start.
        QTRY_COMPARE(flow->height(), (count + columns - 1) / columns * size.height());
        // The list tab was not shown, so the list was not filled.
        QCOMPARE(m_panel->SgArticlesList->rowCount(), 0);
        if (view == 0) // only the cards painted decoded their pictures
            QVERIFY(MenuBrowser::picturesDecoded() - decoded <= made().size());

        // A scroll area puts its widget inside a viewport, so the box is two parents up from the
        // flow.
        auto *box = qobject_cast<QScrollArea *>(flow->parentWidget()->parentWidget());
        QVERIFY(box);
        // The controls made must reach the lower edge of what is visible, or the user would see a
        // gap where articles are missing.
        QVERIFY(made().last()->geometry().bottom() >= box->viewport()->height());
        // a taller box shows more of them: they are made too
        const qsizetype before = made().size();
        m_panel->resize(m_panel->width(), 1400);
        QTRY_VERIFY(made().size() > before);
        // Growing the box makes what is needed to fill it, not all the rest at once.
        QVERIFY(made().size() < count);
        QVERIFY(made().last()->geometry().bottom() >= box->viewport()->height());

        box->verticalScrollBar()->setValue(box->verticalScrollBar()->maximum());
        auto *last = control<MenuControl>(name + QString::number(ids.last()));
        QVERIFY(last);
        // Jumping straight to the end also makes the controls passed over, so afterwards there is
        // one for each article.
        QCOMPARE(made().size(), count);
        // The place follows from the index alone: with 403 articles in 5 columns the last has
        // index 402, which is column 2 of row 80, so a card stands at 180, 11040.
        QCOMPARE(last->pos(), QPoint((count - 1) % columns * size.width(), (count - 1) / columns * size.height()));
        QCOMPARE(flow->height(), (count + columns - 1) / columns * size.height());
        // Not empty means that part of the control is really on screen and not merely placed
        // inside the box.
        QVERIFY(!last->visibleRegion().isEmpty());
        if (view == 0)
            QVERIFY(!shownPicture(u"ImgArticle"_s + QString::number(ids.last())).isNull());
        QSignalSpy chosen(m_panel.get(), &MenuPanel::articleClicked);
        // A control made by scrolling must report its clicks just like those made at the build.
        QTest::mouseClick(last, Qt::LeftButton, {}, QPoint(10, 10));
        QTRY_COMPARE(chosen.count(), 1);
        QCOMPARE(chosen.first().first().value<quint16>(), ids.last());
    }

    void aBrokenPictureGivesACardWithoutPicture()
    {
        QVERIFY(db().writePicture(u"UPDATE articles SET image = :image WHERE id = 1"_s,
                                  QByteArray("\x89PNG\r\n\x1a\n garbage after a PNG signature", 40)));
        QVERIFY(db().writePicture(u"UPDATE categories SET image = :image WHERE id = 1"_s, QByteArray("GIF89a", 6)));
        m_panel->buildCategories();
        m_panel->selectCategory(1, u"Entradas"_s, u"clMoneyGreen"_s);
        QVERIFY(control(u"PnCategory1"_s));
        // Null both when the card has no picture label and when the label shows nothing, so either
        // way of leaving out a broken picture is accepted. The line above makes sure that the card
        // itself exists.
        QVERIFY(shownPicture(u"ImgCategory1"_s).isNull());
        QVERIFY(control(u"PnImage1"_s));
        QCOMPARE(control<QLabel>(u"LbImageDescription1"_s)->text(), u"Guacamole con totopos"_s);
        QVERIFY(shownPicture(u"ImgArticle1"_s).isNull());
        // The article with the broken picture is still counted. cleanup() adds that the pictures
        // raised no error message.
        QCOMPARE(m_status.value(3), u"4 articulos"_s);
    }
};

// Creates a QApplication, which the widgets need, where TestMenuBrowser does without a GUI.
QTEST_MAIN(TestMenuPanel)
#include "TestMenuPanel.moc"
