#include "core/ui/file_dialogs.h"

#include <QFileDialog>
#include <QFileSystemModel>
#include <QGridLayout>
#include <QLineEdit>
#include <QPointer>
#include <QRegularExpression>
#include <QSortFilterProxyModel>

#include "core/translate.h"
#include "core/ui/message_box.h"
#include "platform/format.h"
#include "platform/paths.h"
#include "platform/user_folders.h"

namespace {

/// Lists the folders, and the files that the caller takes while it is active.
class TListedFiles : public QSortFilterProxyModel {
public:
    TListedFiles(std::function<bool(const QString&)> lists, QObject* parent)
        : QSortFilterProxyModel(parent), lists_(std::move(lists)) {}

    void SetActive(bool active) {
        if (active == active_) return;
        active_ = active;
        invalidateFilter();
    }

protected:
    bool filterAcceptsRow(int row, const QModelIndex& parent) const override {
        const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel());
        if (!files || !active_) return true;
        const QModelIndex index = files->index(row, 0, parent);
        return files->isDir(index) || lists_(files->filePath(index));
    }

private:
    std::function<bool(const QString&)> lists_;
    bool active_ = true;
};

/// Qt's own dialog rather than the desktop's, since only that one follows the night palette.
class TFileDialog : public QFileDialog {
public:
    TFileDialog(QWidget* parent, const TFileRequest& request, FileMode mode) : QFileDialog(parent, request.Title) {
        setObjectName("FileDialog");
        setOptions(DontUseNativeDialog | DontConfirmOverwrite);
        setFileMode(mode);
        setAcceptMode(mode == AnyFile ? AcceptSave : AcceptOpen);
        if (!request.Filters.isEmpty()) {
            setNameFilters(QStringList(request.Filters).replaceInStrings("*.*", "*"));
            selectNameFilter(nameFilters().value(request.FilterIndex));
        }
        if (request.Lists) ListUnderFirstFilter(request.Lists);
        StartAt(request.Start);
        if (request.Extra) AddBelow(*request.Extra);
    }

    ~TFileDialog() override {
        if (extra_) extra_->setParent(nullptr);
    }

    TChosenFile Choice() const {
        return {typed_.isEmpty() ? selectedFiles().value(0) : typed_,
                static_cast<int>(std::max<qsizetype>(nameFilters().indexOf(selectedNameFilter()), 0))};
    }

    QString FilterExtension() const {
        static const QRegularExpression firstExtension(R"(\(\*(\.\w+))");
        return firstExtension.match(selectedNameFilter()).captured(1);
    }

    /// Qt reads quotes in the name field as a list of quoted names, of which it would take one, in the folder shown:
    /// a name typed with quotes in it would be saved elsewhere, under another name. Where one file is chosen, the
    /// name is taken as typed; a folder of that name is opened, as any typed folder is.
    void accept() override {
        typed_.clear();
        auto* edit = findChild<QLineEdit*>("fileNameEdit");
        if (fileMode() == ExistingFiles || !edit || !edit->text().contains(u'"')) return QFileDialog::accept();
        const QString path = QDir::cleanPath(directory().absoluteFilePath(edit->text()));
        const QFileInfo file(path);
        if (file.isDir()) {
            setDirectory(path);
            edit->clear();
            return;
        }
        if (fileMode() == ExistingFile && !file.isFile()) {
            return ShowErrorBox(Format(Translate("File.NotFound", "Cannot find the file \"%s\"."), path));
        }
        typed_ = path;
        QDialog::accept();
    }

private:
    /// The other filters, such as "All Files", list whatever their masks match.
    void ListUnderFirstFilter(const std::function<bool(const QString&)>& lists) {
        auto* listed = new TListedFiles(lists, this);
        listed->SetActive(nameFilters().indexOf(selectedNameFilter()) <= 0);
        setProxyModel(listed);
        connect(this, &QFileDialog::filterSelected, listed,
                [this, listed](const QString& filter) { listed->SetActive(nameFilters().indexOf(filter) <= 0); });
    }

