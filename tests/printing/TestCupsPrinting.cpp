// The printing facility on real CUPS queues (the PDF queues of the
// velarmo_cups fixture): what it finds, how it measures, and a request ticket
// printed end to end and read back from the PDF.
#include "checkout/Charge.h"
#include "data/Log.h"
#include "platform/Fonts.h"
#include "platform/QtPrinting.h"
#include "printing/AccountTicket.h"
#include "printing/RequestTicket.h"
#include "support/DatabaseFixture.h"
#include "support/DemoRows.h"
#include "support/PdfQueues.h"
#include "support/RecordingMessages.h"
#include "support/RecordingPrinting.h"
#include "support/TestDatabase.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSet>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

// A number no other run of the tests prints under: the PDF is found by it.
qint32 uniqueNumber()
{
    return qint32(QRandomGenerator::global()->bounded(100000, 999999999));
}

// A PDF's page size in millimetres, as pdfinfo reads it.
QSizeF pageSizeMm(const QString &pdf)
{
    QProcess info;
    info.start(u"pdfinfo"_s, {pdf});
    info.waitForFinished();
    static const QRegularExpression pageSize(u"Page size:\\s+([\\d.]+) x ([\\d.]+) pts"_s);
    const QRegularExpressionMatch size = pageSize.match(QString::fromUtf8(info.readAllStandardOutput()));
    if (!size.hasMatch())
        return {};
    constexpr double mmPerPoint = 25.4 / 72.0;
    return {size.captured(1).toDouble() * mmPerPoint, size.captured(2).toDouble() * mmPerPoint};
}

// The last line of a text that has any ink.
QString lastLine(const QString &text)
{
    QStringList lines = text.split(u'\n', Qt::SkipEmptyParts);
    while (!lines.isEmpty() && lines.last().trimmed().isEmpty())
        lines.removeLast();
    return lines.isEmpty() ? QString() : lines.last().simplified();
}

} // namespace

Q_DECLARE_METATYPE(PrintFont)

class TestCupsPrinting : public QObject
{
    Q_OBJECT

private slots:
    // as the program starts: the design's "Segoe UI" stands for Open Sans
    void initTestCase() { installDesignFonts(); }

    void findsTheInstalledQueues()
    {
        QtPrinting printing;
        const QStringList printers = printing.printers();
        for (const QString &queue : {u"VelarmoKitchen"_s, u"VelarmoBar"_s, u"VelarmoTicket"_s})
            QVERIFY2(printers.contains(queue), qPrintable(printers.join(u", ")));
        QCOMPARE(printing.indexOf(u"velarmobar"_s), printers.indexOf(u"VelarmoBar"_s));
    }

