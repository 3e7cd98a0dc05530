// ESC/POS printing end to end: a real CUPS raw queue (socket://127.0.0.1:PORT,
// made here with lpadmin as the README tells) in front of the fake receipt
// printer of the test support. The tickets it cuts are the ones the PDF
// queues get, dot for dot but for the thresholding; the drawer opens for a
// cash charge and for "Abrir cajón", never for a card; a printer out of
// paper is told, gets nothing, and the server station's watch prints the
// request once the paper is back.
#include "checkout/Charge.h"
#include "checkout/Drawer.h"
#include "checkout/UnChargeAccount.h"
#include "data/Database.h"
#include "data/Session.h"
#include "ordering/AccountOpenPage.h"
#include "platform/Fonts.h"
#include "platform/PrinterStatus.h"
#include "platform/QtPrinting.h"
#include "printing/AccountTicket.h"
#include "printing/RequestTicket.h"
#include "printing/StationPrinter.h"
#include "requests/PrintClaims.h"
#include "requests/SendRequests.h"
#include "shell/UnMain.h"
#include "support/DatabaseFixture.h"
#include "support/DemoRows.h"
#include "support/FakeEscPosPrinter.h"
#include "support/PdfQueues.h"
#include "support/RecordingMessages.h"
#include "support/StationUnderTest.h"
#include "support/TestDatabase.h"
#include "support/WindowParts.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPainter>
#include <QProcess>
#include <QPushButton>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

qint32 uniqueNumber()
{
    return qint32(QRandomGenerator::global()->bounded(100000, 999999999));
}

int run(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    if (!process.waitForFinished(30000))
        return -1;
    if (process.exitCode() != 0)
        qWarning("%s: %s", qPrintable(program), process.readAll().constData());
    return process.exitCode();
}

// A page's black dots as a grid of booleans, from any image (a PNG that
// pdftoppm rendered in grey is cut at half grey, as the printer's raster is).
struct Dots
{
    int width = 0;
    int height = 0;
    std::vector<char> black;

    explicit Dots(const QImage &image)
        : width(image.width()), height(image.height()), black(size_t(width) * size_t(height))
    {
        const QImage grey = image.convertToFormat(QImage::Format_Grayscale8);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                black[size_t(y) * size_t(width) + size_t(x)] = grey.constScanLine(y)[x] < 128;
    }
    bool at(int x, int y) const
    {
        return x >= 0 && y >= 0 && x < width && y < height && black[size_t(y) * size_t(width) + size_t(x)];
    }
    int count() const { return int(std::count(black.cbegin(), black.cend(), 1)); }
    int lastRow() const
    {
        for (int y = height - 1; y >= 0; --y)
            for (int x = 0; x < width; ++x)
                if (at(x, y))
                    return y;
        return -1;
    }
};

// The share of a's black dots that have a black dot of b within reach, b
// seen from offset (a's dot (x, y) is b's (x + dx, y + dy)).
double covered(const Dots &a, const Dots &b, QPoint offset, int reach)
{
    int found = 0;
    int all = 0;
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x) {
            if (!a.at(x, y))
                continue;
            ++all;
            bool near = false;
            for (int dy = -reach; dy <= reach && !near; ++dy)
                for (int dx = -reach; dx <= reach && !near; ++dx)
                    near = b.at(x + offset.x() + dx, y + offset.y() + dy);
            found += near;
        }
    return all == 0 ? 0 : double(found) / all;
}

// A PDF's page rendered at the tickets' density, in grey.
QImage rendered(const QString &pdf)
{
    QTemporaryDir dir;
    const QString base = dir.filePath(u"page"_s);
    if (run(u"pdftoppm"_s, {u"-r"_s, u"203"_s, u"-gray"_s, u"-png"_s, u"-singlefile"_s, pdf, base}) != 0)
        return {};
    return QImage(base + u".png"_s);
}

// A logo of flat black shapes on white: a threshold and a dither agree on it
// but at its edges.
QImage logo()
{
    QImage image(300, 120, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setBrush(Qt::black);
    painter.drawRect(10, 10, 100, 100);
    painter.drawEllipse(150, 10, 140, 100);
    return image;
}

} // namespace

class TestEscPosPrinting : public QObject
{
    Q_OBJECT

    FakeEscPosPrinter m_printer;
    QString m_queue = u"VelarmoEscPos%1"_s.arg(QCoreApplication::applicationPid());

