#pragma once

#include <functional>

#include "core/ui/dialog.h"

class QCheckBox;
class QLineEdit;
class QListWidget;
class QSlider;
class TCvnFeatureList;

/// Shows, hides, fades, renames, deletes and restores the layers on the globe. Deleted layers go for good, with their
/// images, only when the window closes; until then Restore All brings them back.
class TFormShowTransparency : public TDialog {
public:
    /// Either callback may be empty.
    TFormShowTransparency(QWidget* parent, TCvnFeatureList& layers, std::function<void()> opacityChanged,
                          std::function<void()> visibilityChanged);

    /// Does nothing for an empty list.
    static void Execute(QWidget* parent, TCvnFeatureList& layers, std::function<void()> opacityChanged = {},
                        std::function<void()> visibilityChanged = {});

    void done(int result) override;

private:
    void FillList();
    void ShowCurrent();
    std::vector<int> SelectedLayers() const;
    void ShowLayerChanged();
    void TransparencyChanged();
    void NameEdited();
    void DeleteSelected();
    void DeleteAll();
    void RestoreAll();

    TCvnFeatureList& layers_;
    std::function<void()> opacityChanged_;
    std::function<void()> visibilityChanged_;
    bool filling_ = false;
    /// The layer whose name the name box shows, and which typing there renames; -1 for none.
    int shownLayer_ = -1;
    bool allDeleted_ = false;
    QListWidget* list_;
    QLineEdit* nameEdit_;
    QCheckBox* showCheck_;
    QSlider* transparency_;
    QPushButton* deleteButton_;
    QPushButton* deleteAllButton_;
    QPushButton* restoreButton_;
};
