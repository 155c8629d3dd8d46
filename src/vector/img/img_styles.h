#pragma once

#include <QImage>
#include <QString>

#include <algorithm>
#include <compare>
#include <iterator>
#include <memory>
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

/// Entries that stay where they are: adding one, or sorting, moves only the list of them, so that a pointer to an
/// entry holds as long as the entry is in the list.
template <class T>
class TStableList {
    using TSlots = std::vector<std::unique_ptr<T>>;

    template <class Value, class Slot>
    class TIterator {
    public:
        using iterator_concept = std::random_access_iterator_tag;
        using iterator_category = std::random_access_iterator_tag;
        using value_type = std::remove_const_t<Value>;
        using difference_type = std::ptrdiff_t;
        using pointer = Value*;
        using reference = Value&;

        TIterator() = default;
        explicit TIterator(Slot slot) : slot_(slot) {}
        Value& operator*() const { return **slot_; }
        Value* operator->() const { return slot_->get(); }
        Value& operator[](difference_type n) const { return *slot_[n]; }
        TIterator& operator++() {
            ++slot_;
            return *this;
        }
        TIterator operator++(int) { return TIterator(slot_++); }
        TIterator& operator--() {
            --slot_;
            return *this;
        }
        TIterator operator--(int) { return TIterator(slot_--); }
        TIterator& operator+=(difference_type n) {
            slot_ += n;
            return *this;
        }
        TIterator& operator-=(difference_type n) {
            slot_ -= n;
            return *this;
        }
        friend TIterator operator+(TIterator it, difference_type n) { return it += n; }
        friend TIterator operator+(difference_type n, TIterator it) { return it += n; }
        friend TIterator operator-(TIterator it, difference_type n) { return it -= n; }
        friend difference_type operator-(const TIterator& a, const TIterator& b) { return a.slot_ - b.slot_; }
        bool operator==(const TIterator&) const = default;
        auto operator<=>(const TIterator&) const = default;

    private:
        Slot slot_{};
    };

public:
    using iterator = TIterator<T, typename TSlots::iterator>;
    using const_iterator = TIterator<const T, typename TSlots::const_iterator>;

    TStableList() = default;
    TStableList(const TStableList& other) {
        for (const T& entry : other) push_back(entry);
    }
    TStableList& operator=(const TStableList& other) {
        if (this != &other) slots_ = TStableList(other).slots_;
        return *this;
    }
    TStableList(TStableList&&) noexcept = default;
    TStableList& operator=(TStableList&&) noexcept = default;

    std::size_t size() const { return slots_.size(); }
    bool empty() const { return slots_.empty(); }
    T& operator[](std::size_t i) { return *slots_[i]; }
    const T& operator[](std::size_t i) const { return *slots_[i]; }
    T& front() { return *slots_.front(); }
    const T& front() const { return *slots_.front(); }
    T& back() { return *slots_.back(); }
    const T& back() const { return *slots_.back(); }
    iterator begin() { return iterator(slots_.begin()); }
    iterator end() { return iterator(slots_.end()); }
    const_iterator begin() const { return const_iterator(slots_.cbegin()); }
    const_iterator end() const { return const_iterator(slots_.cend()); }

    void push_back(T entry) { slots_.push_back(std::make_unique<T>(std::move(entry))); }
    void clear() { slots_.clear(); }
    /// Orders the entries by `key`; those of equal keys keep their order.
    template <class Key>
    void StableSortBy(Key key) {
        std::ranges::stable_sort(slots_, {}, [&](const std::unique_ptr<T>& slot) { return key(*slot); });
    }

private:
    TSlots slots_;
};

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
    /// Whether the code has an entry, and it is hidden.
    bool IsHidden(TImgKind kind, int code) const;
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
    const TStableList<TCvnGarminCodeInfo>& CodeInfos() const { return codes_; }
    TStableList<TCvnGarminCodeInfo>& CodeInfos() { return codes_; }
    const TStableList<TCvnGarminResource>& Resources() const { return resources_; }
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

    // Pointers to entries are handed out: they stay valid while entries are added and sorted.
    TStableList<TCvnGarminCodeInfo> codes_;
    TStableList<TCvnGarminStyle> styles_;
    TStableList<TCvnGarminResource> resources_;
    mutable bool tablesBuilt_ = false;
    /// For each kind, the index of each code's entry, or -1.
    mutable std::vector<int> tables_[3];
};

/// The built-in style set, for street and topographic maps.
const QString& DefaultImgStylesXml();
