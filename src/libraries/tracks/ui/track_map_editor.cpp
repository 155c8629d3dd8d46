/*
 * Puts the library's tracks on the map, and lets the mouse draw a new track or pick and move
 * points of existing ones. The library's signals keep the map lines and the marker in step with
 * its tracks. The first press in the drawing mode makes a track, opens a form over the map and
 * locks the window and the modes; strokes then add points to that track. Finishing, closing the
 * form or losing the track leads to one method that undoes this set-up, and cancelling gets there
 * by deleting the track.
 */
#include "libraries/tracks/ui/track_map_editor.h"

#include <QMenu>

#include "core/translate.h"
#include "core/ui/message_box.h"
#include "libraries/point_marker.h"
#include "libraries/tracks/ui/finish_track_form.h"
#include "libraries/tracks/ui/tracks_window.h"
#include "mapview/map_view.h"
#include "platform/settings.h"

namespace {

const TSetting<MapMode> TrackMode{"Map", "TrackMode", MapMode::TrackDraw};

}  // namespace

TTrackMapEditor::TTrackMapEditor(TTrackLibrary& library, TGPSTrackForm& window, TCvnMap& view, TMapModes& modes,
                                 TPointMarker& marker)
    : library_(library), window_(window), view_(view), modes_(modes), marker_(marker) {
    library.On(&TFolderTree::ItemAdded, this, [&view](TCvn3Track& track) { view.AddTrack(track.MapLine()); });
    library.On(&TFolderTree::ItemRemoving, this, [this](TCvn3Track& track) {
        // The track still exists at this signal, so its map line can be taken off. If it is the
        // one being drawn, the drawing ends here, whoever removed it.
        view_.RemoveTrack(track.MapLine());
        if (&track == drawn_) EndDrawing();
    });
    connect(&library, &TTrackLibrary::OnPointPicked, this, &TTrackMapEditor::ShowPickedPoint);
    AddModes();
}

TTrackMapEditor::~TTrackMapEditor() {
    // The form was given the map's window as its parent, not this object. Without a drawing the
    // pointer is null and nothing happens.
    delete form_;
}

void TTrackMapEditor::AddModes() {
    const auto fillMenu = [this](QMenu& menu, const TLatLong&) { FillMenu(menu); };
    const auto press = [this](const TMapMouseEvent& event) {
        // Shift is noted at the press, because the stroke arrives later as a bare line without
        // modifiers.
        strokeStartsSegment_ = event.Modifiers & Qt::ShiftModifier;
        // Later presses find the track already there, so several strokes go into the same one.
        if (!drawn_ && view_.HasMap()) BeginDrawing();
    };
    const auto stroke = [this](const TLatLongArray& line) {
        if (drawn_) AddPolyline(*drawn_, line, strokeStartsSegment_);
    };
    // A click picks the nearest point, which the marker shows; a double click shows it in its track's explorer too.
    const auto pick = [this](const TMapMouseEvent& event) {
        if (IsValidLatLong(event.Position)) library_.PickNearestTrackPoint(event.Position);
    };
    modes_.Add(MapMode::TrackDraw, {.Tool = TMouseTool::Path,
                                    .Cursor = MapCursor::TrackDraw,
                                    .OnMouseDown = press,
                                    .OnPath = stroke,
                                    .FillMenu = fillMenu});
    modes_.Add(MapMode::TrackEdit, {.Cursor = MapCursor::Track,
                                    .OnMouseUp = pick,
                                    .OnDblClick = [this](const TMapMouseEvent&) { ExplorePickedPoint(); },
                                    .FillMenu = fillMenu});
}

void TTrackMapEditor::EnterTrackMode() {
    // A stored value other than TrackEdit leads to drawing, so the setting cannot bring up a mode
    // that is not a track mode.
    SetMode(TrackMode.Get() == MapMode::TrackEdit ? MapMode::TrackEdit : MapMode::TrackDraw);
}

bool TTrackMapEditor::InTrackMode() const {
    return modes_.Current() == MapMode::TrackDraw || modes_.Current() == MapMode::TrackEdit;
}

void TTrackMapEditor::PickAgain() {
    if (modes_.Current() == MapMode::TrackEdit && library_.PickQuery())
        library_.PickNearestTrackPoint(*library_.PickQuery());
}

// Also stores the mode, for `EnterTrackMode` to return to. The form exists only during a drawing,
// while the map's menu can switch modes without one.
void TTrackMapEditor::SetMode(MapMode mode) {
    TrackMode.Set(mode);
    modes_.SetMode(mode);
    if (form_) form_->ShowEditing(mode == MapMode::TrackEdit);
    // The marker would take the strokes that begin on it.
    if (mode == MapMode::TrackDraw) library_.Pick({});
}

