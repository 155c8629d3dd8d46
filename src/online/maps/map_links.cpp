/*
 * Keeps the tile links of each product code and hands one out for every GetLink call. Link
 * documents come in through LoadLinks, either directly or from FetchLinks, and replace the stored
 * links only once the whole document has parsed. Apart from that, StartConnectionWatch and
 * TryService form a loop through watchTimer_ that pings the service until it gives a good answer.
 * Fetches and pings share one network manager, made on first use, which Stop releases after ending
 * both replies.
 */
#include "online/maps/map_links.h"

#include <QDate>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRandomGenerator>
#include <QXmlStreamReader>

#include "platform/settings.h"

namespace {

/// A link document is a few kilobytes; more is not one.
constexpr qsizetype MaxDocumentBytes = 4 * 1024 * 1024;
// The pause starts at 500 ms and grows by WaitStep after each failed try, so it reaches this limit
// after 59 failures and stays there.
constexpr int LongestWait = 30'000;
constexpr int WaitStep = 500;

// Day 0 is 30 December 1899, so 1 January 1900 is day 2.
int DayNumber(const QDate& date) {
    return int(QDate(1899, 12, 30).daysTo(date));
}

}  // namespace

int ReadExpiryText(const QString& text, int today) {
    QString digits;
    for (const QChar c : text) {
        // isDigit also accepts the digits of other scripts, so the code test keeps ASCII digits
        // alone.
        if (c.isDigit() && c.unicode() < 128) digits += c;
    }
    // The length is tested before the digits: "20270630" has only eight characters and gives today
    // + 365, while "2027-06-30" is read as a date and "2027-06-30T12:00", with twelve digits,
    // gives 0.
    if (text.size() < 10) return today + 365;
    if (digits.size() != 8) return 0;
    const QDate date(digits.left(4).toInt(), digits.mid(4, 2).toInt(), digits.mid(6, 2).toInt());
    return date.isValid() ? DayNumber(date) : today + 365;
}

// Strict parsing rejects a percent sign that does not start a hex pair, so each one is turned into
// a digit first: "%1/" is tested as "01/".
bool IsFetchableTileUrl(const QString& url) {
    // Placeholders stand for digits.
    const QUrl parsed(QString(url).replace('%', '0'), QUrl::StrictMode);
    const QString scheme = parsed.scheme().toLower();
    return parsed.isValid() && (scheme == "http" || scheme == "https") && !parsed.host().isEmpty();
}

TMarrowbyLink::TMarrowbyLink() = default;

TMarrowbyLink::~TMarrowbyLink() {
    Stop();
}

void TMarrowbyLink::Stop() {
    watchTimer_.Stop();
    watching_ = false;
    // Each reply is disconnected before the abort, because abort emits finished at once and the
    // handler would restart the timer or report a load. The replies go before their manager, and
    // the QPointers clear themselves.
    for (QPointer<QNetworkReply>* reply : {&ping_, &fetch_}) {
        if (!*reply) continue;
        (*reply)->disconnect(this);
        (*reply)->abort();
        delete reply->data();
    }
    network_.reset();
}

TMarrowbyLink& TMarrowbyLink::Instance() {
    static TMarrowbyLink link;
    return link;
}

bool TMarrowbyLink::LoadLinks(const QString& versionText, const QByteArray& document) {
    if (document.isEmpty() || document.size() > MaxDocumentBytes) return false;
    // Read into a copy, so that a document that fails half way leaves the links as they were.
    TMarrowbyLink parsed;
    // Starting from the present links makes a load a merge: codes that the new document does not
    // name keep what they have.
    parsed.maps_ = maps_;
    parsed.noLinks_ = noLinks_;
    QXmlStreamReader xml(document);
    if (!xml.readNextStartElement() || xml.name() != u"marrowby") return false;
    int mapsRead = 0;
    while (xml.readNextStartElement()) {
        if (xml.name() == u"map") {
            parsed.ReadMap(xml);
            ++mapsRead;
        } else {
            xml.skipCurrentElement();
        }
    }
    // The loop above ends the same way at the closing tag and at a syntax error, so only hasError
    // tells a whole document from a broken one.
    if (xml.hasError() || mapsRead == 0) return false;
    maps_ = std::move(parsed.maps_);
    noLinks_ = parsed.noLinks_;
    versionText_ = versionText;
    return true;
}

// Expects the reader on the start of a "map" and leaves it at that element's end, which the loop
// in LoadLinks relies on. Links are added to those the code already holds.
void TMarrowbyLink::ReadMap(QXmlStreamReader& xml) {
    const QString code = xml.attributes().value("code").toString();
    TMapLink& map = maps_[code];
    map.Code = code;
    map.Name = xml.attributes().value("name").toString();
    const QString keyText = xml.attributes().value("key").toString();
    const int today = DayNumber(QDate::currentDate());
    while (xml.readNextStartElement()) {
        if (xml.name() == u"description") {
            map.Description = xml.readElementText(QXmlStreamReader::SkipChildElements);
        } else if (xml.name() == u"links") {
            // Collected apart because sources win: with two sources and three links, only the two
            // sources are kept.
            std::vector<TLinkAttribute> sources;
            std::vector<TLinkAttribute> links;
            while (xml.readNextStartElement()) {
                const bool isSource = xml.name() == u"source";
                if (isSource || xml.name() == u"link") {
                    const auto attributes = xml.attributes();
                    const TLinkAttribute link{attributes.value("pattern").toString(),
                                              attributes.value("encrypted").toInt(),
                                              ReadExpiryText(attributes.value("expires").toString(), today), keyText};
                    // A pattern that is not plain http or https is never followed.
                    if (IsFetchableTileUrl(link.Pattern)) (isSource ? sources : links).push_back(link);
                }
                // Moves past the end of this element. Without it the next readNextStartElement
                // would meet that end, return false and stop the loop after the first link.
                xml.skipCurrentElement();
            }
            const std::vector<TLinkAttribute>& read = sources.empty() ? links : sources;
            map.Links.insert(map.Links.end(), read.begin(), read.end());
            if (!read.empty()) noLinks_ = false;
        } else {
            xml.skipCurrentElement();
        }
    }
}

