/*
 * Gives the shared form for finishing a line the texts of a track and live access to its count and
 * length; both callbacks refer to the track, which must exist whenever they are called.
 */
#include "libraries/tracks/ui/finish_track_form.h"

#include "core/translate.h"
#include "libraries/tracks/track.h"

TFinishTrackForm::TFinishTrackForm(const TCvn3Track& track, QWidget* parent)
    : TFinishLineForm(track,
                      {.ObjectName = "FinishTrackForm",
                       .EditName = "TrackNameEdit",
                       .Title = Translate("DrawTrack.Title", "Drawing Track"),
                       .CancelQuestion = Translate("DrawTrack.ConfirmCancel", "Delete Track Points?"),
                       .Count = [&track] { return track.Count(); },
                       .Length = [&track] { return track.GetLength(); }},
                      parent) {}
