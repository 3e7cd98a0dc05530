// The printing facility on real CUPS queues (the PDF queues of the
// velarmo_cups fixture): what it finds, how it measures, and a request ticket
// printed end to end and read back from the PDF.
#include "platform/Fonts.h"
#include "platform/QtPrinting.h"
#include "printing/RequestTicket.h"
#include "support/DatabaseFixture.h"
#include "support/DemoRows.h"
#include "support/PdfQueues.h"
#include "support/RecordingPrinting.h"

#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSet>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

// A number no other run of the tests prints under: the PDF is found by it.
qint32 uniqueNumber()
{
    return qint32(QRandomGenerator::global()->bounded(100000, 999999999));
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
        QCOMPARE(surface->pageWidth(), 640);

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
        QProcess info;
        info.start(u"pdfinfo"_s, {pdf});
        QVERIFY(info.waitForFinished());
        const QString details = QString::fromUtf8(info.readAllStandardOutput());
        static const QRegularExpression pageSize(u"Page size:\\s+([\\d.]+) x ([\\d.]+) pts"_s);
        const QRegularExpressionMatch size = pageSize.match(details);
        QVERIFY2(size.hasMatch(), qPrintable(details));
        // 80 mm x 297 mm is 226.77 x 841.89 points; the queue's renderer rounds down
        QVERIFY2(qAbs(size.captured(1).toDouble() - 226.77) < 1.0, qPrintable(size.captured(0)));
        QVERIFY2(qAbs(size.captured(2).toDouble() - 841.89) < 1.0, qPrintable(size.captured(0)));
        if (!embedded.isEmpty()) {
            QProcess fonts;
            fonts.start(u"pdffonts"_s, {pdf});
            QVERIFY(fonts.waitForFinished());
            const QString list = QString::fromUtf8(fonts.readAllStandardOutput());
            QVERIFY2(list.contains(embedded), qPrintable(list));
        }
    }

    // PrintRequest on the kitchen queue: the PDF shows the heading, the
    // request number and the article.
    void printsARequestTicket()
    {
        DatabaseFixture fixture(TestDatabase::Kind::Demo);
        Database &db = fixture.db();
        const RecordingMessages &messages = fixture.messages();
        const quint16 station = DemoRows::addStation(db, u"Caja"_s, u"CUPSTEST00000001"_s);
        db.execSQL(u"UPDATE stations SET kitchen = 'VelarmoKitchen', fontKitchen = 'DejaVu Sans', sizeKitchen = 10, "
                   u"isBoldKitchen = FALSE, isItalicKitchen = FALSE WHERE id = :id"_s,
                   {station});
        const qint32 account = DemoRows::openAccount(db, {.table = u"Mesa 2"_s, .service = u"Comedor"_s, .persons = 2});
        const qint32 item = DemoRows::addItem(db, {.idAccount = account,
                                                   .idArticle = DemoRows::articleId(db, u"Guacamole con totopos"_s),
                                                   .qty = Money::fromInt(2),
                                                   .price = Money::fromInt(85),
                                                   .note = u"sin chile"_s});
        const qint32 request = uniqueNumber();
        db.execSQL(u"INSERT INTO kitchen (id, id_account, id_user, id_station) VALUES (:id, :account, 2, :station)"_s,
                   {request, account, station});
        db.execSQL(u"INSERT INTO kitchen_items (id_kitchen, id_accountItem) VALUES (:request, :item)"_s,
                   {request, item});
        QCOMPARE(messages.errors(), QStringList());

        QtPrinting printing;
        QVERIFY(PrintRequest(db, printing, request, false, station, false, false));
        QCOMPARE(messages.errors(), QStringList());

        const QString pdf = PdfQueues::waitForPdf(u"VelarmoKitchen"_s, u"Pedido cocina %1"_s.arg(request));
        QVERIFY2(!pdf.isEmpty(), "no PDF from the kitchen queue");
        const QString text = PdfQueues::pdfText(pdf);
        for (const QString &expected : {u"PEDIDO A LA COCINA"_s, u"# %1"_s.arg(request), u"Guacamole con totopos"_s,
                                        u"(sin chile)"_s, u"Equipo: Caja"_s})
            QVERIFY2(text.contains(expected), qPrintable(expected + u" not in:\n"_s + text));
    }
};

QTEST_MAIN(TestCupsPrinting)
#include "TestCupsPrinting.moc"
