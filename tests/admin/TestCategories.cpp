// The categories of the menu: the core against the demo database (the list,
// the checks, saving with and without a picture as one unit, the delete rule
// for categories still used by articles) and the categories window on the
// editor pattern (its checks and texts, the colour drop-down, the picture
// chosen, refused, cancelled and cleared, the menu told on closing), read back
// the way the menu reads them. Demo categories, by description: Aguas frescas,
// Cafetería, Cervezas, Coctelería, Entradas, Platos fuertes (no picture),
// Postres, Sopas, Tacos.
#include "admin/Categories.h"
#include "admin/UnCategories.h"
#include "data/ChangeNotifier.h"
#include "data/ColourNames.h"
#include "data/Database.h"
#include "data/Log.h"
#include "InstallationDefaults.h"
#include "ordering/MenuBrowser.h"
#include "ordering/MenuPanel.h"
#include "shell/UnMain.h"
#include "support/DemoRows.h"
#include "support/EditorFixture.h"
#include "support/StationUnderTest.h"
#include "support/TestPictures.h"
#include "support/WindowParts.h"
#include "widgets/PictureField.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

using namespace Qt::StringLiterals;

class TestCategories : public QObject, private EditorFixture<TFrCategories>
{
    Q_OBJECT

private:
    QTemporaryDir m_files;

    qint32 idOf(const QString &description)
    {
        return db().queryValue(u"SELECT id FROM categories WHERE description = :d"_s, {description}).toInt();
    }
    TArrayOfVariant rowOf(const QString &description)
    {
        return db().queryRow(u"SELECT color, isBar, isAvailable FROM categories WHERE description = :d"_s,
                             {description});
    }
    // The stored picture; null when the column is NULL.
    QVariant pictureOf(const QString &description)
    {
        return db().queryValue(u"SELECT image FROM categories WHERE description = :d"_s, {description});
    }
    qint64 count() { return db().queryValue(u"SELECT COUNT(*) FROM categories"_s).toLongLong(); }
    // The category as the menu reads it (available ones only).
    std::optional<MenuBrowser::Category> inMenu(const QString &description)
    {
        MenuBrowser::clearPictureCache();
        for (const MenuBrowser::Category &c : MenuBrowser::loadCategories(db()))
            if (c.description == description)
                return c;
        return std::nullopt;
    }

    // A picture file to choose in the dialog.
    QString pictureFile(const QString &name, const QByteArray &bytes)
    {
        const QString path = m_files.filePath(name);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            qFatal("cannot write %s", qPrintable(path));
        return path;
    }
    void choosePicture(const QString &path)
    {
        messages().fileAnswers = {path};
        window().ImgCategory->choose();
        QVERIFY(messages().fileAnswers.isEmpty()); // the dialog was asked
    }

private slots:
    void init()
    {
        startEditor();
        MenuBrowser::clearPictureCache();
    }
    void cleanup() { endEditor(); }

    // Every category, available or not, by description, with its picture;
    // a description is taken by any other category, available or not.
    void listAndDescriptions()
    {
        db().execSQL(u"UPDATE categories SET isAvailable = false WHERE description = 'Postres'"_s);
        const QList<TCategory> categories = Categories::load(db());
        QStringList descriptions;
        for (const TCategory &c : categories)
            descriptions.append(c.description);
        QCOMPARE(descriptions, (QStringList{u"Aguas frescas"_s, u"Cafetería"_s, u"Cervezas"_s, u"Coctelería"_s,
                                            u"Entradas"_s, u"Platos fuertes"_s, u"Postres"_s, u"Sopas"_s, u"Tacos"_s}));
        const TCategory &aguas = categories.at(0);
        QCOMPARE(aguas.color, u"clAqua"_s);
        QVERIFY(aguas.isBar && aguas.isAvailable);
        QCOMPARE(aguas.image, pictureOf(u"Aguas frescas"_s).toByteArray());
        QVERIFY(!aguas.image.isEmpty());
        QVERIFY(categories.at(5).image.isEmpty()); // Platos fuertes has none
        QVERIFY(!categories.at(6).isAvailable);

        QVERIFY(Categories::isDescriptionTaken(db(), u"Postres"_s, 0));
        QVERIFY(Categories::isDescriptionTaken(db(), u"Postres"_s, idOf(u"Tacos"_s)));
        QVERIFY(!Categories::isDescriptionTaken(db(), u"Postres"_s, idOf(u"Postres"_s)));
        QVERIFY(!Categories::isDescriptionTaken(db(), u"Mariscos"_s, 0));
    }

