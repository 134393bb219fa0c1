// The payment forms register on a real file, driven by keys and clicks: a form created from an order's
// schedule line and used there at once, changes and deletes under each user's rights, the filter builder
// and the title sort on the register, its listing, and a form still in use that the database keeps.
#include "PurchaseFixture.h"
#include "errors/U_Erro.h"
#include "framework/U_FiltroGlobal.h"
#include "host/session/Handler.h"
#include "platform/db/Query.h"
#include "platform/report/Viewer.h"
#include "platform/ui/DBCheckBox.h"
#include "platform/ui/DBDateEdit.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/DBLabel.h"
#include "platform/ui/DBRadioGroup.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/Messages.h"
#include "platform/ui/ToolButton.h"
#include "purchase/OrderScreen.h"
#include "purchase/U_Compra_Direta_Altera.h"
#include "purchase/U_Compra_Direta_Altera_Pagamento.h"
#include "purchase/U_Forma_Pagamento_Detalhe.h"
#include "purchase/U_Forma_Pagamento_New.h"
#include "reports/U_Preview.h"
#include "tests/framework/Printers.h"

#include <QApplication>
#include <QCheckBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>

using namespace purchasetest;

namespace {

void activate(QWidget* w)
{
    QApplication::setActiveWindow(w);
    w->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w));
}

// Runs body on the dialog the global names (any modal window when the global is null) once it is the
// active modal window, that is once its show handlers, which let pending events run, are done; closes it
// if body left it open.
template <class T>
void whenShown(T** global, std::function<void(T&)> body)
{
    auto* timer = new QTimer(qApp);
    auto tries = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, tries, global, body] {
        QWidget* modal = QApplication::activeModalWidget();
        T* dialog = global ? *global : qobject_cast<T*>(modal);
        if ((!dialog || modal != dialog) && ++*tries < 500)
            return;
        timer->stop();
        timer->deleteLater();
        if (!dialog || modal != dialog) {
            ADD_FAILURE() << "the dialog did not open";
            if (auto* d = qobject_cast<QDialog*>(modal))
                d->reject();
            return;
        }
        activate(dialog);
        body(*dialog);
        if ((!global || *global == dialog) && dialog->isVisible())
            dialog->reject();
    });
    timer->start(10);
}

template <class T>
void whenShown(T*& global, std::function<void(T&)> body) { whenShown(&global, std::move(body)); }

void typeInto(QWidget* w, const QString& text)
{
    w->setFocus();
    if (auto* e = qobject_cast<QLineEdit*>(w))
        e->selectAll();
    QTest::keyClicks(w, text);
    QTest::keyClick(w, Qt::Key_Tab);
}

// A click on the box of a check box or radio button (their middle may lie past their text).
void tick(QAbstractButton* b) { QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(6, b->height() / 2)); }

// A key on the register's grid, the register being the active window again after a dialog over it.
void key(TF_Forma_Pagamento& r, Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier)
{
    activate(&r);
    r.DBGrid1->setFocus();
    QTest::keyClick(r.DBGrid1, k, m);
}

using Register = TF_Forma_Pagamento;
using Editor = TF_Forma_Pagamento_Detalhe;

class PaymentForms : public PurchaseFixture {
protected:
    void SetUp() override
    {
        PurchaseFixture::SetUp();
        // Form 1 ("Boleto") is in order 2025/1's schedule, form 2 in order 2025/2's; 7 and 8 are free.
        exec(QStringLiteral(
            "INSERT INTO ORVIK_MAT__FORMA_PAGAMENTO VALUES (2, 'DUPLICATA 30 DIAS', 1, 30, 'PR'),"
            " (7, 'PIX NA ENTREGA', 0, 0, 'VI'), (8, 'CHEQUE 30/60 DIAS', 1, 60, 'PR');"
            "INSERT INTO ORVIK_MAT__PAGAMENTO_ORDEM VALUES (2025, 2, 2, NULL, 100);"
            "INSERT INTO ORVIK__USUARIO (USUARIO, TODAS_EMPRESAS, NO_INSERT, NO_UPDATE, NO_DELETE)"
            " VALUES ('ESTAGIARIO', 0, 0, 1, 1);"
            "INSERT INTO ORVIK__USUARIO_EMPRESA VALUES ('ESTAGIARIO', 1);"));
    }

