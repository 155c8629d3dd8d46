/*
 * Runs the common part of a window that shows a library of lines in a browser under a tool bar.
 * The user acts on the library through the tools, the folder menu and the callbacks of the
 * browser, and UpdateActions brings the tools back in line after a change of selection or lock. A
 * derived constructor has to call AddLineTools before EnableLineTools, and AddFolderTools before
 * UpdateActions can run, because the actions they use are null until then.
 */
#include "libraries/ui/line_window.h"

#include <QMenu>
#include <QScreen>
#include <QToolBar>

#include "core/objects/observers.h"
#include "core/translate.h"
#include "core/ui/help_button.h"
#include "core/ui/icons.h"
#include "core/ui/library_browser.h"
#include "core/ui/message_box.h"
#include "libraries/ui/browser_keys.h"
#include "libraries/ui/finish_line_form.h"
#include "libraries/ui/tool_order.h"
#include "platform/format.h"
#include "platform/settings.h"

namespace {

constexpr const char* TreeWidthName = "Dir Width";

// Columns are stored by position, so a column inserted before others would take over their stored
// widths.
QString ColumnWidthName(int column) {
    return FormatInvariant("Column %d", column);
}

}  // namespace

TLineLibraryWindow::TLineLibraryWindow(TKind kind, TFolderTree& library, TCommandRegistry& commands, QWidget* parent)
    : TToolWindow(parent, kind.ObjectName, kind.Title),
      commands_(commands),
      tools_(kind.Tools),
      toolOrder_(std::move(kind.ToolOrder)),
      lineOf_(kind.LineOf),
      toolBar_(Make<QToolBar>(this, "ToolBar")),
      browser_(Make<TLibraryBrowser>(this, "Browser", library, std::move(kind.Columns))) {
    StackToolBarOver(*this, *toolBar_, *browser_);
    setMinimumSize(300, 150);
    resize(fontMetrics().averageCharWidth() * 104, fontMetrics().height() * 19);
    SetUpBrowser(kind.FolderMenuName);
    // After resize, since the split between the panes is worked out from width().
    RestoreColumns();
}

void TLineLibraryWindow::SetUpBrowser(const QString& folderMenuName) {
    browser_->AcceptsDrop = [](const QMimeData& data) { return !DroppedFiles(data).isEmpty(); };
    // The order matters: the signal carries only paths, so its receivers can tell the target only
    // from the current folder.
    browser_->TakeDrop = [this](const QMimeData& data, TFolder& target) {
        browser_->Tree().SetCurrentFolder(target);
        emit FilesDropped(DroppedFiles(data));
    };
    // The refusal comes before the tree is touched, so a refused folder stays where it was.
    browser_->MoveFolder = [this](TFolder& folder, TFolder& target) {
        if (IsKept(target))
            throw ECorvane(Translate("Lines.KeptFolder", "This folder is kept in step with a handheld."));
        browser_->Tree().MoveFolder(folder, target);
    };
    AddRenameKey(*this, *browser_, [](const TFolder& folder) { return folder.Parent() != nullptr; });
    KeepCurrentCellOnName(*browser_);
    RefuseFolderDrags(*browser_, [this](const TFolder& target) { return IsKept(target); });
    connect(browser_, &TLibraryBrowser::SelectionChanged, this, &TLineLibraryWindow::UpdateActions);
    connect(browser_, &TLibraryBrowser::FolderMenuRequested, this,
            [this, folderMenuName](const QPoint& at) { ShowFolderMenu(folderMenuName, at); });
    connect(browser_, &TLibraryBrowser::DeleteFolderRequested, this,
            [this] { ReportErrors([this] { DeleteFolder(); }); });
    connect(&SettingsObservers(), &TCvnNotifyEventHandlerList::Notified, &browser_->List(),
            &TItemListModel::RefreshTexts);
}

QAction* TLineLibraryWindow::AddTool(const QString& objectName, const QString& caption, const QIcon& icon,
                                     std::function<void()> run) {
    QAction* action = MakeAction(this, objectName, caption, icon, std::move(run));
    toolBar_->addAction(action);
    return action;
}

void TLineLibraryWindow::AddLineTools(const QString& detailsCaption, const QString& deleteCaption,
                                      std::function<void()> upload, std::function<void()> download) {
    details_ = AddTool("DetailsButton", detailsCaption, ToolIcon("table"), [this] { ToggleExplorer(); });
    details_->setCheckable(true);
    delete_ = AddTool("TrashButton", deleteCaption, ToolIcon("trash-2"), [this] { DeleteSelected(); });
    upload_ = AddTool("UploadButton", Translate("F0300080", "Upload to GPS"), ToolIcon("arrow-up-to-line"),
                      std::move(upload));
    download_ = AddTool("DownloadButton", Translate("F0300090", "Download from GPS"), ToolIcon("arrow-down-to-line"),
                        std::move(download));
    // Goes through the action instead of calling DeleteSelected: triggering a disabled action does
    // nothing, so a request from the list obeys the same state as the button.
    connect(browser_, &TLibraryBrowser::DeleteItemsRequested, delete_, &QAction::trigger);
}

