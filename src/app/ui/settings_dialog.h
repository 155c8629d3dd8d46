/*
 * Declares the base that ties controls to settings. Each Make function creates a control, shows
 * the current value and queues a step through OnOk that writes the value back. Controls that need
 * more than this are made by the derived class, which queues its own step.
 */
#pragma once

#include <QCheckBox>
#include <QComboBox>
#include <QSpinBox>

#include "core/ui/dialog.h"
#include "platform/settings.h"

/// A dialog of two columns whose controls each show a setting, and store it when OK is pressed.
class TSettingsDialog : public TDialog {
protected:
    // The values serve as indexes into columns_, so their order and number must match that array.
    enum class Column { Left, Right };

    TSettingsDialog(QWidget* parent, const QString& objectName, const QString& title, int helpContext);

    QFormLayout& AddGroup(Column column, const QString& title);
    // Steps run in the order they were added, so one that reads a setting written by another must
    // be added after it.
    void OnOk(std::function<void()> store) { stores_.push_back(std::move(store)); }
    void Apply() override;

    QCheckBox* MakeSwitch(const QString& objectName, const QString& caption, const TSetting<bool>& setting);
    QSpinBox* MakeSpin(const QString& objectName, const TSetting<int>& setting, int lowest, int highest,
                       const QString& suffix = {});
    /// `Value` is what the setting holds: an enumeration, a number or a switch.
    template <class Value>
    QComboBox* MakeChoice(const QString& objectName, const std::vector<std::pair<QString, Value>>& choices,
                          Value current, std::function<void(Value)> store) {
        auto* box = Make<QComboBox>(this, objectName);
        for (const auto& [text, value] : choices) box->addItem(text, static_cast<int>(value));
        // A value that is not among the choices shows the first one, and OK then stores that one.
        box->setCurrentIndex(std::max(box->findData(static_cast<int>(current)), 0));
        OnOk([box, store] { store(static_cast<Value>(box->currentData().toInt())); });
        return box;
    }
    // Value comes from the setting's Get alone. The type_identity_t keeps the choices out of the
    // deduction, so callers can pass a plain braced list.
    template <class Setting, class Value = decltype(std::declval<Setting>().Get())>
    QComboBox* MakeChoice(const QString& objectName, const Setting& setting,
                          const std::vector<std::pair<QString, std::type_identity_t<Value>>>& choices) {
        return MakeChoice<Value>(objectName, choices, setting.Get(), [setting](Value value) { setting.Set(value); });
    }

private:
    std::array<QVBoxLayout*, 2> columns_{};
    // The steps hold pointers to controls, so they may run only while the dialog's controls exist.
    std::vector<std::function<void()>> stores_;
};
