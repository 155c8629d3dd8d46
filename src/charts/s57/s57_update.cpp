#include <optional>
#include <unordered_map>
#include <unordered_set>

#include "charts/s57/s57_file.h"
#include "core/translate.h"
#include "platform/paths.h"

using namespace std::string_view_literals;

namespace {

enum class Instruction { Insert = 1, Delete, Modify };

constexpr std::size_t VectorVersionAt = 5;
constexpr std::size_t VectorInstructionAt = 7;
constexpr std::size_t FeatureInstructionAt = 11;
constexpr std::size_t VersionSize = 2;
constexpr std::size_t RecordNumberFieldSize = 3;
constexpr QStringView DeleteMark = u"\x7F";

/// A field that is an array, and the field of an update that says which of its elements change.
struct TArrayField {
    std::string_view ControlTag;
    std::string_view Tag;
    std::size_t ElementSize;
    bool ElementsEndInText = false;
};

constexpr TArrayField ArrayFields[] = {
    {"VRPC", "VRPT", 9}, {"SGCC", "SG2D", 8}, {"SGCC", "SG3D", 12}, {"FSPC", "FSPT", 8}, {"FFPC", "FFPT", 9, true},
};

const TIso8211Field* FindIdentifier(const TIso8211Record& record) {
    const auto found = std::ranges::find_if(
        record.Fields, [](const TIso8211Field& field) { return field.HasTag("VRID") || field.HasTag("FRID"); });
    return found == record.Fields.end() ? nullptr : &*found;
}

TRecordIdentity IdentityOf(const TIso8211Field& identifier) {
    ByteReader in = identifier.Reader();
    return ReadRecordIdentity(in);
}

std::size_t ElementOffset(const TArrayField& array, std::string_view data, int index) {
    std::size_t offset = 0;
    for (int i = 0; i < index && offset < data.size(); ++i) {
        offset += array.ElementSize;
        if (array.ElementsEndInText) offset = std::min(data.find(UnitTerminator, offset), data.size()) + 1;
    }
    if (index < 0 || offset >= data.size()) throw ES57File("Patch refers to an element that does not exist");
    return offset;
}

/// The bytes of one array field while an update edits it: pieces of the field and of the update's fields, held in a
/// tree ordered by place (a treap keyed by position), so that an element inserted or deleted anywhere costs the log of
/// the pieces rather than a copy of the field. The field's own bytes are copied once; the update's stay where they are.
class TFieldEdit {
public:
    explicit TFieldEdit(std::string_view field) : own_(field) {
        if (!own_.empty()) root_ = NewNode(own_);
    }
    /// Stays in place, since its first piece shows its own bytes.
    TFieldEdit(const TFieldEdit&) = delete;
    TFieldEdit& operator=(const TFieldEdit&) = delete;

    std::size_t size() const { return SizeOf(root_); }

    /// As `std::string::replace`, within the bytes.
    void Replace(std::size_t at, std::size_t count, std::string_view with) {
        auto [before, rest] = Split(root_, at);
        auto [replaced, after] = Split(rest, count);
        (void)replaced;
        root_ = Merge(Merge(before, with.empty() ? None : NewNode(with)), after);
    }

    std::string Bytes() const {
        std::string bytes;
        bytes.reserve(size());
        // In order, without recursion: the tree is only as deep as chance makes it.
        std::vector<int> path;
        for (int node = root_; node != None || !path.empty();) {
            for (; node != None; node = nodes_[node].Left) path.push_back(node);
            node = path.back();
            path.pop_back();
            bytes += nodes_[node].Piece;
            node = nodes_[node].Right;
        }
        return bytes;
    }

private:
    static constexpr int None = -1;
    struct TNode {
        std::string_view Piece;
        std::uint32_t Priority;
        int Left = None;
        int Right = None;
        std::size_t Size = 0;
    };

    std::size_t SizeOf(int node) const { return node == None ? 0 : nodes_[node].Size; }

    int Update(int node) {
        TNode& n = nodes_[node];
        n.Size = SizeOf(n.Left) + n.Piece.size() + SizeOf(n.Right);
        return node;
    }

    int NewNode(std::string_view piece) {
        // xorshift: the priorities need only be spread, and the same on every run.
        seed_ ^= seed_ << 13;
        seed_ ^= seed_ >> 17;
        seed_ ^= seed_ << 5;
        nodes_.push_back({piece, seed_});
        return Update(static_cast<int>(nodes_.size() - 1));
    }

