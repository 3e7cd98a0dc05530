// The menu without widgets against the demo database: the category colours,
// what the lists hold, the picture cache and its change check, the article a
// waiter chooses and each station's remembered views.
#include "data/ColourNames.h"
#include "ordering/MenuBrowser.h"
#include "support/DatabaseFixture.h"
#include "support/DemoRows.h"
#include "support/TestPictures.h"

#include <QBuffer>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

// Qt writes no GIF: a 1 x 1 one by hand.
QByteArray tinyGif()
{
    static const unsigned char gif[] = {0x47, 0x49, 0x46, 0x38, 0x39, 0x61, 0x01, 0x00, 0x01, 0x00, 0x80,
                                        0x00, 0x00, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x21, 0xF9, 0x04,
                                        0x01, 0x00, 0x00, 0x00, 0x00, 0x2C, 0x00, 0x00, 0x00, 0x00, 0x01,
                                        0x00, 0x01, 0x00, 0x00, 0x02, 0x02, 0x44, 0x01, 0x00, 0x3B};
    // The length is passed because the table holds zero bytes: built from the pointer alone, the
    // array would end at the first of them. The constructor copies the bytes, so callers get an
    // array independent of the static table.
    return QByteArray(reinterpret_cast<const char *>(gif), sizeof gif);
}

// Takes a list of any record type with an id field. The order of the records is kept, so comparing
// two results checks the sorting as well as which rows are there.
QList<quint16> idsOf(const auto &records)
{
    QList<quint16> ids;
    for (const auto &r : records)
        ids.append(r.id);
    return ids;
}

} // namespace

class TestMenuBrowser : public QObject
{
    Q_OBJECT

private:
    // Made by init() and dropped by cleanup(), so db() and messages() may be called only in
    // between; both dereference it without a check.
    std::unique_ptr<DatabaseFixture> m_fixture;

    Database &db() { return m_fixture->db(); }
    RecordingMessages &messages() { return m_fixture->messages(); }

    // A failing QVERIFY returns from this helper, not from the test that called it: the test is
    // marked as failed but runs on to its own comparisons.
    void storeArticlePicture(int id, const QByteArray &bytes)
    {
        QVERIFY(db().writePicture(u"UPDATE articles SET image = :image WHERE id = :id"_s, bytes, {id}));
    }

    // Loads the whole category on each call, so a call counts as one more build of the menu for
    // the picture cache, not as a look at an article already loaded. An id that the list leaves
    // out, such as a deleted or unavailable article, gives a default Article.
    MenuBrowser::Article article(quint16 idCategory, quint16 id)
    {
        for (const MenuBrowser::Article &a : MenuBrowser::loadArticles(db(), idCategory)) {
            if (a.id == id)
                return a;
        }
        return {};
    }

private slots:
    void init()
    {
        m_fixture = std::make_unique<DatabaseFixture>(TestDatabase::Kind::Demo);
        // every test starts from a database of its own, so from a cold cache too
        MenuBrowser::clearPictureCache();
    }

    void cleanup()
    {
        // Runs after each data row too. An error message recorded during the test fails it here
        // even when its own comparisons passed, so tests of unknown ids also show that these raise
        // no error.
        QVERIFY2(messages().errors().isEmpty(), qPrintable(messages().errors().join(u'\n')));
        m_fixture.reset();
    }

