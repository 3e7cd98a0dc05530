#pragma once

#include "data/Money.h"
#include "support/RecordingPrinting.h"

#include <QMap>
#include <QRegularExpression>
#include <QStringList>

#include <algorithm>

// What a request ticket told the kitchen or the bar, read back from what was
// drawn: each item line is a quantity and, right of it, the article; a
// "CANCELACION" takes its quantities off. As "description" -> quantity.
inline QMap<QString, Money> toldLines(const RecordingPrinting::Document &document)
{
    static const QRegularExpression quantity(QStringLiteral("^[0-9][0-9,]*(\\.[0-9]+)?$"));
    const QStringList all = document.allTexts();
    const bool taken = all.contains(QStringLiteral("CANCELACION"));
    QMap<int, QList<RecordingPrinting::Text>> rows;
    for (const RecordingPrinting::Text &text : document.texts)
        rows[text.y].append(text);
    QMap<QString, Money> told;
    for (QList<RecordingPrinting::Text> &row : rows) {
        std::sort(row.begin(), row.end(), [](const auto &a, const auto &b) { return a.x < b.x; });
        if (row.size() < 2 || !quantity.match(row.first().text).hasMatch())
            continue;
        const Money qty = *Money::parse(row.first().text);
        told[row.at(1).text] += taken ? -qty : qty;
    }
    return told;
}