    // Adding and modifying write the fields, and the picture only when one is
    // given: its bytes, or NULL for none. A save the database refuses writes
    // nothing, its picture neither.
    void savingWithPictures()
    {
        const QByteArray png = encodedPicture(QSize(20, 10), Qt::blue, "PNG");
        TCategory mariscos(0, u"Mariscos"_s, u"clNavy"_s, true, false, QByteArray());
        const std::optional<qint32> id = Categories::save(db(), mariscos, png);
        QVERIFY(id && *id > 0);
        QCOMPARE(idOf(u"Mariscos"_s), *id);
        QCOMPARE(rowOf(u"Mariscos"_s), (TArrayOfVariant{u"clNavy"_s, true, false}));
        QCOMPARE(pictureOf(u"Mariscos"_s).toByteArray(), png);

        mariscos.id = *id;
        mariscos.description = u"Mariscos frescos"_s;
        mariscos.isBar = false;
        QCOMPARE(Categories::save(db(), mariscos, std::nullopt), id);
        QCOMPARE(rowOf(u"Mariscos frescos"_s), (TArrayOfVariant{u"clNavy"_s, false, false}));
        QCOMPARE(pictureOf(u"Mariscos frescos"_s).toByteArray(), png); // kept

        QCOMPARE(Categories::save(db(), mariscos, QByteArray()), id);
        QVERIFY(pictureOf(u"Mariscos frescos"_s).isNull()); // NULL, not an empty picture

        // another station took the description after the check
        messages().clear();
        const qint64 before = count();
        const TCategory twin(0, u"Tacos"_s, u"clRed"_s, false, true, QByteArray());
        QVERIFY(!Categories::save(db(), twin, png));
        QCOMPARE(count(), before);
        QCOMPARE(messages().errors().size(), 1);
        mariscos.description = u"Sopas"_s;
        QVERIFY(!Categories::save(db(), mariscos, png));
        QVERIFY(pictureOf(u"Mariscos frescos"_s).isNull());
    }

    // A category used by articles not deleted stays, available or not; the
    // deleted ones let go of it.
    void deleteRule_data()
    {
        QTest::addColumn<int>("inUse");
        QTest::addColumn<int>("unavailable");
        QTest::addColumn<int>("deleted");
        QTest::addColumn<Categories::Removal>("removal");
        QTest::newRow("no articles") << 0 << 0 << 0 << Categories::Removal::Removed;
        QTest::newRow("only deleted articles") << 0 << 0 << 2 << Categories::Removal::Removed;
        QTest::newRow("an unavailable article") << 0 << 1 << 1 << Categories::Removal::InUse;
        QTest::newRow("articles in use") << 2 << 0 << 1 << Categories::Removal::InUse;
    }
    void deleteRule()
    {
        QFETCH(int, inUse);
        QFETCH(int, unavailable);
        QFETCH(int, deleted);
        QFETCH(Categories::Removal, removal);
        const std::optional<qint32> id =
            Categories::save(db(), TCategory(0, u"Mariscos"_s, u"clNavy"_s, false, true, QByteArray()), std::nullopt);
        QVERIFY(id);
        const auto add = [&](int n, bool available, bool isDeleted) {
            for (int i = 0; i < n; ++i)
                QVERIFY(db().execSQL(
                    u"INSERT INTO articles (description, price, id_category, isAvailable, "
                    u"isDeleted) VALUES (:d, 10, :c, :a, :x)"_s,
                    {u"Artículo %1 %2 %3"_s.arg(available).arg(isDeleted).arg(i), *id, available, isDeleted}));
        };
        add(inUse, true, false);
        add(unavailable, false, false);
        add(deleted, true, true);
        QCOMPARE(Categories::articlesInUse(db(), *id), qint64(inUse + unavailable));

        QCOMPARE(Categories::remove(db(), *id), removal);
        QVERIFY(messages().errors().isEmpty());
        const bool removed = removal == Categories::Removal::Removed;
        QCOMPARE(idOf(u"Mariscos"_s), removed ? 0 : *id);
        QCOMPARE(db().queryValue(u"SELECT COUNT(*) FROM articles WHERE id_category = :c"_s, {*id}).toInt(),
                 removed ? 0 : inUse + unavailable + deleted);
        QCOMPARE(db().queryValue(u"SELECT COUNT(*) FROM articles WHERE description STARTING WITH 'Artículo'"_s).toInt(),
                 inUse + unavailable + deleted); // no article goes with it
    }

