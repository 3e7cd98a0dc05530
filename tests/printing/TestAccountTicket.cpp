// The account ticket drawn on the recording printing facility, against the
// demo database. Station "Caja 1" prints on "VelarmoTicket" in DejaVu Sans 10;
// every account is on "Mesa 1", service "Comedor", opened by maria.
#include "data/Database.h"
#include "data/Formats.h"
#include "data/Log.h"
#include "data/Records.h"
#include "printing/AccountTicket.h"
#include "support/RecordingMessages.h"
#include "support/RecordingPrinting.h"
#include "support/TestDatabase.h"

#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>

using namespace Qt::StringLiterals;

using Document = RecordingPrinting::Document;
using Text = RecordingPrinting::Text;

namespace {

Money m(const char *text)
{
    return *Money::parse(QString::fromLatin1(text));
}

const PrintFont kConfigured{u"DejaVu Sans"_s, 10, false, false};
const PrintFont kItems{u"DejaVu Sans"_s, 9, false, false};

struct Account
{
    qint32 id = 0; // 0: the next identity
    bool isOpen = true;
    QDateTime dateClose;
    qint32 idClient = 1; // "Publico"
    Money subtotal;
    Money discount;
    Money discountAmount;
    Money total;
    Money change;
};

} // namespace

class TestAccountTicket : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    RecordingMessages m_messages;
    Log m_log;
    QStringList m_logLines;
    std::unique_ptr<Database> m_db;
    std::unique_ptr<RecordingPrinting> m_printing;
    quint16 m_station = 0;
    QImage m_logo{400, 100, QImage::Format_RGB32};

    qint32 insertAccount(const Account &a)
    {
        QString columns = u"id_table, id_client, aliasName, service, subtotal, discount, discountAmount, total, "
                          u"change, isOpen, id_user, id_station"_s;
        QString values = u"(SELECT id FROM tables WHERE description = 'Mesa 1'), :client, 'cuenta', 'Comedor', "
                         u":subtotal, :discount, :discountAmount, :total, :change, :isOpen, 2, :station"_s;
        QVariantList params = {a.idClient,
                               QVariant::fromValue(a.subtotal),
                               QVariant::fromValue(a.discount),
                               QVariant::fromValue(a.discountAmount),
                               QVariant::fromValue(a.total),
                               QVariant::fromValue(a.change),
                               a.isOpen,
                               m_station};
        if (!a.isOpen) {
            columns += u", dateClose"_s;
            values += u", :dateClose"_s;
            params.append(a.dateClose);
        }
        if (a.id > 0) {
            columns += u", id"_s;
            values += u", :id"_s;
            params.append(a.id);
        }
        return m_db
            ->queryValue(u"INSERT INTO accounts ("_s + columns + u") VALUES ("_s + values + u") RETURNING id"_s, params)
            .toInt();
    }

    // One line of the account, under an article of its own.
    void addItem(qint32 idAccount, const QString &description, Money qty, Money price)
    {
        const QVariant article =
            m_db->queryValue(u"INSERT INTO articles (description, price, id_category) VALUES (:d, :p, "
                             u"(SELECT FIRST 1 id FROM categories ORDER BY id)) RETURNING id"_s,
                             {description, QVariant::fromValue(price)});
        m_db->execSQL(u"INSERT INTO account_items (id_account, qty, id_article, price, amount) "
                      u"VALUES (:a, :q, :art, :p, :amount)"_s,
                      {idAccount, QVariant::fromValue(qty), article, QVariant::fromValue(price),
                       QVariant::fromValue(qty * price)});
    }

    void addPayment(qint32 idAccount, const QString &wayPay, Money amount)
    {
        m_db->execSQL(u"INSERT INTO account_waysPay (id_account, id_wayPay, amount) "
                      u"VALUES (:a, (SELECT id FROM waysPay WHERE description = :w), :amount)"_s,
                      {idAccount, wayPay, QVariant::fromValue(amount)});
    }

    void setBusiness(const QString &suburb, const QString &cp)
    {
        m_db->execSQL(u"UPDATE config SET businessName = 'Fonda', streetAndNumber = '', suburb = :s, cp = :cp, "
                      u"town = '', rfc = '', phone = ''"_s,
                      {suburb, cp});
    }

    // Prints and returns the one document; null when nothing was begun.
    std::shared_ptr<Document> print(qint32 idAccount)
    {
        m_logLines.clear();
        if (!PrintAccount(*m_db, *m_printing, idAccount, m_station, m_logo))
            return nullptr;
        return m_printing->documents.size() == 1 ? m_printing->documents.first() : nullptr;
    }

    int width(const PrintFont &font, const QString &text) const { return m_printing->textWidth(font, text); }
    int lineHeight(const PrintFont &font) const { return m_printing->textHeight(font, u"I"_s); }

    // Right edge of the price column, left edge of the totals' labels and
    // the description column, as the ticket lays them out.
    int priceEdge() const { return 640 - width(kItems, u"999,999.99"_s); }
    int labels() const { return priceEdge() - width(kConfigured, u"desc(100%)"_s); }
    int descriptionX() const { return width(kItems, u"Cant"_s) + width(kItems, u" "_s); }
    int descriptionWidth() const { return priceEdge() - width(kItems, u"99,999.99"_s) - descriptionX(); }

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
        for (const Text &t : doc.texts)
            if (t.text == u"-"_s && t.x == 0)
                ys.append(t.y);
        return ys;
    }