    // An unknown name never falls back to the default printer.
    void beginsNothingOnAnUnknownPrinter_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("empty") << QString();
        QTest::newRow("not installed") << u"Impresora vieja"_s;
    }
    void beginsNothingOnAnUnknownPrinter()
    {
        QFETCH(QString, name);
        QtPrinting printing;
        QVERIFY(!printing.begin(name, u"nada"_s));
    }

    void fontsAreFamilies()
    {
        QtPrinting printing;
        const QStringList fonts = printing.fonts();
        QVERIFY(fonts.contains(u"DejaVu Sans"_s));
        static const QRegularExpression foundry(u"\\]\\s*$"_s);
        QCOMPARE(fonts.filter(foundry), QStringList());
        QCOMPARE(QSet<QString>(fonts.cbegin(), fonts.cend()).size(), fonts.size());
    }

    // A real document measures text as the recording facility does (both at
    // 203 dpi on the 640-pixel roll), so the layouts tested on the recording
    // hold on paper; the page that reaches the queue is the 80 mm roll, and a
    // text drawn at a line top comes out. The queue name's letter case does
    // not matter.
    void measuresAsTheRecording_data()
    {
        QTest::addColumn<PrintFont>("font");
        QTest::addColumn<QString>("embedded"); // the face the PDF carries, when it matters
        QTest::newRow("DejaVu Sans 10") << PrintFont{u"DejaVu Sans"_s, 10, false, false} << u"DejaVuSans"_s;
        QTest::newRow("DejaVu Sans 22 bold italic") << PrintFont{u"DejaVu Sans"_s, 22, true, true} << QString();
        QTest::newRow("DejaVu Serif 9 bold") << PrintFont{u"DejaVu Serif"_s, 9, true, false} << QString();
        // the tickets' own headings, and the stored settings that name it
        QTest::newRow("Segoe UI 10") << PrintFont{u"Segoe UI"_s, 10, false, false} << u"OpenSans"_s;
        QTest::newRow("a font not installed") << PrintFont{u"Letra Inexistente"_s, 10, false, false} << QString();
        // a station's font until somebody picks one
        QTest::newRow("no name") << PrintFont{QString(), 10, false, false} << QString();
    }
    void measuresAsTheRecording()
    {
        QFETCH(PrintFont, font);
        QFETCH(QString, embedded);
        QtPrinting printing;
        RecordingPrinting recording;
        const QString documentName = u"Medidas %1"_s.arg(uniqueNumber());
        const std::unique_ptr<PrintSurface> surface = printing.begin(u"velarmoticket"_s, documentName);
        QVERIFY(surface);
        // a PDF queue has no roll: an 80 mm one, 72 mm printable
        QCOMPARE(surface->pageWidth(), 575);

        surface->setFont(font);
        QCOMPARE(surface->font(), font);
        for (const QString &text : {u"I"_s, u"PEDIDO A LA COCINA"_s, u"9,999 "_s, u"Señora Peña"_s})
            QCOMPARE(surface->textWidth(text), recording.textWidth(font, text));
        QCOMPARE(surface->textHeight(u"I"_s), recording.textHeight(font, u"I"_s));
        surface->textOut(0, 0, u"Primera linea"_s);
        QVERIFY(surface->end());

        const QString pdf = PdfQueues::waitForPdf(u"VelarmoTicket"_s, documentName);
        QVERIFY2(!pdf.isEmpty(), "no PDF from the queue");
        QVERIFY(PdfQueues::pdfText(pdf).contains(u"Primera linea"_s));
        // 80 mm wide; one line would be shorter than that, and the page is
        // never shorter than wide (it would be turned on its side)
        const QSizeF page = pageSizeMm(pdf);
        QVERIFY2(qAbs(page.width() - 80.0) < 0.5, qPrintable(QString::number(page.width())));
        QVERIFY2(qAbs(page.height() - 80.0) < 0.5, qPrintable(QString::number(page.height())));
        if (!embedded.isEmpty()) {
            QProcess fonts;
            fonts.start(u"pdffonts"_s, {pdf});
            QVERIFY(fonts.waitForFinished());
            const QString list = QString::fromUtf8(fonts.readAllStandardOutput());
            QVERIFY2(list.contains(embedded), qPrintable(list));
        }
    }

    // PrintAccount with 120 lines (the ticket sums equal items, so each has
    // its own price): every line and the last one print, on a page as long
    // as the ticket.
    void printsALongAccountTicket()
    {
        DatabaseFixture fixture(TestDatabase::Kind::Demo);
        Database &db = fixture.db();
        const quint16 station = DemoRows::addStation(db, u"Caja"_s, u"CUPSTEST00000002"_s);
        db.execSQL(u"UPDATE stations SET ticket = 'VelarmoTicket', fontTicket = 'DejaVu Sans', sizeTicket = 9, "
                   u"isBoldTicket = FALSE, isItalicTicket = FALSE WHERE id = :id"_s,
                   {station});
        // an account number no other run prints: the PDF is found by it
        const qint32 account = DemoRows::openAccount(db, {.table = u"Mesa 3"_s});
        const qint32 id = uniqueNumber();
        QVERIFY(db.execSQL(u"UPDATE accounts SET id = :id WHERE id = :account"_s, {id, account}));
        for (int i = 1; i <= 120; ++i)
            DemoRows::addItem(db, {.idAccount = id,
                                   .idArticle = DemoRows::articleId(db, u"Agua de jamaica"_s),
                                   .qty = Money::fromInt(1),
                                   .price = Money::fromInt(i)});
        QCOMPARE(fixture.messages().errors(), QStringList());

        QtPrinting printing;
        QVERIFY(PrintAccount(db, printing, id, station, QImage()));
        QCOMPARE(fixture.messages().errors(), QStringList());
        const QString pdf = PdfQueues::waitForPdf(u"VelarmoTicket"_s, u"Cuenta %1"_s.arg(id));
        QVERIFY2(!pdf.isEmpty(), "no PDF from the ticket queue");
        const QString text = PdfQueues::pdfText(pdf);
        QCOMPARE(text.count(u"Agua de jamaica"_s), 120);
        QVERIFY2(text.contains(u"$7,260.00"_s), qPrintable(text)); // the total
        QVERIFY2(lastLine(text).endsWith(u"Equipo: Caja"_s), qPrintable(lastLine(text)));
        const QSizeF page = pageSizeMm(pdf);
        QVERIFY2(page.height() > 297 && page.height() < 900, qPrintable(QString::number(page.height())));
    }

    // A charged account's payments on 80 mm paper and on the 58 mm roll, read
    // back as laid out on the page: each word of a long way of pay and each
    // amount is a word of its own (a label drawn over its amount would run
    // their letters together), and the total with the tips is there.
    void payLinesReadBackFromThePage_data()
    {
        QTest::addColumn<QString>("queue");
        QTest::newRow("80 mm") << u"VelarmoTicket"_s;
        QTest::newRow("58 mm roll") << u"VelarmoRoll58"_s;
    }

    void payLinesReadBackFromThePage()
    {
        QFETCH(QString, queue);
        DatabaseFixture fixture(TestDatabase::Kind::Demo);
        Database &db = fixture.db();
        const quint16 station = DemoRows::addStation(db, u"Caja"_s, u"CUPSTEST00000003"_s);
        db.execSQL(u"UPDATE stations SET ticket = :q, fontTicket = 'DejaVu Sans', sizeTicket = 9, "
                   u"isBoldTicket = FALSE, isItalicTicket = FALSE WHERE id = :id"_s,
                   {queue, station});
        const QString longWay = u"Transferencia bancaria electrónica"_s.left(32);
        const quint16 idWay =
            quint16(db.queryValue(u"INSERT INTO waysPay (description) VALUES (:d) RETURNING id"_s, {longWay}).toInt());
        const qint32 account = DemoRows::openAccount(db, {.discount = *Money::parse(u"0.15"_s)});
        const qint32 id = uniqueNumber();
        QVERIFY(db.execSQL(u"UPDATE accounts SET id = :id WHERE id = :account"_s, {id, account}));
        DemoRows::addItem(db, {.idAccount = id, .idArticle = 1, .price = *Money::parse(u"275.50"_s)});
        Charge::Payment payment(id, *Money::parse(u"234.175"_s));
        QCOMPARE(payment.add(u"134.18"_s, TWayPay(idWay, longWay, false, false), u"20"_s),
                 Charge::Payment::Added::Added);
        QCOMPARE(payment.add(u"200"_s, TWayPay(1, u"Efectivo"_s, true, false)), Charge::Payment::Added::Added);
        QCOMPARE(Charge::chargeAccount(db, payment, station, 2).kind, Charge::Outcome::Kind::Charged);

        QtPrinting printing;
        QVERIFY(PrintAccount(db, printing, id, station, QImage()));
        QCOMPARE(fixture.messages().errors(), QStringList());
        const QString pdf = PdfQueues::waitForPdf(queue, u"Cuenta %1"_s.arg(id));
        QVERIFY2(!pdf.isEmpty(), "no PDF from the ticket queue");
        QProcess pdftotext;
        pdftotext.start(u"pdftotext"_s, {u"-layout"_s, pdf, u"-"_s});
        QVERIFY(pdftotext.waitForFinished(30000));
        const QString text = QString::fromUtf8(pdftotext.readAllStandardOutput());
        const QStringList words = text.split(QRegularExpression(u"\\s+"_s), Qt::SkipEmptyParts);
        for (const QString &word : longWay.split(u' ') + QStringList{u"134.18"_s, u"200.00"_s, u"100.00"_s, u"20.00"_s,
                                                                     u"$234.18"_s, u"41.32"_s, u"254.18"_s})
            QVERIFY2(words.contains(word), qPrintable(word + u" in\n"_s + text));
    }

    // The README's way to point a station at a printer (db/set-printers.sh,
    // the queue made by scripts/add-pdf-printer.sh): the station's three
    // printouts name the queue, other stations keep theirs, and a ticket
    // printed on what the station now names comes out of that queue.
    void theReadmeCommandsPointAStationAtAPrinter()
    {
        QTemporaryDir dir;
        const QString path = TestDatabase::copyTemplate(dir.path(), TestDatabase::Kind::Demo);
        RecordingMessages messages;
        Log log;
        const auto open = [&](Database &db) { return db.open({QString(), QString(), path}, {u"SYSDBA"_s, QString()}); };
        {
            Database db(messages, log);
            QVERIFY(open(db));
            DemoRows::addStation(db, u"Caja O'Higgins"_s, u"CUPSTEST00000003"_s);
            DemoRows::addStation(db, u"Barra"_s, u"CUPSTEST00000004"_s);
        }
        QProcess script;
        script.start(u"bash"_s,
                     {TestDatabase::dbSourceDir() + u"/set-printers.sh"_s, path, u"VelarmoBar"_s, u"Caja O'Higgins"_s});
        QVERIFY(script.waitForFinished(60000));
        QVERIFY2(script.exitCode() == 0, script.readAllStandardError().constData());

        Database db(messages, log);
        QVERIFY(open(db));
        const TArrayOfVariant caja =
            db.queryRow(u"SELECT ticket, kitchen, bar, fontTicket FROM stations WHERE code = 'CUPSTEST00000003'"_s);
        QCOMPARE(caja, (TArrayOfVariant{u"VelarmoBar"_s, u"VelarmoBar"_s, u"VelarmoBar"_s, u"DejaVu Sans"_s}));
        QCOMPARE(db.queryValue(u"SELECT ticket FROM stations WHERE code = 'CUPSTEST00000004'"_s).toString(), QString());

        QtPrinting printing;
        const QString documentName = u"Estacion %1"_s.arg(uniqueNumber());
        const std::unique_ptr<PrintSurface> surface = printing.begin(caja.value(0).toString(), documentName);
        QVERIFY(surface);
        surface->textOut(0, 0, u"Caja lista"_s);
        QVERIFY(surface->end());
        const QString pdf = PdfQueues::waitForPdf(u"VelarmoBar"_s, documentName);
        QVERIFY2(!pdf.isEmpty(), "no PDF from the queue");
        QVERIFY(PdfQueues::pdfText(pdf).contains(u"Caja lista"_s));
        QCOMPARE(messages.errors(), QStringList());
    }

    // A roll printer's queue: the ticket is as wide as its roll prints (58 mm
    // less 5 mm on each side), the page as wide as the roll.
    void printsOnTheQueuesRoll()
    {
        QtPrinting printing;
        const QString documentName = u"Rollo %1"_s.arg(uniqueNumber());
        const std::unique_ptr<PrintSurface> surface = printing.begin(u"VelarmoRoll58"_s, documentName);
        QVERIFY(surface);
        QCOMPARE(surface->pageWidth(), int(48 / 25.4 * 203));
        surface->setFont({u"DejaVu Sans"_s, 10, false, false});
        surface->textOut(0, 0, u"Rollo de 58"_s);
        QVERIFY(surface->end());
        const QString pdf = PdfQueues::waitForPdf(u"VelarmoRoll58"_s, documentName);
        QVERIFY2(!pdf.isEmpty(), "no PDF from the queue");
        QVERIFY(PdfQueues::pdfText(pdf).contains(u"Rollo de 58"_s));
        QVERIFY2(qAbs(pageSizeMm(pdf).width() - 58.0) < 0.5, qPrintable(QString::number(pageSizeMm(pdf).width())));
    }

    // A queue that refuses the job, and one that takes it and fails it: the
    // document did not print, and the failed job is not left to print later.
    void aRefusedOrFailedJobFails_data()
    {
        QTest::addColumn<QString>("queue");
        QTest::newRow("refused") << u"VelarmoRefusing"_s;
        QTest::newRow("failed") << u"VelarmoFailing"_s;
    }
    void aRefusedOrFailedJobFails()
    {
        QFETCH(QString, queue);
        QtPrinting printing;
        const std::unique_ptr<PrintSurface> surface = printing.begin(queue, u"Rechazado"_s);
        QVERIFY(surface);
        surface->textOut(0, 0, u"nadie lo verá"_s);
        QVERIFY(!surface->end());
        QProcess jobs;
        jobs.start(u"lpstat"_s, {u"-o"_s, queue});
        QVERIFY(jobs.waitForFinished());
        QCOMPARE(QString::fromUtf8(jobs.readAllStandardOutput()).trimmed(), QString());
    }

    // A printer that is off keeps the job: after the bounded wait it counts
    // as handed over, and the ticket comes out when the printer is back.
    void aPrinterThatIsOffKeepsTheJob()
    {
        QVERIFY(QProcess::execute(u"cupsdisable"_s, {u"VelarmoBar"_s}) == 0);
        const auto enable = qScopeGuard([] { QProcess::execute(u"cupsenable"_s, {u"VelarmoBar"_s}); });
        QtPrinting printing;
        const QString documentName = u"Apagada %1"_s.arg(uniqueNumber());
        const std::unique_ptr<PrintSurface> surface = printing.begin(u"VelarmoBar"_s, documentName);
        QVERIFY(surface);
        surface->textOut(0, 0, u"cuando vuelva"_s);
        QElapsedTimer waited;
        waited.start();
        QVERIFY(surface->end());
        QVERIFY2(waited.elapsed() < QtPrinting::JobWaitMs + 1000, qPrintable(QString::number(waited.elapsed())));
        QVERIFY(QProcess::execute(u"cupsenable"_s, {u"VelarmoBar"_s}) == 0);
        const QString pdf = PdfQueues::waitForPdf(u"VelarmoBar"_s, documentName);
        QVERIFY2(!pdf.isEmpty(), "the job did not print when the printer came back");
        QVERIFY(PdfQueues::pdfText(pdf).contains(u"cuando vuelva"_s));
    }

    // PrintRequest on the kitchen queue, 80 items with long notes: the PDF
    // shows the heading, the request number, every article and note whole,
    // and its last line, on a page as long as the ticket.
    void printsARequestTicket_data()
    {
        QTest::addColumn<QString>("queue");
        QTest::addColumn<double>("paperMm");
        QTest::newRow("80 mm") << u"VelarmoKitchen"_s << 80.0;
        QTest::newRow("58 mm roll") << u"VelarmoRoll58"_s << 58.0;
    }
    void printsARequestTicket()
    {
        QFETCH(QString, queue);
        QFETCH(double, paperMm);
        DatabaseFixture fixture(TestDatabase::Kind::Demo);
        Database &db = fixture.db();
        const RecordingMessages &messages = fixture.messages();
        const quint16 station = DemoRows::addStation(db, u"Caja"_s, u"CUPSTEST00000001"_s);
        db.execSQL(u"UPDATE stations SET kitchen = :queue, fontKitchen = 'DejaVu Sans', sizeKitchen = 10, "
                   u"isBoldKitchen = FALSE, isItalicKitchen = FALSE WHERE id = :id"_s,
                   {queue, station});
        const qint32 account = DemoRows::openAccount(db, {.table = u"Mesa 2"_s, .service = u"Comedor"_s, .persons = 2});
        const qint32 request = uniqueNumber();
        db.execSQL(u"INSERT INTO kitchen (id, id_account, id_user, id_station) VALUES (:id, :account, 2, :station)"_s,
                   {request, account, station});
        const QString longNote = u"sin chile, sin cebolla, con mucho limón y la salsa aparte, ¡añádale totopos!"_s;
        for (int i = 0; i < 80; ++i) {
            const qint32 item =
                DemoRows::addItem(db, {.idAccount = account,
                                       .idArticle = DemoRows::articleId(db, u"Guacamole con totopos"_s),
                                       .qty = Money::fromInt(2),
                                       .price = Money::fromInt(85),
                                       .note = i == 0 ? u"sin chile"_s : (i == 1 ? longNote : QString())});
            db.execSQL(u"INSERT INTO kitchen_items (id_kitchen, id_accountItem) VALUES (:request, :item)"_s,
                       {request, item});
        }
        QCOMPARE(messages.errors(), QStringList());

        QtPrinting printing;
        QElapsedTimer printingTook;
        printingTook.start();
        QVERIFY(PrintRequest(db, printing, request, false, station, false, false));
        qInfo("80 items printed in %lld ms (load, draw, PDF, CUPS job followed to its end)", printingTook.elapsed());
        QCOMPARE(messages.errors(), QStringList());

        const QString pdf = PdfQueues::waitForPdf(queue, u"Pedido cocina %1"_s.arg(request));
        QVERIFY2(!pdf.isEmpty(), "no PDF from the kitchen queue");
        const QString text = PdfQueues::pdfText(pdf);
        // on a narrow roll a description takes two rows: read the rows as one
        const QString flat = text.simplified();
        for (const QString &expected : {u"PEDIDO A LA COCINA"_s, u"# %1"_s.arg(request), u"Guacamole con totopos"_s,
                                        u"(sin chile)"_s, u"Equipo: Caja"_s})
            QVERIFY2(flat.contains(expected), qPrintable(expected + u" not in:\n"_s + text));
        QCOMPARE(flat.count(u"Guacamole con totopos"_s), 80);
        QVERIFY2(flat.contains(u"("_s + longNote + u")"_s), qPrintable(text));
        QVERIFY2(lastLine(text).endsWith(u"Equipo: Caja"_s), qPrintable(lastLine(text)));
        // far longer than a sheet, and no longer than its lines
        const QSizeF page = pageSizeMm(pdf);
        QVERIFY2(qAbs(page.width() - paperMm) < 0.5, qPrintable(QString::number(page.width())));
        QVERIFY2(page.height() > 297 && page.height() < 900, qPrintable(QString::number(page.height())));
    }
};

QTEST_MAIN(TestCupsPrinting)
#include "TestCupsPrinting.moc"
