// One station for the several-stations suite: a process of its own with its
// own connection, doing what a waiter does on one account through the
// program's own core, as fast as it can or at a pace, and telling on its
// standard output what happened:
//   READY                         connected, waiting for the start time
//   ACTION <name> <ms> ok|refused|error <started, ms since the epoch>
//   SHOWN <kind> <text>           a box the waiter would have seen
//   PRINTED <document>            a ticket that went to the printer
//   REFUSED <document>            (--fail-every N) a ticket the printer refused
//   HOLDING                       (mode hold) the account is locked
//   SPLIT OFF <id>                (mode split) the account made by a split
//   ATTACHED <id>                 (mode attach-client) the client stored on the account
//   LISTENING <port>              (mode serve-phones) the phones' server is up
//   TICKET <ms since the epoch> <document>  when a ticket went to the printer
//   ADDED <id>                    an item added, as the station was told
//   LOG <line>                    a lost answer found stored, a request taken
//                                 over, a stuck connection ended
//   VIOLATION <what>              (mode cash) a charge or reopening told as
//                                 something other than what the database shows
// Mode drawer is a cashier at the station's drawer, opening, feeding,
// emptying and closing its sessions; mode charge-accounts charges the
// accounts given, one after another, on the same station meanwhile; mode
// close-drawer closes one session with the count given.
// An action is "unknown" when the waiter was told that it may have been
// stored (its commit's answer was lost and could not be looked up in time).
// Lines are flushed at once, so a killed worker leaves what it did.
//
// Mode serve-phones is the server station serving the waiters' phones over
// HTTPS on 127.0.0.1 (its certificate made in --cert-folder), their acts on
// this worker's connection and their tickets on its printers, until its
// standard input closes. Mode phone is a waiter's phone talking to it,
// trusting only that certificate: it registers (an administrator authorizes
// it meanwhile), logs in and then works on the account; it has no
// connection to the database of its own.
#include "admin/Clients.h"
#include "admin/Tables.h"
#include "admin/Users.h"
#include "checkout/AccountsHistory.h"
#include "checkout/Charge.h"
#include "checkout/Drawer.h"
#include "checkout/Split.h"
#include "data/AccountLock.h"
#include "data/Database.h"
#include "data/Log.h"
#include "data/Messages.h"
#include "data/Records.h"
#include "data/RowValues.h"
#include "floor/TableAccounts.h"
#include "ordering/AccountItems.h"
#include "phones/PhoneCertificate.h"
#include "phones/PhoneServer.h"
#include "requests/RequestsHistory.h"
#include "requests/SendRequests.h"
#include "requests/ServerStation.h"
#include "support/RecordingPrinting.h"
#include "ToldLines.h"

#include <QCommandLineParser>
#include <QDateTime>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRandomGenerator>
#include <QSocketNotifier>
#include <QSslConfiguration>
#include <QThread>
#include <QTimer>

#include <cstdio>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

void say(const QString &line)
{
    std::fputs(qPrintable(line + u'\n'), stdout);
    std::fflush(stdout);
}

QString oneLine(const QString &text)
{
    return QString(text).replace(u'\n', u' ').replace(u'\r', u' ').simplified();
}

// Set when the waiter was told that an action may have been stored.
bool g_toldUnknown = false;

// Does one action and tells how it went and how long it took.
void timed(const QString &name, const std::function<QString()> &action)
{
    const qint64 started = QDateTime::currentMSecsSinceEpoch();
    QElapsedTimer clock;
    clock.start();
    g_toldUnknown = false;
    QString result = action();
    if (result == u"error" && g_toldUnknown)
        result = u"unknown"_s;
    say(u"ACTION %1 %2 %3 %4"_s.arg(name).arg(clock.elapsed()).arg(result).arg(started));
}

void waitUntil(qint64 startAt)
{
    const qint64 wait = startAt - QDateTime::currentMSecsSinceEpoch();
    if (wait > 0)
        QThread::msleep(static_cast<unsigned long>(wait));
}

// The boxes a waiter would have seen, told on the output; questions answered Yes.
class TellingMessages final : public Messages
{
public:
    void showError(const QString &message) override
    {
        g_toldUnknown = g_toldUnknown || message.startsWith(u"No se sabe si"_s);
        say(u"SHOWN error "_s + oneLine(message));
    }
    void showInfo(const QString &, const QString &message) override { say(u"SHOWN info "_s + oneLine(message)); }
    void showWarning(const QString &, const QString &message) override { say(u"SHOWN warning "_s + oneLine(message)); }
    void showPopup(const QString &message, const QRect &) override { say(u"SHOWN popup "_s + oneLine(message)); }
    bool askYesNo(const QString &, const QString &) override { return true; }
    std::optional<QString> askText(const QString &, const QString &, const QString &) override { return {}; }
    std::optional<QString> askPassword(const QString &, const QString &) override { return {}; }
    std::optional<QString> askChoice(const QString &, const QString &, const QStringList &) override { return {}; }
    QString openFile(const QString &, const QString &) override { return {}; }
    QString saveFile(const QString &, const QString &, const QString &) override { return {}; }
    QString openPicture(const QString &) override { return {}; }
};

// The recording printer, telling each ticket that went out. With failEvery
// N, every Nth job is refused, as CUPS refuses or aborts one.
class TellingPrinting final : public PrintingFacility
{
public:
    TellingPrinting(QStringList installed, int failEvery) : m_recording(std::move(installed)), m_failEvery(failEvery) {}

