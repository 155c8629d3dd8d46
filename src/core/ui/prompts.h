#pragma once

#include <functional>
#include <optional>

#include "core/ui/dialog.h"
#include "platform/settings.h"

class QFileInfo;
class QFileSystemModel;
class QLabel;
class QLineEdit;
class QListWidget;
class QTreeView;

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

/// Chooses a folder from a tree or by typing. Its object name is "DirSelectDlg" and that of its field "FolderEdit".
class TCvnDirSelectDlg : public TDialog {
    Q_OBJECT
public:
    /// A help context other than 0 adds a help button.
    TCvnDirSelectDlg(QWidget* parent, const QString& title, int helpContext = 0);

    void SetFolder(const QString& folder);
    /// Lists beside the tree the sub-folders of the folder chosen there and its files that `show` takes, so that the
    /// user sees where the files sought are. A double click on a listed folder opens it.
    void ShowFiles(std::function<bool(const QFileInfo& file)> show);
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

    QFileSystemModel* folders_;
    QLineEdit* edit_;
    QTreeView* tree_;
    QListWidget* files_ = nullptr;
    std::function<bool(const QFileInfo& file)> showFile_;
    QString folder_;
    bool typing_ = false;
};

/// Nothing when cancelled. With `showFile`, the files that it takes are listed beside the folders.
std::optional<QString> ChooseFolder(QWidget* parent, const QString& title, const QString& start,
                                    std::function<bool(const QFileInfo& file)> showFile = {});
