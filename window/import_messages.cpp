/*
 * Turns each failed or partial import into a pair of texts: an English line for stderr and a
 * Japanese sentence for a message box. The module also prints or shows lists of these pairs. The
 * three builders give problem_line the full path for the English line, but the Japanese sentence
 * names the file by its last component only. print_import_problems writes each line and flushes,
 * and show_import_problems joins every message into one warning box, so a caller can hand the same
 * span to both.
 */
#include "import_messages.h"

#include "files/user_folders.h"
#include "seasons/problem_line.h"
#include "desktop/path_text.h"

#include <QMessageBox>
#include <QStringList>

#include <cerrno>
#include <cstdio>

namespace toriv {

namespace fs = std::filesystem;

namespace {

// Maps a few errno values to short Japanese reasons, with a full disk and an exceeded quota
// sharing one; any other code falls back to the error's own message text.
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

ImportProblem refused_problem(const fs::path &file, const Reason &reason, const Skipped &skipped)
{
    return {problem_line(file, english_refusal(reason, skipped)),
            QStringLiteral("%1 を読み込めませんでした: %2")
                .arg(from_path(file.filename()), QString::fromStdString(japanese_refusal(reason, skipped)))};
}

ImportProblem not_stored_problem(const fs::path &file, const fs::path &folder, const SeasonStored &stored)
{
    const QString name = from_path(file.filename());
    const std::string where =
        folder.empty() ? std::string("there is no season folder (") + no_user_folder_reason(&UserFolders::data) + ")"
                       : english_store_failure(folder, stored);
    // The Japanese reason is chosen in the same order as the English one: no folder first, then a
    // lock path reported in stored.lock, then the error code.
    QString why;
    if (folder.empty())
        why = QStringLiteral("%1 を保存できませんでした (シーズンのフォルダがありません)").arg(name);
    else if (!stored.lock.empty())
        why = QStringLiteral("%1 を保存できませんでした (シーズンのフォルダのロック %2 "
                             "が通常のファイルではありません。削除してください)")
                  .arg(name, from_path(stored.lock));
    else
        why = QStringLiteral("%1 をシーズンのフォルダ %2 に保存できませんでした (%3)")
                  .arg(name, from_path(folder), japanese_error(stored.error));
    return {problem_line(file, "not stored: " + where + "; shown until the window closes"),
            why + QStringLiteral("。このウィンドウを閉じるまで表示します")};
}

std::optional<ImportProblem> skipped_problem(const fs::path &file, const SeasonFile &read)
{
    // No skipped events means no problem, so the caller adds nothing.
    if (read.skipped.empty())
        return std::nullopt;
    return ImportProblem{
        problem_line(file, english_skipped(read.skipped)),
        QStringLiteral("%1 を追加しました。%2")
            .arg(from_path(file.filename()), QString::fromStdString(japanese_skipped(read.skipped)))};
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
    // exec blocks until the user closes the box.
    box.exec();
}

} // namespace toriv