    // The register shown modally, as the schedule line shows it.
    static void inRegister(std::function<void(Register&)> body)
    {
        Register screen;
        whenShown(F_Forma_Pagamento, body);
        screen.exec();
    }
    static void inEditor(std::function<void(Editor&)> body) { whenShown(F_Forma_Pagamento_Detalhe, body); }

    // The grid as the user reads it: code, description, kind, date flag and days of each row.
    static QStringList shown(Register& r)
    {
        QStringList out;
        QAbstractItemModel* m = r.DBGrid1->model();
        const char* fields[] = {"CODIGO_FORMA_PAGAMENTO", "DESCRICAO", "DESCRICAO_TIPO", "DESCRICAO_DATA", "DIAS"};
        for (int row = 0; row < m->rowCount(); ++row) {
            QStringList cells;
            for (const char* f : fields)
                cells << m->data(m->index(row, r.DBGrid1->columnByField(QString::fromLatin1(f))->index)).toString();
            out << cells.join(QLatin1Char('|'));
        }
        return out;
    }
    static void go(Register& r, int code)
    {
        ASSERT_TRUE(r.Q_Forma_Pagamento.locate({QStringLiteral("CODIGO_FORMA_PAGAMENTO")}, {code})) << code;
    }
    QStringList stored() const
    {
        return rows(QStringLiteral("SELECT CODIGO_FORMA_PAGAMENTO, DESCRICAO, DATA, DIAS, TIPO"
                                   " FROM ORVIK_MAT__FORMA_PAGAMENTO ORDER BY 1"));
    }
    QStringList original() const
    {
        return {QStringLiteral("1|Boleto|0||"), QStringLiteral("2|DUPLICATA 30 DIAS|1|30|PR"),
                QStringLiteral("7|PIX NA ENTREGA|0|0|VI"), QStringLiteral("8|CHEQUE 30/60 DIAS|1|60|PR")};
    }
};

TEST_F(PaymentForms, aFormCreatedFromTheScheduleLineIsUsedThereAtOnce)
{
    // The order opened as the follow-up opens it: a consultation whose header is locked, while its
    // schedule lines are still maintained through the schedule grid.
    ui::ScriptedMessages messages;
    whenShown<TF_Compra_Direta_Altera>(F_Compra_Direta_Altera, [&](TF_Compra_Direta_Altera& s) {
        EXPECT_FALSE(s.b_adiciona2->isEnabled());
        whenShown<TF_Compra_Direta_Altera_Pagamento>(F_Compra_Direta_Altera_Pagamento, [&](auto& line) {
            EXPECT_FALSE(line.DBEdit1->isReadOnly());
            EXPECT_TRUE(line.B_Grava->isEnabled());
            EXPECT_TRUE(line.b_cad_forma->isEnabled());
            whenShown<Register>(F_Forma_Pagamento, [&](Register& r) {
                EXPECT_EQ(r.windowTitle(), QStringLiteral("Forma de Pagamento"));
                EXPECT_EQ(shown(r).size(), 4);
                inEditor([&](Editor& e) {
                    EXPECT_TRUE(e.DBEdit1->hasFocus());
                    EXPECT_EQ(e.DBRadioGroup1->value(), QStringLiteral("PR"));   // a new form is on credit
                    EXPECT_FALSE(e.DBCheckBox1->isChecked());
                    typeInto(e.DBEdit1, QStringLiteral("10"));
                    typeInto(e.DBEdit2, QStringLiteral("boleto 15 dias"));
                    tick(e.DBCheckBox1);
                    typeInto(e.DBEdit3, QStringLiteral("15"));
                    QTest::keyClick(e.DBEdit3, Qt::Key_S, Qt::ControlModifier);
                    EXPECT_FALSE(e.isVisible());
                });
                key(r, Qt::Key_Insert);
                // The grid shows the saved form's texts without being reopened.
                EXPECT_TRUE(shown(r).contains(QStringLiteral("10|BOLETO 15 DIAS|A Prazo|Sim|15")))
                    << shown(r).join(' ').toStdString();
                EXPECT_EQ(shown(r).size(), 5);
                QTest::mouseClick(r.B_Sair, Qt::LeftButton);
            });
            QTest::mouseClick(line.b_cad_forma, Qt::LeftButton);
            EXPECT_EQ(F_Forma_Pagamento, nullptr);   // released once closed
            activate(&line);

            // The new form informs dates, so the date edit follows it.
            typeInto(line.DBEdit1, QStringLiteral("10"));
            EXPECT_EQ(line.lblDescricao->text(), QStringLiteral("BOLETO 15 DIAS"));
            EXPECT_TRUE(line.DBDateEdit1->isEnabled());
            typeInto(line.DBDateEdit1, QStringLiteral("15072025"));
            QTest::mouseClick(line.B_Grava, Qt::LeftButton);
            EXPECT_FALSE(line.isVisible());
        });
        s.PageControl1->setCurrentWidget(s.TabSheet2);
        s.DBGrid2->setFocus();
        QTest::keyClick(s.DBGrid2, Qt::Key_Insert);
        s.reject();
    });
    purchase::openOrderForConsultation(2025, 1);

    EXPECT_EQ(messages.texts(), QStringList{});
    EXPECT_TRUE(stored().contains(QStringLiteral("10|BOLETO 15 DIAS|1|15|PR")));
    EXPECT_EQ(text(QStringLiteral("SELECT PERCENTUAL_PAGAMENTO FROM ORVIK_MAT__PAGAMENTO_ORDEM"
                                  " WHERE NUMERO_ORDEM_COMPRA = 1 AND CODIGO_FORMA_PAGAMENTO = 10 AND CAST(DATA AS INTEGER) = %1")
                       .arg(day(2025, 7, 15))),
              QStringLiteral("0.0"));   // the schedule already held 100 %
}

