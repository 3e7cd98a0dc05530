// The account ticket's layout: hand-made tickets drawn on the recording
// printing facility, no database. The sample ticket is account 57 of "Caja 1"
// in DejaVu Sans 10, on "Mesa 1", service "Comedor", opened by maria.
#include "data/Formats.h"
#include "data/Log.h"
#include "data/Records.h"
#include "printing/AccountTicket.h"
#include "support/RecordingPrinting.h"

#include <QtTest>

#include <algorithm>

using namespace Qt::StringLiterals;

using Document = RecordingPrinting::Document;
using Text = RecordingPrinting::Text;

namespace {

// Builds an amount from a literal such as "12.5". The result of parse is dereferenced at once, so
// the text has to be one that Money::parse accepts.
Money m(const char *text)
{
    return *Money::parse(QString::fromLatin1(text));
}

constexpr int W = 640; // the recording facility's page
const PrintFont kConfigured{u"DejaVu Sans"_s, 10, false, false};
// The expected font of the item lines: the configured family, one point smaller.
const PrintFont kItems{u"DejaVu Sans"_s, 9, false, false};
const PrintFont kMarks{u"Segoe UI"_s, 10, false, false}; // the edge marks' font
// An afternoon time on the sample's day, so a closed ticket differs from the open one in its time
// and not in its date.
const QDateTime kClosed(QDate(2024, 3, 5), QTime(15, 7));

// Items, payments and amounts stay at their defaults, and so does isOpen. Tests that use the
// sample as an open account rely on that default, and closedTicket() is what switches it off.
AccountTicket sampleTicket()
{
    AccountTicket t;
    t.idAccount = 57;
    t.font = kConfigured;
    t.business.name = u"Fonda La Esperanza"_s;
    t.date = QDateTime(QDate(2024, 3, 5), QTime(21, 45));
    // The client has a number and a name but no street, so the sample prints no address block.
    // clientAddress() overrides both.
    t.idClient = 1;
    t.table = u"Mesa 1"_s;
    t.service = u"Comedor"_s;
    t.userName = u"maria"_s;
    t.stationName = u"Caja 1"_s;
    t.client.name = u"Publico"_s;
    return t;
}

// The sample closed on kClosed.
AccountTicket closedTicket()
{
    AccountTicket t = sampleTicket();
    t.isOpen = false;
    t.date = kClosed;
    return t;
}

} // namespace

// Lets businessHeader_data() put a whole Business in one data column and QFETCH read it back.
Q_DECLARE_METATYPE(AccountTicket::Business)

class TestAccountTicketLayout : public QObject
{
    Q_OBJECT

private:
    // Replaced by init() before each test function and each data row, so its documents come from
    // the current run only.
    std::unique_ptr<RecordingPrinting> m_printing;
    Log m_log;
    // Filled by the connection made in initTestCase() and emptied by draw(), so it holds the log
    // of the latest drawing.
    QStringList m_logLines;
    // The picture draw() hands to the ticket. A test that needs another size, or none, assigns it
    // before calling draw().
    QImage m_logo{400, 100, QImage::Format_RGB32};

    // Draws the ticket as the one document of the facility.
    std::shared_ptr<Document> draw(const AccountTicket &ticket)
    {
        // Cleared before drawing, so that a test can compare the whole list with what this one
        // ticket logged.
        m_logLines.clear();
        const std::unique_ptr<PrintSurface> surface = m_printing->begin(u"VelarmoTicket"_s, u"Cuenta"_s);
        drawAccountTicket(*surface, ticket, m_logo, m_log);
        // The document is finished before it is read, and constLast() then picks the one just
        // drawn.
        surface->end();
        return m_printing->documents.constLast();
    }

    // Expected positions are computed from the facility's own measures and not written as pixel
    // numbers, so they follow the fonts it measures with.
    int width(const PrintFont &font, const QString &text) const { return m_printing->textWidth(font, text); }
    int lineHeight(const PrintFont &font) const { return m_printing->textHeight(font, u"I"_s); }

    // Right edge of the price column, left edge of the totals' labels and
    // the description column, as the ticket lays them out.
    int priceEdge() const { return W - width(kItems, u"999,999.99"_s); }
    // The labels start far enough left of the price edge for the widest discount label,
    // "desc(100%)", in the configured font, although the price edge itself is measured in the item
    // font.
    int labels() const { return priceEdge() - width(kConfigured, u"desc(100%)"_s); }
    // The quantity column is as wide as its heading "Cant", and one blank separates it from the
    // description.
    int descriptionX() const { return width(kItems, u"Cant"_s) + width(kItems, u" "_s); }
    // What is left between the description's start and the price column, which takes the width of
    // "99,999.99" to the left of the price edge.
    int descriptionWidth() const { return priceEdge() - width(kItems, u"99,999.99"_s) - descriptionX(); }