// The tick does not depend on `open`: in a locked window Details is disabled but still shows
// whether the explorer is there.
void TLineLibraryWindow::EnableLineTools(std::size_t selected, bool explorerShown, bool canUpload, bool canDownload) {
    const bool open = browser_->isEnabled();
    details_->setEnabled(open && selected > 0);
    details_->setChecked(selected > 0 && explorerShown);
    delete_->setEnabled(open && selected > 0);
    upload_->setEnabled(open && canUpload);
    download_->setEnabled(open && canDownload);
}

void TLineLibraryWindow::AddFolderTools(const QString& newFolderCaption, int helpContext) {
    toolBar_->addSeparator();
    // Relies on UpdateActions, which enables this tool only when there is a current folder with a
    // parent.
    up_ = AddTool("UpTreeButton", Translate("F0300120", "Go To Parent"), ToolIcon("folder-up"),
                  [&library = browser_->Tree()] { library.SetCurrentFolder(*library.CurrentFolder()->Parent()); });
    newFolder_ = AddTool("NewFolderButton", newFolderCaption, ToolIcon("folder-plus"), [this] { NewFolder(); });
    AddTool("HelpSpeedButton", Translate("G00141", "Help"), ToolIcon("circle-help"),
            [helpContext] { ShowHelp(helpContext); });
    SetHelpContext(*this, helpContext);
}

void TLineLibraryWindow::RestoreColumns() {
    const Settings stored = AppSettings(objectName());
    QTreeView& list = browser_->ItemView();
    for (int column = 0; column < browser_->List().columnCount(); ++column) {
        list.setColumnWidth(column, stored.ReadInt(ColumnWidthName(column), list.columnWidth(column)));
    }
    // A window 900 wide with a stored 250 is split into 250 and 650. The list gets at least 1,
    // should the stored width exceed that of the window.
    if (const int tree = stored.ReadInt(TreeWidthName); tree > 0) {
        browser_->setSizes({tree, std::max(width() - tree, 1)});
    }
}

void TLineLibraryWindow::showEvent(QShowEvent* event) {
    // Done once, and not in the constructor: by the first show the derived class has added its own
    // tools, which the commands follow. Filling comes first, so that the commands are on the bar
    // when it is arranged.
    if (!std::exchange(commandsAdded_, true)) {
        commands_.Fill(*toolBar_, tools_);
        if (!toolOrder_.isEmpty()) ArrangeTools(*toolBar_, toolOrder_);
    }
    TToolWindow::showEvent(event);
}

void TLineLibraryWindow::hideEvent(QHideEvent* event) {
    const Settings stored = AppSettings(objectName());
    stored.WriteInt(TreeWidthName, browser_->sizes().front());
    for (int column = 0; column < browser_->List().columnCount(); ++column) {
        stored.WriteInt(ColumnWidthName(column), browser_->ItemView().columnWidth(column));
    }
    TToolWindow::hideEvent(event);
}

// The lock and the state of the browser are set before UpdateActions, which reads
// browser_->isEnabled(). Unlocking forgets the form, whatever `drawing` is.
void TLineLibraryWindow::SetLocked(bool locked, TFinishLineForm* drawing) {
    locked_ = locked;
    drawing_ = locked ? drawing : nullptr;
    browser_->setEnabled(!locked);
    toolBar_->setEnabled(!locked);
    UpdateActions();
    // The commands of the bar ask for the lock; menus elsewhere show them too, visible or not.
    commands_.Refresh();
}

void TLineLibraryWindow::changeEvent(QEvent* event) {
    TToolWindow::changeEvent(event);
    // The event also comes when the window loses activation. `drawing_` turns null by itself when
    // the form is deleted.
    if (event->type() != QEvent::ActivationChange || !isActiveWindow() || !drawing_) return;
    // After the activation has ended, which would otherwise take the focus back.
    QMetaObject::invokeMethod(drawing_, &TFinishLineForm::TakeFocus, Qt::QueuedConnection);
}

// Without a current folder both tools are off. The commands are refreshed here only while the
// window is visible, which is why SetLocked refreshes them itself.
void TLineLibraryWindow::UpdateActions() {
    const TFolder* folder = browser_->Tree().CurrentFolder();
    up_->setEnabled(browser_->isEnabled() && folder && folder->Parent());
    newFolder_->setEnabled(browser_->isEnabled() && folder && !IsKept(*folder));
    if (isVisible()) commands_.Refresh();
}

