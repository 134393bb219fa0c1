/*
 * Fills its frame with one top-level view, passes the focus on to it and finds the focused view
 * along its chain of details.
 */
#include "platform/ui/Grid.h"
#include "platform/ui/TableView.h"
#include <QApplication>
#include <QVBoxLayout>

namespace ui {

Grid::Grid(QWidget* parent) : QWidget(parent)
{
    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
}

void Grid::setView(TableView* view)
{
    // The old view is only hidden; it remains a child of the grid.
    if (view_ && view_ != view)
        view_->hide();
    view_ = view;
    view->setParent(this);
    layout()->addWidget(view);
    view->show();
    setFocusProxy(view);   // focusing the grid puts the keys in its view
}

TableView* Grid::focusedView() const
{
    if (!view_)
        return nullptr;
    QWidget* f = QApplication::focusWidget();
    for (TableView* d = view_->detailView(); d; d = d->detailView())
        if (f && (f == d || d->isAncestorOf(f)))
            return d;
    // Also the answer when the focus is outside the grid.
    return view_;
}

} // namespace ui
