#pragma once

#include "core/profile/app_profile.h"

/// The edition made for a marine electronics firm: the marine product under the firm's name.
class TAppProfileBrontalPlotwise : public TAppProfile {
public:
    TAppProfileBrontalPlotwise();

    QString GetProductId() const override { return "BRONTAL-PL"; }
    QString GetProductName() const override { return "Brontal Plotwise"; }
    QString GetApplicationTitle() const override { return "Brontal Plotwise"; }
    QColor ThemeColour() const override { return {0, 65, 93}; }
    QString GetHelpFileName() const override;
    QString GetServiceKey() const override;
    bool AskDataPackSource() override { return false; }

protected:
    QString SplashBaseName() const override { return "BRONTAL_PLOTWISE_SPLASH"; }
};
