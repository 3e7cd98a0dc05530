// The menu panel offscreen against the demo database: the controls of the
// three views on each side, choosing a category and an article through any
// view, the chosen category across builds and each station's views.
#include "ordering/MenuPanel.h"
#include "support/DatabaseFixture.h"
#include "support/DemoRows.h"
#include "widgets/Grid.h"

#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTabWidget>
#include <QtTest>

using namespace Qt::StringLiterals;

// Demo ids: Entradas 1 (4 articles, Guacamole con totopos 1 with a picture),
// Platos fuertes 3 (no picture), Sopas 4 (3 available articles), Cervezas 8;
// "Aguas frescas" 6 comes first by description.
class TestMenuPanel : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<DatabaseFixture> m_fixture;
    std::unique_ptr<MenuPanel> m_panel;
    QMap<int, QString> m_status;

    Database &db() { return m_fixture->db(); }
    RecordingMessages &messages() { return m_fixture->messages(); }

    template <typename T = QWidget> T *control(const QString &name) const { return m_panel->findChild<T *>(name); }

    QStringList column(QTableWidget *grid, int c) const
    {
        QStringList texts;
        for (int r = 0; r < grid->rowCount(); ++r)
            texts.append(grid->item(r, c)->text());
        return texts;
    }

    // Clicks a control in the view it belongs to, that view on screen.
    void clickIn(QTabWidget *pages, int page, QWidget *target)
    {
        pages->setCurrentIndex(page);
        QVERIFY(target);
        QTest::mouseClick(target, Qt::LeftButton, {}, QPoint(10, 10));
    }

    // A list grid's click on a row, as the user makes it.
    void clickRow(QTableWidget *grid, int row)
    {
        const QRect cell = grid->visualRect(grid->model()->index(row, 1));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
    }

