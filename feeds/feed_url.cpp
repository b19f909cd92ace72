#include "feed_url.h"

#include "seasons/ascii_text.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>

namespace toriv {

namespace {

constexpr std::size_t max_url_bytes = 4096;

bool is_alpha(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool is_digit(char c)
{
    return c >= '0' && c <= '9';
}

// The scheme's length when text starts with "scheme://", else 0.
std::size_t scheme_length(std::string_view text)
{
    if (text.empty() || !is_alpha(text[0]))
        return 0;
    std::size_t i = 1;
    while (i < text.size() &&
           (is_alpha(text[i]) || is_digit(text[i]) || text[i] == '+' || text[i] == '-' || text[i] == '.'))
        ++i;
    return text.substr(i).starts_with("://") ? i : 0;
}

// Returns -1 for anything but a hex digit, in either case.
int hex_value(char c)
{
    if (is_digit(c))
        return c - '0';
    c = ascii_lower(c);
    return c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
}

// %XX decoded; nothing when an escape is broken or decodes to NUL.
bool percent_decode(std::string_view text, std::string &out)
{
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            out += text[i];
            continue;
        }
        // Fewer than two characters after the %: "%4" at the end fails.
        if (i + 2 >= text.size())
            return false;
        const int high = hex_value(text[i + 1]);
        const int low = hex_value(text[i + 2]);
        // %00 is refused, so a decoded path cannot hold a NUL.
        if (high < 0 || low < 0 || (high == 0 && low == 0))
            return false;
        out += static_cast<char>(high * 16 + low);
        i += 2;
    }
    return true;
}

struct Parts {
    std::string_view userinfo; // without "@"
    std::string_view host;     // with the port
    std::string_view rest;     // path, query and fragment
};

// The authority ends at the first /, ? or #, and the userinfo at the authority's last @:
// "u:p@host:8443/a?b" gives "u:p", "host:8443" and "/a?b".
Parts split(std::string_view after_slashes)
{
    Parts parts;
    const std::size_t end = after_slashes.find_first_of("/?#");
    std::string_view authority = after_slashes.substr(0, end);
    parts.rest = end == std::string_view::npos ? std::string_view() : after_slashes.substr(end);
    if (const std::size_t at = authority.rfind('@'); at != std::string_view::npos) {
        parts.userinfo = authority.substr(0, at);
        authority.remove_prefix(at + 1);
    }
    parts.host = authority;
    return parts;
}

// The host with its port, lower case, the default port left out; empty
// when it is not a host name, an IPv4 address or a bracketed IPv6 address.
std::string normal_host(std::string_view host_port)
{
    std::string_view host = host_port;
    std::string_view port;
    // A bracketed IPv6 host may hold only hex digits, colons and dots, and "[]" is too short to
    // pass.
    if (host.starts_with('[')) {
        const std::size_t close = host.find(']');
        if (close == std::string_view::npos)
            return {};
        port = host.substr(close + 1);
        host = host.substr(0, close + 1);
        if (!port.empty() && !port.starts_with(':'))
            return {};
        if (!std::ranges::all_of(host.substr(1, host.size() - 2),
                                 [](char c) { return hex_value(c) >= 0 || c == ':' || c == '.'; }) ||
            host.size() < 3)
            return {};
    } else {
        // Outside brackets the first colon starts the port, so "a:b:c" gets the port "b:c" and is
        // refused.
        if (const std::size_t colon = host.find(':'); colon != std::string_view::npos) {
            port = host.substr(colon);
            host = host.substr(0, colon);
        }
        if (host.empty() || !std::ranges::all_of(host, [](char c) {
                return is_alpha(c) || is_digit(c) || c == '-' || c == '.' || c == '_';
            }))
            return {};
    }
    if (!port.empty()) {
        port.remove_prefix(1);
        // At most five digits keeps stoi in range. 0 and anything above 65535 are refused, leading
        // zeros are dropped and 443 is left out: "Example.ORG:0443" becomes "example.org" and
        // "h:0080" becomes "h:80".
        if (port.empty() || port.size() > 5 || !std::ranges::all_of(port, is_digit) ||
            std::stoi(std::string(port)) > 65535 || std::stoi(std::string(port)) == 0)
            return {};
        while (port.size() > 1 && port[0] == '0')
            port.remove_prefix(1);
    }
    std::string out = ascii_lowered(host);
    if (!port.empty() && port != "443")
        out += ":" + std::string(port);
    return out;
}

std::string refused_scheme(std::string_view scheme)
{
    return "the scheme " + std::string(scheme) +
           ": is not fetched: only webcal://, webcals:// and https:// addresses are";
}

} // namespace

bool is_url_argument(std::string_view argument)
{
    return scheme_length(argument) > 0;
}

