// "Corte de caja" through its window: whose figures a user sees, the PDF and
// CSV files read back as a user's programs read them, the ticket on the
// station's printer, and a cashier opening it from the main menu. The day:
// maria's account of $1,234.50 paid in cash ($65.50 change) and jose's of $90
// paid with a way of pay whose name needs quoting in a CSV file.
#include "checkout/CloseReport.h"
#include "checkout/UnCashClose.h"
#include "data/BackgroundRead.h"
#include "data/Clock.h"
#include "data/Database.h"
#include "data/Session.h"
#include "InstallationDefaults.h"
#include "shell/UnMain.h"
#include "support/DatabaseFixture.h"
#include "support/DemoRows.h"
#include "support/RecordingPrinting.h"
#include "support/StationUnderTest.h"
#include "support/WindowParts.h"
#include "widgets/DaysUserFilter.h"

#include <QBarSeries>
#include <QBarSet>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QMenuBar>
#include <QPieSeries>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

// One fixed day for the accounts, the clock and the expected texts: it gives "05/03/2024" in the
// PDF and "2024-03-05" in the proposed file name.
const QDate kDay(2024, 3, 5);
// The name holds quotes, a comma and an accented letter, so it tests quote doubling, field quoting
// and UTF-8 at once. In a CSV file it reads "Cupón ""2x1"", promo".
const auto kCoupon = u"Cupón \"2x1\", promo"_s;

// The text must be an amount Money can parse, because the result is dereferenced without a test.
Money money(const char *text)
{
    return *Money::parse(QString::fromLatin1(text));
}

// The charged accounts of the day, written as the charge window leaves them.
void makeTheDay(Database &db)
{
    // The way of pay has to exist before the second account is charged, because the payment looks
    // up its id by this description.
    db.execSQL(u"INSERT INTO waysPay (description) VALUES (:d)"_s, {kCoupon});
    // Writes one closed account: open it, add its item, store its payment, then close it. Both
    // paid and change are given by the caller, so they must agree with qty times price.
    const auto charged = [&db](int user, const QString &article, const char *qty, const char *price,
                               const QString &wayPay, const char *paid, const char *change, int hour) {
        const qint32 id = DemoRows::openAccount(db, {.idUser = quint16(user)});
        DemoRows::addItem(
            db,
            {.idAccount = id, .idArticle = DemoRows::articleId(db, article), .qty = money(qty), .price = money(price)});
        db.execSQL(u"INSERT INTO account_waysPay (id_account, id_wayPay, amount) VALUES "
                   u"(:a, (SELECT id FROM waysPay WHERE description = :w), :m)"_s,
                   {id, wayPay, QVariant::fromValue(money(paid))});
        // The item must already be in place here, since charged is taken from the account's own
        // total, rounded to two decimals. The closing hour given becomes the hour under which the
        // sale is expected in the hourly figures.
        db.execSQL(u"UPDATE accounts SET isOpen = FALSE, dateClose = :d, change = :c, totalWaysPay = :p, charged = ROUND(total, 2) "
                   u"WHERE id = :a"_s,
                   {QDateTime(kDay, QTime(hour, 0)), QVariant::fromValue(money(change)),
                    QVariant::fromValue(money(paid)), id});
    };
    // 1,300 paid less 65.50 change is the 1,234.50 sold, at 12:00.
    charged(2, u"Enchiladas suizas"_s, "1", "1234.5", u"Efectivo"_s, "1300", "65.5", 12);
    // 2 x 45 = 90, paid exactly, at 13:00. Together the day sells 1,324.50 against 1,390 received.
    charged(3, u"Cerveza clara"_s, "2", "45", kCoupon, "90", "0", 13);
}

// The figures of the filter shown, read in the background, are on screen.
void waitForFigures(TFrCashClose &w)
{
    // The macro keeps processing events while it polls, which lets the background read deliver its
    // result. It fails the test after 30 seconds.
    QTRY_VERIFY_WITH_TIMEOUT(!w.isCalculating(), 30000);
}