    QStringList printers() override { return m_recording.printers(); }
    QStringList fonts() override { return m_recording.fonts(); }
    std::unique_ptr<PrintSurface> begin(const QString &printer, const QString &documentName) override
    {
        std::unique_ptr<PrintSurface> surface = m_recording.begin(printer, documentName);
        if (!surface)
            return surface;
        const bool refuse = m_failEvery > 0 && ++m_jobs % m_failEvery == 0;
        return std::make_unique<Surface>(std::move(surface), m_recording.documents.last(), documentName, refuse);
    }

private:
    class Surface final : public PrintSurface
    {
    public:
        Surface(std::unique_ptr<PrintSurface> inner, std::shared_ptr<RecordingPrinting::Document> document,
                QString name, bool refuse)
            : m_inner(std::move(inner)), m_document(std::move(document)), m_name(std::move(name)), m_refuse(refuse)
        {}
        int pageWidth() const override { return m_inner->pageWidth(); }
        void setFont(const PrintFont &font) override { m_inner->setFont(font); }
        PrintFont font() const override { return m_inner->font(); }
        int textWidth(const QString &text) const override { return m_inner->textWidth(text); }
        int textHeight(const QString &text) const override { return m_inner->textHeight(text); }
        void textOut(int x, int y, const QString &text) override { m_inner->textOut(x, y, text); }
        void drawPicture(const QRect &target, const QImage &picture) override { m_inner->drawPicture(target, picture); }
        bool end() override
        {
            const bool ok = m_inner->end() && !m_refuse;
            say((ok ? u"PRINTED "_s : u"REFUSED "_s) + m_name);
            if (ok) {
                say(u"TICKET %1 %2"_s.arg(QDateTime::currentMSecsSinceEpoch()).arg(m_name));
                // what it told, article by article
                const QMap<QString, Money> told = toldLines(*m_document);
                for (auto line = told.cbegin(); line != told.cend(); ++line)
                    say(u"TOLD %1|%2|%3"_s.arg(m_name, line.value().toPlainString(), line.key()));
            }
            return ok;
        }

    private:
        std::unique_ptr<PrintSurface> m_inner;
        std::shared_ptr<RecordingPrinting::Document> m_document;
        QString m_name;
        bool m_refuse;
    };

    RecordingPrinting m_recording;
    int m_failEvery;
    int m_jobs = 0;
};

struct Options
{
    QString mode;
    qint32 account = 0;
    quint16 station = 0;
    quint16 user = 2;
    int actions = 100;
    int pauseMs = 0;
    int holdSeconds = 0;
    int durationMs = 0;
    qint64 startAt = 0;
    quint32 seed = 1;
    qint32 item = 0;
    int qty = 0; // of each item added; 0: 1 to 3 at random
    qint32 request = 0;
    quint16 table = 0;
    // a phone's, and the folder of the server's certificate
    quint16 phonePort = 0;
    QString deviceCode;
    QString userName;
    QString password;
    QString certFolder;
    // mode charge-accounts: the accounts to charge, in order; mode drawer:
    // the cash moves of each session
    QList<qint32> accounts;
    int moves = 0;
    // mode close-drawer: the session, and the pesos counted in it
    qint32 session = 0;
    int counted = 0;
};

class Worker
{
public:
    Worker(Database &db, PrintingFacility &printing, const Options &options)
        : m_db(db), m_printing(printing), m_options(options), m_random(options.seed)
    {}

    // What a waiter sees when he opens the account: its items as stored now.
    QList<TAccountItem> shownItems()
    {
        QList<TAccountItem> items;
        const QList<TArrayOfVariant> rows = m_db.queryRows(
            u"SELECT ai.id, ai.qty, ai.id_article, a.description, ai.price, ai.amount, ai.note, ai.isBar, "
            u"COALESCE(ai.id_kitchen, ai.id_bar, 0) FROM account_items ai LEFT JOIN articles a ON a.id = "
            u"ai.id_article WHERE ai.id_account = :id"_s,
            {m_options.account});
        for (const TArrayOfVariant &row : rows)
            items.append(TAccountItem::fromShownAccountRow(row, m_options.account));
        return items;
    }

    QString addItem()
    {
        const TArrayOfVariant article =
            m_db.queryRow(u"SELECT FIRST 1 SKIP :skip a.id, a.description, a.price, c.isBar FROM articles a JOIN "
                          u"categories c ON c.id = a.id_category WHERE NOT a.isDeleted ORDER BY a.id"_s,
                          {int(m_random.bounded(8))});
        if (article.isEmpty())
            return u"error"_s;
        TAccountItem item(0, m_options.account, Money::fromInt(1), quint16(RowValues::toInt(article, 0)),
                          RowValues::toText(article, 1), RowValues::toMoney(article, 2), RowValues::toMoney(article, 2),
                          QString(), RowValues::toBool(article, 3), 0, 0);
        const int qty = m_options.qty > 0 ? m_options.qty : 1 + int(m_random.bounded(3));
        const QString result =
            outcome(AccountItems::saveItem(m_db, m_printing, item, QString::number(qty), item.price.toPlainString(), true, by()));
        if (result == u"ok")
            say(u"ADDED %1"_s.arg(item.id));
        return result;
    }

    // One tap on the first article (by id): one more of it, on the line a
    // tap raises or a new one.
    QString tapItem()
    {
        const QVariant article = m_db.queryValue(u"SELECT FIRST 1 id FROM articles WHERE NOT isDeleted AND isAvailable "
                                                 u"ORDER BY id"_s);
        if (article.isNull())
            return u"error"_s;
        const auto tapped = AccountItems::tapArticle(m_db, m_options.account, quint16(RowValues::toInt(article)),
                                                     Money::fromInt(m_options.qty > 0 ? m_options.qty : 1));
        if (const auto *refused = std::get_if<AccountItems::TapRefusal>(&tapped))
            return refused->message.isEmpty() ? u"error"_s : u"refused"_s;
        say(u"TAPPED %1"_s.arg(std::get<AccountItems::Tapped>(tapped).idItem));
        return u"ok"_s;
    }

    // Whether the account is open as stored now; nothing when it cannot be read.
    std::optional<bool> storedOpen()
    {
        const QVariant open = m_db.queryValue(u"SELECT isOpen FROM accounts WHERE id = :id"_s, {m_options.account});
        if (!m_db.lastSucceeded() || open.isNull())
            return std::nullopt;
        return open.toBool();
    }

