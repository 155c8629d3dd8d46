#pragma once

#include <functional>

#include "core/types.h"
#include "core/ui/dialog.h"

class QComboBox;
class QLabel;
class QTreeWidget;
class QTreeWidgetItem;
class TCvnSelvarinMap;
class TCvnSlvPort;

/// Finds the ports of a chart card nearest a position, all of them or those that offer a service, with their
/// distance, bearing and services. Going to a port is the owner's business. The reader is that of the chart shown at
/// the moment: the window keeps none, since another map may take the chart away while the window stays open.
class TPortsAndServicesForm : public TToolWindow {
    Q_OBJECT
public:
    /// `currentReader` gives the reader of the chart shown now, or null.
    TPortsAndServicesForm(QWidget* parent, std::function<TCvnSelvarinMap*()> currentReader);

    /// Asks the current reader for its ports and services, measured from `from`; without one the window is empty.
    /// The owner calls it whenever the shown chart changes, so that the rows are always those of the current reader.
    void ShowPorts(const TLatLong& from);
    /// Forgets the rows, as for a map without ports.
    void Clear();
    /// The chosen service's code; nothing for all.
    std::optional<std::int32_t> ChosenService() const;

signals:
    void GoToPort(const TLatLong& position, const QString& name);

private:
    void ListPorts();
    void GoTo();

    /// The port of a row, asked of the current reader.
    const TCvnSlvPort* PortOf(const QTreeWidgetItem* item) const;

    std::function<TCvnSelvarinMap*()> currentReader_;
    QComboBox* services_;
    QTreeWidget* ports_;
    QLabel* details_;
};