    // Keeps the order in which line() returns the texts. The tests compare whole lists, so a
    // missing, extra or swapped text on a line fails them.
    static QStringList texts(const QList<Text> &line)
    {
        QStringList out;
        for (const Text &t : line)
            out.append(t.text);
        return out;
    }

    // The y of every dashed rule, top down.
    static QList<int> rules(const Document &doc)
    {
        QList<int> ys;
        // Only the dash at x 0 counts, which gives one y per rule however many dashes follow on
        // the same line. The ys come in drawing order.
        for (const Text &t : doc.texts)
            if (t.text == u"-"_s && t.x == 0)
                ys.append(t.y);
        return ys;
    }

private slots:
    void initTestCase()
    {
        // Connected once for the whole class, because m_log outlives the single tests. Connecting
        // in init() would add one more connection per test, and each line would then be recorded
        // several times.
        connect(&m_log, &Log::lineAppended, this, [this](const QString &line) { m_logLines.append(line); });
    }

    void init()
    {
        // The name has to be the one draw() begins its document on.
        m_printing = std::make_unique<RecordingPrinting>(QStringList{u"VelarmoTicket"_s});
        // Restored each time because businessHeader() and logoKeepsItsProportions() replace the
        // logo. A new QImage has undefined pixels until it is filled.
        m_logo = QImage(400, 100, QImage::Format_RGB32);
        m_logo.fill(Qt::darkBlue);
    }

    // Checks first what an open account leaves out, then the account line, the closing line and
    // the edge marks. The absence checks look through the texts of the whole document, not just
    // the place where a closed ticket has them.
    void openAccountIsAPreBill()
    {
        AccountTicket t = sampleTicket();
        t.items = {TAccountItem(m("1"), u"Café"_s, m("30"), m("30"))};
        const auto doc = draw(t);

        const QStringList all = doc->allTexts();
        QVERIFY(!all.contains(u"Forma de pago"_s));
        QVERIFY(!all.contains(u"Cambio"_s));
        QVERIFY(std::none_of(all.begin(), all.end(), [](const QString &s) { return s.startsWith(u"Atendió"); }));

        // the date centred on the account line, the time at the right edge
        const Text date = doc->find(u"05/03/2024"_s);
        const Text number = doc->find(u"# 57"_s);
        QCOMPARE(date.y, number.y);
        // Page and text are halved separately, and the expected value has to round the same way: a
        // text 101 wide starts at 320 - 50 = 270, while (640 - 101) / 2 would give 269.
        QCOMPARE(date.x, W / 2 - width(kConfigured, date.text) / 2);
        QCOMPARE(texts(doc->line(number.y)).last(), Formats::time(t.date));

        // the last line: who serves, and this station
        const Text last = doc->texts.last();
        // The last text drawn gives the y of the closing line, so this also proves that nothing is
        // drawn after the station.
        QCOMPARE(texts(doc->line(last.y)), (QStringList{u"Atiende: maria"_s, u"Equipo: Caja 1"_s}));
        QCOMPARE(doc->find(u"Atiende: maria"_s).x, 0);

        // the edge marks and the log in the fallback font, whatever is configured
        QCOMPARE(m_logLines, (QStringList{u"fontName: Segoe UI, fontSize: 10"_s,
                                          u"No characters: %1"_s.arg(W / width(kMarks, u"A"_s))}));
        QCOMPARE(texts(doc->line(0)), (QStringList{u"|"_s, u"|"_s}));
        QCOMPARE(doc->line(0).first().x, 0);
        // The second mark ends flush with the right edge, so its left side is one mark's width
        // before it.
        QCOMPARE(doc->line(0).last().x, W - width(kMarks, u"|"_s));
        QCOMPARE(doc->line(0).last().font, kMarks);
    }

