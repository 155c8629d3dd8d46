/*
 * Keeps the offered datums in datums_ and rebuilds the visible entries from it after each change,
 * adding one entry that opens the picker. Datums are matched by name. A choice by the user goes
 * through Choose, which reorders the list and stores the names; SetDatum stores nothing.
 */
#include "geodesy/ui/datum_combo_box.h"

#include <QPainter>
#include <QStyledItemDelegate>

#include "core/translate.h"
#include "core/ui/message_box.h"
#include "geodesy/datums/display_datums.h"
#include "geodesy/ui/datum_dialog.h"

namespace {

/// Sets the last entry off from the datums: bold, under a line.
class TLastEntryDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        if (index.row() + 1 < index.model()->rowCount()) return QStyledItemDelegate::paint(painter, option, index);
        QStyleOptionViewItem bold = option;
        bold.font.setBold(true);
        QStyledItemDelegate::paint(painter, bold, index);
        // QRect counts both corners, so two in the same row give a line one pixel high.
        painter->fillRect(QRect(option.rect.topLeft(), option.rect.topRight()), option.palette.mid());
    }
};

}  // namespace

TDatumComboBox::TDatumComboBox(QWidget* parent) : QComboBox(parent) {
    setItemDelegate(new TLastEntryDelegate(this));
    setSizeAdjustPolicy(AdjustToMinimumContentsLengthWithIcon);
    setMinimumContentsLength(28);
    for (const TDatum* datum : RecentDatums()) datums_.push_back(*datum);
    if (std::ranges::count(datums_, DefaultDatum().Name, &TDatum::GetName) == 0) datums_.push_back(DefaultDatum());
    SetDatum(DefaultDatum());
    // The activated signal comes from the user's choices alone, so setCurrentIndex in Refill does
    // not lead back here.
    connect(this, &QComboBox::activated, this, [this](int index) { ReportErrors([&] { Choose(index); }); });
}

// A listed datum of the same name is overwritten in place, so that the caller's version is the one
// in use.
void TDatumComboBox::SetDatum(const TDatum& datum) {
    const auto listed = std::ranges::find(datums_, datum.GetName(), &TDatum::GetName);
    if (listed == datums_.end()) {
        PutFirst(datum);
    } else {
        *listed = datum;
        selected_ = listed - datums_.begin();
    }
    Refill();
}

void TDatumComboBox::Choose(int index) {
    // The index just past the datums is the entry that opens the picker.
    const TDatum* datum = index < std::ssize(datums_) ? &datums_[index] : ChooseDatum(this, &Datum());
    // After a cancel the box still shows that last entry; refilling puts the selected datum back.
    if (!datum) return Refill();
    PutFirst(*datum);
    Refill();
    QStringList names;
    for (const TDatum& listed : datums_) names << listed.GetName();
    SetRecentDatums(names);
}

// Taken by value: Choose passes an element of datums_, which the erasure below would destroy.
void TDatumComboBox::PutFirst(TDatum datum) {
    std::erase_if(datums_, [&](const TDatum& listed) { return listed.GetName() == datum.GetName(); });
    datums_.insert(datums_.begin(), std::move(datum));
    if (datums_.size() > MaxRecentDatums) datums_.resize(MaxRecentDatums);
    selected_ = 0;
}

void TDatumComboBox::Refill() {
    clear();
    for (const TDatum& datum : datums_) addItem(datum.GetName());
    addItem(Translate("G04010", "Other..."));
    setCurrentIndex(selected_);
}
