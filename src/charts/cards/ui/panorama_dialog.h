#pragma once

#include <QDialog>
#include <QImage>

#include "core/types.h"

class QLabel;
class QSlider;
class QWidget;
class TCvnSelvarinMap;

/// Shows the panoramic photo that a chart-card chart holds at a position.
class TSelvarinPanoDialog : public QDialog {
    Q_OBJECT
public:
    TSelvarinPanoDialog(QWidget* parent, TCvnSelvarinMap& reader, const TLatLong& position);

    /// Shows the photo at the position; false, without a window, when there is none there.
    bool Execute();
    /// The name of the photo at the position; empty when there is none.
    QString FindPhoto() const;
    /// The photo as the library draws it, cut to what it covers.
    static QImage RenderPanorama(const QString& photo);

private:
    TCvnSelvarinMap& reader_;
    TLatLong position_;
    QLabel* image_;
    QWidget* panel_;
    QSlider* opacity_;
};
