/*
 * Turns a finished page into printer commands and reads status bytes back. For a document,
 * EscPosSurface::finish() runs raster(), which cuts the text to dots and dithers the pictures over
 * it, then ticket(), which wraps those dots in commands, and gives the bytes to m_send. The page's
 * width and its density both come from the same EscPosPrinter, which keeps text sizes true to the
 * paper. The drawer and status functions stand apart from that path and keep no state between
 * calls.
 */
#include "platform/EscPos.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

namespace EscPos {

namespace {

constexpr char ESC = 0x1b;
constexpr char GS = 0x1d;
constexpr char DLE = 0x10;
constexpr char EOT = 0x04;
constexpr int kHalfGrey = 128;

void setDot(QImage &mono, int x, int y)
{
    // Dot 10 lies in byte 1 under the mask 0x20. No bounds are checked here, so callers pass dots
    // inside the image.
    mono.scanLine(y)[x >> 3] |= uchar(0x80 >> (x & 7));
}

// Floyd–Steinberg on the picture as drawn in its target, onto the page.
void dither(QImage &mono, const DrawnPage::Picture &picture)
{
    const QRect target = picture.target.intersected(mono.rect());
    if (target.isEmpty())
        return;
    QImage shade(picture.target.size(), QImage::Format_Grayscale8);
    shade.fill(Qt::white); // a transparent logo lies on white paper
    {
        QPainter painter(&shade);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(shade.rect(), picture.image);
    }
    const int width = shade.width();
    // Two rows of errors in sixteenths of a shade, with a spare cell at both ends: x - 1 at the
    // first dot and x + 1 at the last stay inside the buffer.
    std::vector<int> error(size_t(width + 2) * 2, 0);
    int *here = error.data() + 1;
    int *below = here + width + 2;
    for (int y = 0; y < shade.height(); ++y) {
        const uchar *line = shade.constScanLine(y);
        for (int x = 0; x < width; ++x) {
            const int value = line[x] + here[x] / 16;
            const bool black = value < kHalfGrey;
            // A shade of 100 prints black and leaves 100, so the next dot receives 700 sixteenths
            // and its shade rises by 43. A shade of 200 stays white and leaves -55, which darkens
            // its neighbours.
            const int left = value - (black ? 0 : 255);
            here[x + 1] += left * 7;
            below[x - 1] += left * 3;
            below[x] += left * 5;
            below[x + 1] += left;
            const QPoint dot = picture.target.topLeft() + QPoint(x, y);
            // Dots beyond the page's edge still pass their error on, but must not reach setDot().
            if (black && target.contains(dot))
                setDot(mono, dot.x(), dot.y());
        }
        // The row below becomes the current one with the errors gathered for it; the used row is
        // cleared, spare cells included, to gather the next.
        std::swap(here, below);
        std::fill(below - 1, below + width + 1, 0);
    }
}

QByteArray twoBytes(int value)
{
    // Low byte first: 576 is 0x0240 and goes out as 0x40, 0x02.
    return QByteArray(1, char(value & 0xff)) + char((value >> 8) & 0xff);
}

} // namespace

double printableMm(int paperMm)
{
    return paperMm <= 58 ? 48.0 : 72.0;
}

int resolution(const EscPosPrinter &printer)
{
    return int(std::lround(printer.dots * 25.4 / printableMm(printer.paperMm)));
}

QImage raster(const DrawnPage &page)
{
    const int width = page.pageWidth();
    const int height = page.contentHeight();
    const int dotsPerMetre = int(std::lround(page.dotsPerInch() / 0.0254));
    QImage mono(width, height, QImage::Format_Mono);
    mono.setColorTable({qRgb(255, 255, 255), qRgb(0, 0, 0)});
    mono.setDotsPerMeterX(dotsPerMetre);
    mono.setDotsPerMeterY(dotsPerMetre);
    // A page on which nothing was drawn has height 0, which gives a null image with no rows to
    // fill or paint.
    if (mono.isNull())
        return mono;
    mono.fill(0);

    QImage grey(width, height, QImage::Format_Grayscale8);
    grey.setDotsPerMeterX(dotsPerMetre);
    grey.setDotsPerMeterY(dotsPerMetre);
    grey.fill(Qt::white);
    {
        QPainter painter(&grey);
        // Pictures are left out here because the half-grey cut below would flatten their shades.
        page.paint(painter, false);
    }
    for (int y = 0; y < height; ++y) {
        const uchar *line = grey.constScanLine(y);
        for (int x = 0; x < width; ++x)
            if (line[x] < kHalfGrey)
                setDot(mono, x, y);
    }
    // dither() sets dots and clears none, so text under a light part of a picture stays.
    for (const DrawnPage::Picture &picture : page.pictures())
        dither(mono, picture);
    return mono;
}

QByteArray ticket(const QImage &raster)
{
    QByteArray out;
    out.append(ESC).append('@');
    // 576 dots make 72 bytes, and so do 570. QImage pads its rows to a multiple of 4 bytes, so the
    // rows are copied one by one at this length.
    const int bytesPerRow = (raster.width() + 7) / 8;
    for (int top = 0; top < raster.height(); top += kBandRows) {
        // An image of 300 rows goes out in bands of 128, 128 and 44; the last band must announce
        // its own row count.
        const int rows = std::min(kBandRows, raster.height() - top);
        out.append(GS).append('v').append('0').append('\0');
        out.append(twoBytes(bytesPerRow)).append(twoBytes(rows));
        for (int y = top; y < top + rows; ++y)
            out.append(reinterpret_cast<const char *>(raster.constScanLine(y)), bytesPerRow);
    }
    out.append(GS).append('V').append(char(66)).append('\0');
    return out;
}

QByteArray drawerPulse(const DrawerPulse &pulse)
{
    // 50 ms becomes 25 steps and 500 ms becomes 250; from 510 ms on the count stays at 255, and 0
    // ms still gives 1.
    const auto steps = [](int ms) { return char(std::clamp(ms / 2, 1, 255)); };
    QByteArray out;
    out.append(ESC).append('p').append(pulse.pin == 5 ? '\1' : '\0');
    out.append(steps(pulse.onMs)).append(steps(pulse.offMs));
    return out;
}

QByteArray statusRequest()
{
    QByteArray out;
    for (const char n : {'\1', '\2', '\4'})
        out.append(DLE).append(EOT).append(n);
    return out;
}

PrinterState parseStatus(QByteArrayView answers)
{
    // the answers in the order asked: printer, offline cause, paper sensor
    std::optional<uchar> printer, cause, paper;
    std::optional<uchar> *const answer[] = {&printer, &cause, &paper};
    for (qsizetype i = 0; i < answers.size() && i < 3; ++i) {
        const auto byte = uchar(answers.at(i));
        // The answers are told apart by position alone, so whatever follows a byte that does not
        // fit is left unread.
        if ((byte & 0x93) != 0x12)
            break;
        *answer[i] = byte;
    }
    if (!printer)
        return PrinterState::Unknown;
    if (cause && (*cause & 0x04))
        return PrinterState::CoverOpen;
    // Both paper sensor bits must be set: 0x72 counts as no paper, 0x32 does not.
    if ((cause && (*cause & 0x20)) || (paper && (*paper & 0x60) == 0x60))
        return PrinterState::NoPaper;
    if (cause && (*cause & 0x40))
        return PrinterState::Failing;
    if (*printer & 0x08)
        return PrinterState::Offline;
    return PrinterState::Ready;
}

} // namespace EscPos

EscPosSurface::EscPosSurface(const EscPosPrinter &printer, Send send)
    : DrawnPage(printer.dots, EscPos::resolution(printer)), m_send(std::move(send))
{}

bool EscPosSurface::finish()
{
    return m_send(EscPos::ticket(EscPos::raster(*this)));
}
