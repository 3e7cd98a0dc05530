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

    // Each box takes no more than its column holds, typed or pasted.
    void lengths_data()
    {
        QTest::addColumn<QString>("box");
        QTest::addColumn<int>("length");
        QTest::newRow("name") << u"EdBusinessName"_s << 64;
        QTest::newRow("street and number") << u"EdStreetAndNumber"_s << 64;
        QTest::newRow("suburb") << u"EdSuburb"_s << 32;
        QTest::newRow("postal code") << u"EdCp"_s << 8;
        QTest::newRow("town") << u"EdTown"_s << 64;
        QTest::newRow("rfc") << u"EdRfc"_s << 16;
        QTest::newRow("phone") << u"EdPhone"_s << 32;
    }
    void lengths()
    {
        QFETCH(QString, box);
        QFETCH(int, length);
        window().BtnEdit->click();
        auto *edit = part<QLineEdit>(&window(), box);
        edit->clear();
        QTest::keyClicks(edit, QString(length + 3, u'7'));
        QCOMPARE(edit->text(), QString(length, u'7'));
        window().BtnSave->click();
        QVERIFY(messages().errors().isEmpty());
        QVERIFY(!window().state().isEditing());
        QCOMPARE(db().queryValue(u"SELECT %1 FROM config"_s.arg(box.mid(2))).toString(), QString(length, u'7'));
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
