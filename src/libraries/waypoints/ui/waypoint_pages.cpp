/*
 * Shows the selected waypoints in tabs for details, description and links, beside a list of those
 * near the boat. Show is the entry point: it fills the tabs for one waypoint, blanks the text for
 * none or several, and remembers the selection through weak references. The Locked and Hidden
 * boxes act on that remembered selection. Choices in the proximity list and the Edit button leave
 * as signals, for the owner to act on.
 */
#include "libraries/waypoints/ui/waypoint_pages.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSortFilterProxyModel>
#include <QTreeView>

#include "core/tools/text_fields.h"
#include "core/translate.h"
#include "core/ui/dialog.h"
#include "core/ui/icons.h"
#include "core/units/measurement_text.h"
#include "geodesy/text/location_text.h"
#include "libraries/waypoints/proximity_watch.h"
#include "libraries/waypoints/ui/links_page.h"
#include "platform/stored_text.h"

namespace {

/// Nearest first, with an arrow towards each.
class TProximityList : public QSortFilterProxyModel {
public:
    TProximityList(TProximityWatch& watch, QObject* parent) : QSortFilterProxyModel(parent) {
        setSourceModel(&watch);
        setSortRole(TProximityWatch::OrderRole);
        // A proxy keeps the order of its source until sort is called once; after that it sorts by
        // the role set above.
        sort(0);
    }

    QVariant data(const QModelIndex& index, int role) const override {
        if (role != Qt::DecorationRole || index.column() != TProximityWatch::DistanceColumn) {
            return QSortFilterProxyModel::data(index, role);
        }
        const int sector = index.data(TProximityWatch::SectorRole).toInt();
        // Sectors count from 1, so sector 1 takes the first arrow, up, and sector 3 the third,
        // right. Zero or less means no direction, and no arrow.
        return sector > 0 ? arrows_[sector - 1] : QVariant();
    }

private:
    // Clockwise from straight up in steps of 45 degrees; the order must match the sector numbers.
    const QIcon arrows_[8] = {ToolIcon("arrow-up"),         ToolIcon("arrow-up-right"), ToolIcon("arrow-right"),
                              ToolIcon("arrow-down-right"), ToolIcon("arrow-down"),     ToolIcon("arrow-down-left"),
                              ToolIcon("arrow-left"),       ToolIcon("arrow-up-left")};
};

QLabel* AddValue(QFormLayout& form, QWidget* page, const QString& name, const QString& caption) {
    auto* label = Make<QLabel>(page, name);
    // Comments may contain markup characters, which a label would otherwise try to interpret.
    label->setTextFormat(Qt::PlainText);
    // Ignoring the text's width keeps a long value from forcing the whole page wider.
    label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    label->setContextMenuPolicy(Qt::ActionsContextMenu);
    label->addAction(MakeAction(label, "CopyAction", Translate("Waypoints.Copy", "Copy"), {},
                                [label] { QApplication::clipboard()->setText(label->text()); }));
    form.addRow(caption, label);
    return label;
}

// Sums up a flag over the selection. Of three waypoints, none set gives unchecked, three checked,
// and one or two the partial state. An empty selection gives an unchecked, disabled box.
void ShowFlag(QCheckBox& box, const std::vector<TCvnWP*>& selected, bool (TCvnWP::*flag)() const) {
    const std::size_t set = std::ranges::count_if(selected, flag);
    box.setEnabled(!selected.empty());
    // Qt turns the third state on by itself when a box is set to partially checked, so it is taken
    // back before each new selection.
    box.setTristate(false);
    box.setCheckState(set == 0 ? Qt::Unchecked : set == selected.size() ? Qt::Checked : Qt::PartiallyChecked);
}

}  // namespace

TWaypointPages::TWaypointPages(TWaypointLibrary& library, TProximityWatch& watch, QWidget* parent)
    : QTabWidget(parent),
      library_(library),
      description_(Make<QPlainTextEdit>(this, "DescriptionMemo")),
      links_(Make<TLinksPage>(this, "LinksPage")) {
    description_->setReadOnly(true);
    addTab(MakeDetailsPage(), Translate("Waypoints.Waypoints", "Waypoints"));
    addTab(description_, Translate("G00891", "Description"));
    addTab(links_, Translate("Waypoints.Links", "Links"));
    addTab(MakeProximityPage(watch), Translate("Proximity.Radius", "Proximity"));
}

