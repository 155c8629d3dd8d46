#pragma once

#include <QDialog>

#include <functional>

#include "vector/vmi/vmi_search.h"

class QCheckBox;
class QLineEdit;
class QTabWidget;
class QTreeWidget;

/// "Find Cities and Streets": prepares the query, shows the hits of the search indexes and hands a chosen one to the
/// host. It keeps its settings in the section "Search" and frees itself when closed.
class TVmiSearchForm : public QDialog {
    Q_OBJECT
public:
    explicit TVmiSearchForm(QWidget* parent);
    ~TVmiSearchForm() override;

    /// Fills the list of the page in front with an answer of the engine.
    void SearchAddress(const QString& answer);
    /// As prepared for the engine by the last "Search".
    const TAddressQuery& Query() const { return query_; }
    TAddressPage Page() const;

    std::function<void()> OnFindCity;
    std::function<void()> OnFindStreet;
    std::function<void(const TLatLong& position, double scale)> OnGoTo;
    std::function<void(const TLatLong& position)> OnMakeWaypoint;

private:
    struct TPage {
        QWidget* Widget = nullptr;
        QLineEdit* Street = nullptr;
        QLineEdit* District = nullptr;
        QLineEdit* City = nullptr;
        QLineEdit* State = nullptr;
        QLineEdit* Country = nullptr;
        QCheckBox* WholeWords = nullptr;
        QCheckBox* Remember = nullptr;
        QTreeWidget* Hits = nullptr;
        std::vector<TAddressHit> Found;
    };

    QWidget* MakePage(TPage& page, TAddressPage kind);
    TPage& Current();
    TAddressQuery Typed(const TPage& page) const;
    void Search();
    void PageChanged(int index);
    static void MakeSearchDefault(TPage& page);
    void ShowQuery(TPage& page);
    void SortBy(TPage& page, int column);
    /// Sorts by a column of the page in the stored direction, which the header shows.
    void SortHits(TPage& page, int column);
    const TAddressHit* SelectedHit();
    void LoadSettings();
    void SaveSettings();

    TPage cities_;
    TPage streets_;
    QTabWidget* pages_;
    TAddressQuery query_;
    bool saveQuery_ = false;
    int sortColumn_ = 0;
    bool sortAscending_ = true;
    int shownPage_ = 0;
};
