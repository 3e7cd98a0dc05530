// The business's data: the core against the demo database (the row and its
// text form in the log, saving the texts with and without the logo as one
// unit) and the "Datos del negocio" window on the settings pattern (the
// lengths that can be typed, the logo chosen, cleared or left alone), and the
// main window's caption and top logo following a save at once. The demo
// business is "Fonda La Esperanza", with a logo.
#include "admin/BusinessData.h"
#include "admin/UnBusinessData.h"
#include "data/ChangeNotifier.h"
#include "data/Database.h"
#include "data/Log.h"
#include "InstallationDefaults.h"
#include "shell/Pictures.h"
#include "shell/UnMain.h"
#include "support/EditorFixture.h"
#include "support/StationUnderTest.h"
#include "support/TestPictures.h"
#include "support/WindowParts.h"
#include "widgets/PictureField.h"

#include <QAction>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

const auto kTextsSql = u"SELECT businessName, streetAndNumber, suburb, cp, town, rfc, phone FROM config"_s;

} // namespace

class TestBusinessData : public QObject, private EditorFixture<TFrBusinessData>
{
    Q_OBJECT

private:
    QTemporaryDir m_files;

    QVariant storedLogo() { return db().queryValue(u"SELECT logo FROM config"_s); }
    QString pictureFile(const QString &name, const QByteArray &bytes)
    {
        const QString path = m_files.filePath(name);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            qFatal("cannot write %s", qPrintable(path));
        return path;
    }

private slots:
    void init() { startEditor(); }
    void cleanup() { endEditor(); }

    // The row as stored, with its logo, and its text form in the log.
    void loading()
    {
        QSignalSpy logged(&log(), &Log::lineAppended);
        TBusiness business = BusinessData::load(db());
        QString line = logged.last().first().toString();
        QCOMPARE(business.businessName, u"Fonda La Esperanza"_s);
        QCOMPARE(business.town, u"Guadalajara, Jalisco"_s);
        QCOMPARE(business.logo, storedLogo().toByteArray());
        QVERIFY(!business.logo.isEmpty());
        QCOMPARE(line,
                 u"TBusiness:{\"businessName\":\"Fonda La Esperanza\",\"streetAndNumber\":\"Av. Hidalgo 245\","
                 u"\"suburb\":\"Centro\",\"cp\":\"44100\",\"town\":\"Guadalajara, Jalisco\",\"rfc\":\"FES180101AB1\","
                 u"\"phone\":\"33 3613 2045\", \"isLogo\":True}"_s);

        db().execSQL(u"UPDATE config SET logo = NULL"_s);
        business = BusinessData::load(db());
        line = logged.last().first().toString();
        QVERIFY(business.logo.isEmpty());
        QVERIFY(line.endsWith(u"\"isLogo\":False}"_s));
    }

    // The texts always, the logo only when given (empty: NULL); a save the
    // database refuses leaves the texts and the logo as they were.
    void saving()
    {
        const QByteArray demoLogo = storedLogo().toByteArray();
        TBusiness business;
        business.businessName = u"La Fonda de Doña Lupe"_s;
        business.cp = u"12345678"_s;
        business.phone = u"33 0000 0000"_s;
        QVERIFY(BusinessData::save(db(), business, std::nullopt));
        QCOMPARE(db().queryRow(kTextsSql), (TArrayOfVariant{u"La Fonda de Doña Lupe"_s, u""_s, u""_s, u"12345678"_s,
                                                            u""_s, u""_s, u"33 0000 0000"_s}));
        QCOMPARE(storedLogo().toByteArray(), demoLogo);

        const QByteArray png = encodedPicture(QSize(30, 20), Qt::blue, "PNG");
        QVERIFY(BusinessData::save(db(), business, png));
        QCOMPARE(storedLogo().toByteArray(), png);
        QVERIFY(BusinessData::save(db(), business, QByteArray()));
        QVERIFY(storedLogo().isNull());

        QVERIFY(messages().errors().isEmpty());
        business.businessName = u"Otra"_s;
        business.cp = u"123456789"_s; // longer than the column
        QVERIFY(!BusinessData::save(db(), business, png));
        QCOMPARE(messages().errors().size(), 1);
        QCOMPARE(db().queryRow(kTextsSql).value(0).toString(), u"La Fonda de Doña Lupe"_s);
        QVERIFY(storedLogo().isNull());
    }

