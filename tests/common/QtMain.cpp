// One QApplication for a GUI test program, with the settings store and the
// data folder in a temporary folder so that no test touches the user's own.
#include <QApplication>
#include <gtest/gtest.h>

#include "common/PrivateHome.h"

int main(int argc, char** argv)
{
    quarn::test::UsePrivateHome();
    QApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Wendle"));
    QCoreApplication::setApplicationName(QStringLiteral("Quarn"));
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
