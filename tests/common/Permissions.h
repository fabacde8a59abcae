// Whether file permission bits bind this process. The superuser passes them
// by its capabilities, not by its user id: CI runs the suite a second time as
// root with those capabilities dropped, and tests of a file or folder the user
// may not touch ask this rather than the user id.
#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace quarn::test {

inline bool PermissionBitsHold()
{
    static const bool hold = [] {
        const char* tmp = std::getenv("TMPDIR");
        std::string dir = std::string(tmp && *tmp ? tmp : "/tmp") + "/quarn-perm-XXXXXX";
        if (!::mkdtemp(dir.data()))
            return false;
        ::chmod(dir.c_str(), 0500);
        const bool bound = ::access(dir.c_str(), W_OK) != 0;
        ::rmdir(dir.c_str());
        return bound;
    }();
    return hold;
}

}  // namespace quarn::test
