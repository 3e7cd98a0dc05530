/*
 * Checks stationCode(), which turns the first 16 hexadecimal digits of an identifier into a code
 * of 16 characters. Each pair of digits is read as a number and written as two digits of base 36,
 * and two are enough because FF = 255 = 7 * 36 + 3. Anything that doesn't start with 16 such
 * digits must give no code at all.
 */
#include "shell/StationCode.h"

#include <QTest>

using namespace Qt::StringLiterals;

class TestStationCode final : public QObject
{
    Q_OBJECT

private slots:
    void convertsIdentifier_data();
    void convertsIdentifier();
    void rejectsIdentifier_data();
    void rejectsIdentifier();
};

void TestStationCode::convertsIdentifier_data()
{
    QTest::addColumn<QString>("processorId");
    QTest::addColumn<QString>("code");

    // BF = 191 = 5 * 36 + 11 -> 5B, EB = 235 -> 6J, FB = 251 -> 6Z, FF = 255 -> 73 ...
    QTest::newRow("typical processor") << u"BFEBFBFF000906EA"_s << u"5B6J6Z730009066I"_s;
    QTest::newRow("lower-case digits") << u"bfebfbff000906ea"_s << u"5B6J6Z730009066I"_s;
    QTest::newRow("mixed case") << u"bFeBfBfF000906eA"_s << u"5B6J6Z730009066I"_s;
    QTest::newRow("all zero") << u"0000000000000000"_s << u"0000000000000000"_s;
    QTest::newRow("all FF, highest digits") << u"FFFFFFFFFFFFFFFF"_s << u"7373737373737373"_s;
    // Pairs on both sides of each carry: 23 = 35 -> 0Z and 24 = 36 -> 10, 47 = 71 -> 1Z and 48 =
    // 72 -> 20, 6B = 107 -> 2Z and 6C = 108 -> 30.
    QTest::newRow("pair boundaries of base 36") << u"232447486B6C0A09"_s << u"0Z101Z202Z300A09"_s;
    QTest::newRow("longer than 16, rest ignored") << u"BFEBFBFF000906EA0011"_s << u"5B6J6Z730009066I"_s;
    QTest::newRow("non-hex after the 16th") << u"BFEBFBFF000906EA-XYZ"_s << u"5B6J6Z730009066I"_s;
}

void TestStationCode::convertsIdentifier()
{
    QFETCH(QString, processorId);
    QFETCH(QString, code);

    const std::optional<QString> result = stationCode(processorId);
    QVERIFY(result.has_value());
    QCOMPARE(*result, code);
}

void TestStationCode::rejectsIdentifier_data()
{
    QTest::addColumn<QString>("processorId");

    QTest::newRow("empty, no identifier read") << QString();
    QTest::newRow("15 digits") << u"BFEBFBFF000906E"_s;
    QTest::newRow("error text of a missing command") << u"command not found"_s;
    QTest::newRow("non-hex in the last pair") << u"BFEBFBFF000906EG"_s;
    QTest::newRow("non-hex in the first position") << u"XFEBFBFF000906EA"_s;
    QTest::newRow("blank inside") << u"BFEBFBFF 000906EA"_s;
    QTest::newRow("leading blank") << u" BFEBFBFF000906EA"_s;
    // A general number parser could read "+F" as 15, so the characters themselves have to be
    // digits.
    QTest::newRow("sign") << u"+FEBFBFF000906EA"_s;
    QTest::newRow("0x prefix") << u"0xBFEBFBFF000906"_s;
    // U+0661 counts as a digit for QChar::isDigit(), but it is not one of 0-9 or A-F.
    QTest::newRow("non-ASCII digit") << u"BFEBFBFF000906E\u0661"_s;
}

void TestStationCode::rejectsIdentifier()
{
    QFETCH(QString, processorId);

    QCOMPARE(stationCode(processorId), std::nullopt);
}

QTEST_GUILESS_MAIN(TestStationCode)
#include "TestStationCode.moc"
