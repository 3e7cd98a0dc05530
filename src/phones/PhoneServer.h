#pragma once

#include "data/SqlStatement.h"

#include <QHostAddress>
#include <QImage>
#include <QObject>
#include <QSslCertificate>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class Database;
class PhoneApi;
class PhoneSessions;
class PrintingFacility;

// The waiters' phones' server: HTTPS on one address and port of the server
// station, serving the phones' page (resources under :/phones) and their
// JSON API (PhoneApi) on the station's own thread, between its other work.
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
        std::chrono::milliseconds sessionIdleExpiry = std::chrono::minutes(30);
    };

    // What the general settings ask for: nothing when the server is off, no
    // address is chosen, or the settings cannot be read.
    static std::optional<Options> configured(Database &db, const QString &certificateFolder);

    // idStation: the server station; printing: its printers, for what the
    // phones send to the kitchen and the bar.
    PhoneServer(Database &db, quint16 idStation, PrintingFacility &printing, Options options,
                QObject *parent = nullptr);
    ~PhoneServer() override;

    // Makes the certificate when needed and listens; false with the reason in
    // *error.
    bool start(QString *error = nullptr);
    bool isListening() const;
    // The port listened on (the chosen one when the options said 0).
    quint16 port() const;
    QSslCertificate certificate() const { return m_certificate; }
    PhoneSessions &sessions() { return *m_sessions; }
    // The picture the account tickets the phones ask for print.
    void setLogo(std::function<QImage()> logo);

    static const QList<SqlStatement> &statements();

private:
    class Http;

    Database &m_db;
    Options m_options;
    QSslCertificate m_certificate;
    std::unique_ptr<PhoneSessions> m_sessions;
    std::unique_ptr<PhoneApi> m_api;
    std::unique_ptr<Http> m_http;
    quint16 m_port = 0;
};
