#include "charts/iso8211/iso8211.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QStringList>

#include <atomic>
#include <exception>
#include <limits>
#include <span>
#include <thread>

#include "platform/files.h"

namespace {

// Offsets in the leader.
constexpr std::size_t RecordLengthAt = 0;
constexpr std::size_t BaseAddressAt = 12;
constexpr std::size_t LengthWidthAt = 20;
constexpr std::size_t PositionWidthAt = 21;
constexpr std::size_t TagWidthAt = 23;

constexpr std::size_t CountWidth = 5;
constexpr std::size_t LargestCount = 99999;
constexpr int DeepestFormatNesting = 32;

bool IsDigit(char character) {
    return character >= '0' && character <= '9';
}

std::string_view Take(ByteReader& in, std::size_t count) {
    if (count > in.Remaining()) throw EIso8211("Short read");
    return {in.View(count).data(), count};
}

[[noreturn]] void ThrowInvalidNumber() {
    throw EIso8211("Invalid number in a record header");
}

/// A count of four binary bytes and its byte order, "B" or "b", where the digits would be.
std::size_t ReadBinaryCount(std::string_view count) {
    const char kind = count.back();
    if (kind != 'B' && kind != 'b') throw EIso8211("Invalid byte count field");
    return ByteReader(QByteArray(count.data(), count.size()), kind == 'B' ? ByteOrder::Big : ByteOrder::Little).U32();
}

/// Read twice for every field: inline, with the rare failure kept out of the way. Leading spaces stand for zeros.
inline std::size_t ReadDecimal(std::string_view digits) {
    std::size_t value = 0;
    for (const char digit : digits) {
        const unsigned number = static_cast<unsigned char>(digit) - '0';
        if (number > 9) {
            if (digit != ' ' || value != 0) ThrowInvalidNumber();
            continue;
        }
        value = value * 10 + number;
    }
    return value;
}

/// A number of `Width` digits, summed without a test for each: a number with anything else in it, leading spaces among
/// them, is read again by `ReadDecimal`, which takes those spaces and refuses the rest.
template <std::size_t Width>
struct TFixedDigits {
    static constexpr std::size_t Size = Width;
    std::size_t operator()(const char* at) const {
        std::size_t value = 0;
        // Only a digit leaves its value plus 6 below 16.
        unsigned stray = 0;
        for (std::size_t i = 0; i < Width; ++i) {
            const unsigned digit = static_cast<unsigned char>(at[i]) - unsigned('0');
            stray |= digit + 6;
            value = value * 10 + digit;
        }
        return stray < 16 ? value : ReadDecimal({at, Width});
    }
};

/// A number of digits whose count is known only from the leader.
struct TDigits {
    std::size_t Size;
    std::size_t operator()(const char* at) const { return ReadDecimal({at, Size}); }
};

/// Calls `then` with the `TFixedDigits` of that width, if it is one of `Widths`; returns what it returned, or false.
template <std::size_t... Widths, class TThen>
bool WithFixedWidth(std::size_t width, std::index_sequence<Widths...>, const TThen& then) {
    return ((width == Widths && then(TFixedDigits<Widths>())) || ...);
}

inline std::size_t ReadByteCount(std::string_view count) {
    const char kind = count.back();
    if (IsDigit(kind)) [[likely]]
        return ReadDecimal(count);
    return ReadBinaryCount(count);
}

std::size_t DigitCount(std::size_t value) {
    return value < 10 ? 1 : 1 + DigitCount(value / 10);
}

char* WriteDecimal(char* out, std::size_t width, std::size_t value) {
    for (std::size_t i = width; i-- > 0; value /= 10) out[i] = static_cast<char>('0' + value % 10);
    return out + width;
}

/// The length of the first item of a list of formats: up to the first comma outside parentheses.
qsizetype FirstItemLength(QStringView list) {
    int depth = 0;
    for (qsizetype i = 0; i < list.size(); ++i) {
        if (list[i] == '(') ++depth;
        if (list[i] == ')') --depth;
        if (list[i] == ',' && depth == 0) return i;
    }
    return list.size();
}

/// Expands groups and repeat counts, to at most `limit` formats.
QStringList ParseFormats(QStringView list, qsizetype limit, int depth = 0) {
    if (depth > DeepestFormatNesting) throw EIso8211("Invalid Iso8211 DDR");
    QStringList formats;
    while (!list.isEmpty() && formats.size() < limit) {
        const QStringView item = list.first(FirstItemLength(list));
        list = list.mid(item.size() + 1);
        const auto digits = std::ranges::find_if_not(item, [](QChar c) { return c.isDigit(); }) - item.begin();
        if (digits > 0) {
            const QStringList once = ParseFormats(item.mid(digits), limit, depth + 1);
            const qsizetype repeats = std::min<qsizetype>(item.first(digits).toInt(), limit);
            for (qsizetype i = 0; i < repeats && formats.size() < limit; ++i) formats += once;
        } else if (item.startsWith('(') && item.endsWith(')')) {
            formats += ParseFormats(item.sliced(1, item.size() - 2), limit, depth + 1);
        } else if (!item.isEmpty() && item.front().isLetter()) {
            formats += item.toString();
        } else {
            throw EIso8211("Invalid Iso8211 DDR");
        }
    }
    return formats;
}

/// The count of fields that the directory after a leader lists; 0 for a leader that is not sound, which reading the
/// record finds, and for a directory that would run past the `length` bytes of the record: a record of a few bytes
/// could otherwise claim room for 99,974 fields.
inline std::size_t FieldsListed(const char* leader, std::size_t length) {
    std::size_t entrySize = 0;
    for (const std::size_t at : {LengthWidthAt, PositionWidthAt, TagWidthAt}) {
        const unsigned width = static_cast<unsigned char>(leader[at]) - '0';
        if (width > 9) return 0;
        entrySize += width;
    }
    std::size_t base = 0;
    for (std::size_t i = BaseAddressAt; i < BaseAddressAt + CountWidth; ++i) {
        const unsigned digit = static_cast<unsigned char>(leader[i]) - '0';
        if (digit > 9 && (leader[i] != ' ' || base != 0)) return 0;
        if (digit <= 9) base = base * 10 + digit;
    }
    return entrySize == 0 || base <= Iso8211LeaderSize || base > length ? 0
                                                                        : (base - Iso8211LeaderSize - 1) / entrySize;
}

/// Where each record that follows begins, as far as their leaders give their lengths in digits, and last where the
/// last of those ends: no more than the bytes could hold, so that it may size the list. With each start, the fields
/// that the records before list, so that the fields of any run of records are taken in one block.
struct TRecordStarts {
    std::vector<std::size_t> Starts;
    std::vector<std::size_t> FieldsBefore;