    void colourFromText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QColor>("colour");
        // Matched by position: entry i is the colour of ColourNames::names().at(i), so a name
        // added there needs its value at the same place here. These values are written red first,
        // the reverse of the numeric texts further down.
        const QList<QRgb> rgbs = {0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080, 0x008080,
                                  0x808080, 0xC0C0C0, 0xFF0000, 0x00FF00, 0xFFFF00, 0x0000FF, 0xFF00FF,
                                  0x00FFFF, 0xFFFFFF, 0xC0DCC0, 0xA6CAF0, 0xFFFBF0, 0xA0A0A4};
        // Checked before the loop, as a shorter list of names would make at(i) run past its end.
        QCOMPARE(ColourNames::names().size(), rgbs.size());
        for (qsizetype i = 0; i < rgbs.size(); ++i) {
            const QString name = ColourNames::names().at(i);
            // fromRgb() ignores the alpha byte, which is zero in all these values, and gives an
            // opaque colour. That is what makes 0x000000 an ordinary black here.
            QTest::newRow(qPrintable(name)) << name << QColor::fromRgb(rgbs.at(i));
        }
        QTest::newRow("case and blanks") << u"  CLSKYBLUE "_s << QColor(0xA6, 0xCA, 0xF0);
        // numbers hold blue in the high byte, red in the low one
        QTest::newRow("decimal red") << u"255"_s << QColor(0xFF, 0, 0);
        QTest::newRow("decimal white") << u"16777215"_s << QColor(0xFF, 0xFF, 0xFF);
        QTest::newRow("decimal zero") << u"0"_s << QColor(0, 0, 0);
        // Read from the high end, F0 is blue, CA green and A6 red, which gives QColor(0xA6, 0xCA,
        // 0xF0), the same colour as clSkyBlue above.
        QTest::newRow("dollar hex") << u"$00F0CAA6"_s << QColor(0xA6, 0xCA, 0xF0);
        QTest::newRow("dollar hex blue") << u"$FF0000"_s << QColor(0, 0, 0xFF);
        QTest::newRow("0x hex") << u"0x0000ff"_s << QColor(0xFF, 0, 0);
        // A default QColor is invalid, and that is what unreadable text must give. The rows
        // include the first number past the range: 16777215 is 0xFFFFFF and is white above,
        // 16777216 is 0x1000000 and is refused, in decimal and in hex alike.
        const QColor invalid;
        for (const QString &garbage :
             {u""_s, u"rojo"_s, u"clSkyBlu"_s, u"clNone"_s, u"#FF0000"_s, u"$"_s, u"0x"_s, u"-1"_s, u"+5"_s, u"12 34"_s,
              u"$GG"_s, u"$1000000"_s, u"16777216"_s, u"99999999999999999999999"_s})
            QTest::newRow(qPrintable(u"garbage '"_s + garbage + u"'"_s)) << garbage << invalid;
    }

    void colourFromText()
    {
        QFETCH(QString, text);
        QFETCH(QColor, colour);
        // Comparing QColors also compares whether they are valid, so an invalid colour does not
        // pass for black, although the two have the same components.
        QCOMPARE(ColourNames::fromText(text), colour);
    }

    void categoriesAreTheAvailableOnesByDescriptionWithTheirPictures()
    {
        db().execSQL(u"UPDATE categories SET isAvailable = false WHERE description = 'Postres'"_s);
        const QList<MenuBrowser::Category> categories = MenuBrowser::loadCategories(db());
        // The expected ids come from a query on the same database, so the order compared is the
        // one the database sorts by, whatever Qt would make of accented letters.
        QList<quint16> expected;
        for (const TArrayOfVariant &row :
             db().queryRows(u"SELECT id FROM categories WHERE description <> 'Postres' ORDER BY description"_s))
            expected.append(quint16(row.value(0).toInt()));
        QCOMPARE(idsOf(categories), expected);
        for (const MenuBrowser::Category &c : categories) {
            // The column itself decides what is expected: a NULL image must give a picture that is
            // not stored and has no image, any other value one that is stored and decodes.
            const bool stored = !db().queryValue(u"SELECT image FROM categories WHERE id = :id"_s, {c.id}).isNull();
            QCOMPARE(c.picture.isStored(), stored);
            QCOMPARE(!c.picture.image().isNull(), stored);
            if (stored) // the demo's pictures are square
                QCOMPARE(c.picture.image().size(), QSize(76, 76));
        }
        QCOMPARE(categories.first().description, u"Aguas frescas"_s);
        QCOMPARE(categories.first().colour, u"clAqua"_s);
        // Leaving the pictures out must change neither which rows are listed nor their order.
        QVERIFY(idsOf(MenuBrowser::loadCategories(db(), MenuBrowser::Pictures::Without)) == expected);
    }

    void articlesAreTheAvailableNotDeletedOnesOfTheCategory()
    {
        // Sopas: Caldo de res is unavailable in the demo; one more is deleted
        db().execSQL(u"UPDATE articles SET isDeleted = true WHERE description = 'Pozole rojo'"_s);
        const quint16 sopas =
            quint16(db().queryValue(u"SELECT id FROM categories WHERE description = 'Sopas'"_s).toInt());
        const QList<MenuBrowser::Article> articles = MenuBrowser::loadArticles(db(), sopas);
        QStringList descriptions;
        for (const MenuBrowser::Article &a : articles)
            descriptions.append(a.description);
        QCOMPARE(descriptions, (QStringList{u"Consomé de pollo"_s, u"Sopa de tortilla"_s}));
        QCOMPARE(articles.at(0).price, Money::fromInt(75));
        QVERIFY(!articles.at(0).picture.isStored());
        QVERIFY(articles.at(0).picture.image().isNull());
        QVERIFY(!articles.at(1).picture.image().isNull());
        // A category that does not exist gives an empty list, just like one without articles.
        QVERIFY(MenuBrowser::loadArticles(db(), 999).isEmpty());
    }

    void picturesOfEveryFormatFitTheirCard_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QSize>("shown");
        // The longer side becomes 86 and the other keeps the proportion: 200 x 100 is scaled by
        // 0.43 to 86 x 43. Small pictures are enlarged by the same rule, so the 1 x 1 one below
        // fills 86 x 86.
        QTest::newRow("png wide") << encodedPicture({200, 100}, Qt::red, "PNG") << QSize(86, 43);
        QTest::newRow("bmp tall") << encodedPicture({50, 100}, Qt::blue, "BMP") << QSize(43, 86);
        QTest::newRow("jpeg large") << encodedPicture({1200, 1200}, Qt::green, "JPEG") << QSize(86, 86);
        QTest::newRow("gif tiny") << tinyGif() << QSize(86, 86);
    }

    void picturesOfEveryFormatFitTheirCard()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QSize, shown);
        storeArticlePicture(2, bytes); // Queso fundido, Entradas
        QCOMPARE(article(1, 2).picture.image().size(), shown);
    }

    void brokenPicturesGiveNoPicture_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("text") << QByteArray("this is not a picture");
        // The first 60 bytes keep the signature intact, so the format is recognised and it is the
        // decoding that fails.
        QTest::newRow("truncated png") << encodedPicture({64, 64}, Qt::red, "PNG").left(60);
        QTest::newRow("png header only") << QByteArray("\x89PNG\r\n\x1a\n", 8);
        QTest::newRow("empty blob") << QByteArray("");
    }

    void brokenPicturesGiveNoPicture()
    {
        QFETCH(QByteArray, bytes);
        storeArticlePicture(1, bytes); // Guacamole con totopos
        // The counters belong to MenuBrowser, not to the fixture, so the test works with
        // differences from these starting values.
        const qint64 read = MenuBrowser::picturesRead();
        const qint64 decoded = MenuBrowser::picturesDecoded();
        QVERIFY(article(1, 1).picture.image().isNull());
        // remembered as broken: the next build neither reads nor decodes it again
        const qint64 readAfterFirst = MenuBrowser::picturesRead();
        const qint64 decodedAfterFirst = MenuBrowser::picturesDecoded();
        // None or one is accepted for the first build. What is fixed is that the second build,
        // below, adds nothing to either counter.
        QVERIFY(readAfterFirst - read <= 1);
        QVERIFY(decodedAfterFirst - decoded <= 1);
        QVERIFY(article(1, 1).picture.image().isNull());
        QCOMPARE(MenuBrowser::picturesRead(), readAfterFirst);
        QCOMPARE(MenuBrowser::picturesDecoded(), decodedAfterFirst);
    }

    void aWarmBuildReadsNoPictureAndAChangedOneIsSeen()
    {
        const quint16 sopas = 4; // Pozole rojo 17 and Sopa de tortilla 18 have pictures
        QStringList lines;
        // Context object of the connection: it is destroyed before lines, being declared after it,
        // and that disconnects the lambda. The log lives on until cleanup(), and a line written
        // then would otherwise be appended to a list that no longer exists.
        QObject listening;
        connect(&m_fixture->log(), &Log::lineAppended, &listening, [&lines](const QString &l) { lines.append(l); });
        // Counts log lines by the start of their SQL, so this test depends on the exact wording of
        // the picture query in MenuBrowser and on the log line beginning with it.
        const auto pictureQueries = [&lines] {
            return std::count_if(lines.cbegin(), lines.cend(),
                                 [](const QString &l) { return l.startsWith(u"SELECT id, image FROM articles"_s); });
        };

        const qint64 decoded = MenuBrowser::picturesDecoded();
        MenuBrowser::loadArticles(db(), sopas);
        QCOMPARE(pictureQueries(), 1); // both pictures in one query
        // Base for the rest of the test: each later comparison is this value plus the number of
        // pictures that had to be read again.
        const qint64 cold = MenuBrowser::picturesRead();
        const MenuBrowser::Article pozole = article(sopas, 17);
        QCOMPARE(pictureQueries(), 1);
        QCOMPARE(MenuBrowser::picturesRead(), cold);
        // read, but decoded only when first asked for, and then once
        QCOMPARE(MenuBrowser::picturesDecoded(), decoded);
        QVERIFY(!pozole.picture.image().isNull());
        QCOMPARE(MenuBrowser::picturesDecoded(), decoded + 1);
        // This Article comes from a new build, yet asking for its image decodes nothing: the
        // decoded picture is shared through the cache, not held by one Article.
        QVERIFY(!article(sopas, 17).picture.image().isNull());
        QCOMPARE(MenuBrowser::picturesDecoded(), decoded + 1);
        QCOMPARE(MenuBrowser::picturesRead(), cold);

        // another station replaces a picture by one of the very same length
        const QByteArray red = encodedPicture({40, 40}, Qt::red, "BMP");
        // BMP keeps the byte length the same for pictures of equal size, so a check that looked at
        // the length alone would miss the change. It is also lossless, which allows the exact
        // colours to be compared.
        const QByteArray blue = encodedPicture({40, 40}, Qt::blue, "BMP");
        QCOMPARE(red.size(), blue.size());
        storeArticlePicture(17, red);
        QCOMPARE(article(sopas, 17).picture.image().pixelColor(40, 40), QColor(Qt::red));
        storeArticlePicture(17, blue);
        QCOMPARE(article(sopas, 17).picture.image().pixelColor(40, 40), QColor(Qt::blue));
        // One read for the red picture and one for the blue. Article 18 was listed in both builds
        // too and, being unchanged, was not read again.
        QCOMPARE(MenuBrowser::picturesRead(), cold + 2);

        // an editor of this station says so itself
        MenuBrowser::invalidateArticlePicture(18);
        MenuBrowser::loadArticles(db(), sopas);
        // The row of article 18 did not change, so only the call above can cause this third read;
        // article 17 stays cached.
        QCOMPARE(MenuBrowser::picturesRead(), cold + 3);

        // a removed picture is gone at once
        storeArticlePicture(17, QByteArray());
        QVERIFY(!article(sopas, 17).picture.isStored());
    }

    void manyArticlesReadTheirPicturesInFewQueries()
    {
        const QByteArray png = encodedPicture({96, 96}, Qt::darkGreen, "PNG");
        for (int i = 0; i < 120; ++i) {
            QVERIFY(db().writePicture(u"INSERT INTO articles (image, description, price, id_category) "
                                      u"VALUES (:image, :description, 10, 3)"_s,
                                      png, {u"Plato %1"_s.arg(i, 3, 10, QChar(u'0'))}));
        }
        QStringList lines;
        QObject listening;
        connect(&m_fixture->log(), &Log::lineAppended, &listening, [&lines](const QString &l) { lines.append(l); });
        const QList<MenuBrowser::Article> articles = MenuBrowser::loadArticles(db(), 3);
        // The category also holds the demo's own articles, which have no picture, so exactly the
        // 120 added ones match. The log must then hold four lines: one for the list and three for
        // the pictures, as 120 ids split into 50, 50 and 20. Any further statement logged while
        // loading would fail that count.
        QCOMPARE(std::count_if(articles.cbegin(), articles.cend(),
                               [](const MenuBrowser::Article &a) { return a.picture.image().size() == QSize(86, 86); }),
                 120);
        // the list, then the pictures in IN lists of 50 ids
        QCOMPARE(lines.size(), 4);
    }

    void categoryAvailability()
    {
        QVERIFY(MenuBrowser::isCategoryAvailable(db(), 4));
        db().execSQL(u"UPDATE categories SET isAvailable = false WHERE id = 4"_s);
        QVERIFY(!MenuBrowser::isCategoryAvailable(db(), 4));
        // An unknown category counts as unavailable.
        QVERIFY(!MenuBrowser::isCategoryAvailable(db(), 999));
    }

    void itemForArticle_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("article");
        QTest::addColumn<bool>("found");
        QTest::addColumn<bool>("isBar");
        QTest::newRow("kitchen") << QString() << u"Queso fundido"_s << true << false;
        QTest::newRow("bar") << QString() << u"Michelada"_s << true << true;
        // Whether an item goes to the bar is taken from the category at the moment of choosing, so
        // the same article gives true here and false in the first row.
        QTest::newRow("bar by its category now")
            << u"UPDATE categories SET isBar = true WHERE description = 'Entradas'"_s << u"Queso fundido"_s << true
            << true;
        QTest::newRow("deleted") << u"UPDATE articles SET isDeleted = true WHERE description = 'Michelada'"_s
                                 << u"Michelada"_s << false << false;
        QTest::newRow("unavailable") << QString() << u"Caldo de res"_s << false << false;
    }

    void itemForArticle()
    {
        QFETCH(QString, change);
        QFETCH(QString, article);
        QFETCH(bool, found);
        QFETCH(bool, isBar);
        // Looked up before the change runs, as a waiter's menu would still hold the id of an
        // article deleted meanwhile.
        const quint16 id = DemoRows::articleId(db(), article);
        if (!change.isEmpty())
            QVERIFY(db().execSQL(change));
        // the price as it is now, not as the menu showed it
        db().execSQL(u"UPDATE articles SET price = 123.4567 WHERE id = :id"_s, {id});
        const std::optional<TAccountItem> item = MenuBrowser::itemForArticle(db(), id, 77);
        QCOMPARE(item.has_value(), found);
        // Without an item there is nothing more to compare, so isBar has no effect in the rows
        // that expect none.
        if (!found)
            return;
        QCOMPARE(item->id, 0);
        QCOMPARE(item->idAccount, 77);
        QCOMPARE(item->qty, Money::fromInt(1));
        QCOMPARE(item->idArticle, id);
        QCOMPARE(item->article, article);
        // Money counts in ten-thousandths: 123.4567 is 1234567 units, so all four decimals must
        // survive. With a quantity of 1 the amount equals the price.
        QCOMPARE(item->price, Money::fromUnits(1234567));
        QCOMPARE(item->amount, item->price);
        QVERIFY(item->note.isEmpty());
        QCOMPARE(item->isBar, isBar);
        QCOMPARE(item->idKitchen, 0);
        QCOMPARE(item->idBar, 0);
    }

    void viewsAreRememberedPerStation()
    {
        const quint16 a = DemoRows::addStation(db(), u"station-a"_s, u"station-a"_s);
        const quint16 b = DemoRows::addStation(db(), u"station-b"_s, u"station-b"_s);
        QVERIFY(a != 0 && b != 0);
        MenuBrowser::storeCategoriesView(db(), a, 1);
        MenuBrowser::storeArticlesView(db(), a, 2);
        MenuBrowser::storeArticlesView(db(), b, 1);
        const MenuBrowser::Views va = MenuBrowser::loadViews(db(), a);
        const MenuBrowser::Views vb = MenuBrowser::loadViews(db(), b);
        QCOMPARE(va.categories, 1);
        QCOMPARE(va.articles, 2);
        // Station b stored just its articles view; the view it never stored reads as 0, the first
        // tab, as both do for an unknown station.
        QCOMPARE(vb.categories, 0);
        QCOMPARE(vb.articles, 1);
        const MenuBrowser::Views unknown = MenuBrowser::loadViews(db(), 999);
        QCOMPARE(unknown.categories, 0);
        QCOMPARE(unknown.articles, 0);
    }
};

// Runs with a QCoreApplication and no GUI, so what is tested here has to work with QImage; a
// QPixmap would need a GUI application.
QTEST_GUILESS_MAIN(TestMenuBrowser)
#include "TestMenuBrowser.moc"