    void closedAccountListsThePayments()
    {
        AccountTicket t = closedTicket();
        // The figures agree with each other: 4 x 109.5 = 438, and 300 + 150.5 - 438 = 12.5 of
        // change.
        t.subtotal = t.total = m("438");
        t.change = m("12.5");
        t.items = {TAccountItem(m("4"), u"Comida corrida"_s, m("109.5"), m("438"))};
        t.pays = {TPay(u"Efectivo"_s, m("300")), TPay(u"Tarjeta de crédito"_s, m("150.5"))};
        const auto doc = draw(t);
        const int L = lineHeight(kConfigured);

        const Text heading = doc->find(u"Forma de pago"_s);
        QCOMPARE(heading.x, W / 2 - width(kConfigured, heading.text) / 2);
        // two lines under the total
        QCOMPARE(heading.y, doc->find(u"Total"_s).y + 2 * L);
        QCOMPARE(texts(doc->line(heading.y + L)), (QStringList{u"Efectivo"_s, u"300.00"_s}));
        // a way of pay wider than its column goes on as many rows as it needs
        QCOMPARE(texts(doc->line(heading.y + 2 * L)), (QStringList{u"Tarjeta de"_s, u"150.50"_s}));
        // The amount stands beside the first row of the label only, so the continuation row holds
        // a single text.
        QCOMPARE(texts(doc->line(heading.y + 3 * L)), (QStringList{u"crédito"_s}));
        QCOMPARE(texts(doc->line(heading.y + 4 * L)), (QStringList{u"Cambio"_s, u"12.50"_s}));
        QCOMPARE(doc->line(heading.y + 2 * L).first().x, labels());
        QCOMPARE(doc->line(heading.y + 3 * L).first().x, labels());
        QCOMPARE(doc->line(heading.y + 4 * L).first().x, labels());
        QCOMPARE(texts(doc->line(heading.y + 6 * L)), (QStringList{u"Atendió: maria"_s, u"Equipo: Caja 1"_s}));
        QCOMPARE(doc->texts.last().y, heading.y + 6 * L);

        const Text account = doc->find(u"# 57"_s);
        // mid(1) skips the account number, leaving the date and the time, which must come from
        // kClosed.
        QCOMPARE(texts(doc->line(account.y)).mid(1), (QStringList{u"05/03/2024"_s, Formats::time(kClosed)}));
    }

    // A closed account paid with nothing listed still shows the heading and
    // the change.
    // On 80 and 58 mm paper (576 and 384 dots at 203 dpi), ways of pay
    // short, long and of one long word, with tips: every row of the payments
    // keeps its label clear of its amount and on the paper, and the rows of a
    // label read back as the label.
    void payLinesFitTheirColumn_data()
    {
        QTest::addColumn<int>("width");
        for (const int width : {576, 384})
            QTest::addRow("%d dots", width) << width;
    }

    // Looks at the rows between the payments heading and the closing line, first for their
    // geometry and then for their wording. It doesn't expect particular line breaks, since these
    // change with the paper's width.
    void payLinesFitTheirColumn()
    {
        QFETCH(int, width);
        // A facility of its own, because m_printing has the 640-pixel page. The helpers built on
        // W, such as labels() and priceEdge(), don't apply here, and the local width hides the
        // member function of that name.
        RecordingPrinting printing({u"VelarmoTicket"_s}, width);
        AccountTicket t = closedTicket();
        t.subtotal = t.total = m("234.18");
        t.change = m("15.82");
        t.items = {TAccountItem(m("1"), u"Comida corrida"_s, m("234.18"), m("234.18"))};
        const QString longWay = u"Tarjeta de crédito o débito bancaria"_s;
        const QString oneWord = u"Transferenciaelectrónicainterbancaria"_s;
        // The third argument is the tip: 20 on the cash, 35.13 on the card and none on the last.
        // The card's large amount, 100000.5, leaves its label the least room.
        t.pays = {TPay(u"Efectivo"_s, m("100"), m("20")), TPay(longWay, m("100000.5"), m("35.13")),
                  TPay(oneWord, m("50"))};
        const std::unique_ptr<PrintSurface> surface = printing.begin(u"VelarmoTicket"_s, u"Cuenta"_s);
        drawAccountTicket(*surface, t, {}, m_log);
        surface->end();
        const auto doc = printing.documents.constLast();

        const int from = doc->find(u"Forma de pago"_s).y;
        const int to = doc->find(u"Atendió: maria"_s).y;
        QStringList labels;
        for (const Text &text : doc->texts) {
            // Both bounds are excluded, so the heading and the closing line are not taken for
            // payment labels.
            if (text.y <= from || text.y >= to)
                continue;
            const int right = text.x + printing.textWidth(text.font, text.text);
            QVERIFY2(text.x >= 0 && right <= width, qPrintable(text.text));
            // Compares the text with those to its right on the same line. The comparison is
            // strict: a label that ends exactly where its amount starts also fails.
            for (const Text &other : doc->line(text.y))
                if (other.x > text.x)
                    QVERIFY2(right < other.x, qPrintable(text.text + u" runs into "_s + other.text));
            // Amounts here begin with a digit, so whatever begins otherwise is a label or a
            // continuation of one.
            if (!text.text.front().isDigit())
                labels.append(text.text);
        }
        const QString read = labels.join(u'|');
        for (const QString &label : QStringList{longWay, oneWord, u"Propina "_s + longWay, u"Total con propina"_s}) {
            // Wrapping drops the blank at a break and may split a long word, so rows and label are
            // compared without blanks: "Tarjeta de" and "crédito" read as "Tarjetadecrédito". The
            // string is rebuilt for each label because remove() changes it in place.
            QString joined;
            for (const QString &row : labels)
                joined += row;
            QVERIFY2(joined.remove(u' ').contains(QString(label).remove(u' ')), qPrintable(read));
        }
        QVERIFY2(doc->allTexts().contains(u"20.00"_s) && doc->allTexts().contains(u"35.13"_s), qPrintable(read));
        // what the customer pays with the tips: 234.18 + 20 + 35.13
        QVERIFY2(doc->allTexts().contains(u"289.31"_s), qPrintable(read));
    }

