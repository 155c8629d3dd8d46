/*
 * Loads the window's device side from a file or an online service, and writes it back to these or
 * to a connected device. On reading, a device fills its own `Data` first and `FillDeviceSide`
 * follows; on writing, `DeviceData` supplies what the side holds and `WriteThrough` passes it on.
 * `Open`, `Save` and `SaveAs` branch to the online variants before they touch local files.
 * `modified_` ties the paths together: a finished load clears it, and `ConfirmSave` reads it
 * before the side is given up.
 */
#include <QFileInfo>
#include <QPlainTextEdit>

#include "core/translate.h"
#include "core/ui/cursor_stack.h"
#include "core/ui/file_dialogs.h"
#include "core/ui/message_box.h"
#include "gps/ui/exchange_dialog.h"
#include "platform/paths.h"

namespace {

/// Hands `data` to `device` to write, and lets the device forget them again.
void WriteThrough(TCvnDevice& device, TExchangeData data) {
    device.Data = std::move(data);
    device.WriteDevice();
    // Reached only when the write succeeds: an exception from `WriteDevice` skips it, so
    // `WriteUnderNewName` clears the device itself.
    device.Clear();
}

/// Writes under the name that `device` has just been given; a failed write gives it back the name `before`.
void WriteUnderNewName(TCvnDevice& device, TExchangeData data, const QString& before) {
    try {
        WriteThrough(device, std::move(data));
    } catch (...) {
        device.FileName = before;
        device.Clear();
        throw;
    }
}

}  // namespace

TOnlineFileDevice* TCvn4ExchangeDlg::OnlineDevice() const {
    // Null for any other kind of device, and callers use that to choose the local path.
    return dynamic_cast<TOnlineFileDevice*>(device_.get());
}

bool TCvn4ExchangeDlg::OpenOnline(TOnlineFileDevice& online) {
    if (!online.ChooseFile(this)) return false;
    ShowDescription();
    FillDeviceSide();
    SetModified(false);
    return true;
}

bool TCvn4ExchangeDlg::SaveOnline(TOnlineFileDevice& online, bool share) {
    // A share puts the window in share mode, which allows no other file until a plain Save.
    online.ShareMode = share;
    UpdateButtons();
    // A name of blanks alone counts as none, so "  " also leads to the name dialog.
    if (online.FileName.trimmed().isEmpty()) return SaveAsOnline(online);
    if (share && !online.AskShareComment(this)) return false;
    // A share sends its comment in place of the description, which stays as the user wrote it.
    if (!share) online.Description = descriptionMemo_->toPlainText();
    {
        // The block ends the wait cursor before the message box opens.
        const THourglass wait;
        WriteThrough(online, DeviceData());
    }
    ShowInformationBox(online.SavedText());
    SetModified(false);
    return true;
}

bool TCvn4ExchangeDlg::SaveAsOnline(TOnlineFileDevice& online) {
    // Taken before the dialog, which may replace `FileName`; a failed write needs the old name
    // back.
    const QString before = online.FileName;
    // The name dialog offers the description as the user last wrote it.
    const QString kept = std::exchange(online.Description, descriptionMemo_->toPlainText());
    if (!online.ChooseNewName(this)) {
        online.Description = kept;
        return false;
    }
    // An exception leaves here, so the success message and the cleared `modified_` follow only a
    // completed write.
    WriteUnderNewName(online, DeviceData(), before);
    ShowInformationBox(online.SavedText());
    ShowDescription();
    SetModified(false);
    UpdateCaptions();
    return true;
}

bool TCvn4ExchangeDlg::Open() {
    if (!ConfirmSave()) return false;
    if (TOnlineFileDevice* online = OnlineDevice()) return OpenOnline(*online);
    const auto chosen = ChooseFileToOpenOrCreate(this,
                                                 {.Title = Translate("Exchange.OpenTitle", "Open GPX File"),
                                                  .Filters = device_->FileFilter().split(";;", Qt::SkipEmptyParts),
                                                  .Start = device_->FileName},
                                                 false);
    if (!chosen) return false;
    LoadFile(chosen->Path);
    return true;
}

