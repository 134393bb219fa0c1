// Load-time registrations of this layer: the shared lookup dialogs (armed by the module's load block in
// its order, built on first use, owned by the module's application object) and how panels switch the numeric edit.
#include "framework/U_PesquisaGlobal.h"
#include "framework/U_PesquisaGlobal2.h"
#include "framework/U_PesquisaGlobal5.h"
#include "framework/U_PesquisaGlobal5Report.h"
#include "host/ModuleObjects.h"
#include "host/U_Funcoes.h"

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

const bool registered = [] {
    host::registerModuleObject(host::Slot::PesquisaGlobal, moduleObject(F_PesquisaGlobal));
    host::registerModuleObject(host::Slot::PesquisaGlobal2, moduleObject(F_PesquisaGlobal2));
    host::registerModuleObject(host::Slot::PesquisaGlobal5, moduleObject(F_PesquisaGlobal5));
    host::registerModuleObject(host::Slot::PesquisaGlobal5Report, moduleObject(F_PesquisaGlobal5Report));
    host::registerControlKind("TNumEdit", host::ControlKind::Enable);
    return true;
}();

} // namespace