    void closedAccountWithoutPayments()
    {
        const auto doc = draw(closedTicket());
        const int L = lineHeight(kConfigured);
        const Text heading = doc->find(u"Forma de pago"_s);
        // A text that isn't found comes back empty, so this proves the heading is there before its
        // y is used. The change then follows directly, and one empty line precedes the closing
        // line.
        QCOMPARE(heading.text, u"Forma de pago"_s);
        QCOMPARE(texts(doc->line(heading.y + L)), (QStringList{u"Cambio"_s, u"0.00"_s}));
        QCOMPARE(texts(doc->line(heading.y + 3 * L)), (QStringList{u"Atendió: maria"_s, u"Equipo: Caja 1"_s}));
    }

    // The expected rows depend on the column's width in DejaVu Sans 9. wordWrap() measures them
    // again, so rows that no longer suit the font fail there.
    void wordWrap_data()
    {
        QTest::addColumn<QString>("description");
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<bool>("overflows"); // one word is wider than the column

        QTest::newRow("short") << u"Café"_s << QStringList{u"Café"_s} << false;
        QTest::newRow("long") << u"Enchiladas suizas con pollo y crema ácida gratinadas"_s
                              << QStringList{u"Enchiladas suizas con"_s, u"pollo y crema ácida"_s, u"gratinadas"_s}
                              << false;
        // Blanks inside a row are kept as typed and not reduced to one.
        QTest::newRow("double blank kept") << u"Sopa  azteca"_s << QStringList{u"Sopa  azteca"_s} << false;
        QTest::newRow("word wider than the column")
            << u"Chilaquiles Supercalifragilisticoexpialidoso verdes"_s
            << QStringList{u"Chilaquiles"_s, u"Supercalifragilisticoexpialidoso"_s, u"verdes"_s} << true;
        // No description row is drawn, yet the item still takes one line for its quantity and
        // amounts.
        QTest::newRow("empty") << QString() << QStringList() << false;
    }

    void wordWrap()
    {
        QFETCH(QString, description);
        QFETCH(QStringList, rows);
        QFETCH(bool, overflows);
        AccountTicket t = sampleTicket();
        // The amount matches the quantity and price: 2.5 x 1234.5 = 3086.25.
        t.items = {TAccountItem(m("2.5"), description, m("1234.5"), m("3086.25"))};
        const auto doc = draw(t);

        const int L = lineHeight(kItems);
        const int dw = descriptionWidth();
        const QList<int> rule = rules(*doc);
        // Checked before the two positions are read, because at() on a shorter list would stop the
        // program instead of failing the test.
        QCOMPARE(rule.size(), 2);
        const int first = rule.at(0) + L;

        QStringList drawn;
        for (const Text &text : doc->texts) {
            // Description rows are recognised by their left edge and by lying between the two
            // rules, which leaves out the column headings and the totals.
            if (text.x != descriptionX() || text.y <= rule.at(0) || text.y >= rule.at(1))
                continue;
            // The rows found so far give the expected position: the third row, with two already in
            // the list, has to be at first + 2 * L.
            QCOMPARE(text.y, first + int(drawn.size()) * L);
            QCOMPARE(text.font, kItems);
            // only a lone word may run over the column
            QVERIFY(width(kItems, text.text) <= dw || !text.text.contains(u' '));
            drawn.append(text.text);
        }
        QCOMPARE(drawn, rows);
        // Checks the data against the real measures: the row marked as overflowing must contain a
        // word wider than the column, and the others must not.
        QCOMPARE(std::any_of(rows.begin(), rows.end(), [&](const QString &r) { return width(kItems, r) > dw; }),
                 overflows);
        // each row is as full as it can be: the next row's first word did not fit
        for (qsizetype i = 0; i + 1 < rows.size(); ++i)
            QVERIFY(width(kItems, rows.at(i) + u' ' + rows.at(i + 1).section(u' ', 0, 0)) > dw);
        // The lower rule follows the last row directly. Three rows put it at first + 3 * L, and an
        // empty description counts as one row.
        QCOMPARE(rule.at(1), first + int(qMax<qsizetype>(1, rows.size())) * L);

        // quantity, price and amount on the first row only
        QCOMPARE(texts(doc->line(first)).first(), u"2.5"_s);
        QCOMPARE(texts(doc->line(first)).mid(texts(doc->line(first)).size() - 2),
                 (QStringList{u"1,234.50"_s, u"3,086.25"_s}));
        // From the second row on, the line holds the description alone. The index comes from the
        // height, so y = first + L reads rows.at(1), and with a single row the loop doesn't run.
        for (int y = first + L; y < rule.at(1); y += L)
            QCOMPARE(texts(doc->line(y)), QStringList{rows.at((y - first) / L)});
    }