void TCvn4ExchangeDlg::LoadFile(const QString& path) {
    std::unique_ptr<TCvnDevice> device = DeviceForFile ? DeviceForFile(path) : nullptr;
    if (device) {
        device->FileName = path;
        // The new device reads before it takes over. If reading throws, the current device and the
        // side stay as they were.
        if (QFileInfo::exists(path)) device->ReadDevice();
        SetDevice(std::move(device));
    } else {
        const QString before = std::exchange(device_->FileName, path);
        try {
            // Emptied first, so a path without a file leaves nothing of the earlier data to show.
            device_->Clear();
            if (QFileInfo::exists(path)) device_->ReadDevice();
        } catch (...) {
            device_->FileName = before;
            throw;
        }
    }
    FillDeviceSide();
    SetModified(false);
}

bool TCvn4ExchangeDlg::Save() {
    if (TOnlineFileDevice* online = OnlineDevice()) return SaveOnline(*online, false);
    if (!device_->IsFile()) {
        const THourglass wait;
        WriteThrough(*device_, DeviceData());
        SetModified(false);
        return true;
    }
    // Any one of these rules out writing in place; the file chosen instead becomes the side's
    // file.
    if (device_->FileName.isEmpty() || !device_->CanSaveInPlace() || keepsFile_) {
        const auto chosen = ChooseFileToSave(this, {.Title = Translate("Exchange.SaveTitle", "Save GPX Data As"),
                                                    .Filters = device_->FileFilter().split(";;", Qt::SkipEmptyParts),
                                                    .Start = device_->SuggestedFileName()});
        // A cancelled dialog gives false and writes nothing.
        return chosen && WriteTo(chosen->Path, true);
    }
    return WriteTo(device_->FileName, true);
}

bool TCvn4ExchangeDlg::SaveAs() {
    if (TOnlineFileDevice* online = OnlineDevice()) return SaveAsOnline(*online);
    const auto chosen = ChooseFileToSave(this, {.Title = Translate("Exchange.SaveTitle", "Save GPX Data As"),
                                                .Filters = device_->FileFilter().split(";;", Qt::SkipEmptyParts),
                                                .Start = device_->SuggestedFileName()});
    // Passing false writes a copy: the device keeps its name, and `modified_` stays set if it was.
    return chosen && WriteTo(chosen->Path, false);
}

bool TCvn4ExchangeDlg::WriteTo(QString path, bool becomeFile) {
    const THourglass wait;
    std::unique_ptr<TCvnDevice> other = DeviceForFile ? DeviceForFile(path) : nullptr;
    // Bound to the object, not to the pointer, so it stays valid when `other` is moved into
    // `SetDevice`.
    TCvnDevice& writer = other ? *other : *device_;
    const QString before = std::exchange(writer.FileName, path);
    WriteUnderNewName(writer, DeviceData(), before);
    // The device may have written under another name than the one asked for.
    const QString written = writer.FileName;
    if (!becomeFile) {
        writer.FileName = before;
        return true;
    }
    if (other) SetDevice(std::move(other));
    // The side now stands for the new file, which holds all that it shows.
    keepsFile_ = false;
    for (TFolderTree* tree : {static_cast<TFolderTree*>(&waypoints_), static_cast<TFolderTree*>(&routes_),
                              static_cast<TFolderTree*>(&tracks_)}) {
        // Only a lone top folder takes the file's name; with two or more, each keeps its own.
        if (tree->TopFolders().size() == 1) tree->RenameFolder(*tree->TopFolders().front(), FileNameOf(written));
    }
    SetModified(false);
    UpdateCaptions();
    return true;
}

bool TCvn4ExchangeDlg::ConfirmSave() {
    if (!modified_) return true;
    switch (ShowMessageBox(Translate("Exchange.SaveChanges", "Save Changes?"), MessageKind::Confirmation,
                           QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel)) {
        // `Save` returns false on a cancelled dialog, but the lambda drops that result.
        // `modified_`, still true then, is what keeps the side from being given up.
        case QMessageBox::Yes: return ReportErrors([this] { Save(); }) && !modified_;
        case QMessageBox::No: SetModified(false); return true;
        default: return false;
    }
}
