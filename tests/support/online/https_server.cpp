#include "support/online/https_server.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <QBuffer>
#include <QHostAddress>
#include <QImage>
#include <QPainter>
#include <QPointer>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslSocket>
#include <QTcpServer>
#include <QTimer>

#include <stdexcept>

namespace {

// ---- Certificates made for the run ----

struct TIdentity {
    QSslCertificate Certificate;
    QSslKey Key;
};

struct TKeyFree {
    void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct TCertificateFree {
    void operator()(X509* certificate) const { X509_free(certificate); }
};
using TKeyPointer = std::unique_ptr<EVP_PKEY, TKeyFree>;
using TCertificatePointer = std::unique_ptr<X509, TCertificateFree>;

void Check(bool ok, const char* what) {
    if (!ok) throw std::runtime_error(std::string("Could not make the test certificate: ") + what);
}

TKeyPointer NewKey() {
    TKeyPointer key(EVP_EC_gen("P-256"));
    Check(key != nullptr, "key");
    return key;
}

void AddExtension(X509* certificate, X509* issuer, int nid, const char* value) {
    X509V3_CTX context;
    X509V3_set_ctx_nodb(&context);
    X509V3_set_ctx(&context, issuer, certificate, nullptr, nullptr, 0);
    X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value);
    Check(extension != nullptr, "extension");
    X509_add_ext(certificate, extension, -1);
    X509_EXTENSION_free(extension);
}

/// Signed by `issuer` (with `issuerKey`), or by itself when there is no issuer.
TCertificatePointer NewCertificate(EVP_PKEY* key, const char* commonName, bool authority, X509* issuer,
                                   EVP_PKEY* issuerKey) {
    static long serial = 1;
    TCertificatePointer certificate(X509_new());
    X509* x = certificate.get();
    X509_set_version(x, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(x), serial++);
    X509_gmtime_adj(X509_getm_notBefore(x), -3600);
    X509_gmtime_adj(X509_getm_notAfter(x), 7L * 24 * 3600);
    X509_set_pubkey(x, key);
    X509_NAME* name = X509_get_subject_name(x);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(commonName), -1, -1, 0);
    X509_set_issuer_name(x, issuer ? X509_get_subject_name(issuer) : name);
    X509* signer = issuer ? issuer : x;
    if (authority) {
        AddExtension(x, signer, NID_basic_constraints, "critical,CA:TRUE");
        AddExtension(x, signer, NID_key_usage, "critical,keyCertSign,cRLSign");
    } else {
        AddExtension(x, signer, NID_basic_constraints, "critical,CA:FALSE");
        AddExtension(x, signer, NID_key_usage, "critical,digitalSignature");
        AddExtension(x, signer, NID_ext_key_usage, "serverAuth");
        AddExtension(x, signer, NID_subject_alt_name, "DNS:localhost,IP:127.0.0.1");
    }
    AddExtension(x, signer, NID_subject_key_identifier, "hash");
    Check(X509_sign(x, issuerKey ? issuerKey : key, EVP_sha256()) > 0, "signature");
    return certificate;
}

QByteArray Pem(X509* certificate) {
    BIO* bio = BIO_new(BIO_s_mem());
    PEM_write_bio_X509(bio, certificate);
    char* data = nullptr;
    const long size = BIO_get_mem_data(bio, &data);
    QByteArray pem(data, int(size));
    BIO_free(bio);
    return pem;
}

QByteArray Pem(EVP_PKEY* key) {
    BIO* bio = BIO_new(BIO_s_mem());
    PEM_write_bio_PrivateKey(bio, key, nullptr, nullptr, 0, nullptr, nullptr);
    char* data = nullptr;
    const long size = BIO_get_mem_data(bio, &data);
    QByteArray pem(data, int(size));
    BIO_free(bio);
    return pem;
}

struct TIdentities {
    QSslCertificate Authority;
    TIdentity Trusted;
    TIdentity Untrusted;
};

/// Made once a run: an authority, a server certificate signed by it, and one that signs itself.
const TIdentities& Identities() {
    static const TIdentities identities = [] {
        TIdentities made;
        const TKeyPointer authorityKey = NewKey();
        const TCertificatePointer authority =
            NewCertificate(authorityKey.get(), "Test authority of the run", true, nullptr, nullptr);
        const TKeyPointer serverKey = NewKey();
        const TCertificatePointer server =
            NewCertificate(serverKey.get(), "localhost", false, authority.get(), authorityKey.get());
        const TKeyPointer strangerKey = NewKey();
        const TCertificatePointer stranger = NewCertificate(strangerKey.get(), "localhost", false, nullptr, nullptr);
        made.Authority = QSslCertificate(Pem(authority.get()));
        made.Trusted = {QSslCertificate(Pem(server.get())), QSslKey(Pem(serverKey.get()), QSsl::Ec)};
        made.Untrusted = {QSslCertificate(Pem(stranger.get())), QSslKey(Pem(strangerKey.get()), QSsl::Ec)};
        Check(!made.Authority.isNull() && !made.Trusted.Key.isNull() && !made.Untrusted.Key.isNull(), "reading");
        return made;
    }();
    return identities;
}