    // Only exactly one item takes the singular, so zero is tested as a plural.
    void articleCount_data()
    {
        QTest::addColumn<int>("items");
        QTest::addColumn<QString>("caption");
        QTest::newRow("none") << 0 << u"0 articulos"_s;
        QTest::newRow("one") << 1 << u"1 articulo"_s;
        QTest::newRow("two") << 2 << u"2 articulos"_s;
    }

    void articleCount()
    {
        QFETCH(int, items);
        QFETCH(QString, caption);
        AccountTicket t = sampleTicket();
        for (int i = 0; i < items; ++i)
            t.items.append(TAccountItem(m("1"), u"Artículo %1"_s.arg(i), m("10"), m("10")));
        const auto doc = draw(t);
        const Text subtotal = doc->find(u"subtotal"_s);
        // The count shares the subtotal's line and stands at its left edge, which is why the line
        // is located through "subtotal".
        QCOMPARE(texts(doc->line(subtotal.y)).first(), caption);
        QCOMPARE(doc->line(subtotal.y).first().x, 0);
        // the item lines sit between the two rules, one line each
        const QList<int> rule = rules(*doc);
        // The extra line is the step from the upper rule to the first item: two items put the
        // rules three lines apart, and no items one line apart.
        QCOMPARE(rule.at(1), rule.at(0) + (items + 1) * lineHeight(kItems));
    }

    // The discount is a fraction of one, printed as a percentage: 0.125 becomes "12.5%" and takes
    // 250 off 2000. A default Money is zero and prints as "0%", so the discount line appears even
    // without a discount.
    void discount_data()
    {
        QTest::addColumn<Money>("discount");
        QTest::addColumn<Money>("discountAmount");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("total");
        QTest::newRow("12.5 %") << m("0.125") << m("250") << u"desc(12.5%)"_s << u"250.00"_s << u"$1,750.00"_s;
        QTest::newRow("none") << Money() << Money() << u"desc(0%)"_s << u"0.00"_s << u"$2,000.00"_s;
        QTest::newRow("all of it") << m("1") << m("2000") << u"desc(100%)"_s << u"2,000.00"_s << u"$0.00"_s;
    }

    void discount()
    {
        QFETCH(Money, discount);
        QFETCH(Money, discountAmount);
        QFETCH(QString, label);
        QFETCH(QString, amount);
        QFETCH(QString, total);
        AccountTicket t = sampleTicket();
        t.subtotal = m("2000");
        t.discount = discount;
        t.discountAmount = discountAmount;
        // Rate and amount are separate fields of the ticket. The test sets both and derives the
        // total from the amount, for example 2000 - 250 = 1750.
        t.total = t.subtotal - discountAmount;
        const auto doc = draw(t);
        const int L = lineHeight(kConfigured);

        const Text subtotal = doc->find(u"subtotal"_s);
        QCOMPARE(subtotal.x, labels());
        QCOMPARE(texts(doc->line(subtotal.y)).last(), u"2,000.00"_s);
        QCOMPARE(texts(doc->line(subtotal.y + L)), (QStringList{label, amount}));
        QCOMPARE(doc->line(subtotal.y + L).first().x, labels());
        QCOMPARE(texts(doc->line(subtotal.y + 2 * L)), (QStringList{u"Total"_s, total}));
        // The total's amount is bold and one point above the configured size.
        const PrintFont bigger{kConfigured.name, 11, true, false};
        QCOMPARE(doc->line(subtotal.y + 2 * L).last().font, bigger);
    }

