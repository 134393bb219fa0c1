// Oracle statement -> an engine's statement, on the token stream. Layout, comments and strings are kept;
// only the constructs whose meaning differs from Oracle's are rewritten, spelt by the engine's dialect.
#include "platform/db/oracle/StatementTranslator.h"
#include "platform/db/oracle/Dialect.h"
#include "platform/db/oracle/Tokenizer.h"
#include "platform/db/oracle/Translator.h"
#include <QHash>
#include <QRegularExpression>
#include <QSet>

namespace db::oracle::detail {

namespace {

// Bounds the recursion. The constructor refuses the 201st open parenthesis, and emitRange allows
// twice the number of nested calls, because a parenthesis inside a rewritten chain costs two of
// them: one for the factor and one for what it encloses.
constexpr int kMaxNesting = 200;

// Words that never name a column, table or alias, so they end an expression or a table reference.
const QSet<QString>& reservedWords()
{
    // Built on first use and then shared. The words are in upper case, so look-ups must fold
    // first. A word put here stops being read as an alias or as the start of an operand: with LEFT
    // in the set, FROM A LEFT JOIN B does not take LEFT for the alias of A.
    static const QSet<QString> words = [] {
        QSet<QString> s;
        for (const char* w : {"SELECT", "FROM", "WHERE", "AND", "OR", "NOT", "ON", "GROUP", "ORDER", "BY", "HAVING",
                              "UNION", "ALL", "MINUS", "INTERSECT", "EXCEPT", "AS", "IN", "IS", "LIKE", "BETWEEN",
                              "THEN", "ELSE", "WHEN", "END", "CASE", "DISTINCT", "SET", "VALUES", "INTO", "JOIN",
                              "LEFT", "RIGHT", "INNER", "OUTER", "FULL", "CROSS", "NATURAL", "USING", "ASC", "DESC",
                              "NULLS", "EXISTS", "PRIOR", "ESCAPE", "OVER", "PARTITION", "ROWS", "RANGE", "CONNECT",
                              "START", "WITH", "INSERT", "UPDATE", "DELETE", "MERGE", "FOR", "LIMIT", "OFFSET",
                              "FETCH", "UNIQUE", "ANY", "SOME", "LOOP", "BEGIN", "COMMIT", "ROLLBACK"})
            s.insert(QString::fromLatin1(w));
        return s;
    }();
    return words;
}

bool isReservedWord(const Token& t) { return t.kind == Token::Word && reservedWords().contains(t.text.toUpper()); }

[[noreturn]] void fail(const QString& what) { throw TranslationError(what.toStdString()); }

// Turns one statement into the engine's text. The constructor indexes the tokens and checks that
// parentheses and CASE are balanced; run then lets emitQuery and emitRange walk them, calling each
// other through emitParen and the function helpers as the text nests. Positions such as k, a, b, e
// and end count significant tokens, and ranges are half-open, [a, b). The parameters, replacements
// and counters belong to one statement, so an Emitter is used for one run.
class Emitter {
public:
    Emitter(const QString& sql, const Dialect& dialect) : d_(dialect), toks_(tokenize(sql))
    {
        // Quoted names are respelt before anything else reads them. With PostgreSQL "CODIGO"
        // becomes "codigo" in the token, while asWritten_ keeps CODIGO under the token's position
        // for resultNames.
        for (Token& t : toks_)
            if (t.kind == Token::QuotedIdent) {
                const QString engine = d_.quotedIdentifier(t.text);
                if (engine != t.text)
                    asWritten_.insert(t.pos, t.text.mid(1, t.text.size() - 2));
                t.text = engine;
            }
        for (int i = 0; i < int(toks_.size()); ++i)
            if (toks_[i].significant())
                sig_.push_back(i);
        S_ = int(sig_.size());
        upper_.reserve(S_);
        reserved_.reserve(S_);
        for (int k = 0; k < S_; ++k) {
            upper_.push_back(tok(k).kind == Token::Word ? tok(k).text.toUpper() : QString());
            reserved_.push_back(isReservedWord(tok(k)));
        }
        // Entries without a partner stay -1. A parenthesis carries the depth outside it, on both
        // sides: F ( A ) has depths 0, 0, 1, 0. Code that compares depths therefore sees a group
        // as its two ends and skips what lies between.
        match_.assign(S_, -1);
        depth_.assign(S_, 0);
        std::vector<int> parens, cases;
        for (int k = 0; k < S_; ++k) {
            const Token& t = tok(k);
            depth_[k] = int(parens.size());
            if (t.isOp("(")) {
                parens.push_back(k);
                if (int(parens.size()) > kMaxNesting)
                    fail(QStringLiteral("statement nested too deeply"));
            } else if (t.isOp(")")) {
                if (parens.empty())
                    fail(QStringLiteral("parêntese ')' sem o '(' que o abre"));
                match_[parens.back()] = k;
                match_[k] = parens.back();
                parens.pop_back();
                depth_[k] = int(parens.size());
            } else if (t.isWord("CASE")) {
                cases.push_back(k);
            } else if (t.isWord("END") && !cases.empty()) {
                match_[cases.back()] = k;
                cases.pop_back();
            }
        }
        if (!parens.empty())
            fail(QStringLiteral("parêntese '(' sem o ')' que o fecha"));
        if (!cases.empty())
            fail(QStringLiteral("CASE sem o END que o fecha"));
        // Positions follow the first occurrence in the Oracle text, whatever order the rewrite emits them in.
        for (int k = 0; k < S_; ++k)
            if (tok(k).kind == Token::Bind)
                bindName(k);
    }

    Translation run()
    {
        // One closing ';' is dropped; a second one, even right before it, counts as another
        // command and fails. A lone ';' leaves nothing and is reported as an empty command.
        int end = S_;
        if (end > 0 && tok(end - 1).isOp(";"))
            --end;
        // Said in the user's language: a filter typed on a screen can bring these.
        for (int k = 0; k < end; ++k)
            if (tok(k).isOp(";"))
                fail(QStringLiteral("o texto tem mais de um comando (';' no meio dele)"));
        Translation t;
        if (end == 0)
            fail(QStringLiteral("comando vazio"));
        QString body = isQueryStart(0) ? emitQuery(0, end) : emitRange(0, end);
        // Trivia after the last token (and a dropped ';') keep the text's line structure.
        for (int i = sig_[end - 1] + 1; i < int(toks_.size()); ++i)
            if (!toks_[i].significant())
                body += trivia(toks_[i]);
        t.sql = body;
        t.parameterNames = params_;
        t.columnNames = resultNames(end);
        return t;
    }

private:
    const Dialect& d_;
    std::vector<Token> toks_;
    std::vector<int> sig_;
    std::vector<int> match_;   // '(' <-> ')', CASE -> END
    std::vector<int> depth_;   // paren depth of each significant token
    std::vector<QString> upper_;   // words in upper case, computed once
    std::vector<bool> reserved_;
    int S_ = 0;
    QStringList params_;
    QHash<int, QPair<int, QString>> repl_;   // sig index -> (index after, replacement text)
    int nesting_ = 0;
    int derived_ = 0;   // sub-queries in FROM named by the translation
    QHash<int, QString> asWritten_;   // quoted names the dialect respelt, by position: the name as written

