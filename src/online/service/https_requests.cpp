/*
 * Sends HTTP requests and turns the way they end into a THttpResult with a failure kind, a message
 * and a body. THttpClient starts a request and wraps its reply in a TWebRequest, which judges
 * redirects and size while the reply arrives and emits Finished once. The two AwaitReply functions
 * wait for that signal in a nested event loop, one behind a progress window and the other watching
 * a stop token; RunUntilFinished then frees the request. HttpGet and HttpPostForm join these
 * steps, and HttpGetText and HttpGetToStream throw EHttp when the request failed.
 */
#include "online/service/https_requests.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QEventLoop>
#include <QFileDevice>
#include <QNetworkReply>
#include <QProgressDialog>
#include <QTimer>

#include <optional>

#include "core/translate.h"
#include "platform/format.h"

namespace {

constexpr int ProgressDelayMs = 400;
constexpr int StopPollMs = 50;

// QUrl gives port -1 when the address names none; the port is shown only when it is written out,
// as in "host:8080".
QString HostOf(const QUrl& address) {
    return address.port() < 0 ? address.host() : address.host() + ':' + QString::number(address.port());
}

bool IsWebAddress(const QUrl& address) {
    const QString scheme = address.scheme().toLower();
    return scheme == "http" || scheme == "https";
}

// The text for Cancelled names no server, which lets RunUntilFinished ask for it with an empty
// address.
QString FailureText(HttpFailure failure, const QUrl& address, int status) {
    const QString host = HostOf(address);
    switch (failure) {
        case HttpFailure::None: return {};
        case HttpFailure::Unreachable:
            return Format(Translate("QUENLINK_HTTP01", "The server %s could not be reached."), host);
        case HttpFailure::Untrusted:
            return Format(
                Translate("QUENLINK_HTTP02", "The server %s did not prove who it is: its certificate is not trusted."),
                host);
        case HttpFailure::Status:
            return Format(Translate("QUENLINK_HTTP03", "The server %s answered with the error %d."), host, status);
        case HttpFailure::Cut:
            return Format(Translate("QUENLINK_HTTP04", "The reply of the server %s was cut short."), host);
        case HttpFailure::Refused:
            return Format(Translate("QUENLINK_HTTP05",
                                    "The server %s sent the request on to an address that is not "
                                    "followed."),
                          host);
        case HttpFailure::Cancelled: return Translate("QUENLINK_HTTP06", "The request was cancelled.");
        case HttpFailure::TooLarge:
            return Format(Translate("QUENLINK_HTTP09", "The reply of the server %s was larger than %d MB."), host,
                          static_cast<int>(MaxReplySize >> 20));
    }
    return {};
}

HttpFailure FailureOf(QNetworkReply::NetworkError error) {
    switch (error) {
        case QNetworkReply::NoError: return HttpFailure::None;
        case QNetworkReply::SslHandshakeFailedError: return HttpFailure::Untrusted;
        case QNetworkReply::OperationCanceledError: return HttpFailure::Cancelled;
        case QNetworkReply::RemoteHostClosedError: return HttpFailure::Cut;
        default: break;
    }
    // Qt numbers its errors in groups: connection and proxy errors come before
    // ContentAccessDenied, errors about the content or from the server after it.
    // ContentNotFoundError therefore becomes Status and HostNotFoundError Unreachable.
    // ProtocolFailure lies in the upper part but tells of a broken exchange, not of an error
    // status.
    return error >= QNetworkReply::ContentAccessDenied && error != QNetworkReply::ProtocolFailure
               ? HttpFailure::Status
               : HttpFailure::Unreachable;
}

/// Runs the events until the request tells its result, then frees it: on a worker thread no event loop is left to
/// run its deferred deletion. The loop also ends when the program or its thread is asked to end; the request is then
/// cancelled, and its result says so rather than passing for an empty answer.
THttpResult RunUntilFinished(TWebRequest* request) {
    // The request must not have finished yet, because Finished is emitted once and the loop would
    // wait for it in vain; both AwaitReply functions check this first.
    std::optional<THttpResult> result;
    QEventLoop loop;
    QObject::connect(request, &TWebRequest::Finished, &loop, [&](const THttpResult& done) {
        result = done;
        loop.quit();
    });
    // The request calls deleteLater on itself when it finishes, so it may be gone once the loop
    // returns; the QPointer is then null and deleting it does nothing.
    const QPointer<TWebRequest> alive = request;
    loop.exec();
    // Aborting can still deliver Finished, which fills `result` through the lambda above; `loop`
    // and `result` must therefore outlive this call.
    if (!result && alive) alive->Abort();
    delete alive.data();
    if (!result) return {.Failure = HttpFailure::Cancelled, .Message = FailureText(HttpFailure::Cancelled, {}, 0)};
    return *result;
}

/// Until the progress window shows, the input meant for the other windows is dropped, as it is while the window is
/// up: a Cancel pressed in the window that started the request would otherwise close it while its work goes on.
class THeldInput : public QObject {
public:
    explicit THeldInput(const QWidget& progress) : progress_(progress) {}