    // Groups the thousands of the account number, and checks that its bold face ends with it: the
    // last text on the same line must be in the normal weight.
    void accountNumberIsGrouped()
    {
        AccountTicket t = sampleTicket();
        t.idAccount = 1234;
        const auto doc = draw(t);
        const Text number = doc->find(u"# 1,234"_s);
        QCOMPARE(number.x, 0);
        QVERIFY(number.font.bold);
        // the rest of the line goes back to the configured weight
        QVERIFY(!doc->line(number.y).last().font.bold);
    }

    // The lines from under the logo to the account number: the name in bold
    // two points larger and two lines tall, then one line per field given,
    // then an empty line.
    void businessHeader_data()
    {
        QTest::addColumn<AccountTicket::Business>("business");
        QTest::addColumn<QStringList>("lines"); // the texts of each line, joined by " | "

        // One object is changed from row to row. Each newRow() stores a copy, so clearing the
        // suburb later doesn't alter the rows already added.
        AccountTicket::Business b;
        b.name = u"Fonda"_s;
        b.suburb = u"Centro"_s;
        QTest::newRow("suburb only") << b << QStringList{u"Fonda"_s, u"Col: Centro"_s};
        b.cp = u"44100"_s;
        QTest::newRow("suburb and cp") << b << QStringList{u"Fonda"_s, u"Col: Centro | CP: 44100"_s};
        b.suburb.clear();
        QTest::newRow("cp only") << b << QStringList{u"Fonda"_s, u"CP: 44100"_s};

        // Filled by position, so the values have to follow the order in which Business declares
        // its fields. The printed order is another one: the RFC is given sixth and comes out right
        // under the name.
        const AccountTicket::Business full{
            u"Fonda La Esperanza"_s,   u"Av. Hidalgo 245"_s, u"Centro"_s,      u"44100"_s,
            u"Guadalajara, Jalisco"_s, u"FES180101AB1"_s,    u"33 3613 2045"_s};
        QTest::newRow("every field") << full << QStringList{u"Fonda La Esperanza"_s,   u"RFC: FES180101AB1"_s,
                                                            u"Av. Hidalgo 245"_s,      u"Col: Centro | CP: 44100"_s,
                                                            u"Guadalajara, Jalisco"_s, u"Tel: 33 3613 2045"_s};
        // Without a name the first line given is an ordinary one, with no bold and no double
        // height.
        AccountTicket::Business unnamed = full;
        unnamed.name.clear();
        unnamed.rfc.clear();
        unnamed.suburb.clear();
        unnamed.cp.clear();
        QTest::newRow("no name") << unnamed
                                 << QStringList{u"Av. Hidalgo 245"_s, u"Guadalajara, Jalisco"_s,
                                                u"Tel: 33 3613 2045"_s};
        QTest::newRow("nothing") << AccountTicket::Business() << QStringList();
    }

    // Walks down pixel by pixel from the header's top to the account number and keeps in y where
    // the next line has to start. A line that is too high, too low or unexpected therefore fails
    // at its own position.
    void businessHeader()
    {
        QFETCH(AccountTicket::Business, business);
        QFETCH(QStringList, lines);
        AccountTicket t = sampleTicket();
        t.business = business;
        m_logo = QImage(); // the header starts two lines of the edge marks' font down
        const auto doc = draw(t);
        QVERIFY(doc->pictures.isEmpty());
        const int L = lineHeight(kConfigured);
        const int top = 2 * lineHeight(kMarks);
        const int account = doc->find(u"# 57"_s).y;

        QStringList drawn;
        int y = top;
        for (int line = top; line < account; ++line) {
            const QList<Text> onLine = doc->line(line);
            if (onLine.isEmpty())
                continue;
            QCOMPARE(line, y);
            drawn.append(texts(onLine).join(u" | "));
            // The line was appended just above, so a size of one means the first line drawn. It's
            // the name only when the business has one.
            const bool isName = !business.name.isEmpty() && drawn.size() == 1;
            if (isName) {
                QCOMPARE(onLine.size(), 1);
                QCOMPARE(onLine.first().font, (PrintFont{kConfigured.name, 12, true, false}));
                QCOMPARE(onLine.first().x, W / 2 - width(onLine.first().font, business.name) / 2);
            } else {
                QCOMPARE(onLine.first().x, 0);
                QCOMPARE(onLine.first().font, kConfigured);
            }
            y += isName ? 2 * L : L;
        }
        QCOMPARE(drawn, lines);
        // y is already past the last header line, and one empty line follows. With a name and a
        // suburb the account number is at top + 4 * L; with no fields at all it is at top + L.
        QCOMPARE(account, y + L);

        // the postal code after the suburb and two blanks
        const Text cp = doc->find(u"CP: 44100"_s);
        // Rows without a postal code find nothing and get an empty text, so there is no position
        // to check.
        if (!cp.text.isEmpty())
            QCOMPARE(cp.x, business.suburb.isEmpty() ? 0 : width(kConfigured, u"Col: "_s + business.suburb + u"  "_s));
    }

