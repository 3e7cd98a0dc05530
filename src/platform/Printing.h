#pragma once

#include <QFont>
#include <QImage>
#include <QRect>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

// The printing facility the tickets draw on: the installed printers, and a
// canvas per document with text placed in device pixels. The tickets compute
// every position themselves from the page width and the text measures, so the
// same drawing code prints on a real printer and records in a test.

struct PrintFont
{
    QString name;
    int size = 10; // points
    bool bold = false;
    bool italic = false;
    bool operator==(const PrintFont &) const = default;

    // The toolkit's font for it, the one conversion both the printer and the
    // tests' recording facility measure with. A size below 1 point is 1. An
    // empty name gives a font without a family, which the font database
    // resolves to its own fallback (not the application's font).
    QFont toQFont() const;
};

// One document being printed. Positions are device pixels of the printable
// area; y is the top of the line (not the baseline).
class PrintSurface
{
public:
    virtual ~PrintSurface() = default;

    // W: the printable width.
    virtual int pageWidth() const = 0;
    virtual void setFont(const PrintFont &font) = 0;
    virtual PrintFont font() const = 0;
    virtual int textWidth(const QString &text) const = 0;
    virtual int textHeight(const QString &text) const = 0;
    virtual void textOut(int x, int y, const QString &text) = 0;
    // The picture stretched into the rectangle.
    virtual void drawPicture(const QRect &target, const QImage &picture) = 0;
    // Ends the document: it goes to the printer. False when the job failed.
    virtual bool end() = 0;
};

// The paper a printer prints on, across: the whole width and the part of it
// the printer can reach, in millimetres.
struct PaperWidth
{
    double widthMm = 0;
    double printableMm = 0;
    bool operator==(const PaperWidth &) const = default;
};

// A receipt printer the program drives in its own ESC/POS commands, on a
// raw queue: the roll's width and how many dots its head prints across it.
struct EscPosPrinter
{
    QString queue;
    int paperMm = 80;
    int dots = 576;
    bool operator==(const EscPosPrinter &) const = default;
};

// The pulse that opens a cash drawer on a receipt printer's drawer port: the
// connector pin, how long it is driven and how long it then rests.
struct DrawerPulse
{
    int pin = 2;
    int onMs = 50;
    int offMs = 500;
    bool operator==(const DrawerPulse &) const = default;
};

// What a receipt printer says of itself when asked. Unknown: it was not
// asked (not on the network) or did not answer in time; it is then taken as
// ready, and its queue tells later what went wrong.
enum class PrinterState { Unknown, Ready, NoPaper, CoverOpen, Offline, Failing };

class PrintingFacility
{
public:
    virtual ~PrintingFacility() = default;

    // The installed printers, read again on every call.
    virtual QStringList printers() = 0;
    // Starts a document on a printer of the list; nothing when it cannot start.
    virtual std::unique_ptr<PrintSurface> begin(const QString &printer, const QString &documentName) = 0;
    // The font families the printers can use.
    virtual QStringList fonts() = 0;
    // The paper a printer of the list prints on, as its documents are laid
    // out; nothing when the facility cannot tell.
    virtual std::optional<PaperWidth> paperWidth(const QString &printer)
    {
        Q_UNUSED(printer)
        return std::nullopt;
    }

    // Starts a document on an ESC/POS printer of the list: drawn as on any
    // other, it goes out in the printer's own commands and is cut. This
    // default prints it as any other document of the queue.
    virtual std::unique_ptr<PrintSurface> beginEscPos(const EscPosPrinter &printer, const QString &documentName)
    {
        return begin(printer.queue, documentName);
    }
    // Opens the cash drawer on the drawer port of an ESC/POS printer of the
    // list. False when the pulse could not be sent.
    virtual bool openDrawer(const QString &queue, const DrawerPulse &pulse)
    {
        Q_UNUSED(queue)
        Q_UNUSED(pulse)
        return false;
    }
    // What ESC/POS printers of the list say of themselves, one state per
    // queue, all asked at once and within about a second in all.
    virtual QList<PrinterState> states(const QStringList &queues)
    {
        return QList<PrinterState>(queues.size(), PrinterState::Unknown);
    }

    // The index of a printer in printers(), letter case ignored; -1 when it is
    // not installed (an empty name never is).
    int indexOf(const QString &name);
};
