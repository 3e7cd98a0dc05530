#pragma once

#include <QColor>
#include <QString>
#include <QStringList>

// The colour of a category as stored in categories.color: the categories
// editor writes one of its twenty names, and the menu paints its tiles with
// what the text reads as. Older rows may hold a number instead, which reads
// too.
namespace ColourNames {

// The twenty names the editor offers, in its order ("clBlack" ... "clMedGray").
const QStringList &names();
// The colour of names().at(index).
QColor colourAt(qsizetype index);
// Its name as the user reads it, in Spanish ("Negro" for "clBlack").
QString captionAt(qsizetype index);

// One of the twenty names (case ignored) or a number, decimal or hexadecimal
// with a leading "$" or "0x", holding blue in its high byte and red in its
// low byte ("$0000FF" and "255" are red). Surrounding blanks are ignored. An
// invalid colour for anything else, negative numbers and numbers above
// $FFFFFF included.
QColor fromText(const QString &text);

// The entry of names() whose colour the text reads as (the twenty colours
// are all different), -1 when it reads as none of them.
qsizetype indexOf(const QString &text);

} // namespace ColourNames
