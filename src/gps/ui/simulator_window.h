#pragma once

#include "core/ui/dialog.h"
#include "gps/navigation/simulator.h"
#include "gps/ui/controls.h"

class TCvnSimForm : public TToolWindow {
    Q_OBJECT
public:
    TCvnSimForm(TSimulator& simulator, QWidget* parent);

    /// Its button is disabled while it is not set.
    TRouteChooser ChooseRoute;

    /// Loads the route and presents the window.
    void SetRoute(const QString& name, const TCvnBaseRoute& route);

private:
    TSimulator& simulator_;
};
