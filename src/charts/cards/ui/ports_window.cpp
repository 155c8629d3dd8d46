/*
 * Lists ports with their distance and bearing, narrows them by service, and signals the port that
 * the user wants to go to. ShowPorts runs the reader's queries and fills the service box, and
 * ListPorts then fills the list from the results. Each row stores only the port's index in the
 * reader, which PortOf looks up in the reader that is current at that moment. The list must
 * therefore be filled again or cleared when the reader or its port query changes.
 */
#include "charts/cards/ui/ports_window.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "charts/cards/chart_card_reader.h"
#include "core/translate.h"
#include "core/units/measurement_text.h"

namespace {

constexpr int PortRole = Qt::UserRole;

}  // namespace

TPortsAndServicesForm::TPortsAndServicesForm(QWidget* parent, std::function<TCvnSelvarinMap*()> currentReader)
    : TToolWindow(parent, "PortsAndServicesForm", Translate("ChartCard.PortsAndServices", "Ports and Services")),
      currentReader_(std::move(currentReader)) {
    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(Translate("ChartCard.Service", "Service:"), this));
    services_ = Make<QComboBox>(this, "ServiceComboBox");
    top->addWidget(services_, 1);
    layout->addLayout(top);
    ports_ = Make<QTreeWidget>(this, "PortsListView");
    ports_->setRootIsDecorated(false);
    ports_->setUniformRowHeights(true);
    ports_->setHeaderLabels({Translate("ChartCard.Port", "Port"), Translate("ChartCard.Distance", "Distance"),
                             Translate("ChartCard.Bearing", "Bearing")});
    layout->addWidget(ports_, 1);
    details_ = Make<QLabel>(this, "ServicesLabel");
    details_->setTextFormat(Qt::PlainText);
    details_->setWordWrap(true);
    layout->addWidget(details_);
    auto* go = MakeButton(this, "GoToButton", Translate("ChartCard.GoTo", "&Go To"), [this] { GoTo(); });
    go->setToolTip(Translate("ChartCard.GoToTip", "Centre the map on the chosen port"));
    layout->addWidget(go, 0, Qt::AlignRight);

    // activated comes only from the user's own choice, so filling the box in code does not list
    // the ports; ShowPorts calls ListPorts itself.
    connect(services_, &QComboBox::activated, this, [this] { ListPorts(); });
    connect(ports_, &QTreeWidget::itemActivated, this, [this] { GoTo(); });
    connect(ports_, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) {
        // The item is null when no row is current; PortOf then gives null and the details are
        // emptied.
        const TCvnSlvPort* port = PortOf(item);
        details_->setText(port ? port->GetServicesText().replace("\r\n", "\n") : QString());
    });
    resize(420, 460);
}

const TCvnSlvPort* TPortsAndServicesForm::PortOf(const QTreeWidgetItem* item) const {
    TCvnSelvarinMap* reader = currentReader_();
    return reader && item ? reader->GetPort(item->data(0, PortRole).toInt()) : nullptr;
}

void TPortsAndServicesForm::ShowPorts(const TLatLong& from) {
    TCvnSelvarinMap* reader = currentReader_();
    // Read before the box is cleared, so that the user's service can be chosen again below.
    const QVariant chosen = services_->currentData();
    services_->clear();
    services_->addItem(Translate("ChartCard.AllServices", "All services"));
    if (reader) {
        reader->QueryPorts(from);
        reader->QueryServices();
        for (int i = 0; i < reader->GetServiceCount(); ++i) {
            const TCvnSlvService* service = reader->GetService(i);
            // Services with a level other than 0 are indented under the others. The code goes in
            // as the item's data, which ChosenService reads.
            services_->addItem((service->Level != 0 ? "    " : "") + service->Name, service->Code);
        }
    }
    // findData gives -1 when the new list lacks the earlier service, and the choice then falls
    // back to "All services" at 0.
    services_->setCurrentIndex(std::max(0, services_->findData(chosen)));
    ListPorts();
}

void TPortsAndServicesForm::Clear() {
    services_->clear();
    services_->addItem(Translate("ChartCard.AllServices", "All services"));
    ports_->clear();
    details_->clear();
}

std::optional<std::int32_t> TPortsAndServicesForm::ChosenService() const {
    const QVariant code = services_->currentData();
    // "All services" was added without data, so its value is invalid and ListPorts gets no filter.
    // Testing validity rather than the number lets a code of 0 still count as a service.
    return code.isValid() ? std::optional(code.toInt()) : std::nullopt;
}

void TPortsAndServicesForm::ListPorts() {
    ports_->clear();
    details_->clear();
    TCvnSelvarinMap* reader = currentReader_();
    if (!reader) return;
    const auto service = ChosenService();
    for (int i = 0; i < reader->GetPortCount(); ++i) {
        const TCvnSlvPort* port = reader->GetPort(i);
        if (service && !port->HasService({.Code = *service})) continue;
        auto* item = new QTreeWidgetItem(ports_, {port->Name, FormatDistance(port->Distance),
                                                  QString::number(port->Bearing, 'f', 0) + QChar(0x00B0)});
        // Stores the reader's index, not the row: if only ports 0 and 3 offer the service, rows 0
        // and 1 hold 0 and 3.
        item->setData(0, PortRole, i);
    }
    ports_->header()->resizeSections(QHeaderView::ResizeToContents);
    // Making the first row current also fills in the details, through currentItemChanged.
    if (ports_->topLevelItemCount() > 0) ports_->setCurrentItem(ports_->topLevelItem(0));
}

void TPortsAndServicesForm::GoTo() {
    // Null when no row is current or the reader has gone; nothing is signalled then.
    const TCvnSlvPort* port = PortOf(ports_->currentItem());
    if (port) emit GoToPort(port->Position, port->Name);
}
