// Load-time registrations of this layer: the shared lookup dialogs (armed by the module's load block in
// its order, built on first use, owned by the module's application object), how panels switch the numeric
// edit, and the filter builder behind the register screens' filter button.
#include "framework/FiltroGlobal.h"
#include "framework/U_FiltroGlobal.h"
#include "framework/U_PesquisaGlobal.h"
#include "framework/U_PesquisaGlobal2.h"
#include "framework/U_PesquisaGlobal5.h"
#include "framework/U_PesquisaGlobal5Report.h"
#include "host/session/ModuleObjects.h"
#include "host/session/U_Funcoes.h"

#include <QPlainTextEdit>
#include <memory>

namespace {

template <class T>
host::ModuleObject moduleObject(host::ModuleForm<T>& global)
{
    return {
        [&global] {
            // The dialog is built when a screen first asks for it, then owned like the others.
            global.arm([&global] {
                T* object = new T;
                host::adopt(object);
                // Released with the application object instead of by LibExit, the global must not dangle.
                QObject::connect(object, &QObject::destroyed, [&global, object] {
                    if (global.built() == object)
                        global = nullptr;
                });
                return object;
            });
        },
        [&global] {
            T* object = global.built();
            global = nullptr;
            delete object;
        },
    };
}

// A new builder for each use, filled from what the register kept and read back before it goes.
FiltroResultado filtra(const FiltroEntrada& in, db::Query& MainTableFiltro, bool Oculto)
{
    auto dialog = std::make_unique<TF_FiltroGlobal>();
    F_FiltroGlobal = dialog.get();
    dialog->SQL_MAINTABLE = in.SQL_MAINTABLE;
    dialog->MemoWhere->setPlainText(in.MemoWhere);
    dialog->CONDICAO_EXTRA = in.CONDICAO_EXTRA;
    dialog->setOrdem(in.ListFieldOrderSelect);
    FiltroResultado out;
    out.Sql = dialog->Filtro(MainTableFiltro, Oculto);
    for (const TF_FiltroGlobal::Parametro& p : std::as_const(dialog->ParametersValues))
        out.ParametersValues.append({p.Value, p.Name, p.DataType});
    out.MemoWhere = dialog->MemoWhere->toPlainText();
    out.ListFieldOrderSelect = dialog->ordem();
    out.CONDICAO_EXTRA = dialog->CONDICAO_EXTRA;
    return out;
}

const bool registered = [] {
    host::registerModuleObject(host::Slot::PesquisaGlobal, moduleObject(F_PesquisaGlobal));
    host::registerModuleObject(host::Slot::PesquisaGlobal2, moduleObject(F_PesquisaGlobal2));
    host::registerModuleObject(host::Slot::PesquisaGlobal5, moduleObject(F_PesquisaGlobal5));
    host::registerModuleObject(host::Slot::PesquisaGlobal5Report, moduleObject(F_PesquisaGlobal5Report));
    host::registerControlKind("TNumEdit", host::ControlKind::Enable);
    setFiltroGlobal(filtra);
    return true;
}();

} // namespace