    // The client's address, under "Cliente: ", only for a client with a
    // number and a street; each line only when its field has a text.
    void clientAddress_data()
    {
        QTest::addColumn<qint64>("idClient");
        QTest::addColumn<QString>("client");
        QTest::addColumn<QString>("street");
        QTest::addColumn<QString>("phone");
        QTest::addColumn<QStringList>("after");

        QTest::newRow("with street")
            << qint64(4) << u"Lucía Ibáñez"_s << u"Calle Libertad 1932"_s << u"33 1987 6543"_s
            << QStringList{u"---Domicilio del cliente---"_s, u"Calle Libertad 1932"_s, u"Col: Lafayette"_s,
                           u"Tel: 33 1987 6543"_s,           u"Cruce 1: Marsella"_s,   u"Cruce 2: Chapultepec"_s};
        QTest::newRow("no phone") << qint64(4) << u"Lucía Ibáñez"_s << u"Calle Libertad 1932"_s << QString()
                                  << QStringList{u"---Domicilio del cliente---"_s, u"Calle Libertad 1932"_s,
                                                 u"Col: Lafayette"_s, u"Cruce 1: Marsella"_s,
                                                 u"Cruce 2: Chapultepec"_s};
        QTest::newRow("no street") << qint64(4) << u"Lucía Ibáñez"_s << QString() << u"33 1987 6543"_s << QStringList();
        QTest::newRow("no client number")
            << qint64(0) << u"Lucía Ibáñez"_s << u"Calle Libertad 1932"_s << u"33 1987 6543"_s << QStringList();
        // a number whose row is gone: the loader leaves the client empty
        QTest::newRow("no row") << qint64(9999) << QString() << QString() << QString() << QStringList();
    }

    void clientAddress()
    {
        QFETCH(qint64, idClient);
        QFETCH(QString, client);
        QFETCH(QString, street);
        QFETCH(QString, phone);
        QFETCH(QStringList, after);
        AccountTicket t = sampleTicket();
        t.idClient = idClient;
        t.client = {client, street, u"Lafayette"_s, u"Marsella"_s, u"Chapultepec"_s, phone};
        // An empty name stands for a missing client, so the fixed suburb and cross streets must go
        // too. The "Cliente: " label is still expected, with nothing after it.
        if (client.isEmpty())
            t.client = {};
        const auto doc = draw(t);

        // the lines between "Cliente: " and the item header, one text each
        const Text customer = doc->find(u"Cliente: "_s + client);
        QCOMPARE(customer.text, u"Cliente: "_s + client);
        QCOMPARE(customer.x, 0);
        const int header = doc->find(u"Cant"_s).y;
        QStringList below;
        int last = customer.y;
        for (const Text &text : doc->texts)
            if (text.y > customer.y && text.y < header) {
                below.append(text.text);
                last = text.y;
            }
        QCOMPARE(below, after);
        // Proves that the address lines follow each other without gaps: six lines put the last one
        // six line heights below the client. With none, last is still the client's own line.
        QCOMPARE(last, customer.y + int(after.size()) * lineHeight(kConfigured));
        // The gap above the item header is measured in the smaller item font, unlike the address
        // lines.
        QCOMPARE(header, last + 2 * lineHeight(kItems));
        if (!after.isEmpty()) {
            QCOMPARE(doc->find(after.first()).x, W / 2 - width(kConfigured, after.first()) / 2);
            QCOMPARE(doc->find(after.last()).x, 0);
        }
    }

