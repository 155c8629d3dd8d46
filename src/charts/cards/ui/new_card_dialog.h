#pragma once

#include <functional>
#include <optional>

#include "core/ui/dialog.h"

class QCheckBox;
class QLabel;

/// Bytes of a volume, as the system tells them.
struct TDiskSpace {
    qint64 Total = 0;
    qint64 Free = 0;
    /// What the user may still write.
    qint64 Available = 0;
};

/// Nothing when the volume of the path cannot be read.
using TDiskSpaceSource = std::function<std::optional<TDiskSpace>(const QString& path)>;
std::optional<TDiskSpace> DiskSpaceOf(const QString& path);

/// Offers to index a card that the library does not hold yet, telling how much room a copy on the disk would take and
/// how much there is, and lets the user choose whether the charts are copied to the disk.
class TIndexSelvarinDialog : public TDialog {
    Q_OBJECT
public:
    explicit TIndexSelvarinDialog(QWidget* parent, TDiskSpaceSource space = DiskSpaceOf);

    /// A chart file of the new card.
    QString ChartPath;

    /// Shows it; true when the user chose to index the card.
    bool ShowSpaceNeeded();

protected:
    void Apply() override;

private:
    TDiskSpaceSource space_;
    QLabel* needed_;
    QLabel* available_;
    QCheckBox* copy_;
};
