// What toriv-fetch says of a failed fetch, in Japanese for the window's
// message box. The English reasons are the ones fetch.cpp, feed_url.cpp and
// feed_driver.cpp write; a season the reader refuses brings its own
// Japanese text (japanese_refusal()), so only the network's and the
// addresses' reasons are looked up here.
//
// Example: japanese_feed_reason("the server answered 404 Not Found") is
// "サーバーの応答: 404 Not Found".
#pragma once

#include <string>
#include <string_view>

namespace toriv {

// The Japanese of one of toriv-fetch's own reasons; one it does not know
// stands as it is.
std::string japanese_feed_reason(std::string_view reason);

} // namespace toriv