    // The names an engine that folds letter case would lose: per result column of a plain SELECT, the
    // alias as written, or the column's name in upper case (as the tables declare it); empty where the
    // engine's own name is kept. No list at all when the columns cannot be told (a '*' among them).
    QStringList resultNames(int end) const
    {
        // SELECT t.cod, NVL(x, 0) Total, COUNT(*) gives COD, Total and an empty name: a plain
        // column in upper case, an alias as written, and an expression left to the engine. A WITH
        // query gets no list.
        if (end == 0 || !tok(0).isWord("SELECT"))
            return {};
        int k = 1;
        if (word(k, "DISTINCT", end) || word(k, "UNIQUE", end) || word(k, "ALL", end))
            ++k;
        int stop = k;
        // Jumps over parentheses, so a FROM inside a scalar sub-query does not end the select
        // list.
        while (stop < end && !(depth_[stop] == 0 && (tok(stop).isWord("FROM") || endsClause(stop))))
            stop = tok(stop).isOp("(") ? match_[stop] + 1 : stop + 1;
        QStringList names;
        for (auto [a, b] : splitArgs(k, stop)) {
            if (a == b)
                return {};
            const Token& last = tok(b - 1);
            if (last.isOp("*"))
                return {};
            auto unquoted = [&](const Token& t) {
                if (t.kind != Token::QuotedIdent)
                    return t.text;
                return asWritten_.value(t.pos, t.text.mid(1, t.text.size() - 2));
            };
            const bool nameToken = (last.kind == Token::Word && !isReserved(b - 1)) || last.kind == Token::QuotedIdent;
            if (nameToken && chainEnd(a, b) == b && (b - a) % 2 == 1) {
                names << (last.kind == Token::QuotedIdent ? unquoted(last) : last.text.toUpper());
            } else if (nameToken && b - a >= 2 && !tok(b - 2).isOp(".")) {
                names << unquoted(last);
            } else {
                names << QString();
            }
        }
        return names;
    }

    const Token& tok(int k) const { return toks_[sig_[k]]; }
    const QString& upper(int k) const { return upper_[k]; }
    bool isReserved(int k) const { return reserved_[k]; }
    bool op(int k, const char* o, int end) const { return k < end && tok(k).isOp(o); }
    bool word(int k, const char* w, int end) const { return k < end && tok(k).isWord(w); }

    static QString trivia(const Token& t)
    {
        // A line comment becomes a block comment so text appended after it can never be swallowed.
        if (t.kind == Token::Comment && t.text.startsWith(QLatin1String("--"))) {
            QString body = t.text.mid(2);
            body.replace(QLatin1String("*/"), QLatin1String("* /"));
            return QStringLiteral("/*") + body + QStringLiteral(" */");
        }
        return t.text;
    }
    // Blanks and comments between the previous significant token and k. Whoever writes a token
    // also has to write its lead, once: callers of emitTable and emitTerm put out the lead of the
    // first token themselves, so those two start with the token.
    QString lead(int k) const
    {
        QString s;
        const int from = k == 0 ? 0 : sig_[k - 1] + 1;
        for (int i = from; i < sig_[k]; ++i)
            s += trivia(toks_[i]);
        return s;
    }

    bool isQueryStart(int k) const { return k < S_ && (tok(k).isWord("SELECT") || tok(k).isWord("WITH")); }

    // Clause boundary for FROM lists, ORDER BY and WHERE: a keyword at the same paren level.
    bool endsClause(int k) const
    {
        // The level is not tested here. Callers see to it by jumping over parentheses or comparing
        // depth_ first.
        const Token& t = tok(k);
        if (t.isOp(";"))
            return true;
        if (t.kind != Token::Word)
            return false;
        static const QSet<QString> ends = {"WHERE", "GROUP", "HAVING", "ORDER", "UNION", "INTERSECT", "MINUS", "EXCEPT",
                                           "CONNECT", "START", "LIMIT", "OFFSET", "FETCH", "FOR", "ROWS", "RANGE",
                                           "GROUPS", "MODEL", "WINDOW", "RETURNING"};
        return ends.contains(upper_[k]);
    }

    // ---- expression structure (used to give || Oracle's precedence) ----

