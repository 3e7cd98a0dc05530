// velarmo_bench_phones: how long a waiter's phone waits for each of its
// calls on a database of years (made by velarmo_generate, upgraded to the
// current schema): the phones' server on 127.0.0.1 over HTTPS, as the
// server station runs it, and a client in the same process holding one
// connection open, as a phone's browser does. The time is the whole call:
// the request, the server's work on the database and the answer read.
//
// The server station's printers record what "Pedir" prints instead of
// printing it. What the bench adds to the account it removes again (unsent
// items), so the database is left as it was but for the requests sent.
#include "BenchSupport.h"

#include "data/Database.h"
#include "data/Log.h"
#include "data/RowValues.h"
#include "phones/PhoneServer.h"
#include "support/RecordingPrinting.h"

#include <QEventLoop>
#include <QFileInfo>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSslConfiguration>
#include <QMutex>
#include <QTemporaryDir>
#include <QThread>

#include <atomic>

using namespace Qt::StringLiterals;

namespace {

const auto kPhone = u"b3c1e2d4-5f6a-4b7c-8d9e-0f1a2b3c4d5e"_s;
// The phones of a busy evening, calling at the same moment.
constexpr int kPhonesAtOnce = 10;

class Phone
{
public:
    Phone(quint16 port, QSslCertificate certificate) : m_port(port), m_certificate(std::move(certificate)) {}

    struct Answer
    {
        int status = 0;
        QByteArray body;
        QJsonObject json() const { return QJsonDocument::fromJson(body).object(); }
    };

    Answer call(const QByteArray &method, const QString &path, const QJsonObject &body = {})
    {
        QNetworkRequest request(QUrl(u"https://127.0.0.1:%1%2"_s.arg(m_port).arg(path)));
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        tls.setCaCertificates({m_certificate});
        request.setSslConfiguration(tls);
        request.setHeader(QNetworkRequest::ContentTypeHeader, u"application/json"_s);
        if (method != "GET")
            request.setRawHeader("X-Velarmo-Phone", "1");
        if (!token.isEmpty())
            request.setRawHeader("Authorization", "Bearer " + token);
        QNetworkReply *reply = m_network.sendCustomRequest(
            request, method, body.isEmpty() ? QByteArray() : QJsonDocument(body).toJson(QJsonDocument::Compact));
        QEventLoop loop;
        QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        if (!reply->isFinished())
            loop.exec();
        Answer answer{reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), reply->readAll()};
        delete reply;
        return answer;
    }

    QByteArray token;

private:
    quint16 m_port;
    QSslCertificate m_certificate;
    QNetworkAccessManager m_network;
};

} // namespace

