/*
 * Finds and reads what the PDF queues printed by running lpstat and pdftotext through run().
 * waitForPdf() polls until the queue has no job and a file with the document's name is there;
 * pdfText() then gives its text.
 */
#include "PdfQueues.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QProcess>
#include <QThread>

using namespace Qt::StringLiterals;

namespace {

QString run(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    // After 20 seconds the wait is given up and the result is empty.
    if (!process.waitForFinished(20000))
        return QString();
    return QString::fromUtf8(process.readAllStandardOutput());
}

// cups-pdf writes the job title into the file name with every character
// other than a letter or a digit turned into "_".
QString fileNamePart(const QString &documentName)
{
    // Only ASCII letters and digits stay: "Mesa 1é" becomes "Mesa_1_".
    QString result = documentName;
    for (QChar &c : result)
        if (!(c.isLetterOrNumber() && c.unicode() < 128))
            c = u'_';
    return result;
}

} // namespace

QString PdfQueues::outputDir(const QString &queue)
{
    return QStringLiteral(VELARMO_TEST_CUPS_DIR) + u'/' + queue;
}

QString PdfQueues::waitForPdf(const QString &queue, const QString &documentName, int timeoutMs)
{
    const QString part = fileNamePart(documentName);
    const QDeadlineTimer deadline(timeoutMs);
    // The check comes before the deadline, so even a timeout of 0 looks once.
    do {
        if (run(u"lpstat"_s, {u"-o"_s, queue}).trimmed().isEmpty()) {
            // QDir::Time puts the newest file first, so the first match is the latest print.
            const QFileInfoList files = QDir(outputDir(queue)).entryInfoList({u"*.pdf"_s}, QDir::Files, QDir::Time);
            for (const QFileInfo &file : files)
                if (file.fileName().contains(part))
                    return file.absoluteFilePath();
        }
        QThread::msleep(100);
    } while (!deadline.hasExpired());
    return QString();
}

QString PdfQueues::pdfText(const QString &path)
{
    return run(u"pdftotext"_s, {path, u"-"_s});
}