    int chainEnd(int k, int end) const   // a.b."c" ...; returns index after the last part
    {
        // Steps two tokens at a time, over a dot and the name after it: O.T.C at k gives k + 5. A
        // dot with no name after it, as in T.*, is left out.
        while (k + 2 < end + 1 && k + 1 < end && tok(k + 1).isOp(".") && k + 2 < end
               && (tok(k + 2).kind == Token::Word || tok(k + 2).kind == Token::QuotedIdent))
            k += 2;
        return k + 1;
    }
    // Returns the index after one operand, or -1 where none can start; the parse methods built on
    // it pass that -1 up. Nothing is written yet. A call with its OVER clause, a CASE up to its
    // END and a DATE literal each count as one operand, so an operator inside them is not taken
    // for one of this level.
    int parsePrimary(int k, int end) const
    {
        if (k >= end)
            return -1;
        const Token& t = tok(k);
        switch (t.kind) {
        case Token::Number:
        case Token::String:
        case Token::Bind:
            return k + 1;
        case Token::Op:
            return t.isOp("(") ? match_[k] + 1 : -1;
        case Token::QuotedIdent:
            return chainEnd(k, end);
        case Token::Word: {
            if (t.isWord("CASE"))
                return match_[k] + 1;
            if (t.isWord("DATE") && k + 1 < end && tok(k + 1).kind == Token::String)
                return k + 2;
            if (isReserved(k))
                return -1;
            int j = chainEnd(k, end);
            if (op(j, "(", end))
                j = match_[j] + 1;
            if (word(j, "OVER", end) && op(j + 1, "(", end))
                j = match_[j + 1] + 1;
            return j;
        }
        default:
            return -1;
        }
    }
    int parseFactor(int k, int end) const
    {
        while (k < end && (tok(k).isOp("-") || tok(k).isOp("+")))
            ++k;
        return parsePrimary(k, end);
    }
    // The -1 of a failed first factor skips the loop through the k > 0 test. A '*' with no operand
    // after it is left unread. divides turns true just for a '/' with both sides parsed and is not
    // reset here, so callers pass it in as false.
    int parseTerm(int k, int end, bool* divides = nullptr) const
    {
        k = parseFactor(k, end);
        while (k > 0 && k < end && (tok(k).isOp("*") || tok(k).isOp("/"))) {
            const int n = parseFactor(k + 1, end);
            if (n < 0)
                break;
            if (divides && tok(k).isOp("/"))
                *divides = true;
            k = n;
        }
        return k;
    }
    // term (('||' | '+' | '-') term)*: the terms and the operators between them.
    bool parseChain(int k, int end, std::vector<std::pair<int, int>>& terms, std::vector<int>& ops, bool& divides) const
    {
        // In Oracle || has the precedence of + and -, while SQLite and PostgreSQL rank it
        // differently, so the three are gathered in one flat list. ops holds one entry fewer than
        // terms. The result tells whether a || was met; terms is filled either way and is empty
        // only when no operand starts at k.
        int e = parseTerm(k, end, &divides);
        if (e < 0)
            return false;
        terms.push_back({k, e});
        bool concat = false;
        while (e < end && (tok(e).isOp("||") || tok(e).isOp("+") || tok(e).isOp("-"))) {
            bool d = false;
            const int n = parseTerm(e + 1, end, &d);
            if (n < 0)
                break;
            divides = divides || d;
            concat = concat || tok(e).isOp("||");
            ops.push_back(e);
            terms.push_back({e + 1, n});
            e = n;
        }
        return concat;
    }

    // ---- emission ----

    QString bindName(int k)
    {
        // Strips the colon, folds an unquoted name to upper case and keeps a quoted one as
        // written. A name already known keeps its place, so :id and :ID share one marker and
        // appear once in params_. The constructor has numbered them all, so later calls just look
        // up.
        QString name = tok(k).text.mid(1);
        if (name.startsWith(u'"'))
            name = name.mid(1, name.size() - 2);
        else
            name = name.toUpper();
        int idx = int(params_.indexOf(name));
        if (idx < 0) {
            params_ << name;
            idx = int(params_.size()) - 1;
        }
        return d_.bindMarker(idx + 1);
    }

    QStringList chainParts(int k, int e) const
    {
        QStringList parts;
        for (int i = k; i < e; i += 2)
            parts << tok(i).text;
        return parts;
    }

    // Splits [a, b) at commas of its own level.
    std::vector<std::pair<int, int>> splitArgs(int a, int b) const
    {
        // An empty range gives no items, so F() has zero arguments, while a trailing comma gives a
        // last pair with equal ends.
        std::vector<std::pair<int, int>> out;
        int start = a;
        for (int k = a; k < b; ++k) {
            if (tok(k).isOp("(")) { k = match_[k]; continue; }
            if (tok(k).isOp(",")) { out.push_back({start, k}); start = k + 1; }
        }
        if (b > a)
            out.push_back({start, b});
        return out;
    }

    QString emitParen(int k)   // '(' at k .. its ')'
    {
        // A sub-query starts over in emitQuery, so a ROWNUM inside it limits that sub-query and
        // not the statement around it.
        const int m = match_[k];
        if (m == k + 2 && tok(k + 1).isOp("+"))
            fail(QStringLiteral("Oracle outer join operator (+) is not supported; write ANSI joins"));
        QString inner = isQueryStart(k + 1) ? emitQuery(k + 1, m) : emitRange(k + 1, m);
        return QStringLiteral("(") + inner + lead(m) + QStringLiteral(")");
    }

    // factor (('*' | '/') factor)*: Oracle divides exactly and refuses a zero divisor, SQLite does
    // integer division and gives NULL, so each '/' becomes ora_div(left, right).
    QString emitTerm(int a, int b)
    {
        // Works from left to right with acc as everything so far: A * B / C ends as ora_div(A * B,
        // C). The caller has already written the lead of the first token, so it is cut from acc.
        // Each factor goes back through emitRange by itself, and a range of one factor holds no
        // '/' of its own level, so this does not call itself without end.
        int e = parseFactor(a, b);
        QString acc = emitRange(a, e).mid(lead(a).size());
        while (e < b) {
            const int opAt = e;
            const int n = parseFactor(e + 1, b);
            const QString rhs = emitRange(e + 1, n);
            if (tok(opAt).isOp("/"))
                acc = d_.divide(acc, rhs);
            else
                acc += lead(opAt) + tok(opAt).text + rhs;
            e = n;
        }
        return acc;
    }

    // Groups from left to right and brackets each sum, so 1 + 2 || 3 becomes ora_concat((1 + 2),
    // 3). The brackets hold that grouping whatever comes next.
    QString emitConcat(const std::vector<std::pair<int, int>>& terms, const std::vector<int>& ops)
    {
        // The lead of the first term is already out.
        QString acc = emitTerm(terms[0].first, terms[0].second);
        for (size_t i = 0; i < ops.size(); ++i) {
            const QString rhs = lead(terms[i + 1].first) + emitTerm(terms[i + 1].first, terms[i + 1].second);
            if (tok(ops[i]).isOp("||"))
                acc = d_.concat(acc, rhs);
            else
                acc = QStringLiteral("(") + acc + lead(ops[i]) + tok(ops[i]).text + rhs + QStringLiteral(")");
        }
        return acc;
    }

