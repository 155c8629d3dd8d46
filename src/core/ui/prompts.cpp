/*
 * Dialogs that ask for a line of text or a folder, with free functions that run them. The folder
 * picker chains two models: a file system model of folders, and a filter over it that hides
 * volumes not on offer; the tree holds indexes of the filter. Tree and text field follow each
 * other through signals, and `typing_` keeps the tree from rewriting text that is being typed. The
 * chosen folder reaches `folder_` in `Apply`, which throws `ECancelled` to refuse one. Volumes are
 * set before the start folder, since the start is picked among the offered ones.
 */
#include "core/ui/prompts.h"

#include <QFileSystemModel>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QScopedValueRollback>
#include <QSortFilterProxyModel>
#include <QSplitter>
#include <QToolButton>
#include <QTreeView>

#include "core/translate.h"
#include "core/ui/help_button.h"
#include "core/ui/icons.h"
#include "core/ui/message_box.h"
#include "platform/errors.h"
#include "platform/format.h"
#include "platform/launch.h"
#include "platform/paths.h"
#include "platform/user_folders.h"

namespace {

class TFolderModel : public QFileSystemModel {
public:
    explicit TFolderModel(QObject* parent) : QFileSystemModel(parent) {
        setFilter(QDir::AllDirs | QDir::NoDotAndDotDot);
        // The model reads nothing from the file system until it has a root path.
        setRootPath(QDir::rootPath());
    }

    int columnCount(const QModelIndex& parent) const override {
        // The base gives 0 where an index can have no children; the smaller number keeps that and
        // drops the columns after the name.
        return std::min(1, QFileSystemModel::columnCount(parent));
    }

    QVariant data(const QModelIndex& index, int role) const override {
        return role == Qt::DecorationRole ? ToolIcon("folder") : QFileSystemModel::data(index, role);
    }
};

// A relative path is turned down, since it would be looked up from the program's working
// directory. An empty one is not absolute either.
bool IsExistingFolder(const QString& path) {
    return QDir::isAbsolutePath(path) && QFileInfo(path).isDir();
}

}  // namespace

/// The folders of the volumes offered, and those on the way to them.
class TOfferedFolders : public QSortFilterProxyModel {
public:
    TOfferedFolders(QFileSystemModel* folders, QObject* parent) : QSortFilterProxyModel(parent), folders_(folders) {
        setSourceModel(folders);
    }

    void Offer(TVolumeChoice choice) {
        choice_ = std::move(choice);
        // The rows were filtered by the choice before and have to be tested again.
        invalidateFilter();
    }

    const TVolumeChoice& Choice() const { return choice_; }

    // Once volumes are set, a folder on none of them is not offered, and without an `Offered`
    // function nothing is.
    bool Offers(const QString& folder) const {
        if (choice_.Volumes.empty()) return true;
        const TVolume* volume = VolumeHolding(folder, choice_.Volumes);
        return volume && choice_.Offered && choice_.Offered(*volume);
    }

    // Also true for a folder above an offered root. With the root "/media/stick", "/media" becomes
    // "/media/" and matches; the slash keeps "/med" from matching too. Such a folder can be opened
    // but not chosen.
    bool Shows(const QString& folder) const {
        if (Offers(folder)) return true;
        const QString above = WithTrailingSlash(QDir::cleanPath(folder));
        return std::ranges::any_of(choice_.Volumes, [&](const TVolume& volume) {
            return volume.Root.startsWith(above) && choice_.Offered && choice_.Offered(volume);
        });
    }

protected:
    // A hidden row takes its whole branch with it, which is why `Shows` lets the folders above an
    // offered volume through. `row` and `parent` belong to the source model, so the path is asked
    // there.
    bool filterAcceptsRow(int row, const QModelIndex& parent) const override {
        return Shows(folders_->filePath(folders_->index(row, 0, parent)));
    }

private:
    QFileSystemModel* folders_;
    TVolumeChoice choice_;
};

TEditStringDlg::TEditStringDlg(QWidget* parent)
    : TDialog(parent, "EditStringDlg", Translate("Prompt.Title", "Edit")),
      prompt_(Make<QLabel>(this, "PromptLabel", Translate("Prompt.Label", "Prompt:"))),
      edit_(Make<QLineEdit>(this, "TextEdit")) {
    prompt_->setTextFormat(Qt::PlainText);
    prompt_->setBuddy(edit_);
    edit_->setMinimumWidth(280);
    AddForm()->addRow(prompt_, edit_);
}

void TEditStringDlg::SetPrompt(const QString& prompt) {
    prompt_->setText(prompt);
}

void TEditStringDlg::SetText(const QString& text) {
    edit_->setText(text);
    // With the text selected, the first key typed replaces it.
    edit_->selectAll();
}

QString TEditStringDlg::GetText() const {
    return edit_->text();
}

