#pragma once

#include "platform/Printing.h"

#include <QString>
#include <QtGlobal>

// The pen of a ticket drawn like the account ticket: the current line's top
// Y, the line height L and the placements. A text wider than the room left of
// its anchor starts at 0, so its beginning stays on the paper.
class TicketPen final
{
public:
    explicit TicketPen(PrintSurface &surface) : s(surface), W(surface.pageWidth()), C(W / 2) {}

    PrintSurface &s;
    const int W;
    const int C;
    int Y = 0;
    int L = 0;

    void measureLine() { L = s.textHeight(QStringLiteral("I")); }
    void setSize(int size)
    {
        PrintFont f = s.font();
        f.size = size;
        s.setFont(f);
    }
    void setBold(bool bold)
    {
        PrintFont f = s.font();
        f.bold = bold;
        s.setFont(f);
    }

    void at(int x, const QString &text) { s.textOut(qMax(0, x), Y, text); }
    void centred(const QString &text) { at(C - s.textWidth(text) / 2, text); }
    void rightOn(int edge, const QString &text) { at(edge - s.textWidth(text), text); }
    void right(const QString &text) { rightOn(W, text); }

    void dashedRule()
    {
        const QString dash = QStringLiteral("-");
        const int step = s.textWidth(dash);
        if (step <= 0)
            return;
        for (int x = 0; x + step <= W; x += step)
            s.textOut(x, Y, dash);
    }

    // The business's name heading the ticket, centred in bold two points
    // over the configured font, then a blank line; nothing without a name.
    void businessName(const PrintFont &configured, const QString &name)
    {
        if (name.isEmpty())
            return;
        s.setFont({configured.name, configured.size + 2, true, configured.italic});
        centred(name);
        s.setFont(configured);
        Y += 2 * L;
    }
};