    std::size_t FieldsOf(std::size_t first, std::size_t last) const { return FieldsBefore[last] - FieldsBefore[first]; }
};

TRecordStarts FindRecordStarts(const QByteArray& bytes, std::size_t from) {
    // Room for as many records as the bytes could hold, of which only the pages used are ever touched: the lists
    // would otherwise be copied into fresh memory as they grew.
    constexpr std::size_t SmallestRecord = Iso8211LeaderSize + 2;
    TRecordStarts found;
    found.Starts.reserve((bytes.size() - std::min<std::size_t>(from, bytes.size())) / SmallestRecord + 1);
    found.FieldsBefore.reserve(found.Starts.capacity());
    std::size_t at = from;
    std::size_t fields = 0;
    while (at + Iso8211LeaderSize <= std::size_t(bytes.size())) {
        const std::string_view length(bytes.constData() + at + RecordLengthAt, CountWidth);
        if (!std::ranges::all_of(length, IsDigit)) break;
        const std::size_t size = ReadDecimal(length);
        if (size <= Iso8211LeaderSize) break;
        found.Starts.push_back(at);
        found.FieldsBefore.push_back(fields);
        fields += FieldsListed(bytes.constData() + at, size);
        at += size;
    }
    found.Starts.push_back(at);
    found.FieldsBefore.push_back(fields);
    return found;
}

/// A turn of a core.
constexpr std::size_t RecordsATurn = 512;
/// Fewer records are read in order on one core: about twice those of a harbour cell of 2 MB, which reads in some
/// 10 ms. For such a file, starting the other threads and giving them memory of their own cost more processor time
/// than they saved, and gained no wall time.
constexpr std::size_t RecordsForSeveralCores = 32'768;
// More would mostly wait for the memory.
constexpr unsigned MostHelpers = 3;

/// Reads the records that begin at `starts`, the last of which ends where the bytes end, in turns on several cores.
/// Each record is read as it is in order: a record ends where its leader says. Of records that are not sound, the
/// first in the file throws.
std::vector<TIso8211DR> ReadRecordsOnSeveralCores(const QByteArray& bytes, const std::shared_ptr<const void>& keeper,
                                                  const TRecordStarts& found) {
    const std::vector<std::size_t>& starts = found.Starts;
    const std::size_t count = starts.size() - 1;
    const std::size_t turns = (count + RecordsATurn - 1) / RecordsATurn;
    std::vector<TIso8211DR> records(count);
    std::vector<std::exception_ptr> failures(turns);
    std::atomic<std::size_t> next = 0;
    const auto read = [&] {
        ByteReader in(bytes);
        for (std::size_t turn; (turn = next++) < turns;) {
            try {
                // Each turn has a store of its own, which one core fills, and whose uses the records count apart from
                // those of the other cores.
                const std::size_t first = turn * RecordsATurn;
                const std::size_t last = std::min(count, first + RecordsATurn);
                const auto store = std::make_shared<TFieldStore>(keeper, found.FieldsOf(first, last));
                in.Seek(starts[first]);
                for (std::size_t i = first; i < last; ++i) records[i].ReadFromStream(in, store);
            } catch (...) {
                failures[turn] = std::current_exception();
            }
        }
    };
    {
        const unsigned helpers =
            std::min<std::size_t>({MostHelpers, std::max(1u, std::thread::hardware_concurrency()) - 1, turns - 1});
        std::vector<std::jthread> threads;
        for (unsigned i = 0; i < helpers; ++i) threads.emplace_back(read);
        read();
    }
    for (const std::exception_ptr& failure : failures) {
        if (failure) std::rethrow_exception(failure);
    }
    return records;
}

/// A file's bytes, mapped rather than copied: a cell of 8 MB would otherwise be read into as much fresh memory, which
/// the system clears first.
class TMappedFile {
public:
    /// Null when the file cannot be mapped; reading it says why.
    static std::shared_ptr<const TMappedFile> Map(const QString& fileName) {
        const int descriptor = open(QFile::encodeName(fileName).constData(), O_RDONLY | O_CLOEXEC);
        if (descriptor < 0) return nullptr;
        struct stat status {};
        void* start = MAP_FAILED;
        if (fstat(descriptor, &status) == 0 && S_ISREG(status.st_mode) && status.st_size > 0 &&
            status.st_size <= DefaultReadLimit) {
            start = mmap(nullptr, status.st_size, PROT_READ, MAP_PRIVATE | MAP_POPULATE, descriptor, 0);
        }
        close(descriptor);
        if (start == MAP_FAILED) return nullptr;
        return std::make_shared<const TMappedFile>(start, status.st_size);
    }

