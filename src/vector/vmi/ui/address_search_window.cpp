/*
 * Runs the search for cities and streets: two pages of edits make a query, and the answer comes
 * back as a sortable list. Search prepares query_ and calls OnFindCity or OnFindStreet; the host
 * reads Query and hands the answer to SearchAddress, which fills the page then in front. Both
 * pages share the query, the sort column and its direction, and PageChanged carries the typed text
 * across. The settings are read near the end of construction, before page changes are followed,
 * and written in the destructor.
 */
#include "vector/vmi/ui/address_search_window.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "core/translate.h"
#include "core/ui/dialog.h"
#include "core/ui/help_button.h"
#include "core/ui/message_box.h"
#include "geodesy/text/location_text.h"
#include "platform/errors.h"
#include "platform/settings.h"

namespace {

// Handed to OnGoTo together with the hit, so that a street opens at another scale than a whole
// city.
constexpr double CityScale = 50000;
constexpr double StreetScale = 10000;
constexpr int HelpContext = 2830;

bool IsEnglish() {
    return LanguageOfCode(GetLanguageCode()) == Language::English;
}

Settings SearchSettings() {
    return AppSettings("Search");
}

// The order must match the headers in MakePage. The street page puts Street and District in front,
// so a city column lies two further right there, which the sort numbers build on.
QStringList ColumnsOf(const TAddressHit& hit, TAddressPage page) {
    const QString location = FormatLocation(hit.Position);
    if (page == TAddressPage::Cities) return {hit.City, hit.State, hit.Country, location};
    return {hit.Street, hit.District, hit.City, hit.State, hit.Country, location};
}

/// A hit that sorts by the text of the list's sort column without regard to case.
class THitItem : public QTreeWidgetItem {
public:
    using QTreeWidgetItem::QTreeWidgetItem;

    bool operator<(const QTreeWidgetItem& other) const override {
        // An item outside a tree has no sort column to ask for, so its first column decides.
        const int column = treeWidget() ? treeWidget()->sortColumn() : 0;
        return text(column).compare(other.text(column), Qt::CaseInsensitive) < 0;
    }
};

}  // namespace

TVmiSearchForm::TVmiSearchForm(QWidget* parent) : QDialog(parent) {
    setObjectName("AddressSearchWindow");
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(Translate("F0400100", "Find Cities and Streets"));
    auto* layout = new QVBoxLayout(this);
    pages_ = Make<QTabWidget>(this, "AddressPages");
    pages_->addTab(MakePage(cities_, TAddressPage::Cities), Translate("F0400110", "Find City"));
    pages_->addTab(MakePage(streets_, TAddressPage::Streets), Translate("F0400120", "Find Street"));
    layout->addWidget(pages_);
    auto* buttons = Make<QDialogButtonBox>(this, "AddressButtons");
    buttons->addButton(MakeButton(this, "GoToButton", Translate("F0400210", "Go To"),
                                  [this] {
                                      const TAddressHit* hit = SelectedHit();
                                      // Without a selected row, or with a host that set no
                                      // callback, the button does nothing.
                                      if (!hit || !OnGoTo) return;
                                      OnGoTo(hit->Position, Page() == TAddressPage::Cities ? CityScale : StreetScale);
                                  }),
                       QDialogButtonBox::ActionRole);
    buttons->addButton(MakeButton(this, "WaypointButton", Translate("F0400220", "Waypoint"),
                                  [this] {
                                      const TAddressHit* hit = SelectedHit();
                                      if (hit && OnMakeWaypoint) OnMakeWaypoint(hit->Position);
                                  }),
                       QDialogButtonBox::ActionRole);
    buttons->addButton(Translate("G09870", "&Close"), QDialogButtonBox::RejectRole)->setObjectName("CloseButton");
    buttons->addButton(Translate("G00140", "&Help..."), QDialogButtonBox::HelpRole)->setObjectName("HelpButton");
    connect(buttons, &QDialogButtonBox::helpRequested, this, [] { ShowHelp(HelpContext); });
    SetHelpContext(*this, HelpContext);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::close);
    layout->addWidget(buttons);
    // Comes after the pages exist, whose controls it fills, and before currentChanged is
    // connected: setting the stored tab would otherwise run PageChanged, which replaces the query
    // just read with the still empty edits.
    LoadSettings();
    connect(pages_, &QTabWidget::currentChanged, this, &TVmiSearchForm::PageChanged);
    // PageChanged did not run for the opening page, so its Search button is set here.
    MakeSearchDefault(Current());
    resize(720, 460);
}