TEST_F(PaymentForms, changesAndDeletesFollowTheUsersRights)
{
    ui::ScriptedMessages messages;
    messages.answer(ui::Button::Yes);
    inRegister([&](Register& r) {
        EXPECT_EQ(r.B_Altera->text(), QStringLiteral("&Altera"));
        EXPECT_TRUE(r.B_Exclui->isEnabled());
        // Alt+Enter: form 2 becomes cash, without dates.
        go(r, 2);
        inEditor([&](Editor& e) {
            EXPECT_TRUE(e.B_Grava->isEnabled());
            tick(e.DBRadioGroup1->button(0));
            tick(e.DBCheckBox1);
            QTest::mouseClick(e.B_Grava, Qt::LeftButton);
        });
        key(r, Qt::Key_Return, Qt::AltModifier);
        go(r, 2);
        EXPECT_EQ(shown(r)[1], QStringLiteral("2|DUPLICATA 30 DIAS|A Vista|Não|30"));
        // Ctrl+Del on a free form.
        go(r, 7);
        key(r, Qt::Key_Delete, Qt::ControlModifier);
        EXPECT_EQ(shown(r).size(), 3);
    });
    EXPECT_EQ(messages.texts(), QStringList{QStringLiteral("Deseja excluir registro?")});
    EXPECT_EQ(stored(), (QStringList{QStringLiteral("1|Boleto|0||"), QStringLiteral("2|DUPLICATA 30 DIAS|0|30|VI"),
                                     QStringLiteral("8|CHEQUE 30/60 DIAS|1|60|PR")}));

    // A trainee may look and add, but neither change nor delete.
    open(QStringLiteral("ESTAGIARIO"));
    messages.clear();
    messages.answer(ui::Button::Yes);
    inRegister([&](Register& r) {
        EXPECT_EQ(r.B_Altera->text(), QStringLiteral("&Visualiza"));
        EXPECT_FALSE(r.B_Exclui->isEnabled());
        EXPECT_TRUE(r.B_Novo->isEnabled());
        go(r, 8);
        inEditor([&](Editor& e) {
            EXPECT_FALSE(e.B_Grava->isEnabled());
            EXPECT_FALSE(e.B_Novo->isEnabled());
            typeInto(e.DBEdit3, QStringLiteral("90"));
            QTest::keyClick(e.DBEdit3, Qt::Key_S, Qt::ControlModifier);
            QTest::keyClick(e.DBEdit3, Qt::Key_Escape);
            EXPECT_FALSE(e.isVisible());
        });
        key(r, Qt::Key_Return, Qt::AltModifier);
        go(r, 8);
        key(r, Qt::Key_Delete, Qt::ControlModifier);
        // The next new form finds the editor able to save again.
        inEditor([&](Editor& e) {
            EXPECT_TRUE(e.B_Grava->isEnabled());
            typeInto(e.DBEdit1, QStringLiteral("11"));
            typeInto(e.DBEdit2, QStringLiteral("a vista"));
            QTest::mouseClick(e.B_Grava, Qt::LeftButton);
        });
        QTest::mouseClick(r.B_Novo, Qt::LeftButton);
    });
    EXPECT_EQ(messages.texts(), QStringList{});
    EXPECT_EQ(stored(), (QStringList{QStringLiteral("1|Boleto|0||"), QStringLiteral("2|DUPLICATA 30 DIAS|0|30|VI"),
                                     QStringLiteral("8|CHEQUE 30/60 DIAS|1|60|PR"), QStringLiteral("11|A VISTA|0||PR")}));
}