    // The window's checks, each with its message over the window and the
    // focus in the description; the state stays and nothing is written.
    void savingChecks_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("message");
        QTest::newRow("empty") << QString() << QString() << u"Descripción vacía."_s;
        QTest::newRow("blanks") << u"   "_s << QString() << u"Descripción vacía."_s;
        QTest::newRow("taken") << u"Tacos"_s << u"Tacos"_s << u"La descripción ya existe."_s;
        QTest::newRow("taken once trimmed") << u"  Sopas "_s << u"Sopas"_s << u"La descripción ya existe."_s;
        QTest::newRow("taken by an unavailable one") << u"Postres"_s << u"Postres"_s << u"La descripción ya existe."_s;
    }
    void savingChecks()
    {
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        QFETCH(QString, message);
        db().execSQL(u"UPDATE categories SET isAvailable = false WHERE description = 'Postres'"_s);
        window();
        window().BtnAdd->click();
        window().EdDescription->setText(typed);
        window().ChkIsAvailable->setFocus();
        window().BtnSave->click();
        QCOMPARE(messages().popups(), QStringList{message});
        QCOMPARE(messages().shown.last().over, window().frameGeometry());
        QCOMPARE(window().EdDescription->text(), shown);
        QCOMPARE(window().focusWidget(), window().EdDescription);
        QVERIFY(window().state().isAdding());
        QCOMPARE(window().SbFields->text(), u"Agregando categoría."_s);
        QCOMPARE(count(), 9);
    }

    // A new category starts white, for the kitchen, available, without
    // picture; saved, it is selected, and the texts follow; the kitchen or
    // bar choice decides where its articles are ordered.
    void addingAndModifying()
    {
        window();
        QCOMPARE(window().windowTitle(), u"Categorías"_s);
        QCOMPARE(window().SbList->text(), u"9 categorías"_s);
        QCOMPARE(window().SbFields->text(), u"Observando categoría."_s);
        QVERIFY(!window().EdDescription->isEnabled());
        QCOMPARE(selected(), u"Aguas frescas"_s);
        QCOMPARE(window().CbColors->currentText(), u"Turquesa"_s);
        QVERIFY(window().RgOrderBar->isChecked());

        window().BtnAdd->click();
        QCOMPARE(window().EdDescription->text(), QString());
        QCOMPARE(window().CbColors->currentText(), u"Blanco"_s);
        QVERIFY(window().RgOrderKitchen->isChecked());
        QVERIFY(window().ChkIsAvailable->isChecked());
        QVERIFY(!window().ImgCategory->hasPicture());
        QVERIFY(window().ImgCategory->BtnDelImage->isHidden());
        window().EdDescription->setText(u" Mariscos "_s);
        window().RgOrderBar->click();
        window().ChkIsAvailable->click();
        window().BtnSave->click();
        QVERIFY(!window().state().isEditing());
        QCOMPARE(window().SbFields->text(), u"Observando categoría."_s);
        QCOMPARE(window().SbList->text(), u"10 categorías"_s);
        QCOMPARE(selected(), u"Mariscos"_s);
        QCOMPARE(rowOf(u"Mariscos"_s), (TArrayOfVariant{u"clWhite"_s, true, false}));
        QCOMPARE(window().SgList->item(window().selectedRow(), 1)->data(Qt::UserRole).toString(), u"False"_s);
        QVERIFY(!inMenu(u"Mariscos"_s)); // unavailable: not on the menu

        // a new name moves it in the order; it stays selected
        window().BtnEdit->click();
        QCOMPARE(window().SbFields->text(), u"Modificando categoría."_s);
        window().EdDescription->setText(u"Acuario del mar"_s);
        window().RgOrderKitchen->click();
        window().ChkIsAvailable->click();
        window().BtnSave->click();
        QCOMPARE(selected(), u"Acuario del mar"_s);
        QCOMPARE(window().selectedRow(), 0);
        QCOMPARE(rowOf(u"Acuario del mar"_s), (TArrayOfVariant{u"clWhite"_s, false, true}));
        QVERIFY(inMenu(u"Acuario del mar"_s));

        // Cancel shows what is stored again
        select(u"Tacos"_s);
        window().BtnEdit->click();
        window().EdDescription->setText(u"Tortas"_s);
        window().CbColors->setCurrentIndex(0);
        window().RgOrderBar->click();
        window().BtnCancel->click();
        QCOMPARE(window().EdDescription->text(), u"Tacos"_s);
        QCOMPARE(window().CbColors->currentText(), u"Crema"_s);
        QVERIFY(window().RgOrderKitchen->isChecked());
        QCOMPARE(idOf(u"Tortas"_s), 0);

        // "Bar": its articles ordered from now on go to the bar
        const quint16 taco = DemoRows::articleId(db(), u"Taco al pastor"_s);
        QVERIFY(!MenuBrowser::itemForArticle(db(), taco, 1)->isBar);
        window().BtnEdit->click();
        window().RgOrderBar->click();
        window().BtnSave->click();
        QVERIFY(MenuBrowser::itemForArticle(db(), taco, 1)->isBar);
    }

    // Every colour of the drop-down, shown by its Spanish name with a sample
    // and chosen and saved, is stored as its name, shown again on reopening,
    // and painted so by the menu.
    void coloursRoundTrip()
    {
        QSignalSpy logged(&log(), &Log::lineAppended);
        const QStringList &names = ColourNames::names();
        QCOMPARE(window().CbColors->count(), names.size());
        QStringList captions;
        for (int i = 0; i < names.size(); ++i) {
            captions.append(window().CbColors->itemText(i));
            QVERIFY(!window().CbColors->itemIcon(i).isNull());
        }
        QCOMPARE(captions.join(u", "_s),
                 u"Negro, Granate, Verde, Verde olivo, Azul marino, Morado, Verde azulado, Gris, Plata, Rojo, Verde limón, "
                 u"Amarillo, Azul, Fucsia, Turquesa, Blanco, Verde menta, Azul cielo, Crema, Gris medio"_s);
        for (int i = 0; i < names.size(); ++i) {
            select(u"Entradas"_s);
            window().BtnEdit->click();
            window().CbColors->setCurrentIndex(i);
            emit window().CbColors->activated(i);
            QCOMPARE(logged.last().first().toString(), names.at(i));
            window().BtnSave->click();
            QCOMPARE(rowOf(u"Entradas"_s).value(0).toString(), names.at(i));
            const std::optional<MenuBrowser::Category> category = inMenu(u"Entradas"_s);
            QVERIFY(category);
            QCOMPARE(ColourNames::fromText(category->colour), ColourNames::colourAt(i));
            reopen();
            select(u"Entradas"_s);
            QCOMPARE(window().CbColors->currentIndex(), i);
        }
    }

    // A stored colour text shows as the entry of its colour; one that names
    // none of them shows no entry and stays as it is when the category is
    // saved without choosing another.
    void storedColourTexts_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("saved");
        QTest::newRow("name") << u"clSkyBlue"_s << u"Azul cielo"_s << u"clSkyBlue"_s;
        QTest::newRow("other case") << u"CLSKYBLUE"_s << u"Azul cielo"_s << u"clSkyBlue"_s;
        QTest::newRow("number of a listed colour") << u"$F0CAA6"_s << u"Azul cielo"_s << u"clSkyBlue"_s;
        QTest::newRow("number of another colour") << u"$123456"_s << QString() << u"$123456"_s;
        QTest::newRow("no colour") << u"rojo"_s << QString() << u"rojo"_s;
    }
    void storedColourTexts()
    {
        QFETCH(QString, stored);
        QFETCH(QString, shown);
        QFETCH(QString, saved);
        db().execSQL(u"UPDATE categories SET color = :c WHERE description = 'Tacos'"_s, {stored});
        window();
        select(u"Tacos"_s);
        QCOMPARE(window().CbColors->currentText(), shown);
        window().BtnEdit->click();
        window().EdDescription->setText(u"Tacos y tortas"_s);
        window().BtnSave->click();
        QCOMPARE(rowOf(u"Tacos y tortas"_s).value(0).toString(), saved);
    }

    // A picture chosen in the dialog is stored as the file's bytes and read
    // back by the menu; a file that is no picture is refused and nothing
    // changes; Cancel leaves the stored picture; clearing stores NULL.
    void picturesThroughTheWindow()
    {
        const QByteArray png = encodedPicture(QSize(40, 30), QColor(0x20, 0xA0, 0x40), "PNG");
        const QString chosen = pictureFile(u"mariscos.png"_s, png);
        const QString notAPicture = pictureFile(u"carta.png"_s, "Carta de mariscos, no una imagen");

        window();
        select(u"Platos fuertes"_s);
        window().ImgCategory->choose(); // observing: no dialog
        QVERIFY(messages().shown.isEmpty());
        window().BtnEdit->click();
        choosePicture(chosen);
        QCOMPARE(messages().shown.last().kind, u"picture"_s);
        QVERIFY(!window().ImgCategory->BtnDelImage->isHidden());
        window().BtnSave->click();
        QCOMPARE(pictureOf(u"Platos fuertes"_s).toByteArray(), png);
        QVERIFY(window().ImgCategory->hasPicture());
        QVERIFY(window().ImgCategory->BtnDelImage->isHidden()); // observing
        QVERIFY(!window().ImgCategory->isEnabled());
        const QImage onScreen = window().ImgCategory->grab().toImage();
        QCOMPARE(onScreen.pixelColor(onScreen.rect().center()), QColor(0x20, 0xA0, 0x40)); // not greyed
        const std::optional<MenuBrowser::Category> category = inMenu(u"Platos fuertes"_s);
        QVERIFY(category && category->picture.isStored());
        const QImage read = category->picture.image();
        QVERIFY(!read.isNull());
        QCOMPARE(read.pixelColor(read.rect().center()), QColor(0x20, 0xA0, 0x40));

        // not a picture: refused with its reason, the chosen one stays
        window().BtnEdit->click();
        messages().clear();
        choosePicture(notAPicture);
        QCOMPARE(messages().errors(),
                 QStringList{u"El archivo elegido no es una imagen que se pueda usar (PNG, JPEG, BMP o GIF)."_s});
        QCOMPARE(window().ImgCategory->picture(), png);
        QVERIFY(!window().ImgCategory->isChanged());
        window().BtnSave->click();
        QCOMPARE(pictureOf(u"Platos fuertes"_s).toByteArray(), png);

        // chosen, then cancelled
        const QByteArray bmp = encodedPicture(QSize(8, 8), Qt::red, "BMP");
        window().BtnEdit->click();
        choosePicture(pictureFile(u"otra.bmp"_s, bmp));
        QCOMPARE(window().ImgCategory->picture(), bmp);
        window().BtnCancel->click();
        QCOMPARE(window().ImgCategory->picture(), png);
        QCOMPARE(pictureOf(u"Platos fuertes"_s).toByteArray(), png);

        // cleared and saved
        window().BtnEdit->click();
        window().ImgCategory->BtnDelImage->click();
        QVERIFY(window().ImgCategory->BtnDelImage->isHidden());
        QVERIFY(!window().ImgCategory->hasPicture());
        window().BtnSave->click();
        QVERIFY(pictureOf(u"Platos fuertes"_s).isNull());
        QVERIFY(!inMenu(u"Platos fuertes"_s)->picture.isStored());
        QVERIFY(!window().ImgCategory->hasPicture());
    }

    // Deleting asks first; a category still used by articles is refused
    // before the question, with the reason.
    void deletingThroughTheWindow()
    {
        const auto articlesOf = [this](const QString &category) {
            return db()
                .queryValue(u"SELECT COUNT(*) FROM articles a JOIN categories c ON c.id = a.id_category "
                            u"WHERE c.description = :d AND NOT a.isDeleted"_s,
                            {category})
                .toInt();
        };
        window();
        select(u"Tacos"_s);
        window().BtnDel->click();
        QCOMPARE(messages().errors(),
                 QStringList{u"La categoría \"Tacos\" no se puede eliminar porque tiene %1 "
                             u"artículos. Cámbielos de categoría o elimínelos primero."_s.arg(articlesOf(u"Tacos"_s))});
        QCOMPARE(messages().shown.size(), 1); // not asked
        QVERIFY(idOf(u"Tacos"_s) != 0);

        // Sopas, with one article left in use, then none
        db().execSQL(u"UPDATE articles SET isDeleted = true WHERE id_category = (SELECT id FROM categories "
                     u"WHERE description = 'Sopas') AND description <> 'Pozole rojo'"_s);
        QCOMPARE(articlesOf(u"Sopas"_s), 1);
        select(u"Sopas"_s);
        messages().clear();
        window().BtnDel->click();
        QCOMPARE(messages().errors(), QStringList{u"La categoría \"Sopas\" no se puede eliminar porque tiene 1 "
                                                  u"artículo. Cámbielo de categoría o elimínelo primero."_s});
        db().execSQL(u"UPDATE articles SET isDeleted = true WHERE description = 'Pozole rojo'"_s);
        messages().clear();
        messages().yesNoAnswers = {false};
        window().BtnDel->click();
        QCOMPARE(messages().shown.last().message, u"¿Estás segur@ de elimnar la categoría seleccionada?"_s);
        QVERIFY(idOf(u"Sopas"_s) != 0);
        messages().yesNoAnswers = {true};
        window().BtnDel->click();
        QCOMPARE(idOf(u"Sopas"_s), 0);
        QCOMPARE(window().SbList->text(), u"8 categorías"_s);
        QVERIFY(messages().errors().isEmpty());
    }

    // Closing has the menu rebuilt only when something was saved or deleted
    // since the window showed.
    void menuChangedOnClosing_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<int>("announced");
        QTest::newRow("browsing") << u"browse"_s << 0;
        QTest::newRow("cancelled edit") << u"cancel"_s << 0;
        QTest::newRow("refused save") << u"refused save"_s << 0;
        QTest::newRow("refused delete") << u"refused delete"_s << 0;
        QTest::newRow("saved") << u"save"_s << 1;
        QTest::newRow("deleted") << u"delete"_s << 1;
    }
    void menuChangedOnClosing()
    {
        QFETCH(QString, action);
        QFETCH(int, announced);
        QSignalSpy menuChanged(&notifier(), &ChangeNotifier::menuChanged);
        messages().answerYesByDefault = true;
        window();
        select(u"Tacos"_s);
        if (action == u"cancel"_s || action == u"save"_s || action == u"refused save"_s) {
            window().BtnEdit->click();
            window().EdDescription->setText(action == u"refused save"_s ? u"Sopas"_s : u"Tortas"_s);
            window().BtnClick(action == u"cancel"_s ? EditAction::Cancel : EditAction::Save);
        } else if (action == u"refused delete"_s) {
            window().BtnDel->click();
            QCOMPARE(messages().errors().size(), 1);
        } else if (action == u"delete"_s) {
            window().BtnAdd->click();
            window().EdDescription->setText(u"Mariscos"_s);
            window().BtnSave->click();
            reopen();
            QCOMPARE(menuChanged.size(), 1);
            menuChanged.clear();
            select(u"Mariscos"_s);
            window().BtnDel->click();
            QCOMPARE(idOf(u"Mariscos"_s), 0);
        }
        QCOMPARE(menuChanged.size(), 0); // not before closing
        window().reject();
        QVERIFY(!window().isVisible());
        QCOMPARE(menuChanged.size(), announced);
        QCOMPARE(window().SgList->rowCount(), 0); // let go until the next show
        // shown again and closed without a change: nothing more
        window().show();
        window().reject();
        QCOMPARE(menuChanged.size(), announced);
    }

    // The main window rebuilds the menu it shows when the window closes after
    // a change.
    void mainWindowRebuildsItsMenu()
    {
        RecordingMessages stationMessages;
        StationUnderTest station(stationMessages);
        QVERIFY(station.start());
        QVERIFY(station.logIn(u"admin"_s, QStringLiteral(VELARMO_ADMIN_INITIAL_PASSWORD)));
        DemoRows::openAccount(station.window().db());
        QVERIFY(station.openTable(u"Mesa 1"_s));
        QCOMPARE(station.window().statusPanel(2), u"9 categorias"_s);
        auto *menu = part<MenuPanel>(&station.window(), u"MenuPanel"_s);

        bool shown = false;
        whenShown<TFrCategories>(u"FrCategories"_s, [&](TFrCategories *categories) {
            shown = true;
            categories->BtnAdd->click();
            categories->EdDescription->setText(u"Antojitos"_s);
            categories->BtnSave->click();
            categories->reject();
        });
        station.window().MiCategoriesClick();
        QVERIFY(shown);
        QCOMPARE(station.window().statusPanel(2), u"10 categorias"_s);
        QVERIFY(menu->FpCategoriesImages->findChild<QWidget *>(u"PnCategory%1"_s.arg(
            station.window().db().queryValue(u"SELECT id FROM categories WHERE description = 'Antojitos'"_s).toInt())));
        QVERIFY(stationMessages.errors().isEmpty());
    }
};

QTEST_MAIN(TestCategories)
#include "TestCategories.moc"
