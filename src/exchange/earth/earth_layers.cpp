/*
 * Keeps the layers shown on the globe in a list and stores them in one enciphered file in the data
 * folder. A stream holds the file's plain bytes in memory: loading deciphers them once, records
 * are read or written in sequence at a single position, and saving enciphers a copy. Each layer
 * writes and reads its own record, so the two orders must agree, while the list adds the version,
 * the count and the names. Titles, overlay pictures and files set aside draw their suffixes from
 * one counter in the list. Removed layers stay in the list, but are left out when it is saved.
 */
#include "exchange/earth/earth_layers.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include "exchange/earth/earth_component.h"
#include "platform/byte_stream.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/stored_text.h"

// The direct routines: ECB on whole blocks, where OpenSSL's legacy provider need not be installed.
#define OPENSSL_SUPPRESS_DEPRECATED
#include <openssl/blowfish.h>

namespace {

constexpr char Version[] = "V1.0";
// Blowfish works on 8 bytes at a time. The seed's hexadecimal field has the same width.
constexpr int BlockSize = 8;
constexpr int ShortInt = -2;
constexpr int ShortString = -8;
constexpr int ShortBool = -9;
constexpr char LegacyName[] = "cvn_ge";

// The file name helpers append straight to the folder, so it must end in a slash before it reaches
// them.
QString InFolder(const QString& folder) {
    return folder.endsWith('/') ? folder : folder + '/';
}

// The result is ignored, so a picture that is already gone is no error. Layers without a picture
// have an empty path.
void RemoveFile(const QString& path) {
    if (!path.isEmpty()) QFile::remove(path);
}

}  // namespace

// A file that does not exist leaves the content empty. That is no error here: the first read then
// gives its failure code, and writing starts a new file.
TCvnFileStream::TCvnFileStream(QString fileName, std::uint32_t seed, bool enciphered)
    : fileName_(std::move(fileName)), enciphered_(enciphered), key_(KeyFromSeed(seed)) {
    if (!QFile::exists(fileName_)) return;
    content_ = ReadWholeFile(fileName_);
    if (enciphered_) content_ = Cipher(std::move(content_), key_, false);
}

// The cipher works on a copy, so the content in memory stays plain and can be read or written
// further. The mark is cleared last: a save that throws leaves the stream changed.
void TCvnFileStream::SaveFile() {
    ::SaveFile(fileName_, enciphered_ ? Cipher(content_, key_, true) : content_);
    changed_ = false;
}

// Writing cuts off whatever follows the position, so a value cannot be replaced in the middle of a
// file while keeping the rest.
void TCvnFileStream::WriteInt(std::int32_t value) {
    ByteWriter out;
    out.I32(value);
    content_.truncate(position_);
    content_.append(out.Data());
    position_ += out.Size();
    changed_ = true;
}

// The length counts stored bytes, not characters. Writing it has already cut the content at the
// position, so the bytes can simply be appended.
void TCvnFileStream::WriteString(const QString& value) {
    const QByteArray bytes = EncodeStoredText(value);
    WriteInt(static_cast<std::int32_t>(bytes.size()));
    content_.append(bytes);
    position_ += bytes.size();
}

void TCvnFileStream::WriteBool(bool value) {
    content_.truncate(position_);
    content_.append(value ? '\1' : '\0');
    ++position_;
    changed_ = true;
}

int TCvnFileStream::ReadInt(std::int32_t& value) {
    if (content_.size() - position_ < 4) return ShortInt;
    value = ByteReader(content_.mid(position_, 4)).I32();
    position_ += 4;
    return 0;
}

// The length is checked before any byte is taken, so a damaged one cannot reach past the content:
// a length of 5 with 3 bytes left gives -8. The position has then already passed the length, so
// the caller should stop reading.
int TCvnFileStream::ReadString(QString& value) {
    std::int32_t length = 0;
    if (ReadInt(length) != 0) return ShortString;
    if (length < 0 || length > content_.size() - position_) return ShortString;
    value = DecodeStoredText(QByteArrayView(content_).sliced(position_, length));
    position_ += length;
    return 0;
}

int TCvnFileStream::ReadBool(bool& value) {
    if (position_ >= content_.size()) return ShortBool;
    value = content_[position_++] != 0;
    return 0;
}

