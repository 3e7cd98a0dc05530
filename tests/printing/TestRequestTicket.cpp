// The request ticket read from the demo database, and PrintRequest on the
// recording printing facility (what it reads, which printer, the error
// boxes). The layout is tested without a database in TestRequestTicketLayout.
#include "data/Formats.h"
#include "printing/RequestTicket.h"
#include "support/DatabaseFixture.h"
#include "support/DemoRows.h"
#include "support/RecordingPrinting.h"

#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

using Document = RecordingPrinting::Document;

Money m(const char *text)
{
    // The parse result is dereferenced unchecked, so the text has to be a number Money::parse
    // accepts, such as "1.5".
    return *Money::parse(QString::fromLatin1(text));
}

// Day 5 and month 3 differ, so a date printed month first would not match the "05/03/2024"
// expected below.
const QDateTime kCreated(QDate(2024, 3, 5), QTime(15, 7, 9));

} // namespace

// Lets PrintFont be a column type for addColumn and QFETCH. The macro specialises a Qt template,
// so it has to stand at global scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(PrintFont)

class TestRequestTicket : public QObject
{
    Q_OBJECT

private:
    // Exists only from init to cleanup; db() and messages() dereference it and must not be called
    // outside that span.
    std::unique_ptr<DatabaseFixture> m_fixture;
    // Filled by the connection made in init, which empties it again at its end, so a test finds
    // only the lines logged since then.
    QStringList m_logLines;

    Database &db() { return m_fixture->db(); }
    RecordingMessages &messages() { return m_fixture->messages(); }

    // The y of the dashed rules, top to bottom.
    static QList<int> rules(const Document &document)
    {
        // A rule is recorded as a row of separate "-" texts. Counting just the dash at x 0 gives
        // one y for each rule, in the order they were drawn.
        QList<int> ys;
        for (const RecordingPrinting::Text &t : document.texts)
            if (t.text == u"-" && t.x == 0)
                ys.append(t.y);
        return ys;
    }

