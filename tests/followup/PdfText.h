#pragma once
// A PDF's text as pdftotext -layout reads it: what a supplier's reader would show.
#include <QByteArray>
#include <QFile>
#include <QProcess>
#include <QString>

namespace followuptest {

// Writes the bytes into the folder (as "lido.pdf") and reads them back.
inline QString pdfText(const QByteArray& pdf, const QString& folder)
{
    const QString file = folder + QStringLiteral("/lido.pdf");
    QFile f(file);
    f.open(QIODevice::WriteOnly);
    f.write(pdf);
    f.close();
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), file, QStringLiteral("-")});
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

} // namespace followuptest