QByteArray ReasonOf(int status) {
    switch (status) {
        case 200: return "OK";
        case 201: return "Created";
        case 204: return "No Content";
        case 301: return "Moved Permanently";
        case 302: return "Found";
        case 400: return "Bad Request";
        case 401: return "Unauthorized";
        case 403: return "Forbidden";
        case 404: return "Not Found";
        case 500: return "Internal Server Error";
        default: return "Status";
    }
}

constexpr qsizetype MaxHeaderBytes = 64 * 1024;

}  // namespace

// ---- One connection ----

class TConnection : public QObject {
public:
    TConnection(THttpsServer& server, QTcpSocket* socket) : server_(server), socket_(socket) {
        socket_->setParent(this);
        connect(socket_, &QTcpSocket::readyRead, this, [this] { ReadRequests(); });
        connect(socket_, &QTcpSocket::disconnected, this, &QObject::deleteLater);
        if (auto* tls = qobject_cast<QSslSocket*>(socket_)) {
            connect(tls, &QSslSocket::sslErrors, this, [tls] { tls->ignoreSslErrors(); });
        }
    }

    void Drop() { socket_->abort(); }

private:
    void ReadRequests() {
        buffer_ += socket_->readAll();
        while (!closing_) {
            const qsizetype headerEnd = buffer_.indexOf("\r\n\r\n");
            if (headerEnd < 0) {
                if (buffer_.size() > MaxHeaderBytes) socket_->abort();
                return;
            }
            THttpRequest request;
            const QList<QByteArray> lines = buffer_.left(headerEnd).split('\n');
            const QList<QByteArray> words = lines.value(0).trimmed().split(' ');
            request.Method = words.value(0);
            request.Target = words.value(1);
            for (qsizetype i = 1; i < lines.size(); ++i) {
                const qsizetype colon = lines[i].indexOf(':');
                if (colon > 0)
                    request.Headers[lines[i].left(colon).trimmed().toLower()] = lines[i].mid(colon + 1).trimmed();
            }
            const qsizetype length = request.Headers.value("content-length", "0").toLongLong();
            if (buffer_.size() < headerEnd + 4 + length) return;
            request.Body = buffer_.mid(headerEnd + 4, length);
            buffer_.remove(0, headerEnd + 4 + length);
            server_.Record(request);
            Reply(request, server_.Answer(request));
        }
    }

    void Reply(const THttpRequest& request, const THttpReply& reply) {
        if (server_.Delay() > 0) QThread::msleep(server_.Delay());
        const bool cut = server_.CutReplies();
        QByteArray head = "HTTP/1.1 " + QByteArray::number(reply.Status) + ' ' + ReasonOf(reply.Status) + "\r\n";
        head += "Content-Type: " + reply.ContentType + "\r\n";
        head += "Content-Length: " + QByteArray::number(reply.Body.size()) + "\r\n";
        for (const auto& [name, value] : reply.Headers) head += name + ": " + value + "\r\n";
        const bool close = cut || request.Headers.value("connection").toLower() == "close";
        head += close ? "Connection: close\r\n\r\n" : "Connection: keep-alive\r\n\r\n";
        socket_->write(head);
        if (reply.StallMs > 0 && !cut && !close && request.Method != "HEAD") {
            const qsizetype half = reply.Body.size() / 2;
            socket_->write(reply.Body.left(half));
            QTimer::singleShot(reply.StallMs, socket_,
                               [socket = socket_, rest = reply.Body.mid(half)] { socket->write(rest); });
            return;
        }
        socket_->write(request.Method == "HEAD" ? QByteArray()
                       : cut                    ? reply.Body.left(reply.Body.size() / 2)
                                                : reply.Body);
        if (close) {
            closing_ = true;
            socket_->flush();
            if (cut) {
                // Let what was written leave before the connection is dropped.
                QTimer::singleShot(50, socket_, [socket = socket_] { socket->abort(); });
            } else {
                socket_->disconnectFromHost();
            }
        }
    }

    THttpsServer& server_;
    QTcpSocket* socket_;
    QByteArray buffer_;
    bool closing_ = false;
};

// ---- The listener, on the server's thread ----

class THttpsServer::TListener : public QTcpServer {
public:
    explicit TListener(THttpsServer& server) : server_(server) {}