    TMappedFile(void* start, qsizetype size) : start_(start), size_(size) {}
    TMappedFile(const TMappedFile&) = delete;
    TMappedFile& operator=(const TMappedFile&) = delete;
    ~TMappedFile() { munmap(start_, size_); }

    /// Valid while the mapping is.
    QByteArray Bytes() const { return QByteArray::fromRawData(static_cast<const char*>(start_), size_); }

private:
    void* start_;
    qsizetype size_;
};

}  // namespace

void TFieldTag::ThrowTooLong() {
    // The leader gives the width of the tags in one digit.
    throw EIso8211("Invalid field tag");
}

void TFieldBytes::Own(std::string_view bytes) {
    if (bytes.size() > std::numeric_limits<std::uint32_t>::max()) throw EIso8211("Field too long");
    char* own = bytes.empty() ? nullptr : new char[bytes.size()];
    if (own) std::memcpy(own, bytes.data(), bytes.size());
    Release();
    data_ = own;
    size_ = static_cast<std::uint32_t>(bytes.size());
    owned_ = own != nullptr;
}

void TFieldBytes::Share(const TFieldBytes& other) {
    if (other.owned_) {
        Own(other);
    } else {
        SetView(other);
    }
}

void TFieldBytes::Take(TFieldBytes& other) {
    if (!other.owned_) {
        Own(other);
        return;
    }
    Release();
    data_ = other.data_;
    size_ = other.size_;
    owned_ = true;
    other.data_ = nullptr;
    other.size_ = 0;
    other.owned_ = false;
}

