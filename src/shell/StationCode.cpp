/*
 * Converts the identifier pair by pair and gives up at the first character that is not
 * hexadecimal.
 */
#include "shell/StationCode.h"

using namespace Qt::StringLiterals;

namespace {

constexpr int pairCount = 8;

int hexValue(QChar c)
{
    if (c >= u'0' && c <= u'9')
        return c.unicode() - u'0';
    if (c >= u'A' && c <= u'F')
        return c.unicode() - u'A' + 10;
    if (c >= u'a' && c <= u'f')
        return c.unicode() - u'a' + 10;
    return -1;
}

} // namespace

std::optional<QString> stationCode(const QString &processorId)
{
    static const QString digits = u"0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ"_s;
    // Guards the at() calls below, which reach index 15.
    if (processorId.size() < 2 * pairCount)
        return std::nullopt;
    QString code;
    code.reserve(2 * pairCount);
    for (int i = 0; i < pairCount; ++i) {
        const int high = hexValue(processorId.at(2 * i));
        const int low = hexValue(processorId.at(2 * i + 1));
        if (high < 0 || low < 0)
            return std::nullopt;
        // "BF" is 11 * 16 + 15 = 191, and 191 = 5 * 36 + 11 gives "5B"; the largest value, 255,
        // gives "73", so two digits suffice.
        const int value = high * 16 + low;
        code += digits.at(value / 36);
        code += digits.at(value % 36);
    }
    return code;
}