// A CSV text as rows of fields (RFC 4180: quoted fields, doubled quotes).
QList<QStringList> parseCsv(const QString &text)
{
    // A row is added only when its CR LF is met, so text after the last line end is not returned.
    // The report has to end its last line too for that line to be seen.
    QList<QStringList> rows;
    QStringList row;
    QString field;
    bool quoted = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (quoted) {
            // Inside quotes, two quotes in a row stand for one: ""2x1"" gives "2x1". This case has
            // to be tried before the single quote, which ends the quoted part.
            if (c == u'"' && i + 1 < text.size() && text.at(i + 1) == u'"') {
                field += u'"';
                // Skips the second quote of the pair, which would otherwise be taken as the
                // closing one.
                ++i;
            } else if (c == u'"') {
                quoted = false;
            } else {
                // Commas and line ends inside quotes are part of the field, so "promo" stays in
                // the same field as the coupon's name.
                field += c;
            }
        } else if (c == u'"') {
            quoted = true;
        } else if (c == u',') {
            // std::exchange hands over the field and leaves it empty for the next one, so two
            // commas in a row give an empty field.
            row.append(std::exchange(field, {}));
        } else if (c == u'\r' && i + 1 < text.size() && text.at(i + 1) == u'\n') {
            // The last field of a line has no comma after it, so the line end stores it before the
            // row is stored.
            row.append(std::exchange(field, {}));
            rows.append(std::exchange(row, {}));
            ++i;
        } else {
            // A CR or LF on its own lands here and stays in the field, so a file with bare LF line
            // ends would not split into the rows expected.
            field += c;
        }
    }
    return rows;
}

} // namespace

// Each test row gets a new database and session from init(), while the printing recorder, the
// clock and the folder for files last for the whole run. Most tests open the window straight on
// these objects; the last one goes through a complete station with its own messages.
class TestCashCloseWindow : public QObject
{
    Q_OBJECT

private:
    // Half past six in the evening, after both sales; the PDF must show it as "06:30 p.". It is
    // declared before m_scopedClock, which is built on it, and so is destroyed after it.
    TestClock m_clock{QDateTime(kDay, QTime(18, 30))};
    std::unique_ptr<ScopedClock> m_scopedClock;
    std::unique_ptr<DatabaseFixture> m_fixture;
    // The only printer known is "Caja". The station's ticket setting has to match this name for a
    // ticket to be printed.
    RecordingPrinting m_printing{{u"Caja"_s}};
    TSession m_session;
    // Shared by all the tests and removed with the test object, so each export uses a file name of
    // its own.
    QTemporaryDir m_files;

    // Usable only between init() and cleanup(), while the fixture exists; the same holds for
    // messages().
    Database &db() { return m_fixture->db(); }
    RecordingMessages &messages() { return m_fixture->messages(); }

    // Changes only the user's part of the session; the station id set by init() stays.
    void logIn(quint16 idUser, const QString &name, bool isAdmin, bool isCashier)
    {
        m_session.idUser = idUser;
        m_session.userName = name;
        m_session.isAdmin = isAdmin;
        m_session.isCashier = isCashier;
    }

