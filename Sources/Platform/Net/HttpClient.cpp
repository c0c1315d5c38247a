/*
 * Runs HTTP exchanges on a worker thread and returns each result through the main loop. `send`
 * checks the request on the calling thread, then queues `Worker::start`, which drives a Qt reply
 * and gathers its body under a deadline and a size limit. An exchange leaves the worker's table
 * through `finish`, `fail` or an abort, and the first two hand a result to `deliverLater`. That
 * queues it to a receiver object, where the completion held in the shared `Exchange` runs unless a
 * token has cleared it. Shutdown order matters: the worker is emptied and joined before the
 * receiver is deleted.
 */
#include "Platform/Net/HttpClient.hpp"

#include "Platform/Net/RequestCheck.hpp"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QSslConfiguration>
#include <QThread>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <cmath>
#include <unordered_map>

namespace platform::net {

namespace {

// Lives on the main thread; what the worker delivers is queued to it. Deleting it drops the
// deliveries still queued.
struct Exchange {
    HttpTransport::Completion completion; // main thread only
};

using Delivery = std::function<void(HttpResult)>;

// Maps Qt's code to the error kinds callers see. Proxy and session failures all count as the
// network being unavailable; a code not listed keeps its number in the detail text.
NetError transportError(QNetworkReply::NetworkError code)
{
    switch (code) {
    case QNetworkReply::HostNotFoundError:
        return {NetErrorKind::hostNotFound, "host not found"};
    case QNetworkReply::ConnectionRefusedError:
        return {NetErrorKind::connectionRefused, "connection refused"};
    case QNetworkReply::RemoteHostClosedError:
        return {NetErrorKind::connectionClosed, "connection closed"};
    case QNetworkReply::TimeoutError:
        return {NetErrorKind::timedOut, "timed out"};
    case QNetworkReply::SslHandshakeFailedError:
        return {NetErrorKind::tlsFailed, "TLS handshake or certificate check failed"};
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::BackgroundRequestNotAllowedError:
    case QNetworkReply::UnknownNetworkError:
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyConnectionClosedError:
    case QNetworkReply::ProxyNotFoundError:
    case QNetworkReply::ProxyTimeoutError:
    case QNetworkReply::ProxyAuthenticationRequiredError:
    case QNetworkReply::UnknownProxyError:
        return {NetErrorKind::networkUnavailable, "network unavailable"};
    default:
        return {NetErrorKind::protocolError, "protocol error " + std::to_string(int(code))};
    }
}

// Failures below the HTTP layer (codes under 100): they win over a status already read, so a
// body cut short never passes as a whole reply.
bool isTransportFailure(QNetworkReply::NetworkError code) { return code > 0 && code < 100; }

// Owns the exchanges in flight. After construction its methods run on the worker thread, so
// `active_` needs no lock. An entry exists only while a result is still owed: whoever ends the
// exchange removes it first, and later signals for that id find nothing and return.
class Worker : public QObject {
public:
    explicit Worker(std::string extraAnchors) : extraAnchors_(std::move(extraAnchors)) {}

