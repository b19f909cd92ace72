#include "feed_reasons.h"

namespace toriv {

std::string japanese_feed_reason(std::string_view reason)
{
    struct Known {
        std::string_view english; // the start of the reason
        std::string_view japanese;
        bool keep_rest; // the rest of the English follows
    };
    // clang-format off
    static constexpr Known known[] = {
        {"could not connect",                        "接続できませんでした",                           false},
        {"plain http:// is refused",                 "暗号化されない http:// のアドレスは使えません",  false},
        {"redirected to plain http://",              "暗号化されない http:// へ転送されました",        false},
        {"redirected to the scheme",                 "取得できない種類のアドレスへ転送されました",    false},
        {"the scheme ",                              "取得できない種類のアドレスです",                 false},
        {"more than 5 redirects",                    "転送が多すぎます",                               false},
        {"the server answered ",                     "サーバーの応答: ",                               true},
        {"no complete answer within ",               "時間内に応答がありませんでした: ",               true},
        {"the answer is over 1 MiB",                 "1 MiB を超えています",                           false},
        {"the connection was cut",                   "接続が途中で切れました",                         false},
        {"the server's certificate is not accepted", "サーバーの証明書を確認できませんでした",         false},
        {"an address",                               "アドレスが正しくありません",                     false},
        {"there is no configuration or season folder",
                                                     "設定またはシーズンのフォルダがありません",       false},
    };
    // clang-format on
    for (const Known &k : known) {
        if (reason.starts_with(k.english)) {
            std::string japanese(k.japanese);
            if (k.keep_rest)
                japanese += reason.substr(k.english.size());
            return japanese;
        }
    }
    return std::string(reason);
}

} // namespace toriv
