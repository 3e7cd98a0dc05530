// The program's ESC/POS: tickets rasterised at the printer's density, sent in
// bands and cut, read back by the fake printer of the test support (which
// reads the commands from their definitions, not from the encoder); the
// drawer pulse; the status answers, and asking printers on the network
// within a bounded wait.
#include "platform/EscPos.h"
#include "platform/PrinterStatus.h"
#include "support/FakeEscPosPrinter.h"

#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QTcpServer>
#include <QTcpSocket>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

// Sends commands to the fake printer as a raw queue's backend does: one
// connection, closed at the end.
bool sendTo(const FakeEscPosPrinter &printer, const QByteArray &commands)
{
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, printer.port());
    if (!socket.waitForConnected(5000))
        return false;
    socket.write(commands);
    while (socket.bytesToWrite() > 0)
        if (!socket.waitForBytesWritten(5000))
            return false;
    socket.disconnectFromHost();
    return true;
}

QImage mono(int width, int height)
{
    QImage image(width, height, QImage::Format_Mono);
    image.setColorTable({qRgb(255, 255, 255), qRgb(0, 0, 0)});
    image.fill(0);
    return image;
}

int blackDots(const QImage &image, const QRect &area)
{
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            count += image.pixelIndex(x, y);
    return count;
}

// A surface whose commands are kept instead of sent.
struct Captured
{
    QByteArray commands;
    std::unique_ptr<EscPosSurface> surface(const EscPosPrinter &printer)
    {
        return std::make_unique<EscPosSurface>(printer, [this](const QByteArray &sent) {
            commands = sent;
            return true;
        });
    }
};

} // namespace

Q_DECLARE_METATYPE(PrinterState)
Q_DECLARE_METATYPE(DrawerPulse)
Q_DECLARE_METATYPE(std::optional<PrinterStatus::Address>)

