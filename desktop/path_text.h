// A file system path as Qt text: its bytes decoded as the file system
// encodes names (QFile::decodeName), so that a name shown is the name on disk.
#pragma once

#include <QFile>
#include <QString>

#include <filesystem>

namespace toriv {

inline QString from_path(const std::filesystem::path &path)
{
    return QFile::decodeName(path.c_str());
}

} // namespace toriv
