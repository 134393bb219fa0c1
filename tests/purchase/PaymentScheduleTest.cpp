// The order's payment schedule driven through the order screen and the schedule-line screen: the remainder
// proposed for a new line, the due date against the issue date, the date edit following the payment form,
// lines stored without a date changed and deleted, refusals of the database and of the order's company.
#include "PurchaseFixture.h"
#include "ScreenInput.h"
#include "platform/db/Errors.h"
#include "platform/ui/DBDateEdit.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/DBLabel.h"
#include "platform/ui/Messages.h"
#include "platform/ui/ToolButton.h"
#include "purchase/U_Compra_Direta_Altera.h"
#include "purchase/U_Compra_Direta_Altera_Pagamento.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <functional>

using namespace purchasetest;

namespace {

const QString kVencimento = QStringLiteral("Data de Vencimento menor que a data de emissão da Ordem de Compra!");




using Line = TF_Compra_Direta_Altera_Pagamento;

class Schedule : public PurchaseFixture {
protected:
    void SetUp() override
    {
        PurchaseFixture::SetUp();
        // Form 1 ("Boleto") informs no date; form 2 does.
        exec(QStringLiteral("INSERT INTO ORVIK_MAT__FORMA_PAGAMENTO VALUES (2, 'DUPLICATA 30 DIAS', 1, 30, 'PR')"));
    }
    void edit(double number, std::function<void(TF_Compra_Direta_Altera&)> body)
    {
        TF_Compra_Direta_Altera screen;
        screen.Q_Ordem_Compra.paramByName(QStringLiteral("ano_ordem")).setAsFloat(2025);
        screen.Q_Ordem_Compra.paramByName(QStringLiteral("numero_ordem")).setAsFloat(number);
        screen.Q_Ordem_Compra.open();
        whenShown(F_Compra_Direta_Altera, body);
        screen.AlteraRegistro(screen.Q_Ordem_Compra);
    }
    // Opens the schedule-line screen with button and runs body while it is shown.
    static void line(ui::ToolButton* button, std::function<void(Line&)> body)
    {
        whenShown(F_Compra_Direta_Altera_Pagamento, body);
        button->click();
    }
    QString lines(int number = 1)
    {
        // "form:day:percent" per line, "-" for a line without a date.
        QStringList out;
        for (const QString& row : rows(QStringLiteral("SELECT CODIGO_FORMA_PAGAMENTO, DATA, PERCENTUAL_PAGAMENTO"
                                                      " FROM ORVIK_MAT__PAGAMENTO_ORDEM WHERE NUMERO_ORDEM_COMPRA = %1"
                                                      " ORDER BY CODIGO_FORMA_PAGAMENTO, CASE WHEN DATA IS NULL THEN 0 ELSE 1 END, DATA")
                                           .arg(number))) {
            QStringList cols = row.split(u'|');
            if (cols.value(1).isEmpty())
                cols[1] = QStringLiteral("-");
            out << cols.join(u':');
        }
        return out.join(u' ');
    }
};

TEST_F(Schedule, aNewLineProposesWhatTheStoredLinesLeave)
{
    const struct {
        const char* stored;   // replaces the order's schedule
        double proposed;
    } cases[] = {
        {"", 100},
        {"(2025, 1, 1, NULL, 60)", 40},
        {"(2025, 1, 1, NULL, 100)", 0},
        {"(2025, 1, 1, NULL, 70), (2025, 1, 2, 45900, 60)", 0},
        {"(2025, 1, 1, NULL, NULL), (2025, 1, 2, 45900, 12.5)", 87.5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        exec(QStringLiteral("DELETE FROM ORVIK_MAT__PAGAMENTO_ORDEM"));
        if (*c.stored)
            exec(QStringLiteral("INSERT INTO ORVIK_MAT__PAGAMENTO_ORDEM VALUES ") + QString::fromLatin1(c.stored));
        ui::ScriptedMessages messages;
        edit(1, [&](TF_Compra_Direta_Altera& s) {
            line(s.b_adiciona2, [&](Line& l) {
                EXPECT_EQ(s.Q_Pagamento_Ordem.state(), db::DataSetState::Insert);
                EXPECT_DOUBLE_EQ(s.Q_Pagamento_Ordem.fieldByName(QStringLiteral("PERCENTUAL_PAGAMENTO")).asFloat(),
                                 c.proposed);
                EXPECT_EQ(s.Q_Pagamento_Ordem.fieldByName(QStringLiteral("NUMERO_ORDEM_COMPRA")).asInteger(), 1);
                EXPECT_TRUE(l.DBEdit1->hasFocus());
                l.reject();
            });
            EXPECT_EQ(s.Q_Pagamento_Ordem.state(), db::DataSetState::Browse);
            s.reject();
        });
    }
}

TEST_F(Schedule, novoSavesTheLineAndTheNextProposalCountsIt)
{
    exec(QStringLiteral("DELETE FROM ORVIK_MAT__PAGAMENTO_ORDEM"));
    ui::ScriptedMessages messages;
    edit(1, [&](TF_Compra_Direta_Altera& s) {
        line(s.b_adiciona2, [&](Line& l) {
            typeInto(l.DBEdit1, QStringLiteral("1"));   // no date: the percentage is next
            EXPECT_EQ(l.lblDescricao->text(), QStringLiteral("Boleto"));
            EXPECT_FALSE(l.DBDateEdit1->isEnabled());
            EXPECT_TRUE(l.DBEdit2->hasFocus());
            typeInto(l.DBEdit2, QStringLiteral("60"));
            l.B_Novo->click();
            EXPECT_EQ(s.Q_Pagamento_Ordem.state(), db::DataSetState::Insert);
            EXPECT_DOUBLE_EQ(s.Q_Pagamento_Ordem.fieldByName(QStringLiteral("PERCENTUAL_PAGAMENTO")).asFloat(), 40);
            typeInto(l.DBEdit1, QStringLiteral("2"));   // informed by date: the date is next
            EXPECT_TRUE(l.DBDateEdit1->isEnabled());
            EXPECT_TRUE(l.DBDateEdit1->hasFocus());
            typeInto(l.DBDateEdit1, QStringLiteral("01072025"));
            l.B_Grava->click();
            EXPECT_FALSE(l.isVisible());
        });
        s.reject();
    });
    EXPECT_EQ(messages.texts(), QStringList{});
    EXPECT_EQ(lines(), QStringLiteral("1:-:60.0 2:%1:40.0").arg(day(2025, 7, 1)));
}

TEST_F(Schedule, theDueDateCannotPrecedeTheIssueDate)
{
    // The order was issued on 01/06/2025.
    const struct {
        const char* form;
        const char* date;   // typed when the form is informed by date
        bool saved;
    } cases[] = {
        {"2", "01062025", true},
        {"2", "31052025", false},
        {"2", "", false},
        {"1", "", true},   // no date to check
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.form) + " " + c.date);
        exec(QStringLiteral("DELETE FROM ORVIK_MAT__PAGAMENTO_ORDEM"));
        ui::ScriptedMessages messages;
        edit(1, [&](TF_Compra_Direta_Altera& s) {
            line(s.b_adiciona2, [&](Line& l) {
                typeInto(l.DBEdit1, QString::fromLatin1(c.form));
                if (l.DBDateEdit1->isEnabled())
                    typeInto(l.DBDateEdit1, QString::fromLatin1(c.date));
                l.B_Grava->click();
                EXPECT_EQ(l.isVisible(), !c.saved);
                if (!c.saved) {
                    EXPECT_EQ(messages.texts(), QStringList{kVencimento});
                    EXPECT_TRUE(l.DBDateEdit1->hasFocus());
                    EXPECT_EQ(s.Q_Pagamento_Ordem.state(), db::DataSetState::Insert);
                }
            });
            s.reject();
        });
        EXPECT_EQ(text("SELECT COUNT(*) FROM ORVIK_MAT__PAGAMENTO_ORDEM"), c.saved ? "1" : "0");
        if (c.saved) {
            EXPECT_EQ(messages.texts(), QStringList{});
        }
    }
}