    // Table reference in FROM/JOIN/UPDATE/DELETE/INSERT: OWNER.T -> OWNER__T, aliased T when no alias follows.
    QString emitTable(int k, int end, int& next, bool aliasNeedsAs, bool autoAlias, bool insertTarget = false)
    {
        // Returns the reference and sets next to the index after it and its alias. FROM ERP.CLI
        // becomes ERP__CLI CLI in SQLite, so a column written CLI.NOME still finds its table.
        // UPDATE and DELETE ask for the alias with AS; INSERT takes no added alias, and there a
        // '(' opens the column list instead of marking a table function.
        const int e = chainEnd(k, end);
        const QStringList parts = chainParts(k, e);
        QString out;
        if (parts.size() > 2)
            fail(QStringLiteral("table name with more than two parts: ") + parts.join(u'.'));
        if (op(e, "(", end) && !insertTarget)
            fail(QStringLiteral("table function in FROM: ") + parts.join(u'.'));
        out = parts.size() == 2 ? d_.tableName(parts) : parts[0];
        next = e;
        if (word(next, "AS", end)) {
            out += lead(next) + QStringLiteral("AS");
            ++next;
            if (next >= end)
                fail(QStringLiteral("AS without alias"));
            out += lead(next) + tok(next).text;
            ++next;
        } else if (next < end && ((tok(next).kind == Token::Word && !isReserved(next)) || tok(next).kind == Token::QuotedIdent)) {
            out += lead(next) + (aliasNeedsAs ? QStringLiteral("AS ") : QString()) + tok(next).text;
            ++next;
        } else if (parts.size() == 2 && autoAlias) {
            out += (aliasNeedsAs ? QStringLiteral(" AS ") : QStringLiteral(" ")) + parts[1].toUpper();
        }
        return out;
    }

