#pragma once

#include <QObject>
#include <QPointer>

#include <optional>

#include "mapview/map_modes.h"

class TCvn3Track;
class TFinishTrackForm;
class TGPSTrackForm;
class TPointMarker;
class TTrackLibrary;

/// Shows the library's tracks on the map, and adds the mouse modes that draw and edit them.
class TTrackMapEditor : public QObject {
public:
    TTrackMapEditor(TTrackLibrary& library, TGPSTrackForm& window, TCvnMap& view, TMapModes& modes,
                    TPointMarker& marker);
    ~TTrackMapEditor() override;

    /// Draws or edits, whichever was done last.
    void EnterTrackMode();
    bool InTrackMode() const;
    /// While editing, picks again where the user last clicked, as after the map changed.
    void PickAgain();

private:
    void AddModes();
    void SetMode(MapMode mode);
    void FillMenu(QMenu& menu);
    void ShowPickedPoint();
    /// The marker moves its point only in the editing mode: the route's editing mode shows the same marker.
    bool CanMovePickedPoint() const;
    void ExplorePickedPoint();
    void BeginDrawing();
    /// The selected track; without one, or for the track log's own, a new track in the current folder.
    TCvn3Track& TrackToDrawInto();
    void FinishDrawing();
    /// Takes back what was drawn: the points, or the whole track when the drawing made it.
    void CancelDrawing();
    void EndDrawing();

    TTrackLibrary& library_;
    TGPSTrackForm& window_;
    TCvnMap& view_;
    TMapModes& modes_;
    TPointMarker& marker_;
    /// Both are null unless a track is being drawn.
    QPointer<TCvn3Track> drawn_;
    TFinishTrackForm* form_ = nullptr;
    /// Whether the drawing made `drawn_`, and otherwise how many points it had before.
    bool drawnIsNew_ = false;
    int pointsBefore_ = 0;
    bool strokeStartsSegment_ = false;
};
