#pragma once

#include <QWidget>

#include "marine/ais/nmea_vdm.h"

class QCheckBox;
class QDoubleSpinBox;
class QGridLayout;

/// The controls of the Options and Display pages. Each changes its own setting at once, and all follow the settings.
class TAisOptionPages : public QObject {
public:
    TAisOptionPages(TCvnNmeaVdm& traffic, QWidget& owner);

    QWidget* MakeOptionsPage();
    QWidget* MakeDisplayPage();
    /// Also takes up a change of units.
    void LoadOptionControls();

private:
    template <class T>
    using TField = T TAisSettings::*;
    /// What a value is multiplied by for the user, and the name of that unit.
    using TUnit = std::pair<double, QString> (*)();

    void Change(const std::function<void(TAisSettings&)>& change);
    QCheckBox* Switch(const QString& name, const QString& caption, TField<bool> field,
                      const QList<QWidget*>& governed = {});
    template <class T>
    QWidget* Whole(const QString& name, TField<T> field, int lowest, int highest);
    QWidget* Scale(const QString& name, TField<double> field);
    QWidget* Measure(const QString& name, TField<double> field, int decimals, TUnit unit);
    /// The colour keeps its transparency.
    QWidget* Color(const QString& name, const std::function<QRgb&(TAisSettings&)>& field);

    QWidget* GeneralGroup();
    QWidget* DangerGroup();
    QWidget* SilenceGroup();
    QWidget* VesselColorGroup();
    QWidget* LabelGroup();
    QWidget* LinesGroup();
    void AddLineRow(QGridLayout& grid, const QString& name, const QString& caption, TField<TAisPen> pen);
    void ChooseSoundFile();
    void ChooseFont();

    TCvnNmeaVdm& traffic_;
    QWidget& owner_;
    std::vector<std::function<void(TAisSettings&)>> loaders_;
    bool loading_ = false;
};
