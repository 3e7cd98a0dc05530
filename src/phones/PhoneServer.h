#pragma once

#include "data/SqlStatement.h"
#include "phones/PhoneCertificate.h"
#include "phones/PhoneConnection.h"
#include "phones/PhoneSessions.h"

#include <QHostAddress>
#include <QImage>
#include <QMutex>
#include <QObject>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class Database;
class PhoneListener;
class PhoneWorkers;
class PrintingFacility;
class QThread;

// The waiters' phones' server: HTTPS on one address and port of the server
// station, serving the phones' page (resources under :/phones) and their
// JSON API (PhoneApi). Nothing of it runs on the station's own thread: the
// connections (PhoneListener, PhoneConnection) have a thread of their own,
// the calls are done by PhoneWorkers, each thread on its own connection to
// the station's database.
class PhoneServer final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PhoneServer)

public:
    struct Options
    {
        QHostAddress address; // never Any: one network only
        quint16 port = 8443;  // 0: any free port (tests)
        QString certificateFolder;
        std::chrono::milliseconds sessionIdleExpiry = PhoneSessions::kDefaultIdleExpiry;
        std::chrono::milliseconds sessionLifetime = PhoneSessions::kDefaultLifetime;
        // how long a registration waits for an administrator before it is let go
        std::chrono::milliseconds waitingTime = PhoneGuard::kDefaultWaitingTime;
        int workers = 8;
    };

    // What the general settings ask for: nothing when the server is off, no
    // address is chosen, or the settings cannot be read.
    static std::optional<Options> configured(Database &db, const QString &certificateFolder);

    // db: the server station's connection, whose database the phones' own
    // connections open (it is not used by them); idStation: the server
    // station; printing: its printers, for what the phones send to the
    // kitchen and the bar.
    PhoneServer(Database &db, quint16 idStation, PrintingFacility &printing, Options options,
                QObject *parent = nullptr);
    ~PhoneServer() override;

    // Makes the certificate when needed, opens the connections and listens;
    // false with the reason in *error.
    bool start(QString *error = nullptr);
    bool isListening() const;
    // The port listened on (the chosen one when the options said 0).
    quint16 port() const;
    QSslCertificate certificate() const { return m_certificate; }
    PhoneSessions &sessions() { return *m_sessions; }
    // The picture the account tickets the phones ask for print: taken now,
    // on the caller's thread, and kept for the phones' threads.
    void setLogo(const QImage &logo);

    static const QList<SqlStatement> &statements();
    // The TLS the phones are offered: the pair, forward-secret suites only.
    static QSslConfiguration tlsConfiguration(const PhoneCertificate::Pair &pair);

private:
    // On the connections' thread.
    void serve(PhoneConnection *connection, const PhoneConnection::Request &request);
    void stop();
    QImage logo() const;

    Database &m_db;
    quint16 m_idStation;
    PrintingFacility &m_printing;
    Options m_options;
    QSslCertificate m_certificate;
    std::unique_ptr<PhoneSessions> m_sessions;
    std::unique_ptr<PhoneWorkers> m_workers;
    std::unique_ptr<QThread> m_network;
    QObject *m_networkContext = nullptr; // lives on m_network
    PhoneListener *m_listener = nullptr; // lives on m_network
    quint16 m_port = 0;
    mutable QMutex m_logoMutex;
    QImage m_logo;
};
