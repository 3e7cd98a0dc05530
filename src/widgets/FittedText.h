#pragma once

#include <QString>

class QFont;
class QLabel;
class QSize;

// Menu cards and tiles are small and fixed; names are not. A fitted text is
// set on a label at the largest pixel size, from the label's own font size
// down to the smallest, at which all of it shows inside the label's room
// (words are never broken; descenders and accents stay in). When even the
// smallest size is too large, the text is cut to the lines that fit, the
// last one ending in "…", and the whole text becomes the label's tooltip.
// Set the label's geometry, font, alignment and word wrap first.
void setFittedText(QLabel *label, const QString &text, int smallestPixelSize = 9);

// Whether text drawn in that font fits a room of that size with those
// alignment flags (Qt::TextWordWrap included when the text wraps).
bool textFits(const QFont &font, const QSize &room, int flags, const QString &text);