    QString emitFunction(int k, int e, int end, int& next);
    QString inlineBody(int k, int e) const
    {
        return e - k >= 2 ? inlineFunction(d_.name(), chainParts(k, e).join(u'.')) : QString();
    }
    bool capturable(int a, int b) const;
    QString emitInline(const QString& body, int k, int e);
    QString emitOrderBy(int k, int end, int& next, bool stripQualifiers);
    QString emitQuery(int a, int b);
    QString emitRange(int a, int b);
};

// Special cases come first, then the dialect's renames, then the name as written. next ends up
// after the ')', so an OVER clause is not consumed here and emitRange writes it afterwards. The
// lambda arg writes one argument alone; generic writes the whole list with its layout under
// another name.
QString Emitter::emitFunction(int k, int e, int end, int& next)
{
    // k..e is the (one-part) name, e is '('.
    const QString name = upper(k);
    const int close = match_[e];
    next = close + 1;
    const auto args = splitArgs(e + 1, close);
    auto arg = [&](size_t i) { return emitRange(args[i].first, args[i].second); };
    auto generic = [&](const QString& fn) { return fn + emitParen(e); };

    if (name == QLatin1String("NVL")) {
        if (args.size() != 2)
            fail(QStringLiteral("NVL takes two arguments"));
        return generic(QStringLiteral("COALESCE"));
    }
    if (name == QLatin1String("NVL2")) {
        if (args.size() != 3)
            fail(QStringLiteral("NVL2 takes three arguments"));
        return QStringLiteral("(CASE WHEN (%1) IS NOT NULL THEN (%2) ELSE (%3) END)").arg(arg(0), arg(1), arg(2));
    }
    if (name == QLatin1String("DECODE")) {
        if (args.size() < 3)
            fail(QStringLiteral("DECODE needs at least three arguments"));
        // IS compares like = but also matches NULL with NULL, as DECODE does; CASE evaluates lazily.
        const QString subject = arg(0);
        // Arguments after the first are taken in pairs, and an odd one left over is the default.
        // DECODE(S, 1, 'A', 2, 'B', 'C') tests S against 1 and 2 and ends with ELSE 'C'. With no
        // default there is no ELSE and CASE gives NULL, as DECODE does. The subject is repeated in
        // each WHEN; its binds keep their markers, since bindName numbers by name.
        QString out = QStringLiteral("(CASE");
        size_t i = 1;
        for (; i + 1 < args.size(); i += 2)
            out += QStringLiteral(" WHEN %1 THEN %2").arg(d_.sameValue(QStringLiteral("(%1)").arg(subject), QStringLiteral("(%1)").arg(arg(i))), arg(i + 1));
        if (i < args.size())
            out += QStringLiteral(" ELSE ") + arg(i);
        return out + QStringLiteral(" END)");
    }
    if (name == QLatin1String("GREATEST") || name == QLatin1String("LEAST")) {
        // Oracle's are NULL when any argument is NULL (the dialect names a function that is).
        if (args.size() == 1)
            return QStringLiteral("(") + arg(0) + QStringLiteral(")");
        return generic(d_.functionName(name));
    }
    if (name == QLatin1String("CAST") && args.size() == 1) {
        // CAST(x AS type): the type is the word after the last AS of the argument's own level.
        int as = -1;
        for (int i = e + 1; i < close; ++i) {
            if (tok(i).isOp("(")) { i = match_[i]; continue; }
            if (tok(i).isWord("AS")) as = i;
        }
        // CAST(X AS NUMBER(10,2)) leaves here as CAST(X AS numeric) for PostgreSQL. The comma of
        // the size lies inside its own parentheses, so the argument still counts as one. A type
        // the dialect does not rename falls through and is written as it stands.
        if (as > 0 && as + 1 < close && tok(as + 1).kind == Token::Word) {
            if (const QString type = d_.typeName(upper(as + 1)); !type.isEmpty()) {
                QString out = tok(k).text + QStringLiteral("(") + emitRange(e + 1, as) + lead(as) + tok(as).text + lead(as + 1) + type;
                const int after = as + 2 < close && tok(as + 2).isOp("(") ? match_[as + 2] + 1 : as + 2;   // NUMBER(10,2): the size goes
                return out + emitRange(after, close) + lead(close) + QStringLiteral(")");
            }
        }
    }
    if (name == QLatin1String("EXTRACT"))
        fail(QStringLiteral("EXTRACT is not supported; use TO_CHAR"));
    if (name == QLatin1String("TRIM") && !args.empty()) {
        for (int i = e + 1; i < close; ++i)
            if (tok(i).isWord("FROM"))
                fail(QStringLiteral("TRIM(... FROM ...) is not supported"));
    }
    if (const QString renamed = d_.functionName(name); !renamed.isEmpty())
        return generic(renamed);
    // Neither engine accepts DISTINCT in a window call, so COUNT is sent to a function named
    // count_distinct, with the DISTINCT left out by starting at e + 2. Other functions are refused
    // in that form. Without OVER, DISTINCT passes through unchanged.
    const bool distinct = e + 1 < close && tok(e + 1).isWord("DISTINCT");
    const bool windowed = word(next, "OVER", end);
    if (distinct && windowed) {
        if (name != QLatin1String("COUNT"))
            fail(name + QStringLiteral("(DISTINCT ...) OVER is not supported"));
        if (args.size() != 1)
            fail(QStringLiteral("COUNT(DISTINCT ...) takes one argument"));
        return QStringLiteral("count_distinct(") + emitRange(e + 2, close) + lead(close) + QStringLiteral(")");
    }
    if (word(next, "KEEP", end))
        fail(QStringLiteral("KEEP (DENSE_RANK ...) is not supported"));
    if (name == QLatin1String("ROWNUM"))
        fail(QStringLiteral("ROWNUM"));
    return tok(k).text + emitParen(e);
}

// Whether an argument written into an inline body could be read as a name of the body's own tables:
// anything but a bind, a literal, alias.column or an inline call of such arguments.
bool Emitter::capturable(int a, int b) const
{
    // Single tokens first: a bare COD is capturable, as a table in the body may have a COD too;
    // :P, 5 and NULL are not.
    if (b - a == 1)
        return !(tok(a).kind == Token::Bind || tok(a).kind == Token::Number || tok(a).kind == Token::String || tok(a).isWord("NULL"));
    // Three tokens are alias.column, unless the name is a server function called without
    // parentheses. A name of more parts counts as capturable.
    const int e = chainEnd(a, b);
    if (e == b)
        return b - a != 3 || isServerFunction(chainParts(a, e).join(u'.'));
    if (op(e, "(", b) && match_[e] == b - 1 && !inlineBody(a, e).isEmpty()) {
        for (auto [x, y] : splitArgs(e + 1, b - 1))
            if (capturable(x, y))
                return true;
        return false;
    }
    return true;
}

// A call written out with the function's body. Arguments go in as written, so an argument that only a
// branch of the body needs is only computed there; where one could be captured by a name inside the body,
// all are computed once in a derived row the body reads from.
QString Emitter::emitInline(const QString& body, int k, int e)
{
    // The body marks its arguments {1}, {2} and so on. For {1} + {2} called with the column T.A
    // and 5 the result is (T.A) + (5); with a bare COD instead of T.A it is ora_inline.p1 +
    // ora_inline.p2, read from a row that computes (COD) p1 and (5) p2. One capturable argument is
    // enough to move all of them.
    const auto args = splitArgs(e + 1, match_[e]);
    QStringList texts;
    bool wrap = false;
    for (auto [a, b] : args) {
        texts << emitRange(a, b).trimmed();
        wrap = wrap || capturable(a, b);
    }
    static const QRegularExpression placeholder(QStringLiteral("\\{(\\d+)\\}"));
    QString out;
    qsizetype from = 0;
    for (auto it = placeholder.globalMatch(body); it.hasNext();) {
        const auto m = it.next();
        const int n = m.captured(1).toInt();
        // Arguments beyond the highest placeholder are accepted; a placeholder beyond the
        // arguments is an error.
        if (n < 1 || n > int(texts.size()))
            fail(QStringLiteral("%1 takes more arguments than the %2 given").arg(chainParts(k, e).join(u'.'), QString::number(texts.size())));
        out += body.mid(from, m.capturedStart() - from);
        out += wrap ? QStringLiteral("ora_inline.p%1").arg(n) : QStringLiteral("(%1)").arg(texts[n - 1]);
        from = m.capturedEnd();
    }
    out += body.mid(from);
    if (!wrap)
        return out;
    QStringList row;
    for (int i = 0; i < int(texts.size()); ++i)
        row << QStringLiteral("(%1) p%2").arg(texts[i], QString::number(i + 1));   // at once: a text may hold "%2"
    // PostgreSQL does not merge a sub-query that has an OFFSET into the outer one, so each
    // argument is computed once in that row. Both texts go in with one arg call, so a '%2' in out
    // is left alone.
    return QStringLiteral("(SELECT %1 FROM (SELECT %2 OFFSET 0) ora_inline)").arg(out, row.join(QStringLiteral(", ")));
}

QString Emitter::emitOrderBy(int k, int end, int& next, bool stripQualifiers)
{
    int stop = k;
    while (stop < end && !(endsClause(stop) && !tok(stop).isWord("ORDER")))
        stop = tok(stop).isOp("(") ? match_[stop] + 1 : stop + 1;
    next = stop;
    QString out;
    const auto items = splitArgs(k, stop);
    for (size_t i = 0; i < items.size(); ++i) {
        auto [a, b] = items[i];
        if (i > 0)
            out += lead(a - 1) + QStringLiteral(",");
        if (a == b)
            fail(QStringLiteral("empty ORDER BY item"));
        bool hasNulls = false, desc = false;
        int exprEnd = b;
        // The tail of an item is read backwards: NULLS can only stand at b - 2, with the direction
        // just before it. For A DESC NULLS LAST that leaves exprEnd after A and hasNulls true.
        if (b - a >= 2 && tok(b - 2).isWord("NULLS"))
            hasNulls = true;
        const int dirAt = hasNulls ? b - 3 : b - 1;
        if (dirAt >= a && (tok(dirAt).isWord("DESC") || tok(dirAt).isWord("ASC"))) {
            desc = tok(dirAt).isWord("DESC");
            exprEnd = dirAt;
        } else if (hasNulls) {
            exprEnd = b - 2;
        }
        if (stripQualifiers) {
            // The sort moved outside a sub-query: only result column names are visible there.
            const int ce = chainEnd(a, exprEnd);
            // A position number is kept, T.NOME becomes NOME, and anything else is refused, since
            // it may use columns the sub-query does not return.
            if (tok(a).kind == Token::Number && exprEnd == a + 1) {
                out += emitRange(a, exprEnd);
            } else if ((tok(a).kind == Token::Word || tok(a).kind == Token::QuotedIdent) && ce == exprEnd) {
                out += lead(a) + tok(ce - 1).text;
            } else {
                fail(QStringLiteral("ROWNUM with ORDER BY on an expression; order by a selected column"));
            }
            out += emitRange(exprEnd, b);
        } else {
            out += emitRange(a, b);
        }
        // Oracle sorts NULL as the greatest value and SQLite as the least, so the place Oracle
        // would give it is spelled out: A becomes A NULLS LAST and A DESC becomes A DESC NULLS
        // FIRST. An item that names the place itself is left as it is.
        if (!hasNulls)
            out += desc ? QStringLiteral(" NULLS FIRST") : QStringLiteral(" NULLS LAST");
    }
    return out;
}

// A query: ROWNUM limits are turned into LIMIT here; everything else goes to emitRange.
QString Emitter::emitQuery(int a, int b)
{
    // Only tokens at the query's own depth are looked at; a ROWNUM in a nested query is dealt with
    // when emitParen reaches that query. The first one found is the one turned into a limit.
    const int base = depth_[a];
    int rownum = -1;
    bool compound = false;
    for (int k = a; k < b; ++k) {
        if (depth_[k] != base)
            continue;
        if (tok(k).isWord("ROWNUM") && rownum < 0)
            rownum = k;
        if (tok(k).isWord("UNION") || tok(k).isWord("INTERSECT") || tok(k).isWord("MINUS") || tok(k).isWord("EXCEPT"))
            compound = true;
    }
    if (rownum < 0)
        return emitRange(a, b);
    // A LIMIT at the end of a UNION would cut the combined rows and not those of the one branch
    // holding ROWNUM, so that case is refused.
    if (compound || !tok(a).isWord("SELECT"))
        fail(QStringLiteral("ROWNUM is supported only in a plain SELECT ... WHERE ROWNUM < n"));

    int where = -1, whereEnd = b, orderBy = -1;
    for (int k = a; k < b; ++k) {
        if (depth_[k] != base)
            continue;
        const Token& t = tok(k);
        if (t.isWord("WHERE"))
            where = k;
        else if (where >= 0 && whereEnd == b && endsClause(k))
            whereEnd = k;
        // Oracle numbers the rows before it groups them or removes duplicates, while LIMIT counts
        // afterwards, so the two would give different results.
        if (t.isWord("GROUP") || t.isWord("HAVING") || t.isWord("DISTINCT") || t.isWord("UNIQUE"))
            fail(QStringLiteral("ROWNUM with GROUP BY or DISTINCT is not supported"));
        if (t.isWord("ORDER"))
            orderBy = k;
        if ((t.isWord("COUNT") || t.isWord("SUM") || t.isWord("AVG") || t.isWord("MIN") || t.isWord("MAX"))
            && op(k + 1, "(", b) && !word(match_[k + 1] + 1, "OVER", b))
            fail(QStringLiteral("ROWNUM with aggregate functions is not supported"));
    }
    if (where < 0 || rownum < where || rownum >= whereEnd)
        fail(QStringLiteral("ROWNUM outside a WHERE ROWNUM < n condition"));

    // The conjunct holding ROWNUM: split the WHERE clause at AND (not the AND of BETWEEN).
    int cStart = where + 1, cEnd = whereEnd;
    // Each AND before ROWNUM moves cStart past it, and the first one after it sets cEnd. In A
    // BETWEEN 1 AND 2 AND ROWNUM < 5 AND B = 1 the first AND belongs to BETWEEN and is passed
    // over, which leaves ROWNUM < 5 as the conjunct.
    bool between = false;
    for (int k = where + 1; k < whereEnd; ++k) {
        if (tok(k).isOp("(")) { k = match_[k]; continue; }
        if (tok(k).isWord("BETWEEN")) between = true;
        if (tok(k).isWord("OR"))
            fail(QStringLiteral("ROWNUM under OR is not supported"));
        if (tok(k).isWord("AND")) {
            if (between) { between = false; continue; }
            if (k < rownum) cStart = k + 1;
            else { cEnd = k; break; }
        }
    }
    QString limit;
    auto cmp = [&](int k) { return k < cEnd ? tok(k).text : QString(); };
    // Accepts ROWNUM on either side: ROWNUM < 11 and 11 > ROWNUM both give (11) - 1, so 10 rows,
    // and ROWNUM <= 10 gives 10. '=' is taken with the literal 1 alone, because in Oracle no row
    // gets number 2 when the first is turned away. Other forms leave limit empty and fail below.
    if (rownum == cStart && cEnd - cStart >= 3) {
        const QString o = cmp(cStart + 1);
        const QString rhs = emitRange(cStart + 2, cEnd);
        if (o == QLatin1String("<")) limit = QStringLiteral("(") + rhs + QStringLiteral(") - 1");
        else if (o == QLatin1String("<=")) limit = rhs;
        else if (o == QLatin1String("=") && cEnd == cStart + 3 && tok(cStart + 2).text == QLatin1String("1")) limit = QStringLiteral("1");
    } else if (rownum == cEnd - 1 && cEnd - cStart >= 3) {
        const QString o = cmp(cEnd - 2);
        const QString lhs = emitRange(cStart, cEnd - 2);
        if (o == QLatin1String(">")) limit = QStringLiteral("(") + lhs + QStringLiteral(") - 1");
        else if (o == QLatin1String(">=")) limit = lhs;
    }
    if (limit.isEmpty())
        fail(QStringLiteral("ROWNUM condition other than ROWNUM < n, ROWNUM <= n or ROWNUM = 1"));
    // Writing 1 = 1 in place of the conjunct keeps the WHERE and the ANDs around it valid. It must
    // be set before the emitRange calls that write the query.
    repl_.insert(cStart, {cEnd, QStringLiteral("1 = 1")});
    // OFFSET 0 keeps SQLite from merging the sub-query into the sorted outer one, which would sort first.
    const QString limitClause = QStringLiteral(" LIMIT CAST(") + limit + QStringLiteral(" AS INTEGER) OFFSET 0");
    if (orderBy < 0)
        return emitRange(a, b) + limitClause;
    // Oracle applies ROWNUM before the ORDER BY of the same query, so the limited query goes
    // inside and the sort outside: first some rows up to the limit, then those in order. orderBy +
    // 2 skips ORDER BY, and next must reach b, as a later clause has no place in this form.
    int next = 0;
    QString inner = emitRange(a, orderBy);
    const QString orderItems = emitOrderBy(orderBy + 2, b, next, true);
    if (next != b)
        fail(QStringLiteral("clause after ORDER BY"));
    return QStringLiteral("SELECT * FROM (") + inner + limitClause + QStringLiteral(")")
           + (d_.derivedTablesNeedAlias() ? QStringLiteral(" ORA_LIMITED") : QString()) + lead(orderBy)
           + QStringLiteral("ORDER BY") + orderItems;
}

QString Emitter::emitRange(int a, int b)
{
    if (++nesting_ > kMaxNesting * 2)
        fail(QStringLiteral("statement nested too deeply"));
    struct Guard { int& n; ~Guard() { --n; } } guard{nesting_};

    QString out;
    // prevOperand says that the last thing written was a complete operand; it decides whether a
    // '-' is a sign or a subtraction and whether a chain may start. inFrom and inSet make a comma
    // arm expectTable and setTarget for the token after it. inUpdate waits for the SET of an
    // UPDATE.
    bool prevOperand = false, inFrom = false, expectTable = false, inUpdate = false, inSet = false, setTarget = false;
    int k = a, plainUntil = a;
    while (k < b) {
        out += lead(k);
        if (auto it = repl_.constFind(k); it != repl_.constEnd()) {
            out += it->second;
            k = it->first;
            prevOperand = true;
            continue;
        }
        const Token& t = tok(k);

        if (setTarget) {
            // SQLite takes bare column names on the left of SET: "SET O.COL = x" -> "SET COL = x".
            setTarget = false;
            const int e = chainEnd(k, b);
            if ((t.kind == Token::Word || t.kind == Token::QuotedIdent) && e == k + 3 && op(e, "=", b)) {
                out += tok(k + 2).text;
                k = e;
                prevOperand = true;
                continue;
            }
        }
        if (expectTable) {
            expectTable = false;
            if (t.kind == Token::Word && !isReserved(k)) {
                int next = 0;
                out += emitTable(k, b, next, false, true);
                k = next;
                prevOperand = true;
                continue;
            }
            if (t.isOp("(") && d_.derivedTablesNeedAlias()) {
                out += emitParen(k);
                k = match_[k] + 1;
                const bool named = k < b && (tok(k).isWord("AS") || tok(k).kind == Token::QuotedIdent
                                             || (tok(k).kind == Token::Word && !isReserved(k)));
                if (!named)
                    out += QStringLiteral(" ORA_FROM%1").arg(++derived_);
                prevOperand = true;
                continue;
            }
        }
        const bool operandStart = !prevOperand && (t.kind != Token::Op || t.isOp("(") || t.isOp("-") || t.isOp("+"));
        if (operandStart && k >= plainUntil) {
            std::vector<std::pair<int, int>> terms;
            std::vector<int> ops;
            bool divides = false;
            const bool concat = parseChain(k, b, terms, ops, divides);
            // Without || or / the chain is emitted token by token; do not parse its inner starts again.
            plainUntil = terms.empty() ? k : terms.back().second;
            if (concat || divides) {
                out += emitConcat(terms, ops);
                k = terms.back().second;
                prevOperand = true;
                continue;
            }
        }

        switch (t.kind) {
        case Token::Bind:
            out += bindName(k);
            ++k;
            prevOperand = true;
            continue;
        case Token::String:
            out += t.text == QLatin1String("''") ? QStringLiteral("NULL") : t.text;   // '' is NULL in Oracle
            ++k;
            prevOperand = true;
            continue;
        case Token::Number:
            out += t.text;
            ++k;
            prevOperand = true;
            continue;
        case Token::Op:
            if (t.isOp("(")) {
                out += emitParen(k);
                k = match_[k] + 1;
                prevOperand = true;
                continue;
            }
            if (t.isOp("||"))
                fail(QStringLiteral("cannot translate this use of ||"));
            if (t.isOp("/"))
                out += QStringLiteral(" * 1.0 / ");   // Oracle divides exactly; blanks keep "/" apart from a "*" next to it
            else if (t.isOp("^="))
                out += QStringLiteral("<>");
            else if (t.isOp("@"))
                fail(QStringLiteral("database links (@) are not supported"));
            else if (t.isOp("?") || t.isOp("$"))   // SQLite would take these for parameters of its own
                fail(QStringLiteral("'%1' is not Oracle SQL; binds are written :name").arg(t.text));
            else if (t.isOp(":="))
                fail(QStringLiteral("assignment := in a SQL statement"));
            else
                out += t.text;
            // Only commas of this level arrive here, since emitParen takes whatever stands in
            // parentheses, so those of a call in the FROM or SET list do not count.
            if (t.isOp(",") && inFrom)
                expectTable = true;
            if (t.isOp(",") && inSet)
                setTarget = true;
            ++k;
            prevOperand = t.isOp(")");
            continue;
        case Token::QuotedIdent:
        case Token::Word:
            break;
        default:
            out += t.text;
            ++k;
            continue;
        }

        const QString& w = upper_[k];
        if (isReserved(k)) {
            if (w == QLatin1String("FROM")) {
                out += t.text;
                inFrom = expectTable = true;
                ++k;
                prevOperand = false;
                continue;
            }
            if (w == QLatin1String("JOIN")) {
                out += t.text;
                expectTable = true;
                ++k;
                prevOperand = false;
                continue;
            }
            // Ends the FROM and SET lists. Without it FROM ERP.T T GROUP BY T.A, T.B would still
            // expect a table after the comma and, for SQLite, write T.B as T__B B.
            if (endsClause(k))
                inFrom = inSet = false;
            if (w == QLatin1String("SET") && inUpdate) {
                inSet = setTarget = true;
                inUpdate = false;
            }
            if (w == QLatin1String("ORDER") && word(k + 1, "BY", b)) {
                int next = 0;
                out += t.text + lead(k + 1) + tok(k + 1).text + emitOrderBy(k + 2, b, next, false);
                k = next;
                prevOperand = false;
                continue;
            }
            if (w == QLatin1String("ORDER"))
                fail(QStringLiteral("ORDER SIBLINGS BY is not supported"));
            // The table comes right after the verb, so it is written here and not through
            // expectTable. DELETE ERP.CLI WHERE becomes DELETE FROM ERP__CLI AS CLI WHERE in
            // SQLite. An UPDATE after FOR belongs to a locking SELECT and is refused.
            if (w == QLatin1String("UPDATE") || w == QLatin1String("DELETE") || w == QLatin1String("INSERT")) {
                if (k > a && tok(k - 1).isWord("FOR"))
                    fail(QStringLiteral("SELECT ... FOR UPDATE is not supported"));
                out += t.text;
                int j = k + 1;
                if (w == QLatin1String("DELETE")) {
                    if (word(j, "FROM", b)) { out += lead(j) + tok(j).text; ++j; }
                    else out += QStringLiteral(" FROM");
                } else if (w == QLatin1String("INSERT")) {
                    if (!word(j, "INTO", b))
                        fail(QStringLiteral("INSERT without INTO (multi-table INSERT) is not supported"));
                    out += lead(j) + tok(j).text;
                    ++j;
                }
                if (j >= b || tok(j).kind != Token::Word)
                    fail(w + QStringLiteral(" without a table"));
                int next = 0;
                out += lead(j) + emitTable(j, b, next, true, w != QLatin1String("INSERT"), w == QLatin1String("INSERT"));
                inUpdate = w == QLatin1String("UPDATE");
                k = next;
                prevOperand = false;
                continue;
            }
            if (w == QLatin1String("MINUS")) {
                out += QStringLiteral("EXCEPT");
                ++k;
                prevOperand = false;
                continue;
            }
            if (w == QLatin1String("CONNECT") || w == QLatin1String("PRIOR") || (w == QLatin1String("START") && word(k + 1, "WITH", b)))
                fail(QStringLiteral("hierarchical queries (CONNECT BY) are not supported"));
            if (w == QLatin1String("MERGE"))
                fail(QStringLiteral("MERGE is not supported"));
            if (w == QLatin1String("RETURNING"))
                fail(QStringLiteral("RETURNING ... INTO is not supported"));
            if (w == QLatin1String("LIKE") && !d_.likeWithoutEscape().isEmpty()) {
                // The pattern is the chain of terms after LIKE (|| binds tighter than LIKE); without an
                // ESCAPE of its own it gets the engine's "no escape character".
                std::vector<std::pair<int, int>> terms;
                std::vector<int> ops;
                bool divides = false;
                parseChain(k + 1, b, terms, ops, divides);
                if (!terms.empty()) {
                    const int e = terms.back().second;
                    // The pattern is translated as a range of its own so that the ESCAPE can go
                    // directly behind it, before an AND that follows.
                    out += t.text + emitRange(k + 1, e);
                    if (!word(e, "ESCAPE", b))
                        out += d_.likeWithoutEscape();
                    k = e;
                    prevOperand = true;
                    continue;
                }
            }
            // The chain parse took the CASE up to its END as one operand and set plainUntil behind
            // it. Pulling it back lets THEN A || B be parsed; otherwise that || would reach the
            // branch that refuses it.
            if (w == QLatin1String("CASE"))
                plainUntil = k + 1;   // the branches are expressions of their own
            out += t.text;
            ++k;
            prevOperand = w == QLatin1String("END");
            continue;
        }

        // Names: a.b.c, possibly a call, a sequence or a package member.
        const int e = chainEnd(k, b);
        const QStringList parts = chainParts(k, e);
        const bool call = op(e, "(", b);
        const QString last = parts.last().toUpper();
        prevOperand = true;
        if (parts.size() > 3)
            fail(QStringLiteral("name with more than three parts: ") + parts.join(u'.'));
        // ERP.SEQ_CLI.NEXTVAL becomes nextval('ERP.SEQ_CLI'). This comes before the three-part
        // case, which would read it as table and column.
        if (parts.size() >= 2 && !call && (last == QLatin1String("NEXTVAL") || last == QLatin1String("CURRVAL"))) {
            QStringList seq = parts.mid(0, parts.size() - 1);
            out += d_.sequenceValue(seq, last == QLatin1String("NEXTVAL"));
            k = e;
            continue;
        }
        // A one-part name goes to emitFunction. A longer one is written out with its inline body
        // if the engine has one, else as a routine: ERP.PKG_A.F(1) then becomes ERP__PKG_A__F(1)
        // in SQLite.
        if (call) {
            int next = 0;
            if (parts.size() == 1)
                out += emitFunction(k, e, b, next);
            else if (const QString body = inlineBody(k, e); !body.isEmpty()) {
                out += emitInline(body, k, e);
                next = match_[e] + 1;
            } else {
                out += d_.routineName(parts) + emitParen(e);
                next = match_[e] + 1;
            }
            k = next;
            continue;
        }
        if (parts.size() == 3) {
            // Oracle allows a function without arguments to be named without parentheses, so a
            // known function or a PKG_ member gets its () here. ERP.CLI.NOME is otherwise taken as
            // a column and becomes CLI.NOME.
            const bool member = isServerFunction(parts.join(u'.')) || parts[1].toUpper().startsWith(QLatin1String("PKG_"));
            // OWNER.TABLE.COLUMN: the table is aliased by its bare name wherever it has no alias of its own.
            out += member ? d_.routineName(parts) + QStringLiteral("()") : parts[1] + QStringLiteral(".") + parts[2];
            k = e;
            continue;
        }
        if (parts.size() == 2 && last == QLatin1String("ROWID") && !d_.rowId().isEmpty()) {
            out += parts[0] + QLatin1Char('.') + d_.rowId();
            k = e;
            continue;
        }
        if (parts.size() == 2) {
            out += isServerFunction(parts.join(u'.')) ? d_.routineName(parts) + QStringLiteral("()") : parts.join(u'.');
            k = e;
            continue;
        }
        // One word.
        if (t.kind == Token::Word) {
            // Words that stand for a value without parentheses. They are looked at after the call
            // test, so one followed by '(' has already gone to emitFunction.
            if (w == QLatin1String("SYSDATE")) { out += d_.sysdate(); ++k; continue; }
            if (w == QLatin1String("USER")) { out += d_.currentUser(); ++k; continue; }
            if (w == QLatin1String("ROWID") && !d_.rowId().isEmpty()) { out += d_.rowId(); ++k; continue; }
            if (w == QLatin1String("ROWNUM"))
                fail(QStringLiteral("ROWNUM is supported only as WHERE ROWNUM < n"));
            if (w == QLatin1String("DATE") && k + 1 < b && tok(k + 1).kind == Token::String) {
                out += QStringLiteral("to_date(") + tok(k + 1).text + QStringLiteral(",'YYYY-MM-DD')");
                k += 2;
                continue;
            }
            if (w == QLatin1String("INTERVAL") && k + 1 < b && tok(k + 1).kind == Token::String)
                fail(QStringLiteral("INTERVAL literals are not supported"));
            if ((w == QLatin1String("PIVOT") || w == QLatin1String("UNPIVOT")) && op(k + 1, "(", b))
                fail(w + QStringLiteral(" is not supported"));
            if (w == QLatin1String("SYSTIMESTAMP") || w == QLatin1String("CURRENT_DATE")) { out += d_.sysdate(); ++k; continue; }
        }
        out += t.text;
        ++k;
    }
    return out;
}

} // namespace

// Every call builds its own Emitter, so no parameters or replacements carry over from one
// statement to the next. Input that cannot be translated leaves as a TranslationError, in some
// cases already from the constructor, as with unmatched parentheses.
Translation translateStatement(const QString& oracleSql, const Dialect& dialect)
{
    Emitter e(oracleSql, dialect);
    return e.run();
}

} // namespace db::oracle::detail