    void AddBelow(QWidget& extra) {
        auto* grid = qobject_cast<QGridLayout*>(layout());
        if (!grid) return;
        extra_ = &extra;
        grid->addWidget(&extra, grid->rowCount(), 0, 1, grid->columnCount());
    }

    void StartAt(const QString& start) {
        const bool isFolder = QFileInfo(start).isDir();
        for (const QString& folder : {isFolder ? start : FolderOf(start), GetMyDocumentsFolder(), QDir::homePath()}) {
            if (!QFileInfo(folder).isDir()) continue;
            setDirectory(folder);
            break;
        }
        if (!isFolder) selectFile(FileNameOf(start));
    }

    QPointer<QWidget> extra_;
    /// The file as typed, where Qt would not take it so.
    QString typed_;
};

}  // namespace

std::optional<TChosenFile> ChooseFileToOpen(QWidget* parent, const TFileRequest& request) {
    TFileDialog dialog(parent, request, QFileDialog::ExistingFile);
    if (!dialog.exec()) return std::nullopt;
    return dialog.Choice();
}

QStringList ChooseFilesToOpen(QWidget* parent, const TFileRequest& request) {
    TFileDialog dialog(parent, request, QFileDialog::ExistingFiles);
    return dialog.exec() ? dialog.selectedFiles() : QStringList();
}

std::optional<TChosenFile> ChooseFileToSave(QWidget* parent, const TFileRequest& request) {
    // No to replacing a file is no to that name only: the user chooses again, from where the choice stood.
    TFileRequest asked = request;
    while (true) {
        TFileDialog dialog(parent, asked, QFileDialog::AnyFile);
        if (!dialog.exec()) return std::nullopt;
        TChosenFile chosen = dialog.Choice();
        if (ExtensionOf(chosen.Path).isEmpty()) chosen.Path += dialog.FilterExtension();
        if (asked.Replaces && !asked.Replaces(chosen.Path)) return chosen;
        if (ConfirmReplacingFiles(QStringList{chosen.Path} +
                                  (asked.AlsoWrites ? asked.AlsoWrites(chosen.Path) : QStringList())))
            return chosen;
        asked.Start = chosen.Path;
        asked.FilterIndex = chosen.FilterIndex;
    }
}

std::optional<TChosenFile> ChooseFileToOpenOrCreate(QWidget* parent, const TFileRequest& request, bool askToCreate) {
    TFileDialog dialog(parent, request, QFileDialog::AnyFile);
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    // A new name may be typed, as in a save, but the user opens the file.
    dialog.setLabelText(QFileDialog::Accept, Translate("File.Open", "&Open"));
    if (!dialog.exec()) return std::nullopt;
    const TChosenFile chosen = dialog.Choice();
    if (QFileInfo::exists(chosen.Path)) return chosen;
    if (!QFileInfo(FolderOf(chosen.Path)).isDir()) return std::nullopt;
    if (askToCreate &&
        !Confirm(Format(Translate("File.ConfirmCreate", "%s does not exist.\nDo you want to create it?"), chosen.Path)))
        return std::nullopt;
    return chosen;
}

bool ConfirmReplacingFiles(const QStringList& paths) {
    QStringList existing;
    for (const QString& path : paths) {
        if (QFileInfo::exists(path) && !existing.contains(path)) existing << path;
    }
    if (existing.size() < 2) return existing.isEmpty() || ConfirmReplacingFile(existing.front());
    return Confirm(
        Format(Translate("File.ConfirmReplaceAll", "These files already exist:\n%s\nDo you want to replace them?"),
               existing.join('\n')));
}

bool ConfirmReplacingFile(const QString& path) {
    return !QFileInfo::exists(path) ||
           Confirm(Format(Translate("File.ConfirmReplace", "%s already exists.\nDo you want to replace it?"), path));
}
