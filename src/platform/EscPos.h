#pragma once

#include "platform/DrawnPage.h"
#include "platform/Printing.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QImage>

#include <functional>

// What the program says to a receipt printer in its own language, ESC/POS,
// when the printer's queue is raw (no driver of its own on Debian): the
// ticket as one raster the printer prints dot for dot, the cut, the drawer
// pulse, and the real-time status. Widget-free.
namespace EscPos {

// Rows of dots per raster command: a band of 72-byte rows stays well within
// the receive buffer of the common printers, and a ticket takes few bands.
inline constexpr int kBandRows = 128;

// The part of a roll its printers reach: 72 mm of an 80 mm roll, 48 mm of a
// 58 mm one.
double printableMm(int paperMm);
// The printer's density, dots per inch: its dots across what it reaches
// (576 dots on 72 mm and 384 on 48 mm are both 203 dpi).
int resolution(const EscPosPrinter &printer);

// The page as the printer prints it: one bit per dot (Format_Mono, index 1
// black, the leftmost dot in the high bit, as the printer reads its bytes),
// as wide as the page and as long as its content. Text is drawn smooth and
// cut at half grey; pictures are dithered (error diffusion), so that a logo's
// shades stay shades.
QImage raster(const DrawnPage &page);

// The commands of one ticket: the printer reset (ESC @), the raster in
// bands of kBandRows (GS v 0), then the paper fed to the cutter and cut
// (GS V 66 0: the printer knows how far its cutter is).
QByteArray ticket(const QImage &raster);

// The drawer pulse (ESC p m t1 t2): pin 2 is m = 0, pin 5 m = 1; the
// printer counts t1 (on) and t2 (off) in steps of 2 ms, from 1 to 255.
QByteArray drawerPulse(const DrawerPulse &pulse);

// The real-time status requests (DLE EOT n): the printer (n = 1), the cause
// of being offline (2), the roll's paper sensor (4). A printer answers each
// with one byte, even while offline.
QByteArray statusRequest();
// The state the answers to statusRequest() tell, read in order; a byte that
// is no status answer (bits 0 and 7 clear, 1 and 4 set) ends the reading.
// Unknown when no byte could be read. An open cover is told first (the
// printer is offline because of it), then the paper, an error, offline.
PrinterState parseStatus(QByteArrayView answers);

} // namespace EscPos

// A document for an ESC/POS printer: laid out as wide as the printer's dots
// and measured at its density, and at its end rasterised and handed to send
// with the cut, as one job. end() is what send returns.
class EscPosSurface final : public DrawnPage
{
public:
    using Send = std::function<bool(const QByteArray &commands)>;

    EscPosSurface(const EscPosPrinter &printer, Send send);

private:
    bool finish() override;

    Send m_send;
};
