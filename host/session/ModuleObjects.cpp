#include "host/session/ModuleObjects.h"
#include "host/session/OrderOpener.h"
#include <QApplication>
#include <QDialog>
#include <QList>
#include <map>

namespace host {

namespace {

// These outlive every exit handler on purpose: the module's unload runs from the loader's finalisers,
// after the statics of a process that exits without unloading it have already been destroyed.

std::map<Slot, ModuleObject>& moduleSlots()
{
    static auto* s = new std::map<Slot, ModuleObject>;   // ordered by slot
    return *s;
}

QList<QPointer<QObject>>& owned()
{
    static auto* list = new QList<QPointer<QObject>>;
    return *list;
}

FollowUpFactory& factory()
{
    static auto* f = new FollowUpFactory;
    return *f;
}

QPointer<QDialog>& lastScreen()
{
    static auto* p = new QPointer<QDialog>;
    return *p;
}

QDialog* placeholderFollowUp()
{
    auto* d = new QDialog;
    d->setObjectName(QStringLiteral("F_Follow_Up"));
    d->setWindowTitle(QStringLiteral("Follow-Up de Compras"));
    d->resize(800, 500);
    return d;
}

} // namespace

void registerModuleObject(Slot slot, ModuleObject object) { moduleSlots()[slot] = std::move(object); }

bool hasModuleObject(Slot slot) { return moduleSlots().count(slot) > 0; }

void createModuleObjects()
{
    for (auto& [slot, obj] : moduleSlots())
        if (obj.create)
            obj.create();
}

void destroyModuleObjects()
{
    for (Slot s : {Slot::PesquisaGlobal, Slot::PesquisaGlobal2, Slot::PesquisaGlobal5, Slot::Erro, Slot::DataModule}) {
        auto it = moduleSlots().find(s);
        if (it != moduleSlots().end() && it->second.destroy)
            it->second.destroy();
    }
}

void adopt(QObject* object)
{
    auto& list = owned();
    list.removeAll(nullptr);
    list.append(object);
}

void releaseApplicationObjects()
{
    auto& list = owned();
    if (QCoreApplication::instance()) {
        // Newest first: screens created later may refer to older ones.
        for (auto i = list.size(); i-- > 0;)
            delete list[i].data();
    }
    list.clear();
}

int liveApplicationObjects()
{
    int n = 0;
    for (const auto& p : owned())
        n += p ? 1 : 0;
    return n;
}

void clearRegistrations()
{
    moduleSlots().clear();
    factory() = nullptr;
    setOrderOpener(nullptr);
}

void setFollowUpFactory(FollowUpFactory f) { factory() = std::move(f); }

QDialog* createFollowUp()
{
    QDialog* d = factory() ? factory()() : placeholderFollowUp();
    adopt(d);
    lastScreen() = d;
    return d;
}

QDialog* lastFollowUp() { return lastScreen().data(); }

} // namespace host
