#pragma once

#include <QString>

#include "core/ui/dialog.h"
#include "online/maps/marrowby_settings.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QSlider;

/// What a confirmed settings dialog changed: a set of these.
using TSetupChanges = int;
inline constexpr TSetupChanges SetupChangedCacheSize = 2;
inline constexpr TSetupChanges SetupChangedRubberSheet = 4;
inline constexpr TSetupChanges SetupChangedOffline = 8;

/// The settings of the online maps: the offer where they are available, the rubber sheet, the offline mode and the
/// size of the tile cache, 200 MB to 2000 MB in steps of 10 MB.
class TMarrowbySetupDialog : public TDialog {
    Q_OBJECT
public:
    TMarrowbySetupDialog(QWidget* parent, const TMarrowbySettings& settings);

    /// The slider's position, in tens of megabytes.
    int CachePosition() const;
    TSetupChanges Changes() const { return changes_; }
    const TMarrowbySettings& Result() const { return result_; }

protected:
    void Apply() override;

private:
    void SliderMoved(int position);
    void SizeEdited(const QString& text);

    TMarrowbySettings original_;
    TMarrowbySettings result_;
    TSetupChanges changes_ = 0;
    QCheckBox* showMaps_;
    QCheckBox* rubberSheet_;
    QCheckBox* offline_;
    QLineEdit* cacheSize_;
    QSlider* cacheSlider_;
    bool updating_ = false;
};

/// Shows the dialog on `settings` and takes what the user confirms into them; 0 when cancelled.
TSetupChanges ExecuteSetupDialog(QWidget* parent, TMarrowbySettings& settings);

/// "Online Topo Maps Available": asks whether to connect to the map server. Never shown again once the user ticked
/// "Do not show this dialog in the future."; then false at once.
bool ExecuteAvailableDialog(QWidget* parent, const QString& mapName);
