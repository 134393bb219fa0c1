#pragma once
// A table view with two header rows: bands with their captions over the columns they hold (Column::band).
#include "platform/ui/TableView.h"
#include <QList>

namespace ui {

struct Band {
    QString caption;
    Qt::Alignment alignment = Qt::AlignCenter;
};

class BandedTableView : public TableView {
    Q_OBJECT
public:
    explicit BandedTableView(QWidget* parent = nullptr);

    // Returns the band's index.
    int addBand(const QString& caption = {});
    Band& band(int i) { return bands_[i]; }
    int bandCount() const { return int(bands_.size()); }
    // The caption of a column's band ("" when none).
    QString bandCaptionOf(int column) const;

    Column& addColumn(int band, const QString& fieldName, const QString& caption = {},
                      Column::Editor editor = Column::Editor::Text);

private:
    QList<Band> bands_;
};

} // namespace ui
