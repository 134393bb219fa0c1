#pragma once
// The white tool bar frame across the top of every screen: a 5-pixel white strip, the bar of flat buttons and
// a 3-pixel bevel line under it.
#include <QWidget>

class QHBoxLayout;

namespace ui {

class ToolButton;

// The bar itself: flat buttons left to right, dividers between groups.
class ToolBar : public QWidget {
    Q_OBJECT
public:
    explicit ToolBar(QWidget* parent = nullptr);
    ToolButton* addButton(ToolButton* button);
    // A thin vertical divider; returns it so screens can name or hide it.
    QWidget* addDivider();
    // A fixed blank of some pixels (e.g. the 1-pixel separator of the newer screens).
    QWidget* addSpace(int pixels);
    void addWidget(QWidget* w);
    // Buttons and dividers added so far, in order.
    QList<QWidget*> items() const;

private:
    QHBoxLayout* layout_;
};

// Panel_ToolBar: the white panel holding Panel_TopToolBar, ToolBar1 and Bevel_Panel.
class ToolBarPanel : public QWidget {
    Q_OBJECT
public:
    explicit ToolBarPanel(QWidget* parent = nullptr);
    QWidget* topStrip() const { return top_; }
    ToolBar* toolBar() const { return bar_; }
    QWidget* bevel() const { return bevel_; }

private:
    QWidget* top_;
    ToolBar* bar_;
    QWidget* bevel_;
};

} // namespace ui
