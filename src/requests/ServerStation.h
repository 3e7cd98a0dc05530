#pragma once

#include <QImage>
#include <QObject>
#include <QTimer>

#include <functional>

class Database;
class PrintingFacility;

// What the server station does for the mobile devices: it prints the account
// tickets they ask for through remote_orders, when REMOTE_ORDER arrives.
//
// The event only reaches a live connection. While nobody works on the server
// station its connection is checked every kWatchIntervalMs; once the database
// is back after a restart the connection is opened again, the subscription
// renewed, and the orders written meanwhile are printed.
class ServerStation final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ServerStation)

public:
    static constexpr int kWatchIntervalMs = 5000;

    // logo: the picture printed on account tickets, asked for at each print.
    ServerStation(Database &db, PrintingFacility &printing, quint16 idStation, std::function<QImage()> logo,
                  QObject *parent = nullptr);

    void start();
    void stop();
    bool isActive() const { return m_active; }

    // The queue is read and printed now (the event handler).
    void printOrders();

private:
    Database &m_db;
    PrintingFacility &m_printing;
    quint16 m_idStation;
    std::function<QImage()> m_logo;
    QTimer m_watch;
    bool m_active = false;
};
