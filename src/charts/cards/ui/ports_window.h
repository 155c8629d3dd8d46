#pragma once

#include "core/types.h"
#include "core/ui/dialog.h"

class QComboBox;
class QLabel;
class QTreeWidget;
class TCvnSelvarinMap;

/// Finds the ports of a chart card nearest a position, all of them or those that offer a service, with their
/// distance, bearing and services. Going to a port is the owner's business.
class TPortsAndServicesForm : public TToolWindow {
    Q_OBJECT
public:
    explicit TPortsAndServicesForm(QWidget* parent);

    /// Asks the reader for its ports and services, measured from `from`. Null empties the window.
    void ShowPorts(TCvnSelvarinMap* reader, const TLatLong& from);
    /// The chosen service's code; nothing for all.
    std::optional<std::int32_t> ChosenService() const;

signals:
    void GoToPort(const TLatLong& position, const QString& name);

private:
    void ListPorts();
    void GoTo();

    TCvnSelvarinMap* reader_ = nullptr;
    TLatLong from_;
    QComboBox* services_;
    QTreeWidget* ports_;
    QLabel* details_;
};
