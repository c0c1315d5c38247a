/*
 * Runs a small scripted HTTP server on the loopback interface with blocking sockets. The
 * constructor starts one thread that accepts connections, and each connection gets its own thread,
 * which reads a request, records it, picks the next scripted reply and sends it, over and over
 * until either side stops. Scripts, recorded requests and the thread list are shared under one
 * mutex, while an atomic flag tells all threads to finish. Replies should be scripted before the
 * client asks, since a POST with nothing queued is answered at once with the default reply.
 */
#include "Support/FakeCoachService.hpp"

#include <QByteArray>
#include <QFile>
#include <QSslCertificate>
#include <QSslKey>
#include <QSslSocket>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>
#include <strings.h>

namespace test_support {

namespace {

// The steady clock keeps differences between request times right even if the system time is
// changed.
double seconds()
{
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

QByteArray readAll(const std::filesystem::path& path)
{
    QFile file(QString::fromStdString(path.string()));
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}

const char* reason(int status)
{
    switch (status) {
    case 200:
        return "OK";
    case 301:
        return "Moved Permanently";
    case 302:
        return "Found";
    case 401:
        return "Unauthorized";
    case 404:
        return "Not Found";
    case 500:
        return "Internal Server Error";
    default:
        return "Status";
    }
}

} // namespace

// Header names match without regard to case and the first match wins. An absent header and an
// empty one both give an empty string.
std::string FakeCoachService::Request::header(const std::string& name) const
{
    for (const auto& [n, v] : headers)
        if (strcasecmp(n.c_str(), name.c_str()) == 0) return v;
    return {};
}

FakeCoachService::FakeCoachService(Security security, const TestCertificates::Pair* certificate)
    : security_(security), started_(seconds())
{
    // The pair is copied, so the caller's need not outlive the service.
    if (security == Security::tls)
        certificate_ = certificate ? *certificate : TestCertificates::shared().loopback;
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // The port stays zero, which lets the system choose a free one, so services can run side by
    // side; getsockname then reports the choice.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (listener_ < 0 || ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(listener_, 16) != 0 ||
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        throw std::runtime_error("fake coach service cannot listen");
    port_ = ntohs(address.sin_port);
    acceptor_ = std::thread([this] { acceptLoop(listener_); });
}

FakeCoachService::~FakeCoachService()
{
    // The order matters. Once the acceptor is joined nothing can add another connection thread, so
    // the list taken below is complete.
    stopping_ = true;
    acceptor_.join();
    ::close(listener_);
    std::vector<std::thread> connections;
    {
        // The threads are moved out under the lock but joined without it: a connection thread may
        // need the mutex to finish, and joining while holding it would deadlock.
        std::lock_guard lock(mutex_);
        connections.swap(connections_);
    }
    for (auto& t : connections)
        t.join();
}

std::string FakeCoachService::origin() const
{
    return std::string(security_ == Security::tls ? "https" : "http") +
           "://127.0.0.1:" + std::to_string(port_);
}

void FakeCoachService::script(const std::string& path, Reply reply, bool sticky)
{
    std::lock_guard lock(mutex_);
    scripts_[path].push_back(std::move(reply));
    // The flag belongs to the path, not to the reply, so the latest call decides for the whole
    // queue.
    sticky_[path] = sticky;
}

std::vector<FakeCoachService::Request> FakeCoachService::requests() const
{
    std::lock_guard lock(mutex_);
    return requests_;
}

std::vector<FakeCoachService::Request> FakeCoachService::requests(const std::string& path) const
{
    std::vector<Request> out;
    // Works on a copy taken under the lock. `path` comes without the prefix, as in script().
    for (auto& r : requests())
        if (r.path == "/api/vorka/" + path) out.push_back(r);
    return out;
}

// Takes the next reply for a path. With A and B queued, a sticky path answers A, B, B and so on;
// otherwise it answers A, B and then the default reply, status 200 with "{}".
FakeCoachService::Reply FakeCoachService::nextReply(const std::string& path)
{
    std::lock_guard lock(mutex_);
    auto it = scripts_.find(path);
    if (it == scripts_.end() || it->second.empty()) return {};
    Reply reply = it->second.front();
    if (it->second.size() > 1 || !sticky_[path]) it->second.pop_front();
    return reply;
}

void FakeCoachService::acceptLoop(int listener)
{
    while (!stopping_) {
        pollfd p{listener, POLLIN, 0};
        // The timeout bounds how long the destructor waits for this thread to notice the flag.
        if (::poll(&p, 1, 50) <= 0) continue;
        const int descriptor = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (descriptor < 0) continue;
        std::lock_guard lock(mutex_);
        connections_.emplace_back([this, descriptor] { serve(descriptor); });
    }
}

void FakeCoachService::serve(int descriptor)
{
    // Created on the connection's own thread, because a Qt socket must be used from the thread it
    // lives in. The waitFor calls drive it, so no event loop is needed.
    QSslSocket socket;
    if (!socket.setSocketDescriptor(descriptor)) {
        ::close(descriptor);
        return;
    }
    // A reply goes out in several writes; without this each waits for the client's delayed ACK.
    socket.setSocketOption(QAbstractSocket::LowDelayOption, 1);
    if (security_ == Security::tls) {
        socket.setLocalCertificate(QSslCertificate(readAll(certificate_.certificate), QSsl::Pem));
        socket.setPrivateKey(QSslKey(readAll(certificate_.key), QSsl::Ec, QSsl::Pem));
        socket.setProtocol(QSsl::TlsV1_2OrLater);
        socket.startServerEncryption();
        if (!socket.waitForEncrypted(10000)) return;
        // Counts only completed handshakes, so a test can tell a reused connection from a new one.
        ++handshakes_;
    }
    // Sleeps in slices of 10 ms so that a long delay does not hold up the destructor.
    auto wait = [&](int ms) {
        for (int waited = 0; waited < ms && !stopping_; waited += 10)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    };
    // Without an event loop, queued bytes leave only while the socket is being waited on, so this
    // loops until they are gone, the peer leaves or the service stops.
    auto write = [&](const QByteArray& bytes) {
        socket.write(bytes);
        while (socket.bytesToWrite() > 0 && socket.state() == QAbstractSocket::ConnectedState && !stopping_)
            socket.waitForBytesWritten(50);
    };

    // Lives outside the loop because one read may bring the start of the next request along.
    QByteArray buffer;
    while (!stopping_ && socket.state() == QAbstractSocket::ConnectedState) {
        // One request: the head, then Content-Length bytes of body.
        int headEnd = buffer.indexOf("\r\n\r\n");
        qsizetype bodyLength = 0;
        if (headEnd >= 0) {
            for (const QByteArray& line : buffer.left(headEnd).split('\n'))
                if (line.toLower().startsWith("content-length:"))
                    bodyLength = line.mid(15).trimmed().toLongLong();
        }
        if (headEnd < 0 || buffer.size() < headEnd + 4 + bodyLength) {
            // Request bytes that came in with the end of the handshake are already decrypted and
            // buffered; no readyRead will announce them.
            if (socket.bytesAvailable() == 0) socket.waitForReadyRead(50);
            buffer += socket.readAll();
            continue;
        }
        Request request;
        request.time = seconds() - started_;
        const QList<QByteArray> lines = buffer.left(headEnd).split('\n');
        const QList<QByteArray> start = lines.front().trimmed().split(' ');
        request.method = start.value(0).toStdString();
        request.path = start.value(1).toStdString();
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const int colon = lines[i].indexOf(':');
            if (colon > 0)
                request.headers.emplace_back(lines[i].left(colon).trimmed().toStdString(),
                                             lines[i].mid(colon + 1).trimmed().toStdString());
        }
        request.body = buffer.mid(headEnd + 4, bodyLength).toStdString();
        // Removes exactly one request, head, blank line and body; anything after it belongs to the
        // next.
        buffer.remove(0, headEnd + 4 + bodyLength);
        {
            // Recorded before the reply is chosen and delayed, so a test can see a request that is
            // still waiting for its answer.
            std::lock_guard lock(mutex_);
            requests_.push_back(request);
        }

        const std::string prefix = "/api/vorka/";
        Reply reply;
        if (request.method == "POST" && request.path.starts_with(prefix))
            reply = nextReply(request.path.substr(prefix.size()));
        else
            reply.status = 404, reply.body = R"({"error":"Not found"})";
        wait(int(reply.delay * 1000));
        if (stopping_) return;
        if (reply.fault == Reply::Fault::reset) {
            // Lingering for zero seconds makes the close send a reset instead of an orderly end,
            // so it must be set before abort() closes the socket.
            linger hard{1, 0};
            ::setsockopt(int(socket.socketDescriptor()), SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
            socket.abort();
            return;
        }
        if (!reply.raw.empty()) {
            write(QByteArray::fromStdString(reply.raw));
            continue;
        }
        const std::string body = reply.makeBody ? reply.makeBody(request.body) : reply.body;
        std::string head = "HTTP/1.1 " + std::to_string(reply.status) + " " + reason(reply.status) + "\r\n";
        if (!reply.contentType.empty()) head += "Content-Type: " + reply.contentType + "\r\n";
        // Announces the full length even when the body is cut short: with closeMidBody a body of
        // 10 bytes is announced as 10 but only 5 are sent, so the client can tell it is
        // incomplete.
        head += "Content-Length: " + std::to_string(body.size()) + "\r\n";
        for (const auto& [name, value] : reply.headers)
            head += name + ": " + value + "\r\n";
        head += "\r\n";
        write(QByteArray::fromStdString(head));
        if (reply.fault == Reply::Fault::closeMidBody) {
            write(QByteArray::fromStdString(body.substr(0, body.size() / 2)));
            socket.disconnectFromHost();
            if (socket.state() != QAbstractSocket::UnconnectedState) socket.waitForDisconnected(500);
            return;
        }
        if (reply.dripInterval > 0) {
            for (char c : body) {
                // Checked before each byte, so a client that gives up ends a slow reply early.
                if (stopping_ || socket.state() != QAbstractSocket::ConnectedState) return;
                write(QByteArray(1, c));
                wait(int(reply.dripInterval * 1000));
            }
        } else {
            write(QByteArray::fromStdString(body));
        }
    }
}

} // namespace test_support