    void start(std::uint64_t id, const HttpRequest& request, Delivery deliver)
    {
        // Made here and not in the constructor, because the constructor runs on the creating
        // thread and a network manager must belong to the thread that uses it.
        if (!manager_) makeManager();
        QNetworkRequest q(QUrl(QString::fromStdString(request.url), QUrl::StrictMode));
        q.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
        q.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
        q.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
        q.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
        q.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
        q.setAttribute(QNetworkRequest::AuthenticationReuseAttribute, QNetworkRequest::Manual);
        q.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
        q.setSslConfiguration(tls_);
        for (const auto& [name, value] : request.headers)
            q.setRawHeader(QByteArray::fromStdString(name), QByteArray::fromStdString(value));

        // The custom form sends any method name and passes the body along whatever the method is.
        QNetworkReply* reply = manager_->sendCustomRequest(q, QByteArray::fromStdString(request.method),
                                                           QByteArray::fromStdString(request.body));
        // The entry is stored before the signals below are connected, since their handlers look
        // the exchange up by id.
        Active& active = active_[id];
        active.reply = reply;
        active.limit = request.maxResponseBytes;
        active.deliver = std::move(deliver);

        // As a child of the reply, the timer is destroyed with it. It is started once and not
        // restarted by arriving data, so a slow trickle of bytes can't extend the time.
        auto* deadline = new QTimer(reply);
        deadline->setSingleShot(true);
        deadline->setTimerType(Qt::PreciseTimer);
        // Seconds become milliseconds, so 30 gives 30000. A negative or non-finite deadline
        // becomes 0 and expires at once. The cap of 2.0e9 stays under the largest 32-bit int,
        // about 2.147e9, so the cast below can't overflow.
        const double ms =
            std::clamp(std::isfinite(request.deadline) ? request.deadline * 1000 : 0.0, 0.0, 2.0e9);
        connect(deadline, &QTimer::timeout, this, [this, id] {
            fail(id, {NetErrorKind::timedOut, "deadline passed"});
        });
        deadline->start(int(ms));

        connect(reply, &QNetworkReply::metaDataChanged, this, [this, id] {
            auto it = active_.find(id);
            if (it == active_.end()) return;
            bool ok = false;
            const qulonglong length = it->second.reply->rawHeader("Content-Length").toULongLong(&ok);
            // Ends an oversized reply before its body is read. A missing or unreadable length
            // leaves `ok` false, and the running count in `take` decides instead.
            if (ok && length > it->second.limit)
                fail(id, {NetErrorKind::tooLarge, "declared length over the limit"});
        });
        connect(reply, &QNetworkReply::readyRead, this, [this, id] { take(id); });
        connect(reply, &QNetworkReply::finished, this, [this, id] { finish(id); });
        // Nothing answers the credential prompt: a 401 stays an answer with its body.
    }

    // Ends the exchange without delivering anything. An id that has already finished is ignored,
    // which is common because a token also cancels when it is destroyed after its completion.
    void abort(std::uint64_t id)
    {
        auto it = active_.find(id);
        if (it == active_.end()) return;
        QPointer<QNetworkReply> reply = it->second.reply;
        active_.erase(it);
        drop(reply);
    }

    void abortAll()
    {
        // The table is emptied before the replies are dropped, so nothing triggered by a drop can
        // find an entry. No delivery is called.
        auto active = std::move(active_);
        active_.clear();
        for (auto& [id, a] : active)
            drop(a.reply);
        // Deleted here, on the thread that made it, because the worker itself is deleted from
        // another thread later.
        delete manager_;
        manager_ = nullptr;
    }

private:
    struct Active {
        // Becomes null if Qt destroys the reply first, which `drop` checks.
        QPointer<QNetworkReply> reply;
        std::size_t limit = 0;
        std::string body;
        Delivery deliver;
    };

    void makeManager()
    {
        manager_ = new QNetworkAccessManager(this);
        manager_->setProxy(QNetworkProxy(QNetworkProxy::NoProxy));
        manager_->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
        // Replies are therefore released by hand, in `drop` and at the end of `finish`.
        manager_->setAutoDeleteReplies(false);
        tls_ = QSslConfiguration::defaultConfiguration();
        tls_.setProtocol(QSsl::TlsV1_2OrLater);
        tls_.setPeerVerifyMode(QSslSocket::VerifyPeer);
        if (!extraAnchors_.empty()) {
            // Setting the CA certificates replaces the whole list, so it starts from the system's
            // certificates and adds the extra ones.
            auto anchors = QSslConfiguration::systemCaCertificates();
            anchors += QSslCertificate::fromData(QByteArray::fromStdString(extraAnchors_), QSsl::Pem);
            tls_.setCaCertificates(anchors);
        }
    }

    static void drop(QPointer<QNetworkReply> reply)
    {
        if (!reply) return;
        // Disconnecting comes first because `abort` emits `finished`, which would otherwise
        // re-enter `finish`. The deletion is deferred since this may be running inside one of the
        // reply's own signals.
        reply->disconnect();
        reply->abort();
        reply->deleteLater();
    }

