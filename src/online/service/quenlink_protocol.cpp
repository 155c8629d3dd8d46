/*
 * Turns account data into the form lines of each request and reads the XML replies back into
 * values or exceptions. The request builders give raw "name=value" lines that still have to pass
 * through EncodeFormLines once, while DownloadAddress encodes its own fields. Replies are read
 * through ReadReply, which hides malformed XML, so the readers answer with a default or with
 * nothing instead of throwing. A status document takes the path from ReadStatus to CheckStatus or
 * CheckAccountStatus, where its code decides whether an exception is thrown. The stored device id
 * is the one value that a request may create and save.
 */
#include "online/service/quenlink_protocol.h"

#include <QRandomGenerator>

#include "core/profile/version.h"
#include "core/text/encodings.h"
#include "core/time/iso8601.h"
#include "core/tools/file_tools.h"
#include "exchange/xml.h"
#include "platform/format.h"
#include "platform/stored_text.h"

namespace {

const TSetting<QString> StoredDeviceId{"Quen-Link", "Device Id", {}};

// '=' is missing here on purpose: EncodeFormLine decides by position whether it stays.
constexpr std::string_view Unchanged = "!$'(),-._";
// A minute as a fraction of a day, about 0.00069, since TUploadOptions::Modified counts days.
constexpr double OneMinute = 1.0 / 1440;

/// Calls `read` on the root of a reply; false when the reply is not well-formed XML.
bool ReadReply(QByteArrayView reply, const std::function<void(TXmlReader&)>& read) {
    if (reply.isEmpty()) return false;
    try {
        // An ECorvane thrown by the callback ends here too. The callers in this file ignore the
        // result and look at what the callback stored, so a callback should set its outcome as its
        // last step.
        ReadXmlBytes(reply.toByteArray(), read);
        return true;
    } catch (const ECorvane&) {
        return false;
    }
}

/// The names of the root's children, each read by `read` when it is set.
QStringList ReadChildren(TXmlReader& xml, const std::function<void(TXmlReader&)>& read = {}) {
    QStringList names;
    while (xml.NextChild()) {
        names << QString();
        // The name is taken before the child is consumed, because afterwards the reader no longer
        // stands on it.
        for (const QString candidate : {"status", "none", "catalog", "account"}) {
            if (xml.Is(candidate)) names.back() = candidate;
        }
        // An unknown child still takes a place in the list. A root with "status" and one foreign
        // element gives {"status", "?"}, which fails the callers' test for a single "status".
        if (names.back().isEmpty()) names.back() = "?";
        if (read) {
            read(xml);
        } else {
            xml.Skip();
        }
    }
    return names;
}

// The value goes in as raw bytes. Any '=' inside it is escaped later, as EncodeFormLine keeps only
// the first one of a line.
QByteArray Field(const char* name, const QByteArray& value) {
    return QByteArray(name) + '=' + value;
}

// Holds the password and the API key in plain form, so the lines are no more fit for a message or
// log than the download address. The first call may also create and store the device id.
QByteArrayList CommonFields(const TQuenlinkServer& server) {
    return {Field("email", FormValue(server.Email)), Field("password", FormValue(server.Password)),
            Field("device_id", FormValue(DeviceId())), Field("app_id", QByteArray::number(server.AppId)),
            Field("api_key", FormValue(server.ApiKey))};
}

// An empty text means that the code has no explanation of its own; CheckStatus then throws a plain
// EQuenlink.
QString ServiceNoticeText(int code) {
    switch (code) {
        case 491:
            return "All your available monthly transfer bandwidth has been used.\r\n\r\nTransfers are reset at the "
                   "beginning of each month.\r\n\r\nPlease use the link below to vist the Quen-Link\r\nweb site to "
                   "purchase more bandwidth.";
        case 492:
            return "Your account has expired.\r\n\r\nPlease use the link below to visit the Quen-Link\r\nweb site to "
                   "renew/upgrade your account.";
        case 808:
            return "Invalid Facebook Link.\r\n\r\nYour Quen-Link account is not linked to Facebook.\r\nPlease click "
                   "the link below for instructions:";
        default: return {};
    }
}

}  // namespace

QString GetQuenlinkBaseUrl() {
    QString address = QuenlinkServerSetting.Get().trimmed();
    // Request names such as "GetData?" are appended directly, so the slash has to be there. An
    // empty address stays empty, because callers test for that to learn that no service is set.
    if (!address.isEmpty() && !address.endsWith('/')) address += '/';
    return address;
}

