#pragma once

#include <QTextBrowser>

#include <functional>

#include "core/ui/dialog.h"
#include "maplibrary/install/data_pack.h"
#include "platform/volumes.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;

/// Asks where the data pack is: on a disc that is in, or in a file the user picks.
class TFindDataPackDlg : public TDialog {
    Q_OBJECT
public:
    explicit TFindDataPackDlg(QWidget* parent);

    /// The manifest found on a disc, or the file picked; empty when there is neither.
    const QString& PickedPath() const { return picked_; }
    void Scan();

private:
    void Browse();

    QString picked_;
    QLabel* headline_;
    QLabel* hint_;
    QPushButton* install_;
};

/// Shows a pack's own description page, and nothing from outside the pack: no network, no scripts.
class TPackPageView : public QTextBrowser {
public:
    explicit TPackPageView(QWidget* parent);
    QString PackFolder;

protected:
    QVariant loadResource(int type, const QUrl& name) override;
};

/// The volumes that a pack disc is looked for on; tests give others.
extern std::function<std::vector<TVolume>()> PackVolumes;

/// The kind of volume that holds a pack's folder; tests give another answer.
extern std::function<TVolumeKind(const QString& folder)> PackVolumeKind;

/// The items of one pack: which to install, and where.
class TBonusDiskForm : public QDialog {
    Q_OBJECT
public:
    TBonusDiskForm(QWidget* parent, const TDataPack& pack, TDataPackInstaller& installer);

    /// The errors of the items that failed, once OK was pressed.
    const QStringList& Errors() const { return errors_; }
    /// The items installed without a failure, once OK was pressed.
    int InstalledCount() const;
    int CheckedCount() const;
    void SetChecked(int row, bool checked);
    /// Installs the checked items.
    void accept() override;

private:
    void ShowItem(int row);
    void Install();
    bool ConfirmDestinations();

    const TDataPack& pack_;
    TDataPackInstaller& installer_;
    std::vector<TManifestItem> items_;
    QStringList errors_;
    int installedCount_ = 0;
    QLabel* headline_;
    QListWidget* list_;
    QCheckBox* itemCheck_;
    TPackPageView* description_;
    QLabel* notice_;
    QCheckBox* copy_;
    QLineEdit* destination_;
    QPushButton* browse_;
};

/// The whole installation of a pack from `source`, or from a disc when it is empty, disc after disc. True when
/// items were installed.
bool InstallDataPack(QWidget* parent, TMapLibrary& library, const TInstallTargets& targets, QString source);