// Seed 0x1A gives "1A", padded in front with six spaces. The codes 20, 31 and 41 then make the key
// "2020202020203141". The padding and the capitals are part of the key: changing either makes
// existing files unreadable.
QByteArray TCvnFileStream::KeyFromSeed(std::uint32_t seed) {
    const QByteArray digits = QByteArray::number(seed, 16).toUpper().rightJustified(BlockSize, ' ');
    QByteArray key;
    for (const char digit : digits) key += QByteArray::number(static_cast<unsigned char>(digit), 16).toUpper();
    return key;
}

QByteArray TCvnFileStream::Cipher(QByteArray content, const QByteArray& key, bool encipher) {
    BF_KEY schedule;
    BF_set_key(&schedule, static_cast<int>(key.size()), reinterpret_cast<const unsigned char*>(key.constData()));
    auto* bytes = reinterpret_cast<unsigned char*>(content.data());
    // Only whole blocks are changed, in place, so the length stays the same: of 20 bytes, 16 are
    // enciphered and the last 4 stay as they are. Deciphering must split the content in the same
    // way.
    for (qsizetype block = 0; block + BlockSize <= content.size(); block += BlockSize) {
        BF_ecb_encrypt(bytes + block, bytes + block, &schedule, encipher ? BF_ENCRYPT : BF_DECRYPT);
    }
    return content;
}

TCvnFeature::TCvnFeature(TCvnFeatureList& list, int opacity, bool visible, QString imageFile, QString kml,
                         LayerKind kind, QString name, QString title)
    : Title(std::move(title)),
      Name(std::move(name)),
      Kind(kind),
      Kml(std::move(kml)),
      ImageFile(std::move(imageFile)),
      Visible(visible),
      Opacity(opacity),
      list_(list) {}

// The globe is told before the field changes, so a call that throws leaves the old visibility in
// place.
void TCvnFeature::SetVisible(bool visible) {
    if (visible == Visible) return;
    if (TEarthComponent* component = list_.Component()) component->SetFeatureVisibility(Title, visible);
    Visible = visible;
}

// The globe gets the changed document under a new title, and the old one is hidden only after the
// new one has been sent. A layer that was hidden is visible afterwards. The busy mark turns away a
// second call that arrives while the first is still under way.
void TCvnFeature::SetOpacity(int opacity) {
    TEarthComponent* component = list_.Component();
    if ((Kind != LayerKind::Lines && Kind != LayerKind::MapOverlay) || opacity == Opacity || busy_ || !component ||
        !component->CanChangeLayers()) {
        return;
    }
    busy_ = true;
    const QString oldTitle = Title;
    Visible = false;
    try {
        const qsizetype color = Kml.indexOf("<color>");
        // KML colours start with two hexadecimal digits of alpha, directly after the 7 characters
        // of the tag. Opacity 128 writes "80", and 5 writes "05", padded so that the colour keeps
        // its length. Only the first colour in the document is changed.
        if (color >= 0 && color + 9 <= Kml.size()) {
            Kml.replace(color + 7, 2, QString("%1").arg(std::clamp(opacity, 0, 255), 2, 16, QChar('0')).toUpper());
        }
        MakeUniqueTitle();
        // The first name in the document must follow the new title, since the globe is later asked
        // for the layer by that title.
        static const QRegularExpression FirstName("<name>[^<]*</name>");
        const QRegularExpressionMatch name = FirstName.match(Kml);
        if (name.hasMatch()) Kml.replace(name.capturedStart(), name.capturedLength(), "<name>" + Title + "</name>");
        Visible = true;
        component->LoadKml(Kml);
        Opacity = opacity;
        component->SetFeatureVisibility(oldTitle, false);
    } catch (...) {
        busy_ = false;
        throw;
    }
    busy_ = false;
}

// With day number 45000 and the counter at 1000, "Routes" becomes "Routes-450001001". The next
// call replaces the part after the dash, so titles do not grow.
void TCvnFeature::MakeUniqueTitle() {
    const qsizetype dash = Title.indexOf('-');
    Title = (dash >= 0 ? Title.left(dash + 1) : Title + '-') + list_.NextUniqueSuffix();
}

// Reads the fields in the order in which SaveToStream writes them. On false the layer is only
// partly filled and must be dropped.
bool TCvnFeature::LoadFromStream(TCvnFileStream& stream) {
    std::int32_t kind = 0;
    if (stream.ReadInt(kind) != 0 || stream.ReadString(Title) != 0 || stream.ReadString(Name) != 0) return false;
    Kind = static_cast<LayerKind>(kind);
    if (Kind == LayerKind::MapOverlay) {
        std::int32_t opacity = 0;
        // This byte is read only to keep the position right for the image file that follows.
        bool reserved = false;
        if (stream.ReadInt(opacity) != 0 || stream.ReadBool(reserved) != 0 || stream.ReadString(ImageFile) != 0) {
            return false;
        }
        Opacity = std::clamp(opacity, 0, 255);
    }
    return stream.ReadBool(Visible) == 0 && stream.ReadString(Kml) == 0;
}

