#pragma once
// A framed group of radio buttons laid out in columns; itemIndex is the chosen one (-1 none).
#include <QGroupBox>
#include <QStringList>

class QButtonGroup;
class QRadioButton;

namespace ui {

class RadioGroup : public QGroupBox {
    Q_OBJECT
public:
    explicit RadioGroup(const QString& caption = {}, QWidget* parent = nullptr);

    void setItems(const QStringList& items);
    QStringList items() const { return items_; }
    void setColumns(int columns);
    int columns() const { return columns_; }
    int itemIndex() const;
    void setItemIndex(int index);
    QRadioButton* button(int index) const;
    // Whether Tab stops on the group (its buttons).
    void setTabStop(bool on);

signals:
    // The user chose an item (not emitted by setItemIndex).
    void clicked(int index);

private:
    void rebuild();
    QStringList items_;
    int columns_ = 1;
    bool tabStop_ = true;
    QButtonGroup* group_;
    QList<QRadioButton*> buttons_;
};

} // namespace ui
