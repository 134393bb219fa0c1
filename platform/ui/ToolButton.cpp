/*
 * Gives flat tool buttons a common look: navy caption, 16-pixel icon and a minimum size hint that
 * depends on where the glyph sits.
 */
#include "platform/ui/ToolButton.h"

namespace ui {

ToolButton::ToolButton(const QString& caption, QWidget* parent) : QToolButton(parent)
{
    setAutoRaise(true);
    // A click leaves the keyboard focus where it was, for example in a field being edited.
    setFocusPolicy(Qt::NoFocus);
    setFont(captionFont());
    // Navy only while enabled: a disabled button keeps the style's grey caption (its glyph greys by itself).
    QPalette p = palette();
    for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive}) {
        p.setColor(g, QPalette::ButtonText, colors::navy());
        p.setColor(g, QPalette::WindowText, colors::navy());
    }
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
    // sizeHint() depends on the style just set, so the layout must ask for it again.
    updateGeometry();
}

QSize ToolButton::sizeHint() const
{
    QSize s = QToolButton::sizeHint();
    // A natural 50 by 22 becomes 70 by 26 with the icon beside the text, and 70 by 38 with it
    // above.
    int h = toolButtonStyle() == Qt::ToolButtonTextUnderIcon ? qMax(s.height(), 38) : qMax(s.height(), 26);
    return QSize(qMax(s.width(), 70), h);
}

} // namespace ui
