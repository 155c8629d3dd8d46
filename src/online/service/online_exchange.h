#pragma once

#include <memory>

#include "gps/ui/exchange_dialog.h"

class TQuenlinkDialog;

/// GPX for a name that contains ".gpx", KMZ for ".kmz", nothing for any other name.
TExchangeData ReadOnlineFile(const QByteArray& contents, const QString& fileName);
/// KMZ for a name that contains ".kmz", else GPX; a GPX written over `original`, a GPX that was read, keeps what that
/// holds besides the items, and each item's element as far as it was not changed.
QByteArray WriteOnlineFile(const TExchangeData& data, const QString& fileName, const QByteArray& original = {});

/// A file of the exchange account as the file side of the exchange dialog.
class TQuenlinkFileDevice : public TOnlineFileDevice {
public:
    TQuenlinkFileDevice(QString email, QString password);
    ~TQuenlinkFileDevice() override;

    QString Caption() const override;
    QString WindowTitle() const override;
    bool ChooseFile(QWidget* parent) override;
    bool ChooseNewName(QWidget* parent) override;
    bool AskShareComment(QWidget* parent) override;
    QString SavedText() const override;
    QString HostName() const override;
    void ReadDevice() override;
    void WriteDevice() override;
    void ExtractMedia(const std::vector<TCvnExchangeWaypoint>& waypoints) override;

    const QByteArray& Downloaded() const { return downloaded_; }

private:
    TQuenlinkDialog& Service(QWidget* parent);

    QString email_;
    QString password_;
    QByteArray downloaded_;
    std::unique_ptr<TQuenlinkDialog> service_;
};

/// Lets the user choose a file of the account and exchange the libraries with it. Gives whether a file was chosen.
bool OpenOnlineExchange(QWidget* parent, const TLibraries& libraries, const QString& email, const QString& password);
/// Asks for the name and description of a new file of the account; false without a name.
bool AskQuenlinkNewFileName(QWidget* parent, QString& name, QString& description);
/// Logs in and sends a file; says when nothing was sent, unless the user cancelled or the error was shown already.
bool SendStreamToQuenlink(QWidget* parent, const QByteArray& data, const QString& fileName, const QString& description,
                          bool share);
