#pragma once

#include <QString>

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>

#include "core/translate.h"
#include "handheld/palm/palm_transfer.h"

class QCheckBox;
class QComboBox;
class QFormLayout;
class QSpinBox;
class QWidget;

/// The controls of the options that a map takes on its way to a Palm handheld, shared by the library window and
/// the export dialog.
namespace PalmMapOptions {

struct TItem {
    TText Caption;
    int Code;
};

inline const TItem ColourItems[] = {{TText{"F0306350", "4 Shades of Grey"}, 1},
                                    {TText{"F0306360", "16 Shades of Grey"}, 2},
                                    {TText{"F0306375", "16 Color"}, 8},
                                    {TText{"F0306380", "256 Color"}, 4}};

/// Each caption translated, with its code as the item's data.
void FillCodeCombo(QComboBox& combo, std::span<const TItem> items);

/// The small, middle and large scale: a switch each, and its zoom in per cent, which only the switch enables.
struct TScaleRows {
    std::array<QCheckBox*, 3> Boxes{};
    std::array<QSpinBox*, 3> Spins{};
};
/// Adds the three rows to the form; `changed` hears of every switch and value.
TScaleRows AddScaleRows(QWidget* parent, QFormLayout& form, const std::function<void()>& changed);

/// The colours, the compression and the three scales of a map, shown from and written back to whatever keeps them
/// (the library's defaults, one map).
struct TMapOptionRows {
    QComboBox* Colours = nullptr;
    QComboBox* Compression = nullptr;
    TScaleRows Scales;

    void Show(int pixelFormat, int compression, const TScaleBoxes& boxes);
    TScaleBoxes ChosenScales() const;
    /// A combo box with nothing chosen leaves its code as it was.
    template <class Keeper>
    void ApplyTo(Keeper& keeper) const {
        if (const auto code = ChosenCode(*Colours)) keeper.SetPixelFormat(*code);
        if (const auto code = ChosenCode(*Compression)) keeper.SetCompression(*code);
        keeper.SetZoomLevels(ChosenScales().ZoomLevels());
    }

private:
    static std::optional<std::uint8_t> ChosenCode(const QComboBox& combo);
};

/// Adds the rows to the form: the combo boxes' object names begin with `namePrefix`, the compression offers
/// `compressions`, `changed` hears of every choice, and `middleRows` adds the caller's rows between the codes and the
/// scales.
TMapOptionRows AddMapOptionRows(QWidget* parent, QFormLayout& form, const QString& namePrefix,
                                std::span<const TItem> compressions, const std::function<void()>& changed,
                                const std::function<void()>& middleRows = {});

}  // namespace PalmMapOptions
