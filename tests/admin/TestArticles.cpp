// The articles editor on the editor pattern: search as you type through its
// timer, the checks of a save, the category drop-down, the picture chosen,
// cancelled, cleared and read back by the menu, soft delete, and the menu
// told to rebuild only after a change.
#include "admin/Articles.h"
#include "admin/UnArticles.h"
#include "data/ChangeNotifier.h"
#include "data/Database.h"
#include "data/PictureFile.h"
#include "ordering/MenuBrowser.h"
#include "support/EditorFixture.h"
#include "support/TestPictures.h"
#include "support/WindowParts.h"
#include "widgets/PictureField.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

using namespace Qt::StringLiterals;

class TestArticles : public QObject, private EditorFixture<TFrArticles>
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;

    int count(const QString &sql, const QVariantList &params = {}) { return db().queryValue(sql, params).toInt(); }

    QString file(const QString &name, const QByteArray &bytes)
    {
        QFile out(m_dir.filePath(name));
        out.open(QIODevice::WriteOnly);
        out.write(bytes);
        return out.fileName();
    }
    QStringList listed()
    {
        QStringList names;
        for (const Articles::Article &a : window().records())
            names.append(a.description);
        return names;
    }
    qint32 idOf(const QString &description)
    {
        return count(u"SELECT id FROM articles WHERE description = :d AND NOT isDeleted"_s, {description});
    }

