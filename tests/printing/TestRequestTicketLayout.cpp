// The request ticket's layout: hand-made tickets drawn on the recording
// printing facility and recorded to the pixel, no database.
#include "data/Formats.h"
#include "data/Log.h"
#include "printing/RequestTicket.h"
#include "support/RecordingPrinting.h"

#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

using Document = RecordingPrinting::Document;

constexpr int W = 640; // the recording facility's page

const QDateTime kCreated(QDate(2024, 3, 5), QTime(15, 7, 9));

// A first send from the kitchen with the configured font DejaVu Sans 11,
// not bold, italic.
RequestTicket sampleTicket()
{
    RequestTicket ticket;
    ticket.request = TRequest(4321, 87, kCreated, u"Mesa 4"_s, 3, u"Comedor"_s, u"maria"_s, u"Caja principal"_s, false);
    ticket.font = {u"DejaVu Sans"_s, 11, false, true};
    return ticket;
}

struct Drawn
{
    Document document;
    QStringList log;
};

Drawn draw(const RequestTicket &ticket)
{
    RecordingPrinting printing({u"Cocina"_s});
    Log log;
    QStringList lines;
    QObject::connect(&log, &Log::lineAppended, [&lines](const QString &line) { lines.append(line); });
    const std::unique_ptr<PrintSurface> surface = printing.begin(u"Cocina"_s, u"prueba"_s);
    drawRequestTicket(*surface, ticket, log);
    surface->end();
    return {*printing.documents.constFirst(), lines};
}

QString describe(const RecordingPrinting::Text &t)
{
    return u"\"%1\" at (%2, %3) in %4 %5%6%7"_s.arg(t.text)
        .arg(t.x)
        .arg(t.y)
        .arg(t.font.name)
        .arg(t.font.size)
        .arg(t.font.bold ? u" bold"_s : QString(), t.font.italic ? u" italic"_s : QString());
}

} // namespace

class TestRequestTicketLayout : public QObject
{
    Q_OBJECT

private:
    RecordingPrinting m_measure;

    int width(const PrintFont &font, const QString &text) const { return m_measure.textWidth(font, text); }
    // L: a line of the configured font with bold on
    int lineHeight(PrintFont font) const
    {
        font.bold = true;
        return m_measure.textHeight(font, u"I"_s);
    }
    int centred(const PrintFont &font, const QString &text) const { return W / 2 - width(font, text) / 2; }

    // Checks one text: present once at (x, y) in the font.
    static void expectText(const Document &document, const QString &text, int x, int y, const PrintFont &font)
    {
        const RecordingPrinting::Text found = document.find(text);
        QVERIFY2(found.text == text,
                 qPrintable(u"missing: "_s + text + u"\nhas: "_s + document.allTexts().join(u" | ")));
        QCOMPARE(describe(found), describe({x, y, text, font}));
    }

    // The y of the dashed rules, top to bottom.
    static QList<int> rules(const Document &document)
    {
        QList<int> ys;
        for (const RecordingPrinting::Text &t : document.texts)
            if (t.text == u"-" && t.x == 0)
                ys.append(t.y);
        return ys;
    }

private slots:
    // The headings under the edge marks: an extra heading three lines down for
    // a re-send or a cancellation, then the destination three lines lower, and
    // the request number two lines below that, all in bold.
    void headings_data()
    {
        QTest::addColumn<bool>("isBar");
        QTest::addColumn<bool>("isResend");
        QTest::addColumn<bool>("isCancel");
        QTest::addColumn<QString>("extra");
        QTest::addColumn<int>("extraSize");
        QTest::addColumn<QString>("heading");
        QTest::addColumn<int>("headingLines");

        QTest::newRow("first send, kitchen")
            << false << false << false << QString() << 0 << u"PEDIDO A LA COCINA"_s << 3;
        QTest::newRow("first send, bar") << true << false << false << QString() << 0 << u"PEDIDO AL BAR"_s << 3;
        QTest::newRow("re-send, bar") << true << true << false << u"REENVIADO"_s << 11 << u"PEDIDO AL BAR"_s << 6;
        QTest::newRow("cancel, kitchen") << false << false << true << u"CANCELACION"_s << 22 << u"PEDIDO A LA COCINA"_s
                                         << 6;
    }
    void headings()
    {
        QFETCH(bool, isBar);
        QFETCH(bool, isResend);
        QFETCH(bool, isCancel);
        QFETCH(QString, extra);
        QFETCH(int, extraSize);
        QFETCH(QString, heading);
        QFETCH(int, headingLines);

        RequestTicket ticket = sampleTicket();
        ticket.isBar = isBar;
        ticket.isResend = isResend;
        ticket.isCancel = isCancel;
        const Drawn drawn = draw(ticket);
        const int l = lineHeight(ticket.font);
        const PrintFont bold{u"DejaVu Sans"_s, 11, true, true};

        if (!extra.isEmpty()) {
            PrintFont font = bold;
            font.size = extraSize;
            expectText(drawn.document, extra, centred(font, extra), 3 * l, font);
        }
        PrintFont headingFont = bold;
        headingFont.size = 13;
        expectText(drawn.document, heading, centred(headingFont, heading), headingLines * l, headingFont);
        expectText(drawn.document, u"# 4321"_s, 0, (headingLines + 2) * l, bold);

        // nothing else above the request number but the edge marks
        QStringList above;
        for (const RecordingPrinting::Text &t : drawn.document.texts)
            if (t.y > 0 && t.y < (headingLines + 2) * l)
                above.append(t.text);
        QCOMPARE(above, extra.isEmpty() ? QStringList({heading}) : QStringList({extra, heading}));
    }

