/*
 * Packs the loaded charts and a description of the program's state into one enciphered archive.
 * CreateEncDebugFile collects the files that belong to each chart of the engine, adds an XML
 * document with the view, the chart list and the settings, and zips it all in memory. The finished
 * archive is enciphered as a whole and then saved.
 */
#include "charts/engine/debug_file.h"

#include <QDir>
#include <QRegularExpression>
#include <QXmlStreamWriter>

#include "charts/engine/s57.h"
#include "core/crypto/blowfish.h"
#include "core/translate.h"
#include "platform/archive.h"
#include "platform/format.h"
#include "platform/paths.h"

namespace {

constexpr int UsageBandAt = 2;
constexpr int KeySize = 16;

// Matches anywhere in a name and in either case, so "Debug Key" is left out and "Keyboard" is too.
// A setting that is to stay out of the file needs one of these words in its name, or in that of a
// sub key above it.
bool NamesSecret(const QString& name) {
    static const QRegularExpression secret("pass|pwd|key|secret|token|permit",
                                           QRegularExpression::CaseInsensitiveOption);
    return name.contains(secret);
}

/// Numbers are stored in decimal and bytes as pairs of hexadecimal digits.
bool IsText(const QString& value) {
    // "-7" and "0AFF" count as a number and as bytes, while "0AF", "0aff" and an empty value count
    // as text. A text made up of digits alone is therefore left out as well.
    static const QRegularExpression other("^(-?[0-9]+|([0-9A-F]{2})+)$");
    return !value.contains(other);
}

/// XML has no way to write most control characters.
QString Writable(QString text) {
    static const QRegularExpression control(R"([\x00-\x08\x0B\x0C\x0E-\x1F])");
    return text.remove(control);
}

void DumpSettingsKey(const Settings& key, QXmlStreamWriter& xml) {
    for (const QString& name : key.ValueNames()) {
        const QString value = key.ReadString(name);
        if (NamesSecret(name) || !IsText(value)) continue;
        xml.writeEmptyElement("value");
        xml.writeAttribute("name", name);
        xml.writeAttribute("string", Writable(value));
    }
    for (const QString& name : key.SubKeyNames()) {
        // Skips the whole branch below the key, whatever its values are called.
        if (NamesSecret(name)) continue;
        xml.writeStartElement("key");
        xml.writeAttribute("name", name);
        DumpSettingsKey(key.Sub(name), xml);
        xml.writeEndElement();
    }
}

void WriteSettings(QXmlStreamWriter& xml) {
    xml.writeStartElement("registry");
    for (const auto& [root, scope] : {std::pair{"HKLM", SettingsScope::Machine}, {"HKCU", SettingsScope::User}}) {
        const QStringList path{root, "SOFTWARE", "Corvane"};
        for (const QString& element : path) xml.writeStartElement(element);
        DumpSettingsKey(Settings("Software\\Corvane", scope), xml);
        for (qsizetype i = 0; i < path.size(); ++i) xml.writeEndElement();
    }
    xml.writeEndElement();
}

QByteArray DescribeState(const TS57& engine, const TEncDebugView& view) {
    QByteArray bytes;
    QXmlStreamWriter xml(&bytes);
    xml.setAutoFormatting(true);
    xml.writeStartDocument();
    xml.writeStartElement("debug");
    xml.writeEmptyElement("view");
    const TLatLongBox& box = view.Bounds;
    for (const auto& [name, value] : {std::pair{"north", box.North},
                                      {"west", box.West},
                                      {"south", box.South},
                                      {"east", box.East},
                                      {"mpp", view.MetresPerPixel}}) {
        // Six significant digits are kept: 54.123456 becomes 54.1235.
        xml.writeAttribute(name, FormatInvariant("%g", value));
    }
    xml.writeStartElement("map");
    xml.writeAttribute("name", view.MapName);
    xml.writeAttribute("info", engine.CollectionToString().toBase64());
    xml.writeAttribute("count", QString::number(engine.Charts().size()));
    for (const TS57MapInfo& chart : engine.Charts()) {
        xml.writeEmptyElement("ENC");
        xml.writeAttribute("file_name", chart.FileName);
    }
    xml.writeEndElement();
    WriteSettings(xml);
    // Also closes the "debug" element, which is still open.
    xml.writeEndDocument();
    return bytes;
}

QByteArray Encipher(const QByteArray& plain) {
    const QByteArray key = QByteArray::fromHex(EncDebugKey.Get().toLatin1());
    const QByteArray vector = QByteArray::fromHex(EncDebugVector.Get().toLatin1());
    // fromHex passes over characters that are not hexadecimal digits, so the lengths are checked
    // after decoding: the key needs 32 digits.
    if (key.size() != KeySize || vector.size() != BlowfishBlockSize) {
        throw ECorvane(Translate("Enc.BadDebugKey", "The key for ENC debug files in the settings is not valid."));
    }
    TBlowfishVector chain;
    std::ranges::copy(vector, chain.begin());
    return BlowfishEncrypt(plain, key, true, chain);
}

}  // namespace

QStringList CollectChartFiles(const QString& chartFile) {
    const QString rootName = "/ENC_ROOT/";
    const qsizetype root = chartFile.lastIndexOf(rootName, -1, Qt::CaseInsensitive);
    QStringList files = root < 0 ? FindFiles(FolderOf(chartFile), "*.*")
                                 : FindFiles(chartFile.left(root + rootName.size()), "*.*", Search::Recursive);
    const QString base = BaseNameOf(chartFile);
    files.removeIf([&](const QString& file) {
        QString name = BaseNameOf(file);
        // Gives the copy of the name the chart's own usage band, so that the comparison ignores
        // that one character. For the chart GB50162A.000, the file GB30162A.001 becomes GB50162A
        // and is kept. Extensions play no part, so updates stay in the list.
        if (name.size() > UsageBandAt + 1 && name.size() == base.size()) name[UsageBandAt] = base[UsageBandAt];
        return name.compare(base, Qt::CaseInsensitive) != 0;
    });
    return files;
}

void CreateEncDebugFile(const QString& path, const TS57& engine, const TEncDebugView& view) {
    QStringList files;
    for (const TS57MapInfo& chart : engine.Charts()) files += CollectChartFiles(chart.FileName);
    // Charts from one exchange set can collect the same files, for instance when they differ only
    // in usage band.
    files.removeDuplicates();
    TZipWriter archive;
    archive.Add("info.xml", DescribeState(engine, view));
    // Entries are named relative to the root folder, so that files of the same name from different
    // folders stay apart: "/charts/a.000" becomes "charts/a.000".
    for (const QString& file : files)
        archive.AddFile(QDir::root().relativeFilePath(QDir().absoluteFilePath(file)), file);
    // Enciphering comes first, so an invalid key throws before anything is written to `path`.
    SaveFile(path, Encipher(archive.ToBytes()));
}