TFieldBytes& TFieldBytes::operator=(const TFieldBytes& other) {
    if (this != &other) Own(other);
    return *this;
}

TFieldBytes& TFieldBytes::operator=(TFieldBytes&& other) {
    if (this != &other) Take(other);
    return *this;
}

void TFieldBytes::replace(std::size_t at, std::size_t count, std::string_view with) {
    std::string changed(*this);
    changed.replace(at, count, with);
    Own(changed);
}

TFieldList::TFieldList(const std::vector<TIso8211Field>& fields) {
    OwnCopy(fields.data(), fields.size(), 0);
}

TFieldList::TFieldList(const TFieldList& other) : store_(other.store_) {
    OwnCopy(other.data_, other.size_, 0);
}

TFieldList::TFieldList(TFieldList&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)),
      size_(std::exchange(other.size_, 0)),
      owned_(std::exchange(other.owned_, false)),
      store_(std::move(other.store_)) {}

TFieldList& TFieldList::operator=(const TFieldList& other) {
    if (this != &other) *this = TFieldList(other);
    return *this;
}

TFieldList& TFieldList::operator=(TFieldList&& other) noexcept {
    if (this == &other) return *this;
    Free();
    data_ = std::exchange(other.data_, nullptr);
    size_ = std::exchange(other.size_, 0);
    owned_ = std::exchange(other.owned_, false);
    store_ = std::move(other.store_);
    return *this;
}

TFieldList::~TFieldList() {
    Free();
}

void TFieldList::Free() noexcept {
    if (owned_) delete[] data_;
    data_ = nullptr;
    size_ = 0;
    owned_ = false;
}

void TFieldList::OwnCopy(const TIso8211Field* from, std::size_t count, std::size_t extra) {
    auto own = std::make_unique<TIso8211Field[]>(count + extra);
    for (std::size_t i = 0; i < count; ++i) {
        own[i].Tag = from[i].Tag;
        own[i].Data.Share(from[i].Data);
    }
    Free();
    data_ = count + extra == 0 ? nullptr : own.release();
    size_ = static_cast<std::uint32_t>(count + extra);
    owned_ = data_ != nullptr;
}

void TFieldList::clear() {
    Free();
    store_.reset();
}

TFieldList::iterator TFieldList::erase(const_iterator at) {
    const std::size_t index = at - data_;
    TFieldList kept;
    kept.OwnCopy(data_, index, size_ - index - 1);
    for (std::size_t i = index + 1; i < size_; ++i) {
        kept.data_[i - 1].Tag = data_[i].Tag;
        kept.data_[i - 1].Data.Share(data_[i].Data);
    }
    kept.store_ = store_;
    *this = std::move(kept);
    return data_ + index;
}