// `path` has to begin with '/', as every final slash of the home page is removed before the two
// are joined.
QString QuenlinkPage(const QString& path) {
    QString home = QuenlinkHomePage.Get().trimmed();
    if (home.isEmpty()) return {};
    while (home.endsWith('/')) home.chop(1);
    return home + path;
}

void TQuenlinkServer::SetBaseUrl(const QString& address) {
    BaseUrl = address;
    if (!BaseUrl.isEmpty() && !BaseUrl.endsWith('/')) BaseUrl += '/';
}

QString TQuenlinkServer::GetHostName() const {
    // Without "://" the search for the slash starts at the beginning: "host:8080/x" gives
    // "host:8080".
    const qsizetype scheme = BaseUrl.indexOf("://");
    const QString rest = scheme < 0 ? BaseUrl : BaseUrl.mid(scheme + 3);
    const qsizetype slash = rest.indexOf('/');
    return slash < 0 ? rest : rest.left(slash);
}

QString DeviceId() {
    QString id = StoredDeviceId.Get();
    if (id.isEmpty()) {
        // 16 random bytes become 32 hexadecimal digits. The id is saved at once, so that later
        // requests and later runs find the same one.
        QByteArray bytes(16, Qt::Uninitialized);
        QRandomGenerator::system()->generate(bytes.begin(), bytes.end());
        id = QString::fromLatin1(bytes.toHex());
        StoredDeviceId.Set(id);
    }
    return id;
}

QString ProgramVersionText() {
    return GetProgramVersion();
}

// Works on bytes, not characters, so the charset chosen by FormValue shows in the result: an e
// with an acute accent is "%E9" from Windows-1252 and "%C3%A9" from UTF-8. "filename=a b=c.gpx"
// becomes "filename=a+b%3Dc.gpx".
QByteArray EncodeFormLine(QByteArrayView line) {
    QByteArray encoded;
    encoded.reserve(line.size() + line.size() / 2);
    bool keptEquals = false;
    for (const char byte : line) {
        // Plain char may be signed, in which case bytes from 128 up would be negative in the range
        // tests.
        const auto value = static_cast<unsigned char>(byte);
        const bool alphanumeric =
            (value >= 'A' && value <= 'Z') || (value >= 'a' && value <= 'z') || (value >= '0' && value <= '9');
        // Only the first '=' separates name and value; a later one falls through to the %XX
        // branch.
        if (byte == '=' && !keptEquals) {
            keptEquals = true;
            encoded += byte;
        } else if (alphanumeric || Unchanged.find(byte) != Unchanged.npos) {
            encoded += byte;
        } else if (byte == ' ') {
            encoded += '+';
        } else {
            encoded += '%' + QByteArray(1, byte).toHex().toUpper();
        }
    }
    return encoded;
}

// Run it once per request: a second pass would escape the '%' and '+' that the first one produced,
// turning "%3D" into "%253D".
void EncodeFormLines(QByteArrayList& lines) {
    for (qsizetype i = lines.size() - 1; i >= 0; --i) lines[i] = EncodeFormLine(lines[i]);
}

// The choice is made for each value by itself, so one request can carry both encodings, and
// nothing in the line tells which was used.
QByteArray FormValue(const QString& text) {
    return FitsAnsi(text) ? ToAnsi(text) : text.toUtf8();
}

QByteArrayList AccountRequest(const TQuenlinkServer& server) {
    QByteArrayList lines = CommonFields(server);
    lines << "protocol_version=2.10" << Field("client_version", FormValue(ProgramVersionText()));
    return lines;
}

QByteArrayList CatalogueRequest(const TQuenlinkServer& server) {
    return CommonFields(server);
}

QByteArrayList DeleteRequest(const TQuenlinkServer& server, const QString& fileName) {
    return CommonFields(server) << Field("filename", FormValue(fileName));
}

