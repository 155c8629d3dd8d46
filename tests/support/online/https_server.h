#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QSslCertificate>
#include <QString>
#include <QThread>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

/// One request as the server received it.
struct THttpRequest {
    QByteArray Method;
    /// Path and query, as sent: "/tiles/13/5/8?key=abc".
    QByteArray Target;
    /// Header names in lower case.
    QMap<QByteArray, QByteArray> Headers;
    QByteArray Body;

    QByteArray Path() const { return Target.left(Target.indexOf('?') < 0 ? Target.size() : Target.indexOf('?')); }
};

struct THttpReply {
    int Status = 200;
    QByteArray ContentType = "application/octet-stream";
    QByteArray Body;
    /// Further headers, such as "Location".
    QList<std::pair<QByteArray, QByteArray>> Headers;
    /// When above 0, the first half of the body goes at once and the rest this many milliseconds later, as over a
    /// link that stalls.
    int StallMs = 0;
};

/// A real HTTPS server on the loopback interface, on a thread of its own, so that a client that waits on the
/// interface thread is still answered. Its certificate is made for the run and is trusted only after
/// `TrustInThisProcess`. Unless a handler says otherwise it serves, for every GET, a 200 by 200 PNG tile that shows
/// its own address (drawn, and as the text "address" of the PNG).
class THttpsServer {
public:
    enum class TScheme { Https, Http };
    using THandler = std::function<THttpReply(const THttpRequest&)>;

    explicit THttpsServer(TScheme scheme = TScheme::Https);
    ~THttpsServer();
    THttpsServer(const THttpsServer&) = delete;
    THttpsServer& operator=(const THttpsServer&) = delete;

    /// Listens on 127.0.0.1, on any free port when `port` is 0. Gives false when the port is taken.
    bool Start(quint16 port = 0);
    /// Stops listening and drops every connection at once, as a server that was killed.
    void Stop();
    bool IsRunning() const;
    /// Stays the same across `Stop` and `Start`.
    quint16 Port() const { return port_; }
    /// "https://127.0.0.1:port", no slash at the end.
    QString BaseUrl() const;

    /// Adds the certificate authority of the run to the default TLS configuration of this process.
    static void TrustInThisProcess();
    static QSslCertificate Authority();

    /// Answers every request through `handler`, called on the server's thread.
    void SetHandler(THandler handler);
    /// Answers the requests whose path starts with `prefix` through `handler`; the longest prefix wins.
    void Route(const QByteArray& prefix, THandler handler);
    /// Each reply then sends its headers and only half of its body, and closes the connection.
    void SetCutReplies(bool cut) { cutReplies_ = cut; }
    /// Presents a self-signed certificate that no client trusts.
    void SetUntrusted(bool untrusted) { untrusted_ = untrusted; }
    /// Holds each reply back this long.
    void SetDelay(int milliseconds) { delayMs_ = milliseconds; }

    /// The requests received so far, oldest first.
    QList<THttpRequest> Requests() const;
    int RequestCount() const;
    void ClearRequests();

    /// The tile that the server gives for `address`.
    static QByteArray TilePicture(const QByteArray& address);
    /// The address that a tile of this server shows, or an empty text for another picture.
    static QByteArray AddressOfTile(const QByteArray& picture);

    // Used by the server's own thread.
    THttpReply Answer(const THttpRequest& request);
    void Record(const THttpRequest& request);
    bool CutReplies() const { return cutReplies_; }
    bool Untrusted() const { return untrusted_; }
    int Delay() const { return delayMs_; }
    TScheme Scheme() const { return scheme_; }

private:
    class TListener;

    TScheme scheme_;
    quint16 port_ = 0;
    QThread thread_;
    /// Lives on `thread_`: what the test's calls run in.
    mutable QObject context_;
    TListener* listener_ = nullptr;
    std::atomic<bool> cutReplies_ = false;
    std::atomic<bool> untrusted_ = false;
    std::atomic<int> delayMs_ = 0;
    mutable std::mutex mutex_;
    THandler handler_;
    QMap<QByteArray, THandler> routes_;
    QList<THttpRequest> requests_;
};
