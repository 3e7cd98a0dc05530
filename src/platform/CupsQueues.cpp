/*
 * Asks CUPS for a queue's paper and device, sends it PDF or raw jobs, and follows a job
 * afterwards. Both kinds of job go through submit(), which returns the job's number, or 0 on
 * failure. That number is then given to jobWentThrough() or jobDoneOrCancelled(), which poll
 * through follow() and differ in what they make of a job still unfinished when the wait ends. On
 * failure the submitting and waiting functions write the reason through error, which must not be
 * null.
 */
#include "platform/CupsQueues.h"

#include <QElapsedTimer>
#include <QThread>

#include <cups/cups.h>

#include <memory>

using namespace Qt::StringLiterals;

namespace CupsQueues {

namespace {

constexpr double kHundredths = 100.0; // CUPS gives sizes in hundredths of a millimetre

struct DestDeleter
{
    // The count of 1 matches cupsGetNamedDest(), which returns a single destination.
    void operator()(cups_dest_t *dest) const { cupsFreeDests(1, dest); }
};
struct InfoDeleter
{
    void operator()(cups_dinfo_t *info) const { cupsFreeDestInfo(info); }
};

QString lastError()
{
    return QString::fromUtf8(cupsLastErrorString());
}

} // namespace

Paper defaultRoll()
{
    // Leaves 80 - 4 - 4 = 72 mm between the side margins.
    return {80.0, 4.0, 4.0, 2.0, 2.0, true};
}

Paper paperOf(const QString &queue)
{
    const QByteArray name = queue.toUtf8();
    const std::unique_ptr<cups_dest_t, DestDeleter> dest(
        cupsGetNamedDest(CUPS_HTTP_DEFAULT, name.constData(), nullptr));
    if (!dest)
        return defaultRoll();
    // info must outlive the reads below: the attributes and collections found there are part of it
    // and are not freed separately.
    const std::unique_ptr<cups_dinfo_t, InfoDeleter> info(cupsCopyDestInfo(CUPS_HTTP_DEFAULT, dest.get()));
    if (!info)
        return defaultRoll();
    // the queue's default media, size and margins, as its driver states them
    ipp_attribute_t *media = cupsFindDestDefault(CUPS_HTTP_DEFAULT, dest.get(), info.get(), "media-col");
    ipp_t *collection = media ? ippGetCollection(media, 0) : nullptr;
    ipp_attribute_t *sizeAttribute =
        collection ? ippFindAttribute(collection, "media-size", IPP_TAG_BEGIN_COLLECTION) : nullptr;
    ipp_t *size = sizeAttribute ? ippGetCollection(sizeAttribute, 0) : nullptr;
    if (!size)
        return defaultRoll();
    // A missing value reads as 0.0: a missing margin is taken as none, while a missing width makes
    // the check below choose the default roll. An x-dimension of 8000 gives 80.0 mm.
    const auto value = [](ipp_t *in, const char *name) {
        ipp_attribute_t *attribute = ippFindAttribute(in, name, IPP_TAG_INTEGER);
        return attribute ? ippGetInteger(attribute, 0) / kHundredths : 0.0;
    };
    const Paper paper{value(size, "x-dimension"),
                      value(collection, "media-left-margin"),
                      value(collection, "media-right-margin"),
                      value(collection, "media-top-margin"),
                      value(collection, "media-bottom-margin"),
                      true};
    // Turns away media wider than a roll, and margins that leave no width to print on.
    if (paper.widthMm <= 0 || paper.widthMm > kWidestRollMm || paper.printableWidthMm() <= 0)
        return defaultRoll();
    return paper;
}

namespace {

// Takes over options and frees them whether or not the job is created, so callers must not use or
// free them afterwards.
int submit(const QString &queue, const QString &title, const char *format, const QByteArray &data, int count,
           cups_option_t *options, QString *error)
{
    const QByteArray name = queue.toUtf8();
    const QByteArray jobTitle = title.toUtf8();
    const int job = cupsCreateJob(CUPS_HTTP_DEFAULT, name.constData(), jobTitle.constData(), count, options);
    cupsFreeOptions(count, options);
    if (job <= 0) {
        *error = lastError();
        return 0;
    }
    // Each step runs only if the one before it succeeded. The final 1 marks this as the job's last
    // document.
    const bool sent =
        cupsStartDocument(CUPS_HTTP_DEFAULT, name.constData(), job, jobTitle.constData(), format, 1) ==
            HTTP_STATUS_CONTINUE &&
        cupsWriteRequestData(CUPS_HTTP_DEFAULT, data.constData(), size_t(data.size())) == HTTP_STATUS_CONTINUE;
    // Called even when sending failed, to end the request and read the server's answer. Statuses
    // up to IPP_STATUS_OK_CONFLICTING are the successful ones.
    const ipp_status_t finished = cupsFinishDocument(CUPS_HTTP_DEFAULT, name.constData());
    if (!sent || finished > IPP_STATUS_OK_CONFLICTING) {
        *error = lastError();
        // Comes after the error is read, since this request would replace CUPS's last error. It
        // asks for the partly sent job to be dropped from the queue.
        cupsCancelJob2(CUPS_HTTP_DEFAULT, name.constData(), job, 0);
        return 0;
    }
    return job;
}

// The job's state once it ended, or as it was when waitMs ran out.
ipp_jstate_t follow(int job, int waitMs)
{
    const QByteArray jobUri = "ipp://localhost/jobs/" + QByteArray::number(job);
    QElapsedTimer waited;
    waited.start();
    // The pauses run 20, 40, 80, 160 and then 200 ms: a quick job is noticed soon, and a slow one
    // costs few requests.
    int pause = 20;
    for (;;) {
        // this one job's state (the queue's history may hold hundreds)
        ipp_t *request = ippNewRequest(IPP_OP_GET_JOB_ATTRIBUTES);
        ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "job-uri", nullptr, jobUri.constData());
        ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cupsUser());
        ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", nullptr, "job-state");
        ipp_t *response = cupsDoRequest(CUPS_HTTP_DEFAULT, request, "/");
        ipp_attribute_t *attribute = response ? ippFindAttribute(response, "job-state", IPP_TAG_ENUM) : nullptr;
        // No answer counts as pending, so a failed request is tried again until the time is up.
        const auto state = attribute ? ipp_jstate_t(ippGetInteger(attribute, 0)) : IPP_JSTATE_PENDING;
        ippDelete(response);
        // From stopped upwards come cancelled, aborted and completed. The time is checked after
        // the request, so the state is asked for at least once, even with a waitMs of 0.
        if (state >= IPP_JSTATE_STOPPED || waited.elapsed() >= waitMs)
            return state;
        QThread::msleep(ulong(pause));
        pause = std::min(pause * 2, 200);
    }
}

} // namespace

