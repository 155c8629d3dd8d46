#pragma once

#include <QPointer>

#include <optional>

#include "core/ui/dialog.h"
#include "maplibrary/ui/library_panel.h"

class QCheckBox;
class QEventLoop;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QStatusBar;

/// The map library as a tool window that floats over the main window. When a map is to be opened, the same window is
/// shown modally, with the chosen map's name and rights notice, OK and Cancel, and a lock that keeps the library as it
/// is while the user picks.
class TCvnLibForm : public TToolWindow {
    Q_OBJECT
public:
    TCvnLibForm(TMapLibrary& library, QWidget* parent);
    /// Ends a pick that is still open.
    ~TCvnLibForm() override;

    TMapLibraryPanel& Panel() const { return *panel_; }

    /// Shows the window modally until the user opens a map (true) or cancels; it is the floating tool window again
    /// afterwards, shown as it was before. Whatever hides or closes the window meanwhile, such as the end of the
    /// program, ends the pick as cancelled.
    bool SelectMapModal();
    /// The same, with that folder shown first where it exists.
    bool SelectMapModalAt(const QString& folderPath);
    bool InModalMode() const;
    /// The map that the user opened in the window has opened: a pick ends with OK.
    void MapOpened();
    /// The "Lock Folders and Maps" box, which stays as the user leaves it from one pick to the next.
    bool Locked() const;
    void SetLocked(bool locked);

signals:
    /// The window is about to be shown for a pick, in its modal mode.
    void PickStarting();

protected:
    void closeEvent(QCloseEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void AddOkCancelPanel();
    void ShowChoice();
    void SetModalMode(bool modal);
    /// While a name is being typed, OK ends the typing with the new name; else it opens the chosen map as a double
    /// click does.
    void PressOk();
    /// While a name is being typed, Cancel ends it with the old name; else it ends the pick.
    void PressCancel();
    void EndPick(bool opened);

    TMapLibraryPanel* panel_;
    QStatusBar* status_;
    QWidget* okCancelPanel_ = nullptr;
    QLabel* nameLabel_ = nullptr;
    QPlainTextEdit* copyrightMemo_ = nullptr;
    QPushButton* ok_ = nullptr;
    QCheckBox* lock_ = nullptr;
    Qt::WindowFlags normalFlags_;
    /// While a pick runs: its loop, and whether the user ended it.
    QEventLoop* pickLoop_ = nullptr;
    bool opened_ = false;
    bool endedByUser_ = false;
};

/// Makes the library's current folder again, as it goes, the one that was current when it was made, where that folder
/// is still there: the library's own window shows the current folder, which a choice of a map moves as the user
/// browses.
class TKeptCurrentFolder {
public:
    explicit TKeptCurrentFolder(TFolderTree& tree);
    ~TKeptCurrentFolder();
    TKeptCurrentFolder(const TKeptCurrentFolder&) = delete;
    TKeptCurrentFolder& operator=(const TKeptCurrentFolder&) = delete;

private:
    QPointer<TFolderTree> tree_;
    QString path_;
};

/// The map library for picking one map. It shows the library read-only, and leaves the library's own window at the
/// folder that it showed.
class TOpenMapDlg : public TDialog {
    Q_OBJECT
public:
    TOpenMapDlg(TMapLibrary& library, QWidget* parent);
    /// Keeps the widths of the columns for the next time.
    ~TOpenMapDlg() override;

    TMapLibraryPanel& Panel() const { return *panel_; }
    /// The folder to show first, such as one that `GetSelectedFolder` gave after an earlier choice; the first
    /// top-level folder when the path is empty or names no folder.
    void SelectFolder(const QString& path);
    /// The path of the folder shown, empty when there is none.
    QString GetSelectedFolder() const;
    /// After OK: the map chosen, ready to be opened; null when another map opened in its place.
    TCvnMapInfo* ChosenMap() const;

    /// While a name is being typed, OK ends the typing with the new name and Cancel with the old one; the dialog
    /// stays open. With no map chosen, OK asks whether to choose again (Retry) or to give up (Abort, which closes as
    /// Cancel).
    void accept() override;
    void reject() override;

protected:
    /// Makes the chosen map ready to be opened, as by downloading it; declined or failed, the choice stays open.
    void Apply() override;
    void showEvent(QShowEvent* event) override;

private:
    void ShowStartFolder();
    /// The names take what the scale and the date leave, unless the user gave them a width before.
    void FitNameColumn();

    TMapLibrary& library_;
    TMapLibraryPanel* panel_;
    QString startFolder_;
    /// From the showing on.
    std::optional<TKeptCurrentFolder> keptFolder_;
    TCvnMapInfo* chosen_ = nullptr;
};