    // The texts strictly between two lines, top to bottom and left to right.
    static QStringList between(const Document &document, int top, int bottom)
    {
        // Both bounds are exclusive, which keeps the dashes of the two rules themselves out of the
        // result.
        QList<RecordingPrinting::Text> texts;
        for (const RecordingPrinting::Text &t : document.texts)
            if (t.y > top && t.y < bottom)
                texts.append(t);
        // Compares y first and x second, so a quantity comes before the article on its row, and a
        // note on the next row follows both.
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
    // Has to be set before addItem and addRequest run, as both write it into their rows.
    qint32 m_account = 0;

    // Puts the item on the account only. The returned id ties it to a request when addRequest
    // writes it to the items table.
    qint32 addItem(const char *qty, const QString &article, const QString &note, bool isBar)
    {
        return DemoRows::addItem(db(), {.idAccount = m_account,
                                        .idArticle = DemoRows::articleId(db(), article),
                                        .qty = m(qty),
                                        .note = note,
                                        .isBar = isBar});
    }
    void addRequest(bool isBar, qint32 id, const QList<qint32> &items)
    {
        // One word yields both tables and the link column: "bar" gives bar, bar_items and id_bar.
        // With a table for each destination, the same request number can exist in both.
        const QString table = isBar ? u"bar"_s : u"kitchen"_s;
        // The values are listed in the order of the placeholders. The fixed user 2 is the one the
        // tests expect to see as "maria".
        db().execSQL(u"INSERT INTO "_s + table +
                         u" (id, id_account, id_user, id_station, dateCreated) VALUES (:id, :account, 2, :station, "
                         u":created)"_s,
                     {id, m_account, m_station, kCreated});
        for (const qint32 item : items)
            db().execSQL(u"INSERT INTO "_s + table + u"_items (id_"_s + table +
                             u", id_accountItem) VALUES (:request, :item)"_s,
                         {id, item});
    }
    // Takes a QVariant so that a null can be stored as well as a name. Only the chosen
    // destination's column changes; the other printer stays as init set it.
    void setPrinter(bool isBar, const QVariant &name)
    {
        db().execSQL(isBar ? u"UPDATE stations SET bar = :name WHERE id = :id"_s
                           : u"UPDATE stations SET kitchen = :name WHERE id = :id"_s,
                     {name, m_station});
    }
    // Looks for the part within a single line; text spread over two log lines is not found.
    bool logHas(const QString &part) const
    {
        return std::any_of(m_logLines.cbegin(), m_logLines.cend(),
                           [&part](const QString &line) { return line.contains(part); });
    }

private slots:
    // Qt Test calls this before each test function and again for each data row, so a dropped
    // column or changed printer name does not carry over to the next row.
    void init()
    {
        m_fixture = std::make_unique<DatabaseFixture>(TestDatabase::Kind::Demo);
        m_logLines.clear();
        // Connected anew each time, because the log comes from the fixture just created.
        connect(&m_fixture->log(), &Log::lineAppended, this, [this](const QString &line) { m_logLines.append(line); });

        // The two destinations differ in printer, font, size, bold and italic, so a mix-up of any
        // of these columns shows in the comparisons.
        m_station = quint16(
            db().queryValue(u"INSERT INTO stations (name, code, kitchen, fontKitchen, sizeKitchen, isBoldKitchen, "
                            u"isItalicKitchen, bar, fontBar, sizeBar, isBoldBar, isItalicBar) VALUES ('Caja "
                            u"principal', 'PRINTTEST0000001', 'VelarmoKitchen', 'DejaVu Sans', 12, TRUE, FALSE, "
                            u"'VelarmoBar', 'DejaVu Serif', 9, FALSE, TRUE) RETURNING id"_s)
                .toInt());
        m_account = DemoRows::openAccount(db(), {.table = u"Mesa 4"_s, .service = u"Comedor"_s, .persons = 3});
        // The elements of a braced list are evaluated left to right, so the chiles are added to
        // the account before the pozole, the order in which the tests expect them.
        addRequest(false, 4321,
                   {addItem("2", u"Chiles en nogada"_s, u"sin nuez"_s, false),
                    addItem("1.5", u"Pozole rojo"_s, QString(), false)});
        // Shares the account with kitchen request 4321, so choosing items by account instead of by
        // request would bring the Gringa onto that ticket.
        addRequest(false, 4322, {addItem("1", u"Gringa"_s, QString(), false)});
        addRequest(true, 4321, {addItem("3", u"Agua de horchata"_s, QString(), true)});
        // A failed insert shows up here as an error box. When init fails, Qt Test skips the test
        // function, which would otherwise run on incomplete rows.
        QVERIFY2(messages().errors().isEmpty(), qPrintable(messages().errors().join(u'\n')));
        m_logLines.clear();
    }

    // Runs after a failed test too, so the next init never meets an old fixture.
    void cleanup() { m_fixture.reset(); }

    // The loader reads the request of its destination (the kitchen and the bar
    // number theirs apart), only that request's items, the station's name and
    // its font for that printer; the headings are the caller's.
    void loadsWhatTheTicketShows_data()
    {
        QTest::addColumn<bool>("isBar");
        QTest::addColumn<PrintFont>("font");
        QTest::addColumn<QStringList>("items");

        // Items are given as their toString text, which serves both to compare the loaded items
        // and to find them in the log.
        QTest::newRow("kitchen") << false << PrintFont{u"DejaVu Sans"_s, 12, true, false}
                                 << QStringList{TRequestItem(m("2"), u"Chiles en nogada"_s, u"sin nuez"_s).toString(),
                                                TRequestItem(m("1.5"), u"Pozole rojo"_s, QString()).toString()};
        QTest::newRow("bar") << true << PrintFont{u"DejaVu Serif"_s, 9, false, true}
                             << QStringList{TRequestItem(m("3"), u"Agua de horchata"_s, QString()).toString()};
    }
    void loadsWhatTheTicketShows()
    {
        QFETCH(bool, isBar);
        QFETCH(PrintFont, font);
        QFETCH(QStringList, items);

        const std::optional<RequestTicket> ticket = loadRequestTicket(db(), 4321, isBar, m_station);
        // Ends the test when nothing was loaded, since the lines below dereference the ticket.
        QVERIFY(ticket);
        QCOMPARE(messages().errors(), QStringList());
        // One expected request serves both rows, because init gives both requests 4321 the same
        // account, user, station and time. The comparison covers what toString writes out.
        const TRequest expected(4321, m_account, kCreated, u"Mesa 4"_s, 3, u"Comedor"_s, u"maria"_s,
                                u"Caja principal"_s, false);
        QCOMPARE(ticket->request.toString(), expected.toString());
        QStringList loaded;
        for (const TRequestItem &item : ticket->items)
            loaded.append(item.toString());
        QCOMPARE(loaded, items);
        QCOMPARE(ticket->font, font);
        QCOMPARE(ticket->isBar, isBar);
        // Neither flag is an argument of the loader, so a freshly loaded ticket must have both
        // false.
        QVERIFY(!ticket->isResend);
        QVERIFY(!ticket->isCancel);
        QVERIFY(logHas(expected.toString()));
        for (const QString &item : std::as_const(items))
            QVERIFY2(logHas(item), qPrintable(item));
    }

    // A read that fails, the last of the ticket's (the printer's font): nothing
    // is loaded and nothing begun; the other destination still prints.
    void failedRead_data()
    {
        QTest::addColumn<bool>("isBar");
        QTest::addColumn<QString>("column");
        QTest::newRow("kitchen") << false << u"isItalicKitchen"_s;
        QTest::newRow("bar") << true << u"isItalicBar"_s;
    }
    void failedRead()
    {
        QFETCH(bool, isBar);
        QFETCH(QString, column);
        // Each destination has its own font columns: without isItalicKitchen the kitchen's font
        // cannot be read, while the bar's read is unaffected.
        QVERIFY(db().execSQL(u"ALTER TABLE stations DROP "_s + column));
        QCOMPARE(messages().errors(), QStringList());

        QVERIFY(!loadRequestTicket(db(), 4321, isBar, m_station));
        QCOMPARE(messages().errors().size(), 1);

        // Without this the box from the direct load would be counted again. PrintRequest has to
        // show exactly one of its own, not a second for the failed print.
        messages().clear();
        RecordingPrinting printing({u"VelarmoKitchen"_s, u"VelarmoBar"_s});
        QVERIFY(!PrintRequest(db(), printing, 4321, isBar, m_station, false, false));
        QCOMPARE(messages().errors().size(), 1);
        QVERIFY(printing.documents.isEmpty());

        messages().clear();
        QVERIFY(PrintRequest(db(), printing, 4321, !isBar, m_station, false, false));
        QCOMPARE(messages().errors(), QStringList());
        QCOMPARE(printing.documents.size(), 1);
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

        // The articles are the texts between the rules, row by row: quantity, article, then the
        // note in parentheses. An item without a note, like the pozole, adds only two.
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

        // An unrelated printer comes first, so taking the first installed one instead of the
        // station's would be noticed.
        RecordingPrinting printing({u"Oficina"_s, u"velarmokitchen"_s, u"VELARMOBAR"_s});
        QVERIFY(PrintRequest(db(), printing, 4321, isBar, m_station, false, false));
        QCOMPARE(messages().errors(), QStringList());
        QCOMPARE(printing.documents.size(), 1);
        const Document &document = *printing.documents.constFirst();
        QCOMPARE(document.printer, printer);
        QVERIFY(document.ended);

        QVERIFY(!document.find(heading).text.isEmpty());
        // The table line uses the configured font unchanged, whereas the headings are drawn bold
        // and in sizes of their own.
        QCOMPARE(document.find(u"Mesa: Mesa 4"_s).font, font);
        for (const QString &text : {u"# 4321"_s, u"05/03/2024"_s, u"Personas: 3"_s, u"Cuenta: %1"_s.arg(m_account),
                                    u"Servicio: Comedor"_s, u"Usuario: maria"_s, u"Equipo: Caja principal"_s})
            QVERIFY2(document.allTexts().contains(text), qPrintable(text));
        const QList<int> ruleYs = rules(document);
        // Has to hold before at(0) and at(1) are used as the bounds of the item rows.
        QCOMPARE(ruleYs.size(), 2);
        QCOMPARE(between(document, ruleYs.at(0), ruleYs.at(1)), articles);

        QVERIFY(logHas(u"TRequest: {\"id\": 4321, \"idAccount\": %1"_s.arg(m_account)));
        QVERIFY(logHas(u"\"stationName\": \"Caja principal\""_s));
        // The log writes quantities with two decimals, so the pozole's "1.5" on paper is "1.50"
        // here. The last text is an article name in both rows only because neither last item has a
        // note.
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
        // A QVariant built from a meta type alone is null but typed as a string, unlike the row
        // above, which wraps a QString.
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
        // Drops whatever the update logged, so the check on the log below covers PrintRequest
        // alone.
        m_logLines.clear();
        RecordingPrinting printing({u"VelarmoKitchen"_s, u"VelarmoBar"_s});
        QVERIFY(!PrintRequest(db(), printing, 4321, isBar, m_station, true, false));
        QCOMPARE(messages().errors(), QStringList{error});
        QVERIFY(printing.documents.isEmpty());
        // Searches the log for a piece of the request query's SQL, so this text has to follow the
        // wording of that query.
        QVERIFY(!logHas(u" r LEFT JOIN accounts"_s));

        messages().clear();
        // The other destination's column was left alone, so its printer is still found among the
        // installed ones.
        QVERIFY(PrintRequest(db(), printing, 4321, !isBar, m_station, true, false));
        QCOMPARE(messages().errors(), QStringList());
    }

    // A request number without a row prints nothing.
    void unknownRequest()
    {
        QVERIFY(!loadRequestTicket(db(), 999999, false, m_station));
        QCOMPARE(messages().errors(), QStringList{u"El pedido 999999 no existe."_s});
        messages().clear();

        // The kitchen printer is installed, so the printer check passes and the missing row is the
        // only reason for the box.
        RecordingPrinting printing({u"VelarmoKitchen"_s});
        QVERIFY(!PrintRequest(db(), printing, 999999, false, m_station, false, true));
        QCOMPARE(messages().errors(), QStringList{u"El pedido 999999 no existe."_s});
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
        // Each row arms exactly one of the two failures: true makes begin fail, false lets the job
        // start and fail at its end. Both must lead to the same box.
        printing.failNextBegin = failBegin;
        printing.failEnd = !failBegin;
        QVERIFY(!PrintRequest(db(), printing, 4321, false, m_station, false, false));
        QCOMPARE(messages().errors(),
                 QStringList{u"No se pudo imprimir el pedido 4321 en la impresora \"VelarmoKitchen\"."_s});
    }
};

// Supplies main(), which creates the application object and runs the slots. The moc file is
// included after it because the Q_OBJECT class is defined in this source file.
QTEST_MAIN(TestRequestTicket)
#include "TestRequestTicket.moc"