    void DropAll() {
        for (const QPointer<TConnection>& connection : std::exchange(connections_, {})) {
            if (!connection) continue;
            connection->Drop();
            delete connection.data();
        }
    }

protected:
    void incomingConnection(qintptr descriptor) override {
        const bool tls = server_.Scheme() == TScheme::Https;
        std::unique_ptr<QTcpSocket> socket(tls ? new QSslSocket : new QTcpSocket);
        if (!socket->setSocketDescriptor(descriptor)) return;
        QTcpSocket* raw = socket.get();
        auto* connection = new TConnection(server_, socket.release());
        connection->setParent(this);
        connections_.removeAll(nullptr);
        connections_.append(connection);
        if (!tls) return;
        auto* secure = static_cast<QSslSocket*>(raw);
        const TIdentity& identity = server_.Untrusted() ? Identities().Untrusted : Identities().Trusted;
        secure->setLocalCertificate(identity.Certificate);
        secure->setPrivateKey(identity.Key);
        secure->setPeerVerifyMode(QSslSocket::VerifyNone);
        secure->startServerEncryption();
    }

private:
    THttpsServer& server_;
    QList<QPointer<TConnection>> connections_;
};

// ---- The server ----

THttpsServer::THttpsServer(TScheme scheme) : scheme_(scheme) {
    Identities();
    thread_.setObjectName("test HTTPS server");
    context_.moveToThread(&thread_);
    // The thread lets go of its TLS state before it ends; otherwise the library's clean-up at exit may free that state
    // while the ending thread frees it too.
    QObject::connect(
        &thread_, &QThread::finished, &thread_, [] { OPENSSL_thread_stop(); }, Qt::DirectConnection);
    thread_.start();
}

THttpsServer::~THttpsServer() {
    Stop();
    thread_.quit();
    thread_.wait();
}

bool THttpsServer::Start(quint16 port) {
    bool listening = false;
    QMetaObject::invokeMethod(
        &context_,
        [&] {
            if (!listener_) listener_ = new TListener(*this);
            listening = listener_->listen(QHostAddress::LocalHost, port ? port : port_);
            if (listening) port_ = listener_->serverPort();
        },
        Qt::BlockingQueuedConnection);
    return listening;
}

void THttpsServer::Stop() {
    QMetaObject::invokeMethod(
        &context_,
        [&] {
            if (!listener_) return;
            listener_->close();
            listener_->DropAll();
            delete std::exchange(listener_, nullptr);
        },
        Qt::BlockingQueuedConnection);
}

bool THttpsServer::IsRunning() const {
    bool running = false;
    QMetaObject::invokeMethod(
        &context_, [&] { running = listener_ && listener_->isListening(); }, Qt::BlockingQueuedConnection);
    return running;
}

QString THttpsServer::BaseUrl() const {
    return QString(scheme_ == TScheme::Https ? "https" : "http") + "://127.0.0.1:" + QString::number(port_);
}

void THttpsServer::TrustInThisProcess() {
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    if (configuration.caCertificates().contains(Authority())) return;
    configuration.addCaCertificate(Authority());
    QSslConfiguration::setDefaultConfiguration(configuration);
}

QSslCertificate THttpsServer::Authority() {
    return Identities().Authority;
}

void THttpsServer::SetHandler(THandler handler) {
    const std::scoped_lock lock(mutex_);
    handler_ = std::move(handler);
}

void THttpsServer::Route(const QByteArray& prefix, THandler handler) {
    const std::scoped_lock lock(mutex_);
    routes_[prefix] = std::move(handler);
}

THttpReply THttpsServer::Answer(const THttpRequest& request) {
    THandler handler;
    {
        const std::scoped_lock lock(mutex_);
        handler = handler_;
        qsizetype longest = -1;
        for (auto route = routes_.cbegin(); route != routes_.cend(); ++route) {
            if (request.Target.startsWith(route.key()) && route.key().size() > longest) {
                longest = route.key().size();
                handler = route.value();
            }
        }
    }
    if (handler) return handler(request);
    if (request.Method != "GET" && request.Method != "HEAD") return {405, "text/plain", "Only GET here"};
    return {200, "image/png", TilePicture(request.Target)};
}

void THttpsServer::Record(const THttpRequest& request) {
    const std::scoped_lock lock(mutex_);
    requests_.append(request);
}

QList<THttpRequest> THttpsServer::Requests() const {
    const std::scoped_lock lock(mutex_);
    return requests_;
}

int THttpsServer::RequestCount() const {
    const std::scoped_lock lock(mutex_);
    return int(requests_.size());
}

void THttpsServer::ClearRequests() {
    const std::scoped_lock lock(mutex_);
    requests_.clear();
}

QByteArray THttpsServer::TilePicture(const QByteArray& address) {
    QImage tile(200, 200, QImage::Format_RGB32);
    const size_t hash = qHash(address);
    tile.fill(QColor::fromHsv(int(hash % 360), 40, 235));
    {
        QPainter painter(&tile);
        painter.setPen(Qt::black);
        painter.drawRect(0, 0, 199, 199);
        painter.drawText(QRect(4, 4, 192, 192), Qt::AlignCenter | Qt::TextWrapAnywhere, QString::fromUtf8(address));
    }
    tile.setText("address", QString::fromUtf8(address));
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    tile.save(&buffer, "PNG");
    return png;
}

QByteArray THttpsServer::AddressOfTile(const QByteArray& picture) {
    return QImage::fromData(picture, "PNG").text("address").toUtf8();
}
