/*
 * Fetches one feed with one GET per hop, each run to its end in a local event loop that two timers
 * can also end: a deadline started once for the whole exchange, and a look at resident memory
 * every 20 ms. For each reply, connected lambdas gather the body in chunks, abort on a declared or
 * actual size past max_season_file_bytes, keep any TLS errors, and abort once the handshake shows
 * a certificate whose DNS names leave out the host. When a reply ends, its result is sorted in a
 * fixed order: timer, certificate name, size, 304, redirect, connection failure, HTTP status, late
 * failure, body.
 */
#include "fetch.h"

#include "feed_url.h"
#include "seasons/season_file.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslError>
#include <QTimer>
#include <QUrl>

#include <cstdio>
#include <unistd.h>

#ifndef TORIV_VERSION
#error "TORIV_VERSION names the program's version in the User-Agent"
#endif

namespace toriv {

namespace {

// Counts redirects already followed: a sixth 3xx with a Location, reached after five hops, ends
// the exchange as too_many_redirects.
constexpr int most_redirects = 5;
// How often the memory timer reads resident memory; growth between two looks is seen only at the
// next one.
constexpr std::chrono::milliseconds memory_look{20};

// Text from the network library as UTF-8, put through host_text() like the byte form below before
// it reaches a reason.
std::string said(const QString &text)
{
    return host_text(text.toStdString());
}

// What a host sent as a header, bytes as they came.
std::string said(const QByteArray &bytes)
{
    return host_text(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
}

// Empty when the reply has no such header, so the FeedAnswer field stays empty too.
std::string header(const QNetworkReply &reply, const char *name)
{
    return reply.rawHeader(name).toStdString();
}

// The process's resident memory in MiB; 0 when it cannot be read.
std::size_t resident_mib()
{
    // The first two numbers of statm are the program's size and its resident set, both counted in
    // pages.
    std::FILE *statm = std::fopen("/proc/self/statm", "r");
    if (!statm)
        return 0;
    unsigned long long pages = 0, resident = 0;
    const int read = std::fscanf(statm, "%llu %llu", &pages, &resident);
    std::fclose(statm);
    if (read != 2)
        return 0;
    // Pages times page size, shifted down 20 bits to MiB: 50000 pages of 4096 bytes are 204800000
    // bytes, 195 MiB. A 0 never passes memory_watch_mib, so where statm cannot be read the watch
    // never stops an exchange.
    return static_cast<std::size_t>(resident * static_cast<unsigned long long>(sysconf(_SC_PAGESIZE)) >> 20);
}

// Redirects are left to fetch_feed's loop so each next address is checked there; nothing is taken
// from or stored in a cache, and no cookie is sent or kept. The validators of the last good answer
// let the server answer 304.
QNetworkRequest request_for(const QUrl &url, const FeedRequest &feed)
{
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    request.setHeader(QNetworkRequest::UserAgentHeader, QByteArrayLiteral("toriv/" TORIV_VERSION));
    request.setRawHeader("Accept", "text/calendar, */*;q=0.1");
    if (!feed.etag.empty())
        request.setRawHeader("If-None-Match", QByteArray::fromStdString(feed.etag));
    if (!feed.last_modified.empty())
        request.setRawHeader("If-Modified-Since", QByteArray::fromStdString(feed.last_modified));
    return request;
}

bool mentions(const QString &text, std::initializer_list<const char *> phrases)
{
    return std::ranges::any_of(phrases,
                               [&](const char *p) { return text.contains(QLatin1String(p), Qt::CaseInsensitive); });
}

// A handshake that failed with no certificate error: the TLS library's
// message tells a host speaking plain text, and one offering only
// versions older than 1.2, from the rest.
FeedReason handshake_reason(const QString &text)
{
    // The plain-text phrases are tried first, so a message with phrases from both lists counts as
    // not_tls.
    if (mentions(text, {"wrong version number", "packet length too long", "http request", "record layer failure"}))
        return {FeedProblem::not_tls};
    if (mentions(text, {"unsupported protocol", "protocol version", "no protocols available", "version too low"}))
        return {FeedProblem::old_tls};
    return {FeedProblem::tls_failed, 0, said(text)};
}

// Sorts a failure with no HTTP status into a reason. A handshake failure with errors recorded by
// the sslErrors signal is bad_certificate, with the first error's text; without them the TLS
// library's message decides.
FeedReason network_reason(QNetworkReply::NetworkError error, const QString &text, const QList<QSslError> &ssl)
{
    switch (error) {
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::UnknownNetworkError:
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyNotFoundError:
        return {FeedProblem::could_not_connect, 0, said(text)};
    case QNetworkReply::SslHandshakeFailedError:
        if (!ssl.isEmpty())
            return {FeedProblem::bad_certificate, 0, said(ssl.first().errorString())};
        return handshake_reason(text);
    case QNetworkReply::RemoteHostClosedError:
        return {FeedProblem::connection_cut};
    default:
        return {FeedProblem::exchange_failed, 0, said(text)};
    }
}

// A reason phrase as the host sent it: the network library keeps it as
// Latin-1, so its bytes come back whole; UTF-8 is then shown as such.
std::string reason_phrase(const QString &reason)
{
    // When the text goes to Latin-1 and back unchanged, each character is one byte the host sent,
    // and those bytes go on whole; otherwise the QString's UTF-8 is used.
    const QByteArray bytes = reason.toLatin1();
    if (QString::fromLatin1(bytes) == reason)
        return said(bytes);
    return said(reason);
}

// Case and surrounding space aside: " GZip " becomes "gzip" and counts; empty or "identity" does
// not.
bool compressed(const QByteArray &encoding)
{
    const QByteArray e = encoding.trimmed().toLower();
    return !e.isEmpty() && e != "identity";
}

// The next address of a redirect: credentials only the user's own, and
// only to the same host and port.
QUrl redirected(const QUrl &from, const QByteArray &location)
{
    QUrl next = from.resolved(QUrl::fromEncoded(location));
    const bool same_place = next.host() == from.host() && next.port(443) == from.port(443);
    next.setUserInfo(same_place ? from.userInfo(QUrl::FullyEncoded) : QString(), QUrl::StrictMode);
    return next;
}

// The DNS names of the certificate when they do not name the host; empty
// when they do, or when there are none (the network library's own check
// then stands).
std::string names_of_other_hosts(const QSslCertificate &certificate, const QUrl &url)
{
    // Only DNS entries are read; with none, the empty result lets the handshake's own verdict
    // stand.
    const QList<QString> names = certificate.subjectAlternativeNames().values(QSsl::DnsEntry);
    if (names.isEmpty())
        return {};
    const QString host = url.host(QUrl::FullyEncoded);
    if (host.startsWith(QLatin1Char('[')) || host.contains(QLatin1Char(':')) ||
        std::ranges::all_of(host, [](QChar c) { return c.isDigit() || c == QLatin1Char('.'); }))
        return {}; // an address, not a name: the certificate's IP entries count
    // Each name goes both to certificate_names_host() and, joined with ", ", into the text the
    // certificate_name reason shows.
    std::vector<std::string> dns;
    QString listed;
    for (const QString &name : names) {
        dns.push_back(name.toStdString());
        listed += (listed.isEmpty() ? QString() : QStringLiteral(", ")) + name;
    }
    if (certificate_names_host(dns, host.toStdString()))
        return {};
    return said(listed);
}

} // namespace

// Every network object lives in this frame; each path deletes its hop's reply, and the manager
// goes with the return.
FeedAnswer fetch_feed(const FeedRequest &feed)
{
    FeedAnswer answer;
    QNetworkAccessManager manager;
    manager.setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
    QEventLoop loop;
    QTimer deadline;
    deadline.setSingleShot(true);
    bool late = false;
    // Started once, before the first hop, so it bounds all redirects together; late is read after
    // exec() returns.
    QObject::connect(&deadline, &QTimer::timeout, &loop, [&] {
        late = true;
        loop.quit();
    });
    deadline.start(feed.deadline);
    bool swollen = false;
    QTimer memory;
    // Past memory_watch_mib the loop quits with swollen set, whatever the reply is doing.
    QObject::connect(&memory, &QTimer::timeout, &loop, [&] {
        if (resident_mib() > memory_watch_mib) {
            swollen = true;
            loop.quit();
        }
    });
    memory.start(memory_look);

    QUrl url(QString::fromStdString(feed.url), QUrl::StrictMode);
    // Stays true only while each redirect followed was 301 or 308; it decides moved_to.
    bool all_permanent = true;
    for (int redirects = 0;; ++redirects) {
        // The lambdas below capture this hop's locals by reference; each has the reply as context,
        // so deleting the reply disconnects them before those locals go.
        QNetworkReply *reply = manager.get(request_for(url, feed));
        std::string body;
        bool too_big = false;
        std::string other_hosts;
        QList<QSslError> ssl_errors;
        // A chunk that would carry the body past the bound is dropped and the reply aborted: with
        // a bound of 1048576, 1048000 bytes held and a 1000-byte chunk stop the exchange.
        const auto take = [&] {
            const QByteArray chunk = reply->readAll();
            if (body.size() + static_cast<std::size_t>(chunk.size()) > max_season_file_bytes) {
                too_big = true;
                reply->abort();
                return;
            }
            body.append(chunk.constData(), static_cast<std::size_t>(chunk.size()));
        };
        QObject::connect(reply, &QNetworkReply::readyRead, reply, take);
        // A Content-Length past the bound aborts before any body is read; a host that sends none
        // or understates it is caught by take().
        QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [&] {
            const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
            if (length.isValid() && length.toLongLong() > static_cast<qint64>(max_season_file_bytes)) {
                too_big = true;
                reply->abort();
            }
        });
        // Nothing calls ignoreSslErrors(), so each error here fails the handshake; the list is
        // kept for network_reason().
        QObject::connect(reply, &QNetworkReply::sslErrors, reply,
                         [&](const QList<QSslError> &errors) { ssl_errors = errors; });
        // Runs once the handshake is done, before any request data is sent, so a host the
        // certificate does not name gets no request and no credentials.
        QObject::connect(reply, &QNetworkReply::encrypted, reply, [&] {
            other_hosts = names_of_other_hosts(reply->sslConfiguration().peerCertificate(), url);
            if (!other_hosts.empty())
                reply->abort();
        });
        QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        // exec() is skipped for a reply already finished, whose finished signal may already have
        // gone out.
        if (!reply->isFinished())
            loop.exec();
        // Either timer wins over whatever the reply holds; the reason carries the deadline in
        // milliseconds or the watch in MiB.
        if (late || swollen) {
            reply->abort();
            delete reply;
            answer.why = late ? FeedReason{FeedProblem::timed_out, static_cast<int>(feed.deadline.count())}
                              : FeedReason{FeedProblem::out_of_memory, static_cast<int>(memory_watch_mib)};
            return answer;
        }
        // Other hosts' names end the exchange before size or status are looked at.
        if (!other_hosts.empty()) {
            delete reply;
            answer.why = {FeedProblem::certificate_name, 0, other_hosts};
            return answer;
        }
        // A last take() gathers bytes left after the final readyRead, unless the body was already
        // given up or the reply failed.
        if (!too_big && reply->error() == QNetworkReply::NoError)
            take();
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        const QString reason = reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString();
        const QNetworkReply::NetworkError error = reply->error();
        const QString error_text = reply->errorString();
        const QByteArray location = reply->rawHeader("Location");
        const QByteArray encoding = reply->rawHeader("Content-Encoding");
        // Taken on every hop and overwritten, so the answer keeps the last hop's values, also on a
        // failed status such as 503.
        answer.etag = header(*reply, "ETag");
        answer.last_modified = header(*reply, "Last-Modified");
        answer.retry_after = header(*reply, "Retry-After");
        delete reply;

        // A body past the bound under a Content-Encoding is told as a decompression problem naming
        // that encoding.
        if (too_big) {
            answer.why = compressed(encoding) ? FeedReason{FeedProblem::decompression, 0, said(encoding)}
                                              : FeedReason{FeedProblem::too_big};
            return answer;
        }
        // Tested before the 3xx branch, so a 304 is never taken for a redirect.
        if (status == 304) {
            answer.outcome = FeedAnswer::Outcome::not_modified;
            break;
        }
        // A 3xx without Location is not followed and fails below as server_status.
        if (status >= 300 && status < 400 && !location.isEmpty()) {
            if (redirects == most_redirects) {
                answer.why = {FeedProblem::too_many_redirects};
                return answer;
            }
            const QUrl next = redirected(url, location);
            // Checked after resolving, so a relative Location keeps https; "http" has a reason of
            // its own, any other scheme is named.
            if (next.scheme() != QLatin1String("https")) {
                answer.why = next.scheme() == QLatin1String("http")
                                 ? FeedReason{FeedProblem::redirect_to_http}
                                 : FeedReason{FeedProblem::redirect_to_scheme, 0, said(next.scheme())};
                return answer;
            }
            all_permanent = all_permanent && (status == 301 || status == 308);
            url = next;
            continue;
        }
        // Status 0 means no HTTP answer came, so the network error is all there is to report.
        if (error != QNetworkReply::NoError && status == 0) {
            answer.why = network_reason(error, error_text, ssl_errors);
            return answer;
        }
        // Every other status fails here, 204 included, with the host's reason phrase.
        if (status != 200) {
            answer.why = {FeedProblem::server_status, status, reason_phrase(reason)};
            return answer;
        }
        // The status was 200 but the transfer failed after it; a cut connection stays
        // connection_cut even under a compressed body.
        if (error != QNetworkReply::NoError) {
            // The headers came whole: what failed after them with the body
            // compressed is its decompression.
            answer.why = compressed(encoding) && error != QNetworkReply::RemoteHostClosedError
                             ? FeedReason{FeedProblem::decompression, 0, said(encoding)}
                             : network_reason(error, error_text, ssl_errors);
            return answer;
        }
        answer.outcome = FeedAnswer::Outcome::body;
        answer.body = std::move(body);
        break;
    }
    // Compared through feed_address(), so an address that normalises back to feed.url, one with
    // ":443" or a capitalised host, is no move; a move is kept only for an address that would be
    // fetched.
    if (all_permanent && url.toString(QUrl::FullyEncoded).toStdString() != feed.url) {
        const FeedAddress moved = feed_address(url.toString(QUrl::FullyEncoded).toStdString());
        if (moved.kind == FeedAddress::Kind::fetched && moved.url != feed.url)
            answer.moved_to = moved.url;
    }
    return answer;
}

} // namespace toriv