    // "Cobrar" when the account is open, "Reabrir" when it is charged, each
    // checked against the rows as stored after it: done means done by this
    // station, refused means another station had done it (never, here: this
    // worker is the account's only one), a failure stored nothing.
    void chargeOrReopen()
    {
        const std::optional<bool> before = storedOpen();
        if (!before)
            return;
        const QString name = *before ? u"charge"_s : u"reopen"_s;
        QString result;
        timed(name, [&] {
            result = *before ? charge() : historyAction(true);
            return result;
        });
        if (result == u"error" && g_toldUnknown)
            result = u"unknown"_s;
        std::optional<bool> after;
        for (int i = 0; i < 20 && !after; ++i) {
            after = storedOpen();
            if (!after)
                QThread::msleep(500);
        }
        if (!after)
            return;
        const bool changed = *after != *before;
        if (result == u"ok" && !changed)
            say(u"VIOLATION %1 told done, not stored"_s.arg(name));
        if (result == u"refused")
            say(u"VIOLATION %1 told done by another station"_s.arg(name));
        if (result == u"error" && changed)
            say(u"VIOLATION %1 told failed, stored"_s.arg(name));
    }

    // An item as the waiter picks it from the shown account: that one, or
    // any when idItem is 0. Nothing when it is not (or no longer) shown.
    std::optional<TAccountItem> pickItem(qint32 idItem)
    {
        const QList<TAccountItem> items = shownItems();
        if (items.isEmpty())
            return std::nullopt;
        if (idItem == 0)
            return items.at(int(m_random.bounded(items.size())));
        const auto found =
            std::find_if(items.cbegin(), items.cend(), [idItem](const auto &i) { return i.id == idItem; });
        return found == items.cend() ? std::nullopt : std::optional<TAccountItem>(*found);
    }

    QString modifyItem(qint32 idItem = 0)
    {
        std::optional<TAccountItem> item = pickItem(idItem);
        if (!item)
            return idItem == 0 ? addItem() : u"refused"_s;
        const QString qty = QString::number(1 + m_random.bounded(6)) + u".5"_s;
        const QString price = QString::number(10 + m_random.bounded(90)) + u".25"_s;
        return outcome(AccountItems::saveItem(m_db, m_printing, *item, qty, price, true, by()));
    }

    QString removeItem(qint32 idItem = 0)
    {
        const std::optional<TAccountItem> item = pickItem(idItem);
        if (!item)
            return u"refused"_s;
        return AccountItems::removeItem(m_db, m_printing, *item, by()) ? u"ok"_s : u"error"_s;
    }

    QString noteItem()
    {
        const std::optional<TAccountItem> item = pickItem(0);
        if (!item)
            return u"refused"_s;
        return AccountItems::setNote(m_db, m_options.account, item->id, u"sin cebolla %1"_s.arg(m_random.bounded(100)))
                   ? u"ok"_s
                   : u"error"_s;
    }

    QString pedir()
    {
        SendRequests(m_db, m_printing, m_options.account, m_options.user, m_options.station);
        return u"ok"_s;
    }

    // "Cambiar de mesa": the account goes to one of the first eight tables.
    QString moveAccount()
    {
        const QVariant table =
            m_db.queryValue(u"SELECT FIRST 1 SKIP :skip id FROM tables ORDER BY id"_s, {int(m_random.bounded(8))});
        if (table.isNull())
            return u"refused"_s;
        return TableAccounts::moveAccount(m_db, m_options.account, quint16(table.toInt())) ? u"ok"_s : u"error"_s;
    }

    // The account dialog saved with another discount, from the row as loaded.
    QString saveAccount()
    {
        const TArrayOfVariant row = m_db.queryRow(
            u"SELECT a.id, a.id_client, a.service, a.aliasName, a.persons, a.dateOpen, u.userName, a.subtotal, "
            u"a.discount, a.discountAmount, a.total, a.id_table FROM accounts a LEFT JOIN users u ON u.id = "
            u"a.id_user WHERE a.id = :id"_s,
            {m_options.account});
        if (row.isEmpty())
            return u"refused"_s;
        TAccount account = TAccount::fromShownAccountRow(row);
        const auto table = quint16(RowValues::toInt(row, 11));
        const std::optional<TableAccounts::FormError> error = TableAccounts::saveForm(
            m_db, account, table, m_options.user, account.aliasName, QString::number(account.persons),
            QString::number(m_random.bounded(4) * 5), account.service);
        if (!error)
            return u"ok"_s;
        return error->message.isEmpty() ? u"error"_s : u"refused"_s;
    }

    // "Cobrar" at the total the cashier read, all in cash, after a moment of
    // typing; a changed account is refused and read again at the next try.
    QString charge()
    {
        const QVariant total = m_db.queryValue(u"SELECT total FROM accounts WHERE id = :id"_s, {m_options.account});
        Charge::Payment payment(m_options.account, RowValues::toMoney(total));
        if (!payment.isCovered())
            payment.add(payment.remainderText(), TWayPay(1, u"Efectivo"_s, true, false));
        QThread::msleep(m_random.bounded(4));
        switch (Charge::chargeAccount(m_db, payment, m_options.station, m_options.user).kind) {
        case Charge::Outcome::Kind::Charged:
            return u"ok"_s;
        case Charge::Outcome::Kind::AccountChanged:
        case Charge::Outcome::Kind::NotOpen:
            return u"refused"_s;
        default:
            return u"error"_s;
        }
    }

    // "Dividir" as a waiter does it: the account's items as stored now, one
    // of them moved whole or one unit of it, to a new account or to the one
    // split off last, after a moment of choosing. A changed account is
    // refused and read again at the next try.
    QString split()
    {
        const QList<TAccountItem> items = Split::loadItems(m_db, m_options.account);
        const auto idTable = quint16(
            RowValues::toInt(m_db.queryValue(u"SELECT id_table FROM accounts WHERE id = :id"_s, {m_options.account})));
        if (items.isEmpty() || idTable == 0)
            return u"refused"_s;
        const qint32 idDestination = m_random.bounded(2) == 0 ? m_splitOff : 0;
        Split::Moves moves(m_options.account, items, idDestination, Split::loadItems(m_db, idDestination));
        const int row = int(m_random.bounded(items.size()));
        const Money unit = Money::fromInt(1);
        moves.move(Split::Side::Source, row,
                   items.at(row).qty > unit && m_random.bounded(2) ? unit : items.at(row).qty);
        const QString alias = idDestination == 0 ? Split::newAccountAlias(m_db, idTable) : QString();
        QThread::msleep(m_random.bounded(4));
        const Split::Outcome outcome = Split::apply(m_db, moves, alias, m_options.user);
        switch (outcome.kind) {
        case Split::Outcome::Kind::Applied:
            if (outcome.created) {
                m_splitOff = outcome.idDestination;
                say(u"SPLIT OFF %1"_s.arg(m_splitOff));
            }
            return u"ok"_s;
        case Split::Outcome::Kind::AccountChanged:
        case Split::Outcome::Kind::NotOpen:
            return u"refused"_s;
        default:
            return u"error"_s;
        }
    }

