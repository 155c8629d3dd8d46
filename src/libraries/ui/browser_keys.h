#pragma once

#include <QStringList>

#include <functional>

class QWidget;
class TFolder;
class TLibraryBrowser;

// What the library windows add to their browser so that the list behaves as one of whole rows.

/// F2 anywhere in `window` renames in place: the current folder when the tree has the focus and `renamable` allows
/// it, else the one selected item, whichever of its cells was clicked last.
void AddRenameKey(QWidget& window, TLibraryBrowser& browser, std::function<bool(const TFolder& folder)> renamable);

/// A click in any cell, a check box among them, leaves the row's name as the current cell.
void KeepCurrentCellOnName(TLibraryBrowser& browser);

/// A folder dragged over one that `refused` names, such as a folder kept in step with a handheld, is refused while
/// it is dragged, not only when it is dropped.
void RefuseFolderDrags(TLibraryBrowser& browser, std::function<bool(const TFolder& target)> refused);