    /// The first `at` bytes of `node`, and the rest; a piece that straddles `at` is cut in two.
    std::pair<int, int> Split(int node, std::size_t at) {
        if (node == None) return {None, None};
        const std::size_t left = SizeOf(nodes_[node].Left);
        const std::size_t piece = nodes_[node].Piece.size();
        if (at <= left) {
            const auto [before, after] = Split(nodes_[node].Left, at);
            nodes_[node].Left = after;
            return {before, Update(node)};
        }
        if (at >= left + piece) {
            const auto [before, after] = Split(nodes_[node].Right, at - left - piece);
            nodes_[node].Right = before;
            return {Update(node), after};
        }
        const std::string_view whole = nodes_[node].Piece;
        const int tail = NewNode(whole.substr(at - left));
        nodes_[node].Piece = whole.substr(0, at - left);
        const int right = nodes_[node].Right;
        nodes_[node].Right = None;
        return {Update(node), Merge(tail, right)};
    }

    int Merge(int left, int right) {
        if (left == None) return right;
        if (right == None) return left;
        if (nodes_[left].Priority > nodes_[right].Priority) {
            nodes_[left].Right = Merge(nodes_[left].Right, right);
            return Update(left);
        }
        nodes_[right].Left = Merge(left, nodes_[right].Left);
        return Update(right);
    }

    std::string own_;
    std::vector<TNode> nodes_;
    int root_ = None;
    std::uint32_t seed_ = 2463534242u;
};

/// Where element `index` of a field of `size` bytes (with its terminator) of fixed-size elements begins.
std::size_t FixedElementOffset(const TArrayField& array, std::size_t size, int index) {
    const std::size_t offset = static_cast<std::size_t>(std::max(index, 0)) * array.ElementSize;
    if (index < 0 || offset >= size) throw ES57File("Patch refers to an element that does not exist");
    return offset;
}

/// The array fields that the updates of one file change, edited in place and written back to their records once, as
/// an update may change one field many times.
class TFieldEdits {
public:
    /// The edit of a field that is under way, or else none for a small field, which is changed where it lies: most
    /// updates change a field once, and a copy of a few hundred bytes costs less than the edit.
    TFieldEdit* Of(std::size_t record, const TArrayField& array, const TIso8211Field& field) {
        if (edits_.empty() && field.Data.size() < SmallField) return nullptr;
        const auto found = edits_.find({record, array.Tag});
        if (found != edits_.end()) return &found->second;
        if (field.Data.size() < SmallField) return nullptr;
        return &edits_.try_emplace(TKey{record, array.Tag}, field.Data).first->second;
    }

    void Forget(std::size_t record) {
        for (const TArrayField& array : ArrayFields) edits_.erase({record, array.Tag});
    }