void TCvnFeature::SaveToStream(TCvnFileStream& stream) const {
    stream.WriteInt(static_cast<std::int32_t>(Kind));
    stream.WriteString(Title);
    stream.WriteString(Name);
    if (Kind == LayerKind::MapOverlay) {
        stream.WriteInt(Opacity);
        stream.WriteBool(false);
        stream.WriteString(ImageFile);
    }
    stream.WriteBool(Visible);
    stream.WriteString(Kml);
}

// The suffix starts from the day and the milliseconds since midnight, both in UTC, so a change to
// or from summer time does not turn it back. Days count from 30 December 1899, which makes 1
// January 2000 day 36526.
TCvnFeatureList::TCvnFeatureList(TEarthComponent* component, const QString& productId, std::uint32_t seed)
    : component_(component), baseName_(productId + "_ge"), seed_(seed) {
    const QDateTime now = ToQDateTime(NowUtc());
    counter_ = now.time().msecsSinceStartOfDay();
    dayNumber_ = static_cast<int>(QDate(1899, 12, 30).daysTo(now.date()));
}

TCvnFeatureList::~TCvnFeatureList() = default;

int TCvnFeatureList::Add(std::unique_ptr<TCvnFeature> layer) {
    if (!layer) return -1;
    const QString name = layer->Title;
    entries_.push_back({name, std::move(layer)});
    return Count() - 1;
}

// The list keeps ownership. The pointer survives further additions, because entries hold the layer
// by pointer, but not the layer's deletion, a clear or a load.
TCvnFeature* TCvnFeatureList::GetLayer(int index) const {
    return index >= 0 && index < Count() ? entries_[index].Layer.get() : nullptr;
}

QString TCvnFeatureList::DisplayName(int index) const {
    return index >= 0 && index < Count() ? entries_[index].DisplayName : QString();
}

void TCvnFeatureList::SetDisplayName(int index, const QString& name) {
    if (index >= 0 && index < Count()) entries_[index].DisplayName = name;
}

// The picture goes first, while the entry still holds its path. Later layers move down by one
// index.
void TCvnFeatureList::Delete(int index) {
    if (index < 0 || index >= Count()) return;
    RemoveFile(entries_[index].Layer->ImageFile);
    entries_.erase(entries_.begin() + index);
}

// The pictures stay on disk. Loading relies on this, because the file about to be read may name
// the same ones.
void TCvnFeatureList::Clear() {
    entries_.clear();
}

void TCvnFeatureList::ClearOverlayImages() {
    for (const TEntry& entry : entries_) RemoveFile(entry.Layer->ImageFile);
    Clear();
}

void TCvnFeatureList::SetAllVisible(bool visible) {
    if (!component_) return;
    // Only the globe is told: each layer keeps its own visibility, and so gets it back whatever the layers window
    // changed or deleted meanwhile.
    for (const TEntry& entry : entries_) {
        component_->SetFeatureVisibility(entry.Layer->Title, visible && entry.Layer->Visible);
    }
    if (!visible) component_->HideAllLoadedKml();
}

void TCvnFeatureList::ReloadAll() {
    if (!component_) return;
    for (const TEntry& entry : entries_) {
        // A layer may be in the list without a document, when there was nothing to show.
        if (!entry.Layer->Kml.isEmpty()) component_->LoadKml(entry.Layer->Kml);
    }
}

QString TCvnFeatureList::NextUniqueSuffix() {
    return QString::number(dayNumber_) + QString::number(++counter_);
}

QString TCvnFeatureList::NextOverlayFileName(const QString& folder) {
    return InFolder(folder) + "ImageCvn" + NextUniqueSuffix() + ".png";
}

// A version that cannot be read counts as no: such a file is treated as damaged, not as belonging
// to another version.
bool TCvnFeatureList::IsOfAnotherVersion(const QString& file) const {
    if (!QFile::exists(file)) return false;
    TCvnFileStream stream(file, seed_, true);
    QString version;
    return stream.ReadString(version) == 0 && version != Version;
}