FeedAddress feed_address(std::string_view url)
{
    FeedAddress address;
    const std::size_t length = scheme_length(url);
    if (length == 0) {
        address.refused = "not an address (scheme:// is missing)";
        address.problem = FeedProblem::not_an_address;
        return address;
    }
    const std::string scheme = ascii_lowered(url.substr(0, length));
    address.scheme = scheme;
    const std::string_view after = url.substr(length + 3);

    if (scheme == "file") {
        // file:///path or file://localhost/path: the path, decoded.
        const std::size_t slash = after.find('/');
        const std::string_view host = after.substr(0, slash);
        if (slash == std::string_view::npos || (!host.empty() && ascii_lowered(host) != "localhost")) {
            address.refused = "a file:// address of another computer is not opened";
            address.problem = FeedProblem::not_an_address;
            return address;
        }
        std::string_view path = after.substr(slash);
        path = path.substr(0, path.find_first_of("?#"));
        // percent_decode has already appended everything up to the broken escape, hence the clear.
        if (!percent_decode(path, address.local_path)) {
            address.local_path.clear();
            address.refused = "a file:// address with a broken %-escape";
            address.problem = FeedProblem::not_an_address;
            return address;
        }
        address.kind = FeedAddress::Kind::local_file;
        return address;
    }
    if (scheme == "http") {
        address.refused = "plain http:// is refused: what comes over it can be changed on the way; "
                          "use the https:// or webcal:// address";
        address.problem = FeedProblem::plain_http;
        return address;
    }
    if (scheme != "https" && scheme != "webcal" && scheme != "webcals") {
        address.refused = refused_scheme(scheme);
        address.problem = FeedProblem::other_scheme;
        return address;
    }
    if (url.size() > max_url_bytes) {
        address.refused = "an address over 4096 bytes";
        address.problem = FeedProblem::not_an_address;
        return address;
    }
    if (std::ranges::any_of(url, [](char c) {
            const auto u = static_cast<unsigned char>(c);
            return u <= 0x20 || u >= 0x7f || c == '\\';
        })) {
        address.refused = "an address with spaces, control characters or non-ASCII characters";
        address.problem = FeedProblem::not_an_address;
        return address;
    }
    const Parts parts = split(after);
    const std::string host = normal_host(parts.host);
    if (host.empty()) {
        address.refused = "an address without a valid host name";
        address.problem = FeedProblem::not_an_address;
        return address;
    }
    std::string_view rest = parts.rest.substr(0, parts.rest.find('#'));
    address.url = "https://";
    if (!parts.userinfo.empty())
        address.url += std::string(parts.userinfo) + "@";
    address.url += host;
    if (!rest.starts_with('/'))
        address.url += "/";
    address.url += rest;
    address.kind = FeedAddress::Kind::fetched;
    return address;
}

std::string shown_url(std::string_view url)
{
    // Without a scheme, only the query and fragment are cut off.
    const std::size_t length = scheme_length(url);
    if (length == 0)
        return std::string(url.substr(0, url.find_first_of("?#")));
    std::string out(url.substr(0, length + 3));
    const Parts parts = split(url.substr(length + 3));
    if (!parts.userinfo.empty())
        out += std::string(parts.userinfo.substr(0, parts.userinfo.find(':'))) + "@";
    out += parts.host;
    std::string_view rest = parts.rest.substr(0, parts.rest.find('#'));
    const std::size_t question = rest.find('?');
    out += rest.substr(0, question);
    if (question == std::string_view::npos)
        return out;
    // Each query value hidden, its name kept: ?token=…&year=…
    std::string_view query = rest.substr(question + 1);
    out += "?";
    bool first = true;
    while (true) {
        const std::size_t amp = query.find('&');
        const std::string_view pair = query.substr(0, amp);
        if (!first)
            out += "&";
        first = false;
        const std::size_t equals = pair.find('=');
        // "?token=abc&x" is shown as "?token=…&…": a pair without = is hidden entirely.
        out += equals == std::string_view::npos ? "…" : std::string(pair.substr(0, equals)) + "=…";
        if (amp == std::string_view::npos)
            break;
        query.remove_prefix(amp + 1);
    }
    return out;
}

std::string feed_copy_name(std::string_view normalised_url)
{
    // The name depends only on the normal address, so one feed keeps one copy name of 5 + 16 + 4 =
    // 25 characters.
    std::uint64_t hash = 0xcbf29ce484222325u; // FNV-1a, 64 bits
    for (const char c : normalised_url) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 0x100000001b3u;
    }
    char digits[17];
    // 16 lowercase hex digits plus the terminating NUL fill digits.
    std::snprintf(digits, sizeof digits, "%016llx", static_cast<unsigned long long>(hash));
    return "feed-" + std::string(digits) + ".ics";
}

bool is_feed_copy_name(std::string_view name)
{
    // Only the lowercase form that feed_copy_name writes is accepted; an upper-case hex digit
    // fails.
    return name.size() == 5 + 16 + 4 && name.starts_with("feed-") && name.ends_with(".ics") &&
           std::ranges::all_of(name.substr(5, 16), [](char c) { return is_digit(c) || (c >= 'a' && c <= 'f'); });
}

bool certificate_names_host(const std::vector<std::string> &dns_names, std::string_view host)
{
    // A trailing dot is ignored on both sides, and the comparison ignores case.
    const auto without_dot = [](std::string_view name) {
        return name.ends_with('.') ? name.substr(0, name.size() - 1) : name;
    };
    const std::string wanted = ascii_lowered(without_dot(host));
    if (wanted.empty())
        return false;
    for (const std::string &given : dns_names) {
        const std::string name = ascii_lowered(without_dot(given));
        if (name.empty())
            continue;
        // A name holding a star matches only as a leading "*." wildcard, never literally.
        if (name == wanted && name.find('*') == std::string::npos)
            return true;
        if (!name.starts_with("*.") || name.find('*', 1) != std::string::npos)
            continue;
        // "*.example.org": at least two labels after the star, none empty.
        const std::string_view parent = std::string_view(name).substr(2);
        // The parent must hold at least one dot and no empty label, so "*.org" and "*..org" are
        // refused.
        if (std::ranges::count(parent, '.') < 1 || parent.starts_with('.') || parent.find("..") != std::string::npos)
            continue;
        const std::size_t dot = wanted.find('.');
        // The star stands for exactly one non-empty label: "a.example.org" matches
        // "*.example.org", while "example.org" and "b.a.example.org" do not.
        if (dot != std::string::npos && dot > 0 && std::string_view(wanted).substr(dot + 1) == parent)
            return true;
    }
    return false;
}

} // namespace toriv
