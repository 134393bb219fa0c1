#pragma once
// The module's long-lived objects and their owner. Layers register at library load (from a static
// initialiser) how to create and destroy the object of their slot; the load block creates them in slot
// order and LibExit destroys them in the order the host expects. Objects that LibExit leaves alive (the
// report lookup, modeless screens) are released with the module's application object at unload.
#include <QPointer>
#include <functional>

class QDialog;
class QObject;
class QWidget;

namespace host {

enum class Slot {
    PesquisaGlobal,          // F_PesquisaGlobal
    PesquisaGlobal2,         // F_PesquisaGlobal2
    PesquisaGlobal5,         // F_PesquisaGlobal5
    PesquisaGlobal5Report,   // F_PesquisaGlobal5Report: not destroyed by LibExit
    Erro,                    // F_Erro
    DataModule,              // DataModule_Library, created last
};

struct ModuleObject {
    std::function<void()> create;    // creates the object and stores it in its global
    std::function<void()> destroy;   // clears the global first, then destroys the object
};

// Registers (or replaces) the creation of a slot. Registration happens at load, before the load block;
// use FOLLOWUP_MODULE_OBJECT so it also runs early when a layer is linked statically into the module.
void registerModuleObject(Slot slot, ModuleObject object);
// Whether a slot has a registered creation (tests, diagnostics).
bool hasModuleObject(Slot slot);

// Runs the creations in slot order (the load block).
void createModuleObjects();
// LibExit: destroys F_PesquisaGlobal, 2, 5, F_Erro and DataModule_Library, in that order.
void destroyModuleObjects();

// The module's application object: owns screens created with it as owner until the module is unloaded.
// Widgets cannot be QObject children of a non-widget, so ownership is a list of guarded pointers.
void adopt(QObject* object);
// Unload: deletes everything adopted that is still alive (only while a QApplication exists).
void releaseApplicationObjects();
// Number of adopted objects still alive.
int liveApplicationObjects();
// Unload: forgets every registration (slots, factory), whose code may be unloaded next; the layers
// register again when they are loaded again.
void clearRegistrations();

// The follow-up overview. The followup layer replaces the factory with the real TF_Follow_Up; the
// default is an empty frame with the screen's name and title.
using FollowUpFactory = std::function<QDialog*()>;
void setFollowUpFactory(FollowUpFactory factory);
QDialog* createFollowUp();   // creates, adopts and records it as the last one

// F_Follow_Up: the follow-up screen created last; null once that screen is destroyed.
QDialog* lastFollowUp();

} // namespace host

// In a layer's .cpp: FOLLOWUP_MODULE_OBJECT(Erro, host::Slot::Erro, createF_Erro, destroyF_Erro)
#define FOLLOWUP_MODULE_OBJECT(tag, slot, create, destroy)                                            \
    __attribute__((constructor(200))) static void followupRegister_##tag()                           \
    {                                                                                                 \
        host::registerModuleObject(slot, host::ModuleObject{create, destroy});                        \
    }