bool TMarrowbyLink::HasLinks(const QString& code) const {
    return maps_.contains(code);
}

// The pointer holds until Clear or the next successful LoadLinks, which replaces the whole map.
const TMapLink* TMarrowbyLink::Map(const QString& code) const {
    const auto found = maps_.find(code);
    return found == maps_.end() ? nullptr : &found->second;
}

TLinkAttribute TMarrowbyLink::GetLink(const QString& code) const {
    const TMapLink* map = Map(code);
    if (noLinks_ || !map || map->Links.empty()) return {};
    if (map->Links.size() == 1) return map->Links.front();
    // The upper bound is exclusive, so three links give index 0, 1 or 2. Each call draws again,
    // and two calls for one code may differ.
    return map->Links[QRandomGenerator::global()->bounded(int(map->Links.size()))];
}

void TMarrowbyLink::Clear() {
    maps_.clear();
    noLinks_ = true;
}

QUrl TMarrowbyLink::ReachabilityUrl() const {
    for (const auto& [code, map] : maps_) {
        for (const TLinkAttribute& link : map.Links) {
            // The pattern's placeholders lie in its path, never in its host.
            if (!IsFetchableTileUrl(link.Pattern)) continue;
            QUrl url(QString(link.Pattern).replace('%', '0'));
            url.setPath("/ping");
            url.setQuery(QString());
            url.setFragment(QString());
            url.setUserInfo(QString());
            return url;
        }
    }
    return {};
}

void TMarrowbyLink::StartConnectionWatch() {
    if (watching_) return;
    // Sent before a host is looked for, so the offline state is reported even with nothing to
    // ping. In that case watching_ stays false and a later call reports it again.
    emit ConnectionStateChanged(true);
    if (ReachabilityUrl().isEmpty()) return;
    watching_ = true;
    wait_ = WaitStep;
    watchTimer_.StartOnce(std::chrono::milliseconds(wait_));
}

// The timer fires once and is set again only after a failed answer, so pings never overlap. The
// address is worked out anew for each try and follows links loaded meanwhile.
void TMarrowbyLink::TryService() {
    if (!network_) network_ = std::make_unique<QNetworkAccessManager>();
    QNetworkRequest request(ReachabilityUrl());
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    // A stalled request then finishes with an error, so a silent host still leads to the next try.
    request.setTransferTimeout(10'000);
    ping_ = network_->get(request);
    connect(ping_, &QNetworkReply::finished, this, [this, reply = ping_.data()] {
        reply->deleteLater();
        // Only a good answer is the service back: one that refuses (an error status) would take the map online only
        // for its tiles to fail at once, and the watch to start again from its shortest pause.
        const bool reached = reply->error() == QNetworkReply::NoError;
        if (reached) {
            watching_ = false;
            emit ConnectionStateChanged(false);
            return;
        }
        emit ConnectionStateChanged(true);
        if (wait_ < LongestWait) wait_ += WaitStep;
        watchTimer_.StartOnce(std::chrono::milliseconds(wait_));
    });
}

void TMarrowbyLink::FetchLinks(const QUrl& url) {
    // While a fetch runs, a second request is dropped without a signal of its own. A refused
    // address is reported at once, inside this call.
    if (fetch_ || !IsFetchableTileUrl(url.toString())) {
        if (!fetch_) emit LinksLoaded(false);
        return;
    }
    if (!network_) network_ = std::make_unique<QNetworkAccessManager>();
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setTransferTimeout(20'000);
    fetch_ = network_->get(request);
    connect(fetch_, &QNetworkReply::finished, this, [this, reply = fetch_.data()] {
        reply->deleteLater();
        // Cleared before the signal, so that a slot sees IsFetching false and can start another
        // fetch.
        fetch_ = nullptr;
        // A failed reply never reaches LoadLinks, so the present links stay. The read stops at the
        // size limit, and a document cut off before its closing tag fails to parse.
        const bool loaded =
            reply->error() == QNetworkReply::NoError && LoadLinks(versionText_, reply->read(MaxDocumentBytes));
        emit LinksLoaded(loaded);
    });
}

bool TMarrowbyLink::NeedsExpiryNotice(const QString& code, int& daysLeft, int today) {
    daysLeft = 0;
    if (maps_.empty()) return false;
    const TLinkAttribute link = GetLink(code);
    if (link.ExpiryDay <= 0) return false;
    daysLeft = link.ExpiryDay - today;
    const int period = AppSettings("Marrowby").Sub("Expiry Notification").ReadInt("Period", 42);
    if (daysLeft > period) return false;
    const Settings notices = AppSettings("MARROWBY_LINK");
    const int last = notices.ReadInt("Last_Notify_" + code, -1);
    // With the default period and a check every day, warnings come at 42, 35, 28, 21, 14 and 7
    // days left, then daily, also after the expiry day has passed.
    const int interval = daysLeft > 7 ? 7 : 1;
    if (last >= 0 && today - last < interval) return false;
    // Stored before the caller has shown anything, so a true answer must be used: asking again the
    // same day gives false.
    notices.WriteInt("Last_Notify_" + code, today);
    return true;
}