    // This station's printout on the fake printer (ESC/POS), or on a PDF
    // queue through its driver.
    static void pointAt(Database &db, quint16 station, const QString &printout, const QString &queue, bool escPos,
                        int paperMm = 80, int dots = 576)
    {
        QVERIFY(db.execSQL(u"UPDATE stations SET %1 = :queue, kind%2 = :kind, paper%2 = :paper, dots%2 = :dots, "
                           u"font%2 = 'DejaVu Sans', size%2 = 9 WHERE id = :id"_s.arg(printout.toLower(), printout),
                           {queue, escPos ? 1 : 0, paperMm, dots, station}));
    }

    static qint32 addRequest(Database &db, quint16 station, qint32 account, int items)
    {
        const qint32 request = uniqueNumber();
        db.execSQL(u"INSERT INTO kitchen (id, id_account, id_user, id_station) VALUES (:id, :account, 2, :station)"_s,
                   {request, account, station});
        for (int i = 0; i < items; ++i) {
            const qint32 item = DemoRows::addItem(db, {.idAccount = account,
                                                       .idArticle = DemoRows::articleId(db, u"Guacamole con totopos"_s),
                                                       .qty = Money::fromInt(2),
                                                       .price = Money::fromInt(85),
                                                       .note = i == 0 ? u"sin chile, con mucho limón"_s : QString()});
            db.execSQL(u"INSERT INTO kitchen_items (id_kitchen, id_accountItem, qty, id_article, note) "
                       u"SELECT :request, id, qty, id_article, note FROM account_items WHERE id = :item"_s,
                       {request, item});
        }
        return request;
    }

private slots:
    void initTestCase()
    {
        installDesignFonts();
        // the README's command, with the fake printer's address
        QCOMPARE(run(u"lpadmin"_s, {u"-p"_s, m_queue, u"-v"_s, m_printer.uri(), u"-m"_s, u"raw"_s, u"-E"_s}), 0);
    }

    void cleanupTestCase()
    {
        run(u"cancel"_s, {u"-a"_s, u"-x"_s, m_queue});
        run(u"lpadmin"_s, {u"-x"_s, m_queue});
    }

    void init()
    {
        m_printer.clear();
        m_printer.setAnswer(FakeEscPosPrinter::Answer::Ready);
    }

    // The same ticket on the fake printer and on a PDF queue of the same
    // roll: the printer cuts one ticket as wide as its dots and as long as
    // the ticket, and its dots are the PDF's page rendered at 203 dpi (each
    // within two dots of the other's, for the thresholding, the pictures'
    // dither and the PDF's one dot less of width).
    void theTicketIsThePdfQueuesOne_data()
    {
        QTest::addColumn<bool>("isAccount");
        QTest::addColumn<QString>("pdfQueue");
        QTest::addColumn<int>("paperMm");
        QTest::addColumn<int>("dots");
        QTest::newRow("a kitchen request, 80 mm") << false << u"VelarmoKitchen"_s << 80 << 576;
        QTest::newRow("a kitchen request, 58 mm") << false << u"VelarmoRoll58"_s << 58 << 384;
        QTest::newRow("an account ticket with its logo, 80 mm") << true << u"VelarmoTicket"_s << 80 << 576;
    }
    void theTicketIsThePdfQueuesOne()
    {
        QFETCH(bool, isAccount);
        QFETCH(QString, pdfQueue);
        QFETCH(int, paperMm);
        QFETCH(int, dots);
        DatabaseFixture fixture(TestDatabase::Kind::Demo);
        Database &db = fixture.db();
        const quint16 station = DemoRows::addStation(db, u"Caja"_s, u"ESCPOS0000000001"_s);
        // numbers no other run prints under: the PDF is found by them
        const qint32 account = uniqueNumber();
        QVERIFY(db.execSQL(u"UPDATE accounts SET id = :id WHERE id = :account"_s,
                           {account, DemoRows::openAccount(db, {.table = u"Mesa 2"_s, .service = u"Comedor"_s})}));
        const qint32 request = addRequest(db, station, account, 12);
        const QString printout = isAccount ? u"Ticket"_s : u"Kitchen"_s;
        QtPrinting printing;
        const auto print = [&] {
            return isAccount ? PrintAccount(db, printing, account, station, logo())
                             : PrintRequest(db, printing, request, false, station, false, false);
        };

        pointAt(db, station, printout, m_queue, true, paperMm, dots);
        QVERIFY(print());
        QTRY_COMPARE_WITH_TIMEOUT(m_printer.tickets().size(), 1, 20000);
        const QImage ticket = m_printer.tickets().first();
        QCOMPARE(m_printer.garbage(), QByteArray());
        QCOMPARE(ticket.width(), dots);

        pointAt(db, station, printout, pdfQueue, false);
        QVERIFY(print());
        QCOMPARE(fixture.messages().errors(), QStringList());
        const QString pdf = PdfQueues::waitForPdf(
            pdfQueue, isAccount ? u"Cuenta %1"_s.arg(account) : u"Pedido cocina %1"_s.arg(request));
        QVERIFY2(!pdf.isEmpty(), "no PDF from the queue");
        const Dots page(rendered(pdf));
        const Dots printed(ticket);
        QVERIFY2(printed.count() > dots * 20, qPrintable(QString::number(printed.count())));

        // the PDF's page holds the ticket inside its margins: the place
        // that matches best within a few dots of where the margins put it
        const QPoint margins = paperMm == 58 ? QPoint(39, 0) : QPoint(31, 15);
        QPoint offset = margins;
        double best = -1;
        for (int dy = -3; dy <= 3; ++dy)
            for (int dx = -3; dx <= 3; ++dx) {
                const double share = covered(printed, page, margins + QPoint(dx, dy), 0);
                if (share > best) {
                    best = share;
                    offset = margins + QPoint(dx, dy);
                }
            }
        const double printedOnPage = covered(printed, page, offset, 2);
        const double pageOnPrinted = covered(page, printed, -offset, 2);
        QVERIFY2(printedOnPage > 0.98 && pageOnPrinted > 0.98,
                 qPrintable(u"%1 %2 at %3,%4"_s.arg(printedOnPage).arg(pageOnPrinted).arg(offset.x()).arg(offset.y())));
        const double ratio = double(printed.count()) / page.count();
        qInfo("%dx%d dots; %.4f of the printer's black dots on the page's, %.4f of the page's on the printer's, "
              "%.3f as many",
              ticket.width(), ticket.height(), printedOnPage, pageOnPrinted, ratio);
        QVERIFY2(ratio > 0.85 && ratio < 1.15, qPrintable(QString::number(ratio)));
        // as long as the ticket: its last dots where the page's are, no blank paper after them
        QVERIFY2(qAbs(printed.lastRow() + offset.y() - page.lastRow()) <= 2,
                 qPrintable(u"%1 %2"_s.arg(printed.lastRow()).arg(page.lastRow())));
        QVERIFY2(ticket.height() - printed.lastRow() < 40, qPrintable(QString::number(ticket.height())));
    }

