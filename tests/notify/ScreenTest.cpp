// The composer driven through its widgets: the recipients and senders it offers, attachments, marks,
// the stored-text lookup and a send that queues what the person reviewed.
#include "NotifyFixture.h"
#include "framework/U_PesquisaGlobal2.h"
#include "notify/screens/U_Notify.h"
#include "platform/ui/DBLookupComboBox.h"
#include "platform/ui/Messages.h"
#include "platform/ui/TableView.h"
#include "platform/ui/ToolButton.h"

#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTimer>
#include <QTreeWidget>
#include <QtTest/QTest>

using namespace notifytest;

namespace {

// Opens the form on three suppliers whose ids match the fixture's rows 10, 11 and 12, so the
// addresses come from the database and the tag values from the entities.
class Composer : public NotifyFixture {
protected:
    void SetUp() override
    {
        NotifyFixture::SetUp();
        for (auto* e : {&alfa, &beta, &gama}) {
            e->adicionarTag(QStringLiteral("<LISTA_ANEXO>"), QStringLiteral("PENDENCIAS.PDF"));
            e->adicionarTag(QStringLiteral("<RAZAO_SOCIAL_FORNECEDOR>"),
                            e == &alfa ? QStringLiteral("Alfa") : e == &beta ? QStringLiteral("Beta") : QStringLiteral("Gama"));
            lista.add(e->idEntidade.toString(), e);
        }
    }

    // Renders each recipient as mark, code, name and addresses, for example "1|501|Fornecedor
    // Beta|" for a marked supplier without an address. Reading by row index covers the whole grid
    // whichever row is current.
    QStringList grid(TF_Notify& f) const
    {
        QStringList out;
        db::Query& q = f.qryDestinatario;
        for (int r = 0; r < q.recordCount(); ++r)
            out << QStringLiteral("%1|%2|%3|%4")
                       .arg(q.valueAt(r, q.fieldByName("SELECIONADO").index()).toInt())
                       .arg(q.valueAt(r, q.fieldByName("CODIGO_CLIENTE").index()).toInt())
                       .arg(q.valueAt(r, q.fieldByName("RAZAO_SOCIAL").index()).toString())
                       .arg(q.valueAt(r, q.fieldByName("EMAIL").index()).toString());
        return out;
    }

    // Space on the mark cell of a row, as a person toggles it.
    static void toggle(TF_Notify& f, int row)
    {
        // The key goes to the current cell of the view, so focus and column 0 of the row are set
        // before Space is sent.
        ui::TableView* v = f.grdDestinatarioDBTableView1;
        v->setFocus();
        v->setCurrentIndex(v->model()->index(row, 0));
        QTest::keyClick(v, Qt::Key_Space);
    }