int main(int argc, char *argv[])
{
    // the recording printers measure their texts with real fonts
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const std::optional<YearsArguments> arguments =
        yearsArguments(app, u"Times of the waiters' phones' calls on a database of years."_s, u"30"_s);
    if (!arguments)
        return 2;
    const int runs = arguments->runs;
    StderrMessages messages;
    Log log;
    Database db(messages, log);
    if (!openEmbedded(db, arguments->path))
        return 1;

    // the server station, its printers, and one authorized phone
    const auto station = quint16(RowValues::toInt(db.queryValue(
        u"UPDATE OR INSERT INTO stations (name, code, kitchen, bar, ticket, fontKitchen, fontBar, fontTicket) "
        u"VALUES ('banco de pruebas', 'BENCH-PHONES', 'Cocina', 'Barra', 'Tickets', 'DejaVu Sans', 'DejaVu Sans', "
        u"'DejaVu Sans') MATCHING (code) RETURNING id"_s)));
    db.execSQL(u"UPDATE OR INSERT INTO devices (codeDevice, mark, model, aliasDevice, isAuthorized) "
               u"VALUES (:code, 'Banco', 'de pruebas', '', TRUE) MATCHING (codeDevice)"_s,
               {kPhone});
    // the open account with the most items, as a table at its busiest
    const TArrayOfVariant busiest = db.queryRow(
        u"SELECT FIRST 1 a.id, a.id_table, (SELECT COUNT(*) FROM account_items i WHERE i.id_account = a.id) AS n "
        u"FROM accounts a WHERE a.isOpen ORDER BY 3 DESC"_s);
    const auto article = qint32(RowValues::toInt(db.queryValue(
        u"SELECT FIRST 1 a.id FROM articles a JOIN categories c ON c.id = a.id_category WHERE a.isAvailable AND "
        u"NOT a.isDeleted AND a.image IS NOT NULL ORDER BY a.id"_s)));
    if (station == 0 || busiest.size() != 3 || article == 0) {
        std::fprintf(stderr, "the database has no open account or no article with a picture\n");
        return 1;
    }
    // the category with the most articles, the heaviest list a phone asks for
    const TArrayOfVariant largest = db.queryRow(
        u"SELECT FIRST 1 c.id, (SELECT COUNT(*) FROM articles a WHERE a.id_category = c.id AND a.isAvailable AND "
        u"NOT a.isDeleted) FROM categories c WHERE c.isAvailable ORDER BY 2 DESC"_s);
    const auto account = qint32(RowValues::toInt(busiest, 0));
    const auto table = qint32(RowValues::toInt(busiest, 1));

    QTemporaryDir certificates;
    RecordingPrinting printing({u"Cocina"_s, u"Barra"_s, u"Tickets"_s});
    PhoneServer::Options options;
    options.address = QHostAddress(QHostAddress::LocalHost);
    options.port = 0;
    options.certificateFolder = certificates.path();
    PhoneServer server(db, station, printing, options);
    QString error;
    if (!server.start(&error)) {
        std::fprintf(stderr, "the phones' server did not start: %s\n", qPrintable(error));
        return 1;
    }
    Phone phone(server.port(), server.certificate());
    const QJsonObject credentials{{u"code"_s, kPhone}, {u"user"_s, u"maria"_s}, {u"password"_s, u"1234"_s}};
    const Phone::Answer login = phone.call("POST", u"/api/login"_s, credentials);
    phone.token = login.json().value(u"token"_s).toString().toLatin1();
    if (phone.token.isEmpty()) {
        std::fprintf(stderr, "login refused (%d): %s\n", login.status, login.body.constData());
        return 1;
    }

    // a call timed; its answer must be the one expected
    auto timeCalls = [runs](const std::function<Phone::Answer()> &call, int expected, qsizetype *bytes) {
        return timeRuns(runs, [&] {
            const Phone::Answer answer = call();
            if (answer.status != expected) {
                std::fprintf(stderr, "answered %d: %s\n", answer.status, answer.body.left(200).constData());
                std::exit(1);
            }
            *bytes = answer.body.size();
        });
    };
    const QString accountPath = u"/api/accounts/%1"_s.arg(account);
    struct Measure
    {
        const char *name;
        std::function<Phone::Answer()> call;
        int status;
    };
    // an item added, then removed: unsent, so no void and no audit row
    auto addAndRemove = [&] {
        const Phone::Answer added =
            phone.call("POST", accountPath + u"/items"_s, {{u"article"_s, article}, {u"qty"_s, u"1"_s}});
        const QJsonArray items = added.json().value(u"items"_s).toArray();
        const int id = items.isEmpty() ? 0 : items.last().toObject().value(u"id"_s).toInt();
        const Phone::Answer removed = phone.call("DELETE", accountPath + u"/items/%1"_s.arg(id));
        return removed.status == 200 ? added : removed;
    };
    // "Pedir" with one new item: its request stored and printed
    auto addAndSend = [&] {
        phone.call("POST", accountPath + u"/items"_s, {{u"article"_s, article}, {u"qty"_s, u"1"_s}});
        return phone.call("POST", accountPath + u"/send"_s);
    };
    const Measure measures[] = {
        {"log in",
         [&] {
             // a login ends the phone's earlier session: the bench goes on with the new one
             const Phone::Answer answer = phone.call("POST", u"/api/login"_s, credentials);
             phone.token = answer.json().value(u"token"_s).toString().toLatin1();
             return answer;
         },
         200},
        {"floor", [&] { return phone.call("GET", u"/api/floor"_s); }, 200},
        {"a table's accounts", [&] { return phone.call("GET", u"/api/tables/%1/accounts"_s.arg(table)); }, 200},
        {"an account", [&] { return phone.call("GET", accountPath); }, 200},
        {"menu (categories)", [&] { return phone.call("GET", u"/api/menu"_s); }, 200},
        {"largest category", [&] { return phone.call("GET", u"/api/menu/%1"_s.arg(RowValues::toInt(largest, 0))); },
         200},
        {"a picture", [&] { return phone.call("GET", u"/api/articles/%1/picture"_s.arg(article)); }, 200},
        {"add + remove an item", addAndRemove, 201},
        {"add an item + Pedir", addAndSend, 200},
    };
    std::printf("account %d (%lld items) on table %d, largest category %lld articles, %d runs, times in ms\n\n",
                int(account), static_cast<long long>(RowValues::toInt(busiest, 2)), int(table),
                static_cast<long long>(RowValues::toInt(largest, 1)), runs);
    std::printf("| call                 | median   | p95      | answer bytes |\n");
    std::printf("|----------------------|----------|----------|--------------|\n");
    for (const Measure &m : measures) {
        qsizetype bytes = 0;
        const Timing t = timeCalls(m.call, m.status, &bytes);
        std::printf("| %-20s | %8.2f | %8.2f | %12lld |\n", m.name, t.median, t.p95, static_cast<long long>(bytes));
    }

    // Ten phones at once, each on a thread of its own with its own
    // connection (as ten browsers), each on an open account of its own
    // where the database has them: every call timed as above, against the
    // same call made by one phone alone.
    QList<qint32> accounts;
    for (const TArrayOfVariant &row :
         db.queryRows(u"SELECT FIRST 40 a.id FROM accounts a WHERE a.isOpen ORDER BY a.id DESC"_s)) {
        const auto id = qint32(RowValues::toInt(row, 0));
        if (accounts.size() < kPhonesAtOnce && phone.call("GET", u"/api/accounts/%1"_s.arg(id)).status == 200)
            accounts.append(id);
    }
    if (accounts.isEmpty())
        accounts.append(account);
    QList<QString> codes;
    for (int i = 0; i < kPhonesAtOnce; ++i) {
        codes.append(u"b3c1e2d4-5f6a-4b7c-8d9e-%1"_s.arg(i, 12, 10, QChar(u'0')));
        db.execSQL(u"UPDATE OR INSERT INTO devices (codeDevice, mark, model, aliasDevice, isAuthorized) "
                   u"VALUES (:code, 'Banco', 'de pruebas', '', TRUE) MATCHING (codeDevice)"_s,
                   {codes.last()});
    }
    // a call of one phone on its account: path and body for the account
    struct Together
    {
        const char *name;
        std::function<Phone::Answer(Phone &, qint32 account)> call;
    };
    const auto addOn = [article](Phone &p, qint32 on) {
        return p.call("POST", u"/api/accounts/%1/items"_s.arg(on), {{u"article"_s, article}, {u"qty"_s, u"1"_s}});
    };
    const Together together[] = {
        {"floor", [](Phone &p, qint32) { return p.call("GET", u"/api/floor"_s); }},
        {"an account", [](Phone &p, qint32 on) { return p.call("GET", u"/api/accounts/%1"_s.arg(on)); }},
        {"largest category",
         [&](Phone &p, qint32) { return p.call("GET", u"/api/menu/%1"_s.arg(RowValues::toInt(largest, 0))); }},
        {"add + remove an item",
         [&](Phone &p, qint32 on) {
             const Phone::Answer added = addOn(p, on);
             const int id = added.json().value(u"item"_s).toInt();
             const Phone::Answer removed = p.call("DELETE", u"/api/accounts/%1/items/%2"_s.arg(on).arg(id));
             return removed.status == 200 ? added : removed;
         }},
        {"Pedir (1 new item)",
         [&](Phone &p, qint32 on) {
             addOn(p, on);
             return p.call("POST", u"/api/accounts/%1/send"_s.arg(on));
         }},
    };
    // each phone of phones on its own thread, runs calls each; every call's time
    const auto timeTogether = [&](const Together &t, int phones) {
        std::vector<double> samples;
        QMutex samplesMutex;
        std::atomic<int> ready{0};
        QList<QThread *> threads;
        for (int i = 0; i < phones; ++i) {
            threads.append(QThread::create([&, i] {
                Phone mine(server.port(), server.certificate());
                const QJsonObject as{{u"code"_s, codes.at(i)}, {u"user"_s, u"maria"_s}, {u"password"_s, u"1234"_s}};
                mine.token = mine.call("POST", u"/api/login"_s, as).json().value(u"token"_s).toString().toLatin1();
                const qint32 on = accounts.at(i % accounts.size());
                t.call(mine, on); // warm
                ++ready;
                while (ready.load() < phones)
                    QThread::yieldCurrentThread();
                for (int r = 0; r < runs; ++r) {
                    QElapsedTimer clock;
                    clock.start();
                    const Phone::Answer answer = t.call(mine, on);
                    const double ms = double(clock.nsecsElapsed()) / 1e6;
                    if (answer.status >= 300)
                        std::fprintf(stderr, "%s answered %d: %s\n", t.name, answer.status,
                                     answer.body.left(200).constData());
                    const QMutexLocker lock(&samplesMutex);
                    samples.push_back(ms);
                }
            }));
            threads.last()->start();
        }
        for (QThread *thread : threads) {
            thread->wait();
            delete thread;
        }
        return Timing{quantile(samples, 0.5), quantile(samples, 0.95)};
    };
    std::printf("\n%d phones at once (%lld accounts of their own), %d runs each, times in ms\n\n", kPhonesAtOnce,
                static_cast<long long>(accounts.size()), runs);
    std::printf("| call                 | 1 phone median | %2d phones median | %2d phones p95 | ratio |\n",
                kPhonesAtOnce, kPhonesAtOnce);
    std::printf("|----------------------|----------------|------------------|---------------|-------|\n");
    for (const Together &t : together) {
        const Timing alone = timeTogether(t, 1);
        const Timing many = timeTogether(t, kPhonesAtOnce);
        std::printf("| %-20s | %14.2f | %16.2f | %13.2f | %5.2f |\n", t.name, alone.median, many.median, many.p95,
                    many.median / alone.median);
    }

    // what the bench sent stays, as sent items do; its station and phones go
    db.execSQL(u"DELETE FROM devices WHERE codeDevice = :code"_s, {kPhone});
    for (const QString &code : codes)
        db.execSQL(u"DELETE FROM devices WHERE codeDevice = :code"_s, {code});
    return 0;
}