class TestEscPos : public QObject
{
    Q_OBJECT

private slots:
    // Any page, dot for dot: one band or several (a last short one), the
    // leftmost dot in the high bit, then one cut and nothing a printer
    // would print as garbage.
    void aRasterGoesOutDotForDot_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::newRow("80 mm, one row") << 576 << 1;
        QTest::newRow("80 mm, one whole band") << 576 << EscPos::kBandRows;
        QTest::newRow("80 mm, a band and a row") << 576 << EscPos::kBandRows + 1;
        QTest::newRow("58 mm, a long ticket") << 384 << 1000;
    }
    void aRasterGoesOutDotForDot()
    {
        QFETCH(int, width);
        QFETCH(int, height);
        QImage page = mono(width, height);
        QRandomGenerator random(uint(width * 7919 + height));
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                page.setPixel(x, y, random.bounded(2));
        page.setPixel(0, 0, 1); // the first dot of all, where the bit order shows

        FakeEscPosPrinter printer;
        QVERIFY(sendTo(printer, EscPos::ticket(page)));
        QTRY_COMPARE(printer.tickets().size(), 1);
        QCOMPARE(printer.tickets().first(), page);
        QCOMPARE(printer.garbage(), QByteArray());
    }

    // The page is as wide as the printer's dots and laid out at its density
    // (text measured there, so a ticket's columns fit its roll), as long as
    // what was drawn; the text comes out where it was drawn, in black dots.
    void aTicketIsLaidOutOnThePrintersDots_data()
    {
        QTest::addColumn<int>("paperMm");
        QTest::addColumn<int>("dots");
        QTest::addColumn<int>("dpi");
        QTest::newRow("80 mm, 576 dots") << 80 << 576 << 203;
        QTest::newRow("58 mm, 384 dots") << 58 << 384 << 203;
        QTest::newRow("80 mm, 512 dots") << 80 << 512 << 181;
    }
    void aTicketIsLaidOutOnThePrintersDots()
    {
        QFETCH(int, paperMm);
        QFETCH(int, dots);
        QFETCH(int, dpi);
        const EscPosPrinter printer{u"Cocina"_s, paperMm, dots};
        QCOMPARE(EscPos::resolution(printer), dpi);
        Captured captured;
        const auto surface = captured.surface(printer);
        QCOMPARE(surface->pageWidth(), dots);
        const PrintFont font{u"DejaVu Sans"_s, 10, true, false};
        surface->setFont(font);
        QImage measure(1, 1, QImage::Format_RGB32);
        measure.setDotsPerMeterX(qRound(dpi / 0.0254));
        measure.setDotsPerMeterY(qRound(dpi / 0.0254));
        const QFontMetrics metrics(font.toQFont(), &measure);
        QCOMPARE(surface->textWidth(u"PEDIDO A LA COCINA"_s), metrics.horizontalAdvance(u"PEDIDO A LA COCINA"_s));
        surface->textOut(0, 0, u"PEDIDO A LA COCINA"_s);
        const int lineTop = 200;
        surface->textOut(dots / 2, lineTop, u"Mesa 4"_s);
        QVERIFY(surface->end());
        QVERIFY(!surface->end()); // once

        FakeEscPosPrinter fake;
        QVERIFY(sendTo(fake, captured.commands));
        QTRY_COMPARE(fake.tickets().size(), 1);
        const QImage ticket = fake.tickets().first();
        QCOMPARE(ticket.width(), dots);
        QCOMPARE(ticket.height(), lineTop + metrics.height());
        const int heading = metrics.horizontalAdvance(u"PEDIDO A LA COCINA"_s);
        QVERIFY(blackDots(ticket, QRect(0, 0, heading, metrics.height())) > 200);
        // nothing between the lines, nothing right of the heading, the
        // second line right of the middle
        QCOMPARE(blackDots(ticket, QRect(0, metrics.height(), dots, lineTop - metrics.height())), 0);
        QCOMPARE(blackDots(ticket, QRect(heading + 2, 0, dots - heading - 2, metrics.height())), 0);
        QCOMPARE(blackDots(ticket, QRect(0, lineTop, dots / 2 - 1, metrics.height())), 0);
        QVERIFY(blackDots(ticket, QRect(dots / 2, lineTop, dots / 2, metrics.height())) > 50);
    }

    // A picture's shades stay shades (dithered, not cut at half grey), also
    // when it is transparent: it lies on white paper.
    void aPictureIsDithered_data()
    {
        QTest::addColumn<QColor>("colour");
        QTest::addColumn<double>("black");
        QTest::newRow("half grey") << QColor(128, 128, 128) << 0.5;
        QTest::newRow("dark grey") << QColor(64, 64, 64) << 0.75;
        QTest::newRow("transparent") << QColor(0, 0, 0, 0) << 0.0;
    }
    void aPictureIsDithered()
    {
        QFETCH(QColor, colour);
        QFETCH(double, black);
        Captured captured;
        const auto surface = captured.surface({u"Caja"_s, 80, 576});
        QImage picture(40, 30, QImage::Format_ARGB32);
        picture.fill(colour);
        const QRect target(100, 10, 200, 150);
        surface->drawPicture(target, picture);
        QVERIFY(surface->end());
        FakeEscPosPrinter fake;
        QVERIFY(sendTo(fake, captured.commands));
        QTRY_COMPARE(fake.tickets().size(), 1);
        const QImage ticket = fake.tickets().first();
        QCOMPARE(ticket.height(), target.bottom() + 1);
        const double share = double(blackDots(ticket, target)) / (target.width() * target.height());
        QVERIFY2(qAbs(share - black) < 0.05, qPrintable(QString::number(share)));
        QCOMPARE(blackDots(ticket, QRect(0, 0, target.left(), ticket.height())), 0);
    }

    void theDrawerPulse_data()
    {
        QTest::addColumn<DrawerPulse>("pulse");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("pin 2, the usual 50 ms on and 500 ms off")
            << DrawerPulse{2, 50, 500} << QByteArray::fromHex("1b700019fa");
        QTest::newRow("pin 5") << DrawerPulse{5, 100, 200} << QByteArray::fromHex("1b70013264");
        QTest::newRow("beyond what the printer counts") << DrawerPulse{2, 1000, 0} << QByteArray::fromHex("1b7000ff01");
    }
    void theDrawerPulse()
    {
        QFETCH(DrawerPulse, pulse);
        QFETCH(QByteArray, bytes);
        QCOMPARE(EscPos::drawerPulse(pulse), bytes);
    }

    // The answers to DLE EOT 1, 2 and 4, in order.
    void theStatusAnswers_data()
    {
        QTest::addColumn<QByteArray>("answers");
        QTest::addColumn<PrinterState>("state");
        QTest::newRow("ready") << QByteArray::fromHex("121212") << PrinterState::Ready;
        QTest::newRow("the roll's sensor finds no paper") << QByteArray::fromHex("1a1272") << PrinterState::NoPaper;
        QTest::newRow("stopped at the paper's end") << QByteArray::fromHex("1a3212") << PrinterState::NoPaper;
        QTest::newRow("paper near its end only") << QByteArray::fromHex("12121e") << PrinterState::Ready;
        QTest::newRow("cover open, told before the paper") << QByteArray::fromHex("1a1672") << PrinterState::CoverOpen;
        QTest::newRow("an error") << QByteArray::fromHex("1a5212") << PrinterState::Failing;
        QTest::newRow("offline, no cause given") << QByteArray::fromHex("1a") << PrinterState::Offline;
        QTest::newRow("no answer") << QByteArray() << PrinterState::Unknown;
        QTest::newRow("not a status byte") << QByteArray::fromHex("ff1272") << PrinterState::Unknown;
        QTest::newRow("garbage after the first answer") << QByteArray::fromHex("12ff72") << PrinterState::Ready;
    }
    void theStatusAnswers()
    {
        QFETCH(QByteArray, answers);
        QFETCH(PrinterState, state);
        QCOMPARE(EscPos::parseStatus(answers), state);
        QCOMPARE(EscPos::statusRequest(), QByteArray::fromHex("100401100402100404"));
    }

    void aNetworkPrintersAddress_data()
    {
        QTest::addColumn<QString>("uri");
        QTest::addColumn<std::optional<PrinterStatus::Address>>("address");
        using A = PrinterStatus::Address;
        QTest::newRow("address and port") << u"socket://192.168.1.50:9100"_s << std::optional(A{u"192.168.1.50"_s, 9100});
        QTest::newRow("no port") << u"socket://cocina.local"_s << std::optional(A{u"cocina.local"_s, 9100});
        QTest::newRow("options") << u"socket://10.0.0.7:9101?waiteof=false"_s << std::optional(A{u"10.0.0.7"_s, 9101});
        QTest::newRow("IPv6") << u"socket://[fe80::1]:9100"_s << std::optional(A{u"fe80::1"_s, 9100});
        QTest::newRow("USB") << u"usb://EPSON/TM-T20II?serial=X4N1"_s << std::optional<A>();
        QTest::newRow("IPP") << u"ipp://192.168.1.50/ipp/print"_s << std::optional<A>();
        QTest::newRow("none") << QString() << std::optional<A>();
    }
    void aNetworkPrintersAddress()
    {
        QFETCH(QString, uri);
        QFETCH(std::optional<PrinterStatus::Address>, address);
        QCOMPARE(PrinterStatus::networkAddress(uri), address);
    }

    // Several printers asked at once take one bounded wait in all, whatever
    // each does: one answers, one keeps silent, nothing listens on a port,
    // one has no address at all.
    void askingIsBounded()
    {
        FakeEscPosPrinter noPaper;
        noPaper.setAnswer(FakeEscPosPrinter::Answer::NoPaper);
        FakeEscPosPrinter silent;
        silent.setAnswer(FakeEscPosPrinter::Answer::Silent);
        FakeEscPosPrinter coverOpen;
        coverOpen.setAnswer(FakeEscPosPrinter::Answer::CoverOpen);
        quint16 closedPort = 0;
        {
            QTcpServer gone;
            QVERIFY(gone.listen(QHostAddress::LocalHost));
            closedPort = gone.serverPort();
        }
        const auto at = [](quint16 port) { return std::optional(PrinterStatus::Address{u"127.0.0.1"_s, port}); };
        QElapsedTimer took;
        took.start();
        const QList<PrinterState> states =
            PrinterStatus::ask({at(silent.port()), at(noPaper.port()), at(closedPort), std::nullopt,
                                at(coverOpen.port())});
        const qint64 elapsed = took.elapsed();
        QCOMPARE(states, (QList<PrinterState>{PrinterState::Unknown, PrinterState::NoPaper, PrinterState::Unknown,
                                              PrinterState::Unknown, PrinterState::CoverOpen}));
        QVERIFY2(elapsed < PrinterStatus::kWaitMs + 300, qPrintable(QString::number(elapsed)));
        QCOMPARE(silent.garbage(), QByteArray());

        // printers that answer are not waited for
        took.restart();
        FakeEscPosPrinter ready;
        QCOMPARE(PrinterStatus::ask({at(ready.port())}), QList<PrinterState>{PrinterState::Ready});
        QVERIFY2(took.elapsed() < PrinterStatus::kWaitMs / 2, qPrintable(QString::number(took.elapsed())));
        QCOMPARE(ready.statusRequests(), 3);
    }
};

QTEST_MAIN(TestEscPos)
#include "TestEscPos.moc"
