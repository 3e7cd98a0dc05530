// This station's settings: the "Configuración de éste equipo" window on the
// settings pattern against the demo database with two stations of the
// test's own, "Caja" (this one) and "Barra", and a recording printing
// facility with three printers. What a save writes, the name checks, the
// session's touch flag and the main window following a save at once, and
// starting with the desktop session written or removed only when the window
// closes after a save (the autostart folder is a temporary one).
#include "admin/ThisStation.h"
#include "admin/UnThisStation.h"
#include "data/ChangeNotifier.h"
#include "data/Database.h"
#include "data/Session.h"
#include "InstallationDefaults.h"
#include "platform/Autostart.h"
#include "platform/ScrollBarWidth.h"
#include "shell/UnMain.h"
#include "support/DemoRows.h"
#include "support/EditorFixture.h"
#include "support/RecordingPrinting.h"
#include "support/StationUnderTest.h"
#include "support/WindowParts.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QSpinBox>
#include <QStyle>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

#include <initializer_list>

using namespace Qt::StringLiterals;

namespace {

const auto kRowSql =
    u"SELECT name, isTouch, isScrollWidthed, isStartUp, ticket, fontTicket, sizeTicket, isBoldTicket, "
    u"isItalicTicket, kitchen, fontKitchen, sizeKitchen, isBoldKitchen, isItalicKitchen, bar, fontBar, sizeBar, "
    u"isBoldBar, isItalicBar FROM stations WHERE id = :id"_s;

const QStringList kPrinters = {u"TicketCaja"_s, u"Cocina_Epson"_s, u"BarraStar"_s};

// The row's nineteen values as texts, booleans as 0 or 1 and null as "null".
QStringList rowTexts(const TArrayOfVariant &row)
{
    QStringList texts;
    for (const QVariant &value : row) {
        if (value.isNull())
            texts << u"null"_s;
        else if (value.typeId() == QMetaType::Bool)
            texts << QString::number(int(value.toBool()));
        else
            texts << value.toString();
    }
    return texts;
}

QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
}

} // namespace

class TestThisStation : public QObject, private EditorFixture<TFrThisStation>
{
    Q_OBJECT

public:
    TestThisStation()
        : EditorFixture(
              [this] { return std::make_unique<TFrThisStation>(db(), messages(), m_session, *m_printing, notifier()); })
    {}

private:
    std::unique_ptr<RecordingPrinting> m_printing;
    std::unique_ptr<QTemporaryDir> m_config;
    TSession m_session;
    quint16 m_barra = 0;

