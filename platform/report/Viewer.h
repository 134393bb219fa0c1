#pragma once
// Shows a rendered document one page at a time, zoomed, with scroll bars.
#include "platform/report/PageModel.h"
#include <QAbstractScrollArea>

namespace report {

class Viewer : public QAbstractScrollArea {
    Q_OBJECT
public:
    enum class Zoom { PageWidth, WholePage, Percentage };

    explicit Viewer(QWidget* parent = nullptr);
    ~Viewer() override;

    void setDocument(Document doc);
    const Document& document() const { return doc_; }
    bool hasDocument() const { return loaded_; }
    void clear();

    int pageCount() const { return doc_.pageCount(); }
    int absolutePageNo() const { return page_ + 1; }   // 1-based; 0 without pages
    void gotoPage(int absolute);                        // clamped to the pages there are
    void firstPage() { gotoPage(1); }
    void priorPage() { gotoPage(absolutePageNo() - 1); }
    void nextPage() { gotoPage(absolutePageNo() + 1); }
    void lastPage() { gotoPage(pageCount()); }

    void setZoom(Zoom z);
    Zoom zoom() const { return zoom_; }
    void setZoomPercentage(int percent);                // also switches to Percentage
    int zoomPercentage() const { return percent_; }
    double scale() const;                               // screen pixels per millimetre as shown

    int deadSpace = 30;
    QColor pageColor;
    QColor backgroundColor;
    QString status() const { return status_; }

signals:
    void pageChanged(int absolutePageNo);
    void statusChanged(const QString& status);

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    void scrollContentsBy(int, int) override { viewport()->update(); }

private:
    QSizeF pageSizeMm() const;
    void updateScrollBars();
    void setStatus(const QString& s);

    Document doc_;
    bool loaded_ = false;
    int page_ = -1;
    Zoom zoom_ = Zoom::PageWidth;
    int percent_ = 100;
    QString status_;
};

} // namespace report
