#include "online/service/online_exchange.h"

#include <QBuffer>
#include <QDir>

#include "core/translate.h"
#include "core/ui/message_box.h"
#include "core/ui/prompts.h"
#include "exchange/gpx/gpx.h"
#include "exchange/kml/kml.h"
#include "online/service/ui/exchange_window.h"
#include "online/service/ui/login_dialogs.h"
#include "platform/files.h"
#include "platform/user_folders.h"

namespace {

constexpr DeviceCapabilities FileCapabilities{0x2 | 0x4 | 0x8 | 0x20 | 0x40 | 0x80 | 0x200 | 0x400 | 0x800};

/// A private folder for one conversion, removed afterwards.
class TScratchFolder {
public:
    TScratchFolder() : path_(CreateTempFolder()) {}
    ~TScratchFolder() { QDir(path_).removeRecursively(); }
    QString File(const QString& name) const { return path_ + "/" + name; }

private:
    QString path_;
};

QString SentText(bool share) {
    return share ? Translate("QUENLINK_00020", "Successfully shared on Facebook!")
                 : Translate("QUENLINK_00010", "Successfully sent to Quen-Link!");
}

}  // namespace

bool IsKmzContent(const QByteArray& contents) {
    return contents.startsWith("PK\3\4");
}

TExchangeData ReadOnlineFile(const QByteArray& contents) {
    if (contents.isEmpty()) return {};
    const TScratchFolder scratch;
    if (!IsKmzContent(contents)) {
        const QString path = scratch.File("download.gpx");
        SaveFile(path, contents);
        TGpx gpx;
        gpx.LoadWholeFile(path);
        return std::move(gpx.Data);
    }
    const QString path = scratch.File("download.kmz");
    SaveFile(path, contents);
    try {
        return ReadKmlFile(path, KmlFolderNames::Fixed);
    } catch (const EGE&) {
        // The file of the scratch folder, which the reader's reasons name, means nothing to the user: the archive came
        // from the service.
        throw EGE(Translate("Kml.StreamReadFailed", "Faild to read the source stream."));
    }
}

bool WritesKmz(const QString& fileName, const QByteArray& original) {
    const QString lower = fileName.toLower();
    if (lower.contains(".kmz")) return true;
    return !lower.contains(".gpx") && IsKmzContent(original);
}