    void WriteBack(TS57File& cell) {
        for (const auto& [key, edit] : edits_) {
            if (TIso8211Field* field = cell.Records[key.first].FindField(key.second)) field->Data = edit.Bytes();
        }
        edits_.clear();
    }

private:
    static constexpr std::size_t SmallField = 1024;
    using TKey = std::pair<std::size_t, std::string_view>;
    struct THash {
        std::size_t operator()(const TKey& key) const {
            return std::hash<std::size_t>()(key.first) * 31 + std::hash<std::string_view>()(key.second);
        }
    };
    std::unordered_map<TKey, TFieldEdit, THash> edits_;
};

void ApplyFieldUpdateInstruction(const TArrayField& array, const TIso8211Record& update, TIso8211Record& target,
                                 std::size_t targetIndex, TFieldEdits& edits) {
    const TIso8211Field* control = update.FindField(array.ControlTag);
    if (!control) return;
    ByteReader in = control->Reader();
    const auto instruction = static_cast<Instruction>(in.U8());
    const int first = in.U16() - 1;
    const int count = in.U16();
    if (instruction < Instruction::Insert || instruction > Instruction::Modify) {
        throw ES57File("Unrecognized patch command");
    }

    std::string_view elements;
    if (instruction != Instruction::Delete) {
        const TIso8211Field* source = update.FindField(array.Tag);
        if (!source) return;
        elements = std::string_view(source->Data).substr(0, source->Data.size() - 1);
    }
    const int replaced = instruction == Instruction::Insert ? 0 : count;
    if (TIso8211Field* field = target.FindField(array.Tag)) {
        if (array.ElementsEndInText) {
            const std::size_t start = ElementOffset(array, field->Data, first);
            field->Data.replace(start, ElementOffset(array, field->Data, first + replaced) - start, elements);
            return;
        }
        TFieldEdit* edit = edits.Of(targetIndex, array, *field);
        const std::size_t size = edit ? edit->size() : field->Data.size();
        const std::size_t start = FixedElementOffset(array, size, first);
        const std::size_t end = FixedElementOffset(array, size, first + replaced);
        if (edit) {
            edit->Replace(start, end - start, elements);
        } else {
            field->Data.replace(start, end - start, elements);
        }
    } else if (instruction == Instruction::Insert) {
        target.AddField(array.Tag, std::string(elements) + FieldTerminator);
    }
}

void UpdateAttributes(const TIso8211Field& changes, S57Encoding changesEncoding, TIso8211Record& target,
                      S57Encoding encoding) {
    TIso8211Field* field = target.FindField(changes.Tag);
    if (!field) field = &target.AddField(changes.Tag, {});
    std::vector<TS57Attribute> attributes = DecodeAttributes(field->Data, encoding);
    for (const TS57Attribute& change : DecodeAttributes(changes.Data, changesEncoding)) {
        const auto present = std::ranges::find(attributes, change.Code, &TS57Attribute::Code);
        if (change.Value == DeleteMark) {
            if (present != attributes.end()) attributes.erase(present);
        } else if (present != attributes.end()) {
            *present = change;
        } else {
            attributes.push_back(change);
        }
    }
    field->Data = EncodeAttributes(attributes, encoding);
    if (attributes.empty()) target.Fields.erase(target.Fields.begin() + (field - target.Fields.data()));
}

/// Stands for a record without an identifier; no record name reaches these bits.
constexpr TRecordIdentity NoIdentity = ~TRecordIdentity{0};

/// The identity of each record of the cell, in their order: looked up once for all the updates of an opening, as
/// each would otherwise visit every record again.
std::vector<TRecordIdentity> IdentitiesOf(const TS57File& cell) {
    std::vector<TRecordIdentity> identities;
    identities.reserve(cell.Records.size());
    for (const TIso8211Record& record : cell.Records) {
        const TIso8211Field* identifier = FindIdentifier(record);
        identities.push_back(identifier ? IdentityOf(*identifier) : NoIdentity);
    }
    return identities;
}

/// Drops the records that were deleted, and numbers the others anew.
void Compact(TS57File& cell, std::vector<TRecordIdentity>& identities) {
    std::size_t kept = 0;
    for (std::size_t i = 0; i < cell.Records.size(); ++i) {
        if (cell.Records[i].Fields.empty()) continue;
        if (kept != i) {
            cell.Records[kept] = std::move(cell.Records[i]);
            identities[kept] = identities[i];
        }
        ++kept;
    }
    cell.Records.erase(cell.Records.begin() + kept, cell.Records.end());
    identities.resize(kept);
    std::uint16_t number = 0;
    for (TIso8211Record& record : cell.Records) {
        ++number;
        TIso8211Field& first = record.Fields.front();
        if (first.Tag == "0001"sv && first.Data.size() == RecordNumberFieldSize) {
            // Most records keep their numbers, and with them the bytes of the file.
            std::string numbered = first.Data.substr(0);
            std::memcpy(numbered.data(), &number, sizeof number);
            if (numbered != std::string_view(first.Data)) first.Data = std::move(numbered);
        }
    }
}

/// Applies the records of one update. A deleted record stays, without fields, until `Compact`. `identities` follows
/// the records of the cell throughout.
class TMerger {
public:
    TMerger(TS57File& cell, const TS57PatchFile& patch, std::vector<TRecordIdentity>& identities)
        : cell_(cell), identities_(identities), patchEncoding_(patch.Info.NationalEncoding) {
        // Only the few records that the update names are indexed. A record that an earlier update deleted is gone,
        // though it still waits for `Compact`.
        std::unordered_set<TRecordIdentity> named;
        for (const TIso8211Record& record : patch.Records) {
            if (const TIso8211Field* identifier = FindIdentifier(record)) named.insert(IdentityOf(*identifier));
        }
        for (std::size_t i = 0; i < identities_.size(); ++i) {
            if (identities_[i] != NoIdentity && named.contains(identities_[i]) && !cell.Records[i].Fields.empty()) {
                index_.emplace(identities_[i], i);
            }
        }
    }

    void ApplyUpdateRecord(const TIso8211Record& update) {
        const TIso8211Field* identifier = FindIdentifier(update);
        if (!identifier) return;
        const TRecordIdentity identity = IdentityOf(*identifier);
        const std::size_t instructionAt = identifier->Tag == "VRID" ? VectorInstructionAt : FeatureInstructionAt;
        switch (static_cast<Instruction>(identifier->Reader().Seek(instructionAt).U8())) {
            case Instruction::Insert:
                if (!index_.emplace(identity, cell_.Records.size()).second) throw ES57File("Duplicate record");
                cell_.Records.push_back(update);
                identities_.push_back(identity);
                break;
            case Instruction::Delete: {
                const std::size_t target = FindRecord(identity);
                cell_.Records[target].Fields.clear();
                edits_.Forget(target);
                index_.erase(identity);
                break;
            }
            case Instruction::Modify: Modify(update, FindRecord(identity)); break;
        }
    }