    // The window as it opens, its figures read.
    std::unique_ptr<TFrCashClose> window()
    {
        auto w = std::make_unique<TFrCashClose>(db(), m_session, messages(), m_printing);
        // FormShow() is called directly and the window is never put on screen here. A test that
        // checks isVisible() on its parts must call show() as well.
        w->FormShow();
        waitForFigures(*w);
        return w;
    }

private slots:
    void init()
    {
        // The fixed clock is in place before the database is built, and cleanup() takes it away
        // only after the database is gone.
        m_scopedClock = std::make_unique<ScopedClock>(m_clock);
        m_fixture = std::make_unique<DatabaseFixture>(TestDatabase::Kind::Demo);
        // The recorder outlives each test, so tickets of the test before must be dropped or the
        // document counts would be wrong.
        m_printing.documents.clear();
        makeTheDay(db());
        // A new session clears the user and rights left by the test before, then receives the id
        // of the station just added.
        m_session = TSession{};
        m_session.idPc = DemoRows::addStation(db(), u"Caja principal"_s, u"CAJA-1"_s);
        // Names the recorder's printer as this station's ticket printer; the printing test
        // overwrites it row by row.
        db().execSQL(u"UPDATE stations SET ticket = 'Caja' WHERE id = :id"_s, {m_session.idPc});
        db().execSQL(u"UPDATE config SET businessName = 'La Cocina de Lupita'"_s);
        // The administrator is the default user; whoseFigures() logs in another where its row asks
        // for one.
        logIn(1, u"admin"_s, true, false);
        QVERIFY(messages().errors().isEmpty());
    }

    void cleanup()
    {
        // The reverse of init(): the database goes first, while the fixed clock is still in place.
        m_fixture.reset();
        m_scopedClock.reset();
    }

    // An administrator sees everybody's figures and may choose a waiter; a
    // cashier sees his own, whatever the hidden list says.
    void whoseFigures_data()
    {
        QTest::addColumn<int>("idUser");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("isAdmin");
        QTest::addColumn<QString>("choose"); // a name of the user list; empty: as it opens
        QTest::addColumn<bool>("listShown");
        QTest::addColumn<QString>("accounts");
        QTest::addColumn<QString>("total");
        QTest::addColumn<QList<qreal>>("hours"); // the bars, from the first hour with sales to the last
        QTest::addColumn<int>("slices");
        // 1,234.50 + 90 = 1,324.50: one bar for 12:00, one for 13:00, and a slice for each of the
        // two ways of pay.
        QTest::newRow("administrator") << 1 << u"admin"_s << true << QString() << true << u"2"_s << u"$1,324.50"_s
                                       << QList<qreal>{1234.5, 90} << 2;
        // Only the account paid in cash is left, so the bars shrink to the single hour 12:00 and
        // the pie to one slice.
        QTest::newRow("administrator, maria chosen")
            << 1 << u"admin"_s << true << u"maria"_s << true << u"1"_s << u"$1,234.50"_s << QList<qreal>{1234.5} << 1;
        QTest::newRow("cashier") << 3 << u"jose"_s << false << QString() << false << u"1"_s << u"$90.00"_s
                                 << QList<qreal>{90} << 1;
        QTest::newRow("cashier, the hidden list on everybody")
            << 3 << u"jose"_s << false << u"Todos"_s << false << u"1"_s << u"$90.00"_s << QList<qreal>{90} << 1;
    }

    void whoseFigures()
    {
        QFETCH(int, idUser);
        QFETCH(QString, name);
        QFETCH(bool, isAdmin);
        QFETCH(QString, choose);
        QFETCH(bool, listShown);
        QFETCH(QString, accounts);
        QFETCH(QString, total);
        QFETCH(QList<qreal>, hours);
        QFETCH(int, slices);
        // The rows carry only the administrator flag; whoever is not an administrator logs in as a
        // cashier.
        logIn(quint16(idUser), name, isAdmin, !isAdmin);
        auto w = window();
        w->show(); // reads them again, as every show does
        waitForFigures(*w);
        QCOMPARE(w->Filter->DtFirst->date(), kDay);
        QCOMPARE(w->Filter->DtLast->date(), kDay);
        QCOMPARE(w->Filter->CbUsers->isVisible(), listShown);
        if (!choose.isEmpty()) {
            const int index = w->Filter->CbUsers->findText(choose);
            QVERIFY(index >= 0);
            // A changed selection starts a new read. If the entry is already the current one, Qt
            // emits no change and the wait below returns at once.
            w->Filter->CbUsers->setCurrentIndex(index);
            waitForFigures(*w);
        }
        QCOMPARE(w->LbAccounts->text(), accounts);
        QCOMPARE(w->LbTotal->text(), total);
        if (!isAdmin)
            QCOMPARE(w->filter().idUser, quint16(idUser));
        // the charts draw the same figures
        QCOMPARE(w->SeHours->barSets().size(), 1);
        // The bar values are copied into a list so that one comparison checks their number, order
        // and heights.
        QList<qreal> bars;
        for (int i = 0; i < w->SeHours->barSets().first()->count(); ++i)
            bars.append(w->SeHours->barSets().first()->at(i));
        QCOMPARE(bars, hours);
        QCOMPARE(w->SeWaysPay->count(), slices);
        QVERIFY(messages().errors().isEmpty());
    }

