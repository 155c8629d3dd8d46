/*
 * Keeps the imported place-name files open, finds places by the beginning of their name and shows
 * them in a grid, from which one can be sent on as a signal. A search stores only pairs of file
 * position and record number; the cells read their records back from the files through those pairs
 * whenever the view asks. The window holds no results itself: it passes the text to the model and
 * turns the current row into a place. The import at the end only writes a place-name file; opening
 * it is a separate step through the model.
 */
#include "places/ui/place_names_window.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTableView>

#include "core/translate.h"
#include "core/ui/message_box.h"
#include "platform/files.h"
#include "platform/settings.h"

namespace {

const char* const Section = "PlaceNames";

}  // namespace

TPlaceNames::TPlaceNames() {
    const Settings key = AppSettings(Section);
    // The settings are only read here. An entry that fails to open stays stored until AddFile next
    // writes the list.
    for (int i = 0, count = key.ReadInt("Count"); i < count; ++i) {
        const QString path = key.ReadString(QString("File%1").arg(i));
        try {
            readers_.push_back(std::make_unique<TCloReader>(path));
        } catch (const ECorvane&) {
            // A file that went away is forgotten.
        }
    }
}

QStringList TPlaceNames::Files() const {
    QStringList files;
    for (const auto& reader : readers_) files.append(reader->Path());
    return files;
}

// The reader is built before anything is stored, so a file that is refused leaves both the list
// and the settings as they were. Paths are compared as plain text.
void TPlaceNames::AddFile(const QString& path) {
    for (const auto& reader : readers_) {
        if (reader->Path() == path) return;
    }
    readers_.push_back(std::make_unique<TCloReader>(path));
    const Settings key = AppSettings(Section);
    // The whole list is written anew, so the numbers close up: if File1 of three did not open at
    // the start, the old File2 is now stored as File1.
    key.WriteInt("Count", static_cast<int>(readers_.size()));
    for (std::size_t i = 0; i < readers_.size(); ++i) key.WriteString(QString("File%1").arg(i), readers_[i]->Path());
}

void TPlaceNames::Search(const QString& text) {
    beginResetModel();
    index_.Clear();
    // A damaged file ends the search with its error, and the grid shows what was found before it.
    const auto finish = qScopeGuard([this] {
        // Runs on every way out, also when a record throws, so that each beginResetModel gets its
        // endResetModel.
        index_.Finish();
        endResetModel();
    });
    const QString wanted = text.trimmed().toUpper();
    // Every name starts with an empty text, so without this test a blank search would list all
    // places.
    for (std::size_t file = 0; file < readers_.size() && !wanted.isEmpty(); ++file) {
        TCloReader& reader = *readers_[file];
        for (int record = 0, count = reader.RecordCount(); record < count; ++record) {
            if (reader.GetRecord(record).SearchName.toUpper().startsWith(wanted)) {
                // The entry holds the position in readers_, so readers may only be added at the
                // end while results are held.
                index_.Append({static_cast<qint32>(file), record});
            }
        }
    }
}

TCloRec TPlaceNames::GetPlaceRecord(int row) {
    const TPlaceIndex::TEntry entry = index_.GetFeatureIndexEntry(row);
    if (entry.File < 0 || entry.File >= static_cast<int>(readers_.size())) {
        throw ECloError(Translate("G04480", "Invalid record index"));
    }
    return readers_[entry.File]->GetRecord(entry.Record);
}

int TPlaceNames::rowCount(const QModelIndex& parent) const {
    // A table's cells have no children, so a valid parent must give 0.
    return parent.isValid() ? 0 : index_.Count();
}

int TPlaceNames::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : 5;
}

QVariant TPlaceNames::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || role != Qt::DisplayRole) return {};
    try {
        // The record is read again for each cell, five times for a full row. The cast is needed
        // because GetPlaceRecord is not const.
        const TCloRec place = const_cast<TPlaceNames*>(this)->GetPlaceRecord(index.row());
        switch (index.column()) {
            case 0: return place.Name;
            case 1: {
                const QString designation = FeatureDesignation(place.Code);
                return designation.isEmpty() ? place.Code : designation;
            }
            case 2: return place.Comment;
            // A latitude below -90 stands for a place without a position and leaves the cell
            // empty; -90 itself is shown, as -90.00000.
            case 3: return place.Latitude < -90 ? QString() : QString::number(place.Latitude, 'f', 5);
            default: return place.Longitude < -180 ? QString() : QString::number(place.Longitude, 'f', 5);
        }
    } catch (const ECorvane&) {
        // An exception must not pass into the Qt view that called, so an unreadable record shows
        // as blank cells.
        return {};
    }
}

