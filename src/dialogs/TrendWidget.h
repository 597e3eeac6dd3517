#pragma once

#include "workspace/TrendPlot.h"

#include <QImage>
#include <QWidget>

#include <optional>

// Shows the trend plot of one parameter over the frames: the picture the drawing layer renders for the
// widget's size (RenderTrendPicture), rendered again when the series or the size changes; the widget only
// copies it to the screen.
class TrendWidget : public QWidget {
    Q_OBJECT
public:
    explicit TrendWidget(QWidget* parent = nullptr);

    // Nothing: an empty black area.
    void SetSeries(std::optional<TrendSeries> series);
    const std::optional<TrendSeries>& Series() const { return m_series; }
    // The picture shown (null without a series).
    const QImage& Picture() const { return m_picture; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void Render();

    std::optional<TrendSeries> m_series;
    QImage m_picture;
};
