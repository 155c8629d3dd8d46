#pragma once

#include <initializer_list>

class QDialog;
class QString;
class QTreeWidget;
class QWidget;
class TDiskFolderTree;

/// Lays out a dialog that picks maps to import: `body` above, and below it `leftButtons` at the left and "&OK",
/// "&Cancel" and "&Help..." at the right. OK accepts, Cancel rejects, Help and F1 open the guide at `helpContext`.
void LayOutImportDialog(QDialog& dialog, QWidget& body, std::initializer_list<QWidget*> leftButtons, int helpContext);

/// The body of a dialog that lists the maps of a folder: the folder tree at the left, and at the right the list of
/// files and their map names, of which the user selects any.
struct TFolderListing {
    TDiskFolderTree* Tree;
    QTreeWidget* List;
    /// The two, side by side.
    QWidget* Body;
};
TFolderListing MakeFolderListing(QDialog& dialog, const QString& listName, int fileColumnWidth);
