#include "online/service/products/product_info.h"

#include <QBuffer>
#include <QXmlStreamWriter>

#include "exchange/xml.h"

namespace {

constexpr std::size_t FirstCapacity = 32;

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
    const std::pair<const char*, const QString*> attributes[] = {
        {"product_code", &ProductCode},
        {"product_sku", &ProductSku},
        {"product_name", &ProductName},
        {"product_index_url", &ProductIndexUrl},
        {"product_base_url", &ProductBaseUrl},
        {"chart_title", &ChartTitle},
        {"bzb_name", &BzbName},
        {"panel_no", &PanelNo},
        {"panel_file_name", &PanelFileName},
        {"panel_description", &PanelDescription},
        {"panel_scale", &PanelScale},
        {"product_format", &ProductFormat},
        {"archive_format", &ArchiveFormat},
    };
    for (const auto& [name, value] : attributes) xml.writeAttribute(name, *value);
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
    auto read = [&](QStringView name, const QString& fallback = {}) {
        const QString value = xml.Attribute(name);
        return value.isEmpty() && !xml.Attributes().hasAttribute(name.toString()) ? fallback : value;
    };
    ArchiveFormat = read(u"archive_format", "BZB");
    ProductCode = read(u"product_code");
    ProductSku = read(u"product_sku");
    ProductName = read(u"product_name");
    ProductBaseUrl = read(u"product_base_url");
    ProductIndexUrl = read(u"product_index_url");
    ProductFormat = read(u"product_format", "Corvane_BZB");
    ChartTitle = read(u"chart_title");
    BzbName = read(u"bzb_name");
    PanelNo = read(u"panel_no");
    PanelFileName = read(u"panel_file_name");
    PanelDescription = read(u"panel_description");
    PanelScale = read(u"panel_scale");
    while (xml.NextChild()) {
        AddVertex({VertexNumber(xml, u"lat"), VertexNumber(xml, u"long")});
        xml.Skip();
    }
}