QByteArrayList UploadRequest(const TQuenlinkServer& server, const QByteArray& data, const QString& fileName,
                             const TUploadOptions& options) {
    QByteArrayList lines = CommonFields(server);
    // `data` skips FormValue because it is already bytes; a text conversion could alter a binary
    // KMZ.
    lines << "replace=Yes" << Field("mimetype", FormValue(options.MimeType)) << Field("filename", FormValue(fileName))
          << Field("data", data);
    const QString description = options.Description.trimmed();
    if (!description.isEmpty()) lines << Field("description", FormValue(description));
    // The absolute value lets times before day 0 through. 0.0005 days, some 43 seconds, counts as
    // no time, while 0.5 or -0.5 is sent.
    if (std::abs(options.Modified) > OneMinute) {
        lines << Field("updated_on", FormatIso8601(options.ZoneOffset, options.Modified).toLatin1());
    }
    if (options.ShareOnFacebook) {
        lines << "facebook=1";
        // The comment repeats the description, and both lines are left out when it is blank.
        if (!description.isEmpty()) lines << Field("facebook_comment", FormValue(description));
    }
    return lines;
}

// These fields are escaped here and form the query of the address, so they must not go through
// EncodeFormLines as well. BaseUrl needs its final '/', which SetBaseUrl provides.
QString DownloadAddress(const TQuenlinkServer& server, const QString& fileName) {
    const QStringList fields{
        "email=" + FormUrlEncode(server.Email),    "password=" + FormUrlEncode(server.Password),
        "device_id=" + FormUrlEncode(DeviceId()),  "app_id=" + FormUrlEncode(QString::number(server.AppId)),
        "api_key=" + FormUrlEncode(server.ApiKey), "filename=" + FormUrlEncode(fileName)};
    return server.BaseUrl + "GetData?" + fields.join('&');
}

QString MimeTypeForName(const QString& fileName) {
    // The test looks anywhere in the name, so "tour.kmz.bak" counts as KMZ too.
    return fileName.toLower().contains(".kmz") ? KmzMimeType : GpxMimeType;
}

TQuenlinkStatus ReadStatus(QByteArrayView reply) {
    // The message is the last "error" child's text, or else the whole text of "status": two readings.
    TQuenlinkStatus status;
    bool isStatus = false;
    std::optional<QString> lastError;
    ReadReply(reply, [&](TXmlReader& xml) {
        if (!xml.Is(u"quen-link")) return;
        TQuenlinkStatus found;
        const QStringList children = ReadChildren(xml, [&](TXmlReader& child) {
            if (!child.Is(u"status")) return child.Skip();
            bool isNumber = false;
            const int code = child.Attribute(u"status-code").trimmed().toInt(&isNumber);
            // A missing or unreadable "status-code" gives 0, which both checks let pass.
            found.Code = isNumber ? code : 0;
            // Each "error" overwrites the one before, which is how the last one wins; an empty one
            // still counts as present.
            child.ForEach(u"error", [&] { lastError = child.Text(); });
        });
        // Set only after all children are known, so a status beside any other element is
        // discarded.
        isStatus = children == QStringList{"status"};
        if (isStatus) status = found;
    });
    if (!isStatus) return {};
    if (lastError) {
        status.Message = *lastError;
    } else {
        // The first reading has already consumed the content of "status" in its search for errors,
        // so its text needs a fresh pass over the same bytes.
        ReadReply(reply, [&status](TXmlReader& xml) { xml.ForFirst(u"status", [&] { status.Message = xml.Text(); }); });
    }
    return status;
}

void CheckStatus(const QString& operation, const TQuenlinkStatus& status) {
    constexpr int FirstFailure = 299;
    // 298 passes and 299 throws, whereas CheckAccountStatus still lets 299 and 300 pass.
    if (status.Code < FirstFailure) return;
    const QString text = Format("%s: %d - %s", operation, status.Code, status.Message);
    const QString notice = ServiceNoticeText(status.Code);
    if (!notice.isEmpty()) {
        // The notice replaces the operation and the service's message. Only 808 has its own link;
        // for 491 and 492 the link is empty and ShowQuenlinkError puts the home page there.
        throw EQuenlinkNotice(status.Code, notice, status.Code == 808 ? QuenlinkPage("/facebook/") : QString());
    }
    throw EQuenlink(text);
}

void CheckAccountStatus(const TQuenlinkStatus& status) {
    constexpr int LastPass = 300;
    // No notices here: a 491 on the account request is an ordinary EQuenlink.
    if (status.Code > LastPass) throw EQuenlink(Format("%d %s", status.Code, status.Message));
}

QByteArray DecodeBase64Text(QStringView text) {
    QString kept;
    kept.reserve(text.size());
    for (const QChar c : text) {
        if (c.unicode() >= 33 && c.unicode() <= 126) kept += c;
    }
    return Base64DecodeText(kept);
}

