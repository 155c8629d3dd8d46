#pragma once

#include "core/ui/dialog.h"
#include "maprecord/map_info.h"
#include "platform/worker.h"

class QLabel;
class QProgressBar;
class QCheckBox;
class QTreeWidget;

/// The index address that a recorded product names in its first "maplib", or empty.
QString ReadProductIndexUrl(const QString& productCode);

/// Warns that the product's charts will be replaced, fetches its index meanwhile, and lets the user go on once it
/// is there.
class TQuenlinkUpdateDialog : public TDialog {
    Q_OBJECT
public:
    explicit TQuenlinkUpdateDialog(QWidget* parent);

    QString ProductCode;
    QString IndexUrl;
    /// After OK.
    QString DownloadedIndex;
    /// How long the fetch waits after it has the index; seconds.
    int SettleSeconds = 5;

    bool Execute();

private:
    void IndexArrived(const QString& index, const QString& error);

    QLabel* status_;
    std::shared_ptr<QString> fetched_;
    TWorker worker_;
};

/// Updates the fishing-chart packs and reports each pack whose frames changed.
class TFenwoldUpdateDialog : public TDialog {
    Q_OBJECT
public:
    explicit TFenwoldUpdateDialog(QWidget* parent);
    ~TFenwoldUpdateDialog() override;

    /// Each pack with its name.
    bool Execute(const std::vector<std::pair<QString, TCvnMapInfo>>& packs);
    void ClearMaps();
    bool IsRunning() const { return worker_.IsRunning(); }

signals:
    void MapUpdated(const TCvnMapInfo& updated);

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;

private:
    void Finished(const QString& error);

    std::vector<TCvnMapInfo> packs_;
    QLabel* status_;
    QTreeWidget* list_;
    QProgressBar* progress_;
    QCheckBox* closeWhenDone_;
    QPushButton* close_;
    bool started_ = false;
    bool closing_ = false;
    TWorker worker_;
};