    // Each box takes no more than its column holds, typed, with letters
    // that are two bytes in UTF-8 (what the connection speaks) where the box
    // takes letters; the codes only in their form.
    void lengths_data()
    {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("kept");
        QTest::newRow("name") << u"EdBusinessName"_s << QString(67, u'ñ') << QString(64, u'ñ');
        QTest::newRow("street and number") << u"EdStreetAndNumber"_s << QString(67, u'é') << QString(64, u'é');
        QTest::newRow("suburb") << u"EdSuburb"_s << QString(35, u'ü') << QString(32, u'ü');
        QTest::newRow("postal code") << u"EdCp"_s << u"4410099"_s << u"44100"_s;
        QTest::newRow("postal code, letters not typed") << u"EdCp"_s << u"A4B4C100"_s << u"44100"_s;
        QTest::newRow("town") << u"EdTown"_s << QString(67, u'Á') << QString(64, u'Á');
        QTest::newRow("rfc") << u"EdRfc"_s << u"ÑAÑO800101AB1XYZ"_s << u"ÑAÑO800101AB1"_s;
        QTest::newRow("phone") << u"EdPhone"_s << QString(35, u'7') << QString(32, u'7');
        QTest::newRow("phone, letters not typed") << u"EdPhone"_s << u"33 abc 3613-2045"_s << u"33  3613-2045"_s;
    }
    void lengths()
    {
        QFETCH(QString, box);
        QFETCH(QString, typed);
        QFETCH(QString, kept);
        window().BtnEdit->click();
        auto *edit = part<QLineEdit>(&window(), box);
        edit->clear();
        for (const QChar c : typed)
            edit->insert(c); // one key after another: the box's length and typing limits apply
        QCOMPARE(edit->text(), kept);
        window().BtnSave->click();
        QVERIFY(messages().errors().isEmpty());
        QVERIFY(messages().popups().isEmpty());
        QVERIFY(!window().state().isEditing());
        QCOMPARE(db().queryValue(u"SELECT %1 FROM config"_s.arg(box.mid(2))).toString(), kept);
    }