TIso8211Field& TFieldList::emplace_back(TIso8211Field field) {
    OwnCopy(data_, size_, 1);
    TIso8211Field& added = data_[size_ - 1];
    added.Tag = field.Tag;
    added.Data.Take(field.Data);
    return added;
}

bool TFieldList::operator==(const TFieldList& other) const {
    return std::ranges::equal(*this, other);
}

TFieldStore::~TFieldStore() {
    for (const TBlock& block : blocks_) {
        std::destroy_n(block.Fields, block.Used);
        std::allocator<TIso8211Field>().deallocate(block.Fields, block.Size);
    }
}

TIso8211Field* TFieldStore::Take(std::size_t count) {
    // For the fields of records that the store was not sized for: about those of 16 records.
    constexpr std::size_t FieldsABlock = 64;
    if (blocks_.empty() || count > blocks_.back().Size - blocks_.back().Used) {
        const std::size_t size = std::max({FieldsABlock, count, blocks_.empty() ? expected_ : 0});
        blocks_.push_back({std::allocator<TIso8211Field>().allocate(size), 0, size});
    }
    TBlock& block = blocks_.back();
    TIso8211Field* const fields = block.Fields + block.Used;
    std::uninitialized_value_construct_n(fields, count);
    block.Used += count;
    return fields;
}

void TIso8211Record::ReadFromStream(ByteReader& in) {
    ReadFromStream(in, nullptr);
}

void TIso8211Record::ReadFromStream(ByteReader& in, const std::shared_ptr<TFieldStore>& store) {
    const std::string_view leader = Take(in, Iso8211LeaderSize);
    // Copied at once: a byte at a time, the leaders of a large cell took 7 million instructions.
    std::memcpy(Leader.data(), leader.data(), Iso8211LeaderSize);
    const std::size_t length = ReadByteCount(leader.substr(RecordLengthAt, CountWidth));
    const std::size_t base = ReadByteCount(leader.substr(BaseAddressAt, CountWidth));
    const std::size_t tagWidth = ReadDecimal(leader.substr(TagWidthAt, 1));
    const std::size_t lengthWidth = ReadDecimal(leader.substr(LengthWidthAt, 1));
    const std::size_t positionWidth = ReadDecimal(leader.substr(PositionWidthAt, 1));
    const std::size_t entrySize = tagWidth + lengthWidth + positionWidth;
    if (entrySize == 0 || base <= Iso8211LeaderSize || (length != 0 && length < base)) {
        throw EIso8211("Invalid record leader");
    }

    const std::string_view directory = Take(in, base - Iso8211LeaderSize);
    const std::size_t count = (directory.size() - 1) / entrySize;
    // The entries below `count` lie whole in the directory, before its terminator.
    const auto placeOf = [&](std::size_t index) {
        const char* const numbers = directory.data() + index * entrySize + tagWidth;
        return std::pair(ReadDecimal({numbers + lengthWidth, positionWidth}), ReadDecimal({numbers, lengthWidth}));
    };
    // A record too long for the leader gives its length as 0.
    std::size_t areaSize = length == 0 ? 0 : length - base;
    for (std::size_t i = 0; length == 0 && i < count; ++i) {
        const auto [position, size] = placeOf(i);
        areaSize = std::max(areaSize, position + size);
    }

    std::string_view area = Take(in, areaSize);
    // Without a store, the record's fields share a copy of its bytes, in a store of their own.
    std::shared_ptr<TFieldStore> keeper = store;
    if (!store) {
        auto own = std::make_shared<const std::string>(area);
        area = *own;
        keeper = std::make_shared<TFieldStore>(std::move(own), count);
    }
    Fields.clear();
    TIso8211Field* const fields = keeper->Take(count);
    // Each entry gives a field its tag and its bytes in the area. Fields that overlap could make a small file fill the
    // memory once it is written.
    const auto placeFields = [&](auto readLength, auto readPosition) {
        const char* entry = directory.data();
        std::size_t used = 0;
        for (TIso8211Field& field : std::span(fields, count)) {
            const std::size_t size = readLength(entry + tagWidth);
            const std::size_t position = readPosition(entry + tagWidth + readLength.Size);
            used += size;
            if (position + size > area.size() || used > area.size()) throw EIso8211("Invalid record directory");
            field.Tag.Assign({entry, tagWidth});
            field.Data.SetView({area.data() + position, size});
            entry += entrySize;
        }
        return true;
    };
    // The widths of the numbers that cells use are read in a loop made for each.
    const bool fixed = WithFixedWidth(lengthWidth, std::index_sequence<1, 2, 3, 4, 5>(), [&](auto readLength) {
        return WithFixedWidth(positionWidth, std::index_sequence<2, 3, 4, 5, 6>(),
                              [&](auto readPosition) { return placeFields(readLength, readPosition); });
    });
    if (!fixed) placeFields(TDigits{lengthWidth}, TDigits{positionWidth});
    Fields.data_ = fields;
    Fields.size_ = static_cast<std::uint32_t>(count);
    Fields.store_ = std::move(keeper);
}