QAction* TLineLibraryWindow::AddItem(QMenu& menu, const QString& objectName, const QString& caption,
                                     std::function<void()> run) {
    QAction* action = MakeAction(&menu, objectName, caption, {}, std::move(run));
    menu.addAction(action);
    return action;
}

/// An item that would change nothing is left out, or, when it `stays`, disabled.
void TLineLibraryWindow::AddHideItem(QMenu& menu, const QString& objectName, const QString& caption,
                                     std::vector<TItemId> items, bool hide, bool stays) {
    // Of three lines with one hidden, Hide keeps two and Show keeps one, so a mixed selection is
    // offered both.
    std::erase_if(items, [this, hide](TItemId item) { return lineOf_(item).Hidden() == hide; });
    if (items.empty() && !stays) return;
    // `items` is copied into the closure, not moved, because setEnabled below still reads it.
    AddItem(menu, objectName, caption, [this, items, hide] {
        for (TItemId item : items) {
            // Asked at the click, not when the menu is built: an item without a folder is skipped
            // before its line is looked up.
            if (browser_->Tree().FolderOf(item)) lineOf_(item).SetHidden(hide);
        }
    })->setEnabled(!items.empty());
}

void TLineLibraryWindow::AddSelectionItems(QMenu& menu) {
    const std::vector<TItemId> selected = browser_->SelectedIds();
    if (selected.size() == 1) {
        // The text after the tab only fills the shortcut column of the menu; the key itself is set
        // up by AddRenameKey.
        AddItem(menu, "Rename2", Translate("G01950", "&Rename") + "\tF2",
                [this, item = selected.front()] { browser_->EditItemName(item); });
    }
    menu.addSeparator();
    AddItem(menu, "SelectAll1", Translate("G01960", "Select &All"), [this] { browser_->ItemView().selectAll(); });
    menu.addSeparator();
    AddHideItem(menu, "Hide1", Translate("G01970", "&Hide"), selected, true, false);
    AddHideItem(menu, "Show1", Translate("G01980", "&Show"), selected, false, false);
    menu.addSeparator();
}

// Needs a current folder. The menu is a local, so its actions, with the reference to `folder` that
// Rename holds, are gone once this returns.
void TLineLibraryWindow::ShowFolderMenu(const QString& objectName, const QPoint& at) {
    TFolder& folder = *browser_->Tree().CurrentFolder();
    QMenu menu(this);
    menu.setObjectName(objectName);
    AddItem(menu, "NewFolder1", Translate("F0010210", "&New Folder"), [this] {
        NewFolder();
    })->setEnabled(!IsKept(folder));
    menu.addSeparator();
    if (folder.Parent()) {
        AddItem(menu, "Rename1", Translate("G01950", "&Rename") + "\tF2",
                [this, &folder] { browser_->EditFolderName(folder); });
        AddItem(menu, "Delete1", Translate("G01940", "&Delete"), [this] { DeleteFolder(); });
        menu.addSeparator();
    }
    std::vector<TItemId> items;
    for (const TFolder* below : browser_->Tree().Folders(&folder)) {
        std::ranges::copy(below->ItemIds(), std::back_inserter(items));
    }
    AddHideItem(menu, "HideAll1", Translate("F0010220", "&Hide All"), items, true, true);
    AddHideItem(menu, "ShowAll1", Translate("F0010230", "&Show All"), items, false, true);
    menu.exec(at);
}

// Measures whole frames, since move places the frame of a window. With this window from 600 to
// 899, an explorer 300 high and a screen area ending at 1079, y = 900 would reach 1199, so the
// explorer goes to 600 - 300 = 300.
void TLineLibraryWindow::PlaceBeside(QWidget& explorer) const {
    const QRect frame = frameGeometry();
    const QSize size = explorer.frameGeometry().size();
    QPoint at(frame.left(), frame.bottom() + 1);
    if (const QScreen* shown = screen()) {
        const QRect area = shown->availableGeometry();
        if (at.y() + size.height() - 1 > area.bottom()) at.setY(frame.top() - size.height());
        // The max is applied last, so an explorer wider than the area keeps its left edge on the
        // screen.
        at.setX(std::max(std::min(at.x(), area.right() + 1 - size.width()), area.left()));
        at.setY(std::max(at.y(), area.top()));
    }
    explorer.move(at);
}

std::vector<TItemId> TLineLibraryWindow::SelectedIds() const {
    return browser_->SelectedIds();
}
