#pragma once

#include <QDialog>

class QCheckBox;

/// Offers to install the data pack from the disc, after an installation that asked for it.
class TSelectDataPackDlg : public QDialog {
    Q_OBJECT
public:
    explicit TSelectDataPackDlg(QWidget* parent = nullptr);

    /// True when the user chose to install from the disc.
    bool Execute() { return exec() == Accepted; }
    void done(int result) override;

private:
    QCheckBox* dontShow_;
};