    // The codes in their form, whatever put them in the box (the screen's
    // keyboard goes past the typing's limits): a refused save says why, with
    // the focus in the box, and writes nothing.
    void codes_data()
    {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("refusal"); // empty: saved
        const QString cp = u"El código postal son 5 dígitos."_s;
        const QString rfc = u"El RFC son 3 o 4 letras, la fecha (AAMMDD) y 3 letras o números, sin espacios ni guiones."_s;
        const QString phone =
            u"El teléfono lleva al menos 7 dígitos, y solo números, espacios y los signos + - ( )."_s;
        QTest::newRow("postal code of letters") << u"EdCp"_s << u"ABCDE"_s << cp;
        QTest::newRow("postal code too short") << u"EdCp"_s << u"4410"_s << cp;
        QTest::newRow("postal code") << u"EdCp"_s << u"44100"_s << QString();
        QTest::newRow("no postal code") << u"EdCp"_s << QString() << QString();
        QTest::newRow("rfc of a company, small letters") << u"EdRfc"_s << u"fes180101ab1"_s << QString();
        QTest::newRow("rfc of a person") << u"EdRfc"_s << u"ÑAÑO800101AB1"_s << QString();
        QTest::newRow("rfc with a month 13") << u"EdRfc"_s << u"FES181301AB1"_s << rfc;
        QTest::newRow("rfc with hyphens") << u"EdRfc"_s << u"FES-180101-AB1"_s << rfc;
        QTest::newRow("phone with letters") << u"EdPhone"_s << u"33 36 ABCD"_s << phone;
        QTest::newRow("phone too short") << u"EdPhone"_s << u"36 13"_s << phone;
        QTest::newRow("phone") << u"EdPhone"_s << u"+52 (33) 3613-2045"_s << QString();
        QTest::newRow("phone, blanks around") << u"EdPhone"_s << u" 3613 2045 "_s << QString();
    }
    void codes()
    {
        QFETCH(QString, box);
        QFETCH(QString, text);
        QFETCH(QString, refusal);
        const QString before = db().queryValue(u"SELECT %1 FROM config"_s.arg(box.mid(2))).toString();
        window().BtnEdit->click();
        auto *edit = part<QLineEdit>(&window(), box);
        edit->setText(text);
        window().BtnSave->click();
        const QString stored = db().queryValue(u"SELECT %1 FROM config"_s.arg(box.mid(2))).toString();
        if (refusal.isEmpty()) {
            QVERIFY(messages().popups().isEmpty());
            QCOMPARE(stored, box == u"EdRfc"_s ? text.trimmed().toUpper() : text.trimmed());
            return;
        }
        QCOMPARE(messages().popups(), QStringList{refusal});
        QCOMPARE(window().focusWidget(), edit);
        QVERIFY(window().state().isEditing());
        QCOMPARE(stored, before);
    }

    // Observing shows the stored row; a save writes the boxes and keeps them;
    // Cancel reads the row again; closing while modifying asks first.
    void windowStates()
    {
        QSignalSpy changed(&notifier(), &ChangeNotifier::businessDataChanged);
        QCOMPARE(window().windowTitle(), u"Datos del negocio"_s);
        QCOMPARE(window().SbConfig->text(), u"Observando configuración."_s);
        QCOMPARE(window().EdRfc->text(), u"FES180101AB1"_s);
        QVERIFY(window().ImgLogo->hasPicture());
        QVERIFY(!window().EdBusinessName->isEnabled() && !window().ImgLogo->isEnabled());
        QVERIFY(window().ImgLogo->BtnDelImage->isHidden());

        window().BtnEdit->click();
        QCOMPARE(window().SbConfig->text(), u"Modificando configuración."_s);
        QCOMPARE(window().focusWidget(), window().EdBusinessName);
        QVERIFY(!window().ImgLogo->BtnDelImage->isHidden());
        window().EdBusinessName->setText(u"El Rincón"_s);
        window().EdSuburb->clear(); // every box may be empty
        window().BtnSave->click();
        QCOMPARE(window().SbConfig->text(), u"Observando configuración."_s);
        QCOMPARE(window().EdBusinessName->text(), u"El Rincón"_s);
        QCOMPARE(db().queryRow(kTextsSql).mid(0, 3), (TArrayOfVariant{u"El Rincón"_s, u"Av. Hidalgo 245"_s, u""_s}));
        QCOMPARE(changed.size(), 1);

        window().BtnEdit->click();
        window().EdPhone->setText(u"0"_s);
        window().ImgLogo->BtnDelImage->click();
        window().BtnCancel->click();
        QCOMPARE(window().EdPhone->text(), u"33 3613 2045"_s);
        QVERIFY(window().ImgLogo->hasPicture());
        QCOMPARE(changed.size(), 1);

        window().BtnEdit->click();
        messages().yesNoAnswers = {false, true};
        window().reject();
        QVERIFY(window().isVisible() && window().state().isEditing());
        QCOMPARE(messages().shown.last().message, u"¿Estás segur@ de salir sin guardar?"_s);
        window().reject();
        QVERIFY(!window().isVisible());
        QCOMPARE(db().queryRow(kTextsSql).value(6).toString(), u"33 3613 2045"_s);
    }

