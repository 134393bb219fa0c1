#pragma once
// The grid suite's grid: the frame holding a top-level view (whose detail level, if any, opens under its rows).
#include <QWidget>

namespace ui {

class TableView;

class Grid : public QWidget {
    Q_OBJECT
public:
    explicit Grid(QWidget* parent = nullptr);

    // Creates the top-level view of type V (TableView or BandedTableView), owned by the grid.
    template <class V>
    V* createView()
    {
        auto* v = new V(this);
        setView(v);
        return v;
    }
    void setView(TableView* view);
    TableView* view() const { return view_; }
    // The view (top level or detail) that holds the focus or last held it.
    TableView* focusedView() const;

private:
    TableView* view_ = nullptr;
};

} // namespace ui
