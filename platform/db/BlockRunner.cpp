// PL/SQL blocks run on the client, the same way on every engine: the block is parsed once into Oracle
// statements (oracle/BlockTranslator.cpp) and each step goes through the connection's own prepare(), so
// it is translated for that engine like any other statement.
#include "platform/db/Driver.h"
#include "platform/db/Errors.h"
#include "platform/db/Transaction.h"
#include "platform/db/oracle/Translator.h"
#include <optional>

namespace db {

void Connection::executeBlock(const QString& oracleBlock, const QVariantMap& binds, const QMap<QString, FieldType>& types)
{
    std::shared_ptr<const oracle::Block> block;
    try {
        block = oracle::parseBlock(oracleBlock);
    } catch (const oracle::TranslationError& e) {
        throw DatabaseError(QString::fromUtf8(e.what()));
    }
    QVariantMap values;
    QMap<QString, FieldType> kinds;
    for (auto it = binds.cbegin(); it != binds.cend(); ++it)
        values.insert(it.key().toUpper(), it.value());
    for (auto it = types.cbegin(); it != types.cend(); ++it)
        kinds.insert(it.key().toUpper(), it.value());

    // Oracle undoes a failing block back to its last COMMIT: each stretch between COMMITs is one
    // Transaction, joining the caller's or, outside one, opened as a writer. A COMMIT ends the whole
    // transaction, the caller's too, as on Oracle.
    std::optional<Transaction> tx;
    tx.emplace(*this);
    for (const oracle::BlockStep& step : block->steps) {
        if (step.kind == oracle::BlockStep::Commit) {
            tx->commit();
            if (inTransaction())
                commit();
            tx.emplace(*this);
            continue;
        }
        std::unique_ptr<Statement> st = prepare(step.oracle);
        const QStringList& names = st->parameterNames();
        for (int i = 0; i < names.size(); ++i) {
            const QString n = names[i].toUpper();
            if (!values.contains(n))
                throw DatabaseError(QStringLiteral("No value for parameter '%1'").arg(names[i]));
            st->bind(i, values.value(n), kinds.value(n, FieldType::Unknown));
        }
        while (st->step()) {
        }
    }
    tx->commit();
}

} // namespace db
