#pragma once

#include <array>
#include <vector>

#include "core/ui/dialog.h"

class QLineEdit;

/// The libraries in the order of the dialog's fields.
enum class LibraryPlace { Maps, Waypoints, Routes, Tracks, Elevations };

/// A folder that the user chose for a library, ending in '/'.
struct TLibraryFolderChange {
    LibraryPlace Place;
    QString Folder;
};

/// Says where the libraries are kept. Its caller applies the folders that changed, and stores each with `Store`.
class TLibrariesDlg : public TDialog {
    Q_OBJECT
public:
    explicit TLibrariesDlg(QWidget* parent);

    /// After OK: the folders that differ from those in use, each an existing one.
    const std::vector<TLibraryFolderChange>& Changes() const { return changes_; }
    /// Keeps the folder in the settings, where the next start finds it.
    static void Store(const TLibraryFolderChange& change);

protected:
    void Apply() override;

private:
    /// The browse button of the field of place `index`.
    void Browse(std::size_t index);
    void SetBaseFolder();

    std::array<QLineEdit*, 5> edits_;
    std::vector<TLibraryFolderChange> changes_;
};
