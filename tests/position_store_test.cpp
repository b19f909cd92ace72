// Where ichi.txt goes: beside a copy in the user's own folder, in the user's
// configuration folder for an installed copy or anyone else's, and nowhere
// when there is no usable configuration folder. Folders the user may not
// write are covered, for root too, in faults/position_faults_test.cpp.
#include "window/position_store.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <functional>

#include <unistd.h>

namespace toriv {
namespace {

// The three outcomes a case can expect; none means choose_position_file returns an empty QString.
enum class Chosen { program_dir, config_dir, none };

// Names the expected choice for the failure message; none breaks out of the switch to the final
// return.
const char *name_of(Chosen c)
{
    switch (c) {
    case Chosen::program_dir:
        return "the program's folder";
    case Chosen::config_dir:
        return "the configuration folder";
    case Chosen::none:
        break;
    }
    return "no file";
}

// Whom the case claims to run as: the effective uid that owns the folders made here, another uid,
// or uid 0.
enum class Runner { owner, someone_else, root };

TEST(ChoosePositionFile, FromWhatTheFoldersShow)
{
    struct Case {
        const char *name;
        // The program's folder, made under the temporary folder or one of the
        // system's own.
        std::function<QString(const QDir &)> program_dir;
        // The configuration folder as the platform reports it; "@" stands
        // for the temporary folder.
        const char *config_dir;
        Runner runner;
        Chosen chosen;
    };
    // own makes a real folder under the case's temporary folder, so the test's own uid owns it;
    // system only returns a system path and creates nothing.
    const auto own = [](const char *sub) {
        return [sub](const QDir &tmp) {
            tmp.mkpath(QString::fromLatin1(sub));
            return tmp.filePath(QString::fromLatin1(sub));
        };
    };
    const auto system = [](const char *dir) { return [dir](const QDir &) { return QString::fromLatin1(dir); }; };
    // The @ is replaced by the temporary folder's path in the loop, giving an absolute
    // configuration folder the test owns.
    const char *home_config = "@/home/ann/.config/toriv";
    const Case cases[] = {
        {"a build tree of the user's own", own("src/build/dev"), home_config, Runner::owner, Chosen::program_dir},
        {"a build tree of the user's own, HOME unset", own("src/build/dev"), "/.config/toriv", Runner::owner,
         Chosen::program_dir},
        {"someone else's build tree (sudo from a user's folder)", own("src/build/dev"), home_config,
         Runner::someone_else, Chosen::config_dir},
        {"a folder of the user's own where ichi.txt is a folder",
         [](const QDir &tmp) {
             // Making ichi.txt a folder leaves bin writable while the file itself cannot be
             // written there, and the config folder is expected instead.
             tmp.mkpath("bin/ichi.txt");
             return tmp.filePath("bin");
         },
         home_config, Runner::owner, Chosen::config_dir},
        {"a program folder that is a plain file",
         [](const QDir &tmp) {
             // Creates bin as an empty regular file, so the program folder given is not a
             // directory.
             QFile file(tmp.filePath("bin"));
             file.open(QIODevice::WriteOnly);
             return tmp.filePath("bin");
         },
         home_config, Runner::owner, Chosen::config_dir},
        {"a program folder that is gone", [](const QDir &tmp) { return tmp.filePath("gone"); }, home_config,
         Runner::owner, Chosen::config_dir},
        {"no program folder at all", [](const QDir &) { return QString(); }, home_config, Runner::owner,
         Chosen::config_dir},
        // Root owns and may write these: only their being the system's
        // folders keeps the file out of them.
        {"/usr/bin run by root", system("/usr/bin"), "/root/.config/toriv", Runner::root, Chosen::config_dir},
        {"/bin run by root (merged /usr)", system("/bin"), "/root/.config/toriv", Runner::root, Chosen::config_dir},
        {"/usr/local/bin run by root", system("/usr/local/bin"), "/root/.config/toriv", Runner::root,
         Chosen::config_dir},
        {"a link to /usr/bin run by root",
         [](const QDir &tmp) {
             // A symbolic link in a folder the test owns, pointing at /usr/bin; expecting the
             // config folder shows the choice goes by where the link leads.
             QFile::link("/usr/bin", tmp.filePath("bin"));
             return tmp.filePath("bin");
         },
         "/root/.config/toriv", Runner::root, Chosen::config_dir},
        {"/usr/bin run by a user", system("/usr/bin"), home_config, Runner::someone_else, Chosen::config_dir},
        {"the file system's root run by root", system("/"), "/root/.config/toriv", Runner::root, Chosen::config_dir},
        {"/usr/bin, a configuration folder at the top (XDG_CONFIG_HOME=/cfg)", system("/usr/bin"), "/cfg/toriv",
         Runner::root, Chosen::config_dir},
        // No usable configuration folder: nothing rather than somewhere odd.
        {"/usr/bin, HOME unset", system("/usr/bin"), "/.config/toriv", Runner::root, Chosen::none},
        {"/usr/bin, HOME=/", system("/usr/bin"), "//.config/toriv", Runner::root, Chosen::none},
        {"/usr/bin, a configuration folder that climbs to the top", system("/usr/bin"), "/home/../.config/toriv",
         Runner::root, Chosen::none},
        {"/usr/bin, no configuration folder", system("/usr/bin"), "", Runner::root, Chosen::none},
        {"/usr/bin, a relative configuration folder", system("/usr/bin"), ".config/toriv", Runner::root,
         Chosen::none},
        {"/usr/bin, the root as configuration folder", system("/usr/bin"), "/", Runner::root, Chosen::none},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh temporary folder per case, removed at the end of each pass, so no case sees
        // another's files.
        QTemporaryDir tmp;
        ASSERT_TRUE(tmp.isValid());
        const QString program_dir = c.program_dir(QDir(tmp.path()));
        const QString config_dir = QString::fromLatin1(c.config_dir).replace(QLatin1Char('@'), tmp.path());
        // The uid is passed in rather than taken from the process, so root cases run without
        // privileges; geteuid() + 1 differs from the owner of the folders made here.
        const uid_t user = c.runner == Runner::root ? 0 : c.runner == Runner::owner ? geteuid() : geteuid() + 1;

        const QString chosen = choose_position_file(program_dir, config_dir, user);
        // A chosen folder expects ichi.txt joined onto it; none expects an empty QString.
        const QString expected = c.chosen == Chosen::program_dir  ? QDir(program_dir).filePath("ichi.txt")
                                 : c.chosen == Chosen::config_dir ? QDir(config_dir).filePath("ichi.txt")
                                                                  : QString();
        EXPECT_EQ(chosen, expected) << "expected " << name_of(c.chosen);
    }
}

// "No file" reads nothing and writes nothing, not even in the current folder.
TEST(ChoosePositionFile, NoFileMeansNoReadAndNoWrite)
{
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    const QString was = QDir::currentPath();
    // The current folder is moved to a temporary one that already holds an ichi.txt, to show an
    // empty path is never taken as a name relative to it.
    ASSERT_TRUE(QDir::setCurrent(tmp.path()));
    {
        QFile file(QStringLiteral("ichi.txt"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("1500\r\n3000\r\n");
    }
    // Both calls return false on an empty path.
    EXPECT_FALSE(read_position_file(QString()));
    EXPECT_FALSE(write_position_file(QString(), PlaceTwips{15, 30}));
    // Afterwards the folder holds only the ichi.txt made above, hidden entries included, so
    // nothing new was created.
    EXPECT_EQ(QDir().entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList{"ichi.txt"});
    QFile file(QStringLiteral("ichi.txt"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The content is unchanged byte for byte, so the write did not reach the existing file.
    EXPECT_EQ(file.readAll(), QByteArray("1500\r\n3000\r\n"));
    // Restores the current folder so later tests run from where they started.
    QDir::setCurrent(was);
}

} // namespace
} // namespace toriv