TVmiSearchForm::~TVmiSearchForm() {
    // The child widgets still stand here, as QWidget's destructor deletes them after this body has
    // run.
    SaveSettings();
}

// Builds one page into the given struct. The city page leaves Street and District null, which the
// other methods test for. The header's click handler keeps a reference to the struct, so it must
// live as long as the window, as the two members do.
QWidget* TVmiSearchForm::MakePage(TPage& page, TAddressPage kind) {
    const bool streets = kind == TAddressPage::Streets;
    const QString prefix = streets ? "Street" : "City";
    page.Widget = Make<QWidget>(this, prefix + "Page");
    auto* layout = new QVBoxLayout(page.Widget);
    auto* form = new QFormLayout;
    const auto edit = [&](const char* name, const TText& caption) {
        auto* line = Make<QLineEdit>(page.Widget, prefix + name + "Edit");
        form->addRow(Translate(caption), line);
        return line;
    };
    if (streets) {
        page.Street = edit("Street", TText{"F0400130", "Street"});
        page.District = edit("District", TText{"F0400140", "Postal"});
    }
    page.City = edit("City", TText{"F0400150", "City"});
    page.State = edit("State", TText{"F0400160", "State/Prov."});
    page.Country = edit("Country", TText{"F0400170", "Country"});
    layout->addLayout(form);
    auto* row = new QHBoxLayout;
    page.WholeWords = Make<QCheckBox>(page.Widget, prefix + "WholeWords", Translate("F0400190", "Whole Words Only"));
    page.Remember = Make<QCheckBox>(page.Widget, prefix + "RememberQuery", "Remember Query");
    auto* search =
        MakeButton(page.Widget, prefix + "SearchButton", Translate("F0400180", "Search"), [this] { Search(); });
    row->addWidget(page.WholeWords);
    row->addWidget(page.Remember);
    row->addStretch();
    row->addWidget(search);
    layout->addLayout(row);
    page.Hits = Make<QTreeWidget>(page.Widget, prefix + "Hits");
    page.Hits->setRootIsDecorated(false);
    QStringList headers;
    if (streets) headers << Translate("F0400130", "Street") << Translate("F0400140", "Postal");
    headers << Translate("F0400150", "City") << Translate("F0400160", "State/Prov.") << Translate("F0400170", "Country")
            << Translate("F0400200", "Location");
    page.Hits->setHeaderLabels(headers);
    // Sorting by the view itself stays off, so the header has to be made clickable for
    // sectionClicked to arrive; SortBy then does the sorting.
    page.Hits->header()->setSectionsClickable(true);
    connect(page.Hits->header(), &QHeaderView::sectionClicked, this,
            [this, &page](int column) { SortBy(page, column); });
    connect(page.Hits, &QTreeWidget::itemDoubleClicked, this, [this] {
        const TAddressHit* hit = SelectedHit();
        if (hit && OnGoTo) OnGoTo(hit->Position, Page() == TAddressPage::Cities ? CityScale : StreetScale);
    });
    layout->addWidget(page.Hits, 1);
    return page.Widget;
}

/// Return searches the page that is showing: a dialog has one default button, and each page has a Search button.
void TVmiSearchForm::MakeSearchDefault(TPage& page) {
    // Found by the end of the object name: CitySearchButton or StreetSearchButton.
    for (QPushButton* button : page.Widget->findChildren<QPushButton*>()) {
        if (button->objectName().endsWith("SearchButton")) button->setDefault(true);
    }
}

