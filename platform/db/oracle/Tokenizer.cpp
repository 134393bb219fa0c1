/*
 * Splits SQL text into a flat token list in one left-to-right pass. The loop picks a branch from
 * the current and next characters, moves the index past the lexeme, and pushes its kind, exact
 * source text and start offset. Whitespace and comments become tokens too, so joining the texts in
 * order gives back the input. A block comment, string or quoted name left open throws
 * TranslationError, and no partial list is returned.
 */
#include "platform/db/oracle/Tokenizer.h"
#include "platform/db/oracle/Translator.h"

namespace db::oracle {

namespace {

bool isIdentStart(QChar c) { return c.isLetter() || c == u'_'; }
bool isIdentPart(QChar c) { return c.isLetterOrNumber() || c == u'_' || c == u'$' || c == u'#'; }

[[noreturn]] void unterminated(const char* what, int pos)
{
    throw TranslationError(std::string("unterminated ") + what + " at offset " + std::to_string(pos));
}

} // namespace

std::vector<Token> tokenize(const QString& sql)
{
    std::vector<Token> out;
    const int n = int(sql.size());
    int i = 0;
    auto push = [&](Token::Kind k, int start, int end) { out.push_back({k, sql.mid(start, end - start), start}); };

    while (i < n) {
        const QChar c = sql[i];
        // A null QChar at the end of input matches none of the lookahead tests, so the last
        // character needs no special case.
        const QChar next = i + 1 < n ? sql[i + 1] : QChar();
        const int start = i;
        if (c.isSpace()) {
            while (i < n && sql[i].isSpace())
                ++i;
            push(Token::Space, start, i);
        } else if (c == u'-' && next == u'-') {
            while (i < n && sql[i] != u'\n' && sql[i] != u'\r')
                ++i;
            push(Token::Comment, start, i);
        } else if (c == u'/' && next == u'*') {
            const int end = int(sql.indexOf(QLatin1String("*/"), i + 2));
            if (end < 0)
                unterminated("comment", start);
            i = end + 2;
            push(Token::Comment, start, i);
        } else if (c == u'\'') {
            ++i;
            for (;;) {
                if (i >= n)
                    unterminated("string", start);
                if (sql[i] == u'\'') {
                    // A doubled quote is an escaped quote, so 'it''s' stays one token of seven
                    // characters.
                    if (i + 1 < n && sql[i + 1] == u'\'') { i += 2; continue; }
                    ++i;
                    break;
                }
                ++i;
            }
            push(Token::String, start, i);
        } else if (c == u'"') {
            const int end = int(sql.indexOf(u'"', i + 1));
            if (end < 0)
                unterminated("quoted identifier", start);
            i = end + 1;
            push(Token::QuotedIdent, start, i);
        } else if (c == u':' && i + 1 < n && (isIdentPart(next) || next == u'"')) {
            ++i;
            if (sql[i] == u'"') {
                const int end = int(sql.indexOf(u'"', i + 1));
                if (end < 0)
                    unterminated("quoted bind name", start);
                i = end + 1;
            } else {
                while (i < n && isIdentPart(sql[i]))
                    ++i;
            }
            push(Token::Bind, start, i);
        } else if (c.isDigit() || (c == u'.' && next.isDigit())) {
            while (i < n && sql[i].isDigit())
                ++i;
            // A dot followed by another dot is left for the range operator: 1..10 gives 1, .. and
            // 10.
            if (i < n && sql[i] == u'.' && !(i + 1 < n && sql[i + 1] == u'.')) {
                ++i;
                while (i < n && sql[i].isDigit())
                    ++i;
            }
            if (i < n && (sql[i] == u'e' || sql[i] == u'E')) {
                int j = i + 1;
                if (j < n && (sql[j] == u'+' || sql[j] == u'-'))
                    ++j;
                // The exponent is taken only if a digit follows, so 1e5 is one number but 1em
                // gives 1 and the word em.
                if (j < n && sql[j].isDigit()) {
                    i = j;
                    while (i < n && sql[i].isDigit())
                        ++i;
                }
            }
            push(Token::Number, start, i);
        } else if (isIdentStart(c)) {
            while (i < n && isIdentPart(sql[i]))
                ++i;
            push(Token::Word, start, i);
        } else {
            static const char* const twoChar[] = {"||", "<=", ">=", "<>", "!=", "^=", ":=", "=>", "**", ".."};
            int len = 1;
            // Pairs are tried before falling back to one character, so <= is not split into < and
            // =.
            if (i + 1 < n) {
                const QString two = sql.mid(i, 2);
                for (const char* op : twoChar)
                    if (two == QLatin1String(op)) { len = 2; break; }
            }
            i += len;
            push(Token::Op, start, i);
        }
    }
    return out;
}

} // namespace db::oracle