    // "Cobrar" of each account in turn at the total read, as a cashier
    // charges at the station's counter: in cash with change and now and
    // then a tip on it, or by card with a tip; into the station's open
    // drawer session, whichever it is at that moment.
    QString chargeNext(qint32 idAccount)
    {
        const QVariant total = m_db.queryValue(u"SELECT total FROM accounts WHERE id = :id"_s, {idAccount});
        Charge::Payment payment(idAccount, RowValues::toMoney(total));
        const bool card = m_random.bounded(4) == 0;
        const Money extra = card ? Money() : Money::fromInt(m_random.bounded(21));
        const QString tip = m_random.bounded(3) == 0 ? u"%1.50"_s.arg(m_random.bounded(20)) : QString();
        if (m_ways.isEmpty())
            m_ways = Charge::loadWaysPay(m_db);
        const QString wayName = card ? u"Tarjeta de crédito"_s : u"Efectivo"_s;
        const auto way = std::find_if(m_ways.cbegin(), m_ways.cend(),
                                      [&wayName](const TWayPay &w) { return w.description == wayName; });
        if (way == m_ways.cend())
            return u"error"_s;
        const Charge::Payment::Added added = payment.add((payment.due() + extra).toPlainString(), *way, tip);
        if (added != Charge::Payment::Added::Added) {
            say(u"SHOWN error "_s + Charge::message(added));
            return u"error"_s;
        }
        switch (Charge::chargeAccount(m_db, payment, m_options.station, m_options.user).kind) {
        case Charge::Outcome::Kind::Charged:
            return u"ok"_s;
        case Charge::Outcome::Kind::AccountChanged:
        case Charge::Outcome::Kind::NotOpen:
            return u"refused"_s;
        default:
            return u"error"_s;
        }
    }

    // A cashier's sessions at the station's drawer, one after another: each
    // opened with a float, cash put in and taken out at the worker's pace
    // (--moves of them), and closed with a count a few pesos off what it
    // should hold so far.
    void drawerSessions()
    {
        const Drawer::Cashier cashier{m_options.user, m_options.station, Permissions::fromFlags(u"00001")};
        const auto result = [](Drawer::Result r) {
            return r == Drawer::Result::Done ? u"ok"_s : r == Drawer::Result::Failed ? u"error"_s : u"refused"_s;
        };
        for (int i = 0; i < m_options.actions; ++i) {
            qint32 id = 0;
            act(u"open"_s, [&] {
                const Drawer::Outcome opened =
                    Drawer::open(m_db, cashier, QString::number(500 + m_random.bounded(1000)));
                id = opened.session.id;
                return result(opened.result);
            });
            if (id == 0)
                continue;
            for (int j = 0; j < m_options.moves; ++j) {
                const bool in = m_random.bounded(3) == 0;
                act(in ? u"put-in"_s : u"take-out"_s, [&] {
                    return result(Drawer::move(m_db, cashier, id, in ? Drawer::Move::PutIn : Drawer::Move::TakeOut,
                                               u"%1.%2"_s.arg(1 + m_random.bounded(300)).arg(m_random.bounded(100)),
                                               u"retiro %1"_s.arg(j))
                                      .result);
                });
            }
            act(u"close"_s, [&] {
                const std::optional<Drawer::Session> now = Drawer::session(m_db, id);
                Drawer::Count count;
                if (!now ||
                    Drawer::countTotal((now->expected + Money::fromInt(m_random.bounded(11)) - Money::fromInt(5))
                                           .abs()
                                           .toPlainString(),
                                       &count) != Drawer::Result::Done)
                    return u"error"_s;
                return result(Drawer::close(m_db, cashier, id, count).result);
            });
        }
    }

    // This worker's user on its station, as the audit trail records who acted.
    Audit::Actor by() const { return {m_options.user, m_options.station, {}}; }

    // "Volver a pedir", "Cancelar pedido" and "Eliminar" on a kitchen request listed
    // active: ok when this station printed (or stored) it, refused when
    // another one had done it or was doing it.
    QString requestAction(bool cancel)
    {
        using RequestsHistory::Outcome;
        const Outcome outcome = m_options.mode == u"delete-request"
                                    ? RequestsHistory::remove(m_db, RequestsHistory::kKitchen, m_options.request, by())
                                : cancel ? RequestsHistory::cancel(m_db, m_printing, RequestsHistory::kKitchen,
                                                                   m_options.request, m_options.station, false, by())
                                         : RequestsHistory::resend(m_db, m_printing, RequestsHistory::kKitchen,
                                                                   m_options.request, m_options.station);
        switch (outcome) {
        case Outcome::Done:
            return u"ok"_s;
        case Outcome::Canceled:
        case Outcome::BeingPrinted:
        case Outcome::Gone:
            return u"refused"_s;
        default:
            return u"error"_s;
        }
    }

    // "Anotarlo en la cuenta": one of the demo's clients (2 to 5) chosen for
    // the account, told once stored.
    QString attachClient()
    {
        const qint32 idClient = 2 + qint32(m_random.bounded(4));
        switch (Clients::attachToAccount(m_db, idClient, m_options.account)) {
        case Clients::Attached::Done:
            say(u"ATTACHED %1"_s.arg(idClient));
            return u"ok"_s;
        case Clients::Attached::AccountNotOpen:
            return u"refused"_s;
        default:
            return u"error"_s;
        }
    }

