// The request ticket: its layout recorded to the pixel, and PrintRequest
// against the demo database (what it reads, which printer, the error boxes).
#include "data/Database.h"
#include "data/Formats.h"
#include "data/Log.h"
#include "printing/RequestTicket.h"
#include "support/RecordingMessages.h"
#include "support/RecordingPrinting.h"
#include "support/TestDatabase.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

using Document = RecordingPrinting::Document;

constexpr int W = 640; // the recording facility's page

Money m(const char *text)
{
    return *Money::parse(QString::fromLatin1(text));
}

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

Q_DECLARE_METATYPE(PrintFont)

class TestRequestTicket : public QObject
{
    Q_OBJECT

private:
    RecordingPrinting m_measure;
    std::unique_ptr<QTemporaryDir> m_dir;
    RecordingMessages m_messages;
    Log m_log;
    QStringList m_logLines;
    std::unique_ptr<Database> m_db;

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

    // The texts strictly between two lines, top to bottom and left to right.
    static QStringList between(const Document &document, int top, int bottom)
    {
        QList<RecordingPrinting::Text> texts;
        for (const RecordingPrinting::Text &t : document.texts)
            if (t.y > top && t.y < bottom)
                texts.append(t);
        std::sort(texts.begin(), texts.end(),
                  [](const auto &a, const auto &b) { return std::pair(a.y, a.x) < std::pair(b.y, b.x); });
        QStringList result;
        for (const RecordingPrinting::Text &t : texts)
            result.append(t.text);
        return result;
    }

    // Demo data: a station, an account on Mesa 4 for 3 persons, and kitchen
    // request 4321 and bar request 4321 with their items; kitchen request 4322
    // belongs to the same account.
    quint16 m_station = 0;
    qint32 m_account = 0;

    qint32 addItem(const char *qty, const QString &article, const QString &note, bool isBar)
    {
        return m_db
            ->queryValue(u"INSERT INTO account_items (id_account, qty, id_article, price, amount, note, isBar) "
                         u"VALUES (:account, :qty, (SELECT id FROM articles WHERE description = :article), 0, 0, "
                         u":note, :isBar) RETURNING id"_s,
                         {m_account, m(qty).toDouble(), article, note, isBar})
            .toInt();
    }
    void addRequest(bool isBar, qint32 id, const QList<qint32> &items)
    {
        const QString table = isBar ? u"bar"_s : u"kitchen"_s;
        m_db->execSQL(u"INSERT INTO "_s + table +
                          u" (id, id_account, id_user, id_station, dateCreated) VALUES (:id, :account, 2, :station, "
                          u":created)"_s,
                      {id, m_account, m_station, kCreated});
        for (const qint32 item : items)
            m_db->execSQL(u"INSERT INTO "_s + table + u"_items (id_"_s + table +
                              u", id_accountItem) VALUES (:request, :item)"_s,
                          {id, item});
    }
    void setPrinter(bool isBar, const QVariant &name)
    {
        m_db->execSQL(isBar ? u"UPDATE stations SET bar = :name WHERE id = :id"_s
                            : u"UPDATE stations SET kitchen = :name WHERE id = :id"_s,
                      {name, m_station});
    }
    bool logHas(const QString &part) const
    {
        return std::any_of(m_logLines.cbegin(), m_logLines.cend(),
                           [&part](const QString &line) { return line.contains(part); });
    }

private slots:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        const QString path = TestDatabase::copyTemplate(m_dir->path(), TestDatabase::Kind::Demo);
        m_messages = RecordingMessages();
        m_logLines.clear();
        connect(&m_log, &Log::lineAppended, this, [this](const QString &line) { m_logLines.append(line); });
        m_db = std::make_unique<Database>(m_messages, m_log);
        QVERIFY(m_db->open({QString(), QString(), path}, {u"SYSDBA"_s, QString()}));

