#include "fetch.h"

#include "feed_url.h"
#include "refresh_timing.h"
#include "seasons/season_file.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslError>
#include <QTimer>
#include <QUrl>

#include <cstdio>

#ifndef TORIV_VERSION
#error "TORIV_VERSION names the program's version in the User-Agent"
#endif

namespace toriv {

namespace {

constexpr int most_redirects = 5;

std::string from(const QString &text)
{
    return text.toStdString();
}

// "30 s", "0.5 s".
std::string seconds_text(std::chrono::milliseconds time)
{
    char text[32];
    if (time.count() % 1000 == 0)
        std::snprintf(text, sizeof text, "%lld s", static_cast<long long>(time.count() / 1000));
    else
        std::snprintf(text, sizeof text, "%.1f s", static_cast<double>(time.count()) / 1000);
    return text;
}

std::string header(const QNetworkReply &reply, const char *name)
{
    return reply.rawHeader(name).toStdString();
}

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

std::string network_reason(QNetworkReply::NetworkError error, const QString &text)
{
    switch (error) {
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::UnknownNetworkError:
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyNotFoundError:
        return "could not connect (" + from(text) + ")";
    case QNetworkReply::SslHandshakeFailedError:
        return "the server's certificate is not accepted (" + from(text) + ")";
    case QNetworkReply::RemoteHostClosedError:
        return "the connection was cut before the whole answer came";
    default:
        return "the exchange failed (" + from(text) + ")";
    }
}

} // namespace

FeedAnswer fetch_feed(const FeedRequest &feed)
{
    FeedAnswer answer;
    QNetworkAccessManager manager;
    manager.setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
    QEventLoop loop;
    QTimer deadline;
    deadline.setSingleShot(true);
    bool late = false;
    QObject::connect(&deadline, &QTimer::timeout, &loop, [&] {
        late = true;
        loop.quit();
    });
    deadline.start(feed.deadline);

    QUrl url(QString::fromStdString(feed.url), QUrl::StrictMode);
    bool all_permanent = true;
    for (int redirects = 0;; ++redirects) {
        QNetworkReply *reply = manager.get(request_for(url, feed));
        std::string body;
        bool too_big = false;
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
        QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [&] {
            const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
            if (length.isValid() && length.toLongLong() > static_cast<qint64>(max_season_file_bytes)) {
                too_big = true;
                reply->abort();
            }
        });
        QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        if (!reply->isFinished())
            loop.exec();
        if (late) {
            reply->abort();
            delete reply;
            answer.why = "no complete answer within " + seconds_text(feed.deadline);
            return answer;
        }
        if (!too_big && reply->error() == QNetworkReply::NoError)
            take();
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        const QString reason = reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString();
        const QNetworkReply::NetworkError error = reply->error();
        const QString error_text = reply->errorString();
        const QByteArray location = reply->rawHeader("Location");
        answer.etag = header(*reply, "ETag");
        answer.last_modified = header(*reply, "Last-Modified");
        if (reply->hasRawHeader("Retry-After"))
            answer.retry_after = parse_retry_after(
                header(*reply, "Retry-After"),
                std::chrono::time_point_cast<std::chrono::seconds>(std::chrono::system_clock::now()));
        delete reply;

        if (too_big) {
            answer.why = "the answer is over 1 MiB";
            return answer;
        }
        if (status == 304) {
            answer.outcome = FeedAnswer::Outcome::not_modified;
            break;
        }
        if (status >= 300 && status < 400 && !location.isEmpty()) {
            if (redirects == most_redirects) {
                answer.why = "more than " + std::to_string(most_redirects) + " redirects";
                return answer;
            }
            const QUrl next = url.resolved(QUrl::fromEncoded(location));
            if (next.scheme() != QLatin1String("https")) {
                answer.why = next.scheme() == QLatin1String("http")
                                 ? "redirected to plain http://, which is refused: what comes over it can be "
                                   "changed on the way"
                                 : "redirected to the scheme " + from(next.scheme()) + ":, which is not fetched";
                return answer;
            }
            all_permanent = all_permanent && (status == 301 || status == 308);
            url = next;
            continue;
        }
        if (error != QNetworkReply::NoError && status == 0) {
            answer.why = network_reason(error, error_text);
            return answer;
        }
        if (status != 200) {
            answer.why = "the server answered " + std::to_string(status) +
                         (reason.isEmpty() ? std::string() : " " + from(reason));
            return answer;
        }
        if (error != QNetworkReply::NoError) {
            answer.why = network_reason(error, error_text);
            return answer;
        }
        answer.outcome = FeedAnswer::Outcome::body;
        answer.body = std::move(body);
        break;
    }
    if (all_permanent && url.toString(QUrl::FullyEncoded).toStdString() != feed.url) {
        const FeedAddress moved = feed_address(url.toString(QUrl::FullyEncoded).toStdString());
        if (moved.kind == FeedAddress::Kind::fetched && moved.url != feed.url)
            answer.moved_to = moved.url;
    }
    return answer;
}

} // namespace toriv
