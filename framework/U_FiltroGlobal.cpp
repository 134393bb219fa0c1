/*
 * Builds a filtered and sorted select around a base statement, from a criterion edited as text and
 * a list of sort columns. Filtro copies the parameters of the caller's query, offers its fields
 * and runs the dialog, or skips it when Oculto is set. The operator buttons append pieces to
 * MemoWhere. B_OKClick joins the parts, has the engine check a version without rows on Query1, and
 * leaves the accepted text in ResultCommand for Filtro to return. SQL_MAINTABLE, CONDICAO_EXTRA,
 * the criterion and the ordering must be in place before Filtro is called.
 */
#include "framework/U_FiltroGlobal.h"
#include "framework/SqlMarkers.h"
#include "platform/db/DisplayFormat.h"
#include "platform/db/Errors.h"
#include "platform/db/Field.h"
#include "platform/db/SelectOnly.h"
#include "platform/ui/Look.h"
#include "platform/ui/Messages.h"
#include "platform/ui/ToolButton.h"

#include <QCheckBox>
#include <QDate>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTextCursor>
#include <QVBoxLayout>
#include <stdexcept>

// Borrowed pointer to the builder in use: the code that creates the dialog sets it and still owns
// the object; the destructor clears it.
TF_FiltroGlobal* F_FiltroGlobal = nullptr;

namespace {

const QString kSelecione = QStringLiteral("Selecione um campo disponível!");
const QString kNenhumCampo = QStringLiteral("Nenhum campo foi selecionado !");
const QString kDataInvalida = QStringLiteral("Data Inválida!\n\rEstilo válido : DD/MM/AAAA");
const QString kNumeroInvalido = QStringLiteral("Número Inválido!\n\rInforme somente números para este campo.");
const QString kErroFiltro =
    QStringLiteral("Erro no filtro!\rVerifique se o CRITÉRIO DE SELEÇÃO não possui erros.\r");
// The leading blank is part of the suffix: "Nome desc" is descending, "Nomedesc" is a column name.
// Entries carry their direction this way in the lists, and cutting kDesc.size() characters gives
// the name back.
const QString kDesc = QStringLiteral(" desc");

bool isDesc(const QString& entry) { return entry.endsWith(kDesc, Qt::CaseInsensitive); }

// An entry of the ordering in the statement: names with a blank (" desc" included) are quoted and the
// direction follows the closing quote; a plain name stays bare. Names an unquoted identifier cannot
// spell are quoted too, or they would stop matching their column.
QString orderTerm(const QString& entry)
{
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z_][A-Za-z0-9_$#]*$"));
    const bool desc = isDesc(entry);
    const QString name = desc ? entry.left(entry.size() - kDesc.size()) : entry;
    // Nome stays bare, Data Nasc gains quotes, and Nome desc becomes "Nome" desc, with the
    // direction outside the quotes so that the engine reads it as a keyword.
    if (!desc && plain.match(name).hasMatch())
        return name;
    return sqlmarkers::quoted(name) + (desc ? kDesc : QString());
}

// A column name given back quoted (as a title click stores it) is kept as the bare name.
QString unquoted(const QString& entry)
{
    // The direction comes off first, otherwise the closing quote would not be the last character:
    // "Data Nasc" DESC ends as Data Nasc desc, in the spelling of kDesc.
    const bool desc = isDesc(entry);
    QString name = desc ? entry.left(entry.size() - kDesc.size()).trimmed() : entry.trimmed();
    if (name.size() >= 2 && name.startsWith(QLatin1Char('"')) && name.endsWith(QLatin1Char('"')))
        name = name.mid(1, name.size() - 2).replace(QStringLiteral("\"\""), QStringLiteral("\""));
    return desc ? name + kDesc : name;
}

QStringList itemsOf(const QListWidget* list)
{
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        out << list->item(i)->text();
    return out;
}

} // namespace

