// PL/SQL blocks as the module writes them, turned into steps the client runs in order:
//   block := BEGIN stmt+ END ;
//   stmt  := call ; | dml ; | COMMIT ; | NULL ; | FOR r IN ( query ) LOOP call ; ... END LOOP ;
// A call becomes "SELECT OWNER.PKG.PROC(args)"; a loop becomes one "SELECT call FROM (query) r" per call.
// The steps stay Oracle text, so any connection runs them through its own translation.
#include "platform/db/oracle/StatementTranslator.h"
#include "platform/db/oracle/Dialect.h"
#include "platform/db/oracle/Tokenizer.h"

namespace db::oracle::detail {

namespace {

[[noreturn]] void fail(const QString& what) { throw TranslationError(what.toStdString()); }

// Reads the block in one pass: k_ is the next unread token of toks_, which holds the significant
// tokens only, and statement and forLoop leave it just past what they took. Steps gather in
// block_, so a parser serves for one block. text_ is kept because source cuts the steps out of the
// original text by token positions.
class BlockParser {
public:
    BlockParser(const QString& text, const Dialect* dialect) : text_(text), dialect_(dialect), all_(tokenize(text))
    {
        for (const Token& t : all_)
            if (t.significant())
                toks_.push_back(t);
    }

    Block run()
    {
        if (at("DECLARE"))
            fail(QStringLiteral("DECLARE sections are not supported in blocks"));
        expectWord("BEGIN");
        // An END followed by LOOP does not close the block; it goes to statement, which refuses
        // it. When the tokens run out, at is false and the need call in statement throws, so the
        // loop cannot run forever.
        while (!at("END") || atWord(1, "LOOP"))
            statement(false);
        ++k_;
        if (k_ < size() && toks_[k_].kind == Token::Word && !toks_[k_].isWord("END"))
            ++k_;   // END label;
        expectOp(";");
        if (k_ < size() && toks_[k_].isOp("/"))
            ++k_;
        if (k_ < size())
            fail(QStringLiteral("text after the end of the block: ") + toks_[k_].text);
        // A block of NULL; alone is valid and yields no steps; one with neither a step nor a NULL
        // is refused.
        if (block_.steps.empty() && !sawNull_)
            fail(QStringLiteral("empty block"));
        return block_;
    }

private:
    QString text_;
    const Dialect* dialect_;
    std::vector<Token> all_;
    std::vector<Token> toks_;
    int k_ = 0;
    Block block_;
    bool sawNull_ = false;

    int size() const { return int(toks_.size()); }
    bool at(const char* w) const { return k_ < size() && toks_[k_].isWord(w); }
    bool atWord(int ahead, const char* w) const { return k_ + ahead < size() && toks_[k_ + ahead].isWord(w); }
    bool atOp(const char* o) const { return k_ < size() && toks_[k_].isOp(o); }
    void need() const
    {
        if (k_ >= size())
            fail(QStringLiteral("block ends before END;"));
    }
    void expectWord(const char* w)
    {
        need();
        if (!toks_[k_].isWord(w))
            fail(QStringLiteral("expected %1 in block, found %2").arg(QLatin1String(w), toks_[k_].text));
        ++k_;
    }
    void expectOp(const char* o)
    {
        need();
        if (!toks_[k_].isOp(o))
            fail(QStringLiteral("expected '%1' in block, found %2").arg(QLatin1String(o), toks_[k_].text));
        ++k_;
    }
    // Index of the ';' that ends the statement starting at k_ (parentheses skipped).
    int statementEnd() const
    {
        int depth = 0;
        for (int i = k_; i < size(); ++i) {
            if (toks_[i].isOp("(")) ++depth;
            else if (toks_[i].isOp(")")) --depth;
            else if (depth == 0 && toks_[i].isOp(";")) return i;
        }
        fail(QStringLiteral("statement without ';' in block"));
    }
    QString source(int from, int to) const   // original text of tokens [from, to), comments included
    {
        // The range must hold at least one token, since both toks_[from] and toks_[to - 1] are
        // read. Comments between the tokens stay; those before the first or after the last are
        // left out.
        const int start = toks_[from].pos;
        const int end = toks_[to - 1].pos + int(toks_[to - 1].text.size());
        return text_.mid(start, end - start);
    }
    void addSql(const QString& oracle)
    {
        BlockStep step;
        step.kind = BlockStep::Sql;
        step.oracle = oracle;
        // Translating checks the step now, whatever engine runs it later; the names do not depend on it.
        Translation t = translateStatement(oracle, dialect_ ? *dialect_ : sqliteDialect());
        // Names gather over the whole block in the order first met, each once: steps using :A, :B
        // and then :B, :C leave A, B, C.
        for (const QString& p : t.parameterNames)
            if (!block_.parameterNames.contains(p))
                block_.parameterNames << p;
        // Without a dialect the translation for SQLite served as a check alone; the step then
        // carries just its Oracle text.
        if (dialect_)
            step.statement = std::move(t);
        block_.steps.push_back(std::move(step));
    }