void TTrackMapEditor::FillMenu(QMenu& menu) {
    const auto add = [this, &menu](MapMode mode, const QString& objectName, const QString& caption) {
        QAction* action = MakeAction(&menu, objectName, caption, {}, [this, mode] { SetMode(mode); });
        action->setCheckable(true);
        action->setChecked(modes_.Current() == mode);
        menu.addAction(action);
    };
    add(MapMode::TrackDraw, "DrawTrack", Translate("DrawTrack.DrawItem", "&Draw Track"));
    add(MapMode::TrackEdit, "EditTrack", Translate("DrawTrack.EditItem", "&Edit Track"));
}

void TTrackMapEditor::ShowPickedPoint() {
    const auto picked = library_.Picked();
    // A point can exist without a valid position, and then hides the marker just as an empty pick
    // does.
    if (!picked || !IsValidLatLong(picked->Track->GetPoint(picked->Index).Location)) return marker_.Hide(this);
    const auto drop = [this](const TLatLong& position) {
        // A refused drop puts the marker back on its point.
        if (!CanMovePickedPoint()) return ShowPickedPoint();
        library_.MovePickedPoint(position);
    };
    marker_.Show(this, picked->Track->GetPoint(picked->Index).Location, drop, [this] { ExplorePickedPoint(); });
}

bool TTrackMapEditor::CanMovePickedPoint() const {
    const auto picked = library_.Picked();
    return picked && modes_.Current() == MapMode::TrackEdit;
}

void TTrackMapEditor::ExplorePickedPoint() {
    if (const auto picked = library_.Picked()) window_.ShowTrackExplorer(*picked->Track);
}

void TTrackMapEditor::BeginDrawing() {
    // Only what lies below the root is saved.
    if (!library_.RootFolder().Contains(*library_.CurrentFolder())) library_.SelectRootFolder();
    // Always a track of its own: the user's tracks, and the track log that may be recording, keep their points.
    drawn_ = &library_.NewTrackInSelectedFolder();
    window_.SelectTrack(*drawn_);
    // This lock and the one on the modes last until `EndDrawing` releases them.
    window_.SetLocked(true);
    modes_.LockDrawing({MapMode::TrackDraw, MapMode::TrackEdit});

    form_ = new TFinishTrackForm(*drawn_, view_.window());
    // The three ways out treat the track differently: finishing may rename it, cancelling deletes
    // it, and closing keeps it under the name it has.
    connect(form_, &TFinishTrackForm::OnDone, this, &TTrackMapEditor::FinishDrawing);
    connect(form_, &TFinishTrackForm::OnCancel, this, &TTrackMapEditor::CancelDrawing);
    connect(form_, &TFinishTrackForm::OnClose, this, &TTrackMapEditor::EndDrawing);
    connect(form_, &TFinishTrackForm::OnDraw, this, [this] { SetMode(MapMode::TrackDraw); });
    connect(form_, &TFinishTrackForm::OnEdit, this, [this] { SetMode(MapMode::TrackEdit); });
    form_->ShowOver(view_);
}

// A name that is free in the folder, or already the track's own, is applied. If another track has
// it, agreeing keeps the default name, and declining returns with the drawing still open, so that
// the user can type another.
void TTrackMapEditor::FinishDrawing() {
    if (!drawn_) return;
    const QString name = form_->LineName();
    const TCvn3Track* namesake = library_.FindTrackInFolder(library_.FolderOf(drawn_), name);
    if (!namesake || namesake == drawn_) {
        library_.RenameTrack(*drawn_, name);
    } else if (!Confirm(Translate("G00290", "A track with this name already exists.\nUse default track name?"))) {
        return;
    }
    // If the track went during the question, the drawing has already ended and this call does
    // nothing.
    EndDrawing();
}

void TTrackMapEditor::CancelDrawing() {
    // The track may have gone while the form asked. A track that goes ends the drawing by itself.
    if (drawn_) library_.DeleteTrack(drawn_);
}

void TTrackMapEditor::EndDrawing() {
    // Cleared before anything else, so a repeated call returns here and the form is not touched
    // twice.
    if (!std::exchange(drawn_, nullptr)) return;
    form_->hide();
    // The call may come from one of the form's own signals, so the form must live until control
    // has left it.
    std::exchange(form_, nullptr)->deleteLater();
    window_.SetLocked(false);
    modes_.UnlockDrawing();
    // The next track mode starts with drawing. If a track mode is active, it is entered at once,
    // which also clears the pick; in another mode only the setting changes.
    TrackMode.Set(MapMode::TrackDraw);
    if (InTrackMode()) EnterTrackMode();
}
