#pragma once

#include <QHostAddress>
#include <QSslCertificate>
#include <QSslKey>
#include <QString>

#include <optional>

// The server station's own certificate for the phones' HTTPS: self-signed,
// made with the openssl command the first time it is needed, for the one
// address the server listens on. The phones trust it once, when the browser
// asks; nobody else on the network can read the passwords and tokens that
// go by.
//
// The files live in folder (the user's data folder in the program):
// phones-cert.pem and phones-key.pem, the key readable by its owner only.
// It is an end entity (CA:FALSE, for a server), never an authority that
// could vouch for others. A certificate made for another address, as an
// authority, or near its end, is made again.
namespace PhoneCertificate {

struct Pair
{
    QSslCertificate certificate;
    QSslKey key;
};

// The folder's pair for address, made first when missing or not fit; on
// failure nothing, with the reason in *error.
std::optional<Pair> ensure(const QString &folder, const QHostAddress &address, QString *error = nullptr);

QString certificatePath(const QString &folder);
QString keyPath(const QString &folder);

// The SHA-256 fingerprint of the folder's certificate as browsers show it
// ("AB:CD:…", 32 pairs), for a phone's user to check before trusting it;
// nothing while the folder holds none.
std::optional<QString> fingerprint(const QString &folder);

} // namespace PhoneCertificate