TF_FiltroGlobal::TF_FiltroGlobal(QWidget* parent) : TFormBase(parent), Query1(QStringLiteral("Data_Base"))
{
    setObjectName(QStringLiteral("F_FiltroGlobal"));
    setWindowTitle(QStringLiteral("Filtro"));
    setSizeable(false, false, false);
    Query1.name = QStringLiteral("Query1");
    // Set before Query1 gets any statement, because B_OKClick runs the user's free text through
    // it.
    db::setSelectOnly(Query1, true);

    B_OK = addToolButton(QStringLiteral("&OK"), QString(), ui::glyph(ui::Glyph::Ok));
    B_OK->setObjectName(QStringLiteral("B_OK"));
    B_Cancela = addToolButton(QStringLiteral("&Cancela"), QString(), ui::glyph(ui::Glyph::Cancel));
    B_Cancela->setObjectName(QStringLiteral("B_Cancela"));
    connect(B_OK, &QAbstractButton::clicked, this, [this] { run([this] { B_OKClick(); }); });
    connect(B_Cancela, &QAbstractButton::clicked, this, [this] { run([this] { B_CancelaClick(); }); });

    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    ClientLayout->addWidget(PageControl1, 1);

    // --- "Critério de Seleção" ---------------------------------------------------------------------------
    auto* criterio = new QWidget(PageControl1);
    criterio->setObjectName(QStringLiteral("TabSheet1"));
    auto* h = new QHBoxLayout(criterio);
    auto* left = new QVBoxLayout();
    left->addWidget(new QLabel(QStringLiteral("Campos disponíveis"), criterio));
    ListFieldWhere = new QListWidget(criterio);
    ListFieldWhere->setObjectName(QStringLiteral("ListFieldWhere"));
    ListFieldWhere->setSortingEnabled(true);
    ListFieldWhere->setMinimumWidth(190);
    left->addWidget(ListFieldWhere, 1);
    h->addLayout(left);

    auto* right = new QVBoxLayout();
    right->addWidget(new QLabel(QStringLiteral("Critério"), criterio));
    MemoWhere = new QPlainTextEdit(criterio);
    MemoWhere->setObjectName(QStringLiteral("MemoWhere"));
    MemoWhere->setMinimumSize(380, 120);
    right->addWidget(MemoWhere, 1);
    auto button = [this](QWidget* owner, const char* name, const QString& caption, const QString& hint) {
        auto* b = new ui::ToolButton(caption, owner);
        b->setObjectName(QString::fromLatin1(name));
        if (!hint.isEmpty())
            b->setHint(hint);
        b->setToolButtonStyle(Qt::ToolButtonTextOnly);
        // Wide enough for the longest caption ("Finalizado por") in the bold caption font.
        b->setMinimumWidth(qMax(80, b->fontMetrics().horizontalAdvance(caption) + 20));
        return b;
    };
    auto* memoButtons = new QHBoxLayout();
    SpeedButton1 = button(criterio, "SpeedButton1", QStringLiteral("&Limpar"), {});
    SpeedButton2 = button(criterio, "SpeedButton2", QStringLiteral("&Restaurar"), {});
    memoButtons->addStretch(1);
    memoButtons->addWidget(SpeedButton1);
    memoButtons->addWidget(SpeedButton2);
    right->addLayout(memoButtons);

    auto* operadores = new QGroupBox(QStringLiteral("Operadores"), criterio);
    operadores->setObjectName(QStringLiteral("GroupBox1"));
    auto* grid = new QGridLayout(operadores);
    SpeedButton3 = button(operadores, "SpeedButton3", QStringLiteral("="), QStringLiteral("Igual"));
    SpeedButton6 = button(operadores, "SpeedButton6", QStringLiteral("<>"), QStringLiteral("Diferente"));
    SpeedButton14 = button(operadores, "SpeedButton14", QStringLiteral("<"), QStringLiteral("Menor"));
    SpeedButton16 = button(operadores, "SpeedButton16", QStringLiteral(">"), QStringLiteral("Maior"));
    SpeedButton13 = button(operadores, "SpeedButton13", QStringLiteral("<="), QStringLiteral("Menor ou Igual"));
    SpeedButton15 = button(operadores, "SpeedButton15", QStringLiteral(">="), QStringLiteral("Maior ou Igual"));
    SpeedButton7 = button(operadores, "SpeedButton7", QStringLiteral("Iniciado por"), {});
    SpeedButton11 = button(operadores, "SpeedButton11", QStringLiteral("Contendo"), {});
    SpeedButton10 = button(operadores, "SpeedButton10", QStringLiteral("Finalizado por"), {});
    SpeedButton12 = button(operadores, "SpeedButton12", QStringLiteral("Período"), {});
    SpeedButton9 = button(operadores, "SpeedButton9", QStringLiteral("E"), {});
    SpeedButton8 = button(operadores, "SpeedButton8", QStringLiteral("OU"), {});
    SpeedButton4 = button(operadores, "SpeedButton4", QStringLiteral("("), QStringLiteral("Abre Parênteses"));
    SpeedButton5 = button(operadores, "SpeedButton5", QStringLiteral(")"), QStringLiteral("Fecha Parênteses"));
    // Position in the array is position in the grid, so SpeedButton12 sits in row 1, column 3;
    // nullptr leaves a cell empty.
    ui::ToolButton* const layout[3][6] = {
        {SpeedButton3, SpeedButton6, SpeedButton14, SpeedButton16, SpeedButton13, SpeedButton15},
        {SpeedButton7, SpeedButton11, SpeedButton10, SpeedButton12, nullptr, nullptr},
        {SpeedButton9, SpeedButton8, SpeedButton4, SpeedButton5, nullptr, nullptr},
    };
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 6; ++c)
            if (layout[r][c])
                grid->addWidget(layout[r][c], r, c);
    right->addWidget(operadores);
    h->addLayout(right, 1);
    PageControl1->addTab(criterio, QStringLiteral("Critério de Seleção"));

    // --- "Classificação" ----------------------------------------------------------------------------------
    auto* classificacao = new QWidget(PageControl1);
    classificacao->setObjectName(QStringLiteral("TabSheet2"));
    auto* o = new QHBoxLayout(classificacao);
    auto* oLeft = new QVBoxLayout();
    oLeft->addWidget(new QLabel(QStringLiteral("Campos disponíveis"), classificacao));
    ListFieldOrder = new QListWidget(classificacao);
    ListFieldOrder->setObjectName(QStringLiteral("ListFieldOrder"));
    oLeft->addWidget(ListFieldOrder, 1);
    o->addLayout(oLeft, 1);
    auto* middle = new QVBoxLayout();
    middle->addStretch(1);
    B_adiciona = button(classificacao, "B_adiciona", QStringLiteral("&Adiciona >>"), {});
    B_Remove = button(classificacao, "B_Remove", QStringLiteral("<< &Remove"), {});
    ckDesc = new QCheckBox(QStringLiteral("Decrescente"), classificacao);
    ckDesc->setObjectName(QStringLiteral("ckDesc"));
    middle->addWidget(B_adiciona);
    middle->addWidget(B_Remove);
    middle->addWidget(ckDesc);
    middle->addStretch(1);
    o->addLayout(middle);
    auto* oRight = new QVBoxLayout();
    oRight->addWidget(new QLabel(QStringLiteral("Classificar por"), classificacao));
    ListFieldOrderSelect = new QListWidget(classificacao);
    ListFieldOrderSelect->setObjectName(QStringLiteral("ListFieldOrderSelect"));
    oRight->addWidget(ListFieldOrderSelect, 1);
    o->addLayout(oRight, 1);
    PageControl1->addTab(classificacao, QStringLiteral("Classificação"));

    // --- handlers -----------------------------------------------------------------------------------------
    auto on = [this](ui::ToolButton* b, std::function<void()> f) {
        // f is captured by value, since the connection outlives both this lambda and the temporary
        // handlers passed to it.
        connect(b, &QAbstractButton::clicked, this, [this, f] { run(f); });
    };
    on(SpeedButton3, [this] { Expressao(QStringLiteral("Valor igual a"), QStringLiteral("=")); });
    on(SpeedButton6, [this] { Expressao(QStringLiteral("Diferente de"), QStringLiteral("<>")); });
    on(SpeedButton14, [this] { Expressao(QStringLiteral("Menor que"), QStringLiteral("<")); });
    on(SpeedButton16, [this] { Expressao(QStringLiteral("Maior que"), QStringLiteral(">")); });
    on(SpeedButton13, [this] { Expressao(QStringLiteral("Menor ou igual a"), QStringLiteral("<=")); });
    on(SpeedButton15, [this] { Expressao(QStringLiteral("Maior ou igual a"), QStringLiteral(">=")); });
    on(SpeedButton7, [this] { ExpressaoLike(1); });
    on(SpeedButton11, [this] { ExpressaoLike(2); });
    on(SpeedButton10, [this] { ExpressaoLike(3); });
    on(SpeedButton12, [this] { SpeedButton12Click(); });
    on(SpeedButton9, [this] { append(QStringLiteral(" AND ")); });
    on(SpeedButton8, [this] { append(QStringLiteral(" OR ")); });
    on(SpeedButton4, [this] { append(QStringLiteral(" ( ")); });
    on(SpeedButton5, [this] { append(QStringLiteral(" ) ")); });
    on(SpeedButton1, [this] { SpeedButton1Click(); });
    on(SpeedButton2, [this] { SpeedButton2Click(); });
    on(B_adiciona, [this] { B_adicionaClick(); });
    on(B_Remove, [this] { B_RemoveClick(); });
    connect(ListFieldOrder, &QListWidget::itemDoubleClicked, this, [this] { run([this] { B_adicionaClick(); }); });
    connect(ListFieldOrderSelect, &QListWidget::itemDoubleClicked, this,
            [this] { run([this] { B_RemoveClick(); }); });
    resize(720, 420);
}