// Every call uses up a suffix and gives a different name.
QString TCvnFeatureList::SetAsideFileName(const QString& folder) {
    return folder + baseName_ + NextUniqueSuffix() + ".dsk";
}

void TCvnFeatureList::SaveToFolder(const QString& folder) {
    const QString inFolder = InFolder(folder);
    ForceFolders(inFolder);
    const QString file = LayerFileName(inFolder);
    // A file of another version was read as none. It stays where it is until there are layers to save, and is then
    // kept beside the new file, so that the program that wrote it still finds its layers there.
    if (IsOfAnotherVersion(file)) {
        // This also holds for an empty list, so saving no layers leaves the other version's file
        // untouched.
        if (std::ranges::all_of(entries_, [](const TEntry& entry) { return entry.Layer->Removed; })) {
            DeleteRemovedImages();
            return;
        }
        ReplaceFile(file, SetAsideFileName(inFolder));
    }
    // The file is replaced only once the new one is whole, so that a failed save leaves the layers as they were. A
    // backup that cannot be made keeps the one before.
    if (!backupKept_ && QFile::exists(file)) {
        try {
            CopyFileSafely(file, BackupFileName(inFolder));
        } catch (const EFileError&) {
        }
    }
    // The stream loads the old file if there is one, but the first write at position 0 discards
    // that content.
    TCvnFileStream stream(file, seed_, true);
    stream.WriteString(Version);
    // The count must match the records written below, because loading takes a missing record as
    // damage.
    stream.WriteInt(static_cast<std::int32_t>(
        std::ranges::count_if(entries_, [](const TEntry& entry) { return !entry.Layer->Removed; })));
    for (const TEntry& entry : entries_) {
        if (entry.Layer->Removed) continue;
        stream.WriteString(entry.DisplayName);
        entry.Layer->SaveToStream(stream);
    }
    stream.SaveFile();
    // Pictures go only after the save has succeeded. If it throws, the old file still names them
    // and they are still there.
    DeleteRemovedImages();
}

void TCvnFeatureList::DeleteRemovedImages() const {
    for (const TEntry& entry : entries_) {
        if (entry.Layer->Removed) RemoveFile(entry.Layer->ImageFile);
    }
}

int TCvnFeatureList::LoadFromFolder(const QString& folder) {
    Clear();
    backupKept_ = false;
    const QString inFolder = InFolder(folder);
    const QString file = LayerFileName(inFolder);
    const QString legacy = inFolder + LegacyName + ".dsk";
    // A file under the older fixed name is taken over before the file to read is chosen. When both
    // exist, the one under the current name wins.
    if (QFile::exists(legacy)) {
        if (QFile::exists(file)) {
            QFile::remove(legacy);
        } else {
            QFile::rename(legacy, file);
            QFile::remove(inFolder + LegacyName + ".~dsk");
        }
    }
    // A save that failed before its file came into place may leave only the backup, which is then read where it is.
    const QString read = QFile::exists(file) ? file : BackupFileName(inFolder);
    if (!QFile::exists(read)) return 0;
    int unreadable = 0;
    bool damaged = false;
    {
        TCvnFileStream stream(read, seed_, true);
        QString version;
        std::int32_t count = 0;
        // Another seed's garbage is as damaged as a file cut short: none of it is trusted. A file of another version is
        // whole, only not ours to read: it gives no layers, and stays.
        if (stream.ReadString(version) != 0) {
            damaged = true;
            unreadable = 1;
        } else if (version != Version) {
            return 0;
        } else if (stream.ReadInt(count) != 0 || count < 0) {
            damaged = true;
            unreadable = 1;
        }
        for (std::int32_t index = 0; !damaged && index < count; ++index) {
            QString name;
            auto layer = std::make_unique<TCvnFeature>(*this, TCvnFeature::DefaultOpacity, false, QString(), QString(),
                                                       LayerKind::Unknown, QString(), QString());
            if (stream.ReadString(name) != 0 || !layer->LoadFromStream(stream)) {
                damaged = true;
                // The layers before the damage are kept: with a count of 10 and a failure at index
                // 3, three stay and 7 are reported.
                unreadable = count - index;
                break;
            }
            entries_.push_back({name, std::move(layer)});
        }
    }
    if (damaged) {
        // The damaged file is set aside; a backup beside it may be the only good copy, and stays.
        QFile::rename(read, SetAsideFileName(inFolder));
        backupKept_ = true;
    }
    return unreadable;
}