    // The logo: chosen and saved stores the file's bytes; saved again
    // without touching it, it stays; cleared and saved stores NULL.
    void logoThroughTheWindow()
    {
        const QByteArray png = encodedPicture(QSize(40, 30), Qt::darkRed, "PNG");
        window().BtnEdit->click();
        messages().fileAnswers = {pictureFile(u"logo.png"_s, png)};
        window().ImgLogo->choose();
        QVERIFY(messages().fileAnswers.isEmpty());
        window().BtnSave->click();
        QCOMPARE(storedLogo().toByteArray(), png);

        db().execSQL(u"UPDATE config SET logo = :l"_s, {QByteArray("written by another station")});
        window().BtnEdit->click();
        window().EdTown->setText(u"Zapopan, Jalisco"_s);
        window().BtnSave->click();
        QCOMPARE(storedLogo().toByteArray(), QByteArray("written by another station"));

        window().BtnEdit->click();
        window().ImgLogo->BtnDelImage->click();
        QVERIFY(window().ImgLogo->BtnDelImage->isHidden());
        window().BtnSave->click();
        QVERIFY(storedLogo().isNull());
        QVERIFY(!window().ImgLogo->hasPicture());
        QCOMPARE(db().queryValue(u"SELECT town FROM config"_s).toString(), u"Zapopan, Jalisco"_s);
    }

    // The main window's caption and top logo follow a save at once; an empty
    // name leaves "Velarmo", no logo the built-in picture.
    void mainWindowFollows()
    {
        RecordingMessages stationMessages;
        StationUnderTest station(stationMessages);
        QVERIFY(station.start());
        QVERIFY(station.logIn(u"admin"_s, QStringLiteral(VELARMO_ADMIN_INITIAL_PASSWORD)));
        TFrMain &main = station.window();
        QCOMPARE(main.windowTitle(), u"Velarmo | Fonda La Esperanza"_s);
        auto *logoTop = part<QLabel>(&main, u"ImgLogoTop"_s);
        const auto logoCentre = [logoTop] {
            const QImage shown = logoTop->pixmap().toImage();
            return shown.pixelColor(shown.rect().center());
        };

        const QByteArray png = encodedPicture(QSize(60, 40), QColor(0x30, 0x60, 0xC0), "PNG");
        stationMessages.fileAnswers = {pictureFile(u"nuevo.png"_s, png)};
        bool shown = false;
        QString titleAfterSave;
        QColor logoAfterSave;
        whenShown<TFrBusinessData>(u"FrBusinessData"_s, [&](TFrBusinessData *business) {
            shown = true;
            business->BtnEdit->click();
            business->EdBusinessName->setText(u"  Tacos Don Beto "_s);
            business->ImgLogo->choose();
            business->BtnSave->click();
            // before the window closes
            titleAfterSave = main.windowTitle();
            logoAfterSave = logoCentre();

            business->BtnEdit->click();
            business->EdBusinessName->setText(u"   "_s);
            business->ImgLogo->BtnDelImage->click();
            business->BtnSave->click();
            business->reject();
        });
        auto *item = part<QAction>(&main, u"MiBusinessData"_s);
        QVERIFY(item->isEnabled());
        item->trigger();
        QVERIFY(shown);
        QCOMPARE(titleAfterSave, u"Velarmo | Tacos Don Beto"_s);
        QCOMPARE(logoAfterSave, QColor(0x30, 0x60, 0xC0));
        QCOMPARE(main.windowTitle(), u"Velarmo"_s);
        const QPixmap builtIn = QPixmap::fromImage(Pictures::about());
        QCOMPARE(logoTop->pixmap().toImage(),
                 builtIn.scaledToHeight(qMin(builtIn.height(), 54), Qt::SmoothTransformation).toImage());
        QVERIFY(stationMessages.errors().isEmpty());
    }
};

QTEST_MAIN(TestBusinessData)
#include "TestBusinessData.moc"
