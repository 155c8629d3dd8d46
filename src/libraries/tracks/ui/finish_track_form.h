/*
 * Declares the track's variant of the shared line-finishing form.
 */
#pragma once

#include "libraries/ui/finish_line_form.h"

class TCvn3Track;

class TFinishTrackForm : public TFinishLineForm {
public:
    TFinishTrackForm(const TCvn3Track& track, QWidget* parent);
};
