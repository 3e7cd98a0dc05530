#pragma once

#include "data/SqlStatement.h"

#include <QElapsedTimer>
#include <QImage>
#include <QObject>
#include <QTimer>

#include <functional>

class Database;
class PrintingFacility;

// What the server station does for the others:
// - it prints the account tickets the mobile devices ask for through
//   remote_orders, when REMOTE_ORDER arrives;
// - every kWatchIntervalMs it checks its connection (the event only reaches a
//   live one: once the database is back after a restart the connection is
//   opened again, the subscription renewed, and the orders written meanwhile
//   are printed), prints the requests whose claim lapsed (PrintClaims.h),
//   and ends the transactions that stations which stopped or vanished left
//   holding rows (kStuckTransactionSeconds);
// - now and then it deletes the done actions of days ago.
class ServerStation final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ServerStation)

public:
    static constexpr int kWatchIntervalMs = 2000;
    // No unit of work of a live station lasts this long: each one ends within
    // the answer time-out (10 s by default) or is cut. A read-write
    // transaction this old belongs to a station that is stopped, hung, or
    // gone from the network, and holds rows others wait for.
    static constexpr int kStuckTransactionSeconds = 20;
    static constexpr int kDoneActionsKeptDays = 3;
    static constexpr int kCleanupIntervalMs = 10 * 60 * 1000;

    // logo: the picture printed on account tickets, asked for at each print.
    ServerStation(Database &db, PrintingFacility &printing, quint16 idStation, std::function<QImage()> logo,
                  QObject *parent = nullptr);

    void start();
    void stop();
    bool isActive() const { return m_active; }

    // The queue is read and printed now (the event handler).
    void printOrders();
    // One round of the watch.
    void watch();
    // Ends the stuck transactions of other stations; how many.
    int endStuckTransactions();

    static const QList<SqlStatement> &statements();

private:
    Database &m_db;
    PrintingFacility &m_printing;
    quint16 m_idStation;
    std::function<QImage()> m_logo;
    QTimer m_watch;
    QElapsedTimer m_lastCleanup;
    bool m_active = false;
};
