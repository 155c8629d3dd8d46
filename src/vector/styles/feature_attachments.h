#pragma once

#include <QStringList>

#include <vector>

#include "vector/styles/drawing_styles.h"

/// Whether a value passes a filter: a plain text, or one behind an operator such as "%>=%" or "%IN RANGE%a--c".
/// Texts are compared as such, whatever their case.
bool MatchAttributeFilter(const QString& value, const QString& filter);

/// The numbers are stored.
enum class TAttachmentType { None, Bitmap, Icon, Text, Flags, Color, Html, Brush, Pen, HideForScale, Font };

/// A font of which only some properties count.
struct TFontObject {
    TCvnVectorFont Font;
    bool UseName = false;
    bool UseSize = false;
    bool UseStyle = false;
    bool UseColor = false;

    TCvnVectorFont Over(TCvnVectorFont base) const;
};

/// Of which the attachment's type says what is filled.
struct TAttachmentContent {
    QString Description;
    QImage Picture;
    QStringList Lines;
    /// The flags, the colour or the scale.
    std::uint32_t Number = 0;
    TCvnBrush Brush;
    TCvnPen Pen;
    TFontObject Font;
};

/// A piece of style, with the rule that picks its features.
struct TFeatureAttachment {
    QString Name;
    TAttachmentType Type = TAttachmentType::None;
    int LayerIndex = 0;
    QString AttributeName;
    QString Filter;
    bool Enabled = true;
    /// In the table's file.
    qint64 Offset = 0;
    qint64 Size = 0;
};

/// The styles of single features of a layer. Their contents are read when they are needed, within a budget.
class TFeatureAttachments {
public:
    TFeatureAttachments(QString fileName, qint64 baseOffset, std::vector<TFeatureAttachment> items);

    /// The indexes of the items whose rules pick a feature, in their order.
    std::vector<int> Matching(int layerIndex, const QStringList& attributeNames, const QStringList& values) const;
    /// The first of `indexes` that has the type; null also when the file does not hold it.
    std::shared_ptr<const TAttachmentContent> Find(const std::vector<int>& indexes, TAttachmentType type);

private:
    std::shared_ptr<const TAttachmentContent> EnsureLoaded(int index);

    QString fileName_;
    qint64 baseOffset_;
    std::vector<TFeatureAttachment> items_;
    /// The oldest first.
    std::vector<std::pair<int, std::shared_ptr<const TAttachmentContent>>> loaded_;
    qint64 loadedBytes_ = 0;
};
