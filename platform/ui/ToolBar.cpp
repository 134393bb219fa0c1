/*
 * Builds a white bar whose widgets are packed to the left, and a panel that stacks a top strip,
 * that bar and a bevel line. Buttons, dividers and blanks all go in through addWidget(), which
 * relies on the stretch the constructor puts in the layout.
 */
#include "platform/ui/ToolBar.h"
#include "platform/ui/Look.h"
#include "platform/ui/ToolButton.h"
#include <QFrame>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace ui {

namespace {
void paintWhite(QWidget* w)
{
    // Without this the widget would not fill itself with the Window colour set below.
    w->setAutoFillBackground(true);
    QPalette p = w->palette();
    p.setColor(QPalette::Window, colors::white());
    w->setPalette(p);
}
} // namespace

ToolBar::ToolBar(QWidget* parent) : QWidget(parent), layout_(new QHBoxLayout(this))
{
    paintWhite(this);
    layout_->setContentsMargins(2, 0, 2, 0);
    layout_->setSpacing(1);
    layout_->addStretch(1);
}

ToolButton* ToolBar::addButton(ToolButton* button)
{
    addWidget(button);
    return button;
}

QWidget* ToolBar::addDivider()
{
    auto* line = new QFrame(this);
    line->setFrameShape(QFrame::VLine);
    line->setFrameShadow(QFrame::Sunken);
    line->setFixedWidth(8);
    addWidget(line);
    return line;
}

QWidget* ToolBar::addSpace(int pixels)
{
    auto* w = new QWidget(this);
    w->setFixedWidth(pixels);
    addWidget(w);
    return w;
}

void ToolBar::addWidget(QWidget* w)
{
    // Keep the stretch last so the buttons stay packed to the left.
    layout_->insertWidget(layout_->count() - 1, w);
}

QList<QWidget*> ToolBar::items() const
{
    QList<QWidget*> out;
    for (int i = 0; i < layout_->count(); ++i)
        if (QWidget* w = layout_->itemAt(i)->widget())
            out.append(w);
    return out;
}

ToolBarPanel::ToolBarPanel(QWidget* parent) : QWidget(parent)
{
    paintWhite(this);
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);
    top_ = new QWidget(this);
    top_->setFixedHeight(5);
    paintWhite(top_);
    bar_ = new ToolBar(this);
    bevel_ = new QFrame(this);
    static_cast<QFrame*>(bevel_)->setFrameShape(QFrame::HLine);
    static_cast<QFrame*>(bevel_)->setFrameShadow(QFrame::Sunken);
    bevel_->setFixedHeight(3);
    v->addWidget(top_);
    v->addWidget(bar_, 1);
    v->addWidget(bevel_);
    // At this height the strip's 5 and the bevel's 3 pixels leave 29 for the bar.
    setMinimumHeight(37);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

} // namespace ui