QByteArray WriteOnlineFile(const TExchangeData& data, const QString& fileName, const QByteArray& original,
                           const TAskToLeaveOut& ask) {
    // A file that was read goes back with all that the program does not show, when it is still of its kind.
    const bool kmz = WritesKmz(fileName, original);
    const bool over = !original.isEmpty() && IsKmzContent(original) == kmz;
    if (kmz) {
        const TScratchFolder scratch;
        const QString path = scratch.File("upload.kmz");
        if (over) {
            SaveFile(path, original);
            SaveKmlOver(path, data, ask, KmlFolderNames::Fixed);
        } else {
            WriteKmlFile(path, data, ask, KmlFolderNames::Fixed);
        }
        return ReadWholeFile(path);
    }
    const TGpx gpx{data};
    if (over) {
        if (std::optional<QByteArray> written = gpx.WrittenOver(original)) return *std::move(written);
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    gpx.SaveToStream(buffer);
    return bytes;
}

TQuenlinkFileDevice::TQuenlinkFileDevice(QString email, QString password)
    : email_(std::move(email)), password_(std::move(password)) {
    Name = "Quen-Link";
    Capabilities = FileCapabilities;
}

TQuenlinkFileDevice::~TQuenlinkFileDevice() = default;

QString TQuenlinkFileDevice::Caption() const {
    return Translate("QUENLINK_00050", "Quen-Link");
}

QString TQuenlinkFileDevice::WindowTitle() const {
    return Translate("QUENLINK_00091", "Quen-Link Exchange");
}

TQuenlinkDialog& TQuenlinkFileDevice::Service(QWidget* parent) {
    if (!service_) {
        service_ = std::make_unique<TQuenlinkDialog>(parent);
        service_->SetAccountEmail(email_);
        service_->AccountPassword = password_;
    }
    return *service_;
}

bool TQuenlinkFileDevice::ChooseFile(QWidget* parent) {
    TQuenlinkDialog& service = Service(parent);
    if (!service.Execute()) return false;
    // A file that cannot be read is not taken, so that no save writes over it with only what the list then holds.
    TExchangeData read = ReadOnlineFile(service.Data);
    email_ = service.SelectedServer() ? service.SelectedServer()->Email : email_;
    password_ = service.SelectedServer() ? service.SelectedServer()->Password : password_;
    FileName = service.FileName;
    Description = service.Description;
    ShareMode = service.ShareOnFacebook;
    downloaded_ = service.Data;
    Clear();
    Data = std::move(read);
    return true;
}

bool TQuenlinkFileDevice::ChooseNewName(QWidget* parent) {
    TQuenlinkDialog& service = Service(parent);
    if (!service.SelectedServer()) service.ServerComboBoxChange();
    if (!service.SelectedServer()) return false;
    TQuenlinkNewDialog dialog(parent);
    dialog.SetFileName(FileName);
    dialog.SetDescription(Description);
    // A name that the account holds already goes back to the user unless the file may be replaced.
    try {
        do {
            if (!dialog.Execute() || dialog.GetFileName().trimmed().isEmpty()) return false;
        } while (!service.MayUploadAs(dialog.GetFileName()));
    } catch (const ECancelled&) {
        return false;
    }
    FileName = dialog.GetFileName();
    Description = dialog.GetDescription();
    return true;
}

bool TQuenlinkFileDevice::AskShareComment(QWidget* parent) {
    const auto comment = AskForText(parent, Translate("QUENLINK_00030", "Add Facebook Comment"),
                                    Translate("QUENLINK_00040", "Enter Comment:"), {});
    if (!comment) return false;
    shareComment_ = *comment;
    return true;
}

QString TQuenlinkFileDevice::SavedText() const {
    return SentText(ShareMode);
}

QString TQuenlinkFileDevice::HostName() const {
    return service_ && service_->SelectedServer() ? service_->SelectedServer()->GetHostName() : QString();
}

void TQuenlinkFileDevice::ReadDevice() {
    Data = ReadOnlineFile(downloaded_);
}

void TQuenlinkFileDevice::WriteDevice() {
    TQuenlinkDialog& service = Service(nullptr);
    if (!service.SelectedServer()) service.ServerComboBoxChange();
    if (!service.SelectedServer()) throw ECancelled();
    service.ShareOnFacebook = ShareMode;
    // The kind follows the name, so that a file saved as ".kmz" opens again, and else what the file was.
    const bool kmz = WritesKmz(FileName, downloaded_);
    const QString mimeType = ShareMode || kmz ? QString(KmzMimeType) : QString(GpxMimeType);
    // The file goes back with all that the program does not show, as the file that was read held it; the one sent
    // is what the next save is written over.
    QByteArray written = WriteOnlineFile(Data, FileName, downloaded_, Confirm);
    service.UploadFile(written, FileName, 0, mimeType, ShareMode ? shareComment_ : Description);
    downloaded_ = std::move(written);
}

void TQuenlinkFileDevice::ExtractMedia(const std::vector<TCvnExchangeWaypoint>& waypoints) {
    if (!IsKmzContent(downloaded_)) return;
    const TScratchFolder scratch;
    const QString path = scratch.File("download.kmz");
    SaveFile(path, downloaded_);
    ExtractImages(path, waypoints, Confirm);
}

bool OpenOnlineExchange(QWidget* parent, const TLibraries& libraries, const QString& email, const QString& password) {
    if (GetQuenlinkBaseUrl().isEmpty()) {
        ShowWarningBox(
            Translate("QUENLINK_00061", "No file can be exchanged: no address of the Quen-Link service is set."));
        return false;
    }
    auto device = std::make_unique<TQuenlinkFileDevice>(email, password);
    if (!device->ChooseFile(parent)) return false;
    TCvn4ExchangeDlg dialog(libraries, parent);
    dialog.SetDevice(std::move(device));
    dialog.Execute(false);
    return true;
}

bool AskQuenlinkNewFileName(QWidget* parent, QString& name, QString& description) {
    TQuenlinkNewDialog dialog(parent);
    dialog.SetFileName(name);
    dialog.SetDescription(description);
    if (!dialog.Execute()) return false;
    name = dialog.GetFileName();
    description = dialog.GetDescription();
    return !name.isEmpty();
}

namespace {

/// Logs in and, for a plain send, lists the account's files; false when nothing can be sent, and the user has been
/// told so where that is for the program to say.
bool ConnectToSend(QWidget* parent, TQuenlinkDialog& service, bool share) {
    if (GetQuenlinkBaseUrl().isEmpty()) {
        ShowWarningBox(Translate("QUENLINK_00060", "Nothing was sent: no address of the Quen-Link service is set."));
        return false;
    }
    TQuenlinkLoginDialog login(parent);
    QString email;
    QString password;
    if (login.AskLogin()) {
        email = login.GetEmail();
        password = login.GetPassword();
    }
    service.SetAccountEmail(email);
    service.AccountPassword = password;
    service.ShareOnFacebook = share;
    service.ServerComboBoxChange();
    // A cancelled login says nothing more, and a failed listing has shown its error already.
    if (!service.SelectedServer() || service.SelectedServer()->Email.isEmpty()) return false;
    // A share lists no files (the service window does not in share mode): only a plain send waits for the list.
    return service.CatalogLoaded() || share;
}

}  // namespace

bool SendStreamToQuenlink(QWidget* parent, const QByteArray& data, const QString& fileName, const QString& description,
                          bool share) {
    TQuenlinkDialog service(parent);
    try {
        if (!ConnectToSend(parent, service, share)) return false;
        // The share's own file is the program's to replace.
        if (!share && !service.MayUploadAs(fileName)) return false;
        // A share is a KMZ whatever its name says, as from the exchange window.
        service.UploadFile(data, fileName, 0, share ? QString(KmzMimeType) : MimeTypeForName(fileName), description);
    } catch (const ECancelled&) {
        return false;
    }
    ShowInformationBox(SentText(share));
    return true;
}

bool SendNewFileToQuenlink(QWidget* parent, const std::function<QByteArray(const QString& fileName)>& write) {
    QString name;
    QString description;
    if (!AskQuenlinkNewFileName(parent, name, description)) return false;
    TQuenlinkDialog service(parent);
    try {
        if (!ConnectToSend(parent, service, false)) return false;
        // A name that the account holds already goes back to the user unless the file may be replaced.
        while (!service.MayUploadAs(name)) {
            if (!AskQuenlinkNewFileName(parent, name, description)) return false;
        }
        const QByteArray data = write(name);
        if (data.isEmpty()) return false;
        service.UploadFile(data, name, 0, MimeTypeForName(name), description);
    } catch (const ECancelled&) {
        return false;
    }
    ShowInformationBox(SentText(false));
    return true;
}
