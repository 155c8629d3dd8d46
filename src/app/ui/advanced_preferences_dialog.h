#pragma once

#include "app/ui/settings_dialog.h"
#include "geodesy/datums/datum.h"
#include "platform/clock.h"

/// The settings that can spoil navigation data when they are changed carelessly.
class TAdvancedPrefsDlg : public TSettingsDialog {
public:
    /// The datum of the South African street maps can change only while none of them is shown, which would write
    /// its own back when it closes.
    explicit TAdvancedPrefsDlg(QWidget* parent);

    /// Warns first, unless the user has switched that off.
    bool Execute();

private:
    void AddTimeZone(QFormLayout& form);
    void AddGpsDatum(QFormLayout& form);
    void AddSentences(QFormLayout& form);
    void AddVectorBuffer(QFormLayout& form);
    void AddMapLibrary(QFormLayout& form);
    void AddFormats();
    void AddEncReset(QFormLayout& form);
    void AddStreetMapDatum(QFormLayout& form);

    TDatum gpsDatum_;
    TDatum streetDatum_;
    std::optional<TClockTimer> zoneTimer_;
};