    // A waiter opening an account on the table, as the account dialog saves
    // it, and now and then cancelling it again at once (the table free for a
    // moment): refused once the table was deleted, or when another waiter
    // took the alias first.
    QString openAccount()
    {
        TAccount account;
        account.idClient = 1;
        const QString alias = Split::newAccountAlias(m_db, m_options.table);
        const std::optional<TableAccounts::FormError> error =
            TableAccounts::saveForm(m_db, account, m_options.table, m_options.user, alias, u"2"_s, u"0"_s, QString());
        if (error)
            return error->message == TableAccounts::kTableDeleted || error->message == TableAccounts::kAliasTaken
                       ? u"refused"_s
                       : u"error"_s;
        if (m_random.bounded(2) == 0 && !TableAccounts::deleteAccount(m_db, account.id, by()))
            return u"error"_s;
        return u"ok"_s;
    }

    // "Cancelar" of the shown account: refused (told) when another station
    // charged it meanwhile.
    QString cancelAccount()
    {
        return TableAccounts::deleteAccount(m_db, m_options.account, by()) ? u"ok"_s : u"refused"_s;
    }

    // An administrator deleting the table ("Eliminar" of the tables editor):
    // refused while an account is open on it.
    QString deleteTable()
    {
        switch (Tables::remove(m_db, m_options.table)) {
        case Tables::Removal::Removed:
            return u"ok"_s;
        case Tables::Removal::HasOpenAccount:
            return u"refused"_s;
        default:
            return u"error"_s;
        }
    }

    // An administrator adding a user: named after this worker's seed and the
    // action, its permissions the action's number in binary.
    QString addUser(int number)
    {
        const int flags = number % 32;
        TUser user(0, u"w%1u%2"_s.arg(m_options.seed).arg(number), QString(), QString(), flags & 16, flags & 8,
                   flags & 4, flags & 2, flags & 1, true, QString());
        return Users::save(m_db, user, u"1234"_s) ? u"ok"_s : u"error"_s;
    }

    // "Reabrir" and "Eliminar" of the accounts history on the account.
    QString historyAction(bool reopen)
    {
        using AccountsHistory::Outcome;
        const Outcome outcome = reopen ? AccountsHistory::reopenAccount(m_db, m_options.account, by())
                                       : AccountsHistory::deleteAccount(m_db, m_options.account, by());
        switch (outcome) {
        case Outcome::Done:
            return u"ok"_s;
        case Outcome::Gone:
        case Outcome::NotClosed:
            return u"refused"_s;
        default:
            return u"error"_s;
        }
    }

    // A sent item of the shown account, at random; nothing when none is sent.
    std::optional<TAccountItem> pickSent()
    {
        QList<TAccountItem> sent;
        for (const TAccountItem &item : shownItems())
            if (item.idKitchen != 0 || item.idBar != 0)
                sent.append(item);
        if (sent.isEmpty())
            return std::nullopt;
        return sent.at(int(m_random.bounded(sent.size())));
    }

    // A waiter changing what was already sent: raised, lowered or removed.
    QString changeSent()
    {
        std::optional<TAccountItem> item = pickSent();
        if (!item)
            return addItem();
        const quint32 pick = m_random.bounded(100);
        if (pick < 25)
            return AccountItems::removeItem(m_db, m_printing, *item, by()) ? u"ok"_s : u"error"_s;
        const Money one = Money::fromInt(1);
        const Money qty = pick < 65 ? item->qty + one * qint64(1 + m_random.bounded(2))
                                    : (item->qty > one ? item->qty - one : *Money::parse(u"0.5"_s));
        return outcome(AccountItems::saveItem(m_db, m_printing, *item, qty.toPlainString(), item->price.toPlainString(),
                                              true, by()));
    }

    QString mixedAction()
    {
        const quint32 pick = m_random.bounded(100);
        if (pick < 40)
            return addItem();
        if (pick < 60)
            return modifyItem();
        if (pick < 72)
            return removeItem();
        if (pick < 77)
            return noteItem();
        if (pick < 90)
            return pedir();
        if (pick < 95)
            return moveAccount();
        if (pick < 98)
            return saveAccount();
        return split();
    }

    void act(const QString &name, const std::function<QString()> &action)
    {
        timed(name, action);
        QCoreApplication::processEvents(); // a window would return to its event loop here
        if (m_options.pauseMs > 0)
            QThread::msleep(m_options.pauseMs / 2 + m_random.bounded(m_options.pauseMs));
    }

