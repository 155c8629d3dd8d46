#pragma once

#include "core/objects/base_route.h"
#include "libraries/ui/finish_line_form.h"

class TCvnSpeedEdit;
class TLocationEdit;

class TFinishRouteForm : public TFinishLineForm {
public:
    TFinishRouteForm(const TCvnBaseRoute& route, QWidget* parent);
};

/// Edits the position and planned speed of a point. What the user does not touch keeps its exact value.
class TRPEditDlg : public TDialog {
public:
    TRPEditDlg(QWidget* parent, const TCvnRoutePoint& point);

    /// After OK. The user may be asked whether a linked waypoint goes along.
    void ApplyTo(TCvnBaseRoute& route, int index) const;

protected:
    void Apply() override;

private:
    TLocationEdit* locationEdit_;
    TCvnSpeedEdit* speedEdit_;
    TLatLong location_;
    float speed_;
    bool locationEdited_ = false;
    bool speedEdited_ = false;
};
