/*
 * Adds rename by key, whole-row behaviour and drag refusal to a library browser from outside,
 * through an action, a signal connection and an event filter. The three functions are independent
 * of one another. What each installs is tied to the browser or the window, so nothing has to be
 * undone by the caller, but the callbacks passed in must stay callable as long as those live.
 */
#include "libraries/ui/browser_keys.h"

#include <QAction>
#include <QDragMoveEvent>
#include <QMimeData>

#include "core/ui/library_browser.h"

namespace {

/// Refuses the drags of folders over the folders that it is told of, before the browser's view sees them.
class TFolderDragFilter : public QObject {
public:
    TFolderDragFilter(TLibraryBrowser& browser, std::function<bool(const TFolder&)> refused)
        : QObject(&browser), browser_(browser), refused_(std::move(refused)) {}

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() != QEvent::DragMove) return false;
        auto& move = static_cast<QDragMoveEvent&>(*event);
        const TLibraryDrag* drag = TLibraryDrag::From(move.mimeData());
        // Drags from another tree and drags that carry no folder pass on to the view, which judges
        // them itself.
        if (!drag || drag->Tree() != &browser_.Tree() || !drag->Folder()) return false;
        const QModelIndex index = browser_.FolderView().indexAt(move.position().toPoint());
        const TFolder* target = browser_.Tree().FolderAt(index);
        if (!target || !refused_(*target)) return false;
        // Returning true keeps the event from the view, so the refusal set here is the last word
        // for this position.
        move.ignore();
        return true;
    }

private:
    TLibraryBrowser& browser_;
    std::function<bool(const TFolder&)> refused_;
};

}  // namespace

void AddRenameKey(QWidget& window, TLibraryBrowser& browser, std::function<bool(const TFolder& folder)> renamable) {
    auto* rename = new QAction(&window);
    rename->setObjectName("RenameKey");
    rename->setShortcut(Qt::Key_F2);
    rename->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    window.addAction(rename);
    QObject::connect(rename, &QAction::triggered, &browser, [&browser, renamable = std::move(renamable)] {
        if (browser.FolderView().hasFocus()) {
            TFolder* folder = browser.Tree().CurrentFolder();
            if (folder && renamable(*folder)) browser.EditFolderName(*folder);
        } else if (browser.ItemView().hasFocus() && browser.SelectedCount() == 1) {
            browser.EditItemName(browser.SelectedIds().front());
        }
    });
}

void KeepCurrentCellOnName(TLibraryBrowser& browser) {
    QItemSelectionModel* selection = browser.ItemView().selectionModel();
    QObject::connect(selection, &QItemSelectionModel::currentChanged, &browser,
                     [selection](const QModelIndex& current) {
                         if (current.isValid() && current.column() != 0) {
                             // Setting the current cell raises currentChanged again; that second
                             // call finds column 0 and stops. NoUpdate leaves the selected rows as
                             // the click made them.
                             selection->setCurrentIndex(current.siblingAtColumn(0), QItemSelectionModel::NoUpdate);
                         }
                     });
}

void RefuseFolderDrags(TLibraryBrowser& browser, std::function<bool(const TFolder& target)> refused) {
    // An item view gets its drag events through the viewport, so a filter on the view itself would
    // miss them.
    browser.FolderView().viewport()->installEventFilter(new TFolderDragFilter(browser, std::move(refused)));
}
