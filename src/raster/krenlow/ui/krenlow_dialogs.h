#pragma once

#include <QStringListModel>

#include "core/ui/dialog.h"
#include "raster/krenlow/krenlow_maps.h"

class QListView;
class QTreeView;
class QFileSystemModel;

/// The folders that the dialog shows: the stored ones that are there or are the root of a mounted disc, kept in the
/// order of their names.
QStringList ActivePendrelFolders(const TVolumeSource& volumes = MountedVolumes);
/// Adds a folder to the list, or its parent where only that holds maps. `includeAnyway` is asked about a folder
/// without maps; false leaves the list alone. A folder that is there in any case is not added twice.
void AddPendrelFolder(QStringList& folders, const QString& folder, const std::function<bool()>& includeAnyway);

/// Lets the user pick one of the engine's maps by its name.
class TSelectKrenlowDlg : public TDialog {
    Q_OBJECT
public:
    explicit TSelectKrenlowDlg(QWidget* parent, const QStringList& names);
    /// Empty without a selection.
    QString GetSelectedName() const;

private:
    QStringListModel names_;
    QListView* list_;
};

/// The folders in which the map engine looks for Pendrel maps. OK stores them and hands them to the engine.
class TKrenlowDirsDlg : public TDialog {
    Q_OBJECT
public:
    static constexpr int HelpContext = 1129;

    explicit TKrenlowDirsDlg(QWidget* parent);

    void AddFolder();
    void RemoveFolders();
    QStringList Folders() const { return folders_.stringList(); }

protected:
    void Apply() override;

private:
    void ShowCaption();
    QString SelectedTreeFolder() const;

    QStringListModel folders_;
    QListView* list_;
    QTreeView* tree_;
    QFileSystemModel* files_;
};