    // The edge marks and the measures logged are in the fallback font the
    // ticket starts with, whatever font is configured.
    void edgeMarksAndLog()
    {
        const Drawn drawn = draw(sampleTicket());
        const PrintFont fallback{u"Segoe UI"_s, 10, false, false};
        const QList<RecordingPrinting::Text> top = drawn.document.line(0);
        QCOMPARE(top.size(), 2);
        QCOMPARE(describe(top.at(0)), describe({0, 0, u"|"_s, fallback}));
        QCOMPARE(describe(top.at(1)), describe({W - width(fallback, u"|"_s), 0, u"|"_s, fallback}));
        QCOMPARE(drawn.log, (QStringList{u"fontName: Segoe UI, fontSize: 10"_s,
                                         u"No characters: %1"_s.arg(W / width(fallback, u"A"_s))}));
    }

    // Below the number: date centred and time right-aligned on its line, then
    // table, persons and account, then the service, then the first rule; in
    // the configured font (bold as configured).
    void requestHeader_data()
    {
        QTest::addColumn<bool>("bold");
        QTest::newRow("configured regular") << false;
        QTest::newRow("configured bold") << true;
    }
    void requestHeader()
    {
        QFETCH(bool, bold);
        RequestTicket ticket = sampleTicket();
        ticket.font.bold = bold;
        const Drawn drawn = draw(ticket);
        const PrintFont font = ticket.font;
        const int l = lineHeight(font);
        const int y = 5 * l; // the line of the request number

        const QString date = u"05/03/2024"_s;
        const QString time = Formats::time(kCreated);
        expectText(drawn.document, date, centred(font, date), y, font);
        expectText(drawn.document, time, W - width(font, time), y, font);
        expectText(drawn.document, u"Mesa: Mesa 4"_s, 0, y + l, font);
        expectText(drawn.document, u"Personas: 3"_s, centred(font, u"Personas: 3"_s), y + l, font);
        expectText(drawn.document, u"Cuenta: 87"_s, W - width(font, u"Cuenta: 87"_s), y + l, font);
        expectText(drawn.document, u"Servicio: Comedor"_s, 0, y + 2 * l, font);

        // the rule: dashes one dash apart from the left edge while they start on the page
        const QList<RecordingPrinting::Text> rule = drawn.document.line(y + 4 * l);
        const int dash = width(font, u"-"_s);
        QCOMPARE(rule.size(), W / dash + 1);
        for (qsizetype i = 0; i < rule.size(); ++i) {
            QCOMPARE(rule.at(i).text, u"-"_s);
            QCOMPARE(rule.at(i).x, int(i) * dash);
        }
    }

    // One item: the quantity centred in the width of "9,999" (a wider one at
    // the left edge), the article after "9,999 ", the note in parentheses
    // centred on its own line; the closing rule one line below.
    void item_data()
    {
        QTest::addColumn<QString>("qty");
        QTest::addColumn<QString>("note");
        QTest::addColumn<QString>("shown");

        QTest::newRow("whole") << u"2"_s << QString() << u"2"_s;
        QTest::newRow("fractional") << u"1.5"_s << QString() << u"1.5"_s;
        QTest::newRow("two decimals, with a note") << u"0.25"_s << u"sin cebolla"_s << u"0.25"_s;
        QTest::newRow("thousands") << u"1250"_s << QString() << u"1,250"_s;
        QTest::newRow("wider than 9,999") << u"12345.5"_s << u"bien cocido"_s << u"12,345.5"_s;
    }
    void item()
    {
        QFETCH(QString, qty);
        QFETCH(QString, note);
        QFETCH(QString, shown);

        RequestTicket ticket = sampleTicket();
        ticket.items = {TRequestItem(*Money::parse(qty), u"Chiles en nogada"_s, note)};
        const Drawn drawn = draw(ticket);
        PrintFont font = ticket.font;
        const int l = lineHeight(font);
        const QList<int> ruleYs = rules(drawn.document);
        QCOMPARE(ruleYs.size(), 2);
        const int y = ruleYs.at(0) + l;

        const int x = qMax(0, width(font, u"9,999"_s) / 2 - width(font, shown) / 2);
        expectText(drawn.document, shown, x, y, font);
        expectText(drawn.document, u"Chiles en nogada"_s, width(font, u"9,999 "_s), y, font);
        if (note.isEmpty()) {
            QCOMPARE(ruleYs.at(1), y + l);
        } else {
            const QString noteText = u"("_s + note + u")"_s;
            expectText(drawn.document, noteText, centred(font, noteText), y + l, font);
            QCOMPARE(ruleYs.at(1), y + 2 * l);
        }
    }