TF_FiltroGlobal::~TF_FiltroGlobal()
{
    // Another builder may have taken over the global in the meantime; its pointer must survive
    // this one's end.
    if (F_FiltroGlobal == this)
        F_FiltroGlobal = nullptr;
}

// Returns the accepted statement, or MainTable's present text after a cancel; setting it on
// MainTable is left to the caller. With Oculto set, B_OKClick is called directly, so a filter the
// engine refuses leaves here as an exception once the message has been shown.
QString TF_FiltroGlobal::Filtro(db::Query& MainTable, bool Oculto)
{
    // Borrowed: FormataValor looks up field types here while the user edits, so MainTable must
    // stay alive and keep its fields until the dialog ends.
    MTable = &MainTable;
    ParametersValues.clear();
    db::Params& params = MainTable.params();
    // Snapshot of name, value and type, since the base statement may use these parameters and the
    // test on Query1 needs them bound as well.
    for (int i = 0; i < params.count(); ++i)
        ParametersValues.append({params[i].value(), params[i].name(), params[i].dataType()});
    ParametersCount = int(ParametersValues.size());

    ListFieldWhere->clear();
    ListFieldOrder->clear();
    // A column already in the ordering (by a title click too, whatever its letter case) is not offered again.
    QStringList chosen;
    // setOrdem must have run by now. With "Nome desc" chosen, a field NOME is left out of
    // ListFieldOrder but still offered for the criterion.
    for (QString e : ordem()) {
        if (e.endsWith(kDesc, Qt::CaseInsensitive))
            e.chop(kDesc.size());
        chosen << e.trimmed();
    }
    for (db::Field* f : MainTable.fields()) {
        const QString name = f->fieldName();
        ListFieldWhere->addItem(name);
        if (!chosen.contains(name, Qt::CaseInsensitive))
            ListFieldOrder->addItem(name);
    }
    StrWhere = MemoWhere->toPlainText();

    if (Oculto) {
        B_OKClick();
    } else {
        // B_OKClick changes this to Accepted once the test has passed; a result left by an earlier
        // run must not count.
        ModalResult = QDialog::Rejected;
        if (exec() != QDialog::Accepted)
            return MainTable.sqlText();
    }
    db::setSelectOnly(MainTable, true);
    return ResultCommand;
}

