#pragma once

#include "core/ui/dialog.h"

class QLabel;
class QTabWidget;
class QTreeWidget;
class TCvnPOI;

/// One place's attributes and, when its attachment is a JPEG picture, the picture, fitted to the screen. The lookup
/// window and the map share one.
class TCvnPoiDetailsForm : public TToolWindow {
    Q_OBJECT
public:
    explicit TCvnPoiDetailsForm(QWidget* parent);

    /// The place may go away afterwards: the window keeps only what it shows. Throws when the attachment cannot be
    /// extracted.
    void ShowPoi(const TCvnPOI& poi);

protected:
    /// Takes the size fitted to the place, not the one of the last run, and moves the window back onto its monitor.
    void showEvent(QShowEvent* event) override;

private:
    enum class LastEdge { Left, Right };
    /// The window's frame inside its monitor: bottom, top, then the two sides, the last named winning where the window
    /// is wider than the monitor.
    void KeepOnMonitor(LastEdge last);

    QTabWidget* pages_;
    QLabel* picture_;
    QTreeWidget* attributes_;
    QSize fitted_;
};

/// The picture's size when it must fit into the available size, keeping its proportions.
QSize FitPicture(const QSize& picture, const QSize& available);