    // No items: the two rules one line apart, the footer two lines below.
    void noItems()
    {
        const RequestTicket ticket = sampleTicket();
        const Drawn drawn = draw(ticket);
        const int l = lineHeight(ticket.font);
        const QList<int> ruleYs = rules(drawn.document);
        QCOMPARE(ruleYs, (QList<int>{9 * l, 10 * l}));
        expectText(drawn.document, u"Usuario: maria"_s, 0, 12 * l, ticket.font);
        const QString station = u"Equipo: Caja principal"_s;
        expectText(drawn.document, station, W - width(ticket.font, station), 12 * l, ticket.font);
        int bottom = 0;
        for (const RecordingPrinting::Text &t : drawn.document.texts)
            bottom = qMax(bottom, t.y);
        QCOMPARE(bottom, 12 * l);
    }

    // A station name wider than the page starts at its left edge.
    void wideStationNameStartsAtTheLeftEdge()
    {
        RequestTicket ticket = sampleTicket();
        ticket.request.stationName = u"sin cebolla, sin cilantro, salsa aparte y tortillas de harina"_s;
        const Drawn drawn = draw(ticket);
        const QString text = u"Equipo: "_s + ticket.request.stationName;
        QVERIFY(width(ticket.font, text) > W);
        const RecordingPrinting::Text found = drawn.document.find(text);
        QCOMPARE(found.text, text);
        QCOMPARE(found.x, 0);
    }

    // Descriptions and notes wider than the page wrap within it, a word wider
    // than the page in pieces: every character reaches the kitchen, no row
    // passes either edge, rows follow one line apart, notes centred.
    void descriptionsAndNotesWrap_data()
    {
        QTest::addColumn<QString>("article");
        QTest::addColumn<QString>("note");
        const QString longNote = u"sin cebolla, sin cilantro, salsa aparte, tortillas de harina y ¡añádale limón!"_s;
        QTest::newRow("long note") << u"Gringa"_s << longNote;
        QTest::newRow("a word wider than the page")
            << u"Gringa"_s << u"Supercalifragilisticoexpialidoso-y-muy-muy-muy-largo-de-verdad"_s;
        QTest::newRow("long description")
            << u"Enchiladas suizas gratinadas con crema ácida y queso manchego"_s << QString();
        QTest::newRow("both") << u"Enchiladas suizas gratinadas con crema ácida y queso manchego"_s << longNote;
    }
    void descriptionsAndNotesWrap()
    {
        QFETCH(QString, article);
        QFETCH(QString, note);
        RequestTicket ticket = sampleTicket();
        ticket.font.size = 14; // big, as kitchens set it
        ticket.items = {TRequestItem(*Money::parse(u"2"_s), article, note)};
        const Drawn drawn = draw(ticket);
        const QList<RecordingPrinting::Text> &texts = drawn.document.texts;
        const auto first = std::find_if(texts.cbegin(), texts.cend(),
                                        [](const RecordingPrinting::Text &t) { return t.text == u"2"_s; });
        QVERIFY(first != texts.cend());
        const int l = lineHeight(ticket.font);
        QString descriptionShown;
        QString noteShown;
        int y = first->y;
        for (auto t = first + 1; t != texts.cend() && !t->text.startsWith(u'-'); ++t) {
            QVERIFY2(t->x >= 0 && t->x + width(t->font, t->text) <= W, qPrintable(t->text));
            QVERIFY(t->y == y || t->y == y + l);
            y = t->y;
            if (t->x == width(ticket.font, u"9,999 "_s) && noteShown.isEmpty())
                descriptionShown += t->text;
            else {
                const int centredX = W / 2 - width(t->font, t->text) / 2;
                QVERIFY2(t->x == centredX || t->x == 0, qPrintable(t->text));
                noteShown += t->text;
            }
        }
        const auto joined = [](QString text) { return text.remove(u' '); };
        QCOMPARE(joined(descriptionShown), joined(article));
        QCOMPARE(joined(noteShown), joined(note.isEmpty() ? QString() : u"("_s + note + u")"_s));
    }
};

QTEST_MAIN(TestRequestTicketLayout)
#include "TestRequestTicketLayout.moc"