QString TF_FiltroGlobal::selectedField() const
{
    // In Qt an item can be current without being selected, so both are checked; an empty name
    // tells the callers that no column is chosen.
    const QListWidgetItem* item = ListFieldWhere->currentItem();
    return item && item->isSelected() ? item->text() : QString();
}

void TF_FiltroGlobal::append(const QString& piece)
{
    // Replacing the whole text sends the cursor to the start and drops the undo history, so the
    // cursor is moved back. Pieces bring their own blanks and land at the end wherever the user
    // was typing.
    MemoWhere->setPlainText(MemoWhere->toPlainText() + piece);
    MemoWhere->moveCursor(QTextCursor::End);
}

// Turns the typed text into an SQL literal by the type of the column selected in ListFieldWhere.
// nullopt means the user has already seen the message, so callers just stop without adding
// anything.
std::optional<QString> TF_FiltroGlobal::FormataValor(const QString& value) const
{
    const db::Field* field = MTable ? MTable->findField(selectedField()) : nullptr;
    const db::FieldType type = field ? field->dataType() : db::FieldType::Unknown;
    switch (type) {
    case db::FieldType::String:
    case db::FieldType::Memo:
        // Inner quotes are doubled so the literal does not end early: D'Avila becomes 'D''Avila'.
        return QLatin1Char('\'') + QString(value).replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\'');
    case db::FieldType::Date:
    case db::FieldType::DateTime: {
        // d and M take one or two digits, so 5/3/2024 is read as 5 March and written back padded
        // as 05/03/2024.
        const QDate d = QDate::fromString(value.trimmed(), QStringLiteral("d/M/yyyy"));
        if (!d.isValid()) {
            ui::MessageDlg(kDataInvalida, ui::MsgKind::Error, ui::Buttons::OK);
            return std::nullopt;
        }
        return QStringLiteral("TO_DATE('") + d.toString(QStringLiteral("dd/MM/yyyy")) + QStringLiteral("', 'DD-MM-YYYY')");
    }
    case db::FieldType::Integer:
    case db::FieldType::Float: {
        // Typed with the module's separators; written for the statement as the engine reads numbers.
        bool ok = false;
        const double n = db::parseNumber(value.trimmed(), &ok);
        if (!ok || value.trimmed().isEmpty()) {
            ui::MessageDlg(kNumeroInvalido, ui::MsgKind::Error, ui::Buttons::OK);
            return std::nullopt;
        }
        // QString::number ignores the locale: 1234.5 is written with a point and no grouping. 15
        // significant digits are kept.
        return QString::number(n, 'g', 15);
    }
    default: return value;
    }
}