int submitPdf(const QString &queue, const QString &title, const QByteArray &pdf, const QString &media, QString *error)
{
    const QByteArray mediaOption = media.toUtf8();
    cups_option_t *options = nullptr;
    int count = cupsAddOption("media", mediaOption.constData(), 0, &options);
    // The page is printed at its own size, not scaled to the media.
    count = cupsAddOption("fit-to-page", "false", count, &options);
    // a ticket shorter than it is wide stays upright
    count = cupsAddOption("nopdfAutoRotate", "true", count, &options);
    return submit(queue, title, CUPS_FORMAT_PDF, pdf, count, options, error);
}

int submitRaw(const QString &queue, const QString &title, const QByteArray &data, QString *error)
{
    // Raw data is passed on unfiltered, so it must already be in the printer's own language.
    return submit(queue, title, CUPS_FORMAT_RAW, data, 0, nullptr, error);
}

QString deviceUri(const QString &queue)
{
    const QByteArray name = queue.toUtf8();
    const std::unique_ptr<cups_dest_t, DestDeleter> dest(
        cupsGetNamedDest(CUPS_HTTP_DEFAULT, name.constData(), nullptr));
    if (!dest)
        return {};
    // A queue without this option also gives an empty string, as cupsGetOption() then returns
    // null.
    return QString::fromUtf8(cupsGetOption("device-uri", dest->num_options, dest->options));
}

bool jobWentThrough(int job, int waitMs, QString *error)
{
    const ipp_jstate_t state = follow(job, waitMs);
    if (state == IPP_JSTATE_ABORTED || state == IPP_JSTATE_CANCELED || state == IPP_JSTATE_STOPPED) {
        // a job stopped by a failure would print once the printer is
        // started again, after the ticket was printed anew: it goes
        if (state == IPP_JSTATE_STOPPED)
            cupsCancelJob2(CUPS_HTTP_DEFAULT, nullptr, job, 0);
        *error = state == IPP_JSTATE_CANCELED ? u"el trabajo fue cancelado"_s
                                              : u"la impresora no pudo imprimir el trabajo"_s;
        return false;
    }
    return true; // done, or queued or printing: the queue has it
}

bool jobDoneOrCancelled(int job, int waitMs, QString *error)
{
    // Stricter than jobWentThrough(): a job still pending when waitMs runs out is cancelled and
    // reported as failed, where the other function would accept it.
    const ipp_jstate_t state = follow(job, waitMs);
    if (state == IPP_JSTATE_COMPLETED)
        return true;
    // Aborted and cancelled jobs are already over; one in another state, stopped included, could
    // still print after the caller was told it failed.
    if (state != IPP_JSTATE_ABORTED && state != IPP_JSTATE_CANCELED)
        cupsCancelJob2(CUPS_HTTP_DEFAULT, nullptr, job, 0);
    *error = u"la impresora no lo recibió a tiempo"_s;
    return false;
}

} // namespace CupsQueues