    // A procedure call as a SELECT expression; parameterless calls get their parentheses.
    QString callExpression(int from, int to) const
    {
        // Reads a name of one to three parts. With nothing after it, PKG.PROC becomes PKG.PROC();
        // otherwise the rest must open and close with a parenthesis, and the call goes out as
        // written, arguments and all.
        int i = from;
        QStringList parts;
        for (;;) {
            if (i >= to || toks_[i].kind != Token::Word)
                fail(QStringLiteral("unsupported statement in block: ") + source(from, to));
            parts << toks_[i].text;
            ++i;
            if (i < to && toks_[i].isOp(".")) { ++i; continue; }
            break;
        }
        if (parts.size() > 3)
            fail(QStringLiteral("procedure name with more than three parts: ") + parts.join(u'.'));
        if (i == to)
            return parts.join(u'.') + QStringLiteral("()");
        if (!toks_[i].isOp("(") || !toks_[to - 1].isOp(")"))
            fail(QStringLiteral("unsupported statement in block: ") + source(from, to));
        return source(from, to);
    }

    // Takes one statement and leaves k_ after its ';'. The tests run from the specific to the
    // general: COMMIT, NULL, FOR, the SQL verbs, then the words refused by name; whatever is left
    // is taken for a procedure call. With the call case moved up, RAISE; would turn into the call
    // RAISE().
    void statement(bool inLoop)
    {
        need();
        const Token& t = toks_[k_];
        if (t.isWord("COMMIT")) {
            if (inLoop)
                fail(QStringLiteral("COMMIT inside a FOR loop is not supported"));
            ++k_;
            if (at("WORK"))
                ++k_;
            expectOp(";");
            block_.steps.push_back(BlockStep{BlockStep::Commit, {}, {}});
            return;
        }
        if (t.isWord("NULL") && k_ + 1 < size() && toks_[k_ + 1].isOp(";")) {
            k_ += 2;
            sawNull_ = true;
            return;
        }
        if (t.isWord("FOR")) {
            if (inLoop)
                fail(QStringLiteral("nested FOR loops are not supported"));
            forLoop();
            return;
        }
        static const char* const dml[] = {"SELECT", "INSERT", "UPDATE", "DELETE", "WITH"};
        for (const char* w : dml) {
            if (t.isWord(w)) {
                if (inLoop)
                    fail(QStringLiteral("SQL statements inside a FOR loop are not supported; call a procedure"));
                const int end = statementEnd();
                // INTO is looked for at any depth, and just in SELECT, because INSERT INTO is
                // normal SQL.
                if (t.isWord("SELECT"))
                    for (int i = k_; i < end; ++i)
                        if (toks_[i].isWord("INTO"))
                            fail(QStringLiteral("SELECT ... INTO is not supported in blocks"));
                addSql(source(k_, end));
                k_ = end + 1;
                return;
            }
        }
        static const char* const unsupported[] = {"IF", "WHILE", "LOOP", "DECLARE", "BEGIN", "EXCEPTION", "ROLLBACK",
                                                  "SAVEPOINT", "RAISE", "RETURN", "EXECUTE", "GOTO", "EXIT", "MERGE"};
        for (const char* w : unsupported)
            if (t.isWord(w))
                fail(QStringLiteral("%1 is not supported in blocks").arg(QLatin1String(w)));
        const int end = statementEnd();
        for (int i = k_; i < end; ++i)
            if (toks_[i].isOp(":="))
                fail(QStringLiteral("assignments are not supported in blocks"));
        // In a loop the call is kept in loopCalls_, because the SELECT around it needs the loop's
        // query and record name, which forLoop holds.
        if (inLoop)
            loopCalls_ << callExpression(k_, end);
        else
            addSql(QStringLiteral("SELECT ") + callExpression(k_, end));
        k_ = end + 1;
    }

    QStringList loopCalls_;

    // Checks the loop's header, lets statement collect the calls, then writes one step per call.
    // For a query q giving two rows, record r and calls A(r.X) and B(r.X), the steps are SELECT
    // A(r.X) FROM (q) r and then the same with B, so A runs for both rows before B runs at all.
    // QString::arg fills in the three texts in one go, so a '%2' inside a call is left alone.
    void forLoop()
    {
        ++k_;   // FOR
        need();
        if (toks_[k_].kind != Token::Word)
            fail(QStringLiteral("FOR loop without a record name"));
        const QString record = toks_[k_].text;
        ++k_;
        expectWord("IN");
        need();
        if (!toks_[k_].isOp("("))
            fail(QStringLiteral("only FOR r IN (query) loops are supported"));
        const int open = k_;
        int depth = 0, close = -1;
        // Starts on the opening parenthesis itself, so depth is back to 0 just at its partner.
        for (int i = k_; i < size(); ++i) {
            if (toks_[i].isOp("(")) ++depth;
            else if (toks_[i].isOp(")") && --depth == 0) { close = i; break; }
        }
        if (close < 0)
            fail(QStringLiteral("unbalanced parenthesis in FOR loop"));
        if (close == open + 1 || !(toks_[open + 1].isWord("SELECT") || toks_[open + 1].isWord("WITH")))
            fail(QStringLiteral("FOR loop over something other than a query"));
        const QString query = source(open + 1, close);
        k_ = close + 1;
        expectWord("LOOP");
        loopCalls_.clear();
        while (!(at("END") && atWord(1, "LOOP")))
            statement(true);
        k_ += 2;
        expectOp(";");
        if (loopCalls_.isEmpty())
            fail(QStringLiteral("empty FOR loop"));
        // One pass over the query per call; the record name is the sub-query's alias.
        for (const QString& call : loopCalls_)
            addSql(QStringLiteral("SELECT %1 FROM (\n%2\n) %3").arg(call, query, record));
    }
};

} // namespace

Block translateBlock(const QString& oracleBlock, const Dialect* dialect)
{
    BlockParser p(oracleBlock, dialect);
    return p.run();
}

} // namespace db::oracle::detail