void TIso8211Record::WriteToStream(QByteArray& out) const {
    std::size_t tagWidth = 0;
    std::size_t longest = 0;
    std::size_t areaSize = 0;
    for (const TIso8211Field& field : Fields) {
        tagWidth = std::max(tagWidth, field.Tag.size());
        longest = std::max(longest, field.Data.size());
        areaSize += field.Data.size();
    }
    const std::size_t lengthWidth = DigitCount(longest);
    const std::size_t positionWidth = DigitCount(Fields.empty() ? 0 : areaSize - Fields.back().Data.size());
    const std::size_t base = Iso8211LeaderSize + Fields.size() * (tagWidth + lengthWidth + positionWidth) + 1;
    // The leader holds the base address in five digits and, unlike the record length, has no way to say more.
    if (base > LargestCount) throw EIso8211("Record directory too long");
    const std::size_t length = base + areaSize;

    out.append(length, ' ');
    char* const record = out.data() + out.size() - length;
    // Copied at once: a byte at a time, the leaders of a large cell took 7 million instructions.
    std::memcpy(record, Leader.data(), Iso8211LeaderSize);
    char* entry = record + Iso8211LeaderSize;
    WriteDecimal(record + RecordLengthAt, CountWidth, length > LargestCount ? 0 : length);
    WriteDecimal(record + BaseAddressAt, CountWidth, base);
    WriteDecimal(record + LengthWidthAt, 1, lengthWidth);
    WriteDecimal(record + PositionWidthAt, 1, positionWidth);
    WriteDecimal(record + TagWidthAt, 1, tagWidth);
    std::size_t position = 0;
    for (const TIso8211Field& field : Fields) {
        entry = std::ranges::copy(field.Tag, entry + tagWidth - field.Tag.size()).out;
        entry = WriteDecimal(entry, lengthWidth, field.Data.size());
        entry = WriteDecimal(entry, positionWidth, position);
        std::memcpy(record + base + position, field.Data.data(), field.Data.size());
        position += field.Data.size();
    }
    *entry = FieldTerminator;
}

const TIso8211Field* TIso8211Record::FindField(std::string_view tag) const {
    const auto found = std::ranges::find_if(Fields, [tag](const TIso8211Field& field) { return field.HasTag(tag); });
    return found == Fields.end() ? nullptr : &*found;
}

TIso8211Field* TIso8211Record::FindField(std::string_view tag) {
    return const_cast<TIso8211Field*>(std::as_const(*this).FindField(tag));
}

TIso8211Field& TIso8211Record::AddField(std::string_view tag, std::string data) {
    return Fields.emplace_back({TFieldTag(tag), TFieldBytes(data)});
}

