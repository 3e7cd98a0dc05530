#pragma once

#include "platform/Printing.h"

// The printing facility on the CUPS queues of this machine.
//
// Tickets are laid out at 203 dpi, the density of thermal receipt printers,
// whatever the queue reports: they place text in device pixels, so the
// resolution is chosen here. The page's width is the queue's paper: its
// printable width is the ticket's W, the left margin sets it in place; a
// queue without roll media gets an 80 mm roll (72 mm printable, 575 pixels).
// The page is as long as what was drawn on it.
//
// An ESC/POS printer on a raw queue gets the same drawing laid out as wide
// as its dots at its own density, rasterised by the program and sent as one
// raw job with its cut; its drawer pulse is a raw job too, and one the
// queue has not handed over within JobWaitMs is cancelled. A printer on the
// network is asked how it is on its own port (PrinterStatus), found from
// the queue's device URI; a USB one is never asked.
//
// Fonts are the fontconfig families of the machine; Qt 6 has no per-printer
// font list.
//
// Ending a document renders it into a PDF, hands it to CUPS and follows the
// job for at most JobWaitMs: end() is false when CUPS refuses the document
// or aborts or cancels the job in that time. A job still queued or printing
// then (a printer off or out of paper) is the queue's business.
class QtPrinting final : public PrintingFacility
{
public:
    static constexpr int Resolution = 203; // dots per inch
    static constexpr int JobWaitMs = 2000;

    QtPrinting() = default;
    Q_DISABLE_COPY_MOVE(QtPrinting)

    // QPrinterInfo asks CUPS again on every call.
    QStringList printers() override;
    // Nothing when the printer is not installed (looked up here, letter case
    // ignored: Qt would silently print on the default printer instead) or
    // when the job cannot start.
    std::unique_ptr<PrintSurface> begin(const QString &printer, const QString &documentName) override;
    std::unique_ptr<PrintSurface> beginEscPos(const EscPosPrinter &printer, const QString &documentName) override;
    bool openDrawer(const QString &queue, const DrawerPulse &pulse) override;
    QList<PrinterState> states(const QStringList &queues) override;
    // The font families, with a trailing " [foundry]" removed, without
    // duplicates, in the order the font database gives them.
    QStringList fonts() override;
    // The queue's paper as its tickets are laid out (see above); nothing
    // when the printer is not installed.
    std::optional<PaperWidth> paperWidth(const QString &printer) override;

private:
    // The installed queue's own name, letter case ignored; empty when none.
    QString installedQueue(const QString &printer);
};
