#pragma once

#include <QAbstractTableModel>

#include <memory>
#include <vector>

#include "core/ui/dialog.h"
#include "places/place_names.h"

class QLineEdit;
class QTableView;

/// The place-name files that the user imported, and the places found in them.
class TPlaceNames : public QAbstractTableModel {
    Q_OBJECT
public:
    TPlaceNames();

    /// Remembers the file and opens it. Throws when it is not a place-name file.
    void AddFile(const QString& path);
    QStringList Files() const;
    /// Lists every place whose search name begins with the text, ignoring case, over all files.
    void Search(const QString& text);
    /// Throws ECloError for a row that is no place.
    TCloRec GetPlaceRecord(int row);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    std::vector<std::unique_ptr<TCloReader>> readers_;
    TPlaceIndex index_;
};

/// Finds places by name and hands the chosen one to the map or the waypoints.
class TPlaceNamesWindow : public TToolWindow {
    Q_OBJECT
public:
    TPlaceNamesWindow(TPlaceNames& names, QWidget* parent);

    /// The index row of the selected grid row; -1 for none.
    int GetSelectedPlaceRow() const;

signals:
    void ShowPlace(const TCloRec& place);
    void CreateWaypoint(const TCloRec& place);

private:
    void Act(bool waypoint);

    TPlaceNames& names_;
    QLineEdit* search_;
    QTableView* grid_;
};

/// Turns a text file of places, one a line as name, latitude and longitude in decimal degrees and optionally code and
/// comment, separated by tabs, into a place-name file. Throws EFileError or EBadData.
void ImportPlaceNames(const QString& textPath, const QString& cloPath);
