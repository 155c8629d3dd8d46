#pragma once

#include "core/types.h"
#include "core/ui/dialog.h"

class TCvnMgrsEdit;
class TLocationEdit;

/// Takes a position from the user. Whoever owns the map view and the library acts on its signals.
class TPlotPtForm : public TToolWindow {
    Q_OBJECT
public:
    explicit TPlotPtForm(QWidget* parent);

    /// Throws ECorvane when the entry holds no position.
    TLatLong GetLocation() const;

signals:
    void OnPlot(const TLatLong& location, const QString& caption, bool gotoLocation);
    void OnFindMap(const TLatLong& location, const QString& caption, bool gotoLocation);
    /// The plotted point is to be hidden; the window stays open.
    void OnHide();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void Plot();

    TLocationEdit* locationEdit_;
    /// Hidden until the background is clicked with Ctrl and Alt.
    TCvnMgrsEdit* mgrsEdit_;
    bool shown_ = false;
};