TEST_F(Schedule, linesWithoutADateAreChangedAndDeletedAlone)
{
    // Beside the two dated lines of form 1, one undated line of form 1 and one of form 2 (stored before
    // form 2 informed dates).
    exec(QStringLiteral("INSERT INTO ORVIK_MAT__PAGAMENTO_ORDEM VALUES (2025, 1, 1, NULL, 5), (2025, 1, 2, NULL, 7)"));
    ui::ScriptedMessages messages;
    messages.answer(ui::Button::Yes);
    edit(1, [&](TF_Compra_Direta_Altera& s) {
        ASSERT_EQ(s.Q_Pagamento_Ordem.recordCount(), 4);
        ASSERT_TRUE(s.Q_Pagamento_Ordem.locate({QStringLiteral("CODIGO_FORMA_PAGAMENTO"), QStringLiteral("DATA")},
                                               {1, QVariant()}));
        line(s.b_modifica2, [&](Line& l) {
            EXPECT_EQ(s.Q_Pagamento_Ordem.state(), db::DataSetState::Edit);
            typeInto(l.DBEdit2, QStringLiteral("15"));
            l.B_Grava->click();
            EXPECT_FALSE(l.isVisible());
        });
        ASSERT_TRUE(s.Q_Pagamento_Ordem.locate({QStringLiteral("CODIGO_FORMA_PAGAMENTO"), QStringLiteral("DATA")},
                                               {2, QVariant()}));
        s.b_exclui2->click();
        EXPECT_EQ(s.Q_Pagamento_Ordem.recordCount(), 3);
        s.reject();
    });
    EXPECT_EQ(messages.texts(), QStringList{QStringLiteral("Deseja excluir registro?")});
    EXPECT_EQ(lines(), QStringLiteral("1:-:15.0 1:%1:60.0 1:%2:40.0").arg(day(2025, 7, 1)).arg(day(2025, 8, 1)));
}