private slots:
    void init()
    {
        m_fixture = std::make_unique<DatabaseFixture>(TestDatabase::Kind::Demo);
        MenuBrowser::clearPictureCache();
        m_panel = std::make_unique<MenuPanel>(db());
        m_panel->resize(900, 600);
        m_panel->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_panel.get()));
        m_status.clear();
        connect(m_panel.get(), &MenuPanel::statusText, m_panel.get(),
                [this](int panel, const QString &text) { m_status[panel] = text; });
    }

    void cleanup()
    {
        QVERIFY2(messages().errors().isEmpty(), qPrintable(messages().errors().join(u'\n')));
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
        QVERIFY(!control<QLabel>(u"ImgCategory1"_s)->pixmap().isNull());
        // Platos fuertes has no picture: only its name
        QVERIFY(control(u"PnCategory3"_s));
        QVERIFY(control(u"LbCategory3"_s));
        QVERIFY(!control(u"ImgCategory3"_s));

        const auto *tile = control<MenuControl>(u"PnCategoryTile3"_s);
        QCOMPARE(tile->parentWidget(), m_panel->FpCategoriesTiles);
        QCOMPARE(tile->size(), QSize(70, 70));
        QCOMPARE(tile->caption(), u"Platos fuertes"_s);
        QCOMPARE(tile->palette().color(QPalette::Window), QColor(0xA6, 0xCA, 0xF0));
        QCOMPARE(tile->tag(), quint16(3));

        QTableWidget *grid = m_panel->SgCategoriesList;
        QCOMPARE(column(grid, 1).first(), u"Aguas frescas"_s);
        QCOMPARE(column(grid, 1).size(), 9);
        QCOMPARE(column(grid, 0).first(), u"6"_s);
        QCOMPARE(column(grid, 2).first(), u"clAqua"_s);
        m_panel->PcCategoriesMenu->setCurrentIndex(1);
        QCOMPARE(grid->columnWidth(0), 0);
        QCOMPARE(grid->columnWidth(2), 0);
        QTRY_COMPARE(grid->columnWidth(1), grid->viewport()->width());

        // the cards follow the descriptions, left to right, then top to bottom
        const QList<MenuControl *> cards =
            m_panel->FpCategoriesImages->findChildren<MenuControl *>(QString(), Qt::FindDirectChildrenOnly);
        QCOMPARE(cards.first()->objectName(), u"PnCategory6"_s);
        QCOMPARE(cards.at(1)->pos(), QPoint(0, 120)); // 151 wide: one card per row

        // the first category is chosen, its articles shown
        QCOMPARE(m_panel->idCategorySelected(), quint16(6));
        QCOMPARE(m_panel->GbArticlesMenu->title(), u"Aguas frescas"_s);
        QCOMPARE(m_status.value(3), u"4 articulos"_s);
    }

    void articlesBuildEveryView()
    {
        m_panel->buildCategories();
        m_panel->selectCategory(1, u"Entradas"_s, u"clMoneyGreen"_s);

        const auto *card = control(u"PnImage1"_s);
        QCOMPARE(card->parentWidget(), m_panel->FpArticlesImages);
        QCOMPARE(card->size(), QSize(90, 138));
        QCOMPARE(control<QLabel>(u"LbImageDescription1"_s)->text(), u"Guacamole con totopos"_s);
        QCOMPARE(control<QLabel>(u"LbImagePrice1"_s)->text(), u"85.00"_s);
        QVERIFY(control<QLabel>(u"LbImagePrice1"_s)->font().bold());
        QVERIFY(!control<QLabel>(u"ImgArticle1"_s)->pixmap().isNull());
        QVERIFY(control(u"PnImage2"_s));
        QVERIFY(!control(u"ImgArticle2"_s));

        const auto *tile = control<MenuControl>(u"PnTile2"_s);
        QCOMPARE(tile->parentWidget(), m_panel->FpArticlesTiles);
        QCOMPARE(tile->size(), QSize(70, 70));
        QCOMPARE(tile->palette().color(QPalette::Window), QColor(0xC0, 0xDC, 0xC0));
        QCOMPARE(control<QLabel>(u"LbTileDescription2"_s)->text(), u"Queso fundido"_s);
        QCOMPARE(control<QLabel>(u"LbTilePrice2"_s)->text(), u"95.00"_s);

        QTableWidget *grid = m_panel->SgArticlesList;
        QCOMPARE(column(grid, 1), (QStringList{u"Guacamole con totopos"_s, u"Queso fundido"_s, u"Sopes (3 piezas)"_s,
                                               u"Tostada de tinga"_s}));
        QCOMPARE(column(grid, 2), (QStringList{u"85.00"_s, u"95.00"_s, u"70.00"_s, u"45.00"_s}));
        m_panel->PcArticlesMenu->setCurrentIndex(1);
        QCOMPARE(grid->columnWidth(0), 0);
        // the widest text + 8, rounded up, and the grid line the cell gives up
        QCOMPARE(grid->columnWidth(2),
                 int(std::ceil(QFontMetricsF(grid->font()).horizontalAdvance(u"Precio"_s))) + 8 + 1);
        QTRY_COMPARE(grid->columnWidth(1) + grid->columnWidth(2), grid->viewport()->width());
        QCOMPARE(m_status.value(3), u"4 articulos"_s);

        // a price wider than the header widens its column
        db().execSQL(u"UPDATE articles SET price = 1234567.5 WHERE id = 2"_s);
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
        const int id =
            db().queryValue(u"INSERT INTO articles (description, price, id_category) VALUES (:d, 10, 1) RETURNING id"_s,
                            {name})
                .toInt();
        m_panel->buildArticles(1);
        const QLabel *shown = control<QLabel>(label + QString::number(id));
        QVERIFY(shown);
        QCOMPARE(shown->font().pixelSize() == 16, fit == u"design"_s);
        if (fit == u"cut") {
            QCOMPARE(shown->toolTip(), name);
            QVERIFY2(shown->text().endsWith(QChar(0x2026)), qPrintable(shown->text()));
            QVERIFY(shown->text().size() < name.size() + 2);
        } else {
            QCOMPARE(shown->text(), name);
            QVERIFY(shown->toolTip().isEmpty());
        }
        // whatever the fit, all that shows lies inside the label
        const int flags = int(shown->alignment()) | Qt::TextWordWrap;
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
        const int shown = articles.section(u' ', 0, 0).toInt();
        QCOMPARE(m_panel->FpArticlesImages->findChildren<MenuControl *>().size(), shown);
        QCOMPARE(m_panel->FpArticlesTiles->findChildren<MenuControl *>().size(), shown);
        QCOMPARE(m_panel->SgArticlesList->rowCount(), shown);
    }

    void noCategoryEmptiesTheArticles()
    {
        m_panel->buildCategories();
        db().execSQL(u"UPDATE categories SET isAvailable = false"_s);
        QStringList lines;
        QObject listening;
        connect(&m_fixture->log(), &Log::lineAppended, &listening, [&lines](const QString &l) { lines.append(l); });
        m_panel->buildCategories();
        QCOMPARE(m_status.value(2), u"0 categorias"_s);
        QVERIFY(m_panel->GbArticlesMenu->title().isEmpty());
        QVERIFY(lines.contains(u"_cleanArticlesMenu() <--------------------"_s));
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
            const int row = int(column(m_panel->SgCategoriesList, 1).indexOf(u"Sopas"_s));
            clickRow(m_panel->SgCategoriesList, row);
        } else {
            // on the label of the card, or on the tile
            clickIn(m_panel->PcCategoriesMenu, page, control(page == 0 ? u"LbCategory4"_s : u"PnCategoryTile4"_s));
        }
        QCOMPARE(m_panel->idCategorySelected(), quint16(4));
        QCOMPARE(m_panel->GbArticlesMenu->title(), u"Sopas"_s);
        QCOMPARE(m_panel->colourSelected(), u"clSilver"_s);
        QCOMPARE(m_status.value(3), u"3 articulos"_s);
        // the article tiles take the colour of the category they were reached through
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
        QSignalSpy chosen(m_panel.get(), &MenuPanel::articleClicked);
        if (target.isEmpty()) {
            m_panel->PcArticlesMenu->setCurrentIndex(page);
            clickRow(m_panel->SgArticlesList, 1); // Queso fundido
        } else {
            clickIn(m_panel->PcArticlesMenu, page, control(target));
        }
        // once the click's own handler has returned
        QCOMPARE(chosen.count(), 0);
        QTRY_COMPARE(chosen.count(), 1);
        QCOMPARE(chosen.first().first().value<quint16>(), quint16(id));
    }

    void aListHoldingOnlyItsHeaderDoesNothing()
    {
        db().execSQL(u"UPDATE articles SET isAvailable = false WHERE id_category = 6"_s);
        m_panel->buildCategories();
        QCOMPARE(m_panel->SgArticlesList->rowCount(), 0);
        QSignalSpy chosen(m_panel.get(), &MenuPanel::articleClicked);
        m_panel->PcArticlesMenu->setCurrentIndex(1);
        QTest::mouseClick(m_panel->SgArticlesList->horizontalHeader()->viewport(), Qt::LeftButton, {}, QPoint(20, 10));
        QTest::mouseClick(m_panel->SgArticlesList->viewport(), Qt::LeftButton, {}, QPoint(20, 10));
        m_panel->SgArticlesListClick();
        QTest::qWait(20);
        QCOMPARE(chosen.count(), 0);

        db().execSQL(u"UPDATE categories SET isAvailable = false"_s);
        m_panel->buildCategories();
        m_panel->SgCategoriesListClick();
        QCOMPARE(m_panel->idCategorySelected(), quint16(6));
        QVERIFY(m_panel->GbArticlesMenu->title().isEmpty());
    }

    void theChosenCategoryStaysUntilItIsUnavailable()
    {
        m_panel->buildCategories();
        clickIn(m_panel->PcCategoriesMenu, 2, control(u"PnCategoryTile8"_s));
        QCOMPARE(m_panel->idCategorySelected(), quint16(8));
        // back from another table or section
        m_panel->buildCategories();
        QCOMPARE(m_panel->idCategorySelected(), quint16(8));
        QCOMPARE(m_panel->GbArticlesMenu->title(), u"Cervezas"_s);
        QVERIFY(control(u"PnImage33"_s));

        db().execSQL(u"UPDATE categories SET isAvailable = false WHERE id = 8"_s);
        m_panel->buildCategories();
        QCOMPARE(m_panel->idCategorySelected(), quint16(6));
        QCOMPARE(m_panel->GbArticlesMenu->title(), u"Aguas frescas"_s);
        QCOMPARE(m_panel->colourSelected(), u"clAqua"_s);
        QVERIFY(!control(u"PnImage33"_s));

        db().execSQL(u"DELETE FROM articles WHERE id_category = 6"_s);
        db().execSQL(u"DELETE FROM categories WHERE id = 6"_s);
        m_panel->buildCategories();
        QCOMPARE(m_panel->idCategorySelected(), quint16(7)); // Cafetería
    }

    void viewsAreStoredPerStationOnTabChanges()
    {
        const quint16 a = DemoRows::addStation(db(), u"station-a"_s, u"station-a"_s);
        const quint16 b = DemoRows::addStation(db(), u"station-b"_s, u"station-b"_s);
        m_panel->buildCategories();

        m_panel->setStation(a);
        m_panel->PcCategoriesMenu->setCurrentIndex(1);
        m_panel->PcArticlesMenu->setCurrentIndex(2);
        QCOMPARE(MenuBrowser::loadViews(db(), a).categories, 1);
        QCOMPARE(MenuBrowser::loadViews(db(), a).articles, 2);

        // another station: applying its views stores nothing
        m_panel->setStation(b);
        const MenuBrowser::Views ofB = MenuBrowser::loadViews(db(), b);
        m_panel->applyViews(ofB);
        QCOMPARE(m_panel->PcCategoriesMenu->currentIndex(), 0);
        QCOMPARE(m_panel->PcArticlesMenu->currentIndex(), 0);
        m_panel->applyViews({2, 1});
        QCOMPARE(MenuBrowser::loadViews(db(), b).categories, 0);
        QCOMPARE(MenuBrowser::loadViews(db(), b).articles, 0);
        m_panel->PcArticlesMenu->setCurrentIndex(0);
        QCOMPARE(MenuBrowser::loadViews(db(), b).articles, 0);
        m_panel->PcArticlesMenu->setCurrentIndex(2);
        QCOMPARE(MenuBrowser::loadViews(db(), b).articles, 2);
        QCOMPARE(MenuBrowser::loadViews(db(), a).categories, 1);

        // logging in again on station a shows its views
        m_panel->applyViews(MenuBrowser::loadViews(db(), a));
        QCOMPARE(m_panel->PcCategoriesMenu->currentIndex(), 1);
        QCOMPARE(m_panel->PcArticlesMenu->currentIndex(), 2);
    }

    void aBrokenPictureGivesACardWithoutPicture()
    {
        QVERIFY(db().writePicture(u"UPDATE articles SET image = :image WHERE id = 1"_s,
                                  QByteArray("\x89PNG\r\n\x1a\n garbage after a PNG signature", 40)));
        QVERIFY(db().writePicture(u"UPDATE categories SET image = :image WHERE id = 1"_s, QByteArray("GIF89a", 6)));
        m_panel->buildCategories();
        m_panel->selectCategory(1, u"Entradas"_s, u"clMoneyGreen"_s);
        QVERIFY(control(u"PnCategory1"_s));
        QVERIFY(!control(u"ImgCategory1"_s));
        QVERIFY(control(u"PnImage1"_s));
        QCOMPARE(control<QLabel>(u"LbImageDescription1"_s)->text(), u"Guacamole con totopos"_s);
        QVERIFY(!control(u"ImgArticle1"_s));
        QCOMPARE(m_status.value(3), u"4 articulos"_s);
    }
};

QTEST_MAIN(TestMenuPanel)
#include "TestMenuPanel.moc"
