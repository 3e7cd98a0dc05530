/*
 * Checks the values the program reads from the machine it runs on: the identifier, the computer
 * name and the local address. They differ from host to host, so the tests work out what to expect
 * from Qt and the machine id files, or check only the form. A host that lacks an identifier or an
 * address is allowed for, by a skip or an early return.
 */
#include "platform/Platform.h"
#include "shell/StationCode.h"

#include <QFile>
#include <QHostAddress>
#include <QRegularExpression>
#include <QSysInfo>
#include <QTest>

using namespace Qt::StringLiterals;

class TestPlatform final : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void overrideReplacesIdentifier_data();
    void overrideReplacesIdentifier();
    void machineIdentifierIsStableHex();
    void computerNameIsShortHostName();
    void localAddressIsEmptyOrDottedIpv4();

private:
    static QString machineIdPrefix();
};

void TestPlatform::cleanup()
{
    // Qt Test runs the slots in one process, so a value set by one test would otherwise still be
    // there for the next.
    qunsetenv(Platform::processorIdOverrideVariable);
}

// What the machine id files hold, as the identifier should show it; empty
// when neither holds 16 hexadecimal digits (a bare container, say).
QString TestPlatform::machineIdPrefix()
{
    static const QRegularExpression hex16(u"^[0-9a-fA-F]{16}"_s);
    for (const auto &path : {u"/etc/machine-id"_s, u"/var/lib/dbus/machine-id"_s}) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            continue;
        // A file without the digits, an empty one for example, doesn't end the search: the loop
        // goes on to the second path.
        const QRegularExpressionMatch match = hex16.match(QString::fromLatin1(file.readAll()).trimmed());
        if (match.hasMatch())
            return match.captured().toUpper();
    }
    return {};
}

void TestPlatform::overrideReplacesIdentifier_data()
{
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<QString>("identifier");

    QTest::newRow("another station") << "0123456789ABCDEF"_ba << u"0123456789ABCDEF"_s;
    QTest::newRow("trimmed, case kept") << "  bfebfbff000906ea\n"_ba << u"bfebfbff000906ea"_s;
    // A bad identifier passes through, so the caller's conversion error can be played.
    QTest::newRow("not convertible") << "ERROR:"_ba << u"ERROR:"_s;
}

void TestPlatform::overrideReplacesIdentifier()
{
    QFETCH(QByteArray, value);
    QFETCH(QString, identifier);

    qputenv(Platform::processorIdOverrideVariable, value);
    QCOMPARE(Platform::processorIdentifier(), identifier);
}

void TestPlatform::machineIdentifierIsStableHex()
{
    // An empty override counts as none.
    qputenv(Platform::processorIdOverrideVariable, QByteArray());
    const QString identifier = Platform::processorIdentifier();
    if (identifier.isEmpty())
        QSKIP("This machine has neither a machine id nor a readable processor signature");

    QVERIFY2(QRegularExpression(u"^[0-9A-F]{16}$"_s).match(identifier).hasMatch(), qPrintable(identifier));
    QCOMPARE(Platform::processorIdentifier(), identifier);
    // Ties the two halves together: what is read here must have the form stationCode() converts.
    QVERIFY(stationCode(identifier).has_value());

    // With a machine id the identifier comes from it, not from the processor model.
    if (const QString machineId = machineIdPrefix(); !machineId.isEmpty())
        QCOMPARE(identifier, machineId);
}

void TestPlatform::computerNameIsShortHostName()
{
    const QString name = Platform::computerName();
    QVERIFY2(name.size() <= 15, qPrintable(name));
    QVERIFY(!name.contains(u'.'));
    const QString host = QSysInfo::machineHostName();
    // For the host "caja.example.lan" the name "caja" passes. A host name that is empty or starts
    // with a dot has no first label to demand.
    if (!host.isEmpty() && !host.startsWith(u'.'))
        QVERIFY2(!name.isEmpty() && host.startsWith(name), qPrintable(host));
}

void TestPlatform::localAddressIsEmptyOrDottedIpv4()
{
    const QString address = Platform::localAddress();
    if (address.isEmpty())
        return;
    QVERIFY2(QRegularExpression(u"^\\d{1,3}(\\.\\d{1,3}){3}$"_s).match(address).hasMatch(), qPrintable(address));
    const QHostAddress parsed(address);
    QCOMPARE(parsed.protocol(), QAbstractSocket::IPv4Protocol);
    QCOMPARE(parsed.toString(), address);
}

QTEST_GUILESS_MAIN(TestPlatform)
#include "TestPlatform.moc"
