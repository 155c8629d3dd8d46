#pragma once

#include <functional>
#include <memory>

#include "exchange/kml/kml.h"
#include "gps/ui/exchange_dialog.h"

class TQuenlinkDialog;

/// Whether the contents of a file of the account are a KMZ archive; all else is taken for GPX.
bool IsKmzContent(const QByteArray& contents);
/// The items of a file of the account, of the kind that its contents are, whatever its name; nothing for no contents.
/// Throws for contents that cannot be read.
TExchangeData ReadOnlineFile(const QByteArray& contents);
/// Whether a file of that name, written over `original`, is a KMZ: when the name says so, and else when the original
/// is one and the name does not say GPX.
bool WritesKmz(const QString& fileName, const QByteArray& original);
/// KMZ or GPX as `WritesKmz` tells. Written over `original`, a file that was read of that kind, it keeps what that
/// holds besides the items, and each item's element as far as it was not changed; `ask` hears before what the
/// program cannot change in place is left out.
QByteArray WriteOnlineFile(const TExchangeData& data, const QString& fileName, const QByteArray& original = {},
                           const TAskToLeaveOut& ask = {});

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
    /// What the user wrote for the last share; the file's own description stays as it is.
    QString shareComment_;
    std::unique_ptr<TQuenlinkDialog> service_;
};

/// Lets the user choose a file of the account and exchange the libraries with it. Gives whether a file was chosen.
bool OpenOnlineExchange(QWidget* parent, const TLibraries& libraries, const QString& email, const QString& password);
/// Asks for the name and description of a new file of the account, offering those given; false without a name.
bool AskQuenlinkNewFileName(QWidget* parent, QString& name, QString& description);
/// Logs in and sends a file; says when nothing was sent, unless the user cancelled or the error was shown already.
bool SendStreamToQuenlink(QWidget* parent, const QByteArray& data, const QString& fileName, const QString& description,
                          bool share);
/// Asks for the name of a new file of the account, logs in and sends what `write` makes of the data for that name. A
/// name that the account holds already is taken only when the user agrees to replace that file; otherwise the name
/// is asked again. Says when nothing was sent, unless the user cancelled or the error was shown already.
bool SendNewFileToQuenlink(QWidget* parent, const std::function<QByteArray(const QString& fileName)>& write);
