#pragma once

#include <QComboBox>

#include "geodesy/datums/datum.h"

/// Offers the recently used datums, WGS84, and "Other...", which opens the picker. What the user chooses moves to the
/// top and is remembered for every such box.
class TDatumComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit TDatumComboBox(QWidget* parent = nullptr);

    const TDatum& Datum() const { return datums_[selected_]; }
    /// Selects the datum, listing it first when it is absent.
    void SetDatum(const TDatum& datum);

private:
    void Choose(int index);
    void PutFirst(TDatum datum);
    void Refill();

    std::vector<TDatum> datums_;
    std::size_t selected_ = 0;
};
