#pragma once

#include <QColor>
#include <QObject>

#include <functional>
#include <optional>

#include "core/types.h"
#include "platform/clock.h"

class QLabel;
class QPalette;
class QMainWindow;
class TCvnMap;
class TGpsReceiver;
struct TMapMouseEvent;

/// A pane of the status bar that tells of something to be seen to: plain bold text, hidden until there is one.
void MakeNotePane(QLabel& pane);

/// The colour of the cursor pane's text in `palette`: maroon off the map, where the position is only the map's
/// projection carried on.
QColor CursorTextColor(bool onMap, const QPalette& palette);

/// "150 %" for a scanned map; empty for a map of scales, which has no zoom factor.
QString ZoomPercentText(const TCvnMap& view);

/// The time-zone pane's text, such as "GMT+01:00" for 60 minutes east of Greenwich and "GMT-00:00" at Greenwich, with
/// `separator` between the hours and the minutes.
QString FormatGmtOffset(int minutesEast, QChar separator);

/// The ratio on the screen across the centre of the view, rounded to two leading digits; 0 with no map. A raster
/// chart's printed scale, divided by the zoom, holds only for the resolution at which it was scanned, and a vector
/// map's own scale only along the meridian; the ratio shown is the one that a ruler on the screen gives.
qint64 EffectiveScale(const TCvnMap& view);

/// What the elevation library knows under the pointer, in metres.
struct TGroundAtPointer {
    std::optional<double> Height;
    /// Positive downwards.
    std::optional<double> Depth;
    /// Why the library could not answer; empty when it could.
    QString Problem = {};
};

/// The status bar's panes and the window's caption.
class TStatusPanes : public QObject {
public:
    TStatusPanes(QMainWindow& window, TCvnMap& view, const TGpsReceiver& receiver);

    /// For when the map or the settings changed.
    void Refresh();
    void ShowStatus(const QString& text);
    /// The simulation flag of this run: while it is on, the "SIM" label stands in the status bar. A position that
    /// the receiver itself simulates is marked whatever the flag says.
    void ToggleSimulation();

    /// While this is set, the status pane is left to `ShowStatus`.
    bool StatusHeld = false;
    /// While this is set, a new zoom or map shows its zoom in the status pane.
    bool ShowsZoom = false;
    /// Asked at every move of the pointer; the cursor pane tells the height, and the depth where the map has none.
    std::function<TGroundAtPointer(const TLatLong& position)> GroundAt;
    /// Asked for the view centre whenever the caption is made; a text given is shown in square brackets after the
    /// map's name.
    std::function<QString(const TLatLong& centre)> CaptionNoteAt;

    /// For when what `CaptionNoteAt` tells may have changed.
    void UpdateCaption();

private:
    QLabel* AddPane(const QString& objectName, int stretch = 0);
    void ShowCursor(const TMapMouseEvent& event);
    void ClearCursor();
    /// Widens the cursor pane to its text and depth; it does not narrow as the pointer moves, so that the panes
    /// beside it stay put.
    void FitCursorPane();
    void ShowFix();
    void UpdateDatumPane();
    void UpdateScalePane();
    void UpdateSoundingsPane();
    void UpdateTimeZonePane();

    QMainWindow& window_;
    TCvnMap& view_;
    const TGpsReceiver& receiver_;
    QLabel* simulated_;
    QLabel* location_;
    /// Right of the position, once one has come: the receiver's fix state in the colours of the GPS window's lamp.
    QLabel* gpsStat_;
    QLabel* cursor_;
    /// At the cursor pane's right edge.
    QLabel* depth_;
    QLabel* status_;
    QLabel* scale_;
    QLabel* soundings_;
    QLabel* datum_;
    QLabel* time_;
    QLabel* zone_;
    bool simulation_ = false;
    /// The switch that hides the "SIM" mark of the receiver's own simulation.
    bool simulatorMarkHidden_ = false;
    TClockTimer timer_{[this] { UpdateTimeZonePane(); }};
};
