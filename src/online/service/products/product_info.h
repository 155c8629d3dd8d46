#pragma once

#include <QString>

#include <vector>

#include "core/types.h"

class TXmlReader;

/// The product, panel and outline of one chart of an online chart product, kept as XML with its library entry.
class TMarrowbyKappInfoX {
public:
    QString ArchiveFormat;
    QString ProductCode;
    QString ProductSku;
    QString ProductName;
    QString ProductBaseUrl;
    QString ProductIndexUrl;
    QString ProductFormat;
    QString ChartTitle;
    QString BzbName;
    QString PanelNo;
    QString PanelFileName;
    QString PanelDescription;
    QString PanelScale;

    int VertexCount() const { return static_cast<int>(vertices_.size()); }
    /// Throws ECorvane "Vertix index out of bounds".
    TLatLong GetVertex(int index) const;
    void AddVertex(const TLatLong& position);

    QString SaveToXml() const;
    /// Fills the fields from the first "chart" and appends its vertices. Throws ECorvane for another root, EBadData
    /// for text that is not XML, and for a vertex that is no number.
    void LoadFromXml(const QString& text);

private:
    void ReadChart(TXmlReader& xml);

    std::vector<TLatLong> vertices_;
};