QString FormatBlockSize(const QString& text, qint64 blockSize) {
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty() || !trimmed.front().isDigit()) return trimmed;
    bool isNumber = false;
    // With blocks of 1024 bytes, "2048" is formatted as 2097152 bytes. "12 MB" begins with a digit
    // but is no number, so it comes back as text.
    const qint64 blocks = trimmed.toLongLong(&isNumber);
    return isNumber ? FormatByteSize(blocks * blockSize) : trimmed;
}

// An account without files ("none") gives an empty list, while a status document or broken XML
// gives nothing, so callers can tell the two apart.
std::optional<std::vector<TQuenlinkFile>> ReadCatalogue(QByteArrayView reply) {
    std::optional<std::vector<TQuenlinkFile>> result;
    ReadReply(reply, [&result](TXmlReader& xml) {
        if (!xml.Is(u"quen-link")) return;
        std::vector<TQuenlinkFile> files;
        const QStringList children = ReadChildren(xml, [&files](TXmlReader& child) {
            if (!child.Is(u"catalog")) return child.Skip();
            child.ForEach(u"file", [&] {
                // The members are initialised in this order, so the attributes are read before
                // Text() moves the reader on into the content.
                files.push_back({.FileName = child.Attribute(u"filename"),
                                 .Size = child.Attribute(u"size"),
                                 .MimeType = child.Attribute(u"mimetype"),
                                 .Date = child.Attribute(u"date"),
                                 .Access = child.Attribute(u"access"),
                                 .Description = child.Text()});
            });
        });
        if (children == QStringList{"none"}) result.emplace();
        if (children == QStringList{"catalog"}) result = std::move(files);
    });
    return result;
}

bool IsListedMimeType(const QString& mimeType) {
    return mimeType.compare("text/gpx", Qt::CaseInsensitive) == 0 ||
           mimeType.compare(GpxMimeType, Qt::CaseInsensitive) == 0 ||
           mimeType.compare(KmzMimeType, Qt::CaseInsensitive) == 0;
}

// One reader walks the whole tree, so each nested loop has to use up its element before the outer
// one goes on, and attributes are read before children. A "quen-link" root without accounts, such
// as a status document, gives an empty list, so errors have to be looked for with ReadStatus.
std::optional<std::vector<TQuenlinkAccount>> ReadAccountDocument(QByteArrayView reply) {
    std::optional<std::vector<TQuenlinkAccount>> result;
    ReadReply(reply, [&result](TXmlReader& xml) {
        if (!xml.Is(u"quen-link")) return;
        std::vector<TQuenlinkAccount> accounts;
        xml.ForEach(u"account", [&] {
            TQuenlinkAccount& account = accounts.emplace_back();
            while (xml.NextChild()) {
                if (xml.Is(u"user")) {
                    TQuenlinkUser user;
                    // A missing or unreadable block size becomes 0.
                    user.BlockSize = xml.Attribute(u"block_size").trimmed().toLongLong();
                    user.Expiry = xml.Attribute(u"account_expiry");
                    user.TransferUsed = xml.Attribute(u"transfer_used");
                    user.TransferAllowed = xml.Attribute(u"transfer_allowed");
                    user.StorageUsed = xml.Attribute(u"storage_used");
                    user.StorageAllowed = xml.Attribute(u"storage_allowed");
                    while (xml.NextChild()) {
                        if (xml.Is(u"fullname")) {
                            user.FullName = xml.Text();
                        } else if (xml.Is(u"email")) {
                            user.Email = xml.Text();
                        } else {
                            xml.Skip();
                        }
                    }
                    // A second "user" in the same account replaces the first.
                    account.User = user;
                } else if (xml.Is(u"product")) {
                    TQuenlinkProduct product{.Name = xml.Attribute(u"name").trimmed(),
                                             .Kind = xml.Attribute(u"kind").trimmed(),
                                             .Expiry = xml.Attribute(u"expiry").trimmed(),
                                             .MapSet = xml.Attribute(u"map_set").trimmed()};
                    xml.ForFirst(u"link_document", [&] { product.LinkDocument = xml.Text(); });
                    // A product without a map set uses its own name; one without a name is
                    // dropped, but only after its content has been read.
                    if (product.MapSet.isEmpty()) product.MapSet = product.Name;
                    if (!product.Name.isEmpty()) account.Products.push_back(std::move(product));
                } else {
                    xml.Skip();
                }
            }
        });
        result = std::move(accounts);
    });
    return result;
}