    /// Writes the edited arrays back to their records; due once the records of the update are applied, or given up.
    void Finish() { edits_.WriteBack(cell_); }

private:
    std::size_t FindRecord(TRecordIdentity identity) const {
        const auto found = index_.find(identity);
        if (found == index_.end()) throw ES57File("Original record not found");
        return found->second;
    }

    void Modify(const TIso8211Record& update, std::size_t targetIndex) {
        TIso8211Record& target = cell_.Records[targetIndex];
        for (const TArrayField& array : ArrayFields) {
            ApplyFieldUpdateInstruction(array, update, target, targetIndex, edits_);
        }
        for (const TIso8211Field& field : update.Fields) {
            if (field.Tag == "ATTF" || field.Tag == "ATTV") {
                UpdateAttributes(field, S57Encoding::Latin1, target, S57Encoding::Latin1);
            } else if (field.Tag == "NATF") {
                UpdateAttributes(field, patchEncoding_, target, cell_.Info.NationalEncoding);
            } else if (field.Tag == "VRID" && field.Reader().Seek(VectorVersionAt).U16() != 0) {
                if (TIso8211Field* own = target.FindField("VRID")) {
                    own->Data.replace(VectorVersionAt, VersionSize,
                                      std::string_view(field.Data).substr(VectorVersionAt, VersionSize));
                }
            }
        }
    }

    TS57File& cell_;
    std::vector<TRecordIdentity>& identities_;
    S57Encoding patchEncoding_;
    std::unordered_map<TRecordIdentity, std::size_t> index_;
    TFieldEdits edits_;
};

}  // namespace

bool TS57File::Accepts(const TS57PatchFile& patch, QStringList* messages) const {
    const auto complain = [&](const char* message, const char* error) {
        if (!messages) throw ES57File(error);
        messages->append(FileNameOf(patch.FileName) + message);
    };
    if (BaseNameOf(patch.Info.DataSetName) != BaseNameOf(Info.DataSetName)) {
        complain(": This patch does not apply to the base chart.", "Patch does not apply to this data set");
        return false;
    }
    if (patch.Info.Edition != Info.Edition) {
        complain(": This patch does not apply to the edition of the base chart.",
                 "Patch does not apply to this edition");
        return false;
    }
    if (patch.Info.UpdateNumber != qint64{Info.UpdateNumber} + 1) {
        complain(": An earlier patch has not been applied.", "Earlier patch not applied");
    }
    return true;
}

void TS57File::ApplyUpdate(const TS57PatchFile& patch, QStringList* messages) {
    if (!Accepts(patch, messages)) return;
    std::vector<TRecordIdentity> identities = IdentitiesOf(*this);
    if (Merge(patch, identities)) Compact(*this, identities);
}

bool TS57File::Merge(const TS57PatchFile& patch, std::vector<TRecordIdentity>& identities) {
    TMerger merger(*this, patch, identities);
    for (std::size_t i = 1; i < patch.Records.size(); ++i) {
        try {
            merger.ApplyUpdateRecord(patch.Records[i]);
        } catch (...) {
            merger.Finish();
            throw;
        }
        if (IsAborted(i, patch.Records.size(), patch.Records[i])) {
            merger.Finish();
            return false;
        }
    }
    merger.Finish();
    Info.UpdateNumber = patch.Info.UpdateNumber;
    return true;
}

void TS57File::ApplyUpdateFile(const QString& fileName, QStringList* messages) {
    TS57PatchFile patch;
    patch.LoadFromFile(fileName);
    ApplyUpdate(patch, messages);
}

void TS57File::ApplyNewerUpdateFiles(const QStringList& fileNames, QStringList* messages) {
    std::optional<std::vector<TRecordIdentity>> identities;
    for (const QString& fileName : fileNames) {
        TS57PatchFile patch;
        try {
            if (TS57Info::LoadFromFile(fileName).UpdateNumber <= Info.UpdateNumber) continue;
            patch.LoadFromFile(fileName);
        } catch (const EBadData&) {
            // Named, since the cell that it updates may be sound.
            throw ES57File(FileNameOf(fileName) + Translate("Chart.Damaged", ": The chart is damaged or incomplete"));
        }
        if (!Accepts(patch, messages)) continue;
        if (!identities) identities = IdentitiesOf(*this);
        if (!Merge(patch, *identities)) return;
    }
    // Deleted records wait for the last update: each compaction visits every record.
    if (identities) Compact(*this, *identities);
}