    // The figures read in the background are those the close computes on
    // the spot, reached step by step; printing and the exports wait for them.
    void figuresAsComputedOnTheSpot_data()
    {
        QTest::addColumn<QString>("choose");
        QTest::newRow("everybody") << u"Todos"_s;
        QTest::newRow("maria") << u"maria"_s;
        QTest::newRow("jose") << u"jose"_s;
    }

    void figuresAsComputedOnTheSpot()
    {
        QFETCH(QString, choose);
        auto w = window();
        // The reader is found as a child object of the window, which gives the test access to its
        // progress signal.
        auto *read = w->findChild<BackgroundRead *>();
        QVERIFY(read);
        QList<int> steps;
        // Connected after window() has finished its first read, so steps holds only those of the
        // read started below.
        connect(read, &BackgroundRead::progress, this, [&](int step, int of) {
            QCOMPARE(of, CashClose::kSteps);
            steps.append(step);
        });
        const int index = w->Filter->CbUsers->findText(choose);
        QVERIFY(index >= 0);
        // Selecting the entry already selected emits no signal and so would start no read; load()
        // is called directly for that case.
        if (index == w->Filter->CbUsers->currentIndex())
            w->load(); // the same filter, read again
        else
            w->Filter->CbUsers->setCurrentIndex(index);
        // These checks run right after the read is started, before the test returns to the event
        // loop. The old figures must already be gone and the buttons disabled.
        QVERIFY(w->isCalculating());
        QVERIFY(!w->figures());
        QCOMPARE(w->LbProgress->text(), u"Calculando…"_s);
        for (QPushButton *b : {w->BtnPrint, w->BtnPdf, w->BtnCsv})
            QVERIFY(!b->isEnabled());
        waitForFigures(*w);
        QVERIFY(w->figures());
        // Computed with the window's own filter on the test's connection, so the two results can
        // differ only in how they were reached.
        const std::optional<CashClose::Figures> onTheSpot = CashClose::compute(db(), w->filter());
        QVERIFY(onTheSpot);
        // Compared as report lines, which covers what the printed and exported reports are made
        // from.
        QCOMPARE(CloseReport::lines(*w->figures()), CloseReport::lines(*onTheSpot));
        // The progress must be exactly 1, 2, ... up to kSteps: a step left out, repeated or out of
        // order fails.
        QList<int> all;
        for (int step = 1; step <= CashClose::kSteps; ++step)
            all.append(step);
        QCOMPARE(steps, all);
        for (QPushButton *b : {w->BtnPrint, w->BtnPdf, w->BtnCsv})
            QVERIFY(b->isEnabled());
        // The window itself was never shown, so isVisible() would be false in any case.
        // isVisibleTo() asks whether the bar would show with its window.
        QVERIFY(!w->PbProgress->isVisibleTo(w.get()));
        QVERIFY(messages().errors().isEmpty());
    }

    // "Cancelar", or closing the window, while the figures are read: none
    // come, nothing can be printed, no box; a new filter reads again.
    void cancelledWhileCalculating_data()
    {
        QTest::addColumn<bool>("closed"); // the window closed instead of "Cancelar"
        QTest::newRow("Cancelar") << false;
        QTest::newRow("window closed") << true;
    }

