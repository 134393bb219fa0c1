#pragma once
// The supplier's pages: the answer form of a link's lines, and one plain page for everything else. Every
// text that comes from the database or from the supplier is escaped; the pages carry no script.
#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>

namespace portal {

struct LinkInfo;
struct LinkLine;

// What the supplier typed, by field name, shown again with a refusal.
using FormValues = QHash<QString, QString>;

// Field names of a line's answer: "acao_ID" ("", "confirmar", "propor"), "data_ID_N", "qtd_ID_N",
// "comentario_ID"; N from 1.
QString actionField(double idItem);
QString dateField(double idItem, int n);
QString quantityField(double idItem, int n);
QString commentField(double idItem);
inline const QString kCsrfField = QStringLiteral("csrf");

struct AnswerPage {
    const LinkInfo* link = nullptr;
    QList<LinkLine> lines;
    QString csrf;
    QString base;       // the portal's path prefix ("" or "/fornecedor")
    QString error;      // a refusal to show above the form
    FormValues typed;
    bool saved = false; // the answer just went through
};
QByteArray answerPage(const AnswerPage& page);
QByteArray plainPage(const QString& base, const QString& title, const QString& message);
QByteArray stylesheet();

} // namespace portal