TAddressPage TVmiSearchForm::Page() const {
    return pages_->currentIndex() == 1 ? TAddressPage::Streets : TAddressPage::Cities;
}

TVmiSearchForm::TPage& TVmiSearchForm::Current() {
    return Page() == TAddressPage::Streets ? streets_ : cities_;
}

TAddressQuery TVmiSearchForm::Typed(const TPage& page) const {
    // Edits that the page lacks leave their fields empty.
    TAddressQuery typed;
    if (page.Street) typed.Street = page.Street->text();
    if (page.District) typed.District = page.District->text();
    typed.City = page.City->text();
    typed.State = page.State->text();
    typed.Country = page.Country->text();
    return typed;
}

void TVmiSearchForm::Search() {
    TPage& page = Current();
    saveQuery_ = page.Remember->isChecked();
    // From here query_ holds the prepared text, while the edits keep what was typed.
    query_ = PrepareAddressQuery(Typed(page), Page(), page.WholeWords->isChecked(), IsEnglish());
    const auto& ask = Page() == TAddressPage::Cities ? OnFindCity : OnFindStreet;
    if (ask) ask();
}

void TVmiSearchForm::SearchAddress(const QString& answer) {
    TPage& page = Current();
    page.Hits->clear();
    QString failure;
    // Takes the edits as they are when the answer arrives, not the prepared query. Found is
    // replaced while the list is empty, so no row is left with an index into the old hits.
    page.Found = ParseAddressAnswer(answer, Page(), IsEnglish(), Typed(page), page.WholeWords->isChecked(), &failure);
    for (std::size_t i = 0; i < page.Found.size(); ++i) {
        auto* item = new THitItem(page.Hits, ColumnsOf(page.Found[i], Page()));
        // Sorting moves the rows but not Found, so each row carries its index there.
        item->setData(0, Qt::UserRole, static_cast<int>(i));
    }
    // The stored sort column counts in the street page's columns. On the city page 3 (State)
    // becomes 1, while 0 (Street) gives -2 and is held to the first column.
    SortHits(page, std::clamp(sortColumn_ - (Page() == TAddressPage::Cities ? 2 : 0), 0, page.Hits->columnCount() - 1));
    // Chosen after the sort, so that it is the row on top.
    if (page.Hits->topLevelItemCount() > 0) page.Hits->setCurrentItem(page.Hits->topLevelItem(0));
    // The hits read before a damaged record stay listed.
    if (!failure.isEmpty()) throw ECorvane(failure);
}

void TVmiSearchForm::SortHits(TPage& page, int column) {
    const Qt::SortOrder order = sortAscending_ ? Qt::AscendingOrder : Qt::DescendingOrder;
    page.Hits->header()->setSortIndicatorShown(true);
    page.Hits->header()->setSortIndicator(column, order);
    page.Hits->sortItems(column, order);
}

// A click on the column in use turns the direction; another column keeps the present one. City is
// column 0 on the city page and counts as 2, its number on the street page, so the order carries
// over to the next list of the other page.
void TVmiSearchForm::SortBy(TPage& page, int column) {
    const int numbered = column + (&page == &cities_ ? 2 : 0);
    if (numbered == sortColumn_) {
        sortAscending_ = !sortAscending_;
    } else {
        sortColumn_ = numbered;
    }
    SortHits(page, column);
}

// The pointer leads into the page's Found and holds until the next answer or page change replaces
// that list. Null stands for no current row.
const TAddressHit* TVmiSearchForm::SelectedHit() {
    TPage& page = Current();
    const QTreeWidgetItem* item = page.Hits->currentItem();
    if (!item) return nullptr;
    const int index = item->data(0, Qt::UserRole).toInt();
    return index >= 0 && index < static_cast<int>(page.Found.size()) ? &page.Found[index] : nullptr;
}