private slots:
    void init()
    {
        startEditor();
        window(); // every test starts on the window shown
    }
    void cleanup() { endEditor(); }

    // Typing restarts the one-second timer; the list loads when it fires,
    // filtered on description or category in any letter case, with the
    // first row selected; emptying the box loads everything at once.
    void searchAsYouType()
    {
        const int all = window().SgList->rowCount();
        QCOMPARE(window().SbList->text(), u"%1 artículos"_s.arg(all));
        QVERIFY(window().EdSearch->hasFocus() || !window().isActiveWindow());
        QTest::keyClicks(window().EdSearch, u"FRESCA"_s);
        QVERIFY(window().TmLoadList->isActive());
        QCOMPARE(window().TmLoadList->interval(), 1000);
        QCOMPARE(window().SgList->rowCount(), all); // not yet
        window().TmLoadListTimer();
        QVERIFY(!window().TmLoadList->isActive());
        QVERIFY(window().SgList->rowCount() > 0 && window().SgList->rowCount() < all);
        for (const Articles::Article &a : window().records())
            QVERIFY2(a.description.contains(u"fresca"_s, Qt::CaseInsensitive) ||
                         a.category.contains(u"fresca"_s, Qt::CaseInsensitive),
                     qPrintable(a.description));
        QCOMPARE(window().selectedRow(), 0);

        window().EdSearch->selectAll();
        QTest::keyClick(window().EdSearch, Qt::Key_Backspace);
        QVERIFY(!window().TmLoadList->isActive());
        QCOMPARE(window().SgList->rowCount(), all);
    }

    // The checks in order, then an article without category saved with a
    // fractional price; the same description as a deleted article is free.
    void savingChecks()
    {
        window().BtnAdd->click();
        QCOMPARE(window().SbFields->text(), u"Agregando artículo."_s);
        QVERIFY(window().ChkIsAvailable->isChecked());
        QVERIFY(!window().BtnCleanCategory->isHidden());
        const QString existing = window().records().first().description;
        const struct
        {
            QString description;
            QString price;
            QString message;
        } cases[] = {
            {u"   "_s, u"10"_s, u"Descripción vacía."_s},
            {existing, u"10"_s, u"La descripción ya existe."_s},
            {u"Tamal"_s, u"0"_s, u"Precio no válido"_s},
            {u"Tamal"_s, u"-5"_s, u"Precio no válido"_s},
            {u"Tamal"_s, u"abc"_s, u"Precio no válido"_s},
            {u"Tamal"_s, QString(), u"Precio no válido"_s},
            // no item of it could be stored, nor summed on an account
            {u"Tamal"_s, u"999999999999"_s, u"Importe demasiado grande."_s},
        };
        for (const auto &c : cases) {
            messages().clear();
            window().EdDescription->setText(c.description);
            window().EdPrice->setText(c.price);
            window().BtnSave->click();
            QCOMPARE(messages().popups(), QStringList{c.message});
            QVERIFY(window().state().isAdding());
        }
        window().EdDescription->setText(u"  Tamal  "_s);
        window().EdPrice->setText(u"12.5"_s);
        window().BtnSave->click();
        QVERIFY(!window().state().isEditing());
        QCOMPARE(window().SgList->item(window().selectedRow(), 0)->text(), u"Tamal"_s); // trimmed, selected
        QCOMPARE(window().SgList->item(window().selectedRow(), 1)->text(), QString());
        QCOMPARE(window().CbCategories->currentIndex(), -1);
        QVERIFY(db().queryValue(u"SELECT id_category FROM articles WHERE id = :id"_s, {idOf(u"Tamal"_s)}).isNull());
        QCOMPARE(window().EdPrice->text(), u"12.5"_s);

        messages().yesNoAnswers = {true};
        window().BtnDel->click();
        QCOMPARE(messages().shown.last().message, u"¿Estás segur@ de elimnar el artículo seleccionado?"_s);
        QVERIFY(!listed().contains(u"Tamal"_s));
        window().BtnAdd->click();
        window().EdDescription->setText(u"Tamal"_s);
        window().EdPrice->setText(u"14"_s);
        window().CbCategories->setCurrentIndex(0);
        window().BtnSave->click();
        QVERIFY(!window().state().isEditing());
        QCOMPARE(count(u"SELECT COUNT(*) FROM articles WHERE description = 'Tamal'"_s), 2);
    }

    // A picture chosen and saved is what the menu shows; choosing one and
    // cancelling keeps the stored one; clearing and saving stores none; a
    // file that is no picture is refused.
    void pictures()
    {
        const QString article = window().records().first().description;
        const qint32 id = idOf(article);
        const quint16 category = quint16(count(u"SELECT id_category FROM articles WHERE id = :id"_s, {id}));
        const QByteArray red = encodedPicture({64, 48}, Qt::red, "PNG");
        selectRow(window().SgList, article);
        window().BtnEdit->click();
        messages().fileAnswers = {file(u"red.png"_s, red)};
        window().ImgArticle->choose();
        QVERIFY(!window().ImgArticle->BtnDelImage->isHidden());
        window().BtnSave->click();
        QCOMPARE(db().queryValue(u"SELECT image FROM articles WHERE id = :id"_s, {id}).toByteArray(), red);
        bool shown = false;
        for (const MenuBrowser::Article &a : MenuBrowser::loadArticles(db(), category))
            if (a.id == id)
                shown = a.picture.image().pixelColor(20, 20) == QColor(Qt::red);
        QVERIFY(shown);

        window().BtnEdit->click();
        messages().fileAnswers = {file(u"blue.png"_s, encodedPicture({10, 10}, Qt::blue, "PNG"))};
        window().ImgArticle->choose();
        window().BtnCancel->click();
        QCOMPARE(db().queryValue(u"SELECT image FROM articles WHERE id = :id"_s, {id}).toByteArray(), red);
        QCOMPARE(window().ImgArticle->picture(), red);

        window().BtnEdit->click();
        messages().clear();
        messages().fileAnswers = {file(u"notes.png"_s, "not a picture at all")};
        window().ImgArticle->choose();
        QCOMPARE(messages().errors().size(), 1);
        QVERIFY(messages().errors().first().startsWith(u"El archivo elegido no es una imagen"_s));
        QCOMPARE(window().ImgArticle->picture(), red);
        window().ImgArticle->BtnDelImage->click();
        QVERIFY(window().ImgArticle->BtnDelImage->isHidden());
        window().BtnSave->click();
        QVERIFY(db().queryValue(u"SELECT image FROM articles WHERE id = :id"_s, {id}).isNull());
    }

    // A huge picture is kept at a size a tile needs, in its own format.
    void hugePicturesAreScaledDown()
    {
        const PictureFile jpeg = PictureFile::fromBytes(encodedPicture({3000, 1500}, Qt::green, "JPEG"));
        QVERIFY(jpeg.error.isEmpty());
        const QImage stored = QImage::fromData(jpeg.bytes);
        QCOMPARE(stored.size(), QSize(PictureFile::kLongestSide, PictureFile::kLongestSide / 2));
        QVERIFY(jpeg.bytes.startsWith("\xFF\xD8")); // still a JPEG
        const QByteArray small = encodedPicture({96, 96}, Qt::green, "PNG");
        QCOMPARE(PictureFile::fromBytes(small).bytes, small); // kept as it came
    }

    // The menu is told to rebuild when the window closes after a save or a
    // delete, not after browsing.
    void menuRebuiltAfterAChange()
    {
        QSignalSpy rebuilt(&notifier(), &ChangeNotifier::menuChanged);
        window().reject();
        QCOMPARE(rebuilt.count(), 0);
        window().show();
        window().BtnEdit->click();
        window().EdPrice->setText(u"99"_s);
        window().BtnSave->click();
        window().reject();
        QCOMPARE(rebuilt.count(), 1);
    }
};

QTEST_MAIN(TestArticles)
#include "TestArticles.moc"
