#pragma once

#include <functional>
#include <optional>

#include "platform/settings.h"

class QCheckBox;
class QHBoxLayout;
class QLabel;
class QPushButton;
class TCvnBaseRoute;
class TColorButton;

// Choices that the libraries' dialogs make for these windows. Each gives nothing when the user cancels.

struct TChosenRoute {
    QString Name;
    const TCvnBaseRoute* Route;
};

using TRouteChooser = std::function<std::optional<TChosenRoute>(QWidget* parent)>;
/// The names are relative to the icons folder.
using TIconChooser = std::function<std::optional<QString>(QWidget* parent, const QString& current)>;

// Controls that store their setting at once and then call `changed`.

QCheckBox* MakeSettingBox(QWidget* parent, const QString& objectName, const QString& caption,
                          const TSetting<bool>& setting, std::function<void()> changed = {});
QWidget* MakeSettingSpin(QWidget* parent, const QString& objectName, const TSetting<int>& setting, int lowest,
                         int highest, const QString& suffix, std::function<void()> changed);
QWidget* MakeSettingColor(QWidget* parent, const QString& objectName, const TSetting<QColor>& setting,
                          std::function<void()> changed);
/// Shows the icon, and asks `chooser` for another. While that is empty, a picture of the icons folder is asked for.
QPushButton* MakeSettingIcon(QWidget* parent, const QString& objectName, const QString& caption,
                             const TSetting<QString>& setting, const TIconChooser& chooser,
                             std::function<void()> changed);

/// Calls `apply` now, and again whenever the user changes the settings, while `owner` lives.
void FollowSettings(QObject& owner, std::function<void()> apply);

/// `value` rounded to so many decimals of `unit`, for a field that shows it in that unit.
double RoundedIn(double value, double unit, int decimals);

/// For text that may come from outside: never markup, and wrapped.
QLabel* MakePlainLabel(QWidget* parent, const QString& objectName);
/// A null stands for the room that is left.
QHBoxLayout* RowOf(std::initializer_list<QWidget*> widgets);
