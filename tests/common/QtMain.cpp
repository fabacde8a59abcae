// One QApplication for a GUI test program, with the settings store and the
// data folder in a temporary folder so that no test touches the user's own.
#include <cstdlib>

#include <QApplication>
#include <gtest/gtest.h>

#include "common/TimBuilder.h"

int main(int argc, char** argv)
{
    static quarn::test::TempDir home;
    setenv("XDG_CONFIG_HOME", home.File("config").c_str(), 1);
    setenv("XDG_DATA_HOME", home.File("data").c_str(), 1);
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Wendle"));
    QCoreApplication::setApplicationName(QStringLiteral("Quarn"));
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
