// Which command-line arguments are feed addresses, which addresses are
// fetched, and how one is shown and named on disk.
//
// An argument is an address only when it starts with "scheme://", so
// "f1:2026.ics" stays a file name. "webcal://" and "webcals://" are fetched
// over HTTPS, as is "https://"; a plain "http://" address is refused (what
// comes over it can be changed on the way), "file://" names a local file,
// and every other scheme is refused.
//
// An address is kept normalised: scheme and host in lower case, no default
// port, no fragment, "/" for an empty path. So "webcal://Example.org/f1.ics"
// and "https://example.org:443/f1.ics#x" are one subscription,
// "https://example.org/f1.ics".
//
// A password in an address and the values of its query may be keys to the
// feed: shown_url() leaves them out of everything printed,
// "https://ann@example.org/f1.ics?token=…".
#pragma once

#include "feed_reasons.h"

#include <string>
#include <string_view>
#include <vector>

namespace toriv {

// "scheme://...", the scheme a letter then letters, digits, "+", "-", ".".
bool is_url_argument(std::string_view argument);

struct FeedAddress {
    enum class Kind { fetched, local_file, refused };
    Kind kind = Kind::refused;
    std::string url;                         // the normalised https:// address when fetched
    std::string local_path;                  // the path of a file:// address
    std::string refused;                     // why, in English for stderr
    FeedProblem problem = FeedProblem::none; // why, as a code
    std::string scheme;                      // lower case, when there is one
};

// What to do with an address given as an argument (is_url_argument() true).
FeedAddress feed_address(std::string_view url);

// The address as it may be printed: no password, no query values.
std::string shown_url(std::string_view url);

// The season file a feed's copy is stored as: "feed-<16 hex digits>.ics",
// made from the normalised address, never from its text.
std::string feed_copy_name(std::string_view normalised_url);

// Whether name is a name feed_copy_name() makes.
bool is_feed_copy_name(std::string_view name);

// Whether a certificate whose DNS subject alternative names are dns_names
// is one for host (lower case, ASCII, no trailing dot), as RFC 6125 has it:
// names compared without regard to case, a trailing dot ignored, and "*"
// only as the whole leftmost label of a name with at least three labels,
// standing for exactly one label ("*.example.org" names "a.example.org",
// never "example.org" nor "a.b.example.org"). Where a certificate has DNS
// names, only they count, never its subject's common name.
bool certificate_names_host(const std::vector<std::string> &dns_names, std::string_view host);

} // namespace toriv