    // A printer out of paper, or with its cover open, is told by name at the
    // station's start and when a request is sent; the request gets no job,
    // stays unprinted, and the server station's watch leaves it while the
    // printer says so and prints it, once, when the paper is back.
    void aPrinterWithoutPaperWaitsForIt()
    {
        DatabaseFixture fixture(TestDatabase::Kind::Demo);
        Database &db = fixture.db();
        const quint16 station = DemoRows::addStation(db, u"Caja"_s, u"ESCPOS0000000002"_s);
        pointAt(db, station, u"Kitchen"_s, m_queue, true);
        QtPrinting printing;

        m_printer.setAnswer(FakeEscPosPrinter::Answer::CoverOpen);
        QCOMPARE(stationPrinterProblems(db, printing, station),
                 QStringList{u"La impresora de la COCINA tiene la tapa abierta."_s});
        m_printer.setAnswer(FakeEscPosPrinter::Answer::NoPaper);
        QCOMPARE(stationPrinterProblems(db, printing, station),
                 QStringList{u"La impresora de la COCINA no tiene papel."_s});

        const qint32 account = DemoRows::openAccount(db, {.table = u"Mesa 5"_s});
        const quint16 guacamole = DemoRows::articleId(db, u"Guacamole con totopos"_s);
        for (int i = 0; i < 2; ++i)
            DemoRows::addItem(db, {.idAccount = account, .idArticle = guacamole, .price = Money::fromInt(85)});
        QVERIFY(SendRequests(db, printing, account, 2, station));
        QCOMPARE(fixture.messages().errors(), QStringList{u"La impresora de la COCINA no tiene papel."_s});
        const auto unprinted = [&] {
            return db.queryValue(u"SELECT COUNT(*) FROM kitchen WHERE id_account = :a AND NOT isPrinted"_s, {account})
                .toInt();
        };
        QCOMPARE(unprinted(), 1);
        // its claim as it is once lapsed
        const auto lapse = [&] {
            db.execSQL(u"UPDATE kitchen SET printingSince = DATEADD(-60 SECOND TO CURRENT_TIMESTAMP) "
                       u"WHERE id_account = :a AND NOT isPrinted"_s,
                       {account});
        };
        lapse();
        QCOMPARE(PrintClaims::takeOverLapsed(db, printing, station), 0);
        QCOMPARE(unprinted(), 1);

        m_printer.setAnswer(FakeEscPosPrinter::Answer::Ready);
        QCOMPARE(stationPrinterProblems(db, printing, station), QStringList());
        QCOMPARE(PrintClaims::takeOverLapsed(db, printing, station), 1);
        QCOMPARE(unprinted(), 0);
        lapse();
        QCOMPARE(PrintClaims::takeOverLapsed(db, printing, station), 0);
        QTRY_COMPARE_WITH_TIMEOUT(m_printer.tickets().size(), 1, 20000);
        QCOMPARE(m_printer.garbage(), QByteArray());
        QCOMPARE(fixture.messages().errors(), QStringList{u"La impresora de la COCINA no tiene papel."_s});

        // a printer that does not answer is taken as ready: it gets the ticket
        m_printer.setAnswer(FakeEscPosPrinter::Answer::Silent);
        DemoRows::addItem(db, {.idAccount = account, .idArticle = guacamole, .price = Money::fromInt(85)});
        QElapsedTimer waited;
        waited.start();
        QVERIFY(SendRequests(db, printing, account, 2, station));
        QVERIFY2(waited.elapsed() < PrinterStatus::kWaitMs + QtPrinting::JobWaitMs + 500,
                 qPrintable(QString::number(waited.elapsed())));
        QTRY_COMPARE_WITH_TIMEOUT(m_printer.tickets().size(), 2, 20000);
        QCOMPARE(unprinted(), 0);
    }