    int run()
    {
        const QString mode = m_options.mode;
        if (mode == u"hold") {
            // a station stopped inside a unit of work that holds the account
            m_db.unitOfWork(u"hold"_s, [&] {
                if (!lockAccount(m_db, m_options.account))
                    return false;
                say(u"HOLDING"_s);
                QThread::sleep(m_options.holdSeconds);
                return false;
            });
            return 0;
        }
        QElapsedTimer running;
        running.start();
        for (int i = 0; m_options.durationMs > 0 ? running.elapsed() < m_options.durationMs : i < m_options.actions;
             ++i) {
            if (mode == u"pedir") {
                act(u"add"_s, [this] { return addItem(); });
                act(u"pedir"_s, [this] { return pedir(); });
            } else if (mode == u"sent-changes") {
                const quint32 pick = m_random.bounded(100);
                if (pick < 35)
                    act(u"add"_s, [this] { return addItem(); });
                else if (pick < 60)
                    act(u"pedir"_s, [this] { return pedir(); });
                else
                    act(u"change sent"_s, [this] { return changeSent(); });
            } else if (mode == u"add") {
                act(u"add"_s, [this] { return addItem(); });
            } else if (mode == u"tap") {
                // a waiter tapping the same article, now and then sending
                if (m_random.bounded(100) < 85)
                    act(u"tap"_s, [this] { return tapItem(); });
                else
                    act(u"pedir"_s, [this] { return pedir(); });
            } else if (mode == u"net") {
                // a waiter adding and sending over a network that fails
                if (m_random.bounded(100) < 70)
                    act(u"add"_s, [this] { return addItem(); });
                else
                    act(u"pedir"_s, [this] { return pedir(); });
            } else if (mode == u"cash") {
                chargeOrReopen();
                QCoreApplication::processEvents();
                QThread::msleep(m_options.pauseMs);
            } else if (mode == u"modify") {
                act(u"modify"_s, [this] { return modifyItem(m_options.item); });
            } else if (mode == u"remove") {
                act(u"remove"_s, [this] { return removeItem(m_options.item); });
            } else if (mode == u"charge") {
                act(u"charge"_s, [this] { return charge(); });
            } else if (mode == u"charge-accounts") {
                if (i >= m_options.accounts.size())
                    break;
                act(u"charge"_s, [this, i] { return chargeNext(m_options.accounts.at(i)); });
            } else if (mode == u"drawer") {
                drawerSessions();
                break;
            } else if (mode == u"close-drawer") {
                act(u"close"_s, [this] {
                    Drawer::Count count;
                    Drawer::countTotal(QString::number(m_options.counted), &count);
                    const Drawer::Result closed =
                        Drawer::close(m_db, {m_options.user, m_options.station, Permissions::fromFlags(u"00001")},
                                      m_options.session, count)
                            .result;
                    return closed == Drawer::Result::Done      ? u"ok"_s
                           : closed == Drawer::Result::NotOpen ? u"refused"_s
                                                               : u"error"_s;
                });
            } else if (mode == u"split") {
                act(u"split"_s, [this] { return split(); });
            } else if (mode == u"reopen" || mode == u"delete-account") {
                const bool reopen = mode == u"reopen";
                act(mode, [this, reopen] { return historyAction(reopen); });
            } else if (mode == u"cancel-account") {
                act(mode, [this] { return cancelAccount(); });
            } else if (mode == u"open-account") {
                act(mode, [this] { return openAccount(); });
            } else if (mode == u"delete-table") {
                act(mode, [this] { return deleteTable(); });
            } else if (mode == u"attach-client") {
                act(u"attach-client"_s, [this] { return attachClient(); });
            } else if (mode == u"add-users") {
                act(u"add-user"_s, [this, i] { return addUser(i); });
            } else if (mode == u"cancel-request" || mode == u"resend-request" || mode == u"delete-request") {
                const bool cancel = mode == u"cancel-request";
                act(mode, [this, cancel] { return requestAction(cancel); });
            } else {
                act(u"mixed"_s, [this] { return mixedAction(); });
            }
        }
        return 0;
    }

private:
    QString outcome(const std::optional<AccountItems::ItemError> &error)
    {
        if (!error)
            return u"ok"_s;
        return error->message.isEmpty() ? u"error"_s : u"refused"_s;
    }

    Database &m_db;
    PrintingFacility &m_printing;
    Options m_options;
    QRandomGenerator m_random;
    qint32 m_splitOff = 0; // the account split off last
    QList<TWayPay> m_ways; // as the charge window lists them
};

// A waiter's phone: the calls its page makes to the phones' server, one at a
// time, each answered (or not) before the next, as the page waits for them.
class Phone
{
public:
    explicit Phone(const Options &options) : m_options(options), m_random(options.seed) {}

    // Registers, waits until an administrator authorizes the phone, logs in,
    // reads the menu and opens the account; false, told, when any of it fails.
    bool logIn()
    {
        const QList<QSslCertificate> certificates =
            QSslCertificate::fromPath(PhoneCertificate::certificatePath(m_options.certFolder));
        if (certificates.isEmpty())
            return failed(u"no certificate in "_s + m_options.certFolder);
        m_trusted = certificates.first();
        const Answer registered =
            call("POST", u"/api/devices/register"_s,
                 {{u"code"_s, m_options.deviceCode}, {u"mark"_s, u"Velarmo"_s}, {u"model"_s, u"station worker"_s}});
        if (registered.status != 200)
            return failed(u"registering: "_s + registered.text);
        // the page asks now and then whether the phone was authorized
        const QString status = u"/api/devices/status?code="_s + m_options.deviceCode;
        QElapsedTimer waiting;
        waiting.start();
        while (!call("GET", status).body.value(u"authorized"_s).toBool()) {
            if (waiting.elapsed() > kAuthorizationWaitMs)
                return failed(u"never authorized"_s);
            QThread::msleep(100);
        }
        const Answer loggedIn = call(
            "POST", u"/api/login"_s,
            {{u"code"_s, m_options.deviceCode}, {u"user"_s, m_options.userName}, {u"password"_s, m_options.password}});
        m_token = loggedIn.body.value(u"token"_s).toString().toLatin1();
        if (loggedIn.status != 200 || m_token.isEmpty())
            return failed(u"login: "_s + loggedIn.text);
        const Answer menu = call("GET", u"/api/menu"_s);
        for (const QJsonValue &category : menu.body.value(u"categories"_s).toArray()) {
            const Answer chosen = call("GET", u"/api/menu/%1"_s.arg(category.toObject().value(u"id"_s).toInt()));
            for (const QJsonValue &article : chosen.body.value(u"articles"_s).toArray())
                m_articles.append(article.toObject().value(u"id"_s).toInt());
        }
        if (m_articles.isEmpty())
            return failed(u"no menu: "_s + menu.text);
        const Answer shown = call("GET", accountPath());
        if (shown.status != 200)
            return failed(u"account: "_s + shown.text);
        show(shown);
        return true;
    }

    // An article of the menu, 1 to 3 of it.
    QString addItem()
    {
        const int article = m_articles.at(int(m_random.bounded(m_articles.size())));
        return outcome(call("POST", accountPath() + u"/items"_s,
                            {{u"article"_s, article}, {u"qty"_s, QString::number(1 + m_random.bounded(3))}}));
    }

    // One more of an item of the account as last shown: a waiter may not
    // lower a quantity without the permission to remove items.
    QString moreOfItem()
    {
        if (m_shown.isEmpty())
            return u"refused"_s;
        const QJsonObject item = m_shown.at(int(m_random.bounded(m_shown.size()))).toObject();
        const std::optional<Money> qty = AccountItems::readDecimal(item.value(u"qty"_s).toString());
        if (!qty)
            return told(u"a quantity shown as "_s + item.value(u"qty"_s).toString());
        const Answer answer = call("PUT", itemPath(item), {{u"qty"_s, AccountItems::editText(*qty + Money::fromInt(1))}});
        // a sent item keeps what the kitchen made: one more is a line of its own
        if (answer.status == 200 && answer.body.contains(u"raised"_s))
            say(u"RAISED %1"_s.arg(answer.body.value(u"item"_s).toInt()));
        return outcome(answer);
    }