    // Reads what arrived; false when the exchange ended for its size.
    bool take(std::uint64_t id)
    {
        auto it = active_.find(id);
        if (it == active_.end()) return false;
        Active& a = it->second;
        const QByteArray chunk = a.reply->readAll();
        // Checked before appending, so the stored body never exceeds the limit. With a limit of
        // 65536 and 60000 bytes held, a chunk of 5536 is accepted and one of 5537 ends the
        // exchange. `fail` erases the entry, so `a` must not be used after it.
        if (a.body.size() + std::size_t(chunk.size()) > a.limit) {
            fail(id, {NetErrorKind::tooLarge, "reply over the limit"});
            return false;
        }
        a.body.append(chunk.constData(), std::size_t(chunk.size()));
        return true;
    }

    // Ends the exchange with an error. The delivery is moved out before the entry is erased and
    // called last, once the table is consistent again. A second failure for the same id does
    // nothing.
    void fail(std::uint64_t id, NetError error)
    {
        auto it = active_.find(id);
        if (it == active_.end()) return;
        Delivery deliver = std::move(it->second.deliver);
        QPointer<QNetworkReply> reply = it->second.reply;
        active_.erase(it);
        drop(reply);
        deliver(std::move(error));
    }

    void finish(std::uint64_t id)
    {
        // Collects bytes that arrived since the last `readyRead`. A false result means the
        // exchange is already over, and its error has been delivered if one was due.
        if (!take(id)) return;
        auto it = active_.find(id);
        if (it == active_.end()) return;
        QNetworkReply* reply = it->second.reply;
        const auto code = reply->error();
        const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        // Without a status there is no HTTP answer to report, whatever the code says. `fail` then
        // removes the entry, which is still in the table here.
        if (isTransportFailure(code) || !status.isValid()) {
            if (code == QNetworkReply::NoError)
                return fail(id, {NetErrorKind::protocolError, "no HTTP status"});
            return fail(id, transportError(code));
        }
        HttpResponse response;
        response.status = status.toInt();
        response.contentType = reply->rawHeader("Content-Type").toStdString();
        for (const auto& [name, value] : reply->rawHeaderPairs())
            response.headers.emplace_back(name.toStdString(), value.toStdString());
        response.body = std::move(it->second.body);
        Delivery deliver = std::move(it->second.deliver);
        active_.erase(it);
        reply->disconnect();
        reply->deleteLater();
        deliver(std::move(response));
    }

    std::string extraAnchors_;
    QNetworkAccessManager* manager_ = nullptr;
    QSslConfiguration tls_;
    std::unordered_map<std::uint64_t, Active> active_;
};

// Returns nothing when the address is accepted. Any host may be reached over https, but plain http
// needs a loopback literal, and other schemes are refused.
std::optional<NetError> checkAddress(const std::string& text)
{
    const QUrl url(QString::fromStdString(text), QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty())
        return NetError{NetErrorKind::invalidRequest, "not a valid URL"};
    const QString scheme = url.scheme().toLower();
    if (scheme == "https") return std::nullopt;
    if (scheme != "http") return NetError{NetErrorKind::invalidRequest, "scheme is not http(s)"};
    if (!request_check::isLoopbackHost(url.host().toStdString()))
        return NetError{NetErrorKind::cleartextRefused, "cleartext to a host other than loopback"};
    return std::nullopt;
}

} // namespace

// State shared by the client, its tokens and its deliveries. The client holds the only lasting
// reference; the others keep weak ones, so a token may outlive the client.
struct HttpClient::Impl {
    // The last origin found sound: a service's requests all start with it, so the full check
    // runs once.
    std::string checkedOrigin;
    QThread thread;
    Worker* worker = nullptr;
    QObject* receiver = nullptr; // main thread
    std::uint64_t nextID = 1;

