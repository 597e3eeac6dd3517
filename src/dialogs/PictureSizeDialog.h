#pragma once

#include "platform/Geometry.h"

#include <QDialog>

class QPushButton;
class QSpinBox;

// The size of a saved picture: width and height in pixels within the picture limits, starting at the client
// view's size, which "Window size" brings back. After OK the caller reads ChosenSize().
class PictureSizeDialog : public QDialog {
    Q_OBJECT
public:
    PictureSizeDialog(gdi::Size windowSize, QWidget* parent = nullptr);

    gdi::Size ChosenSize() const;
    QSpinBox* WidthBox() const { return m_width; }
    QSpinBox* HeightBox() const { return m_height; }
    QPushButton* WindowSizeButton() const { return m_windowButton; }

private:
    void ShowSize(gdi::Size size);

    gdi::Size m_windowSize;
    QSpinBox* m_width = nullptr;
    QSpinBox* m_height = nullptr;
    QPushButton* m_windowButton = nullptr;
};