    // Declared before lista, which is given their addresses in SetUp, so they are destroyed after
    // it.
    TEntidade alfa{10}, beta{11}, gama{12};
    TListaEntidades lista;
};

// Process 2 offers the 'CP' addresses and process 1 the 'FI' ones, several joined by a semicolon;
// Alfa's 'CO' address appears in neither. A supplier without a matching address is still listed
// and marked.
TEST_F(Composer, offersTheProcessAddressesAndTheSenders)
{
    TF_Notify f;
    f.gerenciarNotificacoes(2, QStringLiteral("ORVIK_MAT.PROCESSO_COMPRA"), lista, 1, false);
    EXPECT_EQ(grid(f), (QStringList{"1|500|Fornecedor Alfa|vendas@alfa.com.br;compras2@alfa.com.br",
                                    "1|501|Fornecedor Beta|", "1|502|Fornecedor Gama|"}));
    EXPECT_EQ(f.cmbRemetente->currentText(), QStringLiteral("compras@empresa.com.br"));
    QStringList senders;
    for (int i = 0; i < f.cmbRemetente->count(); ++i)
        senders << f.cmbRemetente->itemText(i);
    // The process's sender first; the buyer's own addresses follow in no particular order.
    ASSERT_EQ(senders.value(0), QStringLiteral("compras@empresa.com.br"));
    QStringList own = senders.mid(1);
    own.sort();
    EXPECT_EQ(own, (QStringList{"comprador@empresa.com.br", "compras.comprador@empresa.com.br"}));
    // The form is never shown here, so isVisible() would be false for any child; isVisibleTo()
    // asks whether the panel would appear along with the form.
    EXPECT_FALSE(f.pnlAnexo->isVisibleTo(&f));
    EXPECT_EQ(f.meMensagens->height(), 378);

    TF_Notify finance;
    finance.gerenciarNotificacoes(1, QStringLiteral("T"), lista, 1, true);
    EXPECT_EQ(grid(finance), (QStringList{"1|500|Fornecedor Alfa|fin@alfa.com.br", "1|501|Fornecedor Beta|fin@beta.com.br",
                                          "1|502|Fornecedor Gama|"}));
    // With the last argument true the message box is 130 pixels lower in height than without
    // attachments, 248 against 378.
    EXPECT_EQ(finance.meMensagens->height(), 248);
}

TEST_F(Composer, marksFollowTheButtonsAndTheKeyboard)
{
    TF_Notify f;
    f.gerenciarNotificacoes(2, QStringLiteral("T"), lista, 1, true);
    f.show();
    toggle(f, 1);
    // Joins the first character of each grid row, so "101" means that only the middle supplier is
    // unmarked.
    const auto marks = [&] {
        QString s;
        for (const QString& r : grid(f))
            s += r.left(1);
        return s;
    };
    EXPECT_EQ(marks(), QStringLiteral("101"));
    QTest::mouseClick(f.b_InverterSelecao, Qt::LeftButton);
    EXPECT_EQ(marks(), QStringLiteral("010"));
    QTest::mouseClick(f.b_SelecionarTodos, Qt::LeftButton);
    EXPECT_EQ(marks(), QStringLiteral("111"));
    QTest::mouseClick(f.b_DesmarcarTodos, Qt::LeftButton);
    EXPECT_EQ(marks(), QStringLiteral("000"));

    // Has to exist before the click, because Send asks its question while the click is being
    // handled. With no recipient marked, the warning appears and the form stays open.
    ui::ScriptedMessages messages;
    messages.answer(ui::Button::Yes);
    QTest::mouseClick(f.btnEnviar, Qt::LeftButton);
    EXPECT_EQ(messages.texts(), (QStringList{"Deseja Enviar as Notificações?",
                                             "ATENÇÃO! Não existe(m) destinatário(s) selecionado(s). Por favor verifique."}));
    EXPECT_TRUE(f.isVisible());
}

// Attaches the same path once through the method and once through the button; the second try must
// leave the list at one entry.
TEST_F(Composer, sameFileTwiceIsRefusedAndListedOnce)
{
    TF_Notify f;
    f.gerenciarNotificacoes(2, QStringLiteral("T"), lista, 1, true);
    const QString path = writeFile(QStringLiteral("PENDENCIAS.PDF"), QByteArray(1536, 'p'));
    TAnexo a{QStringLiteral("PENDENCIAS.PDF"), path, TF_Notify::getTamanhoArquivoFormatado(path), 0};
    ui::ScriptedMessages messages;
    EXPECT_TRUE(f.adicionarAnexo(a, 0));
    f.show();
    // Scripts the path that the file dialog of the button will return.
    messages.file(path);
    QTest::mouseClick(f.btnAnexarArquivo, Qt::LeftButton);
    EXPECT_EQ(messages.texts().last(),
              QStringLiteral("ATENÇÃO: O Arquivo \" PENDENCIAS.PDF\" já foi anexado. Por favor verifique."));
    ASSERT_EQ(f.lvAnexos->topLevelItemCount(), 1);
    EXPECT_EQ(f.lvAnexos->topLevelItem(0)->text(1), QStringLiteral("1,5 Kb"));

    // Removal acts on the current item, so one is selected first. Both the widget and listaAnexos
    // must end up empty.
    f.lvAnexos->setCurrentItem(f.lvAnexos->topLevelItem(0));
    QTest::mouseClick(f.btnRemoverAnexo, Qt::LeftButton);
    EXPECT_EQ(f.lvAnexos->topLevelItemCount(), 0);
    EXPECT_EQ(f.listaAnexos.count(), 0);
}

// Alfa, first in the list, has a valid address, yet not even its notification is queued: one bad
// recipient stops the whole send before anything is written.
TEST_F(Composer, aRecipientWithoutAddressStopsTheSendAndNothingIsWritten)
{
    TF_Notify f;
    f.gerenciarNotificacoes(2, QStringLiteral("T"), lista, 1, true);
    f.show();
    QTest::keyClicks(f.edtAssunto, QStringLiteral("Pendencias"));
    QTest::keyClicks(f.meMensagens, QStringLiteral("Prezado"));
    ui::ScriptedMessages messages;
    // One answer for the question and one for the warning. Unlike the case with nothing marked,
    // the form is closed afterwards.
    messages.answer(ui::Button::Yes).answer(ui::Button::OK);
    QTest::mouseClick(f.btnEnviar, Qt::LeftButton);
    EXPECT_EQ(messages.texts().last(), QStringLiteral("É Necessário informar o Email para a Entidade: 11 - Fornecedor Beta!"));
    EXPECT_FALSE(f.isVisible());
    EXPECT_EQ(text("SELECT COUNT(*) FROM ORVIK__NOTIFICACAO"), QStringLiteral("0"));
}

TEST_F(Composer, queuesWhatThePersonReviewed)
{
    TF_Notify f;
    f.gerenciarNotificacoes(2, QStringLiteral("ORVIK_MAT.PROCESSO_COMPRA"), lista, 1, true);
    // The explicit length of 2 is needed because a plain C string would end at the zero byte; the
    // zero and 0xFF test that the blob is stored byte for byte.
    const QByteArray pdf = QByteArray("%PDF-1.4 pendências\n") + QByteArray("\x00\xff", 2);
    const QString pdfPath = writeFile(QStringLiteral("PENDENCIAS.PDF"), pdf);
    f.adicionarAnexo(TAnexo{QStringLiteral("PENDENCIAS.PDF"), pdfPath, TF_Notify::getTamanhoArquivoFormatado(pdfPath), 0}, 0);
    f.show();
    QApplication::setActiveWindow(&f);

    // A stored text of the process fills subject and message.
    QTimer::singleShot(0, [] {
        QWidget* d = QApplication::activeModalWidget();
        ASSERT_NE(d, nullptr);
        auto* lookup = qobject_cast<TF_PesquisaGlobal2*>(d);
        ASSERT_NE(lookup, nullptr);
        lookup->B_OK->click();
    });
    QTest::mouseClick(f.btnLocalizarAssunto, Qt::LeftButton);
    // The tags stay unreplaced in the form; they are filled in for each supplier when the
    // notifications are queued.
    EXPECT_EQ(f.edtAssunto->text(), QStringLiteral("Pendências de <RAZAO_SOCIAL_FORNECEDOR>"));
    EXPECT_EQ(f.meMensagens->toPlainText(), QStringLiteral("Prezado <razao_social_fornecedor>, veja <Lista_Anexo>."));

    // Only Alfa goes, to one more address typed into its cell.
    toggle(f, 1);
    // Beta and Gama have no 'CP' address, so leaving either marked would stop the send as in the
    // test above.
    toggle(f, 2);
    ui::TableView* v = f.grdDestinatarioDBTableView1;
    v->setCurrentIndex(v->model()->index(0, 3));
    QTest::keyClick(v, Qt::Key_F2);
    // The address cell is edited as a memo: Enter breaks the line, Tab leaves the cell.
    auto* editor = v->findChild<QPlainTextEdit*>();
    ASSERT_NE(editor, nullptr);
    // Typing goes after the addresses already in the cell instead of before or over them.
    editor->moveCursor(QTextCursor::End);
    QTest::keyClicks(editor, QStringLiteral("; Novo@Alfa.com.br"));
    QTest::keyClick(editor, Qt::Key_Return);
    EXPECT_EQ(editor->blockCount(), 2);
    // Takes the line break out again, so the stored recipient list stays on one line.
    QTest::keyClick(editor, Qt::Key_Backspace);
    QTest::keyClick(editor, Qt::Key_Tab);
    QApplication::processEvents();

    ui::ScriptedMessages messages;
    messages.answer(ui::Button::Yes).answer(ui::Button::OK);
    QTest::mouseClick(f.btnEnviar, Qt::LeftButton);
    EXPECT_EQ(messages.texts(), (QStringList{"Deseja Enviar as Notificações?", "Notificações Geradas com Sucesso!"}));
    EXPECT_FALSE(f.isVisible());
    // The recipients keep the typed case and blank, while the tags match in any case:
    // "<razao_social_fornecedor>" becomes "Alfa" and "<Lista_Anexo>" becomes "PENDENCIAS.PDF".
    EXPECT_EQ(rows("SELECT REMETENTE, DESTINATARIO, ASSUNTO, MENSAGEM, ENVIADO, CHAVE, CODIGO_EMPRESA FROM ORVIK__NOTIFICACAO"),
              QStringList{"compras@empresa.com.br|vendas@alfa.com.br;compras2@alfa.com.br; Novo@Alfa.com.br|"
                          "Pendências de Alfa|Prezado Alfa, veja PENDENCIAS.PDF.|0|10|1"});
    EXPECT_EQ(blob("SELECT ANEXO FROM ORVIK__NOTIFICACAO_ANEXO"), pdf);
    // The typed address is also added to the supplier's own addresses, there in lower case. LIKE
    // ignores ASCII case in SQLite, so it is the comparison with the expected text that proves the
    // lower case.
    EXPECT_EQ(text("SELECT EMAIL FROM ORVIK_VEN__ENTIDADE_EMAIL WHERE ID_ENTIDADE = 10 AND EMAIL LIKE 'novo%'"),
              QStringLiteral("novo@alfa.com.br"));
}

} // namespace
