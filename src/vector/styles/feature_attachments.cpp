/*
 * Picks the style attachments that apply to a map feature and loads their contents from the file
 * on demand. Matching compares a feature's attribute values with the filters and yields indexes in
 * table order; Find takes the first of these with the wanted type and goes through a small cache
 * to the file. Rules are thus checked without reading any content. Find changes the cache, while
 * Matching leaves the object alone.
 */
#include "vector/styles/feature_attachments.h"

#include "platform/files.h"

namespace {

constexpr qint64 Budget = 512 * 1024;

QStringList ReadStringList(ByteReader& in) {
    ByteReader block = ReadSizedBlock(in);
    QStringList lines;
    for (auto count = block.AtEnd() ? 0 : block.CheckCount(block.I32(), 4); count > 0; --count) lines << block.Text32();
    return lines;
}

// Unlike TCvnVectorFont::LoadFromStream this layout has no size or version, and stores the colour
// before the style. The four flags are read in the order of TFontObject's members: name, size,
// style, colour.
TFontObject ReadFontObject(ByteReader& in) {
    TCvnVectorFont font;
    font.Name = in.Text32();
    font.Size = in.F32();
    font.Color = QColor::fromRgba(in.U32());
    font.Style = in.I32();
    return {font, in.Bool(), in.Bool(), in.Bool(), in.Bool()};
}

// The reader is a copy limited to the value's block. A brush or pen has a number in front, and
// with any other than 1 the default brush or pen stays.
void ReadValue(ByteReader in, TAttachmentType type, TAttachmentContent& content) {
    switch (type) {
        case TAttachmentType::None: break;
        case TAttachmentType::Bitmap:
        case TAttachmentType::Icon: content.Picture = QImage::fromData(in.Bytes(in.Remaining()), "PNG"); break;
        case TAttachmentType::Text:
        case TAttachmentType::Html: content.Lines = ReadStringList(in); break;
        case TAttachmentType::Flags: content.Number = in.U32() & 0xFF; break;
        case TAttachmentType::Color:
        case TAttachmentType::HideForScale: content.Number = in.U32(); break;
        case TAttachmentType::Brush:
            if (in.U32() == 1) content.Brush.LoadFromStream(in);
            break;
        case TAttachmentType::Pen:
            if (in.U32() == 1) content.Pen.LoadFromStream(in);
            break;
        case TAttachmentType::Font: content.Font = ReadFontObject(in); break;
    }
}

// At the offset lie 4 bytes of length, then the block: a number that must be 1, the name, the
// description and the value. Null means that the file is missing, the offset is at or past its
// end, or the block is empty or begins with another number.
std::shared_ptr<const TAttachmentContent> ReadContent(const QString& path, qint64 offset, TAttachmentType type) {
    if (!QFile::exists(path)) return nullptr;
    const TInputFile file(path);
    if (offset >= file.Size()) return nullptr;
    ByteReader block(file.ReadAt(offset + 4, ByteReader(file.ReadAt(offset, 4)).U32()));
    if (block.AtEnd() || block.U32() != 1) return nullptr;
    auto content = std::make_shared<TAttachmentContent>();
    ReadSizedBlock(block);  // The name, which the table has.
    content->Description = block.Text32();
    ReadValue(ReadSizedBlock(block), type, *content);
    return content;
}

}  // namespace

bool MatchAttributeFilter(const QString& value, const QString& filter) {
    // Both sides are put in upper case and compared as text, so "apple" equals "APPLE" but "10"
    // comes before "9".
    const auto order = [upper = value.toUpper()](const QString& operand) { return upper.compare(operand.toUpper()); };
    if (!filter.startsWith('%')) return order(filter) == 0;
    const auto after = [&](const QString& token) -> std::optional<QString> {
        const auto at = filter.indexOf(token);
        return at < 0 ? std::nullopt : std::optional(filter.sliced(at + token.size()));
    };
    if (const auto operand = after("%==%")) return order(*operand) == 0;
    if (const auto operand = after("%<>%")) return order(*operand) != 0;
    if (const auto operand = after("%>=%")) return order(*operand) >= 0;
    if (const auto operand = after("%>>%")) return order(*operand) > 0;
    if (const auto operand = after("%<=%")) return order(*operand) <= 0;
    if (const auto operand = after("%<<%")) return order(*operand) < 0;
    // The range splits at the first "--" and includes both ends. With "%IN RANGE%a--c" the value
    // "B" passes but "Cat" does not, since "CAT" sorts after "C". For "%OUT OF RANGE%" the last
    // comparison turns the answer round.
    const auto inside = after("%IN RANGE%");
    const auto range = inside ? inside : after("%OUT OF RANGE%");
    if (!range) return false;
    if (!range->contains("--")) return order(*range) == 0;
    const bool within =
        order(range->section("--", 0, 0).trimmed()) >= 0 && order(range->section("--", 1).trimmed()) <= 0;
    return within == inside.has_value();
}

// Opacity is never taken from the attachment, so the base font keeps its own.
TCvnVectorFont TFontObject::Over(TCvnVectorFont base) const {
    if (UseName) base.Name = Font.Name;
    if (UseSize) base.Size = Font.Size;
    if (UseStyle) base.Style = Font.Style;
    if (UseColor) base.Color = Font.Color;
    return base;
}

TFeatureAttachments::TFeatureAttachments(QString fileName, qint64 baseOffset, std::vector<TFeatureAttachment> items)
    : fileName_(std::move(fileName)), baseOffset_(baseOffset), items_(std::move(items)) {}

std::vector<int> TFeatureAttachments::Matching(int layerIndex, const QStringList& attributeNames,
                                               const QStringList& values) const {
    std::vector<int> indexes;
    for (int index = 0; index < items_.size(); ++index) {
        const TFeatureAttachment& item = items_[index];
        // A feature whose layer lacks the attribute is not picked, whatever the filter. If there
        // are fewer values than names, value() yields an empty text and does not read past the
        // end.
        const auto column = attributeNames.indexOf(item.AttributeName);
        if (item.Enabled && item.LayerIndex == layerIndex && column >= 0 &&
            MatchAttributeFilter(values.value(column), item.Filter)) {
            indexes.push_back(index);
        }
    }
    return indexes;
}

std::shared_ptr<const TAttachmentContent> TFeatureAttachments::Find(const std::vector<int>& indexes,
                                                                    TAttachmentType type) {
    const auto found = std::ranges::find(indexes, type, [this](int index) { return items_[index].Type; });
    return found == indexes.end() ? nullptr : EnsureLoaded(*found);
}

// The oldest loaded content leaves first, even if it was used a moment ago. A failed read is not
// remembered, so the next call tries the file again.
std::shared_ptr<const TAttachmentContent> TFeatureAttachments::EnsureLoaded(int index) {
    for (const auto& [loadedIndex, content] : loaded_) {
        if (loadedIndex == index) return content;
    }
    const TFeatureAttachment& item = items_[index];
    const auto content = ReadContent(fileName_, baseOffset_ + item.Offset, item.Type);
    if (!content) return nullptr;
    // The new size is counted before making room. With 500 KB held and 100 KB to add, the oldest
    // go until the sum is within 512 KB. One item above the budget empties the cache and is kept
    // alone. Contents already handed out live on through their shared pointers.
    for (loadedBytes_ += item.Size; loadedBytes_ > Budget && !loaded_.empty(); loaded_.erase(loaded_.begin())) {
        loadedBytes_ -= items_[loaded_.front().first].Size;
    }
    return loaded_.emplace_back(index, content).second;
}