    void cancelledWhileCalculating()
    {
        QFETCH(bool, closed);
        // Built directly and not through window(), which would wait until the figures are read and
        // leave nothing to cancel.
        TFrCashClose w(db(), m_session, messages(), m_printing);
        w.show();
        QVERIFY(w.isCalculating());
        QVERIFY(w.BtnCancel->isVisible());
        // Fetched before the window is closed. The window is a local object, so its reader still
        // exists after reject() and can be asked whether it is open.
        auto *read = w.findChild<BackgroundRead *>();
        if (closed)
            w.reject();
        else
            w.BtnCancel->click();
        QVERIFY(!w.isCalculating());
        // Lets events run for 300 ms, so that a result already on its way would have time to
        // arrive and be noticed by the checks below.
        QTest::qWait(300);
        QVERIFY(!w.figures());
        QCOMPARE(w.LbAccounts->text(), QString());
        for (QPushButton *b : {w.BtnPrint, w.BtnPdf, w.BtnCsv})
            QVERIFY(!b->isEnabled());
        QVERIFY(messages().errors().isEmpty());
        if (closed) {
            QVERIFY(!read->isOpen()); // the window's connection went with it
            return;
        }
        QCOMPARE(w.LbProgress->text(), u"Cálculo cancelado"_s);
        QVERIFY(!w.BtnCancel->isVisible());
        // Moving the first day back to the 4th starts a new read. The period then covers the 4th
        // and 5th, so the count is still 2.
        w.Filter->DtFirst->setDate(kDay.addDays(-1));
        waitForFigures(w);
        QVERIFY(w.figures());
        // Shows that the figures belong to the new filter and are not left from the cancelled
        // read.
        QCOMPARE(w.figures()->filter.first, kDay.addDays(-1));
        QCOMPARE(w.LbAccounts->text(), u"2"_s);
        QVERIFY(w.BtnPrint->isEnabled());
    }

    // The PDF, read back as text, shows the figures as the screen does.
    void pdfShowsSpanishFigures()
    {
        auto w = window();
        const QString file = m_files.filePath(u"corte.pdf"_s);
        // The answer to the file question is queued before the click, because the button's handler
        // asks for the file name.
        messages().fileAnswers << file;
        w->BtnPdf->click();
        QCOMPARE(messages().proposedFiles.size(), 1);
        // Only the end of the path is compared, since the folder proposed depends on the machine.
        QVERIFY(messages().proposedFiles.first().endsWith(u"/corte-2024-03-05.pdf"_s));
        QVERIFY(messages().errors().isEmpty());

        // Needs the pdftotext program on the path. "-layout" keeps the columns as laid out, and
        // the final "-" sends the text to standard output.
        QProcess pdftotext;
        pdftotext.start(u"pdftotext"_s, {u"-layout"_s, file, u"-"_s});
        QVERIFY(pdftotext.waitForFinished(30000));
        QCOMPARE(pdftotext.exitCode(), 0);
        const QString text = QString::fromUtf8(pdftotext.readAllStandardOutput());
        // $1,390.00 is what was received, 1,300 + 90; less the $65.50 change it gives the
        // $1,324.50 sold. On a failure the message carries the whole text read back.
        for (const QString &expected :
             {u"La Cocina de Lupita"_s, u"Corte de caja"_s, u"Del 05/03/2024"_s, u"Todos los usuarios"_s,
              u"$1,324.50"_s, u"$1,234.50"_s, u"$1,390.00"_s, u"$65.50"_s, u"Ventas por categoría"_s, kCoupon,
              u"Platos fuertes"_s, u"Hecho el 05/03/2024 06:30 p."_s})
            QVERIFY2(text.contains(expected), qPrintable(expected + u"\n"_s + text));
    }

