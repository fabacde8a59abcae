// The settings store and the data folder of a test or benchmark program in a
// temporary folder, so that none touches the user's own; drawing offscreen
// unless the environment says otherwise. Call before the QApplication is made.
#pragma once

#include <cstdlib>

#include "common/TimBuilder.h"

namespace quarn::test {

inline void UsePrivateHome()
{
    static TempDir home;
    setenv("XDG_CONFIG_HOME", home.File("config").c_str(), 1);
    setenv("XDG_DATA_HOME", home.File("data").c_str(), 1);
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
}

}  // namespace quarn::test
