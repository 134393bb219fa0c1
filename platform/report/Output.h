#pragma once
// Replays a rendered document on a device: a page on any painter, PDF files and printers.
#include "platform/report/PageModel.h"

class QPainter;
class QPrinter;
class QWidget;

namespace report {

class Report;

// Draws one page with the painter's origin at the page's top-left corner; pxPerMm is the device scale.
void drawPage(QPainter& painter, const Page& page, double pxPerMm);

// Writes the pages to a PDF with the fonts embedded. The file appears under its name only when it was
// written whole (a temporary file beside it is renamed at the end); ReportError says why it failed.
void writePdf(const Document& doc, const QString& path);
// Lays the report out and writes it page by page, never holding the whole document.
void writePdf(Report& report, const QString& path);

// Prints through a set-up printer (any output format), honouring its page range. ReportError on failure.
void printDocument(const Document& doc, QPrinter& printer);
void printToDefaultPrinter(const Document& doc);
// Shows the print dialog (page ranges allowed); false when the user cancels.
bool printWithDialog(const Document& doc, QWidget* parent);

} // namespace report