TEST_F(Schedule, refusalsLeaveTheStoredSchedule)
{
    exec(QStringLiteral("UPDATE ORVIK_MAT__PAGAMENTO_ORDEM SET CODIGO_FORMA_PAGAMENTO = 2 WHERE CAST(DATA AS INTEGER) = %1")
             .arg(day(2025, 7, 1)));
    ui::ScriptedMessages messages;
    edit(1, [&](TF_Compra_Direta_Altera& s) {
        line(s.b_adiciona2, [&](Line& l) {
            // Not a number: its letters are refused as they are typed, so nothing of them gets in.
            typeInto(l.DBEdit1, QStringLiteral("1"));
            typeInto(l.DBEdit2, QStringLiteral("dez"));
            EXPECT_EQ(l.DBEdit2->text(), QStringLiteral("0,00 %"));
            EXPECT_TRUE(messages.texts().isEmpty());
            // The same form and date as a stored line: the database refuses, the save is rolled back and
            // the line stays in edit.
            typeInto(l.DBEdit2, QStringLiteral("10"));
            typeInto(l.DBEdit1, QStringLiteral("2"));
            typeInto(l.DBDateEdit1, QStringLiteral("01072025"));
            l.B_Grava->click();
            EXPECT_TRUE(l.isVisible());
            EXPECT_EQ(s.Q_Pagamento_Ordem.state(), db::DataSetState::Edit);
            EXPECT_FALSE(db_->inTransaction());
            ASSERT_EQ(messages.texts().size(), 1);
            EXPECT_NE(messages.texts().first().indexOf(QStringLiteral("UNIQUE"), 0, Qt::CaseInsensitive), -1);
        });
        s.reject();
    });
    EXPECT_EQ(lines(), QStringLiteral("1:%1:40.0 2:%2:60.0").arg(day(2025, 8, 1)).arg(day(2025, 7, 1)));

    // A user who may not use the order's company changes nothing in its schedule.
    open(QStringLiteral("SEM_EXCLUSAO"));
    messages.clear();
    edit(2, [&](TF_Compra_Direta_Altera& s) {
        line(s.b_adiciona2, [&](Line& l) {
            typeInto(l.DBEdit1, QStringLiteral("1"));
            l.B_Grava->click();
            EXPECT_TRUE(l.isVisible());
        });
        s.reject();
    });
    EXPECT_EQ(lines(2), QString());
    ASSERT_FALSE(messages.texts().isEmpty());
}

} // namespace
