#include "online/service/products/product_info.h"

#include <QBuffer>
#include <QXmlStreamWriter>

#include "exchange/xml.h"

namespace {

constexpr std::size_t FirstCapacity = 32;

/// The attributes of the "chart" element, in the order they are written, with what a missing one reads as.
struct TChartAttribute {
    const char16_t* Name;
    QString TMarrowbyKappInfoX::*Field;
    const char* Missing = nullptr;
};
const TChartAttribute ChartAttributes[] = {
    {u"product_code", &TMarrowbyKappInfoX::ProductCode},
    {u"product_sku", &TMarrowbyKappInfoX::ProductSku},
    {u"product_name", &TMarrowbyKappInfoX::ProductName},
    {u"product_index_url", &TMarrowbyKappInfoX::ProductIndexUrl},
    {u"product_base_url", &TMarrowbyKappInfoX::ProductBaseUrl},
    {u"chart_title", &TMarrowbyKappInfoX::ChartTitle},
    {u"bzb_name", &TMarrowbyKappInfoX::BzbName},
    {u"panel_no", &TMarrowbyKappInfoX::PanelNo},
    {u"panel_file_name", &TMarrowbyKappInfoX::PanelFileName},
    {u"panel_description", &TMarrowbyKappInfoX::PanelDescription},
    {u"panel_scale", &TMarrowbyKappInfoX::PanelScale},
    {u"product_format", &TMarrowbyKappInfoX::ProductFormat, "Corvane_BZB"},
    {u"archive_format", &TMarrowbyKappInfoX::ArchiveFormat, "BZB"},
};

double VertexNumber(const TXmlReader& xml, QStringView name) {
    const auto value = xml.NumberAttribute(name);
    if (!value) throw EBadData("'" + xml.Attribute(name) + "' is not a valid floating point value");
    return *value;
}

}  // namespace

TLatLong TMarrowbyKappInfoX::GetVertex(int index) const {
    if (index < 0 || index >= VertexCount()) throw ECorvane("Vertix index out of bounds");
    return vertices_[index];
}

void TMarrowbyKappInfoX::AddVertex(const TLatLong& position) {
    if (vertices_.capacity() == 0) vertices_.reserve(FirstCapacity);
    vertices_.push_back(position);
}

QString TMarrowbyKappInfoX::SaveToXml() const {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QXmlStreamWriter xml(&buffer);
    xml.writeStartDocument("1.0");
    xml.writeStartElement("MarrowbyMapInfo");
    xml.writeStartElement("chart");
    for (const TChartAttribute& attribute : ChartAttributes)
        xml.writeAttribute(QString::fromUtf16(attribute.Name), this->*attribute.Field);
    for (const TLatLong& vertex : vertices_) {
        xml.writeStartElement("vertix");
        xml.writeAttribute("lat", QString::number(vertex.Latitude, 'f', 5));
        xml.writeAttribute("long", QString::number(vertex.Longitude, 'f', 5));
        xml.writeEndElement();
    }
    xml.writeEndDocument();
    return QString::fromUtf8(bytes);
}

void TMarrowbyKappInfoX::LoadFromXml(const QString& text) {
    ReadXmlBytes(text.toUtf8(), [this](TXmlReader& xml) {
        if (!xml.Is(u"MarrowbyMapInfo")) throw ECorvane("Invalid Marrowby Chart Information");
        xml.ForFirst(u"chart", [&] { ReadChart(xml); });
    });
}

void TMarrowbyKappInfoX::ReadChart(TXmlReader& xml) {
    for (const TChartAttribute& attribute : ChartAttributes) {
        const QStringView name(attribute.Name);
        const QString value = xml.Attribute(name);
        const bool missing = value.isEmpty() && !xml.Attributes().hasAttribute(name.toString());
        this->*attribute.Field = missing ? QString::fromLatin1(attribute.Missing) : value;
    }
    while (xml.NextChild()) {
        AddVertex({VertexNumber(xml, u"lat"), VertexNumber(xml, u"long")});
        xml.Skip();
    }
}