// Appends one comparison: Idade selected, = clicked and 30 typed give "Idade" = 30 for a numeric
// column, or '30' for a text one.
void TF_FiltroGlobal::Expressao(const QString& titulo, const QString& operador)
{
    const QString value = ui::InputBox(titulo, QString(), QString());
    const QString field = selectedField();
    if (field.isEmpty()) {
        ui::MessageDlg(kSelecione, ui::MsgKind::Error, ui::Buttons::OK);
        return;
    }
    if (value.isEmpty())
        return;
    const std::optional<QString> formatted = FormataValor(value);
    if (!formatted)
        return;
    append(QLatin1Char(' ') + sqlmarkers::quoted(field) + QLatin1Char(' ') + operador.trimmed() + QLatin1Char(' ') +
           *formatted);
}

// Appends a like condition whatever the column's type, without FormataValor; a % or _ in the typed
// value keeps its wildcard meaning.
void TF_FiltroGlobal::ExpressaoLike(int opcao)
{
    const QString field = selectedField();
    if (field.isEmpty())
        throw std::runtime_error(kNenhumCampo.toStdString());
    static const char* captions[] = {"Iniciado por", "Contendo", "Finalizado por"};
    // opcao is clamped to 1..3 before it becomes index 0..2, so an odd number cannot read past
    // captions.
    const QString value = ui::InputBox(QString::fromUtf8(captions[qBound(1, opcao, 3) - 1]), QString(), QString());
    if (value.isEmpty())
        return;
    const QString v = value.trimmed().replace(QLatin1Char('\''), QStringLiteral("''"));
    // Ana gives Ana%, %Ana% or %Ana for 1, 2 and 3.
    const QString pattern = opcao == 1 ? v + QLatin1Char('%')
                            : opcao == 2 ? QLatin1Char('%') + v + QLatin1Char('%')
                                         : QLatin1Char('%') + v;
    append(QLatin1Char(' ') + sqlmarkers::quoted(field) + QStringLiteral(" like '") + pattern + QLatin1Char('\''));
}

