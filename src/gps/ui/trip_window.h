/*
 * Declares the tool window that shows a trip's figures and resets them.
 */
#pragma once

#include "core/ui/dialog.h"
#include "gps/navigation/trip.h"

class TTripForm : public TToolWindow {
    Q_OBJECT
public:
    TTripForm(const TGpsReceiver& receiver, TTrip& trip, QWidget* parent);
};
