#pragma once

#include <QWidget>

#include "core/types.h"

class QComboBox;
class TCvnFloatEdit;

/// A number beside a list of units ("UnitsCombo"). Choosing another unit keeps the number that is shown, unless the
/// panel says otherwise.
class TMeasurementEdit : public QWidget {
    Q_OBJECT
signals:
    void OnChange();

protected:
    TMeasurementEdit(QWidget* parent, const QString& editName, const QStringList& unitNames);

    TCvnFloatEdit& Number() const { return *number_; }
    QComboBox& UnitsCombo() const { return *unitsCombo_; }
    /// The user chose another unit; called before `OnChange`, so that listeners read the number in its new unit.
    virtual void UnitsChosen() {}

private:
    TCvnFloatEdit* number_;
    QComboBox* unitsCombo_;
};

/// Its number field is "SpeedEdit".
class TCvnSpeedEdit : public TMeasurementEdit {
    Q_OBJECT
public:
    explicit TCvnSpeedEdit(QWidget* parent = nullptr);

    /// Kilometres an hour.
    double GetSpeed() const;
    void SetSpeed(double kmPerHour);
    TCvnSpeedUnits GetUnits() const;
    /// Keeps the number shown, so set the units before the speed.
    void SetUnits(TCvnSpeedUnits units);
};

/// Its number field is "DistanceEdit".
class TCvnDistEdit : public TMeasurementEdit {
    Q_OBJECT
public:
    explicit TCvnDistEdit(QWidget* parent = nullptr);

    /// Metres.
    double GetDistance() const;
    void SetDistance(double metres);
    TCvnDistanceUnits GetUnits() const;
    /// Keeps the distance, as does the user's choice of another unit.
    void SetUnits(TCvnDistanceUnits units);
    /// For the number shown, such as "%.1f"; without one it shows up to fifteen significant digits. The distance
    /// read back is the one set for as long as the number is not edited.
    void SetFormatString(const QString& format);

protected:
    void UnitsChosen() override;

private:
    /// The unit that the number is in.
    TCvnDistanceUnits shownUnits_;
};

/// Shows whole feet or metres. Its number field is "DistanceEdit".
class TCvnAltEdit : public TMeasurementEdit {
    Q_OBJECT
public:
    explicit TCvnAltEdit(QWidget* parent = nullptr);

    /// Metres.
    double GetDistance() const;
    void SetDistance(double metres);
    TCvnDistanceUnits GetUnits() const;
    /// Anything but metres is feet. Keeps the number shown, so set the units before the distance.
    void SetUnits(TCvnDistanceUnits units);
};
