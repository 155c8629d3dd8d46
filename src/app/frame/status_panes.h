#pragma once

#include <QObject>

#include "platform/clock.h"

class QLabel;
class QMainWindow;
class TCvnMap;
class TGpsReceiver;
struct TMapMouseEvent;

/// "150 %" for a scanned map; empty for a map of scales, which has no zoom factor.
QString ZoomPercentText(const TCvnMap& view);

/// The status bar's panes and the window's caption.
class TStatusPanes : public QObject {
public:
    TStatusPanes(QMainWindow& window, TCvnMap& view, const TGpsReceiver& receiver);

    /// For when the map or the settings changed.
    void Refresh();
    void ShowStatus(const QString& text);
    /// For demonstrations: the label that marks a simulation can be put away for this run.
    void ToggleSimLabel();

    /// While this is set, the status pane is left to `ShowStatus`.
    bool StatusHeld = false;
    /// While this is set, a new zoom or map shows its zoom in the status pane.
    bool ShowsZoom = false;

private:
    QLabel* AddPane(const QString& objectName, int stretch = 0);
    void ShowCursor(const TMapMouseEvent& event);
    void ShowFix();
    void UpdateCaption();
    void UpdateDatumPane();
    void UpdateSoundingsPane();
    void UpdateTimeZonePane();

    QMainWindow& window_;
    TCvnMap& view_;
    const TGpsReceiver& receiver_;
    QLabel* simulated_;
    QLabel* location_;
    QLabel* cursor_;
    QLabel* status_;
    QLabel* soundings_;
    QLabel* datum_;
    QLabel* time_;
    QLabel* zone_;
    bool marksSimulation_ = true;
    TClockTimer timer_{[this] { UpdateTimeZonePane(); }};
};
