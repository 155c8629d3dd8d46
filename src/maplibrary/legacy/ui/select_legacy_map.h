#pragma once

#include "core/ui/dialog.h"
#include "maplibrary/legacy/legacy_library.h"

class QLineEdit;
class QToolButton;
class QTreeWidget;

/// "Select Map": picks one map of the older library, by name, image file or scale.
class TSelectCvn2Dlg : public TDialog {
    Q_OBJECT
public:
    explicit TSelectCvn2Dlg(QWidget* parent = nullptr);

    /// Fills the list; the maps stay the caller's.
    void SetMapList(const std::vector<TCvn2Map*>& maps);
    /// After OK.
    TCvn2Map* ChosenMap() const { return chosen_; }
    /// Sorts by a column as a click on its header does.
    void SortByColumn(int column);

    void accept() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void Fill();
    bool Precedes(const TCvn2Map* a, const TCvn2Map* b) const;
    void ShowAsList(bool list);

    std::vector<TCvn2Map*> all_;
    std::vector<TCvn2Map*> shown_;
    int sortColumn_ = -1;
    bool descending_ = false;
    TCvn2Map* chosen_ = nullptr;
    QLineEdit* findEdit_;
    QToolButton* iconButton_;
    QToolButton* reportButton_;
    QTreeWidget* mapList_;
};

/// The map chosen in the dialog; null when the library holds none or the user cancels.
TCvn2Map* SelectMap(QWidget* parent, const TCvn2Lib& library);
