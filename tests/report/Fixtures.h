#pragma once
#include "platform/report/Report.h"
#include "platform/report/RowSource.h"
#include <QString>
#include <QStringList>

namespace fixtures {

// Runs a program and returns its standard output (empty on failure); exit code in *rc.
QString run(const QString& program, const QStringList& args, int* rc = nullptr);
QString pdfText(const QString& pdf);        // pdftotext -layout
QString pdfInfo(const QString& pdf);        // pdfinfo
int pdfPages(const QString& pdf);

// Orders of three suppliers: SUPPLIER, ORDER_NO, VALUE (two, three and one orders).
void fillOrders(report::MemoryRows& rows);

// A4 portrait, margins 10 mm, page header 20 mm with a title, detail 5 mm, page footer 10 mm with
// "Pag.:" page number and "n de m".
void frame(report::Report& r, const QString& title);

} // namespace fixtures
