#include "dialogs/TrendWidget.h"

#include "platform/Bitmap.h"

#include <QPainter>
#include <QResizeEvent>

#include <utility>

TrendWidget::TrendWidget(QWidget* parent) : QWidget(parent) {
    setMinimumHeight(140);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TrendWidget::SetSeries(std::optional<TrendSeries> series) {
    m_series = std::move(series);
    Render();
}

void TrendWidget::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(this);
    if (m_picture.isNull()) {
        painter.fillRect(rect(), Qt::black);
        return;
    }
    painter.drawImage(0, 0, m_picture);
}

void TrendWidget::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    Render();
}

void TrendWidget::Render() {
    m_picture = QImage();
    if (m_series && width() > 0 && height() > 0) {
        const gdi::Bitmap bitmap = RenderTrendPicture(*m_series, gdi::Size{width(), height()});
        if (bitmap.Width() > 0 && bitmap.Height() > 0) {
            // The bitmap's 0xFFRRGGBB words are Format_RGB32's layout; the copy owns its pixels.
            m_picture = QImage(reinterpret_cast<const uchar*>(bitmap.Data()), bitmap.Width(), bitmap.Height(),
                               bitmap.Width() * 4, QImage::Format_RGB32)
                            .copy();
        }
    }
    update();
}