// The code and the days are whole numbers: letters and separators are refused where they are typed, so
// leaving never meets them.
TEST_F(PaymentForms, codeAndDaysTakeDigitsOnly)
{
    ui::ScriptedMessages messages;
    inRegister([&](Register& r) {
        inEditor([&](Editor& e) {
            typeInto(e.DBEdit1, QStringLiteral("1x0"));
            EXPECT_EQ(e.DBEdit1->text(), QStringLiteral("10"));
            typeInto(e.DBEdit2, QStringLiteral("a vista"));
            typeInto(e.DBEdit3, QStringLiteral("3d,0"));
            EXPECT_EQ(e.DBEdit3->text(), QStringLiteral("30"));
            QTest::mouseClick(e.B_Grava, Qt::LeftButton);
            EXPECT_FALSE(e.isVisible());
        });
        QTest::mouseClick(r.B_Novo, Qt::LeftButton);
    });
    EXPECT_EQ(messages.texts(), QStringList{});
    EXPECT_TRUE(stored().contains(QStringLiteral("10|A VISTA|0|30|PR"))) << stored().join(' ').toStdString();
}

TEST_F(PaymentForms, aFormInUseIsKeptByTheDatabaseAndTheRegisterGoesOn)
{
    TF_Erro errorForm;
    F_Erro = &errorForm;
    host::setTranslateHook([](QObject* sender, std::exception_ptr e) { F_Erro->Translate(sender, e); });
    host::installExceptionHook();
    struct Restore {
        ~Restore()
        {
            host::uninstallExceptionHook();
            host::setTranslateHook(nullptr);
            F_Erro = nullptr;
        }
    } restore;

    ui::ScriptedMessages messages;
    messages.answer(ui::Button::Yes).answer(ui::Button::Yes);
    QString shownError;
    bool inTransaction = true;
    QStringList storedWhenShown;
    inRegister([&](Register& r) {
        const QStringList before = shown(r);
        go(r, 1);
        whenShown<TF_Erro>(nullptr, [&](TF_Erro&) {
            shownError = errorForm.Memo1->toPlainText();
            inTransaction = db_->inTransaction();
            storedWhenShown = stored();
            errorForm.accept();
        });
        QTest::mouseClick(r.B_Exclui, Qt::LeftButton);
        EXPECT_EQ(shown(r), before);
        EXPECT_FALSE(r.Q_Forma_Pagamento.updatesPending());
        EXPECT_EQ(r.Q_Forma_Pagamento.state(), db::DataSetState::Browse);

        go(r, 7);
        QTest::mouseClick(r.B_Exclui, Qt::LeftButton);
        EXPECT_EQ(shown(r).size(), 3);
    });
    EXPECT_FALSE(inTransaction);   // rolled back before the form showed it
    EXPECT_EQ(storedWhenShown, original());
    EXPECT_TRUE(shownError.startsWith(QStringLiteral("Operação não permitida"))) << shownError.toStdString();
    EXPECT_TRUE(errorForm.sMensagemTecnica.contains(QStringLiteral("FOREIGN KEY"), Qt::CaseInsensitive)) << errorForm.sMensagemTecnica.toStdString();
    EXPECT_EQ(messages.texts().size(), 2);   // the two questions
    QStringList expected = original();
    expected.removeAt(2);
    EXPECT_EQ(stored(), expected);
}

