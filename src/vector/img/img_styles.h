#pragma once

#include <QImage>
#include <QString>

#include <variant>
#include <vector>

#include "vector/img/img_file.h"
#include "vector/styles/drawing_styles.h"

/// What a type code is called, whether it is shown and where it lies in the drawing order.
struct TCvnGarminCodeInfo {
    TImgKind Kind = TImgKind::Area;
    int Type = 0;
    int Subtype = 0;
    bool Visible = true;
    QString Name;
    /// Areas and lines of a lower value are drawn later, points of a higher one.
    int Priority = 255;

    int Code() const { return Type * 256 + Subtype; }
};

/// The translation key of an entry's type: "GARMIN-AREA-%3.3d", "GARMIN-LINE-%3.3d" or "GARMIN-POINT-%3.3d-%3.3d".
QString ImgCodeKey(const TCvnGarminCodeInfo& info);
/// The entry's name in the user's language, its own name where the key has no text.
QString ImgCodeText(const TCvnGarminCodeInfo& info);

/// How one type code is drawn. Style indices point into the table's styles; -1 is none.
struct TCvnGarminResource {
    int Code = 0;
    TImgKind Kind = TImgKind::Area;
    double MaxScale = 3000000;
    double MinScale = 100;
    bool ScaleRangeOn = false;
    int FontIndex = -1;
    int PenIndex = -1;
    // Areas.
    int BrushIndex = -1;
    bool DrawFrames = false;
    // Lines; `PenIndex` is the line pen.
    int FramePenIndex = -1;
    /// Lines: 0 at the centre, 1 along segments; points: 0 above, 1 right, 2 below, 3 left, 4 centred.
    int LabelPosition = 0;
    bool OpaqueBackground = true;
    bool Box = true;
    /// Which segments carry the label: 1 the longest, 2 all, 3 every second, 4 every third.
    int VertexMode = 3;
    // Points.
    int Radius = 3;
    QImage Icon;
    QString IconFileName;

    bool InScale(double scale) const { return !ScaleRangeOn || (MinScale <= scale && scale <= MaxScale); }
};

using TCvnGarminStyle = std::variant<TCvnPen, TCvnBrush, TCvnVectorFont>;

/// A display-style table of IMG maps: names, visibility and priorities of the type codes, and how each is drawn.
class TCvnGarminResources {
public:
    TCvnGarminResources();

    void Clear();
    /// ".CGR" is the binary form, anything else the XML form. Throws for a file that cannot be read; a failed load
    /// leaves the table as it was.
    void LoadFromFile(const QString& path);
    void LoadFromStream(ByteReader& in);
    void LoadFromXml(const QString& text);
    /// The binary ".CGR" form, which `LoadFromStream` reads back whole; point brushes follow the point blocks.
    void SaveToStream(ByteWriter& out) const;
    /// Throws for a file that cannot be written, leaving the one there as it was.
    void SaveToFile(const QString& path) const;

    const TCvnGarminCodeInfo* FindCodeInfo(TImgKind kind, int code) const;
    /// The drawing of the code, or of code 0 of its kind.
    const TCvnGarminResource* FindResource(TImgKind kind, int code) const;
    const TCvnGarminResource* FindResourceOrDefault(TImgKind kind, int code) const;
    int AreaPriority(int code) const;
    int LinePriority(int code) const;
    int AddStyle(const TCvnGarminStyle& style);
    const TCvnGarminStyle* GetStyle(int index) const;
    template <class Style>
    const Style* GetStyleAs(int index) const {
        const TCvnGarminStyle* style = GetStyle(index);
        return style ? std::get_if<Style>(style) : nullptr;
    }
    const std::vector<TCvnGarminCodeInfo>& CodeInfos() const { return codes_; }
    std::vector<TCvnGarminCodeInfo>& CodeInfos() { return codes_; }
    const std::vector<TCvnGarminResource>& Resources() const { return resources_; }
    void AddResource(TCvnGarminResource resource);
    void SetVisible(const TCvnGarminCodeInfo& entry, bool visible);

    QString Name;
    /// Stored and passed on unchanged.
    std::uint32_t Background = 0x00B9FFFF;

private:
    void BuildCodeList();
    void AddDefaults();
    void MergeCodeInfo(const TCvnGarminCodeInfo& info);
    void Sort();
    void BuildTables() const;

    std::vector<TCvnGarminCodeInfo> codes_;
    std::vector<TCvnGarminStyle> styles_;
    std::vector<TCvnGarminResource> resources_;
    mutable bool tablesBuilt_ = false;
    /// For each kind, the index of each code's entry, or -1.
    mutable std::vector<int> tables_[3];
};

/// The built-in style set, for street and topographic maps.
const QString& DefaultImgStylesXml();