QVariant TPlaceNames::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
    switch (section) {
        case 0: return Translate("PlaceNames.Name", "Name");
        case 1: return Translate("PlaceNames.Code", "Kind");
        case 2: return Translate("PlaceNames.Comment", "Comment");
        case 3: return Translate("PlaceNames.Latitude", "Latitude");
        default: return Translate("PlaceNames.Longitude", "Longitude");
    }
}

// Only a reference to the model is kept, so it must outlive the window.
TPlaceNamesWindow::TPlaceNamesWindow(TPlaceNames& names, QWidget* parent)
    : TToolWindow(parent, "PlaceNamesWindow", Translate("PlaceNames.Title", "Place Names")), names_(names) {
    auto* layout = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    search_ = Make<QLineEdit>(this, "PlaceNameEdit");
    search_->setPlaceholderText(Translate("PlaceNames.Hint", "Beginning of a place name"));
    auto* find = MakeButton(this, "FindPlaceButton", Translate("PlaceNames.Find", "&Find"),
                            [this] { names_.Search(search_->text()); });
    connect(search_, &QLineEdit::returnPressed, find, &QPushButton::click);
    row->addWidget(search_, 1);
    row->addWidget(find);
    layout->addLayout(row);
    grid_ = Make<QTableView>(this, "PlaceGrid");
    grid_->setModel(&names_);
    grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid_->setSelectionMode(QAbstractItemView::SingleSelection);
    grid_->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    grid_->verticalHeader()->hide();
    connect(grid_, &QTableView::doubleClicked, this, [this] { Act(false); });
    layout->addWidget(grid_, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(
        MakeButton(this, "ShowPlaceButton", Translate("PlaceNames.Show", "&Show On Map"), [this] { Act(false); }));
    buttons->addWidget(
        MakeButton(this, "PlaceWaypointButton", Translate("POI00060", "Create Waypoint"), [this] { Act(true); }));
    layout->addLayout(buttons);
    resize(560, 420);
}

int TPlaceNamesWindow::GetSelectedPlaceRow() const {
    const QModelIndex current = grid_->currentIndex();
    if (!current.isValid() || current.row() >= names_.rowCount()) return -1;
    return current.row();
}

void TPlaceNamesWindow::Act(bool waypoint) {
    const int row = GetSelectedPlaceRow();
    if (row < 0) return;
    ReportErrors([&] {
        const TCloRec place = names_.GetPlaceRecord(row);
        // The same limits as in the grid: a place shown without a coordinate sends no signal.
        if (place.Latitude < -90 || place.Longitude < -180) return;
        if (waypoint) {
            emit CreateWaypoint(place);
        } else {
            emit ShowPlace(place);
        }
    });
}

void ImportPlaceNames(const QString& textPath, const QString& cloPath) {
    const QStringList lines =
        QString::fromUtf8(ReadWholeFile(textPath)).split(QRegularExpression("[\r\n]+"), Qt::SkipEmptyParts);
    TCloColumns columns;
    columns.Separator = '\t';
    // Columns count from 1. Decimal degrees go whole into the degrees columns, so no minutes are
    // assigned.
    columns.Numbers[TCloColumns::Name] = 1;
    columns.Numbers[TCloColumns::LatDegrees] = 2;
    columns.Numbers[TCloColumns::LonDegrees] = 3;
    columns.Numbers[TCloColumns::Code] = 4;
    columns.Numbers[TCloColumns::Comment] = 5;
    QStringList places;
    for (const QString& line : lines) {
        // Each line must give a position, so that a file that is no list of places is refused whole.
        ParseCloSeparatedRecord(line, columns);
        places.append(line);
    }
    // Reached only when every line parsed, so a bad line leaves the target unwritten. The lines go
    // in as text, with the columns they were checked against.
    SaveFile(cloPath, WriteCloFile(CloSeparatedType, places, columns));
}
