/*
 * Keeps a certificate and its private key as two PEM files in a folder and replaces them when they
 * no longer serve. ensure reads the pair and judges it with isFor; if either step fails, make has
 * openssl write both files and ensure reads them back. Nothing is cached in memory, so each call
 * goes by what is on the disk.
 */
#include "phones/PhoneCertificate.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSslCertificateExtension>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace PhoneCertificate {

namespace {

// Ten years: a restaurant should not find its phones locked out by a date.
constexpr int kValidDays = 3650;
// Made again this long before its end.
constexpr int kRenewDaysBefore = 30;
// waitForFinished blocks its caller, so this is also the longest that ensure can hold up the
// thread while openssl runs.
constexpr int kOpensslTimeoutMs = 60000;

// An end entity: one made as an authority (as earlier versions made it)
// could vouch for any other certificate once a phone trusted it.
bool isEndEntity(const QSslCertificate &certificate)
{
    const QList<QSslCertificateExtension> extensions = certificate.extensions();
    // A certificate without basicConstraints fails too and is made again. isSupported() is asked
    // first because only then does Qt give the value as a map with "ca" in it.
    return std::any_of(extensions.cbegin(), extensions.cend(), [](const QSslCertificateExtension &e) {
        return e.name() == u"basicConstraints"_s && e.isSupported() && !e.value().toMap().value(u"ca"_s).toBool();
    });
}

bool isFor(const QSslCertificate &certificate, const QHostAddress &address)
{
    // With 3650 days of validity and 30 of margin, a certificate stops being fit after about 3620
    // days.
    if (certificate.isNull() || certificate.expiryDate() < QDateTime::currentDateTimeUtc().addDays(kRenewDaysBefore) ||
        !isEndEntity(certificate))
        return false;
    const auto names = certificate.subjectAlternativeNames();
    for (auto it = names.cbegin(); it != names.cend(); ++it) {
        // Only the alternative names of IP type count, not the common name. Both sides are
        // compared as QHostAddress, so a different spelling of the same address still matches.
        if (it.key() == QSsl::IpAddressEntry && QHostAddress(it.value()) == address)
            return true;
    }
    return false;
}

std::optional<Pair> read(const QString &folder)
{
    QFile certificateFile(certificatePath(folder));
    QFile keyFile(keyPath(folder));
    if (!certificateFile.open(QIODevice::ReadOnly) || !keyFile.open(QIODevice::ReadOnly))
        return std::nullopt;
    // The key is read as RSA because make asks for rsa:2048; another kind of key there would fail
    // to load here.
    Pair pair{QSslCertificate(&certificateFile, QSsl::Pem), QSslKey(&keyFile, QSsl::Rsa, QSsl::Pem)};
    if (pair.certificate.isNull() || pair.key.isNull())
        return std::nullopt;
    return pair;
}

// Writes to *error without checking it, so the pointer must not be null; ensure passes its own
// string.
bool make(const QString &folder, const QHostAddress &address, QString *error)
{
    if (!QDir().mkpath(folder)) {
        *error = u"No se pudo crear la carpeta %1."_s.arg(folder);
        return false;
    }
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // the key file exists, owner-only, before openssl writes into it: no moment when others may read it
    const QString key = keyPath(folder);
    // An old key is deleted rather than reused, so the new file does not inherit its permissions.
    QFile::remove(key);
    {
        // The inner block closes the file before openssl opens it by name.
        QFile file(key);
        if (!file.open(QIODevice::WriteOnly) ||
            !file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
            *error = u"No se pudo crear el archivo %1."_s.arg(key);
            return false;
        }
    }
    QProcess openssl;
    // The arguments go as a list without a shell, so a folder with spaces needs no quoting. -nodes
    // leaves the key without a passphrase, which read does not supply. subjectAltName and CA:FALSE
    // are what isFor and isEndEntity look for: without them every ensure would make the pair
    // again.
    openssl.start(u"openssl"_s,
                  {u"req"_s, u"-x509"_s, u"-newkey"_s, u"rsa:2048"_s, u"-nodes"_s, u"-sha256"_s, u"-days"_s,
                   QString::number(kValidDays), u"-subj"_s, u"/CN=Velarmo %1"_s.arg(address.toString()), u"-addext"_s,
                   u"subjectAltName=IP:%1"_s.arg(address.toString()), u"-addext"_s,
                   u"basicConstraints=critical,CA:FALSE"_s, u"-addext"_s,
                   u"keyUsage=critical,digitalSignature,keyEncipherment"_s, u"-addext"_s,
                   u"extendedKeyUsage=serverAuth"_s, u"-keyout"_s, key, u"-out"_s,
                   certificatePath(folder)});
    // Covers an openssl that could not start, ran out of time, crashed or returned an error code.
    if (!openssl.waitForFinished(kOpensslTimeoutMs) || openssl.exitStatus() != QProcess::NormalExit ||
        openssl.exitCode() != 0) {
        // Ends a process still running after the timeout, which could otherwise go on writing the
        // files.
        openssl.kill();
        *error = u"No se pudo crear el certificado con openssl: %1"_s.arg(
            openssl.error() == QProcess::FailedToStart ? u"no está instalado."_s
                                                       : QString::fromLocal8Bit(openssl.readAllStandardError()));
        return false;
    }
    // Set once more in case openssl changed the permissions while writing.
    QFile::setPermissions(key, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return true;
}

} // namespace

QString certificatePath(const QString &folder)
{
    return QDir(folder).filePath(u"phones-cert.pem"_s);
}

std::optional<QString> fingerprint(const QString &folder)
{
    QFile file(certificatePath(folder));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QSslCertificate certificate(&file, QSsl::Pem);
    if (certificate.isNull())
        return std::nullopt;
    // The digest covers the whole certificate, so a renewed one shows a different fingerprint,
    // even for the same address.
    return QString::fromLatin1(certificate.digest(QCryptographicHash::Sha256).toHex(':').toUpper());
}

QString keyPath(const QString &folder)
{
    return QDir(folder).filePath(u"phones-key.pem"_s);
}

std::optional<Pair> ensure(const QString &folder, const QHostAddress &address, QString *error)
{
    QString reason;
    // A pair that is fit returns here without starting openssl and leaves *error untouched.
    if (std::optional<Pair> pair = read(folder); pair && isFor(pair->certificate, address))
        return pair;
    if (!make(folder, address, &reason)) {
        if (error)
            *error = reason;
        return std::nullopt;
    }
    // Read back from the files, so an unreadable result shows up now and not at the next start.
    std::optional<Pair> pair = read(folder);
    if (!pair && error)
        *error = u"El certificado creado no se pudo leer."_s;
    return pair;
}

} // namespace PhoneCertificate