    // Charged through the window on the station's own printing: cash opens
    // the drawer once with the station's pulse, a card never; "Abrir
    // cajón" opens it and leaves its row in the audit trail.
    void theDrawerOpensForCash()
    {
        RecordingMessages messages;
        // a station for each charge: one account charged per window shown
        const auto chargeWith = [&](const QString &way, StationUnderTest &station) {
            QVERIFY(station.start());
            TFrMain &window = station.window();
            Database &db = window.db();
            pointAt(db, window.session().idPc, u"Ticket"_s, m_queue, true);
            QVERIFY(db.execSQL(u"UPDATE stations SET drawerPin = 5, drawerOnMs = 100, drawerOffMs = 300 "
                               u"WHERE id = :id"_s,
                               {window.session().idPc}));
            DemoRows::addItem(db, {.idAccount = DemoRows::openAccount(db, {.table = u"Mesa 3"_s}),
                                   .idArticle = 1,
                                   .price = Money::fromInt(60)});
            QVERIFY(station.logIn(u"maria"_s, u"1234"_s));
            QVERIFY(station.openTable(u"Mesa 3"_s));
            auto *page = part<AccountOpenPage>(&window, u"TabAccountOpen"_s);
            QVERIFY(workModal<TFrChargeAccount>(page->BtnChargeAccount, u"FrChargeAccount"_s, [&](TFrChargeAccount *w) {
                w->CbWaysPay->setCurrentIndex(w->CbWaysPay->findText(way));
                w->EdAmount->setText(u"60"_s);
                QTest::keyClick(w->EdAmount, Qt::Key_Return);
                w->BtnOk->click();
                QVERIFY(w->isCharged());
                w->BtnExit->click();
            }));
        };
        {
            StationUnderTest byCard(messages);
            chargeWith(u"Tarjeta de crédito"_s, byCard);
        }
        StationUnderTest station(messages);
        chargeWith(u"Efectivo"_s, station);
        TFrMain &window = station.window();
        Database &db = window.db();
        const quint16 idStation = window.session().idPc;
        QTRY_COMPARE_WITH_TIMEOUT(m_printer.pulses().size(), 1, 10000);
        QTest::qWait(500); // no second pulse on its way
        QCOMPARE(m_printer.pulses().size(), 1);
        const FakeEscPosPrinter::Pulse pulse = m_printer.pulses().first();
        QCOMPARE((QList<int>{pulse.pin, pulse.onMs, pulse.offMs}), (QList<int>{5, 100, 300}));

        QtPrinting printing;
        QCOMPARE(Drawer::openByHand(db, printing, Drawer::cashier(window.session())), Drawer::Kick::Opened);
        QTRY_COMPARE_WITH_TIMEOUT(m_printer.pulses().size(), 2, 10000);
        QCOMPARE(db.queryValue(u"SELECT COUNT(*) FROM audit_trail WHERE kind = 11 AND id_station = :id"_s, {idStation})
                     .toInt(),
                 1);
        QCOMPARE(m_printer.garbage(), QByteArray());
        QCOMPARE(messages.errors(), QStringList());
        QCOMPARE(m_printer.tickets().size(), 0);
    }
};

QTEST_MAIN(TestEscPosPrinting)
#include "TestEscPosPrinting.moc"
