#pragma once
// Reads a .xlsx back with openpyxl (Debian's, through /usr/bin/python3): the sheet names and, for the
// first sheet, every cell as {"t": "num"|"date"|"str", "v": value} or null.
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

namespace xlsxtest {

inline QJsonObject dump(const QString& path)
{
    static const char* script = R"PY(
import sys, json, datetime, openpyxl
wb = openpyxl.load_workbook(sys.argv[1])
ws = wb.worksheets[0]
rows = []
for row in ws.iter_rows():
    out = []
    for c in row:
        v = c.value
        if v is None:
            out.append(None)
        elif isinstance(v, datetime.datetime):
            out.append({"t": "date", "v": v.strftime("%d/%m/%Y %H:%M")})
        elif isinstance(v, (int, float)) and not isinstance(v, bool):
            out.append({"t": "num", "v": v})
        else:
            out.append({"t": "str", "v": str(v)})
    rows.append(out)
print(json.dumps({"sheets": wb.sheetnames, "rows": rows}))
)PY";
    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QString::fromUtf8(script), path});
    p.waitForFinished(60000);
    return QJsonDocument::fromJson(p.readAllStandardOutput()).object();
}

} // namespace xlsxtest