    std::optional<NetError> check(const std::string& url)
    {
        // The '/' must follow directly, because a longer host name or a port could also begin with
        // the remembered text. Those go through the full check.
        if (!checkedOrigin.empty() && url.size() > checkedOrigin.size() && url.starts_with(checkedOrigin) &&
            url[checkedOrigin.size()] == '/')
            return std::nullopt;
        auto refused = checkAddress(url);
        if (!refused) {
            const QUrl parsed(QString::fromStdString(url), QUrl::StrictMode);
            const std::string origin =
                parsed.adjusted(QUrl::RemovePath | QUrl::RemoveQuery | QUrl::RemoveFragment)
                    .toString()
                    .toStdString();
            // Only an origin spelled as the request spells it is remembered.
            if (url.starts_with(origin) && origin.find('@') == std::string::npos) checkedOrigin = origin;
        }
        return refused;
    }

    // Runs `block` with the completion on a later main-loop turn unless cancelled meanwhile.
    void deliverLater(const std::shared_ptr<Exchange>& exchange, HttpResult result)
    {
        QMetaObject::invokeMethod(
            receiver,
            [exchange, result = std::move(result)]() mutable {
                // The completion is taken out before it is called, so it runs at most once and may
                // cancel or destroy its own token without destroying the function being executed.
                if (auto completion = std::exchange(exchange->completion, nullptr))
                    completion(std::move(result));
            },
            Qt::QueuedConnection);
    }
};

HttpClient::HttpClient(Options options) : impl_(std::make_shared<Impl>())
{
    impl_->receiver = new QObject;
    impl_->worker = new Worker(std::move(options.extraTrustAnchorsPem));
    impl_->worker->moveToThread(&impl_->thread);
    impl_->thread.setObjectName("clanktide-http");
    impl_->thread.start();
}

HttpClient::~HttpClient()
{
    // The blocking call waits behind any `start` already queued, so `abortAll` sees those
    // exchanges too. It would deadlock if the client were destroyed on the worker thread.
    Worker* worker = impl_->worker;
    QMetaObject::invokeMethod(
        worker, [worker] { worker->abortAll(); }, Qt::BlockingQueuedConnection);
    impl_->thread.quit();
    impl_->thread.wait();
    delete worker;
    // Deleted only after the join, as the worker may post to it until then. Results still queued
    // to it are discarded with it.
    delete impl_->receiver;
}

RequestToken HttpClient::send(HttpRequest request, Completion completion)
{
    auto exchange = std::make_shared<Exchange>();
    exchange->completion = std::move(completion);
    std::optional<NetError> refused = request_check::check(request);
    if (!refused) refused = impl_->check(request.url);
    if (refused) {
        // A refusal takes the same queued route as a real result, so the caller can store the
        // token before the completion runs. Nothing reaches the worker, so this token only has to
        // clear the completion.
        impl_->deliverLater(exchange, *refused);
        return RequestToken([exchange] { exchange->completion = nullptr; });
    }

    // Ids are not reused, so a late timer or abort can't hit a newer exchange.
    const std::uint64_t id = impl_->nextID++;
    // A strong reference would form a cycle, since `Impl` leads to the worker, whose table holds
    // the delivery.
    std::weak_ptr<Impl> weak = impl_;
    Delivery deliver = [weak, exchange](HttpResult result) {
        // Worker thread: the client waits for the worker before it goes, so the receiver exists.
        if (auto impl = weak.lock()) impl->deliverLater(exchange, std::move(result));
    };
    Worker* worker = impl_->worker;
    QMetaObject::invokeMethod(
        worker,
        [worker, id, request = std::move(request), deliver = std::move(deliver)]() mutable {
            worker->start(id, request, std::move(deliver));
        },
        Qt::QueuedConnection);
    return RequestToken([weak, exchange, id] {
        // Cleared first, because a result may already be queued to the main loop, where aborting
        // the reply can't stop it. The abort is queued after the matching `start`, so it can't
        // overtake it. Once the client is gone, only the clearing happens.
        exchange->completion = nullptr;
        if (auto impl = weak.lock()) {
            Worker* worker = impl->worker;
            QMetaObject::invokeMethod(
                worker, [worker, id] { worker->abort(id); }, Qt::QueuedConnection);
        }
    });
}

} // namespace platform::net