    bool eventFilter(QObject* /*target*/, QEvent* event) override {
        // Spontaneous events come from the window system. Events that the program sends itself
        // pass, and once the progress window is visible this filter holds nothing back.
        if (!event->spontaneous() || progress_.isVisible()) return false;
        switch (event->type()) {
            case QEvent::MouseButtonPress:
            case QEvent::MouseButtonRelease:
            case QEvent::MouseButtonDblClick:
            case QEvent::KeyPress:
            case QEvent::KeyRelease:
            case QEvent::ShortcutOverride:
            case QEvent::Shortcut:
            case QEvent::Wheel:
            case QEvent::TouchBegin:
            case QEvent::TouchUpdate:
            case QEvent::TouchEnd:
            case QEvent::ContextMenu: return true;
            default: return false;
        }
    }

private:
    const QWidget& progress_;
};

}  // namespace

// Returns the result itself so that a call can be chained, as in HttpGetText.
const THttpResult& THttpResult::Check() const {
    if (!Ok()) throw EHttp(Message);
    return *this;
}

TWebRequest::TWebRequest(QNetworkReply* reply, Redirects redirects)
    : reply_(reply), first_(reply->url()), redirects_(redirects) {
    // The request owns the reply, so deleting the request frees both.
    reply->setParent(this);
    connect(reply, &QNetworkReply::redirected, this, &TWebRequest::OnRedirect);
    connect(reply, &QNetworkReply::finished, this, &TWebRequest::OnFinished);
    connect(reply, &QNetworkReply::downloadProgress, this, [this](qint64 received, qint64 total) {
        // The total is -1 while the server has not told the length; the limit then takes effect on
        // the bytes received.
        if (received <= MaxReplySize && total <= MaxReplySize) return;
        // Set before the abort, since aborting can run OnFinished at once, and that reads the
        // flag.
        tooLarge_ = true;
        reply_->abort();
    });
}

void TWebRequest::Abort() {
    aborted_ = true;
    // A reply that has already ended is left alone; aborted_ is set first so that OnFinished
    // reports Cancelled.
    if (reply_ && reply_->isRunning()) reply_->abort();
}

// The reply waits for this decision: under the user-verified policy it goes on only after
// redirectAllowed. A target other than http or https is refused in every mode.
void TWebRequest::OnRedirect(const QUrl& target) {
    const QUrl resolved = first_.resolved(target);
    bool allowed = IsWebAddress(resolved);
    // Compared with the first address and not with the previous hop, so a chain of redirects
    // cannot drift to another server. port(443) makes an address without a port equal to one that
    // writes out :443.
    if (redirects_ == Redirects::SameSecureHost) {
        allowed = allowed && resolved.scheme().toLower() == "https" && resolved.host() == first_.host() &&
                  resolved.port(443) == first_.port(443);
    }
    if (redirects_ == Redirects::None) allowed = false;
    if (allowed) {
        emit reply_->redirectAllowed();
    } else {
        refused_ = true;
        reply_->abort();
    }
}

void TWebRequest::OnFinished() {
    if (finished_ || !reply_) return;
    finished_ = true;
    // Stays 0 when no HTTP answer arrived.
    result_.Status = reply_->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    HttpFailure failure = FailureOf(reply_->error());
    // A redirect that the network library would not follow either, such as one to another scheme.
    const bool unfollowed = result_.Status >= 300 && result_.Status < 400 && redirects_ != Redirects::None;
    // A refusal, a cancel and an oversized reply all end in reply_->abort(), which Qt reports as
    // the same error; the flags tell them apart. Where several are set the last test wins, so
    // TooLarge goes before Cancelled and Cancelled before Refused.
    if (refused_ || unfollowed) failure = HttpFailure::Refused;
    if (aborted_) failure = HttpFailure::Cancelled;
    if (tooLarge_) failure = HttpFailure::TooLarge;
    // An error status keeps its body, the server's error page, for callers that want to read it.
    if (failure == HttpFailure::None || failure == HttpFailure::Status) result_.Body = reply_->readAll();
    bool hasLength = false;
    const qint64 length = reply_->header(QNetworkRequest::ContentLengthHeader).toLongLong(&hasLength);
    // With 1000 bytes announced and 600 received, the reply counts as cut even though the network
    // library reported no error.
    if (failure == HttpFailure::None && hasLength && length != result_.Body.size()) failure = HttpFailure::Cut;
    if (failure == HttpFailure::None && result_.Status >= 300) failure = HttpFailure::Status;
    // A connection closed before any status came is reported as a server that was not reached, not
    // as a shortened reply.
    if (failure == HttpFailure::Cut && result_.Status == 0) failure = HttpFailure::Unreachable;
    // Drops the partial body of a cut reply, so that it is not taken for a whole one.
    if (failure != HttpFailure::None && failure != HttpFailure::Status) result_.Body.clear();
    result_.Failure = failure;
    result_.Message = FailureText(failure, first_, result_.Status);
    emit Finished(result_);
    // Deferred, because this slot still runs inside a signal of the reply that the request owns.
    deleteLater();
}

