#pragma once

#include <QByteArray>
#include <QNetworkReply>
#include <QObject>
#include <QPointer>
#include <QUrl>

#include <map>
#include <memory>
#include <vector>

#include "platform/clock.h"

class QNetworkAccessManager;
class QNetworkReply;

/// Where the tiles of a product come from. An empty one stands for no link.
struct TLinkAttribute {
    /// With the placeholders of `MakeTileUrl`.
    QString Pattern;
    /// Non-zero: the tiles are enciphered, and without a key text they count as missing.
    int Encrypted = 0;
    /// Days since 30 December 1899 on which access ends; 0 when unknown.
    int ExpiryDay = 0;
    /// Deciphers the tiles of an enciphered link: the map's, as the service gives it with the links of the account.
    QString KeyText;

    bool IsEmpty() const { return Pattern.isEmpty() && Encrypted == 0 && ExpiryDay == 0; }
};

/// The links of one product code.
struct TMapLink {
    QString Code;
    QString Name;
    QString Description;
    std::vector<TLinkAttribute> Links;
};

/// The day of an expiry text: eight digits in a text of ten or more characters are year, month and day; a shorter text
/// or a date that does not exist gives `today` + 365; a longer text with another count of digits gives 0.
int ReadExpiryText(const QString& text, int today);

/// Whether a pattern may be fetched: http or https with a host.
bool IsFetchableTileUrl(const QString& url);

/// The map links of the run, read from link documents:
/// `<marrowby><map code="US" name="..." key="..."><description>...</description><links><source pattern="https://..."
/// encrypted="0" expires="2027-06-30"/></links></map></marrowby>`, the key only for enciphered tiles. When the service
/// cannot be reached it watches for it to answer again.
class TMarrowbyLink : public QObject {
    Q_OBJECT
public:
    TMarrowbyLink();
    ~TMarrowbyLink() override;

    /// The one of the run.
    static TMarrowbyLink& Instance();

    /// Reads a link document. Gives whether it held at least one "map"; a bad document changes nothing.
    bool LoadLinks(const QString& versionText, const QByteArray& document);
    bool HasLinks(const QString& code) const;
    /// The empty link when the code has none; one of its links chosen at random when it has several.
    TLinkAttribute GetLink(const QString& code) const;
    const TMapLink* Map(const QString& code) const;
    void Clear();

    /// Reports the connection down at once, then tries "/ping" on the service's host, at 500 ms, 1 s, 1.5 s ... up
    /// to every 30 s, until it answers. Nothing when a watch runs already or no link names a host.
    void StartConnectionWatch();
    /// Ends the watch and any fetch, before the program closes.
    void Stop();
    QUrl ReachabilityUrl() const;

    /// Fetches a link document and reads it; `LinksLoaded` tells how it went. Only http and https are followed.
    void FetchLinks(const QUrl& url);
    bool IsFetching() const { return fetch_ != nullptr; }

    void SetOfflineConfirmed(bool confirmed) { offlineConfirmed_ = confirmed; }
    bool IsOfflineConfirmed() const { return offlineConfirmed_; }

    /// Whether to warn now that the code's access ends, and in how many days. Warns weekly inside the notice period
    /// (42 days unless set), daily in the last week, never twice a day; a warning given is remembered.
    bool NeedsExpiryNotice(const QString& code, int& daysLeft, int today);

signals:
    /// Offline true when the service cannot be reached, false once it answers again.
    void ConnectionStateChanged(bool offline);
    void LinksLoaded(bool loaded);

private:
    void ReadMap(class QXmlStreamReader& xml);
    void TryService();

    std::map<QString, TMapLink> maps_;
    bool noLinks_ = true;
    bool offlineConfirmed_ = false;
    QString versionText_;
    std::unique_ptr<QNetworkAccessManager> network_;
    QPointer<QNetworkReply> ping_;
    QPointer<QNetworkReply> fetch_;
    /// On the program's clock, which tests may hold.
    TClockTimer watchTimer_{[this] { TryService(); }};
    bool watching_ = false;
    /// The pause before the next try, in milliseconds.
    int wait_ = 500;
};