std::vector<TIso8211Variable> TIso8211DDR::GetVariables(std::string_view tag) const {
    const TIso8211Field* field = FindField(tag);
    if (!field) return {};
    const QString description = QString::fromLatin1(field->Data.data(), field->Data.size());
    const QStringList units = description.section(FieldTerminator, 0, 0).split(UnitTerminator);
    if (units.size() < 2) return {};
    const QStringList names = units[1].split('!');
    const QStringList formats = ParseFormats(units.value(2), names.size());
    std::vector<TIso8211Variable> variables;
    for (const QString& name : names) variables.push_back({name, formats.value(variables.size())});
    return variables;
}

TIso8211::~TIso8211() = default;

void TIso8211::Clear() {
    DDR = {};
    Records.clear();
    FileName.clear();
}

bool TIso8211::IsAborted(qint64 current, qint64 total, const TIso8211Record& record) const {
    bool abort = false;
    if (OnProgress) OnProgress(current, total, record, abort);
    return abort;
}

void TIso8211::LoadFromStream(const QByteArray& bytes) {
    // The fields keep the bytes that they lie in. Bytes that the array only points at belong to the caller.
    QByteArray shared = bytes;
    if (!shared.data_ptr().isMutable()) shared = QByteArray(bytes.constData(), bytes.size());
    const auto file = std::make_shared<const QByteArray>(std::move(shared));
    Load(*file, file);
}

void TIso8211::Load(const QByteArray& bytes, const std::shared_ptr<const void>& keeper) {
    Clear();
    Loaded();
    ByteReader in(bytes);
    TIso8211DDR description;
    const std::size_t describedFields =
        bytes.size() >= qsizetype(Iso8211LeaderSize) ? FieldsListed(bytes.constData(), bytes.size()) : 0;
    description.ReadFromStream(in, std::make_shared<TFieldStore>(keeper, describedFields));
    const TRecordStarts found = FindRecordStarts(bytes, in.Position());
    const std::vector<std::size_t>& starts = found.Starts;
    std::vector<TIso8211DR> records;
    if (!OnProgress && starts.back() == std::size_t(bytes.size()) && starts.size() > RecordsForSeveralCores) {
        records = ReadRecordsOnSeveralCores(bytes, keeper, found);
    } else {
        const auto store = std::make_shared<TFieldStore>(keeper, found.FieldsOf(0, starts.size() - 1));
        records.reserve(starts.size() - 1);
        const bool aborted = IsAborted(in.Position(), in.Size(), description);
        while (!aborted && !in.AtEnd()) {
            TIso8211DR record;
            record.ReadFromStream(in, store);
            if (IsAborted(in.Position(), in.Size(), record)) break;
            records.push_back(std::move(record));
        }
    }
    DDR = std::move(description);
    Records = std::move(records);
    Loaded();
}

void TIso8211::LoadFromFile(const QString& fileName, TAccess access) {
    if (const auto mapped = access == TAccess::Mapped ? TMappedFile::Map(fileName) : nullptr) {
        Load(mapped->Bytes(), mapped);
    } else {
        LoadFromStream(ReadWholeFile(fileName));
    }
    FileName = fileName;
}

QByteArray TIso8211::SaveToStream() {
    return WriteRecords();
}

QByteArray TIso8211::WriteRecords() const {
    QByteArray out;
    std::size_t size = 0;
    for (const TIso8211Record& record : Records) {
        for (const TIso8211Field& field : record.Fields) size += field.Data.size() + field.Tag.size() + 2 * CountWidth;
    }
    out.reserve(qsizetype(size + Iso8211LeaderSize * (Records.size() + 1)));
    const qint64 last = std::ssize(Records) - 1;
    DDR.WriteToStream(out);
    if (IsAborted(0, last, DDR)) return out;
    for (qint64 i = 0; i <= last; ++i) {
        Records[i].WriteToStream(out);
        if (IsAborted(i, last, Records[i])) break;
    }
    return out;
}

void TIso8211::SaveToFile(const QString& fileName) {
    SaveFile(fileName, SaveToStream());
}
