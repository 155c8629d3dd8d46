#pragma once

#include "core/profile/app_profile.h"

/// The edition for British digital maps: CX4 sheets shown as one, with patch sheets that an update brings.
class TAppProfileUK : public TAppProfile {
public:
    TAppProfileUK();

    QString GetProductId() const override { return "CORVANE-UK-4"; }
    QString GetProductName() const override { return "Corvane UK Digital Maps Ver. 4.5"; }
    QColor ThemeColour() const override { return {200, 30, 101}; }
    QString GetHelpFileName() const override;
    /// The edition has no exchange-service account of its own.
    QString GetServiceKey() const override { return {}; }
    /// Offered while the library holds no CX4 map; never shown as a dialog.
    bool AskDataPackSource() override;
    void AddMapPatches(const QString& mapFile, QStringList& sheetFiles) const override;

protected:
    QString SplashBaseName() const override { return "CVN_UK_SPLASH"; }
};

/// The folder of the patch sheets: the machine's setting, the user's, else the shared data folder's own.
QString UkPatchFolder();
/// The patch sheets of `patchFolder` that continue the map on its own pixel grid and come from its product, or from
/// the product of a sheet already in `sheetFiles`.
void AddUkPatches(const QString& patchFolder, const QString& mapFile, QStringList& sheetFiles);
