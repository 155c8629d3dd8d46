#pragma once

#include <QByteArrayList>
#include <QString>

#include <optional>
#include <vector>

#include "platform/errors.h"
#include "platform/settings.h"

// The requests of the online exchange service and the XML replies to them. Every reply has the root "quen-link".

/// The address of the service, such as "https://exchange.example/"; empty unless the user has set one.
inline const TSetting<QString> QuenlinkServerSetting{
    "", "Quen-Link Server", {}, [](const QString&) { return Settings(R"(Software\Corvane)"); }};
/// The service's own pages; empty unless set. The sign-up, account and pricing pages are paths below it.
inline const TSetting<QString> QuenlinkHomePage{"Quen-Link", "Home Page", {}};

/// The base address of the requests, with a final '/' unless it is empty.
QString GetQuenlinkBaseUrl();
/// A page of the service's site, or nothing when its address is not set.
QString QuenlinkPage(const QString& path);

/// An error status of the service. Its message never holds the account's password or key.
struct EQuenlink : ECorvane {
    using ECorvane::ECorvane;
};

/// A status that the service explains on a page of its own (no transfer left, an expired account, no social link):
/// the caller shows `Text` with `Link`, then ends the operation without a further message.
struct EQuenlinkNotice : EQuenlink {
    EQuenlinkNotice(int code, const QString& text, const QString& link) : EQuenlink(text), Code(code), Link(link) {}
    int Code;
    QString Link;
};

/// Code 0 with an empty message: the service reported no error.
struct TQuenlinkStatus {
    int Code = 0;
    QString Message;
};

/// One account of the service as a request carries it.
struct TQuenlinkServer {
    QString DisplayName = "Quen-Link";
    QString BaseUrl;
    int AppId = 0;
    QString ApiKey;
    QString Email;
    QString Password;

    /// Appends '/' to a non-empty address that lacks it.
    void SetBaseUrl(const QString& address);
    /// The text after the first "://" up to the next '/', a port included.
    QString GetHostName() const;
};

/// The same for every request of the run; made at random for the installation on first use.
QString DeviceId();
/// The program's version, as the account request reports it.
QString ProgramVersionText();

/// The first '=' stays, as do letters, digits and ! $ ' ( ) , - . _; a blank becomes '+', every other byte %XX.
QByteArray EncodeFormLine(QByteArrayView line);
/// Encodes each line in place.
void EncodeFormLines(QByteArrayList& lines);
/// A text value of a form: Windows-1252 where that holds it, else UTF-8.
QByteArray FormValue(const QString& text);

QByteArrayList AccountRequest(const TQuenlinkServer& server);
QByteArrayList CatalogueRequest(const TQuenlinkServer& server);
QByteArrayList DeleteRequest(const TQuenlinkServer& server, const QString& fileName);

/// What an upload sends beside the file.
struct TUploadOptions {
    QString MimeType;
    QString Description;
    /// Days; within a minute of 0 sends no time.
    double Modified = 0;
    double ZoneOffset = 0;
    bool ShareOnFacebook = false;
};
QByteArrayList UploadRequest(const TQuenlinkServer& server, const QByteArray& data, const QString& fileName,
                             const TUploadOptions& options);
/// The download's address. It holds the password and the key: it goes into no message, log or exception.
QString DownloadAddress(const TQuenlinkServer& server, const QString& fileName);

inline constexpr char GpxMimeType[] = "application/gpx+xml";
inline constexpr char KmzMimeType[] = "application/vnd.google-earth.kmz";
/// KMZ for a name that contains ".kmz", else GPX.
QString MimeTypeForName(const QString& fileName);

/// A document whose root holds a single "status" element; anything else, XML or not, is code 0.
TQuenlinkStatus ReadStatus(QByteArrayView reply);
/// Codes below 299 pass. 491, 492 and 808 throw EQuenlinkNotice; others EQuenlink "operation: code - message".
void CheckStatus(const QString& operation, const TQuenlinkStatus& status);
/// For the account request: a code above 300 throws EQuenlink "code message".
void CheckAccountStatus(const TQuenlinkStatus& status);

/// Drops every byte outside 33..126, then decodes standard Base64. Throws EBadData.
QByteArray DecodeBase64Text(QStringView text);
/// A count of blocks as a byte size; a text that does not begin with a digit, or is no number, stays as it is.
QString FormatBlockSize(const QString& text, qint64 blockSize);

/// One file of the account, as the catalogue lists it.
struct TQuenlinkFile {
    QString FileName;
    QString Size;
    QString MimeType;
    QString Date;
    QString Access;
    /// Base64, as received.
    QString Description;
};

/// Nothing unless the root holds a single "none" or "catalog" element.
std::optional<std::vector<TQuenlinkFile>> ReadCatalogue(QByteArrayView reply);
/// GPX ("text/gpx" too) and KMZ files, case-blind.
bool IsListedMimeType(const QString& mimeType);

struct TQuenlinkUser {
    qint64 BlockSize = 0;
    QString Expiry;
    QString TransferUsed;
    QString TransferAllowed;
    QString StorageUsed;
    QString StorageAllowed;
    QString FullName;
    QString Email;
};

/// An online map product of an account: <product name="" kind="" expiry="" map_set=""> with the product's link
/// document as the text of its "link_document" child.
struct TQuenlinkProduct {
    QString Name;
    QString Kind;
    QString Expiry;
    QString MapSet;
    QString LinkDocument;
};

struct TQuenlinkAccount {
    std::optional<TQuenlinkUser> User;
    std::vector<TQuenlinkProduct> Products;
};

/// Nothing when the root is not "quen-link".
std::optional<std::vector<TQuenlinkAccount>> ReadAccountDocument(QByteArrayView reply);