QWidget* TWaypointPages::MakeDetailsPage() {
    auto* page = Make<QWidget>(this, "DetailsPage");
    auto* form = new QFormLayout;
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    location_ = AddValue(*form, page, "LocationLabel", Translate("Waypoints.LocationLabel", "Location:"));
    altitude_ = AddValue(*form, page, "AltitudeLabel", Translate("Waypoints.AltitudeLabel", "Altitude:"));
    date_ = AddValue(*form, page, "DateLabel", Translate("Waypoints.DateLabel", "Date:"));
    comment_ = AddValue(*form, page, "CommentLabel", Translate("Waypoints.CommentLabel", "Comment:"));
    locked_ = MakeFlagBox("LockedCheckBox", Translate("Waypoints.Locked", "Locked"), &TCvnWP::SetLocked);
    hidden_ = MakeFlagBox("HiddenCheckBox", Translate("Waypoints.Hidden", "Hidden"), &TCvnWP::SetHidden);
    editButton_ = MakeButton(page, "EditButton", Translate("Waypoints.Edit", "Edit..."), [this] { emit OnEdit(); });

    auto* side = new QVBoxLayout;
    // The boxes were made with the tab widget as parent; this layout moves them onto the page.
    for (QWidget* control : std::initializer_list<QWidget*>{locked_, hidden_, editButton_}) side->addWidget(control);
    side->addStretch();
    auto* layout = new QHBoxLayout(page);
    layout->addLayout(form, 1);
    layout->addLayout(side);
    return page;
}

// Listens to clicked, which the user causes, and not to state changes, so ShowFlag can set the box
// without writing to the waypoints.
QCheckBox* TWaypointPages::MakeFlagBox(const QString& name, const QString& caption, void (TCvnWP::*set)(bool)) {
    auto* box = Make<QCheckBox>(this, name, caption);
    connect(box, &QCheckBox::clicked, this, [this, box, set] {
        // A click on a partly checked box makes it checked, so a mixed selection becomes all on
        // first. Dropping the third state afterwards lets further clicks switch between on and
        // off.
        const bool on = box->checkState() == Qt::Checked;
        box->setTristate(false);
        const TTreeUpdate update(library_);
        // Loops over a copy, because Show clears `selected_` and would break the loop if a change
        // led back to it. Waypoints deleted since the selection was made fail to lock and are
        // skipped.
        for (const auto& entry : std::vector(selected_)) {
            if (const auto waypoint = entry.lock()) std::invoke(set, *waypoint, on);
        }
    });
    return box;
}

QWidget* TWaypointPages::MakeProximityPage(TProximityWatch& watch) {
    auto* view = Make<QTreeView>(this, "ProximityList");
    auto* list = new TProximityList(watch, view);
    view->setModel(list);
    view->setRootIsDecorated(false);
    view->setUniformRowHeights(true);
    view->header()->setSectionResizeMode(QHeaderView::Stretch);
    // The view's rows are sorted, so an index must be mapped back before its row means anything to
    // the watch. The watch is captured by reference and has to outlive the view.
    const auto waypointAt = [&watch, list](const QModelIndex& index) {
        return watch.WaypointAt(list->mapToSource(index).row());
    };
    // Only the user's own choice counts: the current row also moves when a waypoint is deleted.
    connect(view->selectionModel(), &QItemSelectionModel::currentChanged, this, [=, this](const QModelIndex& index) {
        if (TCvnWP* waypoint = view->hasFocus() ? waypointAt(index) : nullptr) emit OnPick(*waypoint);
    });
    connect(view, &QTreeView::activated, this, [=, this](const QModelIndex& index) {
        if (TCvnWP* waypoint = waypointAt(index)) emit OnActivate(*waypoint);
    });
    return view;
}

void TWaypointPages::Show(const std::vector<TCvnWP*>& selected) {
    selected_.clear();
    for (const TCvnWP* waypoint : selected) selected_.push_back(library_.Share(waypoint));
    // Null for none and for several: the details apply to a single waypoint.
    const TCvnWP* one = selected.size() == 1 ? selected.front() : nullptr;
    location_->setText(one ? FormatLocation(one->Location()) : QString());
    altitude_->setText(one ? FormatDepth(one->Altitude) : QString());
    date_->setText(one ? FormatDateTimeOrNA(one->Time) : QString());
    comment_->setText(one ? TruncateAtLineBreak(one->Comment()) : QString());
    // An empty value has nothing to copy.
    for (QLabel* value : {location_, altitude_, date_, comment_}) {
        for (QAction* copy : value->actions()) copy->setEnabled(!value->text().isEmpty());
    }
    // Setting the same text again would lose the reader's place in it.
    const QString description = one ? SplitLines(one->Description).join('\n') : QString();
    if (description != description_->toPlainText()) description_->setPlainText(description);
    ShowFlag(*locked_, selected, &TCvnWP::Locked);
    ShowFlag(*hidden_, selected, &TCvnWP::Hidden);
    editButton_->setEnabled(one);
    links_->Show(library_.Share(one));
}

// The search runs forward from the cursor, so it is put at the start first. By default find
// ignores case, as MatchText does, and selects what it finds.
void TWaypointPages::ShowInDescription(const QString& text) {
    setCurrentWidget(description_);
    description_->moveCursor(QTextCursor::Start);
    description_->find(text);
}