void TF_FiltroGlobal::SpeedButton12Click()
{
    const QString field = selectedField();
    if (field.isEmpty()) {
        ui::MessageDlg(kSelecione, ui::MsgKind::Error, ui::Buttons::OK);
        return;
    }
    // Formatted before the second value is asked for, so a bad first date or number stops at once.
    const std::optional<QString> first = FormataValor(ui::InputBox(QStringLiteral("Valor Inicial"), QString(), QString()));
    if (!first)
        return;
    const std::optional<QString> last = FormataValor(ui::InputBox(QStringLiteral("Valor Final"), QString(), QString()));
    if (!last)
        return;
    // BETWEEN includes both ends: 10 and 20 on Idade give "Idade" BETWEEN 10 AND 20. The AND
    // belongs to the range and does not join conditions.
    append(QLatin1Char(' ') + sqlmarkers::quoted(field) + QStringLiteral(" BETWEEN ") + *first + QStringLiteral(" AND ") +
           *last);
}

void TF_FiltroGlobal::SpeedButton1Click() { MemoWhere->clear(); }

void TF_FiltroGlobal::SpeedButton2Click() { MemoWhere->setPlainText(StrWhere); }

// Moves the selected column to the end of the ordering, as the least significant key. ckDesc fixes
// the direction at this moment; changing it later means removing and adding the column again.
void TF_FiltroGlobal::B_adicionaClick()
{
    QListWidgetItem* item = ListFieldOrder->currentItem();
    if (!item || !item->isSelected())
        return;
    ListFieldOrderSelect->addItem(item->text() + (ckDesc->isChecked() ? kDesc : QString()));
    // takeItem hands ownership of the item to the caller, so it is deleted here; its text was
    // copied first.
    delete ListFieldOrder->takeItem(ListFieldOrder->row(item));
}

void TF_FiltroGlobal::B_RemoveClick()
{
    QListWidgetItem* item = ListFieldOrderSelect->currentItem();
    if (!item || !item->isSelected())
        return;
    QString name = item->text();
    // The available list holds bare names, so the suffix is cut; otherwise adding the column again
    // could give Nome desc desc.
    if (isDesc(name))
        name.chop(kDesc.size());
    ListFieldOrder->addItem(name);
    delete ListFieldOrderSelect->takeItem(ListFieldOrderSelect->row(item));
}

QStringList TF_FiltroGlobal::ordem() const { return itemsOf(ListFieldOrderSelect); }

// Replaces the ordering, dropping blank entries and storing names bare. The available list is not
// adjusted here, so this belongs before Filtro, which leaves out the chosen columns.
void TF_FiltroGlobal::setOrdem(const QStringList& entries)
{
    ListFieldOrderSelect->clear();
    for (const QString& e : entries)
        if (!e.trimmed().isEmpty())
            ListFieldOrderSelect->addItem(unquoted(e));
}

// Packs the ordering into one text that setOrdemCommaText can split again: Nome and Data Nasc desc
// give Nome,"Data Nasc desc", with the direction inside the quotes.
QString TF_FiltroGlobal::ordemCommaText() const
{
    QStringList out;
    for (const QString& e : ordem()) {
        if (e.contains(QLatin1Char(' ')) || e.contains(QLatin1Char(',')) || e.contains(QLatin1Char('"')))
            out << sqlmarkers::quoted(e);
        else
            out << e;
    }
    return out.join(QLatin1Char(','));
}