    QString noteItem()
    {
        if (m_shown.isEmpty())
            return u"refused"_s;
        const QJsonObject item = m_shown.at(int(m_random.bounded(m_shown.size()))).toObject();
        return outcome(
            call("PUT", itemPath(item) + u"/note"_s, {{u"note"_s, u"sin cebolla %1"_s.arg(m_random.bounded(100))}}));
    }

    // "Pedir": refused when the account had nothing left to send.
    QString pedir() { return outcome(call("POST", accountPath() + u"/send"_s)); }

    int run()
    {
        waitUntil(m_options.startAt);
        for (int i = 0; i < m_options.actions; ++i) {
            const quint32 pick = m_random.bounded(100);
            if (pick < 45)
                timed(u"add"_s, [this] { return addItem(); });
            else if (pick < 60)
                timed(u"modify"_s, [this] { return moreOfItem(); });
            else if (pick < 70)
                timed(u"note"_s, [this] { return noteItem(); });
            else
                timed(u"pedir"_s, [this] { return pedir(); });
            if (m_options.pauseMs > 0)
                QThread::msleep(m_options.pauseMs / 2 + m_random.bounded(m_options.pauseMs));
        }
        call("POST", u"/api/logout"_s);
        return 0;
    }

private:
    struct Answer
    {
        int status = 0; // 0: no HTTP answer at all
        QJsonObject body;
        QString text; // the server's refusal, or what went wrong on the way
    };

    static constexpr int kAnswerWaitMs = 20000;
    static constexpr int kAuthorizationWaitMs = 30000;

    QString accountPath() const { return u"/api/accounts/%1"_s.arg(m_options.account); }
    QString itemPath(const QJsonObject &item) const
    {
        return accountPath() + u"/items/%1"_s.arg(item.value(u"id"_s).toInt());
    }

    // An empty body sends none.
    Answer call(const QByteArray &method, const QString &path, const QJsonObject &body = {})
    {
        QNetworkRequest request(QUrl(u"https://127.0.0.1:%1%2"_s.arg(m_options.phonePort).arg(path)));
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        tls.setCaCertificates({m_trusted});
        request.setSslConfiguration(tls);
        request.setHeader(QNetworkRequest::ContentTypeHeader, u"application/json"_s);
        if (method != "GET")
            request.setRawHeader("X-Velarmo-Phone", "1"); // as the page: changes come with it
        if (!m_token.isEmpty())
            request.setRawHeader("Authorization", "Bearer " + m_token);
        const QByteArray bytes = body.isEmpty() ? QByteArray() : QJsonDocument(body).toJson(QJsonDocument::Compact);
        QNetworkReply *reply = m_network.sendCustomRequest(request, method, bytes);
        QEventLoop loop;
        QTimer timeout;
        timeout.setSingleShot(true);
        QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        QObject::connect(&timeout, &QTimer::timeout, reply, &QNetworkReply::abort);
        timeout.start(kAnswerWaitMs);
        if (!reply->isFinished())
            loop.exec();
        Answer answer;
        answer.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        answer.body = QJsonDocument::fromJson(reply->readAll()).object();
        answer.text = answer.body.value(u"error"_s).toString();
        if (answer.status == 0)
            answer.text = reply->errorString();
        delete reply;
        return answer;
    }

    // The account as an answer shows it, for the next acts on its items.
    void show(const Answer &answer)
    {
        if (answer.body.contains(u"items"_s))
            m_shown = answer.body.value(u"items"_s).toArray();
    }

    // ok for an answer that did it; refused for what the core refuses on the
    // rows as stored (nothing left to send, an item gone or changed on
    // another station meanwhile); anything else is an error the phone shows.
    QString outcome(const Answer &answer)
    {
        show(answer);
        if (answer.status >= 200 && answer.status < 300)
            return u"ok"_s;
        if (answer.status == 400 || answer.status == 404 || answer.status == 409)
            return u"refused"_s;
        return told(u"%1 %2"_s.arg(answer.status).arg(answer.text));
    }

    static QString told(const QString &text)
    {
        say(u"SHOWN error "_s + oneLine(text));
        return u"error"_s;
    }

    static bool failed(const QString &why)
    {
        say(u"FAILED "_s + oneLine(why));
        return false;
    }

    Options m_options;
    QRandomGenerator m_random;
    QNetworkAccessManager m_network;
    QSslCertificate m_trusted;
    QByteArray m_token;
    QList<int> m_articles;
    QJsonArray m_shown;
};

