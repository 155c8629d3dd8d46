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
    void FinishDrawing();
    /// Takes back the track that the drawing made.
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
    bool strokeStartsSegment_ = false;
};
