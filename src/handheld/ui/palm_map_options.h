#pragma once

#include <QString>

#include <array>
#include <functional>
#include <span>

#include "core/translate.h"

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

}  // namespace PalmMapOptions
