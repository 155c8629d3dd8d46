/*
 * Makes small controls bound to a stored setting, along with helpers for labels, rows and fields
 * that depend on the units. The check box, spin box and colour button are filled first and
 * connected afterwards, so showing the stored value neither writes it back nor calls `changed`; a
 * user's change goes through `Storing`.
 */
#include "gps/ui/controls.h"

#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>

#include "core/objects/observers.h"
#include "core/profile/icon_files.h"
#include "core/profile/program_folders.h"
#include "core/translate.h"
#include "core/ui/color_button.h"
#include "core/ui/dialog.h"
#include "core/ui/file_dialogs.h"
#include "platform/errors.h"

namespace {

// Stores first and calls `changed` second, so the callback already reads the new value. The
// setting is captured by copy, so a copy has to write to the same stored value.
template <class T>
auto Storing(const TSetting<T>& setting, std::function<void()> changed) {
    return [setting, changed = std::move(changed)](const T& value) {
        setting.Set(value);
        if (changed) changed();
    };
}

std::optional<QString> ChooseIconPicture(QWidget* parent) {
    const auto file = ChooseFileToOpen(parent, {Translate("Gps.ChooseIcon", "Choose Icon"),
                                                {Translate("Gps.IconFilter", "Icons (*.bmp *.png)")},
                                                GetIconsFolder()});
    if (!file) return std::nullopt;
    const QString name = QDir(GetIconsFolder()).relativeFilePath(file->Path).replace('/', '\\');
    // A picture in a subfolder gives a name like `marine\anchor.png`; a name that `FindIconFile`
    // cannot resolve is refused.
    if (!FindIconFile(name)) throw ECorvane(Translate("Gps.IconOutside", "The picture must be in the icons folder."));
    return name;
}

}  // namespace

QCheckBox* MakeSettingBox(QWidget* parent, const QString& objectName, const QString& caption,
                          const TSetting<bool>& setting, std::function<void()> changed) {
    auto* box = Make<QCheckBox>(parent, objectName, caption);
    box->setChecked(setting.Get());
    QObject::connect(box, &QCheckBox::toggled, Storing(setting, std::move(changed)));
    return box;
}

QWidget* MakeSettingSpin(QWidget* parent, const QString& objectName, const TSetting<int>& setting, int lowest,
                         int highest, const QString& suffix, std::function<void()> changed) {
    auto* spin = Make<QSpinBox>(parent, objectName);
    // The range comes before the value, since a spin box clips to its current range, which ends at
    // 99 by default.
    spin->setRange(lowest, highest);
    spin->setSuffix(suffix);
    spin->setValue(setting.Get());
    QObject::connect(spin, &QSpinBox::valueChanged, Storing(setting, std::move(changed)));
    return spin;
}

QWidget* MakeSettingColor(QWidget* parent, const QString& objectName, const TSetting<QColor>& setting,
                          std::function<void()> changed) {
    auto* button = Make<TColorButton>(parent, objectName);
    button->SetColor(setting.Get());
    QObject::connect(button, &TColorButton::ColorChanged, Storing(setting, std::move(changed)));
    return button;
}

QPushButton* MakeSettingIcon(QWidget* parent, const QString& objectName, const QString& caption,
                             const TSetting<QString>& setting, const TIconChooser& chooser,
                             std::function<void()> changed) {
    // `chooser` is held by reference and looked at on each click, so it can be assigned after the
    // button is made, but it must outlive the button.
    QPushButton* button = MakeButton(parent, objectName, caption, [=, &chooser] {
        const auto name = chooser ? chooser(parent, setting.Get()) : ChooseIconPicture(parent);
        if (name) Storing(setting, changed)(*name);
    });
    const auto showIcon = [=] { button->setIcon(QIcon(FindIconFile(setting.Get()).value_or(QString()))); };
    // Connected after the handler above, so it runs once the choice is stored and shows the new
    // icon.
    QObject::connect(button, &QPushButton::clicked, showIcon);
    if (!setting.Get().isEmpty()) showIcon();
    return button;
}

QLabel* MakePlainLabel(QWidget* parent, const QString& objectName) {
    auto* label = Make<QLabel>(parent, objectName);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    return label;
}

QHBoxLayout* RowOf(std::initializer_list<QWidget*> widgets) {
    auto* row = new QHBoxLayout;
    for (QWidget* widget : widgets) widget ? row->addWidget(widget) : row->addStretch();
    return row;
}

void FollowSettings(QObject& owner, std::function<void()> apply) {
    // The first call has to come before the move, which may leave `apply` empty.
    apply();
    QObject::connect(&SettingsObservers(), &TCvnNotifyEventHandlerList::Notified, &owner, std::move(apply));
}

double RoundedIn(double value, double unit, int decimals) {
    // The result stays in the scale of `value`: 1000 m at 1852 m a mile and three decimals has
    // steps of 1.852 m, and 539.96 steps round to 540, or 1000.08 m.
    const double step = unit / std::pow(10, decimals);
    return std::round(value / step) * step;
}