    // The CSV file: UTF-8, plain decimals, every line of the report.
    void csvHasPlainDecimals()
    {
        auto w = window();
        const QString file = m_files.filePath(u"corte.csv"_s);
        messages().fileAnswers << file;
        w->BtnCsv->click();
        QVERIFY(messages().errors().isEmpty());
        QFile in(file);
        QVERIFY(in.open(QIODevice::ReadOnly));
        const QByteArray bytes = in.readAll();
        const QString text = QString::fromUtf8(bytes);
        // Bytes that are not valid UTF-8 are replaced when decoded, so encoding the text again
        // would give different bytes.
        QCOMPARE(text.toUtf8(), bytes); // valid UTF-8
        const QList<QStringList> rows = parseCsv(text);
        QVERIFY(rows.size() > 10);
        QCOMPARE(rows.first(), (QStringList{u"sección"_s, u"concepto"_s, u"cantidad"_s, u"importe"_s}));
        QHash<QString, QStringList> values;
        // Accepts an empty field, "2" or "-65.5", but not "$1,324.50": a currency sign or a
        // thousands separator would stop a program from reading the number.
        static const QRegularExpression plainNumber(u"^(-?[0-9]+(\\.[0-9]+)?)?$"_s);
        for (const QStringList &row : rows.mid(1)) {
            QCOMPARE(row.size(), 4);
            for (const QString &number : {row.at(2), row.at(3)})
                QVERIFY2(plainNumber.match(number).hasMatch(), qPrintable(row.join(u'|')));
            // Keyed by section and concept together, because a concept such as "Total" is only
            // clear within its section. The value keeps the count and the amount.
            values.insert(row.at(0) + u'|' + row.at(1), row.mid(2));
        }
        // A line with no amount leaves that field empty, just as the total below leaves its count
        // empty; neither is written as 0.
        QCOMPARE(values.value(u"Ventas|Cuentas cobradas"_s), (QStringList{u"2"_s, QString()}));
        QCOMPARE(values.value(u"Ventas|Total"_s), (QStringList{QString(), u"1324.5"_s}));
        QCOMPARE(values.value(u"Formas de pago|Efectivo"_s), (QStringList{u"1"_s, u"1300"_s}));
        // Found only if the quotes and the comma of the name came through writing and parsing
        // unchanged.
        QCOMPARE(values.value(u"Formas de pago|"_s + kCoupon), (QStringList{u"1"_s, u"90"_s}));
        QCOMPARE(values.value(u"Formas de pago|Cambio entregado"_s), (QStringList{QString(), u"65.5"_s}));
        QCOMPARE(values.value(u"Ventas por categoría|Platos fuertes"_s), (QStringList{u"1"_s, u"1234.5"_s}));
        QCOMPARE(values.value(u"Ventas por hora|12:00"_s), (QStringList{u"1"_s, u"1234.5"_s}));
        // A concept with nothing to report is still listed, with 0 in both fields.
        QCOMPARE(values.value(u"Cancelaciones y cambios|Artículo enviado quitado"_s), (QStringList{u"0"_s, u"0"_s}));
    }

    // On the station's ticket printer: the figures in two columns, the
    // amounts on the right edge; without a printer, the box says so.
    void printsOnTheTicketPrinter_data()
    {
        QTest::addColumn<QString>("printer");
        QTest::newRow("the ticket printer installed") << u"caja"_s; // letter case ignored
        QTest::newRow("no ticket printer") << QString();
    }