std::optional<QString> AskForText(QWidget* parent, const QString& title, const QString& prompt, const QString& text) {
    TEditStringDlg dialog(parent);
    dialog.setWindowTitle(title);
    dialog.SetPrompt(prompt);
    dialog.SetText(text);
    // An empty text that is confirmed comes back as an empty string, distinct from a cancelled
    // dialog.
    return dialog.Execute() ? std::optional(dialog.GetText()) : std::nullopt;
}

void OpenResourcesPage(QWidget* parent, const TSetting<QString>& address, const QString& title, const QString& prompt) {
    while (!OpenAddress(QUrl::fromUserInput(address.Get()))) {
        const auto answer = AskForText(parent, title, prompt, address.Get());
        if (!answer) return;
        // Stored before it is tried, so a wrong address is what the next question shows, and it
        // stays stored if the user then cancels.
        address.Set(answer->trimmed());
    }
}

// `offered_` is built from `folders_`, so the header has to declare `folders_` first.
TCvnDirSelectDlg::TCvnDirSelectDlg(QWidget* parent, const QString& title, int helpContext)
    : TDialog(parent, "DirSelectDlg", title),
      folders_(new TFolderModel(this)),
      offered_(new TOfferedFolders(folders_, this)),
      prompt_(Make<QLabel>(this, "FolderLabel", Translate("Folder.Label", "Folder:"))),
      edit_(Make<QLineEdit>(this, "FolderEdit")),
      tree_(Make<QTreeView>(this, "ShellTreeView")) {
    Body()->addLayout(MakeFolderRow(helpContext));
    Body()->addWidget(tree_);
    SetUpTree();
    connect(edit_, &QLineEdit::textChanged, this, &TCvnDirSelectDlg::FollowTypedFolder);
    tree_->setFocus();
    resize(480, 440);
}

// The row has no parent until the constructor adds it to the body, which then owns it.
QLayout* TCvnDirSelectDlg::MakeFolderRow(int helpContext) {
    auto* row = new QHBoxLayout;
    row->addWidget(prompt_);
    row->addWidget(edit_);
    const auto addButton = [&](QAction* action) {
        auto* button = Make<QToolButton>(this, action->objectName() + "ToolButton");
        button->setDefaultAction(action);
        button->setAutoRaise(true);
        row->addWidget(button);
    };
    addButton(
        MakeAction(this, "ParentFolder", Translate("Folder.Parent", "Up one folder"), ToolIcon("folder-up"), [this] {
            // A top-level folder has an invalid parent; the tree then stays where it is.
            if (const QModelIndex above = tree_->currentIndex().parent(); above.isValid())
                tree_->setCurrentIndex(above);
        }));
    if (helpContext != 0) {
        addButton(MakeAction(this, "Help", Translate("Folder.Help", "Help"), ToolIcon("info"),
                             [helpContext] { ShowHelp(helpContext); }));
        SetHelpContext(*this, helpContext);
    }
    return row;
}

void TCvnDirSelectDlg::SetUpTree() {
    tree_->setModel(offered_);
    tree_->setHeaderHidden(true);
    // `setModel` gives the view a new selection model, so this connection has to come after it.
    connect(tree_->selectionModel(), &QItemSelectionModel::currentChanged, this, [this](const QModelIndex& folder) {
        if (!typing_) edit_->setText(PathOf(folder));
    });
    // Folders are listed in the background, which pushes the chosen one out of view.
    connect(folders_, &QAbstractItemModel::layoutChanged, this, [this] {
        // Left alone while the mouse is over the tree, so that it does not jump under the pointer.
        if (!tree_->underMouse()) tree_->scrollTo(tree_->currentIndex());
    });
}

// Puts the tree on the first of the start folder, the documents folder and the home folder that
// exists and is offered. `Apply` later compares the field with `folder_` to tell an untouched
// start from a typing error.
void TCvnDirSelectDlg::SetFolder(const QString& folder) {
    folder_ = folder;
    const QStringList candidates{folder, GetMyDocumentsFolder(), QDir::homePath()};
    const auto start = std::ranges::find_if(
        candidates, [this](const QString& path) { return IsExistingFolder(path) && offered_->Offers(path); });
    if (start != candidates.end()) Select(*start);
    // `Select` may have written another folder into the field; the start goes back there even when
    // it does not exist.
    edit_->setText(folder);
}

void TCvnDirSelectDlg::SetPrompt(const QString& prompt) {
    prompt_->setText(prompt);
}

void TCvnDirSelectDlg::OfferVolumes(TVolumeChoice choice) {
    offered_->Offer(std::move(choice));
    // The current folder may still be visible as one on the way to an offered volume. It is
    // cleared all the same, since it cannot be chosen.
    if (!offered_->Offers(PathOf(tree_->currentIndex()))) tree_->setCurrentIndex({});
}

QString TCvnDirSelectDlg::PathOf(const QModelIndex& index) const {
    return folders_->filePath(offered_->mapToSource(index));
}

// A folder that the filter hides maps to an invalid index, which leaves the tree without a current
// folder.
void TCvnDirSelectDlg::Select(const QString& folder) {
    tree_->setCurrentIndex(offered_->mapFromSource(folders_->index(QDir::cleanPath(folder))));
    tree_->scrollTo(tree_->currentIndex());
}

