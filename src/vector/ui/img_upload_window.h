#pragma once

#include "core/ui/dialog.h"
#include "vector/img/img_upload.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QTreeWidget;

/// The window of one upload run: the receiver, the maps to send with their sizes, and the progress.
class TFormGarminMapUpload : public TDialog {
    Q_OBJECT
public:
    /// Connects on "USB", or on the serial port of that name ("/dev/ttyUSB0"), and shows the window. Gives whether
    /// maps were sent.
    static bool Execute(QWidget* parent, const TGUploadList& list, const QString& mapSet, const QString& linkKind,
                        const QString& port);

    TFormGarminMapUpload(QWidget* parent, TGarminUploadLink& link, bool usb, const QString& port);

    void Fill(const TGUploadList& list, const QString& mapSet);
    void accept() override;
    bool Uploaded() const { return uploaded_; }

private:
    void UpdateTotal();
    bool Send();

    TGarminUploadLink& link_;
    bool usb_;
    QString port_;
    std::int64_t available_ = 0;
    std::int64_t totalSize_ = 0;
    bool uploaded_ = false;
    /// The maps go to the receiver under this name; an emptied field keeps the one before.
    QString mapSetName_;
    QLabel* device_;
    QTreeWidget* list_;
    QLabel* total_;
    QLabel* availableText_;
    QLineEdit* mapSet_;
    QCheckBox* eraseFirst_;
    QLabel* progressLabel_;
    QProgressBar* progress_;
};
