#pragma once

#include "labels/PrinterOutput.h"

#include <QString>
#include <QStringList>

#include <memory>

namespace labels {

// The print spooler (CUPS, the server its client settings name: CUPS_SERVER,
// client.conf) and the process's current printer. The current printer starts as
// the spooler's default queue and changes only when a raw job picks a queue by
// name; it is shared by the whole process and guarded by the print lock the
// callers hold.
namespace spooler {

// The queues in the spooler's order and its default queue (empty when none).
// False, with the reason in error, when the spooler cannot be asked.
bool queues(QStringList& names, QString& defaultQueue, const PrinterTimeouts& timeouts, QString& error);

// The current printer: the one a raw job chose, else the spooler's default queue
// (asked now). Empty, with the reason in error, when there is none.
QString currentPrinter(const PrinterTimeouts& timeouts, QString& error);
// Makes a queue the current printer; an empty name goes back to the default queue.
void setCurrentPrinter(const QString& queue);
// Makes the first queue whose name contains the fragment the current printer (a
// fragment no queue contains changes nothing) and returns the current printer.
// Empty, with the reason in error, when the spooler cannot be asked or there is no
// current printer.
QString selectPrinter(const QString& fragment, const PrinterTimeouts& timeouts, QString& error);

// The first queue whose name contains the fragment, ignoring letter case; empty when
// none does (an empty fragment names none).
QString matchQueue(const QStringList& names, const QString& fragment);

enum class JobFormat { Raw, Text };

// One spooler job on a queue: created and its document started on open, the data
// streamed by write, submitted on close. A job that was not finished is cancelled.
std::unique_ptr<PrinterOutput> jobOutput(const QString& queue, JobFormat format, const QString& title,
                                         const PrinterTimeouts& timeouts);

// Title of raw label jobs.
inline const QString kRawDocumentName = QStringLiteral("Spooler Document Name");
// Title of jobs of the text device.
inline const QString kTextDocumentName = QStringLiteral("Etiqueta");

}  // namespace spooler

}  // namespace labels