    void printsOnTheTicketPrinter()
    {
        QFETCH(QString, printer);
        // Replaces the printer set by init() before the window is opened.
        db().execSQL(u"UPDATE stations SET ticket = :p WHERE id = :id"_s, {printer, m_session.idPc});
        auto w = window();
        w->BtnPrint->click();
        if (printer.isEmpty()) {
            // Without a printer nothing may be started, and the user gets exactly one error.
            QVERIFY(m_printing.documents.isEmpty());
            QCOMPARE(messages().errors().size(), 1);
            QVERIFY(messages().errors().first().startsWith(u"La impresora de las cuentas no está configurada"_s));
            return;
        }
        QVERIFY(messages().errors().isEmpty());
        QCOMPARE(m_printing.documents.size(), 1);
        const RecordingPrinting::Document &doc = *m_printing.documents.first();
        QVERIFY(doc.ended);
        QCOMPARE(doc.printer, u"Caja"_s);
        QVERIFY(doc.allTexts().contains(u"CORTE DE CAJA"_s));
        QVERIFY(doc.allTexts().contains(u"La Cocina de Lupita"_s));
        // each figure's amount ends on the right edge, its count on a column
        // of its own left of the amounts
        const auto lineOf = [&doc](const QString &label) { return doc.line(doc.find(label).y); };
        const QList<RecordingPrinting::Text> total = lineOf(u"Total"_s);
        QCOMPARE(total.last().text, u"$1,324.50"_s);
        const QList<RecordingPrinting::Text> cash = lineOf(u"Efectivo"_s);
        // Label, count and amount, in that order; the checks below rely on these positions.
        QCOMPARE(cash.size(), 3);
        QCOMPARE(cash.at(1).text, u"1"_s);
        QCOMPARE(cash.at(2).text, u"$1,300.00"_s);
        // A text's right end is its x plus its width in its own font. Amounts of different lengths
        // must all end at the page width.
        for (const auto &text : {total.last(), cash.at(2)})
            QCOMPARE(text.x + m_printing.textWidth(text.font, text.text), doc.pageWidth);
        const QList<RecordingPrinting::Text> accounts = lineOf(u"Cuentas cobradas"_s);
        QCOMPARE(accounts.last().text, u"2"_s);
        // The counts "2" and "1" must end at the same x, which shows that their column is aligned
        // on the right across lines.
        QCOMPARE(accounts.last().x + m_printing.textWidth(accounts.last().font, u"2"_s),
                 cash.at(1).x + m_printing.textWidth(cash.at(1).font, u"1"_s));
        QVERIFY(accounts.last().x + m_printing.textWidth(accounts.last().font, u"2"_s) < cash.at(2).x);
    }

    // Through the main window: the menu offers the close to a cashier, and
    // it shows his own figures, with no list of users.
    void aCashierOpensItFromTheMenu()
    {
        RecordingMessages stationMessages;
        // Declared after the messages it is given, so it is destroyed before them.
        StationUnderTest station(stationMessages);
        QVERIFY(station.start());
        // The station has a database of its own, so the day is written there and not in the
        // fixture's.
        makeTheDay(station.window().db());
        QVERIFY(station.logIn(u"jose"_s, u"5678"_s));
        QAction *item = part<QAction>(&station.window(), u"MiCashClose"_s);
        QVERIFY(item->isVisible());
        QVERIFY(!part<QMenu>(&station.window(), u"MiConfiguration"_s)->menuAction()->isVisible());
        QVERIFY(part<QMenu>(&station.window(), u"MiReports"_s)->menuAction()->isVisible());

        // Both flags start with the value that fails, so the test cannot pass if the window never
        // opens.
        bool shown = false;
        bool listShown = true;
        QString accounts;
        QString total;
        // Set up before the menu item is triggered, because the checks after trigger() need it to
        // have run by then. It copies what it sees into locals and closes the window itself.
        whenShown<TFrCashClose>(u"FrCashClose"_s, [&](TFrCashClose *w) {
            shown = true;
            waitForFigures(*w);
            listShown = w->Filter->CbUsers->isVisible();
            accounts = w->LbAccounts->text();
            total = w->LbTotal->text();
            w->BtnClose->click();
        });
        item->trigger();
        QVERIFY(shown);
        QVERIFY(!listShown);
        QCOMPARE(accounts, u"1"_s);
        QCOMPARE(total, u"$90.00"_s);
        QVERIFY(stationMessages.errors().isEmpty());
    }
};

// The tests open real widgets, so they need the full QApplication this macro creates.
QTEST_MAIN(TestCashCloseWindow)
#include "TestCashCloseWindow.moc"