TEST_F(PaymentForms, filterSortAndListingWorkOnTheRegister)
{
    ui::ScriptedMessages messages;
    inRegister([&](Register& r) {
        ASSERT_TRUE(r.B_Filtro->isEnabled());
        const QString initial = r.Q_Forma_Pagamento.sqlText();
        // Forms on credit, the longest term first, then by description.
        whenShown<TF_FiltroGlobal>(F_FiltroGlobal, [&](TF_FiltroGlobal& f) {
            EXPECT_EQ(f.ListFieldWhere->count(), 7);
            f.ListFieldWhere->setCurrentItem(f.ListFieldWhere->findItems(QStringLiteral("TIPO"), Qt::MatchFixedString).value(0));
            messages.input(QStringLiteral("PR"));
            QTest::mouseClick(f.SpeedButton3, Qt::LeftButton);
            f.PageControl1->setCurrentIndex(1);
            f.ListFieldOrder->setCurrentItem(f.ListFieldOrder->findItems(QStringLiteral("DIAS"), Qt::MatchFixedString).value(0));
            f.ckDesc->setChecked(true);
            QTest::mouseClick(f.B_adiciona, Qt::LeftButton);
            f.ckDesc->setChecked(false);
            f.ListFieldOrder->setCurrentItem(
                f.ListFieldOrder->findItems(QStringLiteral("DESCRICAO"), Qt::MatchFixedString).value(0));
            QTest::mouseClick(f.B_adiciona, Qt::LeftButton);
            QTest::mouseClick(f.B_OK, Qt::LeftButton);
        });
        key(r, Qt::Key_F, Qt::ControlModifier);
        ASSERT_EQ(messages.shown().size(), 1);
        EXPECT_EQ(messages.last().caption, QStringLiteral("Valor igual a"));
        EXPECT_EQ(shown(r), (QStringList{QStringLiteral("8|CHEQUE 30/60 DIAS|A Prazo|Sim|60"),
                                         QStringLiteral("2|DUPLICATA 30 DIAS|A Prazo|Sim|30")}));

        // Title clicks sort the filtered rows by code, up and then down.
        QHeaderView* header = r.DBGrid1->horizontalHeader();
        const int code = r.DBGrid1->columnByField(QStringLiteral("CODIGO_FORMA_PAGAMENTO"))->index;
        const QPoint at(header->sectionViewportPosition(code) + 5, header->height() / 2);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
        EXPECT_EQ(shown(r).join(' ').left(1), QStringLiteral("2"));
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
        EXPECT_EQ(shown(r).join(' ').left(1), QStringLiteral("8"));
        EXPECT_EQ(shown(r).size(), 2);

        // The builder opens again on the kept criterion and the title's ordering; cancelling changes nothing.
        const QString sorted = r.Q_Forma_Pagamento.sqlText();
        whenShown<TF_FiltroGlobal>(F_FiltroGlobal, [&](TF_FiltroGlobal& f) {
            EXPECT_EQ(f.MemoWhere->toPlainText(), QStringLiteral(" \"TIPO\" = 'PR'"));
            ASSERT_EQ(f.ListFieldOrderSelect->count(), 1);
            EXPECT_EQ(f.ListFieldOrderSelect->item(0)->text().toUpper(), QStringLiteral("CODIGO_FORMA_PAGAMENTO"));
            QTest::mouseClick(f.B_Cancela, Qt::LeftButton);
        });
        QTest::mouseClick(r.B_Filtro, Qt::LeftButton);
        EXPECT_EQ(r.Q_Forma_Pagamento.sqlText(), sorted);
        EXPECT_NE(sorted, initial);

        // A form changed on the filtered register is saved like any other.
        go(r, 8);
        inEditor([&](Editor& e) {
            typeInto(e.DBEdit3, QStringLiteral("45"));
            QTest::mouseClick(e.B_Grava, Qt::LeftButton);
            EXPECT_FALSE(e.isVisible());
        });
        QTest::mouseClick(r.B_Altera, Qt::LeftButton);
        EXPECT_EQ(messages.shown().size(), 1);

        // The listing prints what the grid shows.
        whenShown<TF_Preview>(nullptr, [&](TF_Preview& preview) {
            const QString page = preview.ppViewer1->document().texts(0).join(' ');
            EXPECT_TRUE(page.contains(QStringLiteral("Listagem Forma de Pagamento"))) << page.toStdString();
            EXPECT_TRUE(page.contains(QStringLiteral("CHEQUE 30/60 DIAS")));
            EXPECT_TRUE(page.contains(QStringLiteral("Prazo em Data")));
            EXPECT_FALSE(page.contains(QStringLiteral("PIX NA ENTREGA")));
        });
        ASSERT_TRUE(r.B_Print->isEnabled());
        QTest::mouseClick(r.B_Print, Qt::LeftButton);
    });
    EXPECT_TRUE(stored().contains(QStringLiteral("8|CHEQUE 30/60 DIAS|1|45|PR")));
}

} // namespace