void TF_FiltroGlobal::setOrdemCommaText(const QString& text)
{
    QStringList entries;
    QString current;
    bool quoted = false;
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (quoted) {
            // Two quotes inside a quoted part stand for one; the extra step skips the second so it
            // does not close the part.
            if (c == QLatin1Char('"') && i + 1 < text.size() && text[i + 1] == QLatin1Char('"')) {
                current += c;
                ++i;
            } else if (c == QLatin1Char('"')) {
                quoted = false;
            } else {
                current += c;
            }
        } else if (c == QLatin1Char('"')) {
            quoted = true;
        } else if (c == QLatin1Char(',')) {
            entries << current;
            current.clear();
        } else {
            current += c;
        }
    }
    // The last entry has no comma after it. An empty text ends up here as one blank entry, which
    // setOrdem drops.
    entries << current;
    setOrdem(entries);
}

void TF_FiltroGlobal::B_OKClick()
{
    const QString criterio = MemoWhere->toPlainText();
    const bool temCriterio = !criterio.trimmed().isEmpty();
    const bool temExtra = !CONDICAO_EXTRA.trimmed().isEmpty();
    QString condicao;
    // AND binds tighter than OR. A = 1 OR B = 2 with the extra C = 3 gives (A = 1 OR B = 2) AND (C
    // = 3); without the parentheses, rows with A = 1 would get past the extra condition.
    if (temCriterio && temExtra)
        condicao = QLatin1Char('(') + criterio + QStringLiteral(") AND (") + CONDICAO_EXTRA + QLatin1Char(')');
    else if (temCriterio)
        condicao = QLatin1Char('(') + criterio + QLatin1Char(')');
    else if (temExtra)
        condicao = QLatin1Char('(') + CONDICAO_EXTRA + QLatin1Char(')');
    condicao = condicao.trimmed();

    QString ordenacao;
    const QStringList entries = ordem();
    if (!entries.isEmpty()) {
        // First row, first key: Nome and Data Nasc desc give order by Nome,"Data Nasc" desc.
        QStringList terms;
        for (const QString& e : entries)
            terms << orderTerm(e);
        ordenacao = sqlmarkers::orderByMarker() + QStringLiteral(" order by ") + terms.join(QLatin1Char(','));
    }

    // As a derived table the base keeps its own where, and the criterion can use the output column
    // names.
    const QString base = QStringLiteral("SELECT * FROM ( ") + SQL_MAINTABLE + QStringLiteral(") X");
    const QString result = base + (condicao.isEmpty() ? QString() : QStringLiteral(" where ") + condicao) + ordenacao;
    // 1 = 0 makes the engine check criterion and ordering without returning rows. The parentheses
    // around condicao matter here too, or an OR would escape it.
    const QString test = base +
                         (condicao.isEmpty() ? QStringLiteral(" where 1 = 0")
                                             : QStringLiteral(" where ") + condicao + QStringLiteral(" and 1 = 0")) +
                         ordenacao;

    try {
        Query1.close();
        Query1.setSql(test);
        // Matched by name; a saved parameter that the test does not mention is skipped.
        for (const Parametro& p : std::as_const(ParametersValues)) {
            if (db::Param* param = Query1.params().find(p.Name)) {
                param->setDataType(p.DataType);
                param->setValue(p.Value);
            }
        }
        Query1.open();
        Query1.close();
    } catch (const db::Abort&) {
        throw;
    } catch (const std::exception& e) {
        Query1.close();
        const auto* dbe = dynamic_cast<const db::DatabaseError*>(&e);
        ui::MessageDlg(kErroFiltro + (dbe ? dbe->message() : QString::fromUtf8(e.what())), ui::MsgKind::Error,
                       ui::Buttons::OK);
        // Leaves the method before ResultCommand and ModalResult change, and an open dialog is not
        // closed, so the user can correct the criterion.
        db::abort();
    }
    ResultCommand = result;
    ModalResult = QDialog::Accepted;
    // With Oculto the dialog was never shown, so there is nothing to close.
    if (isVisible())
        close();
}

void TF_FiltroGlobal::B_CancelaClick()
{
    ModalResult = QDialog::Rejected;
    close();
}
