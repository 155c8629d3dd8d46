#pragma once

#include <QByteArrayList>
#include <QNetworkAccessManager>
#include <QPointer>
#include <QUrl>

#include <memory>
#include <stop_token>

#include "platform/errors.h"

class QNetworkReply;
class QWidget;

// HTTP and HTTPS requests of the online services. Certificates are verified against the system's roots. A reply's
// texts never come from the network library, whose messages hold the whole address and so a password or key.

/// A request that failed; the message names at most the host.
struct EHttp : ECorvane {
    using ECorvane::ECorvane;
};

enum class HttpFailure { None, Unreachable, Untrusted, Status, Cut, Refused, Cancelled, TooLarge };

/// No reply is taken in beyond this; bytes.
inline constexpr qint64 MaxReplySize = qint64{512} << 20;

struct THttpResult {
    HttpFailure Failure = HttpFailure::None;
    /// The HTTP status, when a reply came.
    int Status = 0;
    QByteArray Body;
    /// What went wrong, naming at most the host; empty on success.
    QString Message;

    bool Ok() const { return Failure == HttpFailure::None; }
    /// Throws EHttp with the message unless the request succeeded.
    const THttpResult& Check() const;
};

/// Which redirects are followed; only to http and https addresses.
enum class Redirects {
    None,
    Follow,
    /// Never to plain http, nor to another host or port: for requests that carry a password.
    SameSecureHost,
};

/// One running request. Deletes itself after `Finished`, unless the one who waits for it does so first.
class TWebRequest : public QObject {
    Q_OBJECT
public:
    TWebRequest(QNetworkReply* reply, Redirects redirects);
    /// Ends it with the result Cancelled.
    void Abort();
    bool IsFinished() const { return finished_; }
    const THttpResult& Result() const { return result_; }

signals:
    void Finished(const THttpResult& result);

private:
    void OnRedirect(const QUrl& target);
    void OnFinished();

    QPointer<QNetworkReply> reply_;
    QUrl first_;
    Redirects redirects_;
    bool refused_ = false;
    bool tooLarge_ = false;
    bool aborted_ = false;
    bool finished_ = false;
    THttpResult result_;
};

/// A client with its own cookies. Requests run on the thread that made it, while its event loop turns.
class THttpClient {
public:
    THttpClient();
    ~THttpClient();

    QByteArray Accept = "text/html, */*";
    QByteArray UserAgent = "Corvane45";

    TWebRequest* Get(const QUrl& address, Redirects redirects);
    /// The lines are already encoded; they are joined by '&'.
    TWebRequest* PostForm(const QUrl& address, const QByteArrayList& encodedLines, Redirects redirects);

private:
    QNetworkRequest MakeRequest(const QUrl& address) const;

    std::unique_ptr<QNetworkAccessManager> network_;
};

/// Waits for the request while the event loop goes on, under a progress window with Cancel after a moment.
THttpResult AwaitReply(TWebRequest* request, QWidget* parent, const QString& text);
/// Waits on any thread, without a window; a stop request cancels it.
THttpResult AwaitReply(TWebRequest* request, std::stop_token stop);

/// A GET with redirects followed, on any thread; gives whether the body is not empty. A failed connection, an
/// untrusted server or an error status throws EHttp, with the text left empty.
bool HttpGetText(const QString& address, QString& text, std::stop_token stop = {});
/// The same, giving the failure instead of throwing it.
THttpResult HttpGet(const QString& address, std::stop_token stop = {});
/// As HttpGetText into a device, which is emptied first, also when the request fails; gives whether it holds
/// anything afterwards.
bool HttpGetToStream(const QString& address, QIODevice* stream, std::stop_token stop = {});
/// Posts a form of encoded lines and gives the reply; a password may be among them, so redirects stay on the host.
THttpResult HttpPostForm(const QString& address, const QByteArrayList& encodedLines, QWidget* parent,
                         const QString& waitText);

/// The single fetcher of documents of a run; nothing is cached, and failures throw as in HttpGetText.
class THttpCache {
public:
    bool Fetch(const QString& address, QString& text, double maximumAge = 0);
};
THttpCache& GetHttpCache();
