/*
 * Finds a sibling program through the running executable's /proc/self/exe link: first beside it,
 * then at the normalized relative path, each checked for execute permission; otherwise it returns
 * the installed path unchecked.
 */
#include "calendar_program.h"

#include <system_error>

#include <unistd.h>

namespace toriv {

namespace fs = std::filesystem;

fs::path calendar_program(std::string_view name, const fs::path &from_own_folder, const fs::path &installed)
{
    std::error_code error;
    const fs::path self = fs::read_symlink("/proc/self/exe", error);
    if (!error) {
        const fs::path own = self.parent_path();
        for (const fs::path &program : {own / name, (own / from_own_folder).lexically_normal()}) {
            if (::access(program.c_str(), X_OK) == 0)
                return program;
        }
    }
    return installed;
}

} // namespace toriv
