#pragma once
// How the follow-up screens show names and totals: bold captions in a given colour (navy by default).
#include "platform/ui/Look.h"
#include <QPalette>
#include <QWidget>

namespace followup {

inline void styleCaption(QWidget* w, const QColor& color = ui::colors::navy())
{
    w->setFont(ui::captionFont());
    QPalette p = w->palette();
    p.setColor(QPalette::WindowText, color);
    w->setPalette(p);
}

} // namespace followup