// `show` must not be empty, as `ListFiles` calls it for each file. A second call swaps the test
// and lists again; the widgets are made once.
void TCvnDirSelectDlg::ShowFiles(std::function<bool(const QFileInfo& file)> show) {
    showFile_ = std::move(show);
    if (files_) return ListFiles();
    files_ = Make<QListWidget>(this, "ItemListView");
    files_->setSelectionMode(QAbstractItemView::SingleSelection);
    auto* split = new QSplitter(this);
    // `replaceWidget` hands back the old layout item, which the caller has to delete. The tree
    // itself lives on and moves into the splitter.
    delete Body()->replaceWidget(tree_, split);
    split->addWidget(tree_);
    split->addWidget(files_);
    split->setStretchFactor(1, 1);
    connect(tree_->selectionModel(), &QItemSelectionModel::currentChanged, this, &TCvnDirSelectDlg::ListFiles);
    connect(files_, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) {
        // The path is copied out first: `Select` moves the tree, which runs `ListFiles` and so
        // deletes `item`.
        const QString path = item->data(Qt::UserRole).toString();
        if (IsExistingFolder(path)) Select(path);
    });
    ListFiles();
    resize(640, 440);
}

void TCvnDirSelectDlg::ListFiles() {
    if (!files_) return;
    // Cleared before the index is checked, so that a tree without a current folder gives an empty
    // list.
    files_->clear();
    const QModelIndex current = tree_->currentIndex();
    if (!current.isValid()) return;
    const QDir folder(PathOf(current));
    for (const QFileInfo& entry :
         folder.entryInfoList(QDir::AllDirs | QDir::Files | QDir::NoDotAndDotDot, QDir::DirsFirst | QDir::Name)) {
        if (!entry.isDir() && !showFile_(entry)) continue;
        auto* item = new QListWidgetItem(entry.isDir() ? ToolIcon("folder") : ToolIcon("file"), entry.fileName());
        item->setData(Qt::UserRole, entry.absoluteFilePath());
        files_->addItem(item);
    }
}

// `Select` signals the new current folder before it returns, and `typing_` stops that signal from
// setting the field. A pasted "/home/" would otherwise turn into "/home", the cleaned path. The
// test is `Shows`, not `Offers`, so the tree also follows along the way to an offered volume.
void TCvnDirSelectDlg::FollowTypedFolder(const QString& text) {
    const QScopedValueRollback typing(typing_, true);
    if (IsExistingFolder(text) && offered_->Shows(text)) Select(text);
}

void TCvnDirSelectDlg::Refuse(const QString& folder) const {
    const QString refusal = offered_->Choice().Refusal.isEmpty()
                                ? Translate("Folder.NotOffered", "%s lies on a drive that cannot be chosen here.")
                                : offered_->Choice().Refusal;
    ShowErrorBox(Format(refusal, QDir::toNativeSeparators(folder)));
    throw ECancelled();
}

void TCvnDirSelectDlg::Apply() {
    // A folder typed on a volume that is not offered is refused by its name; the tree would stand on some folder
    // along the way.
    if (const QString typed = edit_->text(); IsExistingFolder(typed) && !offered_->Offers(typed)) Refuse(typed);
    // With nothing chosen in the tree, `folder_` stays the start folder, which may not exist.
    if (!tree_->currentIndex().isValid()) return;
    const QString chosen = PathOf(tree_->currentIndex());
    if (IsExistingFolder(chosen) && !offered_->Offers(chosen)) Refuse(chosen);
    // After a typing error the tree stands on some folder along the way, which is not what the user meant.
    const bool mistyped = edit_->text() != folder_ && !IsExistingFolder(edit_->text());
    // With the start "/maps", a field changed to "/mapz" that is no folder counts as mistyped. A
    // missing start left untouched does not, and the tree's folder is taken. Retry keeps the
    // dialog open; Cancel leaves `folder_` as it was.
    if (IsExistingFolder(chosen) && !mistyped) {
        folder_ = chosen;
    } else if (ShowMessageBox(Translate("Folder.Invalid", "Not a valid directory"), MessageKind::Error,
                              QMessageBox::Retry | QMessageBox::Cancel) == QMessageBox::Retry) {
        throw ECancelled();
    }
}

std::optional<QString> ChooseFolder(QWidget* parent, const QString& title, const QString& start,
                                    std::function<bool(const QFileInfo& file)> showFile, TVolumeChoice volumes) {
    TCvnDirSelectDlg dialog(parent, title);
    if (showFile) dialog.ShowFiles(std::move(showFile));
    if (!volumes.Volumes.empty()) dialog.OfferVolumes(std::move(volumes));
    dialog.SetFolder(start);
    // `Folder` can still be the start as it was given, so it is tested before it is handed out.
    return dialog.Execute() && IsExistingFolder(dialog.Folder()) ? std::optional(dialog.Folder()) : std::nullopt;
}
