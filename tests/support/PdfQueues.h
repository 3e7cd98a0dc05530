#pragma once

#include <QString>

// The PDF print queues of the velarmo_cups fixture (tests/support/cups.sh):
// VelarmoKitchen, VelarmoBar and VelarmoTicket, each writing its jobs as PDF
// files into a folder of its own.
namespace PdfQueues {

// The folder a queue writes to.
QString outputDir(const QString &queue);

// Waits until the queue has no job left (lpstat -o) and a PDF printed under
// documentName is in its folder; the newest such file, or empty after the
// timeout. Qt gives no job id, so the document name identifies the job: give
// every test document a unique one.
QString waitForPdf(const QString &queue, const QString &documentName, int timeoutMs = 30000);

// The text of a PDF as pdftotext reads it.
QString pdfText(const QString &path);

} // namespace PdfQueues
