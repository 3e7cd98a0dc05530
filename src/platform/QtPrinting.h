#pragma once

#include "platform/Printing.h"

// The printing facility on Qt Print Support: the CUPS queues of this machine.
//
// Every document is laid out for an 80 mm thermal roll at 203 dpi, the
// density of the receipt printers the stations use, whatever resolution the
// queue reports: the tickets place text in device pixels, so the resolution is
// chosen here and not left to the driver (Qt's "high resolution" would mean
// 1200 dpi and a page 3783 pixels wide). The page is about 640 pixels wide.
//
// Fonts are the fontconfig families of the machine; Qt 6 has no per-printer
// font list.
//
// Ending a document hands it to CUPS and returns at once: nothing waits for
// the printer. end() is false when the document could not be finished; what
// happens to the job afterwards (a printer off or out of paper) is the
// queue's business, and Qt does not report a job that CUPS refuses.
class QtPrinting final : public PrintingFacility
{
public:
    static constexpr int Resolution = 203; // dots per inch
    static constexpr double RollWidthMm = 80.0;
    // Tall enough for a long request; a roll printer cuts after the content.
    static constexpr double PageHeightMm = 297.0;

    QtPrinting() = default;
    Q_DISABLE_COPY_MOVE(QtPrinting)

    // QPrinterInfo asks CUPS again on every call.
    QStringList printers() override;
    // Nothing when the printer is not installed (looked up here, letter case
    // ignored: Qt would silently print on the default printer instead) or
    // when the job cannot start.
    std::unique_ptr<PrintSurface> begin(const QString &printer, const QString &documentName) override;
    // The font families, with a trailing " [foundry]" removed, without
    // duplicates, in the order the font database gives them.
    QStringList fonts() override;
};
