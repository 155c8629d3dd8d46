#pragma once

#include <QCheckBox>

#include <array>

#include "core/ui/dialog.h"
#include "vector/streets/street_data.h"

/// The switches of the street-map options, in the order of the dialog.
enum class TStreetOption {
    Air,
    City,
    County,
    Highway,
    Hydro,
    Landmark,
    State,
    ShadeCounty,
    ShadeMcd,
    ShadePlace,
    ShadeState,
    AutoQuery,
};
inline constexpr int StreetOptionCount = 12;
using TStreetOptions = std::array<bool, StreetOptionCount>;

/// "Map Options": the map elements, shading and auto-query switches of a street map. It only carries values.
class TCvnCMOptionsDialog : public TDialog {
    Q_OBJECT
public:
    explicit TCvnCMOptionsDialog(QWidget* parent);

    /// All false after creation.
    TStreetOptions Options{};
    /// The switches that the map has; the others are shown unchecked and cannot be changed.
    TStreetOptions Offered{true, true, true, true, true, true, true, true, true, true, true, true};

protected:
    void showEvent(QShowEvent* event) override;
    void Apply() override;

private:
    std::array<QCheckBox*, StreetOptionCount> boxes_{};
};

/// "Map Data Not Found": lets the user point to a street-map data folder that has moved.
class TFindMapDataDlg : public TDialog {
    Q_OBJECT
public:
    explicit TFindMapDataDlg(QWidget* parent);

    /// Set before showing it: the folder below the chosen one where the data may lie, and the folders not looked for.
    QString SubFolder = QStringLiteral("USAMaps");
    TStreetFolderSkips Skips{};
    /// After OK: the data folder.
    QString FoundFolder;

private:
    void Find();
};
