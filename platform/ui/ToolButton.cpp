#include "platform/ui/ToolButton.h"

namespace ui {

ToolButton::ToolButton(const QString& caption, QWidget* parent) : QToolButton(parent)
{
    setAutoRaise(true);
    setFocusPolicy(Qt::NoFocus);
    setFont(captionFont());
    QPalette p = palette();
    p.setColor(QPalette::ButtonText, colors::navy());
    p.setColor(QPalette::WindowText, colors::navy());
    setPalette(p);
    setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    setIconSize(QSize(16, 16));
    setText(caption);
}

ToolButton::ToolButton(const QString& caption, const QIcon& icon, const QString& hint, QWidget* parent)
    : ToolButton(caption, parent)
{
    setIcon(icon);
    setHint(hint);
}

void ToolButton::setHint(const QString& hint)
{
    setToolTip(hint);
    setStatusTip(hint);
}

void ToolButton::setGlyphPlace(GlyphPlace place)
{
    setToolButtonStyle(place == GlyphPlace::Above ? Qt::ToolButtonTextUnderIcon : Qt::ToolButtonTextBesideIcon);
    updateGeometry();
}

QSize ToolButton::sizeHint() const
{
    QSize s = QToolButton::sizeHint();
    int h = toolButtonStyle() == Qt::ToolButtonTextUnderIcon ? qMax(s.height(), 38) : qMax(s.height(), 26);
    return QSize(qMax(s.width(), 70), h);
}

} // namespace ui