THttpClient::THttpClient() : network_(std::make_unique<QNetworkAccessManager>()) {
    // Makes each redirect wait for TWebRequest::OnRedirect; with an automatic policy the modes of
    // Redirects would not be asked.
    network_->setRedirectPolicy(QNetworkRequest::UserVerifiedRedirectPolicy);
}

THttpClient::~THttpClient() = default;

// Reads Accept at the time of the call, so a caller must set it before Get or PostForm, as HttpGet
// does.
QNetworkRequest THttpClient::MakeRequest(const QUrl& address) const {
    QNetworkRequest request(address);
    request.setRawHeader("Accept", Accept);
    request.setHeader(QNetworkRequest::UserAgentHeader, UserAgent);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::UserVerifiedRedirectPolicy);
    request.setMaximumRedirectsAllowed(8);
    return request;
}

TWebRequest* THttpClient::Get(const QUrl& address, Redirects redirects) {
    return new TWebRequest(network_->get(MakeRequest(address)), redirects);
}

// The lines are joined as they are, so each must already be an encoded pair: "a=1" and "b=2" are
// sent as "a=1&b=2".
TWebRequest* THttpClient::PostForm(const QUrl& address, const QByteArrayList& encodedLines, Redirects redirects) {
    QNetworkRequest request = MakeRequest(address);
    request.setHeader(QNetworkRequest::ContentTypeHeader, "application/x-www-form-urlencoded");
    return new TWebRequest(network_->post(request, encodedLines.join('&')), redirects);
}

THttpResult AwaitReply(TWebRequest* request, QWidget* parent, const QString& text) {
    if (request->IsFinished()) return request->Result();
    // The range 0 to 0 gives a busy bar without a percentage.
    QProgressDialog progress(text, Translate("QUENLINK_HTTP07", "Cancel"), 0, 0, parent);
    progress.setObjectName("RequestProgress");
    progress.setWindowTitle(Translate("QUENLINK_HTTP08", "Quen-Link"));
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(ProgressDelayMs);
    QObject::connect(&progress, &QProgressDialog::canceled, request, &TWebRequest::Abort);
    // Shown by the wait itself, since the input stays held until it is.
    QTimer::singleShot(ProgressDelayMs, &progress, &QWidget::show);
    // Declared after `progress`, which it refers to, so it is destroyed first; its destruction
    // also takes the filter off the application.
    THeldInput held(progress);
    QCoreApplication::instance()->installEventFilter(&held);
    return RunUntilFinished(request);
}

THttpResult AwaitReply(TWebRequest* request, std::stop_token stop) {
    if (request->IsFinished()) return request->Result();
    QTimer poll;
    // A stop may be requested from another thread, but the request must be aborted on its own. The
    // timer fetches the wish over, up to about 50 ms late.
    QObject::connect(&poll, &QTimer::timeout, request, [&] {
        if (stop.stop_requested()) request->Abort();
    });
    poll.start(StopPollMs);
    return RunUntilFinished(request);
}

THttpResult HttpGet(const QString& address, std::stop_token stop) {
    const QUrl url(address);
    // Checked up front because QNetworkAccessManager also serves other schemes, such as file.
    if (!IsWebAddress(url)) {
        return {.Failure = HttpFailure::Refused, .Message = FailureText(HttpFailure::Refused, url, 0)};
    }
    // The client owns the network manager and must live until AwaitReply has returned.
    THttpClient client;
    client.Accept = "*/*";
    return AwaitReply(client.Get(url, Redirects::Follow), stop);
}

bool HttpGetText(const QString& address, QString& text, std::stop_token stop) {
    // Cleared first, so that a failure that throws leaves no earlier text behind. An empty reply
    // gives false without throwing.
    text.clear();
    // An error status carries the server's error page as its body, which is no reply to the request.
    text = QString::fromUtf8(HttpGet(address, stop).Check().Body);
    return !text.isEmpty();
}

bool HttpGetToStream(const QString& address, QIODevice* stream, std::stop_token stop) {
    if (!stream) return false;
    // Files and buffers are emptied before the request, so they stay empty when it fails; another
    // kind of device is only rewound.
    stream->seek(0);
    if (auto* file = qobject_cast<QFileDevice*>(stream)) file->resize(0);
    if (auto* buffer = qobject_cast<QBuffer*>(stream)) buffer->buffer().clear();
    const THttpResult result = HttpGet(address, stop);
    // Throws before the write, so a server's error page does not end up in the stream.
    result.Check();
    stream->write(result.Body);
    return stream->size() > 0;
}

// Failures come back in the result and are not thrown. Redirects are followed on the same https
// host alone, which keeps the form's contents from being sent elsewhere.
THttpResult HttpPostForm(const QString& address, const QByteArrayList& encodedLines, QWidget* parent,
                         const QString& waitText) {
    THttpClient client;
    return AwaitReply(client.PostForm(QUrl(address), encodedLines, Redirects::SameSecureHost), parent, waitText);
}

bool THttpCache::Fetch(const QString& address, QString& text, double /*maximumAge*/) {
    return HttpGetText(address, text);
}

THttpCache& GetHttpCache() {
    // Made on the first call and shared by all callers.
    static THttpCache cache;
    return cache;
}
