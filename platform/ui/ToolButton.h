#pragma once
// A flat speed button of the white tool bars: glyph, bold navy caption, hint. Like the originals it never
// takes the focus, so clicking it leaves the focused control (and its pending edit) where they are.
#include "platform/ui/Look.h"
#include <QToolButton>

namespace ui {

class ToolButton : public QToolButton {
    Q_OBJECT
public:
    enum class GlyphPlace { Beside, Above };

    explicit ToolButton(const QString& caption = {}, QWidget* parent = nullptr);
    ToolButton(const QString& caption, const QIcon& icon, const QString& hint, QWidget* parent = nullptr);

    void setCaption(const QString& caption) { setText(caption); }
    QString caption() const { return text(); }
    void setHint(const QString& hint);
    QString hint() const { return toolTip(); }
    void setGlyph(const QIcon& icon) { setIcon(icon); }
    void setGlyphPlace(GlyphPlace place);
    // Default size of the tool bars' buttons (70 x 26).
    QSize sizeHint() const override;
};

} // namespace ui