// The server station serving the phones until its standard input closes
// (the harness is done with it, or gone).
int servePhones(QCoreApplication &app, Database &db, PrintingFacility &printing, const Options &options)
{
    PhoneServer::Options serving;
    serving.address = QHostAddress(QHostAddress::LocalHost);
    serving.port = 0;
    serving.certificateFolder = options.certFolder;
    PhoneServer phones(db, options.station, printing, serving);
    QString why;
    if (!phones.start(&why)) {
        say(u"FAILED "_s + oneLine(why));
        return 2;
    }
    say(u"LISTENING %1"_s.arg(phones.port()));
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, &app, [&app, &input] {
        char buffer[256];
        if (::read(STDIN_FILENO, buffer, sizeof buffer) <= 0) {
            input.setEnabled(false);
            app.quit();
        }
    });
    if (options.durationMs > 0)
        QTimer::singleShot(options.durationMs, &app, &QCoreApplication::quit);
    return app.exec();
}

} // namespace

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv); // tickets are measured with fonts
    QCommandLineParser parser;
    parser.addOptions({
        {u"server"_s, u"Firebird server host"_s, u"host"_s, u"127.0.0.1"_s},
        {u"port"_s, u"Firebird server port"_s, u"port"_s},
        {u"path"_s, u"database path on the server"_s, u"path"_s},
        {u"mode"_s,
         u"pedir, mixed, net, cash, add, modify, remove, charge, charge-accounts, drawer, close-drawer, split, cancel-request, resend-request, delete-request, add-users, attach-client, open-account, cancel-account, delete-table, reopen, delete-account, hold, server, serve-phones or phone"_s,
         u"mode"_s, u"mixed"_s},
        {u"account"_s, u"account id"_s, u"id"_s},
        {u"table"_s, u"table id (open-account, delete-table)"_s, u"id"_s, u"0"_s},
        {u"item"_s, u"item id (modify, remove)"_s, u"id"_s, u"0"_s},
        {u"station"_s, u"station id"_s, u"id"_s},
        {u"actions"_s, u"number of actions"_s, u"n"_s, u"100"_s},
        {u"duration"_s, u"run for this many ms instead"_s, u"ms"_s, u"0"_s},
        {u"pause"_s, u"pause between actions, about this many ms"_s, u"ms"_s, u"0"_s},
        {u"hold"_s, u"seconds to hold the account (mode hold)"_s, u"s"_s, u"0"_s},
        {u"start-at"_s, u"start at this time (ms since the epoch)"_s, u"ms"_s, u"0"_s},
        {u"seed"_s, u"random seed"_s, u"n"_s, u"1"_s},
        {u"request"_s, u"kitchen request id (cancel-request, resend-request)"_s, u"id"_s, u"0"_s},
        {u"qty"_s, u"quantity of each item added (0: 1 to 3 at random)"_s, u"n"_s, u"0"_s},
        {u"fail-every"_s, u"the printer refuses every Nth job"_s, u"n"_s, u"0"_s},
        {u"cert-folder"_s, u"the phones' server's certificate folder (serve-phones, phone)"_s, u"dir"_s},
        {u"phone-port"_s, u"the phones' server's port (phone)"_s, u"port"_s, u"0"_s},
        {u"device-code"_s, u"the phone's code (phone)"_s, u"code"_s},
        {u"user"_s, u"the waiter's user name (phone)"_s, u"name"_s},
        {u"password"_s, u"the waiter's password (phone)"_s, u"password"_s},
        {u"accounts"_s, u"the accounts to charge, separated by commas (charge-accounts)"_s, u"ids"_s},
        {u"moves"_s, u"cash moves of each drawer session (drawer)"_s, u"n"_s, u"0"_s},
        {u"user-id"_s, u"the user who acts (2, maria, unless given)"_s, u"id"_s, u"2"_s},
        // not "session": QGuiApplication takes that one for itself
        {u"drawer-session"_s, u"the drawer session to close (close-drawer)"_s, u"id"_s, u"0"_s},
        {u"counted"_s, u"the pesos counted at the close (close-drawer)"_s, u"n"_s, u"0"_s},
    });
    parser.process(app);
    Options options;
    options.mode = parser.value(u"mode"_s);
    options.account = parser.value(u"account"_s).toInt();
    options.item = parser.value(u"item"_s).toInt();
    options.table = quint16(parser.value(u"table"_s).toUInt());
    options.station = quint16(parser.value(u"station"_s).toUInt());
    options.actions = parser.value(u"actions"_s).toInt();
    options.durationMs = parser.value(u"duration"_s).toInt();
    options.pauseMs = parser.value(u"pause"_s).toInt();
    options.holdSeconds = parser.value(u"hold"_s).toInt();
    options.startAt = parser.value(u"start-at"_s).toLongLong();
    options.seed = parser.value(u"seed"_s).toUInt();
    options.qty = parser.value(u"qty"_s).toInt();
    options.request = parser.value(u"request"_s).toInt();
    options.certFolder = parser.value(u"cert-folder"_s);
    options.phonePort = quint16(parser.value(u"phone-port"_s).toUInt());
    options.deviceCode = parser.value(u"device-code"_s);
    options.userName = parser.value(u"user"_s);
    options.password = parser.value(u"password"_s);
    for (const QString &id : parser.value(u"accounts"_s).split(u',', Qt::SkipEmptyParts))
        options.accounts.append(id.toInt());
    options.moves = parser.value(u"moves"_s).toInt();
    options.user = quint16(parser.value(u"user-id"_s).toUInt());
    options.session = parser.value(u"drawer-session"_s).toInt();
    options.counted = parser.value(u"counted"_s).toInt();

    if (options.mode == u"phone") {
        // a phone: no database of its own, only the server station's answers
        Phone phone(options);
        if (!phone.logIn())
            return 2;
        say(u"READY"_s);
        return phone.run();
    }

    TellingMessages messages;
    Log log;
    // what the query layer found out about a lost answer, and its takings-over
    QObject::connect(&log, &Log::lineAppended, [](const QString &line) {
        if (line.startsWith(u"La acción ya estaba guardada"_s) || line.startsWith(u"Pedido "_s) ||
            line.startsWith(u"El pedido "_s) || line.startsWith(u"Conexión "_s))
            say(u"LOG "_s + line);
    });
    Database db(messages, log);
    // the password comes in the environment, never on the command line
    // the stations' account, never the superuser
    const DatabaseCredentials credentials{qEnvironmentVariable("VELARMO_TEST_STATION_USER"),
                                          qEnvironmentVariable("VELARMO_TEST_STATION_PASSWORD")};
    QString error;
    if (!db.open({parser.value(u"server"_s), parser.value(u"port"_s), parser.value(u"path"_s)}, credentials, &error)) {
        say(u"FAILED "_s + oneLine(error));
        return 2;
    }
    TellingPrinting printing({u"Cocina"_s, u"Barra"_s, u"Caja"_s}, parser.value(u"fail-every"_s).toInt());
    say(u"READY"_s);
    if (options.mode == u"serve-phones")
        return servePhones(app, db, printing, options);
    waitUntil(options.startAt);

    if (options.mode == u"server") {
        // the server station, idle: prints what the mobile devices ask for
        db.subscribeRemoteOrder();
        ServerStation server(db, printing, options.station, [] { return QImage(); });
        server.start();
        QTimer::singleShot(options.durationMs, &app, &QCoreApplication::quit);
        return app.exec();
    }
    Worker worker(db, printing, options);
    return worker.run();
}