    QStringList stored() { return rowTexts(db().queryRow(kRowSql, {m_session.idPc})); }
    void setStored(const QString &assignments, const QVariantList &values = {})
    {
        QVariantList params = values;
        params << m_session.idPc;
        QVERIFY(db().execSQL(u"UPDATE stations SET %1 WHERE id = :id"_s.arg(assignments), params));
    }
    QStringList items(const QComboBox *combo)
    {
        QStringList texts;
        for (int i = 0; i < combo->count(); ++i)
            texts << combo->itemText(i);
        return texts;
    }
    QString entry() { return Autostart::entryPath(); }
    QString autostartFolder() { return m_config->filePath(u"autostart"_s); }

private slots:
    void init()
    {
        startEditor();
        m_printing = std::make_unique<RecordingPrinting>(kPrinters);
        m_printing->papers.insert(u"TicketCaja"_s, PaperWidth{80, 72});
        m_printing->papers.insert(u"Cocina_Epson"_s, PaperWidth{57.5, 48});
        m_config = std::make_unique<QTemporaryDir>();
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_config->path()));
        m_session = TSession();
        m_session.idPc = DemoRows::addStation(db(), u"Caja"_s, u"C0DE0001"_s);
        m_barra = DemoRows::addStation(db(), u"Barra"_s, u"C0DE0002"_s);
        QVERIFY(m_session.idPc != 0 && m_barra != 0);
    }
    void cleanup()
    {
        endEditor();
        m_printing.reset();
        m_config.reset();
        qunsetenv("XDG_CONFIG_HOME");
    }

    // The stored row shown: the printers found whatever their letter case,
    // the fonts by name, the paper of the ticket's printer; the lists hold
    // the installed printers and the fonts in alphabetical order, letter
    // case ignored; nothing can be changed while observing.
    void loading()
    {
        m_printing->fontFamilies = {u"Open Sans"_s,         u"arial"_s,           u"DejaVu Sans"_s, u"Zapf Chancery"_s,
                                    u"Bitstream Charter"_s, u"DejaVu Sans Mono"_s};
        setStored(u"isTouch = true, isScrollWidthed = true, isStartUp = true, ticket = 'ticketcaja', "
                  u"fontTicket = 'DejaVu Sans', sizeTicket = 12, isBoldTicket = true, kitchen = 'Cocina_Epson', "
                  u"fontKitchen = 'Open Sans', sizeKitchen = 9, isItalicKitchen = true, bar = '', fontBar = ''"_s);
        QCOMPARE(window().windowTitle(), u"Configuración de éste equipo"_s);
        QCOMPARE(window().SbConfig->text(), u"Observando configuración."_s);
        QCOMPARE(window().EdPcName->text(), u"Caja"_s);
        QCOMPARE(window().EdPcName->maxLength(), 24);
        QCOMPARE(window().ChkIsTouch->text(), u"Es touch?"_s);
        QCOMPARE(window().ChkIsStartUp->text(), u"Iniciar app cuando inicie la sesión?"_s);
        QVERIFY(window().ChkIsTouch->isChecked() && window().ChkIsStartUp->isChecked());
        QVERIFY(window().ChkIsScrollWidthed->isChecked() && window().ChkIsScrollWidthed->isHidden());
        QCOMPARE(window().GbTicket->title(), u"Impresora de las cuentas"_s);
        QCOMPARE(window().GbKitchen->title(), u"Impresora pedidos a cocina"_s);
        QCOMPARE(window().GbBar->title(), u"Impresora pedidos al bar"_s);

        QCOMPARE(window().CbPrintersTicket->currentText(), u"TicketCaja"_s);
        QCOMPARE(window().CbFontsTicket->currentText(), u"DejaVu Sans"_s);
        QCOMPARE(window().SpinSizeTicket->value(), 12);
        QVERIFY(window().ChkIsBoldTicket->isChecked() && !window().ChkIsItalicTicket->isChecked());
        QCOMPARE(window().LbPaperTicket->text(), u"Papel: 80 mm (72 mm imprimibles)"_s);
        QCOMPARE(window().CbPrintersKitchen->currentText(), u"Cocina_Epson"_s);
        QCOMPARE(window().CbFontsKitchen->currentText(), u"Open Sans"_s);
        QCOMPARE(window().SpinSizeKitchen->value(), 9);
        QVERIFY(!window().ChkIsBoldKitchen->isChecked() && window().ChkIsItalicKitchen->isChecked());
        QCOMPARE(window().CbPrintersBar->currentIndex(), -1);
        QCOMPARE(window().CbFontsBar->currentIndex(), -1);
        QCOMPARE(window().SpinSizeBar->value(), 10);
        QCOMPARE(window().ChkIsBoldBar->text(), u"Negrita"_s);
        QCOMPARE(window().ChkIsItalicBar->text(), u"Inclinada"_s);

        for (QComboBox *printers : {window().CbPrintersTicket, window().CbPrintersKitchen, window().CbPrintersBar})
            QCOMPARE(items(printers), kPrinters);
        const QStringList fonts = {u"arial"_s,     u"Bitstream Charter"_s, u"DejaVu Sans"_s, u"DejaVu Sans Mono"_s,
                                   u"Open Sans"_s, u"Zapf Chancery"_s};
        for (QComboBox *list : {window().CbFontsTicket, window().CbFontsKitchen, window().CbFontsBar})
            QCOMPARE(items(list), fonts);

        const QList<QWidget *> controls = {
            window().EdPcName,           window().ChkIsTouch,     window().ChkIsStartUp, window().CbPrintersTicket,
            window().BtnCleanPrinterBar, window().CbFontsKitchen, window().SpinSizeBar,  window().ChkIsItalicTicket};
        for (QWidget *control : controls)
            QVERIFY(!control->isEnabled());
        window().BtnEdit->click();
        QCOMPARE(window().SbConfig->text(), u"Modificando configuración."_s);
        QCOMPARE(window().focusWidget(), window().EdPcName);
        for (QWidget *control : controls)
            QVERIFY(control->isEnabled());
        for (QToolButton *clean :
             {window().BtnCleanPrinterTicket, window().BtnCleanPrinterKitchen, window().BtnCleanPrinterBar})
            QCOMPARE(clean->toolTip(), u"Limpiar"_s);
    }

    // The paper follows the ticket's printer as it is chosen; none chosen,
    // none shown.
    void paperOfTheTicketPrinter()
    {
        window().BtnEdit->click();
        QCOMPARE(window().CbPrintersTicket->currentIndex(), -1);
        QCOMPARE(window().LbPaperTicket->text(), QString());
        window().CbPrintersTicket->setCurrentIndex(kPrinters.indexOf(u"Cocina_Epson"_s));
        QCOMPARE(window().LbPaperTicket->text(), u"Papel: 57.5 mm (48 mm imprimibles)"_s);
        // a printer of the facility's fixed roll
        window().CbPrintersTicket->setCurrentIndex(kPrinters.indexOf(u"BarraStar"_s));
        QCOMPARE(window().LbPaperTicket->text(), u"Papel: 80 mm (80 mm imprimibles)"_s);
        window().BtnCleanPrinterTicket->click();
        QCOMPARE(window().LbPaperTicket->text(), QString());
    }

    // A printer no longer installed or a font the machine lacks shows no
    // entry, and a save then stores it as not configured.
    void uninstalledShowsNone()
    {
        setStored(u"ticket = 'HP_LaserJet_Vieja', fontTicket = 'Fuente Inexistente', kitchen = '   ', "
                  u"fontKitchen = 'dejavu sans', bar = NULL, fontBar = NULL"_s);
        for (QComboBox *combo : {window().CbPrintersTicket, window().CbFontsTicket, window().CbPrintersKitchen,
                                 window().CbFontsKitchen, window().CbPrintersBar, window().CbFontsBar})
            QCOMPARE(combo->currentIndex(), -1);
        QCOMPARE(window().LbPaperTicket->text(), QString());
        window().BtnEdit->click();
        window().BtnSave->click();
        QVERIFY(messages().popups().isEmpty() && messages().errors().isEmpty());
        const QStringList row = stored();
        QCOMPARE(row.mid(4, 2), (QStringList{u""_s, u""_s}));
        QCOMPARE(row.mid(9, 2), (QStringList{u""_s, u""_s}));
        QCOMPARE(row.mid(14, 2), (QStringList{u""_s, u""_s}));
    }

    // A save writes the nineteen values, the name as typed; the session's
    // touch flag follows at once and the change is announced once.
    void savingEveryValue()
    {
        QSignalSpy changed(&notifier(), &ChangeNotifier::stationChanged);
        setStored(u"ticket = 'TicketCaja', kitchen = 'Cocina_Epson', bar = 'BarraStar'"_s);
        window().BtnEdit->click();
        window().EdPcName->setText(u" Caja 2 "_s);
        window().ChkIsTouch->setChecked(true);
        window().ChkIsScrollWidthed->setChecked(true);
        window().ChkIsStartUp->setChecked(true);
        window().CbPrintersTicket->setCurrentIndex(kPrinters.indexOf(u"BarraStar"_s));
        window().CbFontsTicket->setCurrentIndex(window().CbFontsTicket->findText(u"Open Sans"_s));
        window().SpinSizeTicket->setValue(14);
        window().ChkIsItalicTicket->setChecked(true);
        window().CbFontsKitchen->setCurrentIndex(window().CbFontsKitchen->findText(u"DejaVu Sans Mono"_s));
        window().ChkIsBoldKitchen->setChecked(true);
        window().BtnCleanPrinterBar->click();
        QCOMPARE(window().CbPrintersBar->currentIndex(), -1);
        window().SpinSizeBar->setValue(8);
        window().SpinSizeKitchen->setValue(0); // no printout at 1 point: the smallest size
        QCOMPARE(window().SpinSizeKitchen->value(), 6);
        window().SpinSizeKitchen->setValue(10);
        window().ChkIsBoldBar->setChecked(true);
        window().ChkIsItalicBar->setChecked(true);
        QVERIFY(!m_session.isTouch);
        window().BtnSave->click();

        QVERIFY(messages().popups().isEmpty() && messages().errors().isEmpty());
        QVERIFY(!window().state().isEditing());
        QCOMPARE(stored(), (QStringList{u"Caja 2"_s, u"1"_s, u"1"_s, u"1"_s, u"BarraStar"_s, u"Open Sans"_s, u"14"_s,
                                        u"0"_s, u"1"_s, u"Cocina_Epson"_s, u"DejaVu Sans Mono"_s, u"10"_s, u"1"_s,
                                        u"0"_s, u""_s, u""_s, u"8"_s, u"1"_s, u"1"_s}));
        QVERIFY(m_session.isTouch);
        QCOMPARE(changed.size(), 1);
        QCOMPARE(window().EdPcName->text(), u"Caja 2"_s);
        // the other station is left alone
        QCOMPARE(db().queryValue(u"SELECT name FROM stations WHERE id = :id"_s, {m_barra}).toString(), u"Barra"_s);

        // unticked the same way; a cancel announces nothing
        window().BtnEdit->click();
        window().ChkIsTouch->setChecked(false);
        window().BtnSave->click();
        QVERIFY(!m_session.isTouch);
        QCOMPARE(stored().value(1), u"0"_s);
        window().BtnEdit->click();
        window().ChkIsTouch->setChecked(true);
        window().BtnCancel->click();
        QVERIFY(!window().ChkIsTouch->isChecked() && !m_session.isTouch);
        QCOMPARE(changed.size(), 2);
    }

    // Each printout's kind: its roll and dots count only for ESC/POS, and the
    // drawer only on an ESC/POS ticket printer; a roll chosen brings its
    // usual dots, which may then be changed; the paper shown for the ticket
    // is the roll chosen. A save stores what is shown, and a load shows it.
    void escPosPrinters()
    {
        setStored(u"ticket = 'TicketCaja', kitchen = 'Cocina_Epson', kindKitchen = 1, paperKitchen = 58, "
                  u"dotsKitchen = 384"_s);
        window().BtnEdit->click();
        QCOMPARE(items(window().CbKindBar), (QStringList{u"Controlador de la impresora"_s, u"ESC/POS directo"_s}));
        QCOMPARE(window().CbKindKitchen->currentText(), u"ESC/POS directo"_s);
        QCOMPARE(window().CbPaperKitchen->currentText(), u"58 mm"_s);
        QCOMPARE(window().SpinDotsKitchen->value(), 384);
        QVERIFY(window().CbPaperKitchen->isEnabled() && window().SpinDotsKitchen->isEnabled());
        QCOMPARE(window().CbKindTicket->currentText(), u"Controlador de la impresora"_s);
        for (QWidget *control : std::initializer_list<QWidget *>{window().CbPaperTicket, window().SpinDotsTicket,
                                                                 window().CbDrawerPin, window().SpinDrawerOn})
            QVERIFY(!control->isEnabled());
        QCOMPARE(window().LbPaperTicket->text(), u"Papel: 80 mm (72 mm imprimibles)"_s);

        window().CbKindTicket->setCurrentIndex(1);
        QVERIFY(window().CbDrawerPin->isEnabled() && window().SpinDrawerOff->isEnabled());
        window().CbPaperTicket->setCurrentIndex(1);
        emit window().CbPaperTicket->activated(1);
        QCOMPARE(window().SpinDotsTicket->value(), 384);
        QCOMPARE(window().LbPaperTicket->text(), u"Papel: 58 mm (48 mm imprimibles)"_s);
        window().SpinDotsTicket->setValue(360);
        window().CbDrawerPin->setCurrentIndex(window().CbDrawerPin->findText(u"Pin 5"_s));
        window().SpinDrawerOn->setValue(120);
        window().SpinDrawerOff->setValue(240);
        window().CbKindKitchen->setCurrentIndex(0);
        QVERIFY(!window().SpinDotsKitchen->isEnabled());
        window().BtnSave->click();
        QVERIFY(messages().popups().isEmpty() && messages().errors().isEmpty());
        const TArrayOfVariant row = db().queryRow(
            u"SELECT kindTicket, paperTicket, dotsTicket, kindKitchen, paperKitchen, dotsKitchen, kindBar, drawerPin, "
            u"drawerOnMs, drawerOffMs FROM stations WHERE id = :id"_s,
            {m_session.idPc});
        QCOMPARE(rowTexts(row), (QStringList{u"1"_s, u"58"_s, u"360"_s, u"0"_s, u"58"_s, u"384"_s, u"0"_s, u"5"_s,
                                             u"120"_s, u"240"_s}));

        reopen();
        QCOMPARE(window().SpinDotsTicket->value(), 360);
        QCOMPARE(window().CbDrawerPin->currentText(), u"Pin 5"_s);
        QCOMPARE(window().SpinDrawerOff->value(), 240);
    }

    // The name checks, in order, shown over the window with the focus in the
    // name; a refused save writes nothing, changes no flag and announces
    // nothing.
    void nameChecks_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("refusal"); // empty: saved
        QTest::newRow("empty") << u""_s << u"Nombre de equipo vacío."_s;
        QTest::newRow("blanks only") << u"    "_s << u"Nombre de equipo vacío."_s;
        QTest::newRow("the other station's") << u"Barra"_s << u"Nombre de equipo ya existe."_s;
        QTest::newRow("its own") << u"Caja"_s << QString();
        // the database compares texts without their trailing blanks
        QTest::newRow("the other's, a blank after") << u"Barra "_s << u"Nombre de equipo ya existe."_s;
        QTest::newRow("the other's, a blank before") << u" Barra"_s << u"Nombre de equipo ya existe."_s;
        QTest::newRow("new") << u"Caja principal"_s << QString();
        QTest::newRow("new, blanks around: stored without") << u"    Caja 1  "_s << QString();
    }
    void nameChecks()
    {
        QFETCH(QString, typed);
        QFETCH(QString, refusal);
        QSignalSpy changed(&notifier(), &ChangeNotifier::stationChanged);
        window().BtnEdit->click();
        window().EdPcName->setText(typed);
        window().ChkIsTouch->setChecked(true);
        window().CbPrintersKitchen->setFocus();
        window().BtnSave->click();
        if (refusal.isEmpty()) {
            QVERIFY(messages().popups().isEmpty());
            QVERIFY(!window().state().isEditing());
            QCOMPARE(stored().value(0), typed.trimmed());
            QCOMPARE(window().EdPcName->text(), typed.trimmed());
            QVERIFY(m_session.isTouch);
            QCOMPARE(changed.size(), 1);
            return;
        }
        QCOMPARE(messages().popups(), QStringList{refusal});
        QCOMPARE(messages().shown.last().over, window().frameGeometry());
        QCOMPARE(window().focusWidget(), window().EdPcName);
        QVERIFY(window().state().isEditing());
        QCOMPARE(window().EdPcName->text(), typed.trimmed());
        QCOMPARE(stored().mid(0, 2), (QStringList{u"Caja"_s, u"0"_s}));
        QVERIFY(!m_session.isTouch);
        QCOMPARE(changed.size(), 0);
    }

    // Closing while modifying asks first; the lists are emptied on closing
    // and filled again, with the printers installed then, on the next show.
    void closingAndShowingAgain()
    {
        setStored(u"ticket = 'TicketCaja'"_s);
        window().BtnEdit->click();
        window().EdPcName->setText(u"Otro nombre"_s);
        messages().yesNoAnswers = {false, true};
        window().reject();
        QVERIFY(window().isVisible() && window().state().isEditing());
        QCOMPARE(messages().shown.last().message, u"¿Estás segur@ de salir sin guardar?"_s);
        window().reject();
        QVERIFY(!window().isVisible());
        QCOMPARE(stored().value(0), u"Caja"_s);
        for (QComboBox *combo : {window().CbPrintersTicket, window().CbFontsTicket, window().CbPrintersKitchen,
                                 window().CbFontsKitchen, window().CbPrintersBar, window().CbFontsBar})
            QCOMPARE(combo->count(), 0);

        m_printing->installed = {u"Nueva_Termica"_s, u"TICKETCAJA"_s};
        window().show();
        QVERIFY(!window().state().isEditing());
        QCOMPARE(window().EdPcName->text(), u"Caja"_s);
        QCOMPARE(items(window().CbPrintersBar), m_printing->installed);
        QCOMPARE(window().CbPrintersTicket->currentText(), u"TICKETCAJA"_s);
        QCOMPARE(window().CbFontsTicket->count(), m_printing->fonts().size());
    }

    // Starting with the desktop session follows the last save when the
    // window closes: ticked, the entry starts this executable; unticked, it
    // is gone; closed without a save, the folder is not touched.
    void startUpOnClosing_data()
    {
        QTest::addColumn<bool>("entryBefore");
        QTest::addColumn<bool>("storedBefore");
        QTest::addColumn<QList<bool>>("saves"); // the box at each save
        QTest::addColumn<bool>("entryAfter");
        QTest::newRow("ticked and saved") << false << false << QList<bool>{true} << true;
        QTest::newRow("saved ticked as it was, entry missing") << false << true << QList<bool>{true} << true;
        QTest::newRow("unticked and saved") << true << true << QList<bool>{false} << false;
        QTest::newRow("unticked and saved, no entry") << false << true << QList<bool>{false} << false;
        QTest::newRow("ticked, then unticked: the last save") << true << false << QList<bool>{true, false} << false;
        QTest::newRow("closed without a save, entry there") << true << false << QList<bool>{} << true;
        QTest::newRow("closed without a save, no entry") << false << true << QList<bool>{} << false;
    }
    void startUpOnClosing()
    {
        QFETCH(bool, entryBefore);
        QFETCH(bool, storedBefore);
        QFETCH(QList<bool>, saves);
        QFETCH(bool, entryAfter);
        const QByteArray before = "[Desktop Entry]\nName=puesta antes\n";
        if (entryBefore) {
            QVERIFY(QDir().mkpath(autostartFolder()));
            writeFile(entry(), before);
        }
        setStored(u"isStartUp = :s"_s, {storedBefore});
        QCOMPARE(window().ChkIsStartUp->isChecked(), storedBefore);
        for (bool ticked : std::as_const(saves)) {
            window().BtnEdit->click();
            window().ChkIsStartUp->setChecked(ticked);
            window().BtnSave->click();
            QCOMPARE(stored().value(3), QString::number(int(ticked)));
        }
        // nothing happens before the window closes
        QCOMPARE(QFile::exists(entry()), entryBefore);
        window().reject();
        QVERIFY(!window().isVisible());
        QVERIFY(messages().popups().isEmpty());
        QCOMPARE(QFile::exists(entry()), entryAfter);
        QCOMPARE(Autostart::isEnabled(), entryAfter);
        if (saves.isEmpty()) {
            if (entryAfter)
                QCOMPARE(readAll(entry()), before);
            else
                QVERIFY(!QFileInfo::exists(autostartFolder()));
        } else if (entryAfter) {
            const QString text = QString::fromUtf8(readAll(entry()));
            QVERIFY2(text.startsWith(u"[Desktop Entry]\n"_s), qPrintable(text));
            QVERIFY2(text.split(u'\n').contains(u"Exec=\"%1\""_s.arg(QCoreApplication::applicationFilePath())),
                     qPrintable(text));
            // started where this start was, so its data.ini is found again
            QVERIFY2(text.split(u'\n').contains(u"Path="_s + QDir::currentPath()), qPrintable(text));
        }
    }

    // Only a save since the window last showed counts: shown again and
    // closed without saving, an entry written or removed by hand stays so.
    void startUpOnlyAfterASaveOfThisShow()
    {
        window().BtnEdit->click();
        window().ChkIsStartUp->setChecked(true);
        window().BtnSave->click();
        window().reject();
        QVERIFY(QFile::exists(entry()));
        QVERIFY(QFile::remove(entry()));

        window().show();
        QVERIFY(window().ChkIsStartUp->isChecked());
        window().reject();
        QVERIFY(!QFile::exists(entry()));

        // a save refused by the checks is no save either
        window().show();
        window().BtnEdit->click();
        window().EdPcName->setText(u"Barra"_s);
        window().BtnSave->click();
        QCOMPARE(messages().popups(), QStringList{u"Nombre de equipo ya existe."_s});
        messages().yesNoAnswers = {true};
        window().reject();
        QVERIFY(!QFile::exists(entry()));
    }

    // An entry that cannot be written or removed is told over the window,
    // which closes all the same; the station's row keeps what was saved.
    void startUpFailing_data()
    {
        QTest::addColumn<bool>("ticked");
        QTest::newRow("cannot write: the folder is a file") << true;
        QTest::newRow("cannot remove: the entry is a folder") << false;
    }
    void startUpFailing()
    {
        QFETCH(bool, ticked);
        if (ticked) {
            writeFile(autostartFolder(), "not a folder");
        } else {
            QVERIFY(QDir().mkpath(entry()));
            writeFile(entry() + u"/inside"_s, "keeps the folder from being removed");
        }
        setStored(u"isStartUp = :s"_s, {!ticked});
        window().BtnEdit->click();
        window().ChkIsStartUp->setChecked(ticked);
        window().BtnSave->click();
        const QRect over = window().frameGeometry();
        window().reject();
        QVERIFY(!window().isVisible());
        QCOMPARE(messages().popups(), QStringList{u"Error al configurar iniciar app cuando inicie la sesión"_s});
        QCOMPARE(messages().shown.last().over, over);
        QCOMPARE(stored().value(3), QString::number(int(ticked)));
    }

    // "Configuración | Éste equipo" opens the window on the station's own
    // row; a save shows the new name in the main window's status bar and
    // widens its scroll bars at once, without a new login.
    void fromTheMainMenu()
    {
        RecordingMessages stationMessages;
        RecordingPrinting printing(kPrinters);
        StationUnderTest station(stationMessages);
        QVERIFY(station.start());
        QVERIFY(station.logIn(u"admin"_s, QStringLiteral(VELARMO_ADMIN_INITIAL_PASSWORD)));
        TFrMain &main = station.window();
        main.setPrinting(&printing);
        const QString stationName =
            main.db().queryValue(u"SELECT name FROM stations WHERE id = :id"_s, {main.session().idPc}).toString();
        QCOMPARE(main.statusPanel(0), u"Equipo: "_s + stationName);
        QVERIFY(!main.session().isTouch);

        auto *item = part<QAction>(&main, u"MiThisStation"_s);
        QVERIFY(item->isEnabled());
        bool shown = false;
        QString nameShown;
        QString panelAfterSave;
        int scrollBarAfterSave = 0;
        whenShown<TFrThisStation>(u"FrThisStation"_s, [&](TFrThisStation *thisStation) {
            shown = true;
            nameShown = thisStation->EdPcName->text();
            thisStation->BtnEdit->click();
            thisStation->EdPcName->setText(u"Caja del fondo"_s);
            thisStation->ChkIsTouch->setChecked(true);
            thisStation->ChkIsScrollWidthed->setChecked(true);
            thisStation->CbPrintersTicket->setCurrentIndex(0);
            thisStation->BtnSave->click();
            // before the window closes
            panelAfterSave = main.statusPanel(0);
            scrollBarAfterSave = QApplication::style()->pixelMetric(QStyle::PM_ScrollBarExtent);
            thisStation->reject();
        });
        item->trigger();
        QVERIFY(shown);
        QCOMPARE(nameShown, stationName);
        QCOMPARE(panelAfterSave, u"Equipo: Caja del fondo"_s);
        QCOMPARE(scrollBarAfterSave, wideScrollBarWidth);
        QVERIFY(main.session().isTouch && main.session().isScrollWidthed);
        QCOMPARE(
            main.db().queryValue(u"SELECT ticket FROM stations WHERE id = :id"_s, {main.session().idPc}).toString(),
            u"TicketCaja"_s);
        QVERIFY(stationMessages.errors().isEmpty());
        setScrollBarWidth(false);
    }
};

QTEST_MAIN(TestThisStation)
#include "TestThisStation.moc"
