#pragma once

#include <QByteArray>
#include <QString>

// What the printing facility asks of CUPS itself, through its client library:
// the paper a queue prints on, handing it a finished document, and how the
// job went.
namespace CupsQueues {

// A paper's size and the margins its printer cannot print on, in millimetres.
struct Paper
{
    double widthMm = 0;
    double leftMm = 0;
    double rightMm = 0;
    double topMm = 0;
    double bottomMm = 0;
    bool isRoll = false; // a receipt roll as the queue's driver describes it
    bool operator==(const Paper &) const = default;

    double printableWidthMm() const { return widthMm - leftMm - rightMm; }
};

// Paper no wider than this is a receipt roll (112 mm is the widest common one).
inline constexpr double kWidestRollMm = 112.0;

// The paper of a queue: its driver's default media when that is a roll;
// otherwise (a PDF queue, an office printer, a queue CUPS cannot describe) an
// 80 mm roll with the usual 4 mm margins, 72 mm printable.
Paper paperOf(const QString &queue);
Paper defaultRoll();

// Hands a PDF to a queue as one job, asking for media of the page's own size
// so that no filter scales it. The job's id, or 0 with the reason in error.
int submitPdf(const QString &queue, const QString &title, const QByteArray &pdf, const QString &media, QString *error);

// Hands a document in a printer's own language to a queue as one raw job:
// no filter touches it. The job's id, or 0 with the reason in error.
int submitRaw(const QString &queue, const QString &title, const QByteArray &data, QString *error);

// The device a queue sends its jobs to ("socket://192.168.1.50:9100",
// "usb://…"); empty when CUPS does not say.
QString deviceUri(const QString &queue);

// Waits at most waitMs for a job to finish. False when CUPS aborted,
// cancelled or stopped it (the printer refused it, a filter or its backend
// failed; a stopped job is cancelled, so it never prints after the ticket
// was printed again); a job still queued or printing when the wait ends
// counts as handed over.
bool jobWentThrough(int job, int waitMs, QString *error);

// Waits at most waitMs for a job to be done; one still queued or printing
// then is cancelled, so that it never comes out late (a drawer opening by
// itself minutes after the charge). False when it was not done.
bool jobDoneOrCancelled(int job, int waitMs, QString *error);

} // namespace CupsQueues
