#pragma once

#include <QStringList>

class PrintSurface;

// Text that must fit a width on a ticket, in the surface's current font.
namespace TicketText {

enum class LongWords {
    RunOver, // a word wider than the width is printed whole on its own row
    Break,   // it is broken into rows that fit: nothing is lost at the edge
};

// The rows a text takes in the width: words are split at every blank (runs
// of blanks survive) and put on a row while they fit; every row places at
// least one word or piece of one. An empty text is one empty row.
QStringList wrap(const PrintSurface &surface, const QString &text, int width, LongWords longWords);

} // namespace TicketText
