#pragma once
// Real input for the purchase screens shown offscreen: activation, modal dialogs, typing into edits and grid
// cells, and radio choices.
#include "platform/ui/DBRadioGroup.h"
#include "platform/ui/DataGrid.h"
#include <QApplication>
#include <QLineEdit>
#include <QList>
#include <QPointer>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <cstdlib>
#include <cxxabi.h>
#include <functional>
#include <typeinfo>
#include <utility>
#include <gtest/gtest.h>

namespace purchasetest {

inline void activate(QWidget* w)
{
    QApplication::setActiveWindow(w);
    w->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w));
}

// The waits of whenShown() still queued, each named after the dialog it waits for.
inline QList<QPointer<QObject>>& dialogWaits()
{
    static QList<QPointer<QObject>> waits;
    return waits;
}

// Fails the running test for each dialog it waited for that never came up, and drops those waits: left
// queued, a wait would run in the next test's first event loop, long after this test's locals are gone.
inline void expectNoDialogWaiting()
{
    const QList<QPointer<QObject>> waits = std::exchange(dialogWaits(), {});
    for (QObject* wait : waits)
        if (wait) {
            ADD_FAILURE() << wait->objectName().toStdString() << " was waited for but never shown";
            delete wait;   // takes its queued call with it
        }
}

// Runs body once the dialog of type T is shown modally; a dialog body leaves open is dismissed. The test
// fails if the dialog never comes up before it ends.
template <class T>
void whenShown(T*& global, std::function<void(T&)> body)
{
    auto* wait = new QObject;
    char* name = abi::__cxa_demangle(typeid(T).name(), nullptr, nullptr, nullptr);
    wait->setObjectName(QString::fromLatin1(name ? name : typeid(T).name()));
    std::free(name);
    dialogWaits().append(wait);
    QTimer::singleShot(0, wait, [wait, &global, body] {
        dialogWaits().removeAll(wait);
        wait->deleteLater();
        T* dialog = global;
        ASSERT_NE(dialog, nullptr) << wait->objectName().toStdString() << " is not shown";
        activate(dialog);
        body(*dialog);
        if (global == dialog && dialog->isVisible())
            dialog->reject();
    });
}

// Types as a user does: the edit's text is replaced and Tab leaves it.
inline void typeInto(QWidget* w, const QString& text)
{
    w->setFocus();
    if (auto* e = qobject_cast<QLineEdit*>(w))
        e->selectAll();
    QTest::keyClicks(w, text);
    QTest::keyClick(w, Qt::Key_Tab);
}

// Types into one cell of a grid as a user does: the first key opens the cell's editor, Enter writes the text
// into the field.
inline void typeInCell(ui::DataGrid* grid, int column, const QString& text)
{
    activate(grid->window());
    grid->setFocus();
    grid->setSelectedIndex(column);
    QTest::keyClick(grid, text.at(0).toLatin1());
    QWidget* editor = QApplication::focusWidget();
    ASSERT_NE(editor, nullptr);
    ASSERT_NE(editor, grid) << "no editor for column " << column;
    if (text.size() > 1)
        QTest::keyClicks(editor, text.mid(1));
    QTest::keyClick(editor, Qt::Key_Return);
}

// Clicks a radio button on its indicator (a click beside its text does not choose it).
inline void choose(ui::DBRadioGroup* group, int index)
{
    QRadioButton* b = group->button(index);
    QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(6, b->height() / 2));
}

} // namespace purchasetest
