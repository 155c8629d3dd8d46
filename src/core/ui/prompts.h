#pragma once

#include <functional>
#include <optional>

#include "core/ui/dialog.h"
#include "platform/settings.h"
#include "platform/volumes.h"

class QFileInfo;
class QFileSystemModel;
class QLabel;
class QLineEdit;
class QListWidget;
class QTreeView;
class TOfferedFolders;

/// Asks for one line of text. Its object name is "EditStringDlg" and that of its field "TextEdit".
class TEditStringDlg : public TDialog {
    Q_OBJECT
public:
    explicit TEditStringDlg(QWidget* parent);

    void SetPrompt(const QString& prompt);
    void SetText(const QString& text);
    QString GetText() const;

private:
    QLabel* prompt_;
    QLineEdit* edit_;
};

/// Nothing when cancelled.
std::optional<QString> AskForText(QWidget* parent, const QString& title, const QString& prompt,
                                  const QString& text = {});

/// Opens the web page that `address` holds in the browser. While it holds none, or one that cannot be opened, asks
/// for it first and stores the answer; cancelling opens nothing.
void OpenResourcesPage(QWidget* parent, const TSetting<QString>& address, const QString& title, const QString& prompt);

/// The volumes whose folders a folder picker offers. A folder lies on the volume of the longest root that it lies
/// below.
struct TVolumeChoice {
    /// All that are mounted, offered or not. None: every folder is offered.
    std::vector<TVolume> Volumes;
    std::function<bool(const TVolume& volume)> Offered;
    /// Said, with the folder for "%s", when a folder on another volume is chosen or typed.
    QString Refusal;
};

/// Chooses a folder from a tree or by typing. Its object name is "DirSelectDlg" and that of its field "FolderEdit".
class TCvnDirSelectDlg : public TDialog {
    Q_OBJECT
public:
    /// A help context other than 0 adds a help button.
    TCvnDirSelectDlg(QWidget* parent, const QString& title, int helpContext = 0);

    void SetFolder(const QString& folder);
    /// The text before the folder's field, "Folder:" until set.
    void SetPrompt(const QString& prompt);
    /// Lists beside the tree the sub-folders of the folder chosen there and its files that `show` takes, so that the
    /// user sees where the files sought are. A double click on a listed folder opens it.
    void ShowFiles(std::function<bool(const QFileInfo& file)> show);
    /// Offers only the folders on the volumes that `choice` offers; the tree shows no others but for the folders on
    /// the way to them, and a folder typed on another volume is refused.
    void OfferVolumes(TVolumeChoice choice);
    /// The start folder until OK is pressed.
    QString Folder() const { return folder_; }

protected:
    void Apply() override;

private:
    QLayout* MakeFolderRow(int helpContext);
    void SetUpTree();
    void Select(const QString& folder);
    void FollowTypedFolder(const QString& text);
    void ListFiles();
    QString PathOf(const QModelIndex& index) const;
    /// Keeps the dialog open.
    [[noreturn]] void Refuse(const QString& folder) const;

    QFileSystemModel* folders_;
    TOfferedFolders* offered_;
    QLabel* prompt_;
    QLineEdit* edit_;
    QTreeView* tree_;
    QListWidget* files_ = nullptr;
    std::function<bool(const QFileInfo& file)> showFile_;
    QString folder_;
    bool typing_ = false;
};

/// Nothing when cancelled. With `showFile`, the files that it takes are listed beside the folders; with `volumes`,
/// only the folders on the volumes that it offers can be chosen.
std::optional<QString> ChooseFolder(QWidget* parent, const QString& title, const QString& start,
                                    std::function<bool(const QFileInfo& file)> showFile = {},
                                    TVolumeChoice volumes = {});
