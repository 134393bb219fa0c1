#pragma once
// The small database questions every screen asks, the server-side key list of IN clauses, the edited
// record test and the switch of a panel between editable and read-only. Each routine that touches the
// database runs one statement on "Data_Base" through its own short-lived query.
#include "host/data/Routines.h"

#include <QDateTime>
#include <QImage>
#include <QString>
#include <QVariant>

class QWidget;
namespace db {
class Query;
}

// Component name of the screen whose show event ran last (set and cleared by the base forms).
extern QString FormularioAtivo;

bool VerificaPermissao(const QString& acao, const QString& formulario);
QString GetNomeEmpresa(double codigoEmpresa);   // "<Todas>" for 0 or less
QImage GetLogotipoEmpresa();                    // null image when there is none; never throws
// Table, columns and condition are program text, never user input; the key value is always bound.
QVariant GetValorCampo(const QString& tabela, const QString& campo, const QString& campoChave,
                       const QString& condicao, const QVariant& valorChave);
QVariant GetConfiguracao(const QString& campo);
int GetEmpresa();
double GetSequencia(const QString& sequencia);  // "Sequence X não existe!" on any failure
QDateTime GetDataServidor();
void HabilitaControles(QWidget* container, bool habilita);
bool RegistroAlterado(db::Query* query);
int EntidadeAtiva(double idEntidade);

namespace host {

// How HabilitaControles treats a kind of widget. Classes are matched by name from the most derived
// class up, so a layer above can register its own kinds (the numeric edit, the grid suite's controls).
// A widget's dynamic property "habilitaControles" ("readonly", "enable", "ignore") overrides its class.
enum class ControlKind { ReadOnly, Enable, Ignore };
void registerControlKind(const char* className, ControlKind kind);

} // namespace host
