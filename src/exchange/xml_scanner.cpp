/*
 * Splits a byte stream into start tags, end tags, text and CDATA sections, one for each call of
 * `Next`. The constructor reads the first piece and settles the encoding before any token is asked
 * for. Scanning works on one buffer and a position in it: `More` drops what lies before the
 * position and may move the rest, so offsets are counted from the position, and views are taken
 * only once a token is wholly read. Names of open elements form a stack that end tags are compared
 * with. Contents are checked while their token is scanned and decoded for the caller by `Text` and
 * `Value`.
 */
#include "exchange/xml_scanner.h"

#include <QIODevice>
#include <QStringDecoder>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

#include "core/translate.h"
#include "platform/errors.h"
#include "platform/format.h"

namespace {

// The least that is asked of the source at once, 65,536 bytes.
constexpr qsizetype ChunkSize = 1 << 16;
/// No document that the program reads nests this deeply; the readers above recurse.
constexpr std::size_t MaxDepth = 10'000;

// Each class is a bit of its own, so that one byte can be in several and one test can ask for
// several.
enum TByteClass : std::uint8_t {
    NameStart = 1,
    NameChar = 2,
    Space = 4,
    /// Forbidden in a document.
    Control = 8,
    /// Begins a reference, or is an end of line that text and attributes replace.
    Replaced = 16,
    /// White space that an attribute value replaces.
    AttributeSpace = 32,
    /// Forbidden in an attribute value.
    Less = 64,
};

// Built at compile time, so that classifying a byte is a single lookup in the inner loops.
constexpr std::array<std::uint8_t, 256> ByteClasses = [] {
    std::array<std::uint8_t, 256> classes{};
    for (int c = 0; c < 256; ++c) {
        // Every byte from 0x80 up counts as part of a name. Names in other scripts thus pass as
        // UTF-8 without being decoded.
        const bool start = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == ':' || c >= 0x80;
        if (start) classes[c] |= NameStart | NameChar;
        if ((c >= '0' && c <= '9') || c == '-' || c == '.') classes[c] |= NameChar;
        if (c < 0x20) classes[c] |= Control;
    }
    // Assigned, not added: this takes the `Control` bit off tab, line feed and carriage return,
    // which a document may hold.
    for (const int c : {' ', '\t', '\n', '\r'}) classes[c] = Space;
    classes['\t'] |= AttributeSpace;
    classes['\n'] |= AttributeSpace;
    classes['\r'] |= Replaced;
    classes['&'] |= Replaced;
    classes['<'] |= Less;
    return classes;
}();

bool Is(char c, std::uint8_t byteClass) {
    // `char` may be signed, and a byte from 0x80 up would then be a negative index.
    return ByteClasses[static_cast<unsigned char>(c)] & byteClass;
}

bool IsSpace(char c) {
    return Is(c, Space);
}

/// Eight bytes at a time: a byte is a line break when its XOR with one is zero.
qint64 CountLines(QByteArrayView bytes) {
    constexpr std::uint64_t Breaks = 0x0A0A0A0A0A0A0A0A, Low = 0x7F7F7F7F7F7F7F7F, High = 0x8080808080808080;
    qint64 count = 0;
    qsizetype i = 0;
    for (; i + 8 <= bytes.size(); i += 8) {
        std::uint64_t word;
        std::memcpy(&word, bytes.data() + i, 8);
        // Turns line breaks into zero bytes. Adding 0x7F to a byte's low seven bits sets its top
        // bit unless they are all zero, and never carries into the next byte, so that the count is
        // exact.
        word ^= Breaks;
        // The flags of the line breaks, one bit a byte, are summed into the top byte.
        count += (((~(((word & Low) + Low) | word) & High) >> 7) * 0x0101010101010101) >> 56;
    }
    for (; i < bytes.size(); ++i) count += bytes[i] == '\n';
    return count;
}

bool IsAscii(QByteArrayView bytes) {
    return std::ranges::all_of(bytes, [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

/// A text in UTF-8 has no more UTF-16 characters than bytes, and an ASCII one as many, so that the bytes are compared
/// one by one until one of them is not ASCII.
bool SameName(QByteArrayView utf8, QStringView name) {
    // Fewer bytes than UTF-16 characters can never be the same name.
    if (utf8.size() < name.size()) return false;
    // With more bytes than characters, the name can match only if some byte is not ASCII: "ü" is
    // two bytes but one character.
    if (utf8.size() > name.size()) return !IsAscii(utf8) && QString::fromUtf8(utf8) == name;
    for (qsizetype i = 0; i < name.size(); ++i) {
        const auto byte = static_cast<unsigned char>(utf8[i]);
        if (byte >= 0x80) return QString::fromUtf8(utf8) == name;
        if (name[i].unicode() != byte) return false;
    }
    return true;
}

/// A few attributes are compared pairwise; many by their sorted names, so that an element of a hundred thousand costs
/// no more than their reading.
bool HasRepeatedName(std::span<const TXmlScanner::TAttribute> attributes) {
    // Sixteen attributes take at most 120 comparisons, with no allocation.
    constexpr std::size_t PairwiseUpTo = 16;
    if (attributes.size() <= PairwiseUpTo) {
        for (std::size_t index = 1; index < attributes.size(); ++index) {
            for (std::size_t earlier = 0; earlier < index; ++earlier) {
                if (attributes[earlier].Name == attributes[index].Name) return true;
            }
        }
        return false;
    }
    std::vector<std::string_view> names;
    names.reserve(attributes.size());
    for (const auto& attribute : attributes) names.emplace_back(attribute.Name.data(), attribute.Name.size());
    // Sorting brings equal names next to each other, where `adjacent_find` sees them.
    std::ranges::sort(names);
    return std::ranges::adjacent_find(names) != names.end();
}

QString Unclosed() {
    return Translate("Xml.Unclosed", "The document ends inside markup.");
}

bool IsXmlCharacter(char32_t c) {
    // The gaps leave out the surrogates D800 to DFFF, FFFE and FFFF, and the control characters
    // other than tab, line feed and carriage return.
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD) ||
           (c >= 0x10000 && c <= 0x10FFFF);
}

}  // namespace

TXmlScanner::TXmlScanner(QIODevice& source) : source_(source) {
    More();
    ScanProlog();
}

// Reads another piece behind the bytes still held; false once the source gives nothing more. Every
// view into the buffer is void after a successful call, while offsets from the position still
// hold.
bool TXmlScanner::More() {
    if (atEnd_) return false;
    if (position_ > 0) {
        // The dropped line breaks are counted first, or later messages would name too low a line.
        droppedLines_ += CountLines(QByteArrayView(buffer_).first(position_));
        buffer_.remove(0, position_);
        position_ = 0;
    }
    // Growing with what is held keeps a long token from being scanned again for each piece.
    const qsizetype held = buffer_.size();
    // A token of 200,000 bytes held so far asks for 200,000 more, so that the buffer doubles and
    // the number of reads stays small.
    const qsizetype wanted = std::max(ChunkSize, held);
    buffer_.resize(held + wanted);
    const qint64 got = source_.read(buffer_.data() + held, wanted);
    // Cuts off the part that the source did not fill; an error, given as -1, counts as nothing
    // read.
    buffer_.resize(held + std::max<qint64>(got, 0));
    if (got <= 0) atEnd_ = true;
    return got > 0;
}

// Makes sure that `count` bytes from the position on are in the buffer, reading as often as
// needed. It has to come before `At` wherever the byte may not be there yet.
bool TXmlScanner::Have(qsizetype count) {
    while (buffer_.size() - position_ < count) {
        if (!More()) return false;
    }
    return true;
}

// The offset of `what` from the position, or -1 when the source ends without it. It may read on,
// so views taken before the call must not be used after it.
qsizetype TXmlScanner::Find(QByteArrayView what, qsizetype from) {
    for (;;) {
        if (what.size() == 1) {
            const char* start = buffer_.constData() + position_;
            const qsizetype size = buffer_.size() - position_;
            // `from` may lie at or behind the end of what is held, and `memchr` must not get a
            // negative size.
            const void* found = from < size ? std::memchr(start + from, what.front(), size - from) : nullptr;
            if (found) return static_cast<const char*>(found) - start;
        } else if (const qsizetype found = buffer_.indexOf(what, position_ + from); found >= 0) {
            return found - position_;
        }
        // The search goes on so far back that a marker split between two pieces is found. With 100
        // bytes held and "-->" sought, it resumes at 98, as the last two bytes may be "--".
        from = std::max(from, buffer_.size() - position_ - what.size() + 1);
        if (!More()) return -1;
    }
}

bool TXmlScanner::StartsWith(QByteArrayView what) {
    return Have(what.size()) && QByteArrayView(buffer_).sliced(position_, what.size()) == what;
}

QString TXmlScanner::WithLine(const QString& reason) const {
    // The position stays at the start of a token until it is accepted, so a fault in the fifth
    // line of a tag that began in the third is reported for the third.
    const qint64 line = droppedLines_ + CountLines(QByteArrayView(buffer_).first(position_)) + 1;
    return Format(Translate("Xml.Malformed", "Invalid XML in line %d: %s"), line, reason);
}

void TXmlScanner::Fail(const QString& reason) const {
    throw EBadData(WithLine(reason));
}

// Used where the source ends inside markup or an open element, so that a caller can tell a
// truncated document from a malformed one by the exception's type.
void TXmlScanner::FailCutShort(const QString& reason) const {
    throw EXmlCutShort(WithLine(reason));
}

/// Finds the encoding, and converts a document that is not in UTF-8.
void TXmlScanner::ScanProlog() {
    std::optional<QStringDecoder> decoder;
    if (StartsWith("\xEF\xBB\xBF")) {
        position_ += 3;
    } else if (StartsWith(QByteArrayView("\xFF\xFE\0\0", 4)) || StartsWith(QByteArrayView("<\0\0\0", 4))) {
        decoder.emplace(QStringDecoder::Utf32LE);
    } else if (StartsWith(QByteArrayView("\0\0\xFE\xFF", 4)) || StartsWith(QByteArrayView("\0\0\0<", 4))) {
        decoder.emplace(QStringDecoder::Utf32BE);
    } else if (StartsWith("\xFF\xFE") || StartsWith(QByteArrayView("<\0?\0", 4))) {
        decoder.emplace(QStringDecoder::Utf16LE);
    } else if (StartsWith("\xFE\xFF") || StartsWith(QByteArrayView("\0<\0?", 4))) {
        decoder.emplace(QStringDecoder::Utf16BE);
    } else if (StartsWith("<?xml") && Have(6) && IsSpace(At(5))) {
        const qsizetype end = Find("?>", 5);
        if (end < 0) FailCutShort(Unclosed());
        const QByteArrayView declaration = QByteArrayView(buffer_).sliced(position_, end);
        const qsizetype key = declaration.indexOf("encoding");
        if (key >= 0) {
            // Eight is the length of "encoding"; the loop then passes the equals sign and white
            // space up to the quote.
            qsizetype i = key + 8;
            while (i < end && (IsSpace(declaration[i]) || declaration[i] == '=')) ++i;
            const char quote = i < end ? declaration[i] : 0;
            const qsizetype close = quote == '"' || quote == '\'' ? declaration.indexOf(quote, i + 1) : -1;
            if (close < 0) Fail(Translate("Xml.BadDeclaration", "The XML declaration is damaged."));
            const QByteArray name = declaration.sliced(i + 1, close - i - 1).toByteArray();
            // A name that Qt has no constant for compares unequal as well, and the decoder is then
            // tried by name.
            if (QStringDecoder::encodingForName(name.constData()) != QStringDecoder::Utf8) {
                decoder.emplace(name.constData());
                if (!decoder->isValid()) {
                    Fail(Format(Translate("Xml.Encoding", "The encoding %s is not supported."),
                                QString::fromUtf8(name)));
                }
            }
        }
    }
    // A document in UTF-8 needs no conversion and goes on being read in pieces.
    if (!decoder) return;
    QByteArray all = buffer_.mid(position_);
    while (More()) {
        all += buffer_;
        buffer_.clear();
    }
    buffer_ = QString((*decoder)(all)).toUtf8();
    position_ = buffer_.startsWith("\xEF\xBB\xBF") ? 3 : 0;
    atEnd_ = true;
}

TXmlToken TXmlScanner::Next() {
    // What they viewed may move as the source is read on.
    attributeCount_ = 0;
    // The second half of an empty element: `<a/>` gives the same two tokens as `<a></a>`. Nothing
    // is read here, so the local name that the start tag set still stands.
    if (pendingEnd_) {
        pendingEnd_ = false;
        open_.resize(openStarts_.back());
        openStarts_.pop_back();
        return TXmlToken::EndElement;
    }
    for (;;) {
        if (!Have(1)) {
            if (openStarts_.empty()) Fail(Translate("Xml.NoRoot", "The document has no element."));
            FailCutShort(Translate("Xml.Premature", "The document ends early."));
        }
        if (At(0) == '<') {
            if (!Have(2)) FailCutShort(Unclosed());
            const char kind = At(1);
            if (kind == '/') return ScanEndTag();
            if (kind != '?' && kind != '!') return ScanStartTag();
            if (const auto token = ScanOtherMarkup()) return *token;
            continue;
        }
        // `Find` may read on and move the buffer, so the view of the text is taken after it.
        qsizetype end = Find("<", 0);
        if (end < 0) {
            if (!openStarts_.empty()) FailCutShort(Translate("Xml.Premature", "The document ends early."));
            end = buffer_.size() - position_;
        }
        const QByteArrayView raw = QByteArrayView(buffer_).sliced(position_, end);
        if (openStarts_.empty()) {
            // White space before and after the root is passed over and gives no token.
            if (!std::ranges::all_of(raw, IsSpace))
                Fail(Translate("Xml.Outside", "There is text outside the element."));
            position_ += end;
            continue;
        }
        // Checked before the position moves on, so that a message names the line where the text
        // begins.
        SetText(raw, TContent::Text);
        position_ += end;
        return TXmlToken::Text;
    }
}

/// At "<?" or "<!". Gives nothing for a comment, a processing instruction and the document type.
std::optional<TXmlToken> TXmlScanner::ScanOtherMarkup() {
    if (At(1) == '?') {
        // Sought from 2, so that the question mark of "<?" cannot also be that of "?>". The
        // comment below starts at 4 for the same reason: `<!-->` does not close itself.
        const qsizetype end = Find("?>", 2);
        if (end < 0) FailCutShort(Unclosed());
        position_ += end + 2;
        return std::nullopt;
    }
    if (StartsWith("<!--")) {
        const qsizetype end = Find("-->", 4);
        if (end < 0) FailCutShort(Unclosed());
        position_ += end + 3;
        return std::nullopt;
    }
    if (StartsWith("<![CDATA[")) {
        if (openStarts_.empty()) Fail(Translate("Xml.Outside", "There is text outside the element."));
        const qsizetype end = Find("]]>", 9);
        if (end < 0) FailCutShort(Unclosed());
        // Nine is the length of the opening marker. For `<![CDATA[ab]]>` the end is found at 11,
        // which leaves two bytes of content.
        SetText(QByteArrayView(buffer_).sliced(position_ + 9, end - 9), TContent::CData);
        position_ += end + 3;
        return TXmlToken::CData;
    }
    // Accepted once and only in front of the root; anywhere else it ends in the failure below.
    if (StartsWith("<!DOCTYPE") && !hasDoctype_ && !rootSeen_) {
        ScanDoctype();
        return std::nullopt;
    }
    Fail(Translate("Xml.Markup", "Unknown markup."));
}

/// Skips the document type, which may only say where its definition is.
void TXmlScanner::ScanDoctype() {
    char quote = 0;
    bool inSubset = false;
    qsizetype subsetStart = 0;
    // Starts behind "<!DOCTYPE", which has nine bytes. `i` and `subsetStart` count from the
    // position, so they survive the reading in `Have`.
    for (qsizetype i = 9;; ++i) {
        if (!Have(i + 1)) FailCutShort(Unclosed());
        const char c = At(i);
        if (quote) {
            if (c == quote) quote = 0;
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == '[' && !inSubset) {
            inSubset = true;
            subsetStart = i;
        } else if (c == ']' && inSubset) {
            inSubset = false;
            if (QByteArrayView(buffer_).sliced(position_ + subsetStart, i - subsetStart).contains("<!ENTITY")) {
                throw EBadData(Translate("Xml.Entities", "XML files that declare entities are not read."));
            }
        } else if (c == '>' && !inSubset) {
            hasDoctype_ = true;
            position_ += i + 1;
            return;
        }
    }
}

// Gives the offset behind the name that has to begin at `from`, and throws when none does.
qsizetype TXmlScanner::ScanName(qsizetype from) {
    if (!Have(from + 1)) FailCutShort(Unclosed());
    if (!Is(At(from), NameStart)) Fail(Translate("Xml.Name", "A name is missing or invalid."));
    return SkipWhile(from + 1, NameChar);
}

qsizetype TXmlScanner::SkipSpace(qsizetype from) {
    return SkipWhile(from, Space);
}

qsizetype TXmlScanner::SkipWhile(qsizetype from, std::uint8_t byteClass) {
    qsizetype i = from;
    for (;;) {
        // Fetched anew in each round, because `More` may have moved the bytes.
        const char* bytes = buffer_.constData() + position_;
        const qsizetype size = buffer_.size() - position_;
        while (i < size && Is(bytes[i], byteClass)) ++i;
        // Stopping inside the buffer means that a byte of another class was met. At the buffer's
        // end the run may go on in the next piece.
        if (i < size || !More()) return i;
    }
}

TXmlToken TXmlScanner::ScanStartTag() {
    if (rootSeen_ && openStarts_.empty()) Fail(Translate("Xml.Extra", "There is more than one root element."));
    std::optional<TTagShape> shape = ScanTagInBuffer();
    // Both ways fill `spans_` and give the same shape, so the code below need not know which one
    // ran.
    if (!shape) shape = ScanTag();
    const auto [nameEnd, i, empty] = *shape;

    // The tag is complete and no more is read in this method, so views into the buffer can be
    // taken now. They last until the next token is read.
    const QByteArrayView tag = QByteArrayView(buffer_).sliced(position_, i);
    const QByteArrayView qualified = tag.sliced(1, nameEnd - 1);
    attributeCount_ = spans_.size();
    // The list only grows, to use its storage again; `attributeCount_` tells how many entries
    // belong to this tag.
    if (attributes_.size() < attributeCount_) attributes_.resize(attributeCount_);
    for (std::size_t index = 0; index < spans_.size(); ++index) {
        const auto [nameStart, nameStop, valueStart, valueStop] = spans_[index];
        TAttribute& attribute = attributes_[index];
        attribute.Name = tag.sliced(nameStart, nameStop - nameStart);
        attribute.Raw = tag.sliced(valueStart, valueStop - valueStart);
        attribute.Plain = !Check(attribute.Raw, TContent::Attribute);
    }
    // Names are compared with their prefixes, so `a:x` and `b:x` are two different attributes.
    if (HasRepeatedName(Attributes())) Fail(Translate("Xml.Repeated", "An attribute is given twice."));
    if (openStarts_.size() >= MaxDepth) Fail(Translate("Xml.Deep", "The elements are nested too deeply."));
    // Names lie end to end in one string. After `<a><bc>` it holds "abc" with the starts 0 and 1,
    // and closing `bc` cuts it back to one byte, with no allocation per element.
    openStarts_.push_back(open_.size());
    open_.append(qualified.data(), qualified.size());
    SetLocalName(qualified);
    rootSeen_ = true;
    pendingEnd_ = empty;
    position_ += i;
    return TXmlToken::StartElement;
}

/// Nearly every tag lies whole in the buffer: its bytes are then read straight, with no check for more of the source
/// at each. Gives nothing when the tag goes on past the buffer or is damaged, for `ScanTag` to read it from its start
/// again and to say what is wrong.
std::optional<TXmlScanner::TTagShape> TXmlScanner::ScanTagInBuffer() {
    const char* bytes = buffer_.constData() + position_;
    const qsizetype size = buffer_.size() - position_;
    const auto skip = [bytes, size](qsizetype i, std::uint8_t byteClass) {
        while (i < size && Is(bytes[i], byteClass)) ++i;
        return i;
    };
    if (size < 2 || !Is(bytes[1], NameStart)) return std::nullopt;
    const qsizetype nameEnd = skip(2, NameChar);
    spans_.clear();
    // In `<a b="c">` the name ends at 2, the attribute runs from 3 to 4 and its value from 6 to 7.
    // The ">" at 8 then gives a tag of nine bytes.
    for (qsizetype i = nameEnd;;) {
        const qsizetype next = skip(i, Space);
        if (next >= size) return std::nullopt;
        if (bytes[next] == '>') return TTagShape{nameEnd, next + 1, false};
        if (bytes[next] == '/') {
            if (next + 1 >= size || bytes[next + 1] != '>') return std::nullopt;
            return TTagShape{nameEnd, next + 2, true};
        }
        // No white space since the last value, as in `a="1"b="2"`, is damage; so is a byte that
        // cannot begin a name.
        if (next == i || !Is(bytes[next], NameStart)) return std::nullopt;
        const qsizetype attributeEnd = skip(next + 1, NameChar);
        const qsizetype equals = skip(attributeEnd, Space);
        if (equals >= size || bytes[equals] != '=') return std::nullopt;
        const qsizetype quoteAt = skip(equals + 1, Space);
        if (quoteAt >= size || (bytes[quoteAt] != '"' && bytes[quoteAt] != '\'')) return std::nullopt;
        const auto* close =
            static_cast<const char*>(std::memchr(bytes + quoteAt + 1, bytes[quoteAt], size - quoteAt - 1));
        if (!close) return std::nullopt;
        // Where the name starts and stops and where the value starts and stops, without the
        // quotes.
        spans_.push_back({next, attributeEnd, quoteAt + 1, close - bytes});
        i = close - bytes + 1;
    }
}

/// Reads more of the source as the tag needs it.
TXmlScanner::TTagShape TXmlScanner::ScanTag() {
    const qsizetype nameEnd = ScanName(1);
    // Offsets from the position, which stay valid while more of the source is read.
    spans_.clear();
    qsizetype i = nameEnd;
    for (;;) {
        const qsizetype next = SkipSpace(i);
        if (!Have(next + 1)) FailCutShort(Unclosed());
        const char c = At(next);
        if (c == '>' || c == '/') {
            const bool empty = c == '/';
            if (empty && !Have(next + 2)) FailCutShort(Unclosed());
            if (empty && At(next + 1) != '>') Fail(Translate("Xml.Tag", "A tag is damaged."));
            return {nameEnd, next + (empty ? 2 : 1), empty};
        }
        if (next == i) Fail(Translate("Xml.Tag", "A tag is damaged."));
        const qsizetype attributeEnd = ScanName(next);
        const qsizetype equals = SkipSpace(attributeEnd);
        if (!Have(equals + 1)) FailCutShort(Unclosed());
        // Without an equals sign this is -1, so that `quote` becomes 0 and the check below throws.
        const qsizetype quoteAt = At(equals) == '=' ? SkipSpace(equals + 1) : -1;
        if (quoteAt >= 0 && !Have(quoteAt + 1)) FailCutShort(Unclosed());
        const char quote = quoteAt >= 0 ? At(quoteAt) : 0;
        if (quote != '"' && quote != '\'') Fail(Translate("Xml.Tag", "A tag is damaged."));
        // The quote is a local copy: a view of it in the buffer could be moved away while `Find`
        // reads on.
        const qsizetype close = Find(QByteArrayView(&quote, 1), quoteAt + 1);
        if (close < 0) FailCutShort(Unclosed());
        spans_.push_back({next, attributeEnd, quoteAt + 1, close});
        i = close + 1;
    }
}

TXmlToken TXmlScanner::ScanEndTag() {
    // The name of the open element, right before the '>' in the buffer, is all that a well-formed end tag can hold.
    if (!openStarts_.empty()) {
        const QByteArrayView open = QByteArrayView(open_).sliced(openStarts_.back());
        const QByteArrayView rest = QByteArrayView(buffer_).sliced(position_);
        // For an open `ab`, `</ab>` has its ">" at 4. Anything else, such as white space before
        // the ">", a tag cut by the buffer's end or a wrong name, takes the longer way below.
        if (rest.size() > open.size() + 2 && rest[open.size() + 2] == '>' && rest.sliced(2, open.size()) == open) {
            // The view is of the buffer and not of `open_`, which the next line shortens.
            SetLocalName(rest.sliced(2, open.size()));
            open_.resize(openStarts_.back());
            openStarts_.pop_back();
            position_ += open.size() + 3;
            return TXmlToken::EndElement;
        }
    }
    const qsizetype nameEnd = ScanName(2);
    const qsizetype close = SkipSpace(nameEnd);
    if (!Have(close + 1)) FailCutShort(Unclosed());
    if (At(close) != '>') Fail(Translate("Xml.Tag", "A tag is damaged."));
    // Taken only now, since reading the name and the space may have moved the buffer.
    const QByteArrayView qualified = QByteArrayView(buffer_).sliced(position_ + 2, nameEnd - 2);
    if (openStarts_.empty() || qualified != QByteArrayView(open_).sliced(openStarts_.back())) {
        Fail(Translate("Xml.Mismatch", "An end tag does not match its start tag."));
    }
    SetLocalName(qualified);
    open_.resize(openStarts_.back());
    openStarts_.pop_back();
    position_ += close + 1;
    return TXmlToken::EndElement;
}

void TXmlScanner::SetLocalName(QByteArrayView qualified) {
    // A name is a few bytes long: a plain loop beats a call of memchr.
    const qsizetype colon = std::ranges::find(qualified, ':') - qualified.begin();
    localName_ = colon < qualified.size() ? qualified.sliced(colon + 1) : qualified;
}

void TXmlScanner::SetText(QByteArrayView raw, TContent kind) {
    // With no local name, `IsNamed` is false for every name that is not empty while the scanner
    // stands on text.
    localName_ = {};
    text_ = raw;
    textKind_ = kind;
    textIsPlain_ = !Check(raw, kind);
}

bool TXmlScanner::IsNamed(QStringView name) const {
    return SameName(localName_, name);
}

bool TXmlScanner::IsAttributeNamed(const TAttribute& attribute, QStringView name) {
    return SameName(attribute.Name, name);
}

QByteArray TXmlScanner::Value(const TAttribute& attribute) const {
    return attribute.Plain ? attribute.Raw.toByteArray() : Decode(attribute.Raw, TContent::Attribute);
}

// Throws for content that is not allowed, and otherwise tells whether it differs from its decoded
// form. A "plain" text or value can be used as its raw bytes.
bool TXmlScanner::Check(QByteArrayView raw, TContent kind) const {
    const bool inAttribute = kind == TContent::Attribute;
    const std::uint8_t replaced = inAttribute ? Replaced | AttributeSpace : Replaced;
    const std::uint8_t notable = inAttribute ? Control | Replaced | AttributeSpace | Less : Control | Replaced;
    // Nearly every text and value holds none of them: a pass that only gathers the classes, with no branch a byte,
    // settles it.
    std::uint8_t present = 0;
    // The classes of all bytes are joined with OR, so one test of the result rules out every
    // notable byte at once.
    for (const char c : raw) present |= ByteClasses[static_cast<unsigned char>(c)];
    if (!(present & notable)) return false;
    bool needsDecoding = false;
    for (const char c : raw) {
        const std::uint8_t byteClass = ByteClasses[static_cast<unsigned char>(c)];
        if (!(byteClass & notable)) continue;
        if (byteClass & Less) Fail(Translate("Xml.Tag", "A tag is damaged."));
        needsDecoding |= (byteClass & replaced) != 0;
        if ((byteClass & Control) && !(byteClass & Space)) {
            Fail(Translate("Xml.Character", "The document holds a character that XML does not allow."));
        }
    }
    // Decoding checks the references.
    if (needsDecoding && kind != TContent::CData && raw.contains('&')) Decode(raw, kind);
    return needsDecoding;
}

/// Replaces references and ends of lines as XML prescribes.
QByteArray TXmlScanner::Decode(QByteArrayView raw, TContent kind) const {
    QByteArray target;
    target.reserve(raw.size());
    for (qsizetype i = 0; i < raw.size(); ++i) {
        const char c = raw[i];
        if (c == '\r') {
            // A carriage return with a line feed counts as one end of line: it becomes one space
            // in an attribute and one line feed in text.
            if (i + 1 < raw.size() && raw[i + 1] == '\n') ++i;
            target += kind == TContent::Attribute ? ' ' : '\n';
        } else if (kind == TContent::Attribute && (c == '\t' || c == '\n')) {
            // Only white space written as such is replaced. A reference like `&#10;` is handled
            // below and puts a real line feed into the value.
            target += ' ';
        } else if (c != '&' || kind == TContent::CData) {
            target += c;
        } else {
            const qsizetype semicolon = raw.indexOf(';', i);
            if (semicolon < 0) Fail(Translate("Xml.Reference", "A reference is damaged."));
            const QByteArrayView name = raw.sliced(i + 1, semicolon - i - 1);
            // Continues at the semicolon, which the loop's own step then passes.
            i = semicolon;
            if (name.startsWith('#')) {
                const bool hex = name.startsWith("#x");
                bool ok = false;
                // `&#x41;` is read with base 16 and `&#65;` with base 10; both give 65, the letter
                // A.
                const uint code = name.sliced(hex ? 2 : 1).toByteArray().toUInt(&ok, hex ? 16 : 10);
                if (!ok || !IsXmlCharacter(code)) Fail(Translate("Xml.Reference", "A reference is damaged."));
                const char32_t character = code;
                target += QString::fromUcs4(&character, 1).toUtf8();
            } else if (name == "lt") {
                target += '<';
            } else if (name == "gt") {
                target += '>';
            } else if (name == "amp") {
                target += '&';
            } else if (name == "apos") {
                target += '\'';
            } else if (name == "quot") {
                target += '"';
            } else if (!hasDoctype_) {
                // A document type may name a definition outside, which is never read: its entities stay out.
                Fail(Format(Translate("Xml.Undeclared", "The entity %s is not declared."), QString::fromUtf8(name)));
            }
        }
    }
    return target;
}

QString TXmlScanner::Text() const {
    // The decoded bytes are a temporary that lives until the end of this statement, long enough
    // for `fromUtf8` to copy from the view.
    return QString::fromUtf8(textIsPlain_ ? text_ : QByteArrayView(Decode(text_, textKind_)));
}

bool TXmlScanner::TextIsSpace() const {
    // No other character below 0x80 that Unicode calls a space is allowed in a document.
    for (const char c : text_) {
        // Beyond ASCII the answer is left to `trimmed`, which also removes such spaces as the
        // no-break space, C2 A0 in UTF-8.
        if (static_cast<unsigned char>(c) >= 0x80) return Text().trimmed().isEmpty();
        if (!IsSpace(c)) return false;
    }
    return true;
}

bool TXmlScanner::TextEndsElement() const {
    // A text token ends right before a "<", so a slash behind it means an end tag. Nothing is read
    // for this: false may also mean that the slash is not in the buffer yet. A CDATA section is
    // left out, as anything may follow it.
    return textKind_ == TContent::Text && buffer_.size() - position_ >= 2 && buffer_.at(position_ + 1) == '/';
}

std::optional<QByteArrayView> TXmlScanner::PlainAsciiText() const {
    // Text that needs decoding is refused as well, since its raw bytes are not its value. The view
    // given otherwise lasts until the next token is read.
    if (!textIsPlain_ || !IsAscii(text_)) return std::nullopt;
    return text_;
}
