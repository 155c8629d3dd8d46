#pragma once

#include <QObject>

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

private:
    void AddModes();
    void SetMode(MapMode mode);
    void FillMenu(QMenu& menu);
    void ShowPickedPoint();
    void ExplorePickedPoint();
    void BeginDrawing();
    void FinishDrawing();
    void EndDrawing();

    TTrackLibrary& library_;
    TGPSTrackForm& window_;
    TCvnMap& view_;
    TMapModes& modes_;
    TPointMarker& marker_;
    /// Both are null unless a track is being drawn.
    TCvn3Track* drawn_ = nullptr;
    TFinishTrackForm* form_ = nullptr;
    bool strokeStartsSegment_ = false;
};
