#pragma once

#include "app/ui/settings_dialog.h"
#include "geodesy/datums/datum.h"
#include "platform/clock.h"

/// The settings that can spoil navigation data when they are changed carelessly.
class TAdvancedPrefsDlg : public TSettingsDialog {
public:
    explicit TAdvancedPrefsDlg(QWidget* parent);

    /// Warns first, unless the user has switched that off.
    bool Execute();

private:
    void AddTimeZone(QFormLayout& form);
    void AddGpsDatum(QFormLayout& form);
    void AddSentences(QFormLayout& form);
    void AddMapLibrary(QFormLayout& form);
    void AddFormats();
    void AddEncReset(QFormLayout& form);

    TDatum gpsDatum_;
    std::optional<TClockTimer> zoneTimer_;
};