void TVmiSearchForm::ShowQuery(TPage& page) {
    if (page.Street) page.Street->setText(query_.Street);
    if (page.District) page.District->setText(query_.District);
    page.City->setText(query_.City);
    page.State->setText(query_.State);
    page.Country->setText(query_.Country);
    page.Remember->setChecked(saveQuery_);
}

void TVmiSearchForm::PageChanged(int index) {
    // The tab widget already shows the new page, so the old one is known from shownPage_ alone.
    TPage& left = shownPage_ == 1 ? streets_ : cities_;
    TPage& entered = index == 1 ? streets_ : cities_;
    query_ = Typed(left);
    // The city page has no street or postal edit: those stay as the street page left them.
    if (!left.Street) query_.Street = streets_.Street->text();
    if (!left.District) query_.District = streets_.District->text();
    saveQuery_ = left.Remember->isChecked();
    entered.WholeWords->setChecked(left.WholeWords->isChecked());
    // The rows go before the hits that they index.
    left.Hits->clear();
    left.Found.clear();
    ShowQuery(entered);
    shownPage_ = index;
    MakeSearchDefault(entered);
}

void TVmiSearchForm::LoadSettings() {
    const Settings key = SearchSettings();
    saveQuery_ = key.ReadBool("Save Query", false);
    sortColumn_ = key.ReadInt("Sort Column", 0);
    sortAscending_ = key.ReadBool("Sort Ascending", true);
    const bool wholeWords = key.ReadBool("Whole Words", false);
    cities_.WholeWords->setChecked(wholeWords);
    streets_.WholeWords->setChecked(wholeWords);
    int tab = 0;
    // Without a remembered query the window opens on the cities with empty edits.
    if (saveQuery_) {
        query_ = {key.ReadString("Street"), key.ReadString("District"), key.ReadString("City"), key.ReadString("State"),
                  key.ReadString("Country")};
        tab = std::clamp(key.ReadInt("Tab", 0), 0, 1);
    }
    pages_->setCurrentIndex(tab);
    shownPage_ = tab;
    // Both pages, so that a stored street waits on its page while the window opens on the cities.
    ShowQuery(streets_);
    ShowQuery(Current());
    for (TPage* page : {&cities_, &streets_}) {
        const QString name = page == &cities_ ? "City Col %1" : "Street Col %1";
        for (int column = 0; column < page->Hits->columnCount(); ++column) {
            const int width = key.ReadInt(name.arg(column), 0);
            // 0 stands for a width that was not stored and leaves the column as it is.
            if (width > 0) page->Hits->setColumnWidth(column, width);
        }
    }
}

// Street and District are written from the street page alone, so closing on the city page leaves
// the stored ones. The sort column goes out in the street page's numbering.
void TVmiSearchForm::SaveSettings() {
    const Settings key = SearchSettings();
    TPage& page = Current();
    saveQuery_ = page.Remember->isChecked();
    key.WriteBool("Save Query", saveQuery_);
    key.WriteInt("Sort Column", sortColumn_);
    key.WriteBool("Sort Ascending", sortAscending_);
    key.WriteBool("Whole Words", page.WholeWords->isChecked());
    if (saveQuery_) {
        key.WriteInt("Tab", pages_->currentIndex());
        const TAddressQuery typed = Typed(page);
        if (page.Street) key.WriteString("Street", typed.Street);
        if (page.District) key.WriteString("District", typed.District);
        key.WriteString("City", typed.City);
        key.WriteString("State", typed.State);
        key.WriteString("Country", typed.Country);
    }
    for (TPage* each : {&cities_, &streets_}) {
        const QString name = each == &cities_ ? "City Col %1" : "Street Col %1";
        for (int column = 0; column < each->Hits->columnCount(); ++column) {
            key.WriteInt(name.arg(column), each->Hits->columnWidth(column));
        }
    }
}
