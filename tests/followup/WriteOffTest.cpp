// Writing an order off and reversing it: the order, its entry notes and the redispatch situation.
#include "FollowUpFixture.h"
#include "followup/data/WriteOff.h"
#include "platform/db/Errors.h"
#include <QProcess>
#include <QThread>

using namespace followuptest;

namespace {

// The order and note columns store these exact texts, so the expected rows below are built from
// the same constants that are passed to the calls.
const QString kUser = QStringLiteral("COMPRADOR");
const QString kWhy = QStringLiteral("FORNECEDOR NAO ENTREGA");

class WriteOff : public FollowUpFixture {
protected:
    // The base fixture runs first because the inserts below need its open database and tables. The
    // notes are linked to orders through ORDEM_COMPRA_ENTREGUE, keyed by year and number, which is
    // how a write-off of 2025/1 reaches notes 1 to 4 and not 5.
    void SetUp() override
    {
        FollowUpFixture::SetUp();
        // Order 2025/1 has four notes: 1 only "OC" divergences, 2 mixed, 3 already closed, 4 without
        // divergences. Note 5 belongs to another order.
        exec(QStringLiteral(R"SQL(
            INSERT INTO ORVIK_MAT__NOTA_ENTRADA (SEQUENCIAL_NOTA_ENTRADA, CODIGO_EMPRESA, CODIGO_FORNECEDOR, NUMERO_NOTA,
                SITUACAO, USUARIO_BAIXA_DIVERGENCIA, DATA_BAIXA_DIVERGENCIA, JUSTIFICATIVA_BAIXA_DIVERGEN) VALUES
              (1, 1, 100, 501, 'A', NULL, NULL, NULL), (2, 1, 100, 502, 'A', NULL, NULL, NULL),
              (3, 1, 100, 503, 'F', 'OUTRO', 45000, 'ANTIGA'), (4, 1, 100, 504, 'A', NULL, NULL, NULL),
              (5, 1, 101, 505, 'A', NULL, NULL, NULL);
            INSERT INTO ORVIK_MAT__NOTA_ENTRADA_DIVERGENCIA (ID_NOTA_ENTRADA_DIVERGENCIA, SEQUENCIAL_NOTA_ENTRADA, ORIGEM) VALUES
              (1, 1, 'OC'), (2, 1, 'OC'), (3, 2, 'OC'), (4, 2, 'NF'), (5, 3, 'OC'), (6, 5, 'OC');
            INSERT INTO ORVIK_MAT__ORDEM_COMPRA_ENTREGUE VALUES (2025, 1, 1), (2025, 1, 2), (2025, 1, 3), (2025, 1, 4),
              (2025, 3, 5);
        )SQL"));
    }
    // Gives one note as a single text, its columns parted by '|' and NULL shown as nothing, so an
    // open note with no write-off reads "A|||". The date is cast to an integer so that it compares
    // as a whole day number.
    QString note(int seq) const
    {
        return firstRow(QStringLiteral("SELECT SITUACAO, USUARIO_BAIXA_DIVERGENCIA, CAST(DATA_BAIXA_DIVERGENCIA AS INTEGER),"
                                       " JUSTIFICATIVA_BAIXA_DIVERGEN FROM ORVIK_MAT__NOTA_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = %1")
                            .arg(seq),
                        u'|');
    }
    // Same form as note(), for the order's own columns. "|||" is an order that is not written off
    // and has no redispatch situation.
    QString order(int year, int number) const
    {
        return firstRow(QStringLiteral("SELECT CAST(DATA_BAIXA AS INTEGER), USUARIO_BAIXA, JUSTIFICATIVA_BAIXA, SITUACAO_REDESPACHO"
                                       " FROM ORVIK_MAT__ORDEM_COMPRA WHERE ANO_ORDEM_COMPRA = %1 AND NUMERO_ORDEM_COMPRA = %2")
                            .arg(year)
                            .arg(number),
                        u'|');
    }
    // Expected day number as it appears in the cast date columns. It has to be the same day as the
    // kToday passed to writeOffOrder, or each date comparison fails.
    const QString today_ = QString::number(day(2025, 6, 15));
};

// SetUp links no note to order 2025/6, so only the order's row changes. The text ends in '|'
// because the redispatch situation stays empty.
TEST_F(WriteOff, orderWithoutNotesIsWrittenOff)
{
    followup::writeOffOrder({2025, 6}, kWhy, kUser, kToday);
    EXPECT_EQ(order(2025, 6), today_ + "|COMPRADOR|" + kWhy + "|");
}

// Note 1 has two divergences, both 'OC', and is closed. Note 2 also has an 'NF' one, which keeps
// it open, and note 4 has none to close. Note 3 was closed earlier and must keep its own user,
// date and reason.
TEST_F(WriteOff, closesOnlyNotesWhoseDivergencesAllComeFromTheOrder)
{
    followup::writeOffOrder({2025, 1}, kWhy, kUser, kToday);
    EXPECT_EQ(order(2025, 1), today_ + "|COMPRADOR|" + kWhy + "|");
    EXPECT_EQ(order(2024, 1), QStringLiteral("|||"));   // same number, other year
    EXPECT_EQ(note(1), "F|COMPRADOR|" + today_ + "|" + kWhy);
    EXPECT_EQ(note(2), QStringLiteral("A|||"));
    EXPECT_EQ(note(3), QStringLiteral("F|OUTRO|45000|ANTIGA"));
    EXPECT_EQ(note(4), QStringLiteral("A|||"));
    EXPECT_EQ(note(5), QStringLiteral("A|||"));
    // Every note of the order was re-validated; the other order's note was not.
    EXPECT_EQ(text("SELECT COUNT(*) FROM ORVIK_MAT__NOTA_ENTRADA WHERE DATA_VALIDACAO IS NOT NULL"), QStringLiteral("4"));
}

TEST_F(WriteOff, reversalClearsTheWriteOffAndLeavesNotes)
{
    followup::writeOffOrder({2025, 1}, kWhy, kUser, kToday);
    // Taken after the write-off, so the comparison below shows that reopening the order does not
    // reopen note 1, which stays 'F'.
    const QStringList notes = {note(1), note(2), note(3), note(4)};
    followup::reopenOrder({2025, 1});
    EXPECT_EQ(order(2025, 1), QStringLiteral("|||"));
    EXPECT_EQ((QStringList{note(1), note(2), note(3), note(4)}), notes);
}

TEST_F(WriteOff, cancelledNoteStopsTheWriteOffBeforeTheOrder)
{
    // Note 2 belongs to the order and note 1 comes before it, so the refusal has to arrive before
    // the order's row is written.
    exec(QStringLiteral("UPDATE ORVIK_MAT__NOTA_ENTRADA SET SITUACAO = 'C' WHERE SEQUENCIAL_NOTA_ENTRADA = 2"));
    EXPECT_ANY_THROW(followup::writeOffOrder({2025, 1}, kWhy, kUser, kToday));
    EXPECT_EQ(order(2025, 1), QStringLiteral("|||"));
}

// One transaction: a failure at the last step, the order's own update, also undoes the notes' validation
// and the divergences already closed.
TEST_F(WriteOff, aFailureAtTheOrdersUpdateLeavesEverythingAsItWas)
{
    // The trigger fires only when a date is being set. In SQLite, RAISE(ABORT) undoes just the
    // failing statement and leaves the transaction open, so the notes return to their old state
    // only if writeOffOrder rolls back itself.
    exec(QStringLiteral("CREATE TRIGGER recusa_baixa BEFORE UPDATE OF DATA_BAIXA ON ORVIK_MAT__ORDEM_COMPRA"
                        " WHEN NEW.DATA_BAIXA IS NOT NULL BEGIN SELECT RAISE(ABORT, 'baixa recusada'); END"));
    // Dates are reduced to IS NULL flags, enough to show whether a validation or closing date was
    // left behind. The order's row is added last, so one list covers both tables.
    const auto notesAndOrder = [this] {
        return rows(QStringLiteral("SELECT SEQUENCIAL_NOTA_ENTRADA, SITUACAO, USUARIO_BAIXA_DIVERGENCIA, JUSTIFICATIVA_BAIXA_DIVERGEN,"
                                   " DATA_BAIXA_DIVERGENCIA IS NULL, DATA_VALIDACAO IS NULL FROM ORVIK_MAT__NOTA_ENTRADA ORDER BY 1"))
               << order(2025, 1);
    };
    const QStringList before = notesAndOrder();
    EXPECT_THROW(followup::writeOffOrder({2025, 1}, kWhy, kUser, kToday), db::DatabaseError);
    EXPECT_EQ(notesAndOrder(), before);
    // A transaction left open here would hold the database lock and swallow whatever the caller
    // did next.
    EXPECT_FALSE(db_->inTransaction());
}

// Two buyers write the same order off at once: the second waits for the first, finds the order written off
// and is refused; the first one's write-off stays.
TEST_F(WriteOff, aSecondBuyerWaitsForTheFirstAndIsRefused)
{
    // The outer transaction keeps the first write-off uncommitted, and its lock held, until the
    // commit below.
    db_->startTransaction();
    followup::writeOffOrder({2025, 6}, QStringLiteral("PRIMEIRO"), kUser, kToday);
    ASSERT_TRUE(db_->inTransaction());   // joined: still the caller's to commit
    // A separate process has its own connection, so it really competes for the lock. A second call
    // in this process would just join the open transaction.
    QProcess second;
    second.start(QStringLiteral(FOLLOWUP_CLI), {"write-off", "--db", databaseName(), "--user", "COMPRADOR", "--order", "2025/6",
                                                "--justification", "SEGUNDO"});
    ASSERT_TRUE(second.waitForStarted());
    // If the commit came sooner, the second buyer could start after it and be refused without ever
    // having waited.
    QThread::msleep(1500);   // long enough for it to reach the order's lock
    db_->commit();
    ASSERT_TRUE(second.waitForFinished(60000));
    EXPECT_EQ(second.exitCode(), 1);
    EXPECT_TRUE(QString::fromUtf8(second.readAllStandardError()).contains(QStringLiteral("não pode ser baixada")));
    // The stored reason is still the first buyer's, so the refused call wrote nothing.
    EXPECT_EQ(order(2025, 6), today_ + "|COMPRADOR|PRIMEIRO|");
}

TEST_F(WriteOff, redispatchSituationAfterWriteOffAndReversal)
{
    // The three dates are put into the UPDATE as plain SQL text, which is why "NULL" is a string
    // here and the others are day numbers.
    struct Case {
        const char* name;
        int redispatch;
        const char* accepted;
        const char* refused;
        const char* closed;
        const char* afterWriteOff;
        const char* afterReversal;
    };
    const Case cases[] = {
        {"accepted beats refused and closed", 1, "45800", "45801", "45802", "C", "A"},
        {"refused beats closed", 1, "NULL", "45801", "45802", "C", "R"},
        {"closed", 1, "NULL", "NULL", "45802", "C", "F"},
        {"waiting", 1, "NULL", "NULL", "NULL", "C", "P"},
        {"no redispatch", 0, "45800", "NULL", "NULL", "", ""},
    };
    for (const Case& c : cases) {
        // 'X' is a value that no case expects, so a situation left untouched shows up as a
        // failure, also in the case without redispatch, which expects it emptied.
        exec(QStringLiteral("UPDATE ORVIK_MAT__ORDEM_COMPRA SET REDESPACHO = %1, SITUACAO_REDESPACHO = 'X',"
                            " DATA_ACEITE_REDESPACHO = %2, DATA_RECUSA_REDESPACHO = %3, DATA_FECHAMENTO_REDESPACHO = %4"
                            " WHERE ANO_ORDEM_COMPRA = 2025 AND NUMERO_ORDEM_COMPRA = 6")
                 .arg(c.redispatch)
                 .arg(QLatin1String(c.accepted), QLatin1String(c.refused), QLatin1String(c.closed)));
        // Each pass writes off and then reopens the same order. Without the reversal, the next
        // pass would be refused as already written off.
        followup::writeOffOrder({2025, 6}, kWhy, kUser, kToday);
        EXPECT_TRUE(order(2025, 6).endsWith(QLatin1Char('|') + QLatin1String(c.afterWriteOff))) << c.name;
        followup::reopenOrder({2025, 6});
        // The whole row is compared: after reversal only the situation remains, worked out again
        // from the dates, for example "|||R" when a refusal and a closing date are both set.
        EXPECT_EQ(order(2025, 6), QStringLiteral("|||") + QLatin1String(c.afterReversal)) << c.name;
    }
}

} // namespace
