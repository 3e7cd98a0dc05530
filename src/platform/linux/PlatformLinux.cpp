#include "platform/Platform.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QHostInfo>
#include <QNetworkInterface>
#include <QStandardPaths>
#include <QSysInfo>

#include <algorithm>

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#endif

using namespace Qt::StringLiterals;

namespace {

constexpr qsizetype identifierLength = 16;
constexpr qsizetype computerNameLength = 15;

bool isHexDigit(QChar c)
{
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

// The machine id is written once when the system is installed, so two PCs
// with the same processor model still get two identifiers. Its first 16
// digits are plenty to tell the PCs of one restaurant apart.
QString fromMachineId()
{
    for (const auto &path : {u"/etc/machine-id"_s, u"/var/lib/dbus/machine-id"_s}) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QString id = QString::fromLatin1(file.readLine(256)).trimmed().left(identifierLength);
        if (id.size() == identifierLength && std::all_of(id.cbegin(), id.cend(), isHexDigit))
            return id.toUpper();
    }
    return {};
}

// The processor's feature flags and signature, in the form the Windows
// management tools print as the processor id (EDX then EAX of leaf 1).
QString fromCpuid()
{
#if defined(__x86_64__) || defined(__i386__)
    unsigned int eax = 0, ebx = 0, ecx = 0, edx = 0;
    if (__get_cpuid(1, &eax, &ebx, &ecx, &edx) != 0)
        return u"%1%2"_s.arg(edx, 8, 16, QChar(u'0')).arg(eax, 8, 16, QChar(u'0')).toUpper();
#endif
    return {};
}

} // namespace

QString Platform::processorIdentifier()
{
    const QString override = qEnvironmentVariable(processorIdOverrideVariable).trimmed();
    if (!override.isEmpty())
        return override;
    if (QString id = fromMachineId(); !id.isEmpty())
        return id;
    return fromCpuid();
}

QString Platform::computerName()
{
    const QString host = QSysInfo::machineHostName();
    return host.section(u'.', 0, 0).left(computerNameLength);
}

QString Platform::localAddress()
{
    // Debian maps the host name to a loopback address (127.0.1.1) in
    // /etc/hosts, where Windows answers with the network address other
    // stations use. So a loopback answer gives way to the first network
    // address of the machine's own interfaces.
    const QString host = QSysInfo::machineHostName();
    if (host.isEmpty())
        return {};
    const QHostInfo info = QHostInfo::fromName(host);
    if (info.error() != QHostInfo::NoError)
        return {};
    auto isIpv4 = [](const QHostAddress &address) { return address.protocol() == QAbstractSocket::IPv4Protocol; };
    const QList<QHostAddress> addresses = info.addresses();
    const auto first = std::find_if(addresses.cbegin(), addresses.cend(), isIpv4);
    if (first == addresses.cend())
        return {};
    if (!first->isLoopback())
        return first->toString();
    const QList<QHostAddress> own = QNetworkInterface::allAddresses();
    const auto network = std::find_if(own.cbegin(), own.cend(), [&](const QHostAddress &address) {
        return isIpv4(address) && !address.isLoopback();
    });
    return network == own.cend() ? first->toString() : network->toString();
}

void Platform::prepareDatabaseEngine()
{
    // Debian keeps the embedded engine's locks in /tmp/firebird, writable by
    // the firebird group only. An embedded database is opened by one process
    // at a time, so a folder of one's own shares nothing that matters.
    const QFileInfo shared(QStringLiteral("/tmp/firebird"));
    if (!qEnvironmentVariableIsEmpty("FIREBIRD_LOCK") || !shared.exists() || shared.isWritable())
        return;
    QString base = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (base.isEmpty())
        base = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    const QString own = base + QStringLiteral("/velarmo-firebird");
    if (QDir().mkpath(own))
        qputenv("FIREBIRD_LOCK", QFile::encodeName(own));
}
