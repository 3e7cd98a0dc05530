/*
 * Lays a text out in rows that fit a width, as the print surface measures it. wrap first makes a
 * list of words, cutting the too-wide ones through pieces when asked, then fills each row greedily
 * from that list.
 */
#include "printing/TicketText.h"

#include "platform/Printing.h"

namespace TicketText {

namespace {

// A word wider than the width as pieces that fit, each as long as it can be
// (one character at least).
QStringList pieces(const PrintSurface &surface, const QString &word, int width)
{
    QStringList result;
    QString piece;
    for (const QChar c : word) {
        // Without the isEmpty test, a character wider than the width would put an empty piece
        // before itself.
        if (!piece.isEmpty() && surface.textWidth(piece + c) > width) {
            result.append(piece);
            piece.clear();
        }
        piece += c;
    }
    if (!piece.isEmpty())
        result.append(piece);
    return result;
}

} // namespace

QStringList wrap(const PrintSurface &surface, const QString &text, int width, LongWords longWords)
{
    QStringList words;
    for (const QString &word : text.split(u' ')) {
        if (longWords == LongWords::Break && surface.textWidth(word) > width)
            words.append(pieces(surface, word, width));
        else
            words.append(word);
    }
    QStringList rows;
    qsizetype next = 0;
    while (next < words.size()) {
        // Taken without measuring, so the outer loop advances even when this word alone is too
        // wide.
        QString row = words.at(next++);
        while (next < words.size()) {
            const QString longer = row + u' ' + words.at(next);
            if (surface.textWidth(longer) > width)
                break;
            row = longer;
            ++next;
        }
        rows.append(row);
    }
    return rows;
}

} // namespace TicketText
