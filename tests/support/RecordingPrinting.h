#pragma once

#include "platform/Printing.h"

#include <QHash>
#include <QImage>
#include <QList>

#include <memory>
#include <optional>
#include <utility>

// A printing facility for tests: it records every text with its position and
// font, and every picture, measuring text with real font metrics at a
// printer's resolution (203 dpi, an 80 mm thermal roll: 640 pixels wide), so
// a ticket's layout can be checked to the pixel.
class RecordingPrinting final : public PrintingFacility
{
public:
    struct Text
    {
        int x = 0;
        int y = 0;
        QString text;
        PrintFont font;
    };
    struct Picture
    {
        QRect target;
        QSize size;
    };
    struct Document
    {
        QString printer;
        QString name;
        int pageWidth = 0;
        QList<Text> texts;
        QList<Picture> pictures;
        bool ended = false;
        // begun as an ESC/POS printer's: its roll and dots
        std::optional<EscPosPrinter> escPos;

        // The texts drawn at one y, left to right.
        QList<Text> line(int y) const;
        // The first text equal to s; a default Text with empty text when none.
        Text find(const QString &s) const;
        QStringList allTexts() const;
    };

    explicit RecordingPrinting(QStringList installed = {}, int pageWidth = 640, int dpi = 203);

    QStringList installed;
    // Documents begun, in order; they stay after they end.
    QList<std::shared_ptr<Document>> documents;
    // The next begin() fails (the printer cannot start a job).
    bool failNextBegin = false;
    // end() reports a failed job.
    bool failEnd = false;
    // The paper of some printers; any other installed printer has the page's
    // width, all of it printable, in whole millimetres (80 mm by default).
    QHash<QString, PaperWidth> papers;
    // What fonts() gives, in this order; the machine's families when empty.
    QStringList fontFamilies;
    // The drawer pulses sent, by queue; openDrawer() fails on failDrawer.
    QList<std::pair<QString, DrawerPulse>> drawerPulses;
    bool failDrawer = false;
    // What ESC/POS printers say when asked (Unknown for any other), and how
    // many times states() was called.
    QHash<QString, PrinterState> printerStates;
    int statesAsked = 0;

    QStringList printers() override { return installed; }
    std::unique_ptr<PrintSurface> begin(const QString &printer, const QString &documentName) override;
    // Recorded as begin() does, as wide as the printer's dots.
    std::unique_ptr<PrintSurface> beginEscPos(const EscPosPrinter &printer, const QString &documentName) override;
    bool openDrawer(const QString &queue, const DrawerPulse &pulse) override;
    QList<PrinterState> states(const QStringList &queues) override;
    QStringList fonts() override;
    // Nothing for a printer not installed.
    std::optional<PaperWidth> paperWidth(const QString &printer) override;

    // Measures as the surfaces do, for expectations in tests.
    int textWidth(const PrintFont &font, const QString &text) const;
    int textHeight(const PrintFont &font, const QString &text) const;

private:
    std::unique_ptr<PrintSurface> record(const QString &printer, const QString &documentName, int pageWidth,
                                         std::optional<EscPosPrinter> escPos);

    int m_pageWidth;
    int m_dpi;
    QImage m_device; // the resolution the metrics are taken at
};