private slots:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        const QString path = TestDatabase::copyTemplate(m_dir->path(), TestDatabase::Kind::Demo);
        m_messages = RecordingMessages();
        m_logLines.clear();
        m_db = std::make_unique<Database>(m_messages, m_log);
        connect(&m_log, &Log::lineAppended, this, [this](const QString &line) { m_logLines.append(line); });
        QVERIFY(m_db->open({QString(), QString(), path}, {u"SYSDBA"_s, QString()}));
        m_station = quint16(
            m_db->queryValue(u"INSERT INTO stations (name, code) VALUES ('Caja 1', 'T1') RETURNING id"_s).toInt());
        QVERIFY(m_station > 0);
        QVERIFY(m_db->execSQL(u"UPDATE stations SET ticket = 'VelarmoTicket', fontTicket = 'DejaVu Sans', "
                              u"sizeTicket = 10, isBoldTicket = FALSE, isItalicTicket = FALSE WHERE id = :id"_s,
                              {m_station}));
        m_printing = std::make_unique<RecordingPrinting>(QStringList{u"Otra"_s, u"VelarmoTicket"_s});
        m_logo.fill(Qt::darkBlue);
    }

    void cleanup()
    {
        m_log.disconnect(this);
        m_db.reset();
        m_dir.reset();
    }

    void openAccountIsAPreBill()
    {
        const qint32 id = insertAccount({});
        addItem(id, u"Café"_s, m("1"), m("30"));
        const auto doc = print(id);
        QVERIFY(doc);
        QVERIFY(doc->ended);
        QCOMPARE(doc->printer, u"VelarmoTicket"_s);
        QVERIFY(m_messages.errors().isEmpty());

        const QStringList all = doc->allTexts();
        QVERIFY(!all.contains(u"Forma de pago"_s));
        QVERIFY(!all.contains(u"Cambio"_s));
        QVERIFY(std::none_of(all.begin(), all.end(), [](const QString &s) { return s.startsWith(u"Atendió"); }));

        // the date of today, centred on the account line
        const Text date = doc->find(Formats::date(QDateTime::currentDateTime()));
        QCOMPARE(date.y, doc->find(u"# "_s + Formats::number(id)).y);
        QCOMPARE(date.x, 320 - width(kConfigured, date.text) / 2);

        // the last line: who serves, and this station
        const Text last = doc->texts.last();
        QCOMPARE(texts(doc->line(last.y)), (QStringList{u"Atiende: maria"_s, u"Equipo: Caja 1"_s}));
        QCOMPARE(doc->find(u"Atiende: maria"_s).x, 0);

        QCOMPARE(m_logLines.first(), u"idAccount: %1"_s.arg(id));
        QVERIFY(m_logLines.contains(u"fontName: Segoe UI, fontSize: 10"_s));
        const PrintFont marks{u"Segoe UI"_s, 10, false, false};
        QVERIFY(m_logLines.contains(u"No characters: %1"_s.arg(640 / width(marks, u"A"_s))));
        QCOMPARE(doc->line(0).first().text, u"|"_s);
        QCOMPARE(doc->line(0).last().x, 640 - width(marks, u"|"_s));
    }

    void closedAccountListsThePayments()
    {
        Account a;
        a.isOpen = false;
        a.dateClose = QDateTime(QDate(2024, 3, 5), QTime(15, 7));
        a.subtotal = a.total = m("438");
        a.change = m("12.5");
        const qint32 id = insertAccount(a);
        addItem(id, u"Comida corrida"_s, m("4"), m("109.5"));
        addPayment(id, u"Efectivo"_s, m("300"));
        addPayment(id, u"Tarjeta de crédito"_s, m("150.5"));

        const auto doc = print(id);
        QVERIFY(doc);
        const int L = lineHeight(kConfigured);

        const Text heading = doc->find(u"Forma de pago"_s);
        QCOMPARE(heading.x, 320 - width(kConfigured, heading.text) / 2);
        QCOMPARE(texts(doc->line(heading.y + L)), (QStringList{u"Efectivo"_s, u"300.00"_s}));
        QCOMPARE(texts(doc->line(heading.y + 2 * L)), (QStringList{u"Tarjeta de crédito"_s, u"150.50"_s}));
        QCOMPARE(texts(doc->line(heading.y + 3 * L)), (QStringList{u"Cambio"_s, u"12.50"_s}));
        QCOMPARE(doc->line(heading.y + 2 * L).first().x, labels());
        QCOMPARE(doc->line(heading.y + 3 * L).first().x, labels());
        QCOMPARE(texts(doc->line(heading.y + 5 * L)), (QStringList{u"Atendió: maria"_s, u"Equipo: Caja 1"_s}));
        QCOMPARE(doc->texts.last().y, heading.y + 5 * L);

        const Text account = doc->find(u"# "_s + Formats::number(id));
        QCOMPARE(texts(doc->line(account.y)).mid(1), (QStringList{u"05/03/2024"_s, Formats::time(a.dateClose)}));
        QVERIFY(m_logLines.contains(TPay(u"Tarjeta de crédito"_s, m("150.5")).toString()));
        QVERIFY(m_logLines.contains(TAccountItem(m("4"), u"Comida corrida"_s, m("109.5"), m("438")).toString()));
    }

    void wordWrap_data()
    {
        QTest::addColumn<QString>("description");
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<bool>("overflows"); // one word is wider than the column

        QTest::newRow("short") << u"Café"_s << QStringList{u"Café"_s} << false;
        QTest::newRow("long") << u"Enchiladas suizas con pollo y crema ácida gratinadas"_s
                              << QStringList{u"Enchiladas suizas con"_s, u"pollo y crema ácida"_s, u"gratinadas"_s}
                              << false;
        QTest::newRow("double blank kept") << u"Sopa  azteca"_s << QStringList{u"Sopa  azteca"_s} << false;
        QTest::newRow("word wider than the column")
            << u"Chilaquiles Supercalifragilisticoexpialidoso verdes"_s
            << QStringList{u"Chilaquiles"_s, u"Supercalifragilisticoexpialidoso"_s, u"verdes"_s} << true;
        QTest::newRow("empty") << QString() << QStringList() << false;
    }

    void wordWrap()
    {
        QFETCH(QString, description);
        QFETCH(QStringList, rows);
        QFETCH(bool, overflows);
        const qint32 id = insertAccount({});
        addItem(id, description, m("2.5"), m("1234.5"));
        const auto doc = print(id);
        QVERIFY(doc);

        const int L = lineHeight(kItems);
        const int dw = descriptionWidth();
        const QList<int> rule = rules(*doc);
        QCOMPARE(rule.size(), 2);
        const int first = rule.at(0) + L;

        QStringList drawn;
        for (const Text &t : doc->texts) {
            if (t.x != descriptionX() || t.y <= rule.at(0) || t.y >= rule.at(1))
                continue;
            QCOMPARE(t.y, first + int(drawn.size()) * L);
            QCOMPARE(t.font, kItems);
            // only a lone word may run over the column
            QVERIFY(width(kItems, t.text) <= dw || !t.text.contains(u' '));
            drawn.append(t.text);
        }
        QCOMPARE(drawn, rows);
        QCOMPARE(std::any_of(rows.begin(), rows.end(), [&](const QString &r) { return width(kItems, r) > dw; }),
                 overflows);
        // each row is as full as it can be: the next row's first word did not fit
        for (qsizetype i = 0; i + 1 < rows.size(); ++i)
            QVERIFY(width(kItems, rows.at(i) + u' ' + rows.at(i + 1).section(u' ', 0, 0)) > dw);
        QCOMPARE(rule.at(1), first + int(qMax<qsizetype>(1, rows.size())) * L);

        // quantity, price and amount on the first row only
        QCOMPARE(texts(doc->line(first)).first(), u"2.5"_s);
        QCOMPARE(texts(doc->line(first)).mid(texts(doc->line(first)).size() - 2),
                 (QStringList{u"1,234.50"_s, u"3,086.25"_s}));
        for (int y = first + L; y < rule.at(1); y += L)
            QCOMPARE(texts(doc->line(y)), QStringList{rows.at((y - first) / L)});
    }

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
        const qint32 id = insertAccount({});
        for (int i = 0; i < items; ++i)
            addItem(id, u"Artículo %1"_s.arg(i), m("1"), m("10"));
        const auto doc = print(id);
        QVERIFY(doc);
        const Text subtotal = doc->find(u"subtotal"_s);
        QCOMPARE(texts(doc->line(subtotal.y)).first(), caption);
        QCOMPARE(doc->line(subtotal.y).first().x, 0);
        // the item lines sit between the two rules, one line each
        const QList<int> rule = rules(*doc);
        QCOMPARE(rule.at(1), rule.at(0) + (items + 1) * lineHeight(kItems));
    }

    void discount_data()
    {
        QTest::addColumn<Money>("discount");
        QTest::addColumn<Money>("discountAmount");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("total");
        QTest::newRow("12.5 %") << m("0.125") << m("250") << u"desc(12.5%)"_s << u"250.00"_s << u"$1,750.00"_s;
        QTest::newRow("none") << Money() << Money() << u"desc(0%)"_s << u"0.00"_s << u"$2,000.00"_s;
    }

    void discount()
    {
        QFETCH(Money, discount);
        QFETCH(Money, discountAmount);
        QFETCH(QString, label);
        QFETCH(QString, amount);
        QFETCH(QString, total);
        Account a;
        a.subtotal = m("2000");
        a.discount = discount;
        a.discountAmount = discountAmount;
        a.total = a.subtotal - discountAmount;
        const auto doc = print(insertAccount(a));
        QVERIFY(doc);
        const int L = lineHeight(kConfigured);

        const Text subtotal = doc->find(u"subtotal"_s);
        QCOMPARE(subtotal.x, labels());
        QCOMPARE(texts(doc->line(subtotal.y)).last(), u"2,000.00"_s);
        QCOMPARE(texts(doc->line(subtotal.y + L)), (QStringList{label, amount}));
        QCOMPARE(doc->line(subtotal.y + L).first().x, labels());
        QCOMPARE(texts(doc->line(subtotal.y + 2 * L)), (QStringList{u"Total"_s, total}));
        const PrintFont bigger{kConfigured.name, 11, true, false};
        QCOMPARE(doc->line(subtotal.y + 2 * L).last().font, bigger);
    }

    void accountNumberIsGrouped()
    {
        Account a;
        a.id = 1234;
        QCOMPARE(insertAccount(a), 1234);
        const auto doc = print(1234);
        QVERIFY(doc);
        const Text number = doc->find(u"# 1,234"_s);
        QCOMPARE(number.x, 0);
        QVERIFY(number.font.bold);
        // the rest of the line goes back to the configured weight
        QVERIFY(!doc->line(number.y).last().font.bold);
    }

    void businessHeader_data()
    {
        QTest::addColumn<QString>("suburb");
        QTest::addColumn<QString>("cp");
        QTest::addColumn<QStringList>("line");
        QTest::newRow("suburb only") << u"Centro"_s << QString() << QStringList{u"Col: Centro"_s};
        QTest::newRow("suburb and cp") << u"Centro"_s << u"44100"_s << QStringList{u"Col: Centro"_s, u"CP: 44100"_s};
        QTest::newRow("cp only") << QString() << u"44100"_s << QStringList{u"CP: 44100"_s};
    }

    void businessHeader()
    {
        QFETCH(QString, suburb);
        QFETCH(QString, cp);
        QFETCH(QStringList, line);
        setBusiness(suburb, cp);
        const auto doc = print(insertAccount({}));
        QVERIFY(doc);
        const int L = lineHeight(kConfigured);

        // the name, two lines, the address line, one empty line, the account
        const Text name = doc->find(u"Fonda"_s);
        QCOMPARE(name.font, (PrintFont{kConfigured.name, 12, true, false}));
        QCOMPARE(texts(doc->line(name.y + 2 * L)), line);
        QCOMPARE(doc->line(name.y + 4 * L).first().text.left(2), u"# "_s);

        const QList<Text> drawn = doc->line(name.y + 2 * L);
        QCOMPARE(drawn.first().x, 0);
        if (!suburb.isEmpty() && !cp.isEmpty())
            QCOMPARE(drawn.last().x, width(kConfigured, u"Col: "_s + suburb + u"  "_s));
    }

    void clientAddress_data()
    {
        QTest::addColumn<QString>("client");
        QTest::addColumn<QString>("street");
        QTest::addColumn<QStringList>("after");
        QTest::newRow("with street")
            << u"Lucía Ibáñez"_s << u"Calle Libertad 1932"_s
            << QStringList{u"---Domicilio del cliente---"_s, u"Calle Libertad 1932"_s, u"Col: Lafayette"_s,
                           u"Tel: 33 1987 6543"_s,           u"Cruce 1: Marsella"_s,   u"Cruce 2: Chapultepec"_s};
        QTest::newRow("no street") << u"Lucía Ibáñez"_s << QString() << QStringList();
        // an id whose row is gone (possible only without the foreign key)
        QTest::newRow("no row") << QString() << QString() << QStringList();
    }

    void clientAddress()
    {
        QFETCH(QString, client);
        QFETCH(QString, street);
        QFETCH(QStringList, after);
        Account a;
        if (client.isEmpty()) {
            QVERIFY(m_db->execSQL(u"ALTER TABLE accounts DROP CONSTRAINT fk_accounts_client"_s));
            a.idClient = 9999;
        } else {
            a.idClient = m_db->queryValue(u"SELECT id FROM clients WHERE clientName = :n"_s, {client}).toInt();
            QVERIFY(m_db->execSQL(u"UPDATE clients SET streetAndNumber = :s WHERE id = :id"_s, {street, a.idClient}));
        }
        const auto doc = print(insertAccount(a));
        QVERIFY(doc);

        // the lines between "Cliente: " and the item header, one text each
        const Text customer = doc->find(u"Cliente: "_s + client);
        QCOMPARE(customer.text, u"Cliente: "_s + client);
        QCOMPARE(customer.x, 0);
        const int header = doc->find(u"Cant"_s).y;
        QStringList below;
        int last = customer.y;
        for (const Text &t : doc->texts)
            if (t.y > customer.y && t.y < header) {
                below.append(t.text);
                last = t.y;
            }
        QCOMPARE(below, after);
        QCOMPARE(last, customer.y + int(after.size()) * lineHeight(kConfigured));
        QCOMPARE(header, last + 2 * lineHeight(kItems));
    }

    void rightAlignedTextsEndAtTheirEdge_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("onPrice"); // on Xp, else on W
        QTest::newRow("service") << u"Servicio: Comedor"_s << false;
        QTest::newRow("time") << Formats::time(QDateTime(QDate(2024, 3, 5), QTime(21, 45))) << false;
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
        Account a;
        a.isOpen = false;
        a.dateClose = QDateTime(QDate(2024, 3, 5), QTime(21, 45));
        a.subtotal = a.total = m("1135");
        a.change = m("65");
        const qint32 id = insertAccount(a);
        addItem(id, u"Tostada de tinga"_s, m("3"), m("45"));
        addItem(id, u"Parrillada"_s, m("1"), m("1000"));
        addPayment(id, u"Efectivo"_s, m("1200"));
        const auto doc = print(id);
        QVERIFY(doc);

        const Text t = doc->find(text);
        QCOMPARE(t.text, text);
        QCOMPARE(t.x + m_printing->textWidth(t.font, text), onPrice ? priceEdge() : 640);
    }

    void logoKeepsItsProportions_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QRect>("target");
        QTest::newRow("wide") << QSize(400, 100) << QRect(64, 0, 512, 128);
        QTest::newRow("tall") << QSize(90, 120) << QRect(64, 0, 512, 682);
        QTest::newRow("odd") << QSize(333, 100) << QRect(64, 0, 512, 153);
    }

    void logoKeepsItsProportions()
    {
        QFETCH(QSize, size);
        QFETCH(QRect, target);
        m_logo = QImage(size, QImage::Format_RGB32);
        m_logo.fill(Qt::red);
        const auto doc = print(insertAccount({}));
        QVERIFY(doc);
        QCOMPARE(doc->pictures.size(), 1);
        QCOMPARE(doc->pictures.first().size, size);

        // two lines of the edge marks' font below the top
        const int top = 2 * lineHeight({u"Segoe UI"_s, 10, false, false});
        target.moveTop(top);
        QCOMPARE(doc->pictures.first().target, target);
        // the business name right under it
        QCOMPARE(doc->find(u"Fonda La Esperanza"_s).y, top + target.height());
    }

    void printerNotConfigured_data()
    {
        QTest::addColumn<QString>("ticket");
        QTest::addColumn<bool>("printed");
        QTest::newRow("empty") << QString() << false;
        QTest::newRow("not installed") << u"Cocina"_s << false;
        QTest::newRow("other letter case") << u"velarmoticket"_s << true;
    }

    void printerNotConfigured()
    {
        QFETCH(QString, ticket);
        QFETCH(bool, printed);
        QVERIFY(m_db->execSQL(u"UPDATE stations SET ticket = :t WHERE id = :id"_s, {ticket, m_station}));
        const qint32 id = insertAccount({});
        QCOMPARE(PrintAccount(*m_db, *m_printing, id, m_station, m_logo), printed);
        if (printed) {
            QCOMPARE(m_printing->documents.size(), 1);
            QCOMPARE(m_printing->documents.first()->printer, u"VelarmoTicket"_s);
            QVERIFY(m_messages.errors().isEmpty());
        } else {
            QVERIFY(m_printing->documents.isEmpty());
            QCOMPARE(m_messages.errors(),
                     QStringList{u"La impresora de las cuentas no está configurada\r\nConfigurar en el menú "
                                 u"\"Configuracion|Éste equipo\"."_s});
        }
    }

    void missingAccount()
    {
        QVERIFY(!PrintAccount(*m_db, *m_printing, 424242, m_station, m_logo));
        QVERIFY(m_printing->documents.isEmpty());
        QCOMPARE(m_messages.errors(), QStringList{u"La cuenta 424242 no existe."_s});
    }

    void failedJob_data()
    {
        QTest::addColumn<bool>("atBegin");
        QTest::newRow("cannot start") << true;
        QTest::newRow("job failed") << false;
    }

    void failedJob()
    {
        QFETCH(bool, atBegin);
        m_printing->failNextBegin = atBegin;
        m_printing->failEnd = !atBegin;
        QVERIFY(!PrintAccount(*m_db, *m_printing, insertAccount({}), m_station, m_logo));
        QCOMPARE(m_messages.errors().size(), 1);
        QVERIFY(m_messages.errors().first().contains(u"VelarmoTicket"_s));
    }
};

QTEST_MAIN(TestAccountTicket)
#include "TestAccountTicket.moc"