        m_station = quint16(
            m_db->queryValue(u"INSERT INTO stations (name, code, kitchen, fontKitchen, sizeKitchen, isBoldKitchen, "
                             u"isItalicKitchen, bar, fontBar, sizeBar, isBoldBar, isItalicBar) VALUES ('Caja "
                             u"principal', 'PRINTTEST0000001', 'VelarmoKitchen', 'DejaVu Sans', 12, TRUE, FALSE, "
                             u"'VelarmoBar', 'DejaVu Serif', 9, FALSE, TRUE) RETURNING id"_s)
                .toInt());
        m_account = m_db->queryValue(u"INSERT INTO accounts (id_table, aliasName, id_user, persons, service) VALUES "
                                     u"((SELECT id FROM tables WHERE description = 'Mesa 4'), 'cliente 1', 2, 3, "
                                     u"'Comedor') RETURNING id"_s)
                        .toInt();
        addRequest(false, 4321,
                   {addItem("2", u"Chiles en nogada"_s, u"sin nuez"_s, false),
                    addItem("1.5", u"Pozole rojo"_s, QString(), false)});
        addRequest(false, 4322, {addItem("1", u"Gringa"_s, QString(), false)});
        addRequest(true, 4321, {addItem("3", u"Agua de horchata"_s, QString(), true)});
        QVERIFY2(m_messages.errors().isEmpty(), qPrintable(m_messages.errors().join(u'\n')));
        m_logLines.clear();
    }

    void cleanup()
    {
        disconnect(&m_log, nullptr, this, nullptr);
        m_db.reset();
        m_dir.reset();
    }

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

    // From the database: the request of the destination with its own items,
    // the station's font for that printer and the station's name, on the
    // printer as installed (the stored name differs in letter case).
    void printsFromTheDatabase_data()
    {
        QTest::addColumn<bool>("isBar");
        QTest::addColumn<QString>("printer");
        QTest::addColumn<QString>("heading");
        QTest::addColumn<PrintFont>("font");
        QTest::addColumn<QStringList>("articles");

        QTest::newRow("kitchen") << false << u"velarmokitchen"_s << u"PEDIDO A LA COCINA"_s
                                 << PrintFont{u"DejaVu Sans"_s, 12, true, false}
                                 << QStringList{u"2"_s, u"Chiles en nogada"_s, u"(sin nuez)"_s, u"1.5"_s,
                                                u"Pozole rojo"_s};
        QTest::newRow("bar") << true << u"VELARMOBAR"_s << u"PEDIDO AL BAR"_s
                             << PrintFont{u"DejaVu Serif"_s, 9, false, true}
                             << QStringList{u"3"_s, u"Agua de horchata"_s};
    }
    void printsFromTheDatabase()
    {
        QFETCH(bool, isBar);
        QFETCH(QString, printer);
        QFETCH(QString, heading);
        QFETCH(PrintFont, font);
        QFETCH(QStringList, articles);

        RecordingPrinting printing({u"Oficina"_s, u"velarmokitchen"_s, u"VELARMOBAR"_s});
        QVERIFY(PrintRequest(*m_db, printing, 4321, isBar, m_station, false, false));
        QCOMPARE(m_messages.errors(), QStringList());
        QCOMPARE(printing.documents.size(), 1);
        const Document &document = *printing.documents.constFirst();
        QCOMPARE(document.printer, printer);
        QVERIFY(document.ended);

        QVERIFY(!document.find(heading).text.isEmpty());
        QCOMPARE(document.find(u"Mesa: Mesa 4"_s).font, font);
        for (const QString &text : {u"# 4321"_s, u"05/03/2024"_s, u"Personas: 3"_s, u"Cuenta: %1"_s.arg(m_account),
                                    u"Servicio: Comedor"_s, u"Usuario: maria"_s, u"Equipo: Caja principal"_s})
            QVERIFY2(document.allTexts().contains(text), qPrintable(text));
        const QList<int> ruleYs = rules(document);
        QCOMPARE(ruleYs.size(), 2);
        QCOMPARE(between(document, ruleYs.at(0), ruleYs.at(1)), articles);

        QVERIFY(logHas(u"TRequest: {\"id\": 4321, \"idAccount\": %1"_s.arg(m_account)));
        QVERIFY(logHas(u"\"stationName\": \"Caja principal\""_s));
        QVERIFY(logHas(u"TRequestItem: {\"qty\": %1, \"article\": \"%2\""_s.arg(isBar ? u"3.00"_s : u"1.50"_s,
                                                                                articles.constLast())));
    }

    // A printer not configured or not installed: the box of its destination
    // and nothing read or begun; the other printer of the station still works.
    void missingPrinter_data()
    {
        QTest::addColumn<bool>("isBar");
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QString>("error");

        const QString kitchen = u"La impresora de la COCINA no está configurada\r\nConfigurar en el menú "
                                u"\"Configuracion|Éste equipo\"."_s;
        const QString bar = u"La impresora del BAR no está configurada\r\nConfigurar en el menú "
                            u"\"Configuracion|Éste equipo\"."_s;
        QTest::newRow("kitchen empty") << false << QVariant(QString()) << kitchen;
        QTest::newRow("kitchen null") << false << QVariant(QMetaType::fromType<QString>()) << kitchen;
        QTest::newRow("kitchen not installed") << false << QVariant(u"Impresora vieja"_s) << kitchen;
        QTest::newRow("bar not installed") << true << QVariant(u"Impresora vieja"_s) << bar;
    }
    void missingPrinter()
    {
        QFETCH(bool, isBar);
        QFETCH(QVariant, stored);
        QFETCH(QString, error);

        setPrinter(isBar, stored);
        m_logLines.clear();
        RecordingPrinting printing({u"VelarmoKitchen"_s, u"VelarmoBar"_s});
        QVERIFY(!PrintRequest(*m_db, printing, 4321, isBar, m_station, true, false));
        QCOMPARE(m_messages.errors(), QStringList{error});
        QVERIFY(printing.documents.isEmpty());
        QVERIFY(!logHas(u" r LEFT JOIN accounts"_s));

        m_messages.clear();
        QVERIFY(PrintRequest(*m_db, printing, 4321, !isBar, m_station, true, false));
        QCOMPARE(m_messages.errors(), QStringList());
    }

    // A request number without a row prints nothing.
    void unknownRequest()
    {
        RecordingPrinting printing({u"VelarmoKitchen"_s});
        QVERIFY(!PrintRequest(*m_db, printing, 999999, false, m_station, false, true));
        QCOMPARE(m_messages.errors(), QStringList{u"El pedido 999999 no existe."_s});
        QVERIFY(printing.documents.isEmpty());
    }

    // A job that cannot start or fails to go out: one box, false, no waiting.
    void failedJob_data()
    {
        QTest::addColumn<bool>("failBegin");
        QTest::newRow("cannot begin") << true;
        QTest::newRow("fails at the end") << false;
    }
    void failedJob()
    {
        QFETCH(bool, failBegin);
        RecordingPrinting printing({u"VelarmoKitchen"_s});
        printing.failNextBegin = failBegin;
        printing.failEnd = !failBegin;
        QVERIFY(!PrintRequest(*m_db, printing, 4321, false, m_station, false, false));
        QCOMPARE(m_messages.errors(),
                 QStringList{u"No se pudo imprimir el pedido 4321 en la impresora \"VelarmoKitchen\"."_s});
    }
};

QTEST_MAIN(TestRequestTicket)
#include "TestRequestTicket.moc"