    // Each row names one text of the same ticket and the edge where it has to end. The text must
    // occur only once there, since it is looked up by its wording.
    void rightAlignedTextsEndAtTheirEdge_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("onPrice"); // on Xp, else on W
        QTest::newRow("service") << u"Servicio: Comedor"_s << false;
        QTest::newRow("time") << Formats::time(kClosed) << false;
        QTest::newRow("price heading") << u"Precio"_s << true;
        QTest::newRow("amount heading") << u"Importe"_s << false;
        QTest::newRow("price") << u"45.00"_s << true;
        QTest::newRow("amount") << u"135.00"_s << false;
        QTest::newRow("subtotal") << u"1,135.00"_s << false;
        QTest::newRow("total") << u"$1,135.00"_s << false;
        QTest::newRow("payment") << u"1,200.00"_s << false;
        QTest::newRow("change") << u"65.00"_s << false;
        QTest::newRow("station") << u"Equipo: Caja 1"_s << false;
    }

    void rightAlignedTextsEndAtTheirEdge()
    {
        QFETCH(QString, text);
        QFETCH(bool, onPrice);
        AccountTicket a = closedTicket();
        // The amounts agree: 3 x 45 = 135, plus 1000 makes 1135, and 1200 paid leaves 65.
        // "1,000.00" is printed both as a price and as an amount, so no row looks for it.
        a.subtotal = a.total = m("1135");
        a.change = m("65");
        a.items = {TAccountItem(m("3"), u"Tostada de tinga"_s, m("45"), m("135")),
                   TAccountItem(m("1"), u"Parrillada"_s, m("1000"), m("1000"))};
        a.pays = {TPay(u"Efectivo"_s, m("1200"))};
        const auto doc = draw(a);

        const Text t = doc->find(text);
        QCOMPARE(t.text, text);
        // Measured in the font the text was drawn with, because the total's is larger and bold.
        QCOMPARE(t.x + m_printing->textWidth(t.font, text), onPrice ? priceEdge() : W);
    }

    // A text wider than the room left of its anchor starts at the left edge.
    void wideTextsStartAtTheLeftEdge_data()
    {
        QTest::addColumn<QString>("station");
        QTest::addColumn<QString>("text");
        const QString longName = u"Estación de la terraza del segundo piso junto a la barra"_s;
        // An empty station selects the other case in the test, where the long text becomes the
        // business name.
        QTest::newRow("station") << longName << u"Equipo: "_s + longName;
        QTest::newRow("business name") << QString() << u"Fonda La Esperanza, cocina económica y antojitos"_s;
    }

    void wideTextsStartAtTheLeftEdge()
    {
        QFETCH(QString, station);
        QFETCH(QString, text);
        AccountTicket t = sampleTicket();
        if (!station.isEmpty())
            t.stationName = station;
        else
            t.business.name = text;
        const auto doc = draw(t);
        const Text drawn = doc->find(text);
        QCOMPARE(drawn.text, text);
        // Confirms the premise: aligned right, a text wider than the page would get a negative x,
        // and only then does the 0 below prove anything.
        QVERIFY(m_printing->textWidth(drawn.font, text) > W);
        QCOMPARE(drawn.x, 0);
    }

    // The picture is 512 wide, with 64 free on each side of the 640 page, and its height follows
    // the proportions, rounded down: 120 x 512 / 90 = 682.67 gives 682, and 100 x 512 / 333 =
    // 153.75 gives 153. The top of 0 is replaced in the test.
    void logoKeepsItsProportions_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QRect>("target");
        QTest::newRow("wide") << QSize(400, 100) << QRect(64, 0, 512, 128);
        QTest::newRow("tall") << QSize(90, 120) << QRect(64, 0, 512, 682);
        QTest::newRow("odd") << QSize(333, 100) << QRect(64, 0, 512, 153);
        QTest::newRow("none") << QSize() << QRect();
    }

    void logoKeepsItsProportions()
    {
        QFETCH(QSize, size);
        QFETCH(QRect, target);
        // A default QSize is empty and selects a null image. Filling a null image does nothing, so
        // the next line needs no condition.
        m_logo = size.isEmpty() ? QImage() : QImage(size, QImage::Format_RGB32);
        m_logo.fill(Qt::red);
        const auto doc = draw(sampleTicket());

        // two lines of the edge marks' font below the top
        const int top = 2 * lineHeight(kMarks);
        if (size.isEmpty()) {
            QVERIFY(doc->pictures.isEmpty());
        } else {
            QCOMPARE(doc->pictures.size(), 1);
            QCOMPARE(doc->pictures.first().size, size);
            target.moveTop(top);
            QCOMPARE(doc->pictures.first().target, target);
        }
        // the business name right under it
        QCOMPARE(doc->find(u"Fonda La Esperanza"_s).y, top + target.height());
    }
};

QTEST_MAIN(TestAccountTicketLayout)
#include "TestAccountTicketLayout.moc"
