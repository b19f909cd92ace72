#include "import_messages.h"

#include "seasons/problem_line.h"
#include "window/path_text.h"

#include <QMessageBox>
#include <QStringList>

#include <cerrno>
#include <cstdio>

namespace toriv {

namespace fs = std::filesystem;

namespace {

// The reader's reasons and the program's own, in Japanese; a reason not in
// the table is shown as it stands.
QString japanese_reason(const std::string &reason)
{
    struct Reason {
        const char *english; // the whole reason, or its start when it ends in a space
        const char *japanese;
    };
    // clang-format off
    static constexpr Reason reasons[] = {
        {"empty",                                          "空のファイルです"},
        {"over 1 MiB",                                     "1 MiB を超えています"},
        {"contains NUL bytes",                             "NUL バイトを含んでいます"},
        {"not an iCalendar file",                          "iCalendar のファイルではありません"},
        {"not UTF-8 text",                                 "UTF-8 のテキストではありません"},
        {"components nested too deeply",                   "入れ子が深すぎます"},
        {"truncated: no END:VCALENDAR",                    "途中で切れています (END:VCALENDAR がありません)"},
        {"a time-zone rule libical cannot expand cheaply", "展開できないタイムゾーンの規則があります"},
        {"no Grand Prix session",                          "グランプリのセッションがありません"},
        {"not a regular file",                             "通常のファイルではありません"},
        {"only the built-in seasons 2002-2005 and 2009",   "組み込みのシーズン (2002～2005年と2009年) だけです"},
        {"a vCalendar file (.vcs): only iCalendar files (.ics) are read",
                                                           "vCalendar (.vcs) のファイルです。読み込めるのは iCalendar (.ics) だけです"},
        {"not a season file: the name does not end in .ics",
                                                           "名前が .ics で終わっていません"},
        {"over ",                                          "大きすぎます: "},
        {"a line over ",                                   "長すぎる行があります: "},
        {"cannot be read: ",                               "読めません: "},
    };
    // clang-format on
    for (const Reason &r : reasons) {
        const std::string_view english = r.english;
        if (english.ends_with(' ') && reason.starts_with(english))
            return QString::fromUtf8(r.japanese) + QString::fromStdString(reason.substr(english.size()));
        if (reason == english)
            return QString::fromUtf8(r.japanese);
    }
    return QString::fromStdString(reason);
}

QString japanese_error(std::error_code error)
{
    switch (error.value()) {
    case EACCES:
    case EPERM:
        return QStringLiteral("書き込みが許可されていません");
    case EROFS:
        return QStringLiteral("読み取り専用です");
    case ENOSPC:
    case EDQUOT:
        return QStringLiteral("空き容量がありません");
    case EBUSY:
        return QStringLiteral("ほかの取り込みが終わりません");
    default:
        return QString::fromStdString(error.message());
    }
}

} // namespace

ImportProblem refused_problem(const fs::path &file, const std::string &reason)
{
    return {problem_line(file, reason),
            QStringLiteral("%1 を読み込めませんでした: %2").arg(from_path(file.filename()), japanese_reason(reason))};
}

ImportProblem not_stored_problem(const fs::path &file, const fs::path &folder, std::error_code error,
                                 const std::string &what)
{
    const QString name = from_path(file.filename());
    const std::string where =
        folder.empty() ? "there is no season folder (neither XDG_DATA_HOME nor HOME is set)"
                       : "the season folder " + folder.string() + " " + what + " (" + error.message() + ")";
    const QString why = folder.empty()
                            ? QStringLiteral("%1 を保存できませんでした (シーズンのフォルダがありません)").arg(name)
                            : QStringLiteral("%1 をシーズンのフォルダ %2 に保存できませんでした (%3)")
                                  .arg(name, from_path(folder), japanese_error(error));
    return {problem_line(file, "not stored: " + where + "; shown until the window closes"),
            why + QStringLiteral("。このウィンドウを閉じるまで表示します")};
}

std::optional<ImportProblem> skipped_problem(const fs::path &file, const SeasonFile &read)
{
    // The reader says what it left out as one English text ("3 events
    // skipped: 2 with an invalid date, 1 with an unknown time zone"); once
    // it gives counts and reason codes, this is where they become "24 件中 3
    // 件を読み飛ばしました: ..." with each reason in Japanese.
    if (read.skipped.empty())
        return std::nullopt;
    return ImportProblem{problem_line(file, read.skipped),
                         QStringLiteral("%1 を追加しました。読み飛ばしたイベントがあります: %2")
                             .arg(from_path(file.filename()), QString::fromStdString(read.skipped))};
}

void print_import_problems(std::span<const ImportProblem> problems)
{
    for (const ImportProblem &problem : problems)
        std::fprintf(stderr, "%s\n", problem.line.c_str());
    std::fflush(stderr);
}

void show_import_problems(std::span<const ImportProblem> problems, QWidget *parent)
{
    if (problems.empty())
        return;
    QStringList lines;
    for (const ImportProblem &problem : problems)
        lines << problem.message;
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Ｆ１ トリヴ ２００９"), lines.join(QLatin1Char('\n')),
                    QMessageBox::Ok, parent);
    box.setObjectName(QStringLiteral("import_problems"));
    box.setTextFormat(Qt::PlainText); // file names are shown as they are, never as markup
    box.exec();
}

} // namespace toriv
