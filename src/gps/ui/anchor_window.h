#pragma once

#include "core/ui/dialog.h"
#include "gps/navigation/anchor_watch.h"
#include "gps/ui/controls.h"

class TLocationEdit;
class TReadout;
class TStatusLamp;

/// The view of the anchor watch. It comes to the front when the alarm goes off.
class TCvnAnchorForm : public TToolWindow {
    Q_OBJECT
public:
    TCvnAnchorForm(const TGpsReceiver& receiver, TAnchorWatch& watch, QWidget* parent);

    TIconChooser ChooseIcon;

private:
    QWidget* BuildCircleGroup();
    void WatchChanged();
    void Refresh();

    const TGpsReceiver& receiver_;
    TAnchorWatch& watch_;
    WatchState shownState_ = WatchState::Off;
    TStatusLamp* status_;
    TReadout* distance_;
    TReadout* bearing_;
    TLocationEdit* anchor_;
    QPushButton* hereButton_;
    QPushButton* moveButton_;
    QPushButton* silenceButton_;
    QPushButton* offButton_;
};
