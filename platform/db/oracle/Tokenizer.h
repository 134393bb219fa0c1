#pragma once
// Splits Oracle SQL into tokens without losing a character: joining every token's text gives the input
// back. Strings, quoted identifiers, comments and bind parameters are single tokens, so nothing inside
// them is ever mistaken for SQL.
#include <QString>
#include <vector>

namespace db::oracle {

struct Token {
    enum Kind { Space, Comment, Word, QuotedIdent, String, Number, Bind, Op };
    Kind kind;
    QString text;   // exactly as written
    int pos = 0;    // offset in the input

    bool significant() const { return kind != Space && kind != Comment; }
    bool isOp(const char* op) const { return kind == Op && text == QLatin1String(op); }
    // Case-insensitive keyword test for unquoted words.
    bool isWord(const char* word) const { return kind == Word && text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0; }
};

// Throws TranslationError on an unterminated string, quoted identifier or block comment.
std::vector<Token> tokenize(const QString& sql);

} // namespace db::oracle
